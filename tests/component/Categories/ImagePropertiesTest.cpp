// Image properties read from a file: pixel size, orientation and the TIFF and
// GPS dates a photo's EXIF holds, the same as from the file's bytes, whatever
// the file's size and wherever its format keeps them; a file damaged inside
// its header gives what can be read of it.
#include "Categories/NSImage+MetaData.h"
#include "support/CaseName.h"
#include "support/ExifJpeg.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

const std::map<std::string, std::string> TurnedAndDated = {{"Exif.Image.Orientation", "6"},
                                                           {"Exif.Image.DateTime", "2016:01:02 03:04:05"},
                                                           {"Exif.GPSInfo.GPSDateStamp", "2016:01:01"},
                                                           {"Exif.GPSInfo.GPSTimeStamp", "23/1 59/1 5999/100"}};

// Where the first segment of the marker given begins in the JPEG's header;
// -1 when the header has none.
qsizetype segmentStart(const QByteArray &jpeg, quint8 marker)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        if (quint8(jpeg[at + 1]) == marker)
            return at;
        at += 2 + ((qsizetype(quint8(jpeg[at + 2])) << 8) | quint8(jpeg[at + 3]));
    }
    return -1;
}

qsizetype segmentEnd(const QByteArray &jpeg, quint8 marker)
{
    const qsizetype start = segmentStart(jpeg, marker);
    return start < 0 ? -1 : start + 2 + ((qsizetype(quint8(jpeg[start + 2])) << 8) | quint8(jpeg[start + 3]));
}

constexpr quint8 App1 = 0xE1;
constexpr quint8 FrameHeader = 0xC0;
constexpr quint8 ScanHeader = 0xDA;
constexpr quint8 Comment = 0xFE;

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

namespace {

// A good picture file, and what it says of itself.
struct GoodFile
{
    const char *name;
    const char *suffix;
    std::function<QByteArray()> bytes;
    QSize size;
    int orientation; // 0: the file says none
    bool dated;      // it holds the TIFF and GPS dates of TurnedAndDated
};

class GoodFileTest : public ::testing::TestWithParam<GoodFile>
{
};

TEST_P(GoodFileTest, GivesTheFactsItsBytesHold)
{
    const GoodFile &file = GetParam();
    const QByteArray bytes = file.bytes();
    ASSERT_FALSE(bytes.isEmpty());
    testsupport::TempDir dir;
    const QString path = dir.writeFile(QStringLiteral("photo.") + QLatin1String(file.suffix), bytes);

    const QVariantMap properties = imagePropertiesWithUrl(path);
    EXPECT_EQ(QSize(properties.value(kPixelWidthKey).toInt(), properties.value(kPixelHeightKey).toInt()), file.size);
    EXPECT_EQ(properties.value(kOrientationKey).toInt(), file.orientation);
    EXPECT_EQ(properties.value(kTIFFDictionaryKey).toMap().value(kTIFFDateTimeKey).toString(),
              file.dated ? QStringLiteral("2016:01:02 03:04:05") : QString());
    EXPECT_EQ(properties.value(kGPSDictionaryKey).toMap().value(kGPSTimeStampKey).toString(),
              file.dated ? QStringLiteral("23:59:59") : QString());
    EXPECT_EQ(properties, imagePropertiesWithSourceData(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Files, GoodFileTest,
    ::testing::Values(GoodFile{"jpeg without exif", "jpg", [] { return jpegWithExif({}); }, QSize(24, 16), 0, false},
                      GoodFile{"jpeg turned and dated", "jpg", [] { return jpegWithExif(TurnedAndDated); },
                               QSize(24, 16), 6, true},
                      GoodFile{"jpeg turned the other way", "jpg",
                               [] {
                                   return jpegWithExif({{"Exif.Image.Orientation", "8"}});
                               },
                               QSize(24, 16), 8, false},
                      // Its image data runs far beyond the header.
                      GoodFile{"large jpeg", "jpg",
                               [] {
                                   return testsupport::withExifEntries(
                                       testsupport::encoded(testsupport::noise(900, 700), "jpeg"), TurnedAndDated);
                               },
                               QSize(900, 700), 6, true},
                      // Its header is longer than the first bytes a reader takes in, and
                      // longer than it ever holds in memory.
                      GoodFile{"jpeg with a long header", "jpg",
                               [] { return testsupport::withCommentsAhead(jpegWithExif(TurnedAndDated), 200000); },
                               QSize(24, 16), 6, true},
                      GoodFile{"jpeg with a header over a megabyte", "jpg",
                               [] { return testsupport::withCommentsAhead(jpegWithExif(TurnedAndDated), 1200000); },
                               QSize(24, 16), 6, true},
                      GoodFile{"png", "png", [] { return testsupport::encoded(testsupport::noise(30, 20), "png"); },
                               QSize(30, 20), 0, false},
                      GoodFile{"large png turned and dated", "png",
                               [] {
                                   return testsupport::withExifEntries(
                                       testsupport::encoded(testsupport::noise(300, 200), "png"), TurnedAndDated);
                               },
                               QSize(300, 200), 6, true},
                      // WebP keeps its EXIF after the image data.
                      GoodFile{"large webp turned and dated", "webp",
                               [] {
                                   return testsupport::withExifEntries(
                                       testsupport::encoded(testsupport::noise(600, 400), "webp"), TurnedAndDated);
                               },
                               QSize(600, 400), 6, true},
                      // HEIF keeps the turn in its container and reports the upright size.
                      GoodFile{"heic", "heic", [] { return testsupport::turnedHeic(testsupport::noise(80, 40)); },
                               QSize(40, 80), 6, false}),
    testsupport::CaseName());

// A JPEG damaged inside its header, and what it still shows.
struct DamagedFile
{
    const char *name;
    std::function<QByteArray(const QByteArray &)> damage;
    bool picture; // its size and EXIF can still be read
};

class DamagedFileTest : public ::testing::TestWithParam<DamagedFile>
{
};

TEST_P(DamagedFileTest, GivesWhatCanBeRead)
{
    const QByteArray good = jpegWithExif(TurnedAndDated);
    const QByteArray damaged = GetParam().damage(good);
    ASSERT_FALSE(damaged.isEmpty());
    testsupport::TempDir dir;
    const QVariantMap properties = imagePropertiesWithUrl(dir.writeFile(QStringLiteral("damaged.jpg"), damaged));
    if (GetParam().picture) {
        EXPECT_EQ(properties.value(kPixelWidthKey).toInt(), 24);
        EXPECT_EQ(properties.value(kPixelHeightKey).toInt(), 16);
        EXPECT_EQ(properties.value(kOrientationKey).toInt(), 6);
    } else {
        EXPECT_TRUE(properties.isEmpty()) << QVariant(properties).toString().toStdString();
    }
    EXPECT_EQ(properties, imagePropertiesWithSourceData(damaged));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFileTest,
    ::testing::Values(
        // A download that stopped inside the EXIF block.
        DamagedFile{
            "cut inside its exif",
            [](const QByteArray &jpeg) { return jpeg.left((segmentStart(jpeg, App1) + segmentEnd(jpeg, App1)) / 2); },
            false},
        // The EXIF block says it is longer than the whole file.
        DamagedFile{"exif length past the end",
                    [](const QByteArray &jpeg) {
                        QByteArray bytes = jpeg;
                        const qsizetype start = segmentStart(jpeg, App1);
                        bytes[start + 2] = char(0xFF);
                        bytes[start + 3] = char(0xF0);
                        return bytes;
                    },
                    false},
        // Cut inside the third of several long segments, well beyond the
        // first bytes a reader takes in.
        DamagedFile{"cut inside a long header",
                    [](const QByteArray &jpeg) { return testsupport::withCommentsAhead(jpeg, 3 * 65000).left(160000); },
                    false},
        DamagedFile{"cut after its frame header",
                    [](const QByteArray &jpeg) { return jpeg.left(segmentEnd(jpeg, FrameHeader)); }, false},
        DamagedFile{"cut inside a comment after its frame header",
                    [](const QByteArray &jpeg) {
                        const qsizetype scan = segmentStart(jpeg, ScanHeader);
                        QByteArray comment("\xFF\xFE\x10\x00", 4);
                        comment.append(QByteArray(100, 'c'));
                        return QByteArray(jpeg.left(scan) + comment);
                    },
                    false},
        // The header is whole; only image data is missing.
        DamagedFile{"cut inside its image data",
                    [](const QByteArray &jpeg) { return jpeg.left(segmentEnd(jpeg, ScanHeader) + 40); }, true},
        DamagedFile{"damaged after its header",
                    [](const QByteArray &jpeg) {
                        QByteArray bytes = jpeg;
                        for (qsizetype i = segmentEnd(jpeg, ScanHeader); i < bytes.size(); ++i)
                            bytes[i] = char(i * 7);
                        return bytes;
                    },
                    true}),
    testsupport::CaseName());

// Only a regular file is read: a pipe at a photo's name would wait for a
// writer, a folder has no picture.
TEST(ImageProperties, AnythingButARegularFileHasNone)
{
    testsupport::TempDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(imagePropertiesWithUrl(fifo).isEmpty());
    EXPECT_TRUE(imagePropertiesWithUrl(dir.filePath(QString())).isEmpty());
}

} // namespace

#pragma GCC diagnostic pop
