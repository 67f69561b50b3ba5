#include "Categories/NSImage+MetaData.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>
#include <cmath>
#include <mutex>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace NSImageMetaData {

namespace {

void quietExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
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
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return {};
    QVariantMap properties{{kPixelWidthKey, size.width()}, {kPixelHeightKey, size.height()}};
    Exiv2::Image::AutoPtr image = openData(data);
    if (!image.get())
        return properties;
    const Exiv2::ExifData &exif = image->exifData();
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0)
        properties.insert(kOrientationKey, int(orientation->toLong()));
    if (!exif.empty()) {
        QVariantMap exifProperties;
        const auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
        if (x != exif.end() && x->count() > 0)
            exifProperties.insert(kExifPixelXDimensionKey, double(x->toLong()));
        const auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
        if (y != exif.end() && y->count() > 0)
            exifProperties.insert(kExifPixelYDimensionKey, double(y->toLong()));
        properties.insert(kExifDictionaryKey, exifProperties);
    }
    return properties;
}

QImage thumbImageWithImageUrlMaxPixelSizeTransform(const QString &path, qreal maxPixelSize, bool transform)
{
    if (!QFileInfo::exists(path))
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(transform);
    const QSize stored = reader.size();
    if (stored.isValid() && maxPixelSize > 0) {
        const qreal longer = std::max(stored.width(), stored.height());
        if (longer > maxPixelSize) {
            // Decoding at the reduced size lets JPEG skip most of the work.
            const qreal scale = maxPixelSize / longer;
            reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                       std::max(1, int(std::lround(stored.height() * scale)))));
        }
    }
    return reader.read();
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
    Exiv2::Image::AutoPtr image = openData(data);
    if (!image.get())
        return fail(kEXIFErrorNoSource, QStringLiteral("Gen source ref failed at path : %1"));
    if (image->exifData().empty())
        return fail(kEXIFErrorNoEXIF, QStringLiteral("Get EXIF failed at path : %1"));
    const QVariantMap exif = imagePropertiesWithSourceData(data).value(kExifDictionaryKey).toMap();
    return QSizeF(exif.value(kExifPixelXDimensionKey, 0.0).toDouble(),
                  exif.value(kExifPixelYDimensionKey, 0.0).toDouble());
}

} // namespace NSImageMetaData

#pragma GCC diagnostic pop
