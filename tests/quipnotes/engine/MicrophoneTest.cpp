// The microphone sources: Qt Multimedia's input brought to the recorder's
// format, and the choice of source a recorder makes.
#include "EngineTestSupport.h"
#include "engine/QNAudioRecorder.h"
#include "engine/microphone/QNAudioInputMicrophone.h"
#include "support/TestSupport.h"

#include <QAudioFormat>
#include <QMediaDevices>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

// Stereo float frames of a tone, the right channel silent.
QByteArray stereoFloatTone(int rate, int frames, double hertz)
{
    QByteArray bytes(qsizetype(frames) * 8, '\0');
    for (int i = 0; i < frames; ++i) {
        const float value = float(0.5 * std::sin(2 * M_PI * hertz * i / rate));
        std::memcpy(bytes.data() + 8 * i, &value, 4);
    }
    return bytes;
}

TEST(MicrophoneConverterTest, DeviceAudioAt48000HzStereoBecomes16000HzMonoWithoutASeamBetweenBuffers)
{
    QNAudioInputMicrophone::Converter converter(format(48000, 2, QAudioFormat::Float));
    const QByteArray second = stereoFloatTone(48000, 48000, 200);
    std::vector<float> out;
    // Buffers of uneven sizes, as a device hands them over.
    for (qsizetype at = 0, size = 4000; at < second.size(); at += size, size = size == 4000 ? 2408 : 4000) {
        const std::vector<float> part = converter.convert(second.mid(at, size));
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_NEAR(double(out.size()), 16000, 2);
    // The mixed-down tone: half the left channel, sampled at 16,000 Hz.
    for (size_t i : {size_t(0), size_t(37), size_t(5000), size_t(15900)})
        EXPECT_NEAR(out[i], 0.25 * std::sin(2 * M_PI * 200 * double(i) / 16000), 0.01) << i;
}

TEST(MicrophoneConverterTest, SixteenBitMonoAt16000HzPassesUnchanged)
{
    QNAudioInputMicrophone::Converter converter(format(16000, 1, QAudioFormat::Int16));
    const QByteArray pcm = enginetest::tone(0.1);
    const std::vector<float> out = converter.convert(pcm);
    ASSERT_EQ(out.size(), size_t(pcm.size() / 2));
    // Written back as 16-bit samples, they are the device's samples.
    for (size_t i : {size_t(0), size_t(10), size_t(1599)})
        EXPECT_EQ(qint16(std::lround(out[i] * 32767.0f)), qFromLittleEndian<qint16>(pcm.constData() + 2 * i)) << i;
}

TEST(MicrophoneChoiceTest, RecorderUsesTheSystemsDefaultInputAndKnowsWhenThereIsNone)
{
    QNAudioRecorder recorder;
    EXPECT_TRUE(recorder.microphone()->description().startsWith(QStringLiteral("QNAudioInputMicrophone")));
    EXPECT_EQ(recorder.isInputDeviceAvailable(), !QMediaDevices::defaultAudioInput().isNull());
    recorder.setupMicrophone();
    EXPECT_EQ(recorder.isInputDeviceAvailable(), !QMediaDevices::defaultAudioInput().isNull());
}

TEST(MicrophoneChoiceTest, WavFileNamedInTheEnvironmentStandsInForTheMicrophone)
{
    testsupport::TempDir dir;
    const QString wav = dir.writeFile(QStringLiteral("voice.wav"), enginetest::wavFile(enginetest::tone(0.5)));
    testsupport::EnvironmentOverride environment;
    environment.set("TANDEMO_QUIPNOTES_MICROPHONE_WAV", wav);
    QNAudioRecorder recorder;
    EXPECT_TRUE(recorder.isInputDeviceAvailable());
    EXPECT_TRUE(recorder.microphone()->description().contains(wav));

    bool closed = false;
    double duration = 0;
    recorder.startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(
        dir.filePath(QStringLiteral("qn_1.wav")), 0.3, nullptr, {}, [&](const platform::Error &, double seconds) {
            closed = true;
            duration = seconds;
        });
    // Played at the speed of real time, the file reaches the maximum after 0.3 s.
    ASSERT_TRUE(testsupport::waitFor([&] { return closed; }, 30000));
    EXPECT_GT(duration, 0.3);
    EXPECT_LT(duration, 0.5);
}

TEST(MicrophoneChoiceTest, AWavFileShorterThanTheRecordingIsFollowedBySilenceAsAMicrophoneWouldBe)
{
    testsupport::TempDir dir;
    const QString wav = dir.writeFile(QStringLiteral("voice.wav"), enginetest::wavFile(enginetest::tone(0.2)));
    testsupport::EnvironmentOverride environment;
    environment.set("TANDEMO_QUIPNOTES_MICROPHONE_WAV", wav);
    QNAudioRecorder recorder;
    bool closed = false;
    double duration = 0;
    recorder.startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(
        dir.filePath(QStringLiteral("qn_1.wav")), 0.5, nullptr, {}, [&](const platform::Error &, double seconds) {
            closed = true;
            duration = seconds;
        });
    // The recording goes on past the file's end and still reaches its maximum.
    ASSERT_TRUE(testsupport::waitFor([&] { return closed; }, 30000));
    EXPECT_GT(duration, 0.5);
}

} // namespace
