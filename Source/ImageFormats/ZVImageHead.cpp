#include "ImageFormats/ZVImageHead.h"

#include "ImageFormats/ZVImageFormats.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// How much of a file's beginning is read at first, and the most of it ever
// held in memory to read picture facts from.
constexpr qint64 kFirstHeadBytes = 64 * 1024;
constexpr qint64 kMostHeadBytes = 1024 * 1024;
// What the thread's buffer keeps between heads: enough for the header of a
// camera's photo (a 64 KiB EXIF block with its preview, and the segments
// after it), below the size from which the heap maps a block of its own.
constexpr qint64 kKeptBufferBytes = 120 * 1024;

void setUpExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // Readers on several threads at once need the XMP parser set up
        // before the first of them.
        Exiv2::XmpParser::initialize();
        // HEIC/HEIF photos keep their EXIF in the ISO media file boxes.
        Exiv2::enableBMFF(true);
    });
}

std::optional<ZVImageHead::Picture> pictureOf(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;
    return ZVImageHead::Picture{size, reader.format()};
}

std::optional<ZVImageHead::Picture> pictureOfData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return pictureOf(reader);
}

// The EXIF exiv2 reads from the image `open` makes; false when it reads none.
bool exiv2ExifOf(const std::function<Exiv2::Image::AutoPtr()> &open, Exiv2::ExifData &exif)
{
    setUpExiv2();
    try {
        Exiv2::Image::AutoPtr image = open();
        if (!image.get())
            return false;
        image->readMetadata();
        exif = image->exifData();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool exiv2ExifOfData(const QByteArray &data, Exiv2::ExifData &exif)
{
    return exiv2ExifOf(
        [&data] {
            return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(data.constData()),
                                             long(data.size()));
        },
        exif);
}

bool exifOfData(const QByteArray &data, Exiv2::ExifData &exif)
{
    setUpExiv2();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    if (ZVImageFormats::readHeifExif(&buffer, exif))
        return true;
    return exiv2ExifOfData(data, exif);
}

bool exifOfFile(const QString &path, Exiv2::ExifData &exif)
{
    setUpExiv2();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && ZVImageFormats::readHeifExif(&file, exif))
        return true;
    return exiv2ExifOf([&path] { return Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData())); },
                       exif);
}

} // namespace

// What the segment lengths of a JPEG's header say about it, before any
// decoder reads it.
enum class ZVImageHead::JpegHeader {
    // Not a JPEG, or one these lengths cannot judge (bytes out of place, a
    // header longer than the head may grow): the decoders judge it.
    Unknown,
    // The head holds every byte up to the image data.
    Complete,
    // A segment before the image data says it is longer than what is left
    // of the file: no decoder can reach the image. A decoder asked anyway
    // reads on past the end, two bytes of a made-up end marker at a time,
    // for as long as the segment says it runs.
    RunsPastTheEnd,
};

struct ZVImageHead::Buffer
{
    std::unique_ptr<char[]> bytes;
    qint64 capacity = 0;
    bool taken = false;
};

ZVImageHead::ZVImageHead(const QString &path) : m_path(path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info = {};
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_ownsFd = m_fd >= 0;
    if (m_fd >= 0)
        m_fileSize = qint64(info.st_size);
}

ZVImageHead::ZVImageHead(int fd, qint64 fileSize, const QString &path)
    : m_fd(fd), m_path(path), m_fileSize(std::max<qint64>(0, fileSize))
{}

ZVImageHead::ZVImageHead(const QByteArray &data) : m_fileSize(data.size()), m_data(data), m_whole(true) {}

ZVImageHead::~ZVImageHead()
{
    if (m_ownsFd)
        ::close(m_fd);
    if (m_buffer && m_buffer != m_ownBuffer.get()) {
        // A buffer grown for a long header goes back to the heap; the one
        // most heads fit stays for the thread's next head.
        if (m_buffer->capacity > kKeptBufferBytes) {
            m_buffer->bytes.reset();
            m_buffer->capacity = 0;
        }
        m_buffer->taken = false;
    }
}

bool ZVImageHead::isReadable() const
{
    return m_fd >= 0 || m_whole;
}

QByteArray ZVImageHead::bytes() const
{
    if (m_buffer == nullptr)
        return m_data;
    return QByteArray::fromRawData(m_buffer->bytes.get(), m_size);
}

void ZVImageHead::readUpTo(qint64 size)
{
    if (m_fd < 0 || m_whole)
        return;
    // Never more than the file held when it was looked at: the buffer is
    // sized to what is there, not to the bound.
    const qint64 wanted = std::min({size, kMostHeadBytes, m_fileSize});
    if (wanted > m_size) {
        if (m_buffer == nullptr) {
            static thread_local Buffer threadBuffer;
            if (!threadBuffer.taken) {
                m_buffer = &threadBuffer;
            } else {
                m_ownBuffer = std::make_unique<Buffer>();
                m_buffer = m_ownBuffer.get();
            }
            m_buffer->taken = true;
        }
        if (m_buffer->capacity < wanted) {
            const qint64 capacity = std::max(wanted, kFirstHeadBytes);
            std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(size_t(capacity));
            if (m_size > 0)
                std::memcpy(grown.get(), m_buffer->bytes.get(), size_t(m_size));
            m_buffer->bytes = std::move(grown);
            m_buffer->capacity = capacity;
        }
        while (m_size < wanted) {
            const ssize_t got = ::pread(m_fd, m_buffer->bytes.get() + m_size, size_t(wanted - m_size), off_t(m_size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // At the end, what was read is the whole file; after a read
                // error it is only what could be read.
                m_whole = got == 0;
                return;
            }
            m_size += got;
        }
    }
    if (m_size >= m_fileSize)
        m_whole = true;
}

// Walks the header's segments by their lengths, reading the head on as far
// as they reach.
ZVImageHead::JpegHeader ZVImageHead::jpegHeader()
{
    if (m_jpeg)
        return *m_jpeg;
    readUpTo(kFirstHeadBytes);
    const auto judged = [this](JpegHeader header) {
        m_jpeg = header;
        return header;
    };
    const auto sizeHeld = [this] { return m_buffer ? m_size : m_data.size(); };
    const auto byteAt = [this](qint64 at) { return quint8(m_buffer ? m_buffer->bytes[at] : m_data.at(at)); };
    // A frame the decoder takes: baseline, extended, progressive (Huffman
    // or arithmetic), 8-bit samples of 1 to 4 components, each side 1 to
    // 65,500 pixels, the segment as long as its components make it.
    const auto noteFrame = [&](quint8 marker, qint64 from, qint64 length) {
        if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2 && marker != 0xC9 && marker != 0xCA)
            return;
        if (length < 6)
            return;
        const int precision = byteAt(from);
        const int height = (int(byteAt(from + 1)) << 8) | byteAt(from + 2);
        const int width = (int(byteAt(from + 3)) << 8) | byteAt(from + 4);
        const int components = byteAt(from + 5);
        constexpr int mostSide = 65500;
        if (precision == 8 && components >= 1 && components <= 4 && length == 6 + 3 * components && height >= 1 &&
            width >= 1 && height <= mostSide && width <= mostSide)
            m_jpegFrameSize = QSize(width, height);
        else
            m_jpegFrameSize = QSize();
    };
    if (sizeHeld() < 4 || byteAt(0) != 0xFF || byteAt(1) != 0xD8)
        return judged(JpegHeader::Unknown);
    constexpr qint64 longestSegment = 2 + 0xFFFF;
    qint64 at = 2;
    for (;;) {
        if (at + 4 > sizeHeld()) {
            readUpTo(at + 4 + longestSegment);
            if (at + 4 > sizeHeld())
                return judged(JpegHeader::Unknown);
        }
        if (byteAt(at) != 0xFF)
            return judged(JpegHeader::Unknown);
        const quint8 marker = byteAt(at + 1);
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        // Markers without a length (start, end, restart, TEM) and a stuffed
        // zero have no place in a header; the decoders say what they make
        // of them.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            return judged(JpegHeader::Unknown);
        const qint64 length = (qint64(byteAt(at + 2)) << 8) | byteAt(at + 3);
        if (length < 2)
            return judged(JpegHeader::Unknown);
        const qint64 end = at + 2 + length;
        if (marker == 0xDA) { // start of scan: the image data follows it
            readUpTo(end);
            return judged(sizeHeld() >= end || isWhole() ? JpegHeader::Complete : JpegHeader::Unknown);
        }
        if (end > m_fileSize)
            return judged(JpegHeader::RunsPastTheEnd);
        if (end <= sizeHeld())
            noteFrame(marker, at + 4, length - 2);
        if (marker == 0xE1 && length >= 8 && at + 10 <= sizeHeld() && byteAt(at + 4) == 'E' && byteAt(at + 5) == 'x' &&
            byteAt(at + 6) == 'i' && byteAt(at + 7) == 'f' && byteAt(at + 8) == 0 && byteAt(at + 9) == 0)
            m_jpegHasExif = true;
        at = end;
    }
}

std::optional<ZVImageHead::Picture> ZVImageHead::picture()
{
    if (!isReadable())
        return std::nullopt;
    const JpegHeader jpeg = jpegHeader();
    if (jpeg == JpegHeader::RunsPastTheEnd)
        return std::nullopt;
    // A JPEG whose whole header is here and whose frame the decoder reads
    // gives the frame's size, as the decoder would.
    if (jpeg == JpegHeader::Complete && m_jpegFrameSize.isValid())
        return Picture{m_jpegFrameSize, QByteArrayLiteral("jpeg")};
    if (isWhole() || jpeg == JpegHeader::Complete) {
        const std::optional<Picture> picture = pictureOfData(bytes());
        if (picture || isWhole())
            return picture;
    }
    if (m_path.isEmpty())
        return std::nullopt;
    QImageReader reader(m_path);
    return pictureOf(reader);
}

bool ZVImageHead::readExif(Exiv2::ExifData &exif)
{
    if (!isReadable())
        return false;
    const JpegHeader jpeg = jpegHeader();
    // A JPEG without an EXIF block has none to read.
    if (jpeg == JpegHeader::Complete && !m_jpegHasExif) {
        exif.clear();
        return true;
    }
    if (isWhole())
        return exifOfData(bytes(), exif);
    // A JPEG's EXIF lies in its header, which the head holds as far as a
    // reader could get.
    if (jpeg != JpegHeader::Unknown)
        return exiv2ExifOfData(bytes(), exif);
    // EXIF can lie anywhere in some formats (at the end of a WebP, in any
    // item of a HEIF).
    return !m_path.isEmpty() && exifOfFile(m_path, exif);
}

#pragma GCC diagnostic pop
