// The voice player through its silent output, on real WAV and MP3
// recordings: it keeps the recording's pace, reports the frame being heard
// with the file, reports the end once, and pauses, plays again and seeks as
// the note list asks.

#include "VoiceTestSupport.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "voice/QNAudioPlayer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Records what the player reports.
class RecordingDelegate : public QNAudioPlayerDelegate
{
public:
    // Keeps each position together with its file, so a test can tell reports for an old file from
    // those for a new one. The two lists grow in step and should be cleared together if their
    // indexes are to match.
    void audioPlayerUpdatedPositionInAudioFile(QNAudioPlayer *player, qint64 framePosition,
                                               const QNAudioFilePtr &audioFile) override
    {
        EXPECT_EQ(player, expectedPlayer);
        positions.append(framePosition);
        files.append(audioFile);
    }
    void audioPlayerDidReachEndOfFile(QNAudioPlayer *) override { ++ends; }

    // While this is null, any position report fails the check above, so a test that expects no
    // reports can leave it unset.
    QNAudioPlayer *expectedPlayer = nullptr;
    QList<qint64> positions;
    QList<QNAudioFilePtr> files;
    int ends = 0;
};

// The same tests run on both formats. They differ in sample rate and frame count, so the tests
// compare against totalFrames() and not against fixed numbers.
struct Recording
{
    const char *name;
    bool mp3;
};

class VoicePlayerTest : public ::testing::TestWithParam<Recording>
{
protected:
    // Leaves the player loaded and stopped, with its delegate already set, so the first report
    // after play() is recorded. Each test starts with a fresh player and empty lists.
    void SetUp() override
    {
        path = dir.filePath(QString::fromLatin1(GetParam().mp3 ? "voice.mp3" : "voice.wav"));
        // Half a second: 4000 frames at 8 kHz (the conversion's MP3), 8000 at
        // 16 kHz (the recorder's WAV).
        if (GetParam().mp3)
            voicetest::writeMp3(path, 4000);
        else
            voicetest::writeWav(path, 8000, voicetest::WavSpec{16000, 1, 16, false, 4096, false});
        // A fatal failure inside a helper returns only from that helper. Without this check the
        // set-up would go on with a file that was not written.
        ASSERT_FALSE(HasFatalFailure());
        file = QNAudioFile::openWithPath(path);
        ASSERT_TRUE(file);
        delegate.expectedPlayer = &player;
        player.setDelegate(&delegate);
        player.setAudioFile(file);
    }

    // Counts the ends since the fixture was made, not since the call. A test that plays twice must
    // ask for 2 the second time, or the wait would succeed at once on the first end.
    bool waitForEnd(int ends = 1)
    {
        return testsupport::waitFor([&] { return delegate.ends >= ends; }, 20000);
    }

    testsupport::TempDir dir;
    QString path;
    QNAudioFilePtr file;
    QNAudioPlayer player{QNAudioPlayer::Output::Silent};
    RecordingDelegate delegate;
};

TEST_P(VoicePlayerTest, PlayingToTheEndReportsRisingPositionsUpToTheLengthAndOneEnd)
{
    QElapsedTimer clock;
    // Started before play(), so the measured time can only be longer than the playing itself. The
    // limit of 480 leaves 20 ms below the recording's 500 for timer inaccuracy.
    clock.start();
    player.play();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.usesSilentOutput());
    ASSERT_TRUE(waitForEnd());
    // The silent output keeps the recording's pace: half a second at least.
    EXPECT_GE(clock.elapsed(), 480);

    EXPECT_FALSE(player.isPlaying());
    // With fewer reports the check for rising order would say little, and with none last() would
    // have nothing to return.
    ASSERT_GE(delegate.positions.size(), 3);
    EXPECT_TRUE(std::is_sorted(delegate.positions.cbegin(), delegate.positions.cend()));
    // The last report must be the full length, not the last multiple of the report interval, or a
    // progress display would stop just short of the end.
    EXPECT_EQ(delegate.positions.last(), file->totalFrames());
    for (const QNAudioFilePtr &reported : std::as_const(delegate.files))
        EXPECT_EQ(reported, file);

    // Nothing more comes after the end.
    const qsizetype reports = delegate.positions.size();
    // Three report intervals are enough for a timer left running to show itself by another report.
    ASSERT_TRUE(testsupport::waitBehindTimers(QNAudioPlayer::ReportIntervalMs * 3));
    EXPECT_EQ(delegate.positions.size(), reports);
    EXPECT_EQ(delegate.ends, 1);
}

TEST_P(VoicePlayerTest, APauseHoldsThePositionAndPlayGoesOnFromThere)
{
    player.play();
    // Waits for a position above zero, since an early report could still be at the start and the
    // pause would then prove nothing.
    ASSERT_TRUE(testsupport::waitFor([&] { return !delegate.positions.isEmpty() && delegate.positions.last() > 0; }));
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    const qint64 held = player.frameIndex();
    EXPECT_GT(held, 0);
    EXPECT_LT(held, file->totalFrames());

    // The count is taken after the pause and serves twice: it must not grow while paused, and it
    // marks where the reports after resuming begin.
    const qsizetype reports = delegate.positions.size();
    ASSERT_TRUE(testsupport::waitBehindTimers(QNAudioPlayer::ReportIntervalMs * 3));
    EXPECT_EQ(delegate.positions.size(), reports);
    EXPECT_EQ(player.frameIndex(), held);

    player.play();
    ASSERT_TRUE(waitForEnd());
    // Only the reports since the second play() are checked. None may lie before the held frame,
    // which would mean sound was repeated.
    for (qsizetype i = reports; i < delegate.positions.size(); ++i)
        EXPECT_GE(delegate.positions[i], held);
    EXPECT_EQ(delegate.positions.last(), file->totalFrames());
}

TEST_P(VoicePlayerTest, TheFileOpenedAgainPlaysFromTheStart)
{
    player.play();
    ASSERT_TRUE(testsupport::waitFor([&] { return !delegate.positions.isEmpty() && delegate.positions.last() > 0; }));
    player.pause();

    // What the note list does for every start: the file anew, then play.
    const QNAudioFilePtr again = QNAudioFile::openWithPath(path);
    // Setting a file resets the position even though the path is the same and the player was
    // paused midway.
    player.setAudioFile(again);
    EXPECT_EQ(player.frameIndex(), 0);
    delegate.positions.clear();
    delegate.files.clear();
    player.play();
    ASSERT_TRUE(waitForEnd());
    // An upper limit of half the length is used because the first report need not be at frame 0.
    // Going on from an old position near the end would fail it.
    EXPECT_LT(delegate.positions.first(), file->totalFrames() / 2);
    // The shared pointers compare by object, so this tells the newly opened file from the earlier
    // one with the same contents.
    EXPECT_EQ(delegate.files.last(), again);
}

TEST_P(VoicePlayerTest, PlayAfterTheEndStartsOverAndEndsAgain)
{
    player.play();
    ASSERT_TRUE(waitForEnd());
    // Only the positions are cleared. The count of ends goes on, which is why the wait below asks
    // for 2.
    delegate.positions.clear();
    player.play();
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_LT(delegate.positions.first(), file->totalFrames() / 2);
    EXPECT_EQ(delegate.positions.last(), file->totalFrames());
}

TEST_P(VoicePlayerTest, ASeekWhilePlayingReportsTheFrameAndGoesOnFromIt)
{
    player.play();
    // Three quarters is frame 3000 of the MP3 and 6000 of the WAV, which leaves an eighth of a
    // second to play afterwards.
    const qint64 target = file->totalFrames() * 3 / 4;
    player.seekToFrame(target);
    // No events are processed between the seek and this check, so the report must come from within
    // seekToFrame itself.
    ASSERT_FALSE(delegate.positions.isEmpty());
    EXPECT_EQ(delegate.positions.last(), target);
    EXPECT_TRUE(player.isPlaying());
    const qsizetype fromSeek = delegate.positions.size();
    ASSERT_TRUE(waitForEnd());
    for (qsizetype i = fromSeek; i < delegate.positions.size(); ++i)
        EXPECT_GE(delegate.positions[i], target);
    EXPECT_EQ(delegate.positions.last(), file->totalFrames());
}

TEST_P(VoicePlayerTest, SeeksBeyondEitherEndAreHeldToTheRecording)
{
    // Nothing is playing here, so a seek must report its frame on a stopped player too. Both the
    // report and the stored position take the limited value, not the one asked for.
    player.seekToFrame(-500);
    EXPECT_EQ(delegate.positions.last(), 0);
    EXPECT_EQ(player.frameIndex(), 0);
    player.seekToFrame(file->totalFrames() * 10);
    EXPECT_EQ(delegate.positions.last(), file->totalFrames());
    EXPECT_FALSE(player.isPlaying());
    // Playing from the end starts over.
    player.play();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(delegate.positions.last(), file->totalFrames());
}

// Unlike a pause, a stop gives up the position, and it must not count as reaching the end: the
// delegate would otherwise treat a cancelled recording as one heard out.
TEST_P(VoicePlayerTest, StopGoesBackToTheStartWithoutAnEnd)
{
    player.play();
    ASSERT_TRUE(testsupport::waitFor([&] { return !delegate.positions.isEmpty() && delegate.positions.last() > 0; }));
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.frameIndex(), 0);
    ASSERT_TRUE(testsupport::waitBehindTimers(QNAudioPlayer::ReportIntervalMs * 3));
    EXPECT_EQ(delegate.ends, 0);
}

INSTANTIATE_TEST_SUITE_P(Recordings, VoicePlayerTest,
                         ::testing::Values(Recording{"recorder WAV", false}, Recording{"converted MP3", true}),
                         testsupport::CaseName());

TEST(VoicePlayerLoopTest, ALoopingPlayerStartsOverAfterEachEnd)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("short.wav"));
    // 1600 frames last a tenth of a second at 16 kHz, so two rounds pass quickly.
    voicetest::writeWav(path, 1600);
    QNAudioPlayer player(QNAudioPlayer::Output::Silent);
    RecordingDelegate delegate;
    delegate.expectedPlayer = &player;
    player.setDelegate(&delegate);
    player.setAudioFile(QNAudioFile::openWithPath(path));
    player.setShouldLoop(true);
    player.play();
    // At least two, because further rounds may end before the wait looks at the count.
    ASSERT_TRUE(testsupport::waitFor([&] { return delegate.ends >= 2; }, 20000));
    EXPECT_TRUE(player.isPlaying());
    // A looping player does not stop by itself, so without this it would still be running as the
    // test's objects are destroyed.
    player.pause();
}

// Playing and seeking must be harmless before a file is set: no report, no playing state, and a
// length of zero.
TEST(VoicePlayerLoopTest, APlayerWithoutAFileDoesNothing)
{
    QNAudioPlayer player(QNAudioPlayer::Output::Silent);
    RecordingDelegate delegate;
    player.setDelegate(&delegate);
    player.play();
    player.seekToFrame(10);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(delegate.positions.isEmpty());
    EXPECT_EQ(player.totalFrames(), 0);
}

} // namespace

namespace {

// Without a sound device (this machine, CI) the player goes silent by
// itself; with one it plays aloud. Either way it reports the same.
TEST(VoicePlayerOutputTest, TheAutomaticPlayerPlaysToTheEndWithOrWithoutASoundDevice)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("voice.wav"));
    voicetest::writeWav(path, 4000);
    // Built without the Silent choice the other tests make, so the player picks its output itself.
    // The checks leave out usesSilentOutput(), whose answer depends on the machine.
    QNAudioPlayer player;
    RecordingDelegate delegate;
    delegate.expectedPlayer = &player;
    player.setDelegate(&delegate);
    player.setAudioFile(QNAudioFile::openWithPath(path));
    player.play();
    ASSERT_TRUE(testsupport::waitFor([&] { return delegate.ends == 1; }, 20000));
    EXPECT_EQ(delegate.positions.last(), 4000);
    EXPECT_FALSE(player.isPlaying());
}

// Loading the plug-in at start-up loads no sound system: Qt Multimedia
// lives in the output module, loaded on the first play.
TEST(VoicePlayerOutputTest, ThePlugInLinksNoSoundSystemAndTheOutputModuleIsBuilt)
{
    const QString plugin =
        testsupport::buildDir() + QStringLiteral("/lib/tandemo/plugins/Quipnotes.plugin/Contents/libQuipnotes.so");
    const QString module = testsupport::buildDir() + QStringLiteral("/lib/tandemo/modules/QuipnotesSoundOutput.so");
    ASSERT_TRUE(QFileInfo::exists(plugin));
    EXPECT_TRUE(QFileInfo::exists(module));
    // ldd also lists libraries pulled in by other libraries, so an indirect dependency on a sound
    // system is caught as well.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {plugin});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    // Proves that ldd really listed the plug-in's libraries. With empty output the checks for
    // absence below would pass without testing anything.
    ASSERT_TRUE(libraries.contains(QLatin1String("libQt6Widgets"))) << libraries.toStdString();
    for (const char *later : {"libQt6Multimedia", "libpulse"})
        EXPECT_FALSE(libraries.contains(QLatin1String(later))) << later;
}

} // namespace
