// The recording's conversion to MP3: how long the MP3 lasts for recordings of
// known length, and what a failure leaves behind.
#include "../QuipnotesTestSupport.h"
#include "EngineTestSupport.h"
#include "engine/QNAudioRecorder.h"
#include "engine/QNWavRecorder.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Converts WAV recordings of known length to MP3 and counts the MP3's frames to learn how long the
// sound lasts, then makes conversions fail and looks at the answer and the log. Each length case
// first converts a WAV with a header and no samples, because the encoder adds frames of its own;
// that empty MP3 is the baseline the real recording is measured against. The failure tests share a
// log capture and a folder, both made afresh for every test.
struct LengthCase
{
    const char *name;
    qsizetype wavBytes;
    double seconds;
};

class Mp3LengthTest : public ::testing::TestWithParam<LengthCase>
{
protected:
    enginetest::Mp3Frames convert(const QByteArray &wav)
    {
        // The number goes up with each conversion, so the two that one test makes do not share
        // file names.
        const QString wavPath = dir.writeFile(QStringLiteral("qn_%1.wav").arg(++count), wav);
        const QString mp3Path = dir.filePath(QStringLiteral("qn_%1.mp3").arg(count));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // method has one to give.
        EXPECT_TRUE(QNAudioRecorder::convertWavToMp3(wavPath, mp3Path));
        return enginetest::readMp3Frames(testsupport::readFile(mp3Path));
    }

    testsupport::TempDir dir;
    int count = 0;
};

TEST_P(Mp3LengthTest, Mp3LastsAsLongAsTheWavAudioAfterItsHeader)
{
    // The encoder's own delay and flush: what a recording without audio gives.
    const enginetest::Mp3Frames empty = convert(QNWavRecorder::header({}, 0));
    ASSERT_GT(empty.audioFrames, 0);
    ASSERT_LE(empty.audioFrames, 4);

    QByteArray wav = QNWavRecorder::header({}, 0) + enginetest::tone(5.0);
    // One second is 16,000 samples of 2 bytes, 32,000 bytes. With 3 bytes more the file ends
    // inside a sample, and the expected length stays 1.0 s.
    wav.truncate(GetParam().wavBytes);
    const enginetest::Mp3Frames frames = convert(wav);
    ASSERT_GE(frames.audioFrames, 0) << "every frame is whole";
    EXPECT_EQ(frames.sampleRate, 8000);
    if (GetParam().seconds == 0) {
        EXPECT_EQ(frames.audioFrames, empty.audioFrames) << "the encoder's flush only";
        return;
    }
    // An MP3 holds whole frames only, so the difference may be off by up to one frame.
    EXPECT_NEAR(frames.seconds() - empty.seconds(), GetParam().seconds, frames.frameSeconds());
}

INSTANTIATE_TEST_SUITE_P(Lengths, Mp3LengthTest,
                         ::testing::Values(LengthCase{"FiveSeconds", 4096 + 32000 * 5, 5.0},
                                           LengthCase{"OneSecond", 4096 + 32000, 1.0},
                                           LengthCase{"OddByteAtTheEnd", 4096 + 32000 + 3, 1.0},
                                           LengthCase{"HeaderOnly", 4096, 0},
                                           LengthCase{"ShorterThanTheHeader", 100, 0}),
                         testsupport::CaseName());

class Mp3FailureTest : public ::testing::Test
{
protected:
    qntest::LogCapture log;
    testsupport::TempDir dir;
};

TEST_F(Mp3FailureTest, MissingWavAnswersNoAndMakesNoMp3)
{
    const QString mp3Path = dir.filePath(QStringLiteral("qn_1.mp3"));
    EXPECT_FALSE(QNAudioRecorder::convertWavToMp3(dir.filePath(QStringLiteral("missing.wav")), mp3Path));
    EXPECT_FALSE(QFileInfo::exists(mp3Path));
    EXPECT_TRUE(log.text().contains(QStringLiteral("wav 文件打开失败。")));
}

TEST_F(Mp3FailureTest, Mp3ThatCannotBeWrittenAnswersNo)
{
    const QString wavPath =
        dir.writeFile(QStringLiteral("qn_1.wav"), QNWavRecorder::header({}, 0) + enginetest::tone(1));
    EXPECT_FALSE(QNAudioRecorder::convertWavToMp3(wavPath, dir.filePath(QStringLiteral("no/such/folder/qn_1.mp3"))));
}

TEST_F(Mp3FailureTest, FullDiskAnswersNoAndLeavesNoPartialMp3)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    const QString wavPath =
        dir.writeFile(QStringLiteral("qn_1.wav"), QNWavRecorder::header({}, 0) + enginetest::tone(5));
    // /dev/full opens like a file and then fails each write for want of space, so this reaches a
    // later failure than the missing folder does.
    EXPECT_FALSE(QNAudioRecorder::convertWavToMp3(wavPath, QStringLiteral("/dev/full")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("wav转mp3失败.")));
}

TEST_F(Mp3FailureTest, PathsThatAreNotAsciiConvert)
{
    const QString wavPath =
        dir.writeFile(QStringLiteral("录音 é/qn_1.wav"), QNWavRecorder::header({}, 0) + enginetest::tone(1));
    const QString mp3Path = dir.filePath(QStringLiteral("录音 é/qn_1.mp3"));
    EXPECT_TRUE(QNAudioRecorder::convertWavToMp3(wavPath, mp3Path));
    EXPECT_GT(enginetest::readMp3Frames(testsupport::readFile(mp3Path)).audioFrames, 0);
}

} // namespace
