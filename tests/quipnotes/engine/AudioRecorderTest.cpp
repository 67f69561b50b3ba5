// The recorder fed WAV files through its microphone interface: the file it
// writes, the pieces it hands on, the plot copies and how it reports its end.
#include "EngineTestSupport.h"
#include "engine/QNAudioRecorder.h"
#include "engine/QNWavFileMicrophone.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// WAV numbers are little-endian whatever the machine. The caller sees to it that four bytes exist
// at the offset.
quint32 uint32At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 uint16At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Gathers the plotted samples in one run, copied out of each buffer so that they can be compared
// later.
class PlotRecorder : public QNAudioRecorderPlotProtocol
{
public:
    void updateBufferWithBufferSizeCurrentTime(const float *buffer, quint32 bufferSize, double) override
    {
        // Once false it stays false, so a single update on another thread is enough to fail the
        // check.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        samples.insert(samples.end(), buffer, buffer + bufferSize);
        ++updates;
    }
    std::vector<float> samples;
    int updates = 0;
    bool onMainThread = true;
};

// useSource() decides what the microphone will play, start() records it to wavPath, and the
// callbacks fill pieces and closes for the tests to read.
class AudioRecorderTest : public ::testing::Test
{
protected:
    struct Close
    {
        platform::Error error;
        double duration;
    };

    // One second is 16000 samples or 32000 bytes. A test wanting another source calls useSource()
    // again before it makes its recorder.
    void SetUp() override { useSource(enginetest::tone(1.0), {}); }
    // The factory belongs to the class and not to one recorder, so it would otherwise carry over
    // into later tests.
    void TearDown() override { QNAudioRecorder::setMicrophoneFactory({}); }

    void useSource(const QByteArray &pcm, QNWavFileMicrophone::Options options)
    {
        sourcePcm = pcm;
        const QString path = dir.writeFile(QStringLiteral("source.wav"), enginetest::wavFile(pcm));
        // Path and options are captured by value because the factory is called after this function
        // has returned.
        QNAudioRecorder::setMicrophoneFactory([path, options](QNMicrophoneSourceDelegate *delegate) {
            return std::make_unique<QNWavFileMicrophone>(path, delegate, options);
        });
    }

    void start(QNAudioRecorder &recorder, double maximum, QNAudioRecorderPlotProtocol *plot = nullptr)
    {
        recorder.startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(
            wavPath, maximum, plot,
            [this](const QByteArray &piece) {
                // The lock pairs with the one in piecesSoFar(), so a piece can arrive on another
                // thread while the test reads.
                QMutexLocker lock(&mutex);
                pieces.append(piece);
            },
            [this](const platform::Error &error, double duration) {
                // Appended without the mutex, unlike the pieces, so this relies on the report
                // arriving on the thread that reads closes.
                closes.append({error, duration});
            });
    }

    QByteArray piecesSoFar()
    {
        QMutexLocker lock(&mutex);
        return pieces.join();
    }

    bool sourceFinished(QNAudioRecorder &recorder)
    {
        // The cast holds because useSource() installs a factory that makes this type. The recorder
        // must have been started, so that it has a microphone.
        return testsupport::waitFor(
            [&] { return static_cast<QNWavFileMicrophone *>(recorder.microphone())->finished(); }, 30000);
    }

    // Records until the source has given all it has, then stops with the report.
    bool recordTheWholeSource()
    {
        // The maximum of 60 seconds is far above the source, so the stop ends the recording. The
        // recorder is local, and waiting for the report keeps it alive until the report has come.
        QNAudioRecorder recorder;
        start(recorder, 60);
        if (!sourceFinished(recorder))
            return false;
        recorder.stopRecordCallCloseCallback(true);
        return testsupport::waitFor([&] { return closes.size() == 1; });
    }

    // Declared before wavPath, whose initial value is made from it.
    testsupport::TempDir dir;
    QString wavPath = dir.filePath(QStringLiteral("qn_1.wav"));
    QByteArray sourcePcm;
    QMutex mutex;
    QList<QByteArray> pieces;
    QList<Close> closes;
};

TEST_F(AudioRecorderTest, WavFileHoldsTheSamplesAfterA4096ByteHeaderThatEndsWithTheDataChunk)
{
    ASSERT_TRUE(recordTheWholeSource());

    const QByteArray wav = testsupport::readFile(wavPath);
    ASSERT_EQ(wav.size(), 4096 + sourcePcm.size());
    EXPECT_TRUE(wav.startsWith("RIFF"));
    // The RIFF size leaves out its own first 8 bytes: 36096 bytes in all give 36088.
    EXPECT_EQ(uint32At(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(uint16At(wav, 20), 1);     // linear PCM
    EXPECT_EQ(uint16At(wav, 22), 1);     // mono
    EXPECT_EQ(uint32At(wav, 24), 16000); // Hz
    EXPECT_EQ(uint16At(wav, 34), 16);    // bits
    // The header is filled up so that the data tag and its size take its last 8 bytes, and the
    // samples start right at 4096.
    EXPECT_EQ(wav.mid(4088, 4), QByteArray("data"));
    EXPECT_EQ(uint32At(wav, 4092), quint32(sourcePcm.size()));
    EXPECT_EQ(wav.mid(4096), sourcePcm);
    EXPECT_EQ(enginetest::pcmOf(wavPath), sourcePcm) << "a reader that walks the chunks finds the same samples";
}

TEST_F(AudioRecorderTest, PiecesHandedOnAddUpToTheFileStartingWithItsHeader)
{
    ASSERT_TRUE(recordTheWholeSource());

    const QByteArray wav = testsupport::readFile(wavPath);
    const QByteArray fed = piecesSoFar();
    EXPECT_GT(pieces.size(), 1);
    EXPECT_TRUE(fed.startsWith("RIFF"));
    EXPECT_EQ(fed.size(), wav.size());
    // Compared from the samples on. The sizes in the file's header depend on how much was recorded
    // in the end, so the header handed on first is checked by its start and length alone.
    EXPECT_EQ(fed.mid(4096), wav.mid(4096));
}

TEST_F(AudioRecorderTest, TimeEqualToTheMaximumGoesOnAndTheFirstBufferAboveItEndsTheRecordingWithTwoReports)
{
    QNWavFileMicrophone::Options options;
    options.framesPerBuffer = 800; // 0.05 s: the tenth buffer ends exactly at 0.5 s
    // Two seconds of sound, so the source still has more to give when the maximum is passed.
    useSource(enginetest::tone(2.0), options);
    QNAudioRecorder recorder;
    start(recorder, 0.5);
    ASSERT_TRUE(testsupport::waitFor([&] { return closes.size() == 2; }, 30000));
    // Lets anything still queued run, so a third report would be seen.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_EQ(closes.size(), 2);
    for (const Close &close : closes) {
        EXPECT_FALSE(close.error);
        // Ten buffers of 800 make 0.5 s, which is not above the maximum. The eleventh brings 0.55
        // s and ends the recording, and its samples are kept: 11 * 800 * 2 = 17600 bytes.
        EXPECT_DOUBLE_EQ(close.duration, 0.55);
    }
    const QByteArray wav = testsupport::readFile(wavPath);
    EXPECT_EQ(wav.size(), 4096 + 11 * 800 * 2);
    EXPECT_EQ(uint32At(wav, 4092), quint32(11 * 800 * 2));

    recorder.stopRecordCallCloseCallback(true);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(closes.size(), 2) << "a stop after the maximum reports nothing more";
}

TEST_F(AudioRecorderTest, StopWithoutCallbackNeverReportsTheEnd)
{
    QNAudioRecorder recorder;
    start(recorder, 60);
    // A first piece shows that the recording is under way, so the stop falls into a running one.
    ASSERT_TRUE(testsupport::waitFor([&] { return !piecesSoFar().isEmpty(); }, 30000));
    recorder.stopRecordCallCloseCallback(false);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(closes.isEmpty());
    const QByteArray wav = testsupport::readFile(wavPath);
    // How much was recorded depends on timing, so the size in the header is compared with the
    // file's own length.
    EXPECT_EQ(uint32At(wav, 4092), quint32(wav.size() - 4096)) << "the file is closed whole";
}

TEST_F(AudioRecorderTest, StopWithCallbackReportsTheEndOnceWithTheRecordedTime)
{
    QNAudioRecorder recorder;
    start(recorder, 60);
    // Stopping after the last sample makes the time exact: 16000 samples at 16000 Hz are 1.0 s.
    ASSERT_TRUE(sourceFinished(recorder));
    recorder.stopRecordCallCloseCallback(true);
    ASSERT_TRUE(testsupport::waitFor([&] { return !closes.isEmpty(); }));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_EQ(closes.size(), 1);
    EXPECT_FALSE(closes[0].error);
    EXPECT_DOUBLE_EQ(closes[0].duration, 1.0);
    EXPECT_DOUBLE_EQ(recorder.currentTime(), 1.0);
}

TEST_F(AudioRecorderTest, PlotViewGetsCopiesOfTheSamplesOnTheMainThread)
{
    // Declared before the recorder, which gets a bare pointer to it, so it outlives the recorder.
    PlotRecorder plot;
    QNAudioRecorder recorder;
    start(recorder, 60, &plot);
    ASSERT_TRUE(sourceFinished(recorder));
    // A finished source does not mean the plot has everything yet, as the copies arrive on the
    // main thread. All 16000 samples are waited for.
    ASSERT_TRUE(testsupport::waitFor([&] { return plot.samples.size() == size_t(sourcePcm.size() / 2); }));
    EXPECT_TRUE(plot.onMainThread);
    EXPECT_GT(plot.updates, 1);
    // Samples are scaled to the range from -1 up to 1 by dividing by 32768, so 8000 becomes about
    // 0.244.
    for (size_t i : {size_t(0), size_t(123), size_t(9999)})
        EXPECT_FLOAT_EQ(plot.samples[i], float(qFromLittleEndian<qint16>(sourcePcm.constData() + 2 * i)) / 32768.0f);
    recorder.stopRecordCallCloseCallback(false);
}

TEST_F(AudioRecorderTest, NoInputDeviceMeansNoRecordingDevice)
{
    // With the source from SetUp a device is there, so the false below comes from the device
    // identifier 0.
    EXPECT_TRUE(QNAudioRecorder().isInputDeviceAvailable());
    QNWavFileMicrophone::Options options;
    options.deviceId = 0;
    useSource(enginetest::tone(0.1), options);
    QNAudioRecorder recorder;
    EXPECT_FALSE(recorder.isInputDeviceAvailable());
}

TEST_F(AudioRecorderTest, WavFileThatCannotBeCreatedEndsTheRecordingWithAnError)
{
    // The folders are not created, so opening the file for writing fails.
    wavPath = dir.filePath(QStringLiteral("missing/folder/qn_2.wav"));
    QNAudioRecorder recorder;
    start(recorder, 60);
    ASSERT_TRUE(testsupport::waitFor([&] { return !closes.isEmpty(); }, 30000));
    EXPECT_TRUE(closes[0].error);
    EXPECT_EQ(closes[0].error.domain(), QStringLiteral("NSPOSIXErrorDomain"));
    // The error has already reported the end, and stopping afterwards must not add a second
    // report.
    recorder.stopRecordCallCloseCallback(true);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(closes.size(), 1);
}

TEST_F(AudioRecorderTest, StoppedRecorderHandsNothingMoreOn)
{
    QNAudioRecorder recorder;
    start(recorder, 60);
    ASSERT_TRUE(testsupport::waitFor([&] { return !piecesSoFar().isEmpty(); }, 30000));
    recorder.stopRecordCallCloseCallback(true);
    // Taken right after the stop returns. Waiting for the close report then gives a late piece
    // time to turn up.
    const QByteArray fed = piecesSoFar();
    ASSERT_TRUE(testsupport::waitFor([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(piecesSoFar(), fed);
    // Nothing was written that was not handed on too.
    EXPECT_EQ(testsupport::readFile(wavPath).size(), fed.size());
}

} // namespace
