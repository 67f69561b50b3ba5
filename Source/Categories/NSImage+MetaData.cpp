#include "Categories/NSImage+MetaData.h"

#include "ImageFormats/ZVImageFormats.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace NSImageMetaData {

namespace {

// Photos in the formats built into Tandemo read like any other.
[[maybe_unused]] const bool formatsRegistered = (ZVImageFormats::registerFormats(), true);

void quietExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // HEIC/HEIF photos keep their EXIF in the ISO media file boxes.
        Exiv2::enableBMFF(true);
    });
}

// The EXIF orientation (1–8) of the file, 1 when it has none.
int exifOrientationOfFile(const QString &path)
{
    quietExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        if (!image.get())
            return 1;
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation == exif.end() || orientation->count() == 0)
            return 1;
        const long value = orientation->toLong();
        return value >= 1 && value <= 8 ? int(value) : 1;
    } catch (const std::exception &) {
        return 1;
    }
}

// The image shown the way an EXIF orientation value says.
QImage orientedImage(const QImage &image, int orientation)
{
    QTransform turn;
    bool mirror = false;
    switch (orientation) {
    case 2:
        mirror = true;
        break;
    case 3:
        turn.rotate(180);
        break;
    case 4:
        mirror = true;
        turn.rotate(180);
        break;
    case 5:
        mirror = true;
        turn.rotate(270);
        break;
    case 6:
        turn.rotate(90);
        break;
    case 7:
        mirror = true;
        turn.rotate(90);
        break;
    case 8:
        turn.rotate(270);
        break;
    default:
        return image;
    }
    const QImage mirrored = mirror ? image.mirrored(true, false) : image;
    return turn.isIdentity() ? mirrored : mirrored.transformed(turn);
}

Exiv2::Image::AutoPtr openData(const QByteArray &data)
{
    quietExiv2();
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(data.constData()), long(data.size()));
        if (image.get())
            image->readMetadata();
        return image;
    } catch (const std::exception &) {
        return Exiv2::Image::AutoPtr();
    }
}

// The EXIF of encoded image data; none when the data is no image EXIF can
// be read from. HEIF photos get theirs through the HEIF reader, which finds
// the EXIF item wherever the file's item locations put it.
std::optional<Exiv2::ExifData> exifOfData(const QByteArray &data)
{
    quietExiv2();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    Exiv2::ExifData heif;
    if (ZVImageFormats::readHeifExif(&buffer, heif))
        return heif;
    Exiv2::Image::AutoPtr image = openData(data);
    if (!image.get())
        return std::nullopt;
    return image->exifData();
}

// How much of a file's beginning is read at first, and the most of it ever
// held in memory to read picture facts from.
constexpr qint64 kFirstHeadBytes = 64 * 1024;
constexpr qint64 kMostHeadBytes = 1024 * 1024;

// The beginning of a file (or data already in memory), read as far as it is
// asked for and never beyond kMostHeadBytes. Picture facts are read from
// these bytes in memory rather than from the file: a reader that runs off the
// end of a damaged file goes on asking the file for more, two bytes a call.
class FileHead
{
public:
    // Only a regular file is read; anything else has no head.
    explicit FileHead(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
    {
        struct stat info = {};
        if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            m_fileSize = qint64(info.st_size);
    }
    explicit FileHead(const QByteArray &data) : m_fileSize(data.size()), m_bytes(data), m_whole(true) {}
    FileHead(const FileHead &) = delete;
    FileHead &operator=(const FileHead &) = delete;
    ~FileHead()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool isReadable() const { return m_fd >= 0 || m_whole; }
    // The size the file had when it was opened.
    qint64 fileSize() const { return m_fileSize; }
    const QByteArray &bytes() const { return m_bytes; }
    // Whether the bytes are the whole file.
    bool isWhole() const { return m_whole; }

    // Reads on until the head holds `size` bytes, the whole file or
    // kMostHeadBytes.
    void readUpTo(qint64 size)
    {
        const qint64 wanted = std::min(size, kMostHeadBytes);
        if (m_fd < 0 || m_whole || wanted <= m_bytes.size())
            return;
        qint64 have = m_bytes.size();
        m_bytes.resize(wanted);
        while (have < wanted) {
            const ssize_t got = ::pread(m_fd, m_bytes.data() + have, size_t(wanted - have), off_t(have));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // At the end, what was read is the whole file; after a read
                // error it is only what could be read.
                m_whole = got == 0;
                break;
            }
            have += got;
        }
        m_bytes.resize(have);
        if (have >= m_fileSize)
            m_whole = true;
    }

private:
    int m_fd = -1;
    qint64 m_fileSize = 0;
    QByteArray m_bytes;
    bool m_whole = false;
};

// What the segment lengths of a JPEG's header say about it, before any
// decoder reads it.
enum class JpegHeader {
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

// Walks the header's segments by their lengths, reading the head on as far
// as they reach.
JpegHeader jpegHeaderOf(FileHead &head)
{
    head.readUpTo(kFirstHeadBytes);
    const auto byteAt = [&head](qint64 at) { return quint8(head.bytes().at(at)); };
    if (head.bytes().size() < 4 || byteAt(0) != 0xFF || byteAt(1) != 0xD8)
        return JpegHeader::Unknown;
    constexpr qint64 longestSegment = 2 + 0xFFFF;
    qint64 at = 2;
    for (;;) {
        if (at + 4 > head.bytes().size()) {
            head.readUpTo(at + 4 + longestSegment);
            if (at + 4 > head.bytes().size())
                return JpegHeader::Unknown;
        }
        if (byteAt(at) != 0xFF)
            return JpegHeader::Unknown;
        const quint8 marker = byteAt(at + 1);
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        // Markers without a length (start, end, restart, TEM) and a stuffed
        // zero have no place in a header; the decoders say what they make
        // of them.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            return JpegHeader::Unknown;
        const qint64 length = (qint64(byteAt(at + 2)) << 8) | byteAt(at + 3);
        if (length < 2)
            return JpegHeader::Unknown;
        const qint64 end = at + 2 + length;
        if (marker == 0xDA) { // start of scan: the image data follows it
            head.readUpTo(end);
            return head.bytes().size() >= end || head.isWhole() ? JpegHeader::Complete : JpegHeader::Unknown;
        }
        if (end > head.fileSize())
            return JpegHeader::RunsPastTheEnd;
        at = end;
    }
}

// The stored pixel size of encoded image data; none when it is no image.
std::optional<QSize> storedSizeOfImage(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;
    return size;
}

std::optional<QSize> storedSizeOfData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return storedSizeOfImage(reader);
}

// The stored pixel size of what the head holds, read from memory where the
// head holds all a reader needs (the whole file, or a JPEG's whole header)
// and from the file itself otherwise; none when it is no image.
std::optional<QSize> storedSizeOfHead(FileHead &head, const QString &path)
{
    const JpegHeader jpeg = jpegHeaderOf(head);
    if (jpeg == JpegHeader::RunsPastTheEnd)
        return std::nullopt;
    if (head.isWhole() || jpeg == JpegHeader::Complete) {
        const std::optional<QSize> size = storedSizeOfData(head.bytes());
        if (size || head.isWhole())
            return size;
    }
    QImageReader reader(path);
    return storedSizeOfImage(reader);
}

// The orientation a quarter turn leads to, for orientations 1–8.
int turnedOrientation(int current, bool clockwise)
{
    static const int clockwiseTable[9] = {6, 6, 7, 8, 5, 2, 3, 4, 1};
    static const int counterTable[9] = {8, 8, 5, 6, 7, 4, 1, 2, 3};
    const int from = (current >= 1 && current <= 8) ? current : 1;
    return clockwise ? clockwiseTable[from] : counterTable[from];
}

QByteArray readAll(Exiv2::BasicIo &io)
{
    io.seek(0, Exiv2::BasicIo::beg);
    const long size = long(io.size());
    QByteArray out(size, Qt::Uninitialized);
    if (size > 0 && io.read(reinterpret_cast<Exiv2::byte *>(out.data()), size) != size)
        return QByteArray();
    return out;
}

// The EXIF of an image file, read from its metadata only; none when the
// file is no image EXIF can be read from.
std::optional<Exiv2::ExifData> exifOfFile(const QString &path)
{
    quietExiv2();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        Exiv2::ExifData heif;
        if (ZVImageFormats::readHeifExif(&file, heif))
            return heif;
    }
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        return image->exifData();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The text of an EXIF entry, trimmed; empty when absent.
QString exifText(const Exiv2::ExifData &exif, const char *key)
{
    const auto entry = exif.findKey(Exiv2::ExifKey(key));
    if (entry == exif.end() || entry->count() == 0)
        return {};
    return QString::fromStdString(entry->toString()).trimmed();
}

// A rational entry as a number; none when absent or its denominator is 0.
std::optional<double> exifNumber(const Exiv2::ExifData &exif, const char *key)
{
    const auto entry = exif.findKey(Exiv2::ExifKey(key));
    if (entry == exif.end() || entry->count() == 0)
        return std::nullopt;
    const Exiv2::Rational r = entry->toRational(0);
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

// Degrees, minutes and seconds (three rationals) as degrees; none unless all
// three are finite.
std::optional<double> gpsDegrees(const Exiv2::ExifData &exif, const char *key)
{
    const auto entry = exif.findKey(Exiv2::ExifKey(key));
    if (entry == exif.end() || entry->count() != 3)
        return std::nullopt;
    double degrees = 0;
    const double scale[3] = {1, 60, 3600};
    for (long i = 0; i < 3; ++i) {
        const Exiv2::Rational r = entry->toRational(i);
        if (r.second == 0)
            return std::nullopt;
        degrees += double(r.first) / double(r.second) / scale[i];
    }
    return degrees;
}

// "HH:mm:ss" of the GPS time stamp (three rationals); empty when it is not
// three finite values within a day.
QString gpsTimeText(const Exiv2::ExifData &exif)
{
    const auto entry = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSTimeStamp"));
    if (entry == exif.end() || entry->count() != 3)
        return {};
    double parts[3];
    for (long i = 0; i < 3; ++i) {
        const Exiv2::Rational r = entry->toRational(i);
        if (r.second == 0)
            return {};
        parts[i] = double(r.first) / double(r.second);
    }
    const int hours = int(std::floor(parts[0]));
    const int minutes = int(std::floor(parts[1]));
    const int seconds = int(std::floor(parts[2]));
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 60)
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

// Adds the orientation and the "{Exif}", "{TIFF}" and "{GPS}" entries the
// EXIF holds.
void addExifProperties(const Exiv2::ExifData &exif, QVariantMap &properties)
{
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0)
        properties.insert(kOrientationKey, int(orientation->toLong()));
    if (exif.empty())
        return;
    QVariantMap exifProperties;
    const auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
    if (x != exif.end() && x->count() > 0)
        exifProperties.insert(kExifPixelXDimensionKey, double(x->toLong()));
    const auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
    if (y != exif.end() && y->count() > 0)
        exifProperties.insert(kExifPixelYDimensionKey, double(y->toLong()));
    const auto iso = exif.findKey(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"));
    if (iso != exif.end() && iso->count() > 0) {
        QVariantList values;
        for (long i = 0; i < iso->count(); ++i)
            values.append(qint64(iso->toLong(i)));
        exifProperties.insert(kExifISOSpeedRatingsKey, values);
    }
    if (const std::optional<double> fNumber = exifNumber(exif, "Exif.Photo.FNumber"))
        exifProperties.insert(kExifFNumberKey, *fNumber);
    if (const std::optional<double> exposure = exifNumber(exif, "Exif.Photo.ExposureTime"))
        exifProperties.insert(kExifExposureTimeKey, *exposure);
    const auto metering = exif.findKey(Exiv2::ExifKey("Exif.Photo.MeteringMode"));
    if (metering != exif.end() && metering->count() > 0)
        exifProperties.insert(kExifMeteringModeKey, qint64(metering->toLong()));
    properties.insert(kExifDictionaryKey, exifProperties);
    QVariantMap tiff;
    const QString dateTime = exifText(exif, "Exif.Image.DateTime");
    if (!dateTime.isEmpty())
        tiff.insert(kTIFFDateTimeKey, dateTime);
    const QString model = exifText(exif, "Exif.Image.Model");
    if (!model.isEmpty())
        tiff.insert(kTIFFModelKey, model);
    if (!tiff.isEmpty())
        properties.insert(kTIFFDictionaryKey, tiff);
    QVariantMap gps;
    // Degrees as stored (unsigned); the hemisphere is in the reference letter.
    if (const std::optional<double> latitude = gpsDegrees(exif, "Exif.GPSInfo.GPSLatitude"))
        gps.insert(kGPSLatitudeKey, *latitude);
    if (const std::optional<double> longitude = gpsDegrees(exif, "Exif.GPSInfo.GPSLongitude"))
        gps.insert(kGPSLongitudeKey, *longitude);
    const QString latitudeRef = exifText(exif, "Exif.GPSInfo.GPSLatitudeRef");
    if (!latitudeRef.isEmpty())
        gps.insert(kGPSLatitudeRefKey, latitudeRef);
    const QString longitudeRef = exifText(exif, "Exif.GPSInfo.GPSLongitudeRef");
    if (!longitudeRef.isEmpty())
        gps.insert(kGPSLongitudeRefKey, longitudeRef);
    const QString dateStamp = exifText(exif, "Exif.GPSInfo.GPSDateStamp");
    if (!dateStamp.isEmpty())
        gps.insert(kGPSDateStampKey, dateStamp);
    const QString timeStamp = gpsTimeText(exif);
    if (!timeStamp.isEmpty())
        gps.insert(kGPSTimeStampKey, timeStamp);
    if (!gps.isEmpty())
        properties.insert(kGPSDictionaryKey, gps);
}

} // namespace

std::optional<QByteArray> rotatedDataWithImageDataClockwise(const std::optional<QByteArray> &data, bool clockwise)
{
    if (!data)
        return std::nullopt;
    return rotatedDataWithSourceImageClockwise(*data, clockwise);
}

std::optional<QByteArray> rotatedDataWithImageUrlClockwise(const QString &path, bool clockwise)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return rotatedDataWithSourceImageClockwise(file.readAll(), clockwise);
}

std::optional<QByteArray> rotatedDataWithSourceImageClockwise(const QByteArray &data, bool clockwise)
{
    const QVariantMap properties = imagePropertiesWithSourceData(data);
    if (properties.isEmpty())
        return std::nullopt;
    return createImageWithSourceDataProperties(data,
                                               rotatedPropertiesWithSourcePropertiesClockwise(properties, clockwise));
}

QVariantMap rotatedPropertiesWithSourcePropertiesClockwise(const QVariantMap &properties, bool clockwise)
{
    QVariantMap turned = properties;
    const int current = properties.contains(kOrientationKey) ? properties.value(kOrientationKey).toInt() : 1;
    turned.insert(kOrientationKey, turnedOrientation(current, clockwise));
    return turned;
}

std::optional<QByteArray> createImageWithSourceDataProperties(const QByteArray &data, const QVariantMap &properties)
{
    Exiv2::Image::AutoPtr image = openData(data);
    if (!image.get())
        return std::nullopt;
    try {
        if (properties.contains(kOrientationKey)) {
            Exiv2::ExifData &exif = image->exifData();
            exif["Exif.Image.Orientation"] = uint16_t(properties.value(kOrientationKey).toInt());
        }
        // Only the metadata segments are rewritten; the encoded pixels are
        // copied through unchanged.
        image->writeMetadata();
        const QByteArray out = readAll(image->io());
        if (out.isEmpty())
            return std::nullopt;
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QVariantMap imagePropertiesWithSourceData(const QByteArray &data)
{
    FileHead head(data);
    const std::optional<QSize> size = storedSizeOfHead(head, QString());
    if (!size)
        return {};
    QVariantMap properties{{kPixelWidthKey, size->width()}, {kPixelHeightKey, size->height()}};
    if (const std::optional<Exiv2::ExifData> exif = exifOfData(data))
        addExifProperties(*exif, properties);
    return properties;
}

QVariantMap imagePropertiesWithUrl(const QString &path)
{
    FileHead head(path);
    if (!head.isReadable())
        return {};
    const std::optional<QSize> size = storedSizeOfHead(head, path);
    if (!size)
        return {};
    QVariantMap properties{{kPixelWidthKey, size->width()}, {kPixelHeightKey, size->height()}};
    // EXIF can lie anywhere in some formats (at the end of a WebP, in any
    // item of a HEIF): read from memory only when the head is the whole file.
    if (const std::optional<Exiv2::ExifData> exif = head.isWhole() ? exifOfData(head.bytes()) : exifOfFile(path))
        addExifProperties(*exif, properties);
    return properties;
}

QImage thumbImageWithImageUrlMaxPixelSizeTransform(const QString &path, qreal maxPixelSize, bool transform)
{
    if (!QFileInfo::exists(path))
        return QImage();
    QImageReader reader(path);
    const QSize stored = reader.size();
    QSize wanted;
    if (stored.isValid() && maxPixelSize > 0) {
        const qreal longer = std::max(stored.width(), stored.height());
        if (longer > maxPixelSize) {
            const qreal scale = maxPixelSize / longer;
            wanted = QSize(std::max(1, int(std::lround(stored.width() * scale))),
                           std::max(1, int(std::lround(stored.height() * scale))));
        }
    }
    reader.setAutoTransform(transform);
    // Readers that do not apply orientations themselves (WebP) get the
    // file's EXIF orientation applied here.
    const bool orientHere = transform && !reader.supportsOption(QImageIOHandler::ImageTransformation);
    // The picture is always decoded from the image data itself, never from an
    // embedded preview: a preview can be stale after a lossless turn, crop or
    // edit that kept the old one. Decoding at the reduced size lets a reader
    // skip most of the work: JPEG scales in the DCT domain (1/2, 1/4, 1/8)
    // before the last smooth step.
    if (wanted.isValid())
        reader.setScaledSize(wanted);
    const QImage image = reader.read();
    if (!orientHere || image.isNull())
        return image;
    return orientedImage(image, exifOrientationOfFile(path));
}

std::optional<QString> typeOfImageWithUrl(const QString &path)
{
    QImageReader reader(path);
    QByteArray format = reader.format();
    if (format.isEmpty() || !reader.canRead())
        return std::nullopt;
    if (format == "jpg")
        format = "jpeg";
    else if (format == "tif")
        format = "tiff";
    return QString::fromLatin1(format);
}

QSizeF getImageEXIFSizeFromFilePathError(const QString &path, platform::Error *error)
{
    const QString described = QUrl::fromLocalFile(path).toString();
    auto fail = [&](int code, const QString &format) {
        if (error)
            *error = platform::Error(kEXIFErrorDomain, code, {{QStringLiteral("reason"), format.arg(described)}});
        return QSizeF(0, 0);
    };
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    const std::optional<Exiv2::ExifData> read = exifOfData(data);
    if (!read)
        return fail(kEXIFErrorNoSource, QStringLiteral("Gen source ref failed at path : %1"));
    if (read->empty())
        return fail(kEXIFErrorNoEXIF, QStringLiteral("Get EXIF failed at path : %1"));
    const QVariantMap exif = imagePropertiesWithSourceData(data).value(kExifDictionaryKey).toMap();
    return QSizeF(exif.value(kExifPixelXDimensionKey, 0.0).toDouble(),
                  exif.value(kExifPixelYDimensionKey, 0.0).toDouble());
}

} // namespace NSImageMetaData

#pragma GCC diagnostic pop
