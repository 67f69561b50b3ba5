#pragma once
// Work on encoded image files and data rather than on pixels: the image type,
// a quarter turn that rewrites only the orientation tag (the compressed pixel
// data is carried over byte for byte), thumbnails decoded at reduced size, and
// the EXIF pixel size. Nothing is cached; every operation may run on any thread.
//
// Image properties are a QVariantMap with the keys of the image service:
// "Orientation" (1–8, the EXIF meaning), "PixelWidth", "PixelHeight" and,
// when the image has EXIF data, "{Exif}" holding "PixelXDimension" and
// "PixelYDimension", "{TIFF}" holding "DateTime" and "{GPS}" holding
// "DateStamp" ("yyyy:MM:dd") and "TimeStamp" ("HH:mm:ss", whole seconds),
// each entry only when the image has it. For the photo information panel
// "{Exif}" also holds "ISOSpeedRatings" (a list of numbers), "FNumber",
// "ExposureTime" (seconds) and "MeteringMode", "{TIFF}" holds "Model", and
// "{GPS}" holds "Latitude" and "Longitude" (unsigned degrees) with
// "LatitudeRef" and "LongitudeRef" ("N"/"S", "E"/"W").

#include "platform/Error.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace NSImageMetaData {

inline const QString kOrientationKey = QStringLiteral("Orientation");
inline const QString kPixelWidthKey = QStringLiteral("PixelWidth");
inline const QString kPixelHeightKey = QStringLiteral("PixelHeight");
inline const QString kExifDictionaryKey = QStringLiteral("{Exif}");
inline const QString kExifPixelXDimensionKey = QStringLiteral("PixelXDimension");
inline const QString kExifPixelYDimensionKey = QStringLiteral("PixelYDimension");
inline const QString kExifISOSpeedRatingsKey = QStringLiteral("ISOSpeedRatings");
inline const QString kExifFNumberKey = QStringLiteral("FNumber");
inline const QString kExifExposureTimeKey = QStringLiteral("ExposureTime");
inline const QString kExifMeteringModeKey = QStringLiteral("MeteringMode");
inline const QString kTIFFDictionaryKey = QStringLiteral("{TIFF}");
inline const QString kTIFFModelKey = QStringLiteral("Model");
inline const QString kTIFFDateTimeKey = QStringLiteral("DateTime");
inline const QString kGPSDictionaryKey = QStringLiteral("{GPS}");
inline const QString kGPSDateStampKey = QStringLiteral("DateStamp");
inline const QString kGPSTimeStampKey = QStringLiteral("TimeStamp");
inline const QString kGPSLatitudeKey = QStringLiteral("Latitude");
inline const QString kGPSLongitudeKey = QStringLiteral("Longitude");
inline const QString kGPSLatitudeRefKey = QStringLiteral("LatitudeRef");
inline const QString kGPSLongitudeRefKey = QStringLiteral("LongitudeRef");

inline const QString kEXIFErrorDomain = QStringLiteral("OTLargeImageReadEXIFError");
constexpr int kEXIFErrorNoSource = 2001;
constexpr int kEXIFErrorNoEXIF = 2002;

// The data turned a quarter turn (orientation tag only); none for none data
// and for data that does not open as an image.
std::optional<QByteArray> rotatedDataWithImageDataClockwise(const std::optional<QByteArray> &data, bool clockwise);
// The file's contents turned a quarter turn; none when the file cannot be read.
std::optional<QByteArray> rotatedDataWithImageUrlClockwise(const QString &path, bool clockwise);
std::optional<QByteArray> rotatedDataWithSourceImageClockwise(const QByteArray &data, bool clockwise);
// A copy of the properties with the orientation turned by the table of
// quarter turns; a missing or out-of-range orientation counts as 1.
QVariantMap rotatedPropertiesWithSourcePropertiesClockwise(const QVariantMap &properties, bool clockwise);
// Image 0 rewritten with the properties' orientation, in the input's format;
// none when the format cannot carry it.
std::optional<QByteArray> createImageWithSourceDataProperties(const QByteArray &data, const QVariantMap &properties);
// The properties of image 0 (empty when the data is no image).
QVariantMap imagePropertiesWithSourceData(const QByteArray &data);
// The same for a file, reading its headers and metadata only (not the whole
// file), from memory as far as its first bytes hold them; empty when nothing
// there opens as an image, and for anything but a regular file.
QVariantMap imagePropertiesWithUrl(const QString &path);

// A thumbnail whose longer side is at most maxPixelSize, decoded at reduced
// size; the orientation tag is applied when transform is set. Null when
// nothing exists at the path or it does not decode.
QImage thumbImageWithImageUrlMaxPixelSizeTransform(const QString &path, qreal maxPixelSize, bool transform);
// "jpeg", "png", "gif", "tiff" …; none when the file is no image.
std::optional<QString> typeOfImageWithUrl(const QString &path);
// The EXIF pixel size; the zero size with error 2001 (no image) or 2002 (no EXIF).
QSizeF getImageEXIFSizeFromFilePathError(const QString &path, platform::Error *error = nullptr);

} // namespace NSImageMetaData
