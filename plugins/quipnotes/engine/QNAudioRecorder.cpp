/*
 * Capture buffers go from the current source into the WAV recorder, are read back from that file
 * for the PCM callback, and travel as float copies to the plot view on the main thread. A start
 * only stores its arguments and a generation number; beginRecording() does the work on the pool,
 * unless a stop, failure or newer start has moved the number on. Ends are reported through
 * postCloseCallback(). One recursive lock guards this state, as callbacks re-enter it, and waiting
 * for the capture thread must happen outside it. The MP3 conversion shares none of this.
 */
#include "engine/QNAudioRecorder.h"

#include "Utils/ZVLogger.h"
#include "engine/QNMicrophoneModule.h"
#include "engine/QNWavFileMicrophone.h"
#include "platform/Dispatch.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <cstdio>
#include <lame/lame.h>
#include <vector>

// Kept alive by a queued start as well as by the recorder. The start holds the mutex throughout
// beginRecording(), so the destructor either waits for it or clears the pointer first, and the
// start then does nothing.
struct QNAudioRecorder::Life
{
    QMutex mutex;
    QNAudioRecorder *recorder = nullptr;
};

namespace {

QMutex factoryMutex;
QNAudioRecorder::MicrophoneFactory microphoneFactory;

// Tries the set factory, then the WAV file named by the environment, then the module. A set
// factory decides even when it returns null: the recorder then has no microphone and
// beginRecording() gives up.
std::unique_ptr<QNMicrophoneSource> makeMicrophone(QNMicrophoneSourceDelegate *delegate)
{
    {
        // The factory runs with this lock held and must not call setMicrophoneFactory(): the mutex
        // is not recursive, so the call would block for good.
        QMutexLocker lock(&factoryMutex);
        if (microphoneFactory)
            return microphoneFactory(delegate);
    }
    const QString wav = qEnvironmentVariable("TANDEMO_QUIPNOTES_MICROPHONE_WAV");
    if (!wav.isEmpty()) {
        QNWavFileMicrophone::Options options;
        options.paced = true;
        return std::make_unique<QNWavFileMicrophone>(wav, delegate, options);
    }
    return QNMicrophoneModule::makeMicrophone(delegate);
}

} // namespace

QNAudioRecorder::QNAudioRecorder(QObject *parent) : QObject(parent), m_life(std::make_shared<Life>())
{
    m_life->recorder = this;
    initAll();
}

// The order matters: first no queued start can reach this object, then the source is destroyed,
// which ends the capture thread, and only then go the file objects that thread uses.
QNAudioRecorder::~QNAudioRecorder()
{
    {
        QMutexLocker lock(&m_life->mutex);
        m_life->recorder = nullptr;
    }
    std::unique_ptr<QNMicrophoneSource> microphone;
    {
        QMutexLocker lock(&m_mutex);
        m_recording = false;
        m_closeCallback = nullptr;
        m_pcmCallback = nullptr;
        microphone = std::move(m_microphone);
    }
    // Outside the lock: the capture thread may be waiting for it.
    microphone.reset();
    QMutexLocker lock(&m_mutex);
    m_wavFileHandle.reset();
    m_recorder.reset();
}

void QNAudioRecorder::setMicrophoneFactory(MicrophoneFactory factory)
{
    QMutexLocker lock(&factoryMutex);
    microphoneFactory = std::move(factory);
}

void QNAudioRecorder::initAll()
{
    setupMicrophone();
    setCurrentTime(0);
}

void QNAudioRecorder::setupMicrophone()
{
    // The lock covers only the swap. Destroying the old source waits for its capture thread, which
    // may itself be waiting for m_mutex in a delegate method.
    std::unique_ptr<QNMicrophoneSource> microphone = makeMicrophone(this);
    {
        QMutexLocker lock(&m_mutex);
        std::swap(microphone, m_microphone);
    }
    microphone.reset();
}

bool QNAudioRecorder::isInputDeviceAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_microphone && m_microphone->currentInputDeviceId() != 0;
}

void QNAudioRecorder::startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(
    const QString &path, double maximumTime, QNAudioRecorderPlotProtocol *plotView, PcmCallback pcmUpdateCallback,
    CloseCallback closeCallback)
{
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_plotView.set(plotView);
        m_pcmCallback = std::move(pcmUpdateCallback);
        m_closeCallback = std::move(closeCallback);
        m_maximumTime = maximumTime;
        m_resultVoicePath = path;
        m_currentTime = 0;
        m_recording = true;
        // Starting, stopping and starting again from 0 gives 1, 2 and 3: work queued for 1 then
        // finds 3 and returns, and only the work for 3 records.
        generation = ++m_generation;
    }
    // Life is captured instead of this, as the job may run after the recorder has gone. Its mutex
    // is taken before m_mutex; the opposite order elsewhere could deadlock.
    platform::Dispatch::global([life = m_life, generation] {
        QMutexLocker lock(&life->mutex);
        if (life->recorder)
            life->recorder->beginRecording(generation);
    });
}

void QNAudioRecorder::beginRecording(quint64 generation)
{
    // Held to the end of the method, so the first captured buffers wait until the read handle
    // below exists.
    QMutexLocker lock(&m_mutex);
    if (generation != m_generation || !m_recording || !m_microphone)
        return;
    // The file first: a microphone started for a file that cannot be written
    // would have to be stopped again while its thread waits for the lock.
    m_recorder = std::make_unique<QNWavRecorder>(m_resultVoicePath, m_microphone->streamFormat(),
                                                 static_cast<QNWavRecorderDelegate *>(this));
    if (m_recorder->error()) {
        stopAfterFailure(m_recorder->error());
        return;
    }
    m_microphone->startFetchingAudio();
    // A microphone that could not start has ended the recording already.
    if (!m_recording || generation != m_generation)
        return;
    // A second, read-only handle on the file being written. Its position starts at 0, so the
    // header is read too. If it cannot be opened, only the PCM callback is lost; the WAV file is
    // still written.
    m_wavFileHandle = std::make_unique<QFile>(m_resultVoicePath);
    if (!m_wavFileHandle->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        ZVLogger::error(QStringLiteral("failed to open wave file handler!!!"));
        m_wavFileHandle.reset();
    }
}

// Raising the generation cancels a start that has not run yet. Clearing the callback also silences
// an end already queued, since postCloseCallback() looks it up on delivery.
void QNAudioRecorder::stopRecordCallCloseCallback(bool callCloseCallback)
{
    QNMicrophoneSource *microphone = nullptr;
    bool wasRecording = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!callCloseCallback)
            m_closeCallback = nullptr;
        wasRecording = m_recording;
        m_recording = false;
        ++m_generation;
        microphone = m_microphone.get();
    }
    // Outside the lock: the capture thread may be waiting for it. Only the
    // main thread replaces the microphone, so it stays valid here.
    if (microphone)
        microphone->stopFetchingAudio();
    QMutexLocker lock(&m_mutex);
    // A recorder exists only once the start's work has run; closing it leads to
    // recorderDidClose(), which reports the end.
    if (m_recorder) {
        m_recorder->closeAudioFile();
        m_recorder.reset();
    } else if (wasRecording) {
        // Stopped before the recording had begun: there is no file to close,
        // and the end is reported all the same.
        postCloseCallback({});
    }
}

// Clearing m_recording and raising the generation make beginRecording() give up when the source
// fails during its start. m_recorder is left in place, as the error passed in may belong to it.
void QNAudioRecorder::stopAfterFailure(const platform::Error &error)
{
    // On the capture or the start thread, with the lock held.
    m_recording = false;
    ++m_generation;
    if (m_microphone)
        m_microphone->stopFetchingAudio();
    m_wavFileHandle.reset();
    postCloseCallback(error);
}

void QNAudioRecorder::postCloseCallback(const platform::Error &error)
{
    // The time is fixed now, while the callback is fetched on delivery. It is called without the
    // lock, so the capture thread is not held up meanwhile.
    const double time = m_currentTime;
    platform::Dispatch::main(
        [this, error, time] {
            CloseCallback callback;
            {
                QMutexLocker lock(&m_mutex);
                callback = m_closeCallback;
            }
            if (callback)
                callback(error, time);
        },
        this);
}

void QNAudioRecorder::microphoneHasAudioReceivedWithBufferSizeWithNumberOfChannels(QNMicrophoneSource *microphone,
                                                                                   const float *const *buffer,
                                                                                   quint32 bufferSize, quint32)
{
    {
        QMutexLocker lock(&m_mutex);
        if (microphone != m_microphone.get() || !m_recording || !m_plotView.get() || !buffer || !buffer[0])
            return;
    }
    // The main thread draws later, so the samples are copied instead of keeping the source's
    // buffer. Only channel 0 is used.
    std::vector<float> copy(buffer[0], buffer[0] + bufferSize);
    platform::Dispatch::main(
        [this, copy = std::move(copy)] {
            // Looked up when drawing: a view removed since the buffer was queued is not called,
            // and the time may already include later buffers.
            QNAudioRecorderPlotProtocol *plot = nullptr;
            double time = 0;
            {
                QMutexLocker lock(&m_mutex);
                plot = m_plotView.get();
                time = m_currentTime;
            }
            if (plot)
                plot->updateBufferWithBufferSizeCurrentTime(copy.data(), quint32(copy.size()), time);
        },
        this);
}

void QNAudioRecorder::microphoneHasBufferListWithBufferSizeWithNumberOfChannels(QNMicrophoneSource *microphone,
                                                                                const QByteArray &bufferList,
                                                                                quint32 bufferSize, quint32)
{
    PcmCallback callback;
    QByteArray pcm;
    {
        QMutexLocker lock(&m_mutex);
        // Drops buffers of a replaced source and those still arriving after a stop, a failure or
        // the maximum.
        if (microphone != m_microphone.get() || !m_recording || !m_recorder || !m_recorder->isOpen())
            return;
        if (!m_recorder->appendDataWithBufferSize(bufferList, bufferSize)) {
            stopAfterFailure(m_recorder->error());
            return;
        }
        if (!m_pcmCallback || !m_wavFileHandle)
            return;
        // Reads from where the last read ended. With the header and 1600 frames written, the first
        // read gives 4096 + 1600 * 2 = 7296 bytes; another 1600 frames then give 3200.
        pcm = m_wavFileHandle->readAll();
        callback = m_pcmCallback;
    }
    // Outside the lock: the recognizer pauses after each write it makes.
    if (!pcm.isEmpty())
        callback(pcm);
}

void QNAudioRecorder::microphoneChangedPlayingState(QNMicrophoneSource *microphone, bool isPlaying)
{
    ZVLogger::debug(QStringLiteral("microphone=%1 changedPlayingState isPlaying=%2")
                        .arg(microphone ? microphone->description() : QString())
                        .arg(int(isPlaying)));
}

void QNAudioRecorder::microphoneChangedDevice(QNMicrophoneSource *microphone, const QString &device)
{
    ZVLogger::debug(QStringLiteral("microphone=%1 changedDevice=%2")
                        .arg(microphone ? microphone->description() : QString(), device));
}

void QNAudioRecorder::microphoneDidFail(QNMicrophoneSource *microphone, const platform::Error &error)
{
    QMutexLocker lock(&m_mutex);
    ZVLogger::error(QStringLiteral("microphone=%1 failed: %2")
                        .arg(microphone ? microphone->description() : QString(), error.description()));
    // Failures of a replaced source or after the end are only logged. A failure during
    // startFetchingAudio() may arrive on the thread already holding the lock, hence the recursive
    // mutex.
    if (microphone != m_microphone.get() || !m_recording)
        return;
    stopAfterFailure(error);
    // The file goes without a report of its own: the failure is the end the
    // recording reports, and a later stop finds nothing left to close.
    m_recorder.reset();
}

void QNAudioRecorder::recorderUpdatedCurrentTime(QNWavRecorder *recorder)
{
    // Inside an append, with the lock held.
    m_currentTime = recorder->currentTime();
    // With a maximum of 60, a buffer ending at exactly 60 lets the recording go on and the next
    // one ends it. The recorder is closed but not destroyed, because its append is still running.
    if (m_currentTime > m_maximumTime) {
        if (m_microphone)
            m_microphone->stopFetchingAudio();
        recorder->closeAudioFile();
        postCloseCallback({});
    }
}

void QNAudioRecorder::recorderDidClose(QNWavRecorder *)
{
    QMutexLocker lock(&m_mutex);
    if (m_wavFileHandle) {
        m_wavFileHandle->close();
        m_wavFileHandle.reset();
    }
    postCloseCallback({});
}

QString QNAudioRecorder::resultVoicePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_resultVoicePath;
}

// The start's work reads the path when it runs; a change after that affects only what
// resultVoicePath() returns.
void QNAudioRecorder::setResultVoicePath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_resultVoicePath = path;
}

QNAudioRecorderPlotProtocol *QNAudioRecorder::plotView() const
{
    QMutexLocker lock(&m_mutex);
    return m_plotView.get();
}

void QNAudioRecorder::setPlotView(QNAudioRecorderPlotProtocol *plotView)
{
    QMutexLocker lock(&m_mutex);
    m_plotView.set(plotView);
}

QNAudioRecorder::PcmCallback QNAudioRecorder::pcmCallback() const
{
    QMutexLocker lock(&m_mutex);
    return m_pcmCallback;
}

// Applies from the next buffer; a callback already copied for the current one may still run after
// this returns.
void QNAudioRecorder::setPcmCallback(PcmCallback callback)
{
    QMutexLocker lock(&m_mutex);
    m_pcmCallback = std::move(callback);
}

QNAudioRecorder::CloseCallback QNAudioRecorder::closeCallback() const
{
    QMutexLocker lock(&m_mutex);
    return m_closeCallback;
}

void QNAudioRecorder::setCloseCallback(CloseCallback callback)
{
    QMutexLocker lock(&m_mutex);
    m_closeCallback = std::move(callback);
}

double QNAudioRecorder::currentTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentTime;
}

void QNAudioRecorder::setCurrentTime(double time)
{
    QMutexLocker lock(&m_mutex);
    m_currentTime = time;
}

double QNAudioRecorder::maximumTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_maximumTime;
}

// Compared after each append, so a change during a recording counts from the next buffer.
void QNAudioRecorder::setMaximumTime(double time)
{
    QMutexLocker lock(&m_mutex);
    m_maximumTime = time;
}

bool QNAudioRecorder::convertWavToMp3(const QString &wavPath, const QString &mp3Path)
{
    constexpr long HeaderBytes = 4096;
    constexpr int FramesPerRead = 8192;
    // 8192 frames at 8000 Hz last 1.024 s, which at 32 kbit/s is about 4096 bytes of MP3, half of
    // this buffer.
    constexpr int OutputBytes = 8192;

    // Paths in the file-system encoding: the temporary folder may lie below a
    // home whose name is not ASCII.
    FILE *wav = std::fopen(QFile::encodeName(wavPath).constData(), "rb");
    if (!wav) {
        ZVLogger::error(QStringLiteral("wav 文件打开失败。"));
        return false;
    }
    FILE *mp3 = nullptr;
    lame_global_flags *lame = nullptr;
    bool ok = std::fseek(wav, HeaderBytes, SEEK_SET) == 0;
    // Only a file this conversion made is removed when it fails.
    const bool mp3Existed = QFileInfo::exists(mp3Path);
    if (ok) {
        mp3 = std::fopen(QFile::encodeName(mp3Path).constData(), "wb");
        if (!mp3) {
            std::fclose(wav);
            return false;
        }
        lame = lame_init();
        ok = lame != nullptr;
    }
    // Two 16,000 Hz samples are read as one stereo frame at 8000 Hz and mixed
    // into one mono sample, so the MP3 lasts as long as the recording.
    if (ok) {
        // One minute is 960,000 samples, read as 480,000 frames, and at 8000 frames a second that
        // is again 60 seconds.
        ok = lame_set_num_channels(lame, 2) == 0 && lame_set_in_samplerate(lame, 8000) == 0 &&
             lame_set_brate(lame, 32) == 0 && lame_set_mode(lame, MONO) == 0 && lame_set_quality(lame, 2) == 0 &&
             lame_init_params(lame) >= 0;
    }
    std::vector<short> pcm(size_t(FramesPerRead) * 2);
    std::vector<unsigned char> out(OutputBytes);
    while (ok) {
        // Counts whole pairs of samples, so an odd last sample is left out. A short read does not
        // end the loop; only an empty one does.
        const size_t frames = std::fread(pcm.data(), 2 * sizeof(short), FramesPerRead, wav);
        if (frames == 0 && std::ferror(wav)) {
            ok = false;
            break;
        }
        // An empty read flushes what the encoder still holds. Zero bytes written is normal while
        // it gathers input; only a negative result is an error.
        const int written = frames > 0
                                ? lame_encode_buffer_interleaved(lame, pcm.data(), int(frames), out.data(), OutputBytes)
                                : lame_encode_flush(lame, out.data(), OutputBytes);
        if (written < 0 || std::fwrite(out.data(), 1, size_t(written), mp3) != size_t(written)) {
            ok = false;
            break;
        }
        if (frames == 0)
            break;
    }
    if (lame)
        lame_close(lame);
    std::fclose(wav);
    // Buffered bytes may reach the disk only on closing, so a full disk can first show here and
    // must count as a failure.
    if (mp3 && std::fclose(mp3) != 0)
        ok = false;
    if (!ok) {
        ZVLogger::error(QStringLiteral("wav转mp3失败."));
        if (mp3 && !mp3Existed)
            QFile::remove(mp3Path);
    }
    return ok;
}
