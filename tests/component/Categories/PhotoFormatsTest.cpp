// The photo formats phones save besides JPEG (WebP, TIFF, HEIC) read like
// JPEG through the encoded-image operations: a type, a stored size, an
// upright thumbnail and the EXIF orientation. Each photo is a real file made
// here: red on its left, blue on its right, stored 80 × 40 and tagged to be
// shown turned a quarter clockwise (EXIF orientation 6), so that upright it is
// 40 × 80 with red on top.
#include "Categories/NSImage+ImageSize.h"
#include "Categories/NSImage+MetaData.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace NSImageMetaData;

namespace {

const QColor Red(220, 30, 30);
const QColor Blue(30, 30, 220);

bool near(QRgb pixel, const QColor &colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 50 && std::abs(qGreen(pixel) - colour.green()) < 50 &&
           std::abs(qBlue(pixel) - colour.blue()) < 50;
}

struct PhotoFormat
{
    const char *description;
    const char *writerFormat;
    const char *suffix;
    const char *type;
    // HEIF keeps the turn in its container and its reader applies it, so
    // the size it reports is the upright one.
    QSize reportedSize;
};

// The photo written in the format with orientation 6: through the writer's
// transformation where the format keeps it in its container, else as an
// EXIF tag added to the written file.
QString writePhoto(const testsupport::TempDir &dir, const PhotoFormat &format)
{
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Blue);
    QPainter(&image).fillRect(0, 0, 40, 40, Red);
    const QString path = dir.filePath(QStringLiteral("photo.") + QLatin1String(format.suffix));
    QImageWriter writer(path, format.writerFormat);
    writer.setQuality(95);
    const bool heif = qstrcmp(format.writerFormat, "heic") == 0;
    if (heif)
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
    if (!writer.write(image))
        return QString();
    if (!heif) {
        auto file = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        file->readMetadata();
        file->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        file->writeMetadata();
    }
    return path;
}

class PhotoFormatTest : public ::testing::TestWithParam<PhotoFormat>
{
protected:
    void SetUp() override
    {
        path = writePhoto(dir, GetParam());
        ASSERT_FALSE(path.isEmpty()) << "no writer for " << GetParam().writerFormat;
    }
    testsupport::TempDir dir;
    QString path;
};

TEST_P(PhotoFormatTest, HasItsTypeAndStoredSize)
{
    EXPECT_EQ(typeOfImageWithUrl(path).value_or(QString()), QLatin1String(GetParam().type));
    EXPECT_EQ(NSImageImageSize::getImageSizeWithURL(path), QSizeF(GetParam().reportedSize));
}

TEST_P(PhotoFormatTest, ThumbnailStandsUprightAtTheAskedSize)
{
    const QImage thumb = thumbImageWithImageUrlMaxPixelSizeTransform(path, 20, true);
    ASSERT_EQ(thumb.size(), QSize(10, 20));
    EXPECT_TRUE(near(thumb.pixel(5, 3), Red)) << "red on top";
    EXPECT_TRUE(near(thumb.pixel(5, 16), Blue)) << "blue below";

    const QImage full = thumbImageWithImageUrlMaxPixelSizeTransform(path, 1000, true);
    EXPECT_EQ(full.size(), QSize(40, 80));
}

TEST_P(PhotoFormatTest, ExifAndOrientationAreRead)
{
    const QVariantMap properties = imagePropertiesWithSourceData(testsupport::readFile(path));
    EXPECT_EQ(properties.value(kOrientationKey).toInt(), 6);
    EXPECT_EQ(QSize(properties.value(kPixelWidthKey).toInt(), properties.value(kPixelHeightKey).toInt()),
              GetParam().reportedSize);
    platform::Error error;
    getImageEXIFSizeFromFilePathError(path, &error);
    EXPECT_TRUE(error.isNull()) << error.description().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, PhotoFormatTest,
                         ::testing::Values(PhotoFormat{"jpeg", "jpeg", "jpg", "jpeg", QSize(80, 40)},
                                           PhotoFormat{"webp", "webp", "webp", "webp", QSize(80, 40)},
                                           PhotoFormat{"tiff", "tiff", "tif", "tiff", QSize(80, 40)},
                                           PhotoFormat{"heic", "heic", "heic", "heic", QSize(40, 80)}),
                         testsupport::CaseName());

// Phones name HEIC photos .jpg at times; the content decides.
TEST(PhotoFormats, HeicIsRecognisedByItsContentWhateverItsName)
{
    testsupport::TempDir dir;
    const QString heic = writePhoto(dir, PhotoFormat{"heic", "heic", "heic", "heic", QSize(40, 80)});
    ASSERT_FALSE(heic.isEmpty());
    const QString misnamed = dir.filePath(QStringLiteral("IMG_0001.jpg"));
    ASSERT_TRUE(QFile::copy(heic, misnamed));
    EXPECT_EQ(typeOfImageWithUrl(misnamed).value_or(QString()), QStringLiteral("heic"));
    EXPECT_EQ(thumbImageWithImageUrlMaxPixelSizeTransform(misnamed, 20, true).size(), QSize(10, 20));
}

TEST(PhotoFormats, TruncatedHeicIsNoImage)
{
    testsupport::TempDir dir;
    const QString heic = writePhoto(dir, PhotoFormat{"heic", "heic", "heic", "heic", QSize(40, 80)});
    ASSERT_FALSE(heic.isEmpty());
    const QByteArray bytes = testsupport::readFile(heic);
    const QString cut = dir.writeFile(QStringLiteral("cut.heic"), bytes.left(bytes.size() / 2));
    EXPECT_TRUE(thumbImageWithImageUrlMaxPixelSizeTransform(cut, 20, true).isNull());
    EXPECT_EQ(NSImageImageSize::getImageSizeWithURL(QStringLiteral("/nonexistent.heic")), QSizeF(0, 0));
}

} // namespace

#pragma GCC diagnostic pop
