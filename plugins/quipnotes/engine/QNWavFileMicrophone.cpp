/*
 * Plays a WAV file as if it were a microphone. startFetchingAudio decodes the whole file to 16,000
 * Hz mono 16-bit PCM and starts a thread, whose loop hands the delegate one buffer after another,
 * first as floats and then as bytes. stopFetchingAudio sets m_stop under m_mutex, wakes the loop
 * through m_stopChanged and joins the thread. Audio therefore arrives on the playing thread, while
 * failures and changes of playing state are told on the thread that called start or stop.
 */
#include "engine/QNWavFileMicrophone.h"

#include "Utils/ZVLogger.h"

#include "engine/QNMonoResampler.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

QNWavFileMicrophone::QNWavFileMicrophone(QString path, QNMicrophoneSourceDelegate *delegate, Options options)
    : m_path(std::move(path)), m_delegate(delegate), m_options(options)
{
    // With 0 frames the buffer would have no bytes, and the loop in run would never advance.
    if (m_options.framesPerBuffer == 0)
        m_options.framesPerBuffer = 1024;
}

QNWavFileMicrophone::~QNWavFileMicrophone()
{
    // Destroying a std::thread that is still joinable ends the process, so it is joined here or,
    // failing that, detached.
    stopFetchingAudio();
    if (m_thread.joinable())
        m_thread.detach(); // only when destroyed from its own report, which the recorder never does
}

QString QNWavFileMicrophone::description() const
{
    return QStringLiteral("QNWavFileMicrophone(%1)").arg(m_path);
}

namespace {

// One sample of the file as a value from -1 to 1.
float sampleValue(const char *at, int bitsPerSample, bool isFloat)
{
    // Floating-point samples pass through as stored and may lie outside -1 to 1; pcmOfFile clamps
    // them later.
    if (isFloat) {
        if (bitsPerSample == 64)
            return float(std::bit_cast<double>(qFromLittleEndian<quint64>(at)));
        return std::bit_cast<float>(qFromLittleEndian<quint32>(at));
    }
    switch (bitsPerSample) {
    case 8: // unsigned, 128 being silence
        // Byte 0 gives -1, 128 gives 0 and 255 gives 127/128, just under 1.
        return float(int(quint8(*at)) - 128) / 128.0f;
    case 16:
        return float(qFromLittleEndian<qint16>(at)) / 32768.0f;
    case 24: {
        // The three bytes fill the top of a 32-bit value, so the shift back down carries the sign
        // along: bytes 00 00 80 become 0x80000000, then -8388608, which is -1.0.
        const qint32 value =
            qint32(quint32(quint8(at[0])) << 8 | quint32(quint8(at[1])) << 16 | quint32(quint8(at[2])) << 24) >> 8;
        return float(value) / 8388608.0f;
    }
    default: // 32
        return float(double(qFromLittleEndian<qint32>(at)) / 2147483648.0);
    }
}

} // namespace

QByteArray QNWavFileMicrophone::pcmOfFile(const QString &path, QString *whyNot)
{
    // An empty result is the sign of failure, so the successful paths below never return one.
    // whyNot may be null.
    const auto refuse = [whyNot](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        return QByteArray();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("%1 cannot be read (%2)").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return refuse(QStringLiteral("%1 is not a WAV file").arg(path));
    // The "fmt " chunk: 1 integer PCM, 3 floating-point PCM, 0xFFFE either,
    // named by the first two bytes of its sub-format.
    int formatTag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
    qsizetype offset = 12;
    // Walks the chunks, each a 4-byte name and a 4-byte little-endian size before its content. The
    // first "data" chunk decides the outcome.
    while (offset + 8 <= bytes.size()) {
        const QByteArray chunk = bytes.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
        offset += 8;
        // Both the stated size and the real end of the file are checked, so the reads up to byte
        // 15 stay inside the buffer.
        if (chunk == "fmt " && size >= 16 && offset + 16 <= bytes.size()) {
            const char *fmt = bytes.constData() + offset;
            formatTag = qFromLittleEndian<quint16>(fmt);
            channels = qFromLittleEndian<quint16>(fmt + 2);
            // A rate too large for int turns negative and is refused by the rate < 1 check below.
            rate = int(qFromLittleEndian<quint32>(fmt + 4));
            blockAlign = qFromLittleEndian<quint16>(fmt + 12);
            bits = qFromLittleEndian<quint16>(fmt + 14);
            if (formatTag == 0xFFFE && size >= 40 && offset + 40 <= bytes.size())
                formatTag = qFromLittleEndian<quint16>(fmt + 24);
        } else if (chunk == "data") {
            // A "data" chunk that comes before any "fmt " finds formatTag still 0 and is refused.
            const bool isFloat = formatTag == 3;
            const bool knownSize =
                isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            // The blockAlign test keeps every sample read within its own frame and rules out a
            // division by zero below.
            if ((formatTag != 1 && formatTag != 3) || !knownSize || channels < 1 || rate < 1 ||
                blockAlign < channels * bits / 8) {
                return refuse(QStringLiteral("%1 is not a WAV file of PCM samples").arg(path));
            }
            // The header may state more bytes than the file holds; then what is there is used.
            const qsizetype dataBytes = qMin<qsizetype>(size, bytes.size() - offset);
            if (formatTag == 1 && channels == 1 && rate == QNMonoResampler::OutputRate && bits == 16 &&
                blockAlign == 2) {
                // Already the recorder's format: the samples as they are.
                if (dataBytes < 2)
                    return refuse(QStringLiteral("%1 holds no samples").arg(path));
                return bytes.mid(offset, dataBytes);
            }
            // An incomplete frame at the end is left out.
            const qsizetype frames = dataBytes / blockAlign;
            const int sampleBytes = bits / 8;
            // Mixed down to one channel and brought to 16,000 Hz, as a sound
            // server gives a recorder what it asks for.
            std::vector<float> mono(size_t(frames), 0.0f);
            for (qsizetype f = 0; f < frames; ++f) {
                const char *frame = bytes.constData() + offset + f * blockAlign;
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += sampleValue(frame + c * sampleBytes, bits, isFloat);
                // The mean, not the sum, keeps the range: 0.5 and -0.5 give 0, two full-scale
                // channels give full scale.
                mono[size_t(f)] = sum / float(channels);
            }
            // The whole file is one buffer for a fresh resampler. At 48,000 Hz the step is 3, so
            // 48,000 frames become 16,000 samples.
            const std::vector<float> samples = QNMonoResampler(rate).resample(std::move(mono));
            QByteArray pcm(qsizetype(samples.size()) * 2, '\0');
            for (size_t i = 0; i < samples.size(); ++i) {
                // Without the clamp a sample beyond full scale would not fit 16 bits. 1.0 becomes
                // 32767, -1.0 becomes -32767 and 0.5 becomes 16384.
                const float clamped = std::clamp(samples[i], -1.0f, 1.0f);
                qToLittleEndian<qint16>(qint16(std::lround(clamped * 32767.0f)), pcm.data() + 2 * i);
            }
            if (pcm.isEmpty())
                return refuse(QStringLiteral("%1 holds no samples").arg(path));
            return pcm;
        }
        // Chunks are padded to an even length, the pad byte not being counted in the size: a size
        // of 5 moves on by 6.
        offset += qsizetype(size) + (size & 1);
    }
    return refuse(QStringLiteral("%1 is not a WAV file of PCM samples").arg(path));
}

void QNWavFileMicrophone::startFetchingAudio()
{
    // Ends an earlier run first, as assigning over a std::thread that is still joinable would end
    // the process.
    stopFetchingAudio();
    QString whyNot;
    const QByteArray pcm = pcmOfFile(m_path, &whyNot);
    if (pcm.isEmpty()) {
        ZVLogger::error(QStringLiteral("the WAV microphone cannot start: %1").arg(whyNot));
        if (m_delegate)
            m_delegate->microphoneDidFail(this, failure(whyNot));
        return;
    }
    {
        // Cleared before the thread starts; otherwise the stop just made above would end the new
        // run at once.
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    m_finished = false;
    // The thread gets its own QByteArray, so the samples outlive this call.
    m_thread = std::thread(&QNWavFileMicrophone::run, this, pcm);
    if (m_delegate)
        m_delegate->microphoneChangedPlayingState(this, true);
}

void QNWavFileMicrophone::stopFetchingAudio()
{
    {
        // Set under the lock so the change cannot slip in between the loop's test of m_stop and
        // its going to sleep, where the wake-up would be lost.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopChanged.notify_all();
    // Stopped from a report of its own (the recorder's maximum time), the loop
    // ends when the report returns; the thread is joined by the next stop or
    // by the destructor.
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    // Joined with m_mutex released, since the loop needs it to see m_stop. A repeated stop finds
    // nothing joinable and reports nothing.
    m_thread.join();
    if (m_delegate)
        m_delegate->microphoneChangedPlayingState(this, false);
}

void QNWavFileMicrophone::run(QByteArray pcm)
{
    const qsizetype bufferBytes = qsizetype(m_options.framesPerBuffer) * 2;
    // 1024 frames give 64,000 microseconds, or 64 ms per buffer.
    const auto bufferDuration = std::chrono::microseconds(qint64(m_options.framesPerBuffer) * 1000000 / 16000);
    auto next = std::chrono::steady_clock::now();
    std::vector<float> floats;
    for (qsizetype offset = 0; offset < pcm.size(); offset += bufferBytes) {
        {
            std::unique_lock lock(m_mutex);
            if (m_options.paced) {
                // Deadlines add up from the start, not from the present moment, so time spent in
                // the delegate does not build up as delay. The wait comes before the buffer, as a
                // microphone delivers sound only once it has been recorded.
                next += bufferDuration;
                m_stopChanged.wait_until(lock, next, [this] { return m_stop; });
            }
            // Tested without pacing too. The lock is released before the delegate is called,
            // because a report may call stopFetchingAudio, which takes it.
            if (m_stop)
                return;
        }
        // The last buffer may be shorter, and its frame count is taken from the bytes actually
        // there.
        const QByteArray buffer = pcm.mid(offset, bufferBytes);
        const quint32 frames = quint32(buffer.size() / 2);
        floats.resize(frames);
        for (quint32 i = 0; i < frames; ++i)
            floats[i] = float(qFromLittleEndian<qint16>(buffer.constData() + 2 * i)) / 32768.0f;
        const float *channels[] = {floats.data()};
        // The floats are overwritten for the next buffer, so the pointers hold only during the
        // call.
        m_delegate->microphoneHasAudioReceivedWithBufferSizeWithNumberOfChannels(this, channels, frames, 1);
        m_delegate->microphoneHasBufferListWithBufferSizeWithNumberOfChannels(this, buffer, frames, 1);
    }
    // Marks the end of the file's own sound, before any silence; a run stopped earlier leaves it
    // false.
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
    // Keeps the same running deadline, so silence follows the file without a gap. Only m_stop ends
    // this loop.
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
