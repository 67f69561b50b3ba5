/*
 * Reads and edits the metadata of encoded images through Exiv2 and decodes reduced pictures
 * through QImageReader. A turn reads the properties, replaces the orientation in that map and
 * hands the map and the original bytes to the writer, which puts back only the orientation.
 * Properties come through ZVImageHead for data and files alike, and an empty map means that no
 * picture was found. Exiv2 reports trouble by throwing; the functions that open or write an image
 * with it catch that and return a neutral value instead.
 */
#include "Categories/NSImage+MetaData.h"

#include "ImageFormats/ZVImageFormats.h"
#include "ImageFormats/ZVImageHead.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>
#include <QUrl>
#include <cmath>
#include <mutex>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace NSImageMetaData {

namespace {

// Photos in the formats built into Tandemo read like any other.
[[maybe_unused]] const bool formatsRegistered = (ZVImageFormats::registerFormats(), true);

// Both settings are global to Exiv2, so they are made once, under call_once because callers may be
// on different threads. The functions here that open an image with Exiv2 call this first.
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
        // A damaged tag can hold any number; outside 1–8 the picture is shown as stored.
        return value >= 1 && value <= 8 ? int(value) : 1;
    } catch (const std::exception &) {
        return 1;
    }
}

// The image shown the way an EXIF orientation value says.
QImage orientedImage(const QImage &image, int orientation)
{
    // Mirroring comes first and the clockwise turn second; the angles for 5 and 7 are right only
    // in that order. For 5, the mirror moves the stored top left corner to the top right and the
    // 270 turn brings it back to the top left, so rows and columns end up swapped.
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

// Exiv2 reads straight from the caller's bytes and copies them only on the first write, so the
// data must outlive the returned image. A null pointer stands for data that does not open or whose
// metadata cannot be read.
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
    // Entry 0 is never read, since out-of-range values become 1. The tables undo each other: 1
    // goes clockwise to 6 and back to 1, 2 goes to 7 and back to 2. The mirrored orientations 2,
    // 4, 5 and 7 lead only to one another, so a turn never flips the picture.
    static const int clockwiseTable[9] = {6, 6, 7, 8, 5, 2, 3, 4, 1};
    static const int counterTable[9] = {8, 8, 5, 6, 7, 4, 1, 2, 3};
    const int from = (current >= 1 && current <= 8) ? current : 1;
    return clockwise ? clockwiseTable[from] : counterTable[from];
}

QByteArray readAll(Exiv2::BasicIo &io)
{
    // The position may be anywhere after writing, so reading starts again from the beginning. A
    // short read gives empty data, which the caller takes as failure, rather than a truncated
    // image.
    io.seek(0, Exiv2::BasicIo::beg);
    const long size = long(io.size());
    QByteArray out(size, Qt::Uninitialized);
    if (size > 0 && io.read(reinterpret_cast<Exiv2::byte *>(out.data()), size) != size)
        return QByteArray();
    return out;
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
    // An exposure of 1/125 gives 0.008, while an entry written as 0/0 gives none instead of a NaN.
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
    // Each part is divided by how many of its unit make a degree: 48, 51 and 30 give 48 + 0.85 +
    // 0.00833 = 48.85833.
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
    // Rounding down rather than toward zero makes -0.5 into -1, which the range check then
    // refuses. Seconds lose their fraction, so 14, 5 and 9.7 give "14:05:09". A value of 60
    // passes, as in a leap second.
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
    // Kept as found, even outside 1–8; turnedOrientation counts such a value as 1.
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
        // The tag can hold several numbers, so they are all kept, in stored order.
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
    // Inserted even when empty, so its presence tells that the image has some EXIF data. The
    // "{TIFF}" and "{GPS}" maps are left out when nothing was found for them.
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

// The file itself is not changed: the result is a complete copy in memory, and saving it is up to
// the caller.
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
    // A picture without EXIF still has its pixel size here, so it goes on and gains an
    // orientation: having none counts as 1, which becomes 6 clockwise and 8 the other way.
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
            // The entry is created when the EXIF has none. The cast selects the 16-bit unsigned
            // type this tag uses. Other keys of the map are not written.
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
        // Formats that Exiv2 cannot write end here, because writeMetadata throws for them.
        return std::nullopt;
    }
}

namespace {

// The properties of the image the head holds: pixel size and EXIF.
QVariantMap imagePropertiesOfHead(ZVImageHead &head)
{
    const std::optional<ZVImageHead::Picture> picture = head.picture();
    if (!picture)
        return {};
    QVariantMap properties{{kPixelWidthKey, picture->size.width()}, {kPixelHeightKey, picture->size.height()}};
    Exiv2::ExifData exif;
    // A picture whose EXIF cannot be read keeps its pixel size and only lacks the other entries.
    if (head.readExif(exif))
        addExifProperties(exif, properties);
    return properties;
}

} // namespace

QVariantMap imagePropertiesWithSourceData(const QByteArray &data)
{
    ZVImageHead head(data);
    return imagePropertiesOfHead(head);
}

QVariantMap imagePropertiesWithUrl(const QString &path)
{
    ZVImageHead head(path);
    return imagePropertiesOfHead(head);
}

QImage thumbImageWithImageUrlMaxPixelSizeTransform(const QString &path, qreal maxPixelSize, bool transform)
{
    if (!QFileInfo::exists(path))
        return QImage();
    QImageReader reader(path);
    // This is the stored size, before any turn. A quarter turn swaps the sides but keeps the
    // longer length, so the limit holds for the turned picture too.
    const QSize stored = reader.size();
    QSize wanted;
    if (stored.isValid() && maxPixelSize > 0) {
        const qreal longer = std::max(stored.width(), stored.height());
        if (longer > maxPixelSize) {
            // With a limit of 1000, 4000 by 3000 is scaled by 0.25 to 1000 by 750. The minimum of
            // 1 matters for thin pictures: 10000 by 10 at 100 would otherwise round to a height of
            // 0. Pictures within the limit are never enlarged, and a limit of 0 or less decodes at
            // full size.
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
    // When the reader has applied the orientation itself, applying it here as well would turn the
    // picture twice.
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
    // Callers get one spelling for each of these formats, whichever the reader reports.
    if (format == "jpg")
        format = "jpeg";
    else if (format == "tif")
        format = "tiff";
    return QString::fromLatin1(format);
}

QSizeF getImageEXIFSizeFromFilePathError(const QString &path, platform::Error *error)
{
    const QString described = QUrl::fromLocalFile(path).toString();
    // Fills in the error only when the caller passed a place for it, and returns the zero size so
    // that each failure is a single return. On success the error is left untouched.
    auto fail = [&](int code, const QString &format) {
        if (error)
            *error = platform::Error(kEXIFErrorDomain, code, {{QStringLiteral("reason"), format.arg(described)}});
        return QSizeF(0, 0);
    };
    QFile file(path);
    QByteArray data;
    // A file that does not open has no code of its own: the data stays empty and goes on to
    // readExif.
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    Exiv2::ExifData read;
    if (!ZVImageHead(data).readExif(read))
        return fail(kEXIFErrorNoSource, QStringLiteral("Gen source ref failed at path : %1"));
    if (read.empty())
        return fail(kEXIFErrorNoEXIF, QStringLiteral("Get EXIF failed at path : %1"));
    const QVariantMap exif = imagePropertiesWithSourceData(data).value(kExifDictionaryKey).toMap();
    // EXIF without pixel dimensions gives 0 for them and sets no error, so a zero size alone does
    // not mean failure.
    return QSizeF(exif.value(kExifPixelXDimensionKey, 0.0).toDouble(),
                  exif.value(kExifPixelYDimensionKey, 0.0).toDouble());
}

} // namespace NSImageMetaData

#pragma GCC diagnostic pop
