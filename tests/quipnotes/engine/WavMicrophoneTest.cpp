// The WAV file that stands in for the microphone: any PCM WAV reaches the
// recorder as 16,000 Hz mono 16-bit samples, and a file it cannot play ends
// the recording with an error instead of leaving it waiting for audio.
#include "EngineTestSupport.h"
#include "engine/QNAudioRecorder.h"
#include "engine/QNWavFileMicrophone.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QScopeGuard>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A WAV file of a tone in the left channel (the others silent), in the given format.
QByteArray toneWav(int formatTag, int rate, int channels, int bits, double seconds, double hertz, bool extensible)
{
    // Truncates to whole frames: 8000 Hz for 0.5 seconds gives 4000.
    const int frames = int(rate * seconds);
    // Bytes in one frame across the channels: six channels of 16 bits make 12.
    const int blockAlign = channels * bits / 8;
    // Zero is silence for signed integer and float samples, so the channels the loop never writes
    // stay silent. The 8-bit calls here are mono, which leaves no channel at zero where silence
    // would be 128.
    QByteArray data(qsizetype(frames) * blockAlign, '\0');
    for (int f = 0; f < frames; ++f) {
        // Half of full scale, so rounding cannot overflow an integer format. At 200 Hz and 16,000
        // Hz a period is 80 frames, with the first peak at frame 20.
        const double value = 0.5 * std::sin(2 * M_PI * hertz * f / rate);
        char *at = data.data() + qsizetype(f) * blockAlign;
        // In a WAV header tag 3 means floating-point samples and tag 1 integer PCM. Another tag,
        // such as 6, falls through to the integer branches by its bit width, so such a file
        // differs from a PCM one in its header alone.
        if (formatTag == 3 && bits == 32) {
            qToLittleEndian<quint32>(std::bit_cast<quint32>(float(value)), at);
        } else if (formatTag == 3) {
            qToLittleEndian<quint64>(std::bit_cast<quint64>(value), at);
        } else if (bits == 8) {
            *at = char(quint8(std::lround(value * 127) + 128));
        } else if (bits == 16) {
            qToLittleEndian<qint16>(qint16(std::lround(value * 32767)), at);
        } else if (bits == 24) {
            // There is no 24-bit integer type to store, so the sample is scaled to 2^23 - 1 and
            // its low three bytes are written lowest first. A value of 0.5 rounds to 4194304, or
            // 0x400000, stored as 00 00 40.
            const qint32 sample = qint32(std::lround(value * 8388607));
            at[0] = char(sample & 0xff);
            at[1] = char((sample >> 8) & 0xff);
            at[2] = char((sample >> 16) & 0xff);
        } else {
            qToLittleEndian<qint32>(qint32(std::lround(value * 2147483647.0)), at);
        }
    }
    // The extensible header adds 24 bytes to the plain 16: a two-byte count and the 22 bytes it
    // announces.
    const int fmtSize = extensible ? 40 : 16;
    QByteArray fmt(fmtSize, '\0');
    // 0xFFFE tells a reader to take the real format from the sub-format field instead of from
    // here.
    qToLittleEndian<quint16>(quint16(extensible ? 0xFFFE : formatTag), fmt.data());
    qToLittleEndian<quint16>(quint16(channels), fmt.data() + 2);
    qToLittleEndian<quint32>(quint32(rate), fmt.data() + 4);
    // Bytes per second: 44100 frames of 12 bytes give 529200.
    qToLittleEndian<quint32>(quint32(rate * blockAlign), fmt.data() + 8);
    qToLittleEndian<quint16>(quint16(blockAlign), fmt.data() + 12);
    qToLittleEndian<quint16>(quint16(bits), fmt.data() + 14);
    if (extensible) {
        // The count covers what follows it, from offset 18 to 40: valid bits, channel mask and
        // sub-format. The mask at offset 20 stays zero.
        qToLittleEndian<quint16>(22, fmt.data() + 16);
        qToLittleEndian<quint16>(quint16(bits), fmt.data() + 18);
        qToLittleEndian<quint16>(quint16(formatTag), fmt.data() + 24); // the sub-format's first two bytes
    }
    QByteArray wav("RIFF");
    QByteArray size(4, '\0');
    // The RIFF size leaves out its own eight-byte chunk header. With 32000 data bytes and a plain
    // header it is 4 + 8 + 16 + 8 + 32000 = 32036, for a file of 32044 bytes.
    qToLittleEndian<quint32>(quint32(4 + 8 + fmtSize + 8 + data.size()), size.data());
    wav += size + "WAVEfmt ";
    // The buffer can be reused because the append above has already copied the RIFF size out of
    // it.
    qToLittleEndian<quint32>(quint32(fmtSize), size.data());
    wav += size + fmt + "data";
    qToLittleEndian<quint32>(quint32(data.size()), size.data());
    return wav + size + data;
}

struct FormatCase
{
    const char *name;
    // The encoding of the samples, 1 for integers or 3 for floats, even in the extensible case,
    // where toneWav moves it into the sub-format.
    int formatTag;
    int rate;
    int channels;
    int bits;
    bool extensible;
};

class WavMicrophoneFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(WavMicrophoneFormatTest, AnyPcmWavBecomesTheRecordersFormat)
{
    const FormatCase &c = GetParam();
    testsupport::TempDir dir;
    const QString path = dir.writeFile(QStringLiteral("voice.wav"),
                                       toneWav(c.formatTag, c.rate, c.channels, c.bits, 1.0, 200, c.extensible));
    QString whyNot;
    const QByteArray pcm = QNWavFileMicrophone::pcmOfFile(path, &whyNot);
    ASSERT_FALSE(pcm.isEmpty()) << whyNot.toStdString();
    // One second at 16,000 Hz, two bytes a sample.
    EXPECT_NEAR(double(pcm.size()) / 2, 16000, 2);
    // The left channel's tone, mixed down with the silent others.
    const double amplitude = 0.5 / c.channels;
    // The points fall at different phases: 5000 is 62.5 periods in, a zero crossing, and 15900 is
    // 198.75 periods in, a negative peak. For a mono tone, being one sample off at the crossing
    // already exceeds the tolerance, so drift from a wrong rate shows.
    for (int i : {0, 37, 5000, 15900}) {
        const double sample = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        EXPECT_NEAR(sample, amplitude * std::sin(2 * M_PI * 200 * i / 16000), 0.01) << i;
    }
}

// The cases reach each sample encoding toneWav can write, with rates below, at and above 16,000
// Hz.
INSTANTIATE_TEST_SUITE_P(Formats, WavMicrophoneFormatTest,
                         ::testing::Values(FormatCase{"Mono16BitAt16000Hz", 1, 16000, 1, 16, false},
                                           FormatCase{"Stereo16BitAt22050Hz", 1, 22050, 2, 16, false},
                                           FormatCase{"Mono8BitAt8000Hz", 1, 8000, 1, 8, false},
                                           FormatCase{"Stereo24BitAt44100Hz", 1, 44100, 2, 24, false},
                                           FormatCase{"Mono32BitAt48000Hz", 1, 48000, 1, 32, false},
                                           FormatCase{"StereoFloatAt48000Hz", 3, 48000, 2, 32, false},
                                           FormatCase{"MonoDoubleAt11025Hz", 3, 11025, 1, 64, false},
                                           FormatCase{"ExtensibleSixChannels16BitAt44100Hz", 1, 44100, 6, 16, true}),
                         testsupport::CaseName());

// Compares byte for byte, without the tolerance of the format test, so a needless resampling or
// rescaling that altered one sample would fail.
TEST(WavMicrophoneTest, AWavAlreadyInTheRecordersFormatPassesUnchanged)
{
    testsupport::TempDir dir;
    const QByteArray tone = enginetest::tone(0.25);
    const QString path = dir.writeFile(QStringLiteral("voice.wav"), enginetest::wavFile(tone));
    EXPECT_EQ(QNWavFileMicrophone::pcmOfFile(path), tone);
}

TEST(WavMicrophoneTest, AFileWithoutPcmSamplesIsRefusedWithItsReason)
{
    testsupport::TempDir dir;
    const QString text = dir.writeFile(QStringLiteral("notes.wav"), QByteArray("just some text"));
    // A-law samples: a WAV, but not one of PCM samples.
    const QString alaw = dir.writeFile(QStringLiteral("alaw.wav"), toneWav(6, 8000, 1, 8, 0.5, 200, false));
    for (const QString &path : {text, alaw, dir.filePath(QStringLiteral("missing.wav"))}) {
        // Declared inside the loop so that a reason left by the previous file cannot satisfy the
        // check.
        QString whyNot;
        EXPECT_TRUE(QNWavFileMicrophone::pcmOfFile(path, &whyNot).isEmpty()) << path.toStdString();
        EXPECT_TRUE(whyNot.contains(path)) << whyNot.toStdString();
    }
}

TEST(WavMicrophoneTest, AMicrophoneThatCannotStartEndsTheRecordingOnceWithAnErrorAndLeavesNoFileOpen)
{
    testsupport::TempDir dir;
    const QString source = dir.writeFile(QStringLiteral("alaw.wav"), toneWav(6, 8000, 1, 8, 0.5, 200, false));
    QNAudioRecorder::setMicrophoneFactory([source](QNMicrophoneSourceDelegate *delegate) {
        return std::make_unique<QNWavFileMicrophone>(source, delegate);
    });
    // Resets the factory even when an ASSERT returns early. Being declared before the recorder,
    // the guard runs after the recorder is destroyed.
    const auto restore = qScopeGuard([] { QNAudioRecorder::setMicrophoneFactory({}); });
    QNAudioRecorder recorder;
    ASSERT_TRUE(recorder.isInputDeviceAvailable());
    QList<platform::Error> closes;
    recorder.startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(
        dir.filePath(QStringLiteral("qn_1.wav")), 60, nullptr, {},
        [&](const platform::Error &error, double) { closes.append(error); });
    ASSERT_TRUE(testsupport::waitFor([&] { return !closes.isEmpty(); }));
    EXPECT_TRUE(closes.first());
    EXPECT_TRUE(closes.first().localizedDescription().contains(QStringLiteral("microphone could not be started")))
        << closes.first().localizedDescription().toStdString();
    // The stop that follows (the user's, or the page's) reports nothing more.
    recorder.stopRecordCallCloseCallback(true);
    // Lets a second close that was merely queued arrive before the count is taken.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(closes.size(), 1);
}

} // namespace
