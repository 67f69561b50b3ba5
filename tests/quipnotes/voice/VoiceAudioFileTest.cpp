// The voice recordings' reader: lengths and formats of WAV and MP3 files as
// the recorder and its conversion write them, damaged files refused with a
// reason, and the waveform levels the player draws.

#include "VoiceTestSupport.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "voice/QNAudioFile.h"

#include <QFile>
#include <QThreadPool>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using voicetest::WavSpec;

// A WAV to write and the number of frames it gets, which is also the length the reader must
// report.
struct WavCase
{
    const char *name;
    WavSpec spec;
    qint64 frames;
};

class VoiceWavFormatTest : public ::testing::TestWithParam<WavCase>
{
};

TEST_P(VoiceWavFormatTest, TheReaderGivesTheLengthAndTheSamplesOfTheRecording)
{
    const WavCase &c = GetParam();
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("voice.wav"));
    voicetest::writeWav(path, c.frames, c.spec);
    // A fatal failure inside writeWav leaves only that helper, so the test has to stop here itself
    // rather than go on with a half-written file.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    QString why;
    const QNAudioFilePtr file = QNAudioFile::openWithPath(path, &why);
    ASSERT_TRUE(file) << why.toStdString();
    EXPECT_EQ(file->totalFrames(), c.frames);
    EXPECT_EQ(file->sampleRate(), c.spec.sampleRate);
    EXPECT_EQ(file->channelCount(), c.spec.channels);
    // The length follows from frames and rate alone, whatever the channels: 4410 frames at 44100
    // Hz last 0.1 s.
    EXPECT_DOUBLE_EQ(file->duration(), double(c.frames) / c.spec.sampleRate);

    // Every frame comes back, each channel near the written tone.
    auto reader = file->makeReader();
    // Samples are interleaved, so frame f of channel ch is at f * channels + ch; in stereo, frame
    // 5 of the second channel is at 11.
    std::vector<qint16> samples(size_t(c.frames + 10) * size_t(c.spec.channels));
    qint64 read = 0;
    while (true) {
        // Lengths and results count frames, not samples, which is why the offset is multiplied by
        // the channels. Zero means the end and a negative number an error.
        const qint64 got = reader->readFrames(samples.data() + read * c.spec.channels, 1000);
        ASSERT_GE(got, 0);
        if (got == 0)
            break;
        read += got;
    }
    EXPECT_EQ(read, c.frames);
    // Looks near the start, inside and at the very last frame, so a shift or a lost tail shows.
    // The tolerance leaves room for the 8 bit case, whose steps are 1/128, about 0.008.
    for (qint64 f : {qint64(1), c.frames / 3, c.frames - 1}) {
        const double expected = voicetest::tone(f, c.spec.sampleRate);
        for (int ch = 0; ch < c.spec.channels; ++ch)
            EXPECT_NEAR(samples[size_t(f * c.spec.channels + ch)] / 32768.0, expected, 0.02) << "frame " << f;
    }

    // A seek lands on the frame asked for.
    ASSERT_TRUE(reader->seekToFrame(c.frames / 2));
    // One frame needs a slot for each channel; eight is more than the two channels that the widest
    // case has.
    qint16 frame[8] = {};
    ASSERT_EQ(reader->readFrames(frame, 1), 1);
    EXPECT_NEAR(frame[0] / 32768.0, voicetest::tone(c.frames / 2, c.spec.sampleRate), 0.02);
}

// The spec gives rate, channels, bits, float or not, the header's bytes and whether the data size
// stays 0. In the last case the length can only come from the bytes present: 12345 frames of 2
// bytes are 24690 after the header.
INSTANTIATE_TEST_SUITE_P(Formats, VoiceWavFormatTest,
                         ::testing::Values(WavCase{"recorder 16 kHz mono with a 4096 byte header",
                                                   WavSpec{16000, 1, 16, false, 4096, false}, 16000},
                                           WavCase{"plain 16 bit", WavSpec{16000, 1, 16, false, 44, false}, 8000},
                                           WavCase{"8 bit stereo", WavSpec{8000, 2, 8, false, 44, false}, 4000},
                                           WavCase{"24 bit", WavSpec{44100, 1, 24, false, 44, false}, 4410},
                                           WavCase{"32 bit float stereo", WavSpec{48000, 2, 32, true, 44, false}, 4800},
                                           WavCase{"data size left at 0 by a writer that stopped",
                                                   WavSpec{16000, 1, 16, false, 4096, true}, 12345}),
                         testsupport::CaseName());

TEST(VoiceAudioFileTest, AnMp3OfTheConversionLastsAsLongAsTheRecording)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("voice.mp3"));
    // Five seconds at 8000 Hz, as a 16 kHz recording converts.
    voicetest::writeMp3(path, 40000);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    QString why;
    const QNAudioFilePtr file = QNAudioFile::openWithPath(path, &why);
    ASSERT_TRUE(file) << why.toStdString();
    EXPECT_EQ(file->sampleRate(), 8000);
    EXPECT_EQ(file->channelCount(), 1);
    // The count is exact although MP3 stores whole blocks, of 576 samples at this rate: 40000
    // samples need at least 70 blocks, which hold 40320. The reader must therefore leave out the
    // encoder's padding.
    EXPECT_EQ(file->totalFrames(), 40000);
    EXPECT_NEAR(file->duration(), 5.0, 1e-9);

    auto reader = file->makeReader();
    std::vector<qint16> samples(48000);
    qint64 read = 0;
    for (qint64 got; (got = reader->readFrames(samples.data() + read, 1024)) > 0;)
        read += got;
    EXPECT_EQ(read, 40000);
    // The tone comes through the encoder: its level is the tone's.
    double sum = 0;
    // Leaves out the first and last second, where the encoder's edges could disturb the level, and
    // measures the 24000 samples between. A sine with a peak of 0.5 has a root mean square of
    // about 0.354.
    for (qint64 i = 8000; i < 32000; ++i)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    EXPECT_NEAR(std::sqrt(sum / 24000) / 32768.0, 0.5 / std::sqrt(2.0), 0.05);
}

TEST(VoiceAudioFileTest, MissingEmptyAndForeignFilesAreRefusedWithAReason)
{
    testsupport::TempDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.mp3"));
    const QString empty = dir.writeFile(QStringLiteral("empty.mp3"), {});
    // Plain text under an .mp3 name: the suffix alone must not get a file accepted.
    const QString text =
        dir.writeFile(QStringLiteral("notes.mp3"), QByteArray("just some words, no audio\n").repeated(40));
    // The explicit length is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    const QString broken = dir.writeFile(QStringLiteral("broken.wav"), QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16));
    // A header that claims 60000 channels of 16 bits.
    QByteArray manyChannels("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x60\xea\x80\x3e\0\0\0\0\0\0\0\0\x10\0", 36);
    // At 60000 channels of 2 bytes a single frame would take 120000 bytes, while the data holds
    // just 16.
    manyChannels += QByteArray("data\x10\0\0\0", 8) + QByteArray(16, '\0');
    const QString crafted = dir.writeFile(QStringLiteral("crafted.wav"), manyChannels);
    for (const QString &path : {missing, empty, text, broken, crafted}) {
        // Fresh for each file, so a reason left by the one before cannot satisfy the check. The
        // reason has to name the path that was refused.
        QString why;
        EXPECT_FALSE(QNAudioFile::openWithPath(path, &why)) << path.toStdString();
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
    }
}

TEST(VoiceAudioFileTest, TheWaveformFollowsTheLoudnessAcrossTheRecording)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("half.wav"));
    // Silent for the first half, a tone for the second; ten seconds, so each
    // level spans several periods of the tone.
    voicetest::writeWav(path, 160000, {},
                        [](qint64 frame, int rate) { return frame < 80000 ? 0.0 : voicetest::tone(frame, rate); });
    const QNAudioFilePtr file = QNAudioFile::openWithPath(path);
    ASSERT_TRUE(file);
    // 160000 frames over 720 points are about 222 frames to a level, and the tone sets in at level
    // 360. Levels 10 and 350 therefore lie in the silence, 400 and 719 in the tone.
    const QVector<float> levels = file->waveformDataWithNumberOfPoints(720);
    ASSERT_EQ(levels.size(), 720);
    EXPECT_FLOAT_EQ(levels[10], 0.0f);
    EXPECT_FLOAT_EQ(levels[350], 0.0f);
    // A level is the root mean square, not the peak: about 0.354 for a tone that peaks at 0.5.
    EXPECT_NEAR(levels[400], 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(levels[719], 0.5 / std::sqrt(2.0), 0.02);

    // Asked on the main thread, answered there.
    QVector<float> answered;
    QObject context;
    file->getWaveformDataWithNumberOfPointsCompletion(720, &context, [&](QVector<float> l) { answered = l; });
    ASSERT_TRUE(testsupport::waitFor([&] { return !answered.isEmpty(); }));
    // The asynchronous call must give the very same levels as the direct one, not merely similar
    // ones.
    EXPECT_EQ(answered, levels);
}

TEST(VoiceAudioFileTest, AWaveformAskedForByAViewThatHasGoneIsNotDelivered)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("voice.wav"));
    voicetest::writeWav(path, 16000);
    const QNAudioFilePtr file = QNAudioFile::openWithPath(path);
    ASSERT_TRUE(file);
    bool delivered = false;
    auto context = std::make_unique<QObject>();
    file->getWaveformDataWithNumberOfPointsCompletion(720, context.get(), [&](QVector<float>) { delivered = true; });
    // No events run between the request and this line, so even if the work is already done, its
    // answer cannot have been delivered before the context goes.
    context.reset();
    // Once the work is done its answer is queued; running the queue delivers
    // whatever is to be delivered.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_FALSE(delivered);
}

} // namespace
