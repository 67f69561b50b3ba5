#include "engine/QNWavFileMicrophone.h"

#include "Utils/ZVLogger.h"

#include <QFile>
#include <QtEndian>
#include <vector>

QNWavFileMicrophone::QNWavFileMicrophone(QString path, QNMicrophoneSourceDelegate *delegate, Options options)
    : m_path(std::move(path)), m_delegate(delegate), m_options(options)
{
    if (m_options.framesPerBuffer == 0)
        m_options.framesPerBuffer = 1024;
}

QNWavFileMicrophone::~QNWavFileMicrophone()
{
    stopFetchingAudio();
    if (m_thread.joinable())
        m_thread.detach(); // only when destroyed from its own report, which the recorder never does
}

QString QNWavFileMicrophone::description() const
{
    return QStringLiteral("QNWavFileMicrophone(%1)").arg(m_path);
}

QByteArray QNWavFileMicrophone::pcmOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    bool formatOk = false;
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const QByteArray chunk = bytes.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
        offset += 8;
        if (chunk == "fmt " && offset + 16 <= bytes.size()) {
            const char *fmt = bytes.constData() + offset;
            formatOk = qFromLittleEndian<quint16>(fmt) == 1 && qFromLittleEndian<quint16>(fmt + 2) == 1 &&
                       qFromLittleEndian<quint32>(fmt + 4) == 16000 && qFromLittleEndian<quint16>(fmt + 14) == 16;
        } else if (chunk == "data") {
            return formatOk ? bytes.mid(offset, qMin<qsizetype>(size, bytes.size() - offset)) : QByteArray();
        }
        offset += qsizetype(size) + (size & 1);
    }
    return {};
}

void QNWavFileMicrophone::startFetchingAudio()
{
    stopFetchingAudio();
    const QByteArray pcm = pcmOfFile(m_path);
    if (pcm.isEmpty()) {
        ZVLogger::error(QStringLiteral("not a WAV file of 16000 Hz mono 16-bit samples: %1").arg(m_path));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    m_finished = false;
    m_thread = std::thread(&QNWavFileMicrophone::run, this, pcm);
    if (m_delegate)
        m_delegate->microphoneChangedPlayingState(this, true);
}

void QNWavFileMicrophone::stopFetchingAudio()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopChanged.notify_all();
    // Stopped from a report of its own (the recorder's maximum time), the loop
    // ends when the report returns; the thread is joined by the next stop or
    // by the destructor.
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    m_thread.join();
    if (m_delegate)
        m_delegate->microphoneChangedPlayingState(this, false);
}

void QNWavFileMicrophone::run(QByteArray pcm)
{
    const qsizetype bufferBytes = qsizetype(m_options.framesPerBuffer) * 2;
    const auto bufferDuration = std::chrono::microseconds(qint64(m_options.framesPerBuffer) * 1000000 / 16000);
    auto next = std::chrono::steady_clock::now();
    std::vector<float> floats;
    for (qsizetype offset = 0; offset < pcm.size(); offset += bufferBytes) {
        {
            std::unique_lock lock(m_mutex);
            if (m_options.paced) {
                next += bufferDuration;
                m_stopChanged.wait_until(lock, next, [this] { return m_stop; });
            }
            if (m_stop)
                return;
        }
        const QByteArray buffer = pcm.mid(offset, bufferBytes);
        const quint32 frames = quint32(buffer.size() / 2);
        floats.resize(frames);
        for (quint32 i = 0; i < frames; ++i)
            floats[i] = float(qFromLittleEndian<qint16>(buffer.constData() + 2 * i)) / 32768.0f;
        const float *channels[] = {floats.data()};
        m_delegate->microphoneHasAudioReceivedWithBufferSizeWithNumberOfChannels(this, channels, frames, 1);
        m_delegate->microphoneHasBufferListWithBufferSizeWithNumberOfChannels(this, buffer, frames, 1);
    }
    m_finished = true;
    if (!m_options.paced)
        return;
    // A microphone does not end: played at the speed of real time, the file is
    // followed by the silence of a quiet room until the recorder stops it, so a
    // recording that waits for its next buffer (to close the recognizer's
    // audio, or to reach its maximum time) gets it.
    const QByteArray silence(bufferBytes, '\0');
    const std::vector<float> silentFloats(size_t(m_options.framesPerBuffer), 0.0f);
    const float *silentChannels[] = {silentFloats.data()};
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            next += bufferDuration;
            m_stopChanged.wait_until(lock, next, [this] { return m_stop; });
            if (m_stop)
                return;
        }
        m_delegate->microphoneHasAudioReceivedWithBufferSizeWithNumberOfChannels(this, silentChannels,
                                                                                 m_options.framesPerBuffer, 1);
        m_delegate->microphoneHasBufferListWithBufferSizeWithNumberOfChannels(this, silence, m_options.framesPerBuffer,
                                                                              1);
    }
}
