/*
 * Keeps a WAV file playable while audio is still being added to it. The constructor writes a
 * header for zero samples; appendDataWithBufferSize() then adds bytes at the end and goes back to
 * overwrite the two size fields. The methods share the open state of m_file: fail() closes it, so
 * a later append or close finds it shut and does nothing. The running total in m_dataBytes feeds
 * both the header sizes and currentTime().
 */
#include "engine/QNWavRecorder.h"

#include "Utils/ZVLogger.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>

namespace {

// The two sizes that change as the file grows: the RIFF size at byte 4 and the data size at byte
// 4092, the last field before the samples.
constexpr qint64 RiffSizeOffset = 4;
constexpr qint64 DataSizeOffset = QNWavRecorder::HeaderSize - 4;

void putUInt32(QByteArray &bytes, qsizetype offset, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

void putUInt16(QByteArray &bytes, qsizetype offset, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + offset);
}

} // namespace

QByteArray QNWavRecorder::header(const QNAudioStreamFormat &format, quint32 dataBytes)
{
    QByteArray bytes(HeaderSize, '\0');
    std::memcpy(bytes.data(), "RIFF", 4);
    // RIFF counts what follows its own first 8 bytes, so a file without samples gets 4096 - 8 =
    // 4088.
    putUInt32(bytes, 4, quint32(HeaderSize - 8 + dataBytes));
    std::memcpy(bytes.data() + 8, "WAVE", 4);
    std::memcpy(bytes.data() + 12, "fmt ", 4);
    putUInt32(bytes, 16, 16);
    putUInt16(bytes, 20, 1); // linear PCM
    putUInt16(bytes, 22, quint16(format.channelCount));
    putUInt32(bytes, 24, quint32(format.sampleRate));
    putUInt32(bytes, 28, quint32(format.sampleRate * format.bytesPerFrame()));
    putUInt16(bytes, 32, quint16(format.bytesPerFrame()));
    putUInt16(bytes, 34, quint16(format.bitsPerSample));
    // The padding chunk fills the header up to the "data" chunk at 4088.
    std::memcpy(bytes.data() + 36, "JUNK", 4);
    // The chunk's body starts at byte 44 and takes 4092 - 4 - 44 = 4044 bytes, which ends it at
    // 4088.
    putUInt32(bytes, 40, quint32(DataSizeOffset - 4 - 44));
    std::memcpy(bytes.data() + DataSizeOffset - 4, "data", 4);
    putUInt32(bytes, DataSizeOffset, dataBytes);
    return bytes;
}

QNWavRecorder::QNWavRecorder(const QString &path, const QNAudioStreamFormat &clientFormat,
                             QNWavRecorderDelegate *delegate)
    : m_file(path), m_format(clientFormat), m_delegate(delegate)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(QStringLiteral("cannot create"));
        return;
    }
    const QByteArray bytes = header(m_format, 0);
    if (m_file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write the header of"));
}

QNWavRecorder::~QNWavRecorder()
{
    if (m_file.isOpen())
        m_file.close();
}

bool QNWavRecorder::fail(const QString &what)
{
    // Taken first, because the log call below may change errno. The error text is likewise read
    // before close(), which can reset it.
    const int code = errno ? errno : EIO;
    ZVLogger::error(QStringLiteral("%1 %2: %3").arg(what, m_file.fileName(), m_file.errorString()));
    m_error = platform::Error(QStringLiteral("NSPOSIXErrorDomain"), code,
                              {{platform::Error::LocalizedDescriptionKey, m_file.errorString()},
                               {platform::Error::FilePathKey, m_file.fileName()}});
    m_file.close();
    return false;
}

bool QNWavRecorder::appendDataWithBufferSize(const QByteArray &bufferList, quint32 bufferSize)
{
    if (!m_file.isOpen())
        return false;
    // A buffer longer than the frame count is cut: 1024 mono 16-bit frames take 2048 bytes.
    const QByteArray bytes = bufferList.left(qsizetype(bufferSize) * m_format.bytesPerFrame());
    if (m_file.write(bytes) != bytes.size())
        return fail(QStringLiteral("cannot append to"));
    m_dataBytes += bytes.size();
    QByteArray size(4, '\0');
    // The size writes below leave the file position at byte 4096, so without the seek back to this
    // end the next append would overwrite the first samples.
    const qint64 end = m_file.pos();
    putUInt32(size, 0, quint32(HeaderSize - 8 + m_dataBytes));
    if (!m_file.seek(RiffSizeOffset) || m_file.write(size) != 4)
        return fail(QStringLiteral("cannot update the header of"));
    putUInt32(size, 0, quint32(m_dataBytes));
    if (!m_file.seek(DataSizeOffset) || m_file.write(size) != 4 || !m_file.seek(end))
        return fail(QStringLiteral("cannot update the header of"));
    if (m_delegate)
        m_delegate->recorderUpdatedCurrentTime(this);
    return true;
}

void QNWavRecorder::closeAudioFile()
{
    if (!m_file.isOpen())
        return;
    m_file.close();
    if (m_delegate)
        m_delegate->recorderDidClose(this);
}

double QNWavRecorder::currentTime() const
{
    // For 16,000 Hz mono 16-bit, 64,000 bytes / (16,000 * 2) gives 2 seconds.
    return double(m_dataBytes) / double(m_format.sampleRate * m_format.bytesPerFrame());
}
