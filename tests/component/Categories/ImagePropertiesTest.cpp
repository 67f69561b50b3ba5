// Image properties read from a file: pixel size, orientation and the TIFF and
// GPS dates a photo's EXIF holds, the same as from the file's bytes.
#include "Categories/NSImage+MetaData.h"
#include "support/ExifJpeg.h"
#include "support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace NSImageMetaData;

namespace {

// A JPEG whose EXIF gets the entries given (key → value text).
QByteArray jpegWithExif(const std::map<std::string, std::string> &entries)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return testsupport::withExifEntries(testsupport::jpegBytes(image), entries);
}

} // namespace

TEST(ImageProperties, AFileGivesItsSizeOrientationAndTIFFAndGPSDates)
{
    testsupport::TempDir dir;
    const QByteArray bytes = jpegWithExif({{"Exif.Image.Orientation", "6"},
                                           {"Exif.Image.DateTime", "2016:01:02 03:04:05"},
                                           {"Exif.GPSInfo.GPSDateStamp", "2016:01:01"},
                                           {"Exif.GPSInfo.GPSTimeStamp", "23/1 59/1 5999/100"}});
    const QString path = dir.writeFile(QStringLiteral("a.jpg"), bytes);
    const QVariantMap properties = imagePropertiesWithUrl(path);
    EXPECT_EQ(properties.value(kPixelWidthKey).toInt(), 24);
    EXPECT_EQ(properties.value(kPixelHeightKey).toInt(), 16);
    EXPECT_EQ(properties.value(kOrientationKey).toInt(), 6);
    EXPECT_EQ(properties.value(kTIFFDictionaryKey).toMap().value(kTIFFDateTimeKey).toString(),
              QStringLiteral("2016:01:02 03:04:05"));
    const QVariantMap gps = properties.value(kGPSDictionaryKey).toMap();
    EXPECT_EQ(gps.value(kGPSDateStampKey).toString(), QStringLiteral("2016:01:01"));
    // Fractions of a second are dropped, so the text parses as whole seconds.
    EXPECT_EQ(gps.value(kGPSTimeStampKey).toString(), QStringLiteral("23:59:59"));
    EXPECT_EQ(properties, imagePropertiesWithSourceData(bytes));
}

TEST(ImageProperties, MissingOrImpossibleEntriesAreLeftOut)
{
    testsupport::TempDir dir;
    const QString plain = dir.writeFile(QStringLiteral("plain.jpg"), jpegWithExif({}));
    const QString badTime = dir.writeFile(
        QStringLiteral("bad.jpg"),
        jpegWithExif({{"Exif.GPSInfo.GPSTimeStamp", "25/1 0/1 0/1"}, {"Exif.GPSInfo.GPSDateStamp", "2016:01:01"}}));
    const QString zeroDenominator =
        dir.writeFile(QStringLiteral("zero.jpg"), jpegWithExif({{"Exif.GPSInfo.GPSTimeStamp", "1/0 2/1 3/1"}}));

    const QVariantMap plainProperties = imagePropertiesWithUrl(plain);
    EXPECT_EQ(plainProperties.value(kPixelWidthKey).toInt(), 24);
    EXPECT_FALSE(plainProperties.contains(kTIFFDictionaryKey));
    EXPECT_FALSE(plainProperties.contains(kGPSDictionaryKey));

    const QVariantMap gps = imagePropertiesWithUrl(badTime).value(kGPSDictionaryKey).toMap();
    EXPECT_EQ(gps.value(kGPSDateStampKey).toString(), QStringLiteral("2016:01:01"));
    EXPECT_FALSE(gps.contains(kGPSTimeStampKey));
    EXPECT_FALSE(imagePropertiesWithUrl(zeroDenominator).contains(kGPSDictionaryKey));

    EXPECT_TRUE(imagePropertiesWithUrl(dir.writeFile(QStringLiteral("text.jpg"), "no image")).isEmpty());
    EXPECT_TRUE(imagePropertiesWithUrl(dir.filePath(QStringLiteral("missing.jpg"))).isEmpty());
}

#pragma GCC diagnostic pop
