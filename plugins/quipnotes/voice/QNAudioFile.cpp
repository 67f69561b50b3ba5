/*
 * Turns a WAV or MP3 file into a description (format, frame count, data offset) and hands out
 * readers that deliver 16-bit frames from it. Opening looks at the first 12 bytes: a RIFF/WAVE
 * head leads to a walk over the chunks, anything else is given to mpg123. The kind found there
 * later decides which reader is made, and each reader opens the file again with a position of its
 * own. The waveform is computed through such a reader, either in place or on the global queue with
 * the answer sent to the main thread.
 */
#include "voice/QNAudioFile.h"

#include "platform/Dispatch.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <mpg123.h>
#include <mutex>

namespace {

// For stereo this is 8192 samples, or 16 KiB, for each read of the waveform loop.
constexpr qint64 ReadChunkFrames = 4096;
constexpr int MaximumChannels = 8;
constexpr int MaximumSampleRate = 384000;

// Files may be opened on several threads at once; call_once lets one of them initialise the
// library while the others wait for it to finish.
void initMpg123Once()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// A decoder handle set to 16-bit output at the file's own rate and channels.
struct Mpg123Handle
{
    // Owned here and null until open() creates it; the destructor also cleans up after an open()
    // that failed halfway.
    mpg123_handle *handle = nullptr;
    ~Mpg123Handle()
    {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
    bool open(const QString &path)
    {
        initMpg123Once();
        int error = MPG123_OK;
        handle = mpg123_new(nullptr, &error);
        if (!handle)
            return false;
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
        // Clears the formats mpg123 accepts by default, so that only the 16-bit ones added below
        // remain. The readers hand their qint16 buffers to the decoder as raw bytes, and any other
        // encoding would be misread.
        mpg123_format_none(handle);
        const long *rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        return mpg123_open(handle, QFile::encodeName(path).constData()) == MPG123_OK;
    }
};

} // namespace

// Keeps m_frame and the file position in step: both move in seekToFrame() and readFrames(), and
// the samples are converted to 16 bits on the way out.
class QNWavReader : public QNAudioFileReader
{
public:
    explicit QNWavReader(const QNAudioFile &file)
        : m_file(file.path()), m_offset(file.m_dataOffset), m_total(file.totalFrames()),
          m_channels(file.channelCount()), m_bytesPerSample(file.m_bitsPerSample / 8), m_float(file.m_floatSamples)
    {
        m_ok = m_file.open(QIODevice::ReadOnly) && m_file.seek(m_offset);
    }

    bool seekToFrame(qint64 frame) override
    {
        m_frame = std::clamp<qint64>(frame, 0, m_total);
        // With data at offset 44 and 16-bit stereo (4 bytes a frame), frame 100 is at byte 444.
        return m_ok && m_file.seek(m_offset + m_frame * frameBytes());
    }

    qint64 readFrames(qint16 *out, qint64 maxFrames) override
    {
        if (!m_ok)
            return -1;
        // Stopping at m_total keeps chunks that follow the samples from being read as sound.
        const qint64 frames = std::min(maxFrames, m_total - m_frame);
        if (frames <= 0)
            return 0;
        m_buffer.resize(frames * frameBytes());
        const qint64 got = m_file.read(m_buffer.data(), m_buffer.size());
        if (got < 0)
            return -1;
        // Only whole frames count: 10 bytes of 4-byte frames give 2, and the 2 bytes left over are
        // dropped.
        const qint64 whole = got / frameBytes();
        const auto *bytes = reinterpret_cast<const uchar *>(m_buffer.constData());
        for (qint64 i = 0; i < whole * m_channels; ++i)
            out[i] = sampleAt(bytes + i * m_bytesPerSample);
        m_frame += whole;
        if (whole < frames)
            m_total = m_frame; // the file is shorter than its header said
        return whole;
    }

private:
    qint64 frameBytes() const { return qint64(m_channels) * m_bytesPerSample; }

    // Brings one little-endian sample to 16 bits; the wider integer formats lose their low bytes.
    qint16 sampleAt(const uchar *p) const
    {
        switch (m_bytesPerSample) {
        case 1:
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            return qint16((int(p[0]) - 128) << 8);
        case 2:
            return qFromLittleEndian<qint16>(p);
        case 3:
            // Drops the lowest byte, p[0]. The top byte goes through qint8 to carry the sign: 00
            // 00 80 gives -32768.
            return qint16((int(p[1]) | (int(qint8(p[2])) << 8)));
        default:
            if (m_float) {
                const float v = qFromLittleEndian<float>(p);
                // Clamped first, because float samples may exceed full scale and would overflow
                // qint16; 1.5 becomes 32767.
                return qint16(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            }
            return qint16(qFromLittleEndian<qint32>(p) >> 16);
        }
    }

    QFile m_file;
    qint64 m_offset;
    // Taken from the header at first, then lowered when a read comes up short, so later reads
    // answer 0 and seeks stop there.
    qint64 m_total;
    int m_channels;
    int m_bytesPerSample;
    bool m_float;
    bool m_ok = false;
    qint64 m_frame = 0;
    QByteArray m_buffer;
};

namespace {

class Mp3Reader : public QNAudioFileReader
{
public:
    // The channel count must be the one found when the file was opened, since readFrames() uses it
    // to turn decoded bytes into frames.
    Mp3Reader(const QString &path, int channels) : m_channels(channels) { m_ok = m_decoder.open(path); }

    bool seekToFrame(qint64 frame) override
    {
        // mpg123 counts positions in samples per channel, which are frames here, so no channel
        // factor is needed.
        return m_ok && mpg123_seek(m_decoder.handle, off_t(std::max<qint64>(frame, 0)), SEEK_SET) >= 0;
    }

    qint64 readFrames(qint16 *out, qint64 maxFrames) override
    {
        if (!m_ok)
            return -1;
        const size_t bytes = size_t(maxFrames) * size_t(m_channels) * sizeof(qint16);
        size_t done = 0;
        int status = mpg123_read(m_decoder.handle, reinterpret_cast<unsigned char *>(out), bytes, &done);
        // A format report comes once, before the first samples; read on.
        while (status == MPG123_NEW_FORMAT && done == 0)
            status = mpg123_read(m_decoder.handle, reinterpret_cast<unsigned char *>(out), bytes, &done);
        // An error counts only when nothing was decoded; samples delivered before it are still
        // returned. The end of the stream with no bytes falls through and gives 0.
        if (status != MPG123_OK && status != MPG123_DONE && status != MPG123_NEW_FORMAT && done == 0)
            return -1;
        return qint64(done / (size_t(m_channels) * sizeof(qint16)));
    }

private:
    Mpg123Handle m_decoder;
    int m_channels;
    bool m_ok = false;
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QNAudioFilePtr QNAudioFile::openWithPath(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QNAudioFilePtr();
    };
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(text("The audio file cannot be opened: %1").arg(path));

    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<QNAudioFile> audio(new QNAudioFile);
    audio->m_path = path;
    const QByteArray head = file.read(12);
    if (head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") {
        // Walk the chunks: the format, then the samples.
        bool haveFormat = false;
        // Each pass consumes at least the 8 header bytes, so the walk ends at the data chunk or at
        // the end of the file.
        while (true) {
            const QByteArray header = file.read(8);
            if (header.size() < 8)
                return fail(text("The WAV file has no audio data: %1").arg(path));
            const QByteArray id = header.left(4);
            quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
            if (id == "fmt ") {
                const QByteArray fmt = file.read(size);
                // The fields read below reach up to byte 15, where the bit depth ends.
                if (fmt.size() < 16)
                    return fail(text("The WAV file's format is damaged: %1").arg(path));
                quint16 tag = qFromLittleEndian<quint16>(fmt.constData());
                // 0xFFFE marks the extensible format, whose real tag is the first two bytes of the
                // sub-format identifier at offset 24; hence the need for 26 bytes.
                if (tag == 0xFFFE && fmt.size() >= 26)
                    tag = qFromLittleEndian<quint16>(fmt.constData() + 24);
                audio->m_channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
                audio->m_sampleRate = int(qFromLittleEndian<quint32>(fmt.constData() + 4));
                audio->m_bitsPerSample = qFromLittleEndian<quint16>(fmt.constData() + 14);
                // Tag 1 is integer PCM and tag 3 is IEEE float.
                audio->m_floatSamples = tag == 3;
                const bool known = (tag == 1 && (audio->m_bitsPerSample == 8 || audio->m_bitsPerSample == 16 ||
                                                 audio->m_bitsPerSample == 24 || audio->m_bitsPerSample == 32)) ||
                                   (tag == 3 && audio->m_bitsPerSample == 32);
                // A header that claims thousands of channels or an absurd rate
                // would make every read buffer huge; no recording has them.
                if (!known || audio->m_channels < 1 || audio->m_channels > MaximumChannels || audio->m_sampleRate < 1 ||
                    audio->m_sampleRate > MaximumSampleRate)
                    return fail(text("The WAV file's sample format is not supported: %1").arg(path));
                haveFormat = true;
                // RIFF chunks are padded to an even length and the pad byte is not part of the
                // size: 17 bytes of format are followed by one to skip.
                if (size % 2)
                    file.skip(1);
            } else if (id == "data") {
                // Without the format the frame size is unknown, so the byte count could not be
                // turned into frames.
                if (!haveFormat)
                    return fail(text("The WAV file's format is damaged: %1").arg(path));
                audio->m_dataOffset = file.pos();
                const qint64 rest = file.size() - audio->m_dataOffset;
                // A writer that stopped early leaves 0 or a size past the end.
                const qint64 bytes = (size == 0 || size > rest) ? rest : qint64(size);
                // The division drops an incomplete last frame: 1002 bytes of 16-bit stereo are 250
                // frames. The divisor cannot be zero, as the format check has passed by now.
                audio->m_totalFrames = bytes / (qint64(audio->m_channels) * (audio->m_bitsPerSample / 8));
                break;
            } else {
                if (!file.skip(qint64(size) + (size % 2)))
                    return fail(text("The WAV file has no audio data: %1").arg(path));
            }
        }
        audio->m_kind = Kind::Wav;
        return audio;
    }
    file.close();

    // Used only to learn the format and length; it is released on return, and readers open their
    // own.
    Mpg123Handle decoder;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The scan goes through the whole file, so that the length asked for next is exact and not an
    // estimate.
    if (!decoder.open(path) || mpg123_getformat(decoder.handle, &rate, &channels, &encoding) != MPG123_OK ||
        mpg123_scan(decoder.handle) != MPG123_OK)
        return fail(text("The file holds no audio that can be played: %1").arg(path));
    // A negative length means failure and is stored as 0 frames, which gives a duration of 0 and a
    // flat waveform.
    const off_t length = mpg123_length(decoder.handle);
    audio->m_kind = Kind::Mp3;
    audio->m_sampleRate = int(rate);
    audio->m_channels = channels;
    audio->m_totalFrames = length > 0 ? qint64(length) : 0;
    return audio;
}

double QNAudioFile::duration() const
{
    return m_sampleRate > 0 ? double(m_totalFrames) / m_sampleRate : 0.0;
}

std::unique_ptr<QNAudioFileReader> QNAudioFile::makeReader() const
{
    if (m_kind == Kind::Wav)
        return std::make_unique<QNWavReader>(*this);
    return std::make_unique<Mp3Reader>(m_path, m_channels);
}

QVector<float> QNAudioFile::waveformDataWithNumberOfPoints(int points) const
{
    QVector<float> levels(std::max(points, 0), 0.0f);
    if (points <= 0 || m_totalFrames <= 0)
        return levels;
    auto reader = makeReader();
    std::vector<qint16> buffer(size_t(ReadChunkFrames) * size_t(m_channels));
    qint64 frame = 0;
    int point = 0;
    double sum = 0;
    qint64 counted = 0;
    // The first frame past share i. Ten frames over 4 points end at 2, 5, 7 and 10, so rounding is
    // spread out and the last share ends at the total.
    auto pointEnd = [&](int i) { return (qint64(i) + 1) * m_totalFrames / points; };
    qint64 end = pointEnd(0);
    while (point < points) {
        const qint64 got = reader->readFrames(buffer.data(), ReadChunkFrames);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i, ++frame) {
            // A loop, since several shares can end at the same frame when there are more points
            // than frames: 2 frames over 4 points end at 0, 1, 1 and 2, leaving points 0 and 2
            // empty.
            while (frame >= end && point < points) {
                levels[point] = counted ? float(std::sqrt(sum / double(counted))) : 0.0f;
                sum = 0;
                counted = 0;
                end = pointEnd(++point);
            }
            const double v = buffer[size_t(i) * size_t(m_channels)] / 32768.0;
            sum += v * v;
            ++counted;
        }
    }
    // The last share ends at the frame total, which no index below it reaches, so it is stored
    // here. After an early end of the file this stores the share in progress, and the later ones
    // stay 0.
    if (point < points && counted)
        levels[point] = float(std::sqrt(sum / double(counted)));
    return levels;
}

void QNAudioFile::getWaveformDataWithNumberOfPointsCompletion(int points, const QObject *context,
                                                              std::function<void(QVector<float>)> completion) const
{
    // The reader keeps its own copy of what it needs, so the file may go.
    auto self = std::make_shared<QNAudioFile>(*this);
    QPointer<const QObject> guard(context);
    // Tells a caller that gave no context, and is always answered, from one whose context was
    // destroyed meanwhile; the guard is null in both cases.
    const bool bound = context != nullptr;
    platform::Dispatch::global([self, points, guard, bound, completion = std::move(completion)]() {
        QVector<float> levels = self->waveformDataWithNumberOfPoints(points);
        platform::Dispatch::main([levels = std::move(levels), guard, bound, completion]() mutable {
            if (bound && !guard)
                return;
            completion(std::move(levels));
        });
    });
}
