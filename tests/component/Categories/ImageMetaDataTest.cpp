// Encoded-image work: quarter turns that rewrite only the orientation tag,
// thumbnails decoded from the photo at reduced size (never from its embedded
// preview), stored and EXIF pixel sizes, crop rectangles, JPEG compression
// passes and capacity shrinking.
#include "Categories/NSImage+Compress.h"
#include "Categories/NSImage+ImageSize.h"
#include "Categories/NSImage+MetaData.h"
#include "Categories/NSImage+Thumbnail.h"
#include "support/CaseName.h"
#include "support/ExifJpeg.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QUrl>
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace NSImageMetaData;

namespace {

// A picture with structure in both directions, so a turn or a crop shows.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 120, 200));
    g.setColorAt(1, QColor(240, 200, 40));
    p.fillRect(image.rect(), g);
    // Red in the top left corner only, so no turn or mirroring maps the picture onto itself.
    p.fillRect(QRect(0, 0, w / 4, h / 3), Qt::red);
    p.setPen(Qt::black);
    p.drawEllipse(QRect(w / 3, h / 3, w / 3, h / 3));
    return image;
}

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The result of write is not passed on. A format Qt has no writer for leaves the data empty,
    // which the gif case further down has to allow for.
    QImageWriter(&buffer, format).write(image);
    return data;
}

QImage decode(const QByteArray &data, bool applyOrientation)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // With the transform on, the reader turns the pixels as the orientation tag says; with it off,
    // they come back as stored. The tests compare both views of the same bytes.
    reader.setAutoTransform(applyOrientation);
    return reader.read();
}

QImage decodeStored(const QByteArray &data)
{
    return decode(data, false);
}

QSize decodedShown(const QByteArray &data)
{
    return decode(data, true).size();
}

int orientationOf(const QByteArray &data)
{
    // The default 0 lies outside the valid orientations 1 to 8, so a missing tag cannot be
    // mistaken for an upright one.
    return imagePropertiesWithSourceData(data).value(kOrientationKey, 0).toInt();
}

// The entropy-coded scan: everything from the first start-of-scan marker on.
QByteArray scanData(const QByteArray &jpeg)
{
    // The length of 2 is spelled out for a search of raw bytes. An embedded preview would bring a
    // start-of-scan marker of its own ahead of the real one, so this suits only JPEGs without a
    // preview, such as those encode makes.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return sos < 0 ? QByteArray() : jpeg.mid(sos);
}

} // namespace

TEST(Orientation, QuarterTurnTable)
{
    struct Case
    {
        // A variant, so that one row can stand for a missing tag. Clockwise turns run 1, 6, 3, 8
        // and back to 1, and for mirrored images 2, 7, 4, 5 and back to 2; the counter column is
        // the reverse step. Missing, 0 and 9 are treated like 1.
        QVariant current;
        int clockwise, counter;
    } cases[] = {
        {1, 6, 8}, {2, 7, 5}, {3, 8, 6},          {4, 5, 7}, {5, 2, 4}, {6, 3, 1},
        {7, 4, 2}, {8, 1, 3}, {QVariant(), 6, 8}, {0, 6, 8}, {9, 6, 8},
    };
    for (const Case &c : cases) {
        // An entry unrelated to orientation, to show that a turn carries the other properties
        // along.
        QVariantMap properties{{QStringLiteral("DPIWidth"), 72}};
        if (c.current.isValid())
            properties.insert(kOrientationKey, c.current);
        const QVariantMap cw = rotatedPropertiesWithSourcePropertiesClockwise(properties, true);
        const QVariantMap ccw = rotatedPropertiesWithSourcePropertiesClockwise(properties, false);
        EXPECT_EQ(cw.value(kOrientationKey).toInt(), c.clockwise) << c.current.toInt();
        EXPECT_EQ(ccw.value(kOrientationKey).toInt(), c.counter) << c.current.toInt();
        EXPECT_EQ(cw.value(QStringLiteral("DPIWidth")).toInt(), 72);
    }
}

TEST(Orientation, TurningJpegRewritesOnlyTheTagAndKeepsThePixels)
{
    const QByteArray original = encode(photo(320, 240), "jpeg");
    const QImage before = decodeStored(original);
    QByteArray data = original;
    // The fresh JPEG counts as orientation 1, so four quarter turns visit 6, 3 and 8 and end at 1
    // again. Each turn works on the output of the one before, so any loss would add up.
    const int clockwiseCycle[] = {6, 3, 8, 1};
    for (int expected : clockwiseCycle) {
        const std::optional<QByteArray> turned = rotatedDataWithImageDataClockwise(data, true);
        ASSERT_TRUE(turned.has_value());
        data = *turned;
        EXPECT_EQ(orientationOf(data), expected);
        // decodeStored ignores the tag, so the comparison sees the stored pixels and not the
        // turned view.
        EXPECT_EQ(decodeStored(data), before) << "decoded pixels must not change";
        EXPECT_EQ(scanData(data), scanData(original)) << "compressed scan must be carried over byte for byte";
        // The unnamed TempDir lives until the end of the full expression and so outlasts the call
        // that reads its file.
        EXPECT_EQ(typeOfImageWithUrl(testsupport::TempDir().writeFile(QStringLiteral("t.jpg"), data)),
                  QStringLiteral("jpeg"));
        // Orientations 6 and 8 are quarter turns, which swap the shown width and height; 3 and 1
        // leave them as they are.
        const bool sideways = expected == 6 || expected == 8;
        EXPECT_EQ(decodedShown(data), sideways ? QSize(240, 320) : QSize(320, 240));
    }
    // Counter-clockwise runs the same cycle backwards.
    const int counterCycle[] = {8, 3, 6, 1};
    // Carries on from the data the clockwise loop left at orientation 1, so the first step back
    // gives 8.
    for (int expected : counterCycle) {
        data = *rotatedDataWithImageDataClockwise(data, false);
        EXPECT_EQ(orientationOf(data), expected);
    }
}

TEST(Orientation, PngStaysPngAndFilesTurnLikeData)
{
    testsupport::TempDir dir;
    const QString png = dir.writeFile(QStringLiteral("a.png"), encode(photo(60, 40), "png"));
    const std::optional<QByteArray> turned = rotatedDataWithImageUrlClockwise(png, false);
    ASSERT_TRUE(turned.has_value());
    EXPECT_TRUE(turned->startsWith("\x89PNG"));
    EXPECT_EQ(orientationOf(*turned), 8);
    // The PNG is compared by its decoded pixels, since here there is no scan to compare byte for
    // byte.
    EXPECT_EQ(decodeStored(*turned), decodeStored(testsupport::readFile(png)));
}

TEST(Orientation, NothingToTurnGivesNone)
{
    // Absent data, data that is no image and a missing file all end in none, so a caller needs
    // just one check.
    EXPECT_FALSE(rotatedDataWithImageDataClockwise(std::nullopt, true).has_value());
    EXPECT_FALSE(rotatedDataWithImageDataClockwise(QByteArray("not an image"), true).has_value());
    EXPECT_FALSE(rotatedDataWithImageUrlClockwise(testsupport::homeDir() + QStringLiteral("/missing.jpg"), true));
}

TEST(Thumbnails, DecodedAtTheRequestedLongerSide)
{
    testsupport::TempDir dir;
    const QString landscape = dir.writeFile(QStringLiteral("land.jpg"), encode(photo(800, 600), "jpeg"));
    const QString turned =
        dir.writeFile(QStringLiteral("turned.jpg"), *rotatedDataWithImageUrlClockwise(landscape, true));
    const QString png = dir.writeFile(QStringLiteral("tall.png"), encode(photo(90, 300), "png"));
    struct Case
    {
        QString path;
        // Limits the longer side, whichever that is: 800 × 600 at 200 scales by 0.25 to 200 × 150,
        // and 90 × 300 at 100 scales by a third to 30 × 100. A limit above the image's own size
        // leaves it at that size.
        qreal max;
        // Whether the orientation tag is applied. The turned file stores 800 × 600 with tag 6, so
        // it gives 150 × 200 with the transform and 200 × 150 without.
        bool transform;
        QSize expected;
    } cases[] = {
        {landscape, 200, false, {200, 150}},  {landscape, 640, true, {640, 480}},
        {landscape, 1000, false, {800, 600}}, // never enlarged
        {turned, 200, true, {150, 200}},      {turned, 200, false, {200, 150}},
        {png, 100, false, {30, 100}},
    };
    for (const Case &c : cases) {
        const QImage thumb = thumbImageWithImageUrlMaxPixelSizeTransform(c.path, c.max, c.transform);
        EXPECT_EQ(thumb.size(), c.expected) << c.path.toStdString() << " " << c.max;
    }
    EXPECT_TRUE(
        thumbImageWithImageUrlMaxPixelSizeTransform(dir.filePath(QStringLiteral("none.jpg")), 100, true).isNull());
}

namespace {

// A photo carrying an embedded preview as a camera writes one, with the
// orientation tag given.
QByteArray withPreview(const QByteArray &jpeg, const QImage &preview, int orientation)
{
    const QByteArray thumbnail = testsupport::jpegBytes(preview, 85);
    // The callback refers to local variables by reference, so it must run before withExif returns.
    return testsupport::withExif(jpeg, [&](Exiv2::ExifData &exif) {
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumbnail.constData()),
                                                long(thumbnail.size()));
        // The tag is written without turning the photo or the preview, so both keep their stored
        // landscape shape.
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
    });
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct PreviewCase
{
    const char *name;
    QSize preview;
    int orientation;
};

class ThumbnailPreviewTest : public ::testing::TestWithParam<PreviewCase>
{
};

// Wide enough for the colour shifts of JPEG, narrow enough to tell the two pictures apart: the
// photo's blue (30, 60, 200) and the preview's red (255, 0, 0) differ by 225 in red and 200 in
// blue.
bool near(const QColor &colour, const QColor &wanted)
{
    return std::abs(colour.red() - wanted.red()) < 40 && std::abs(colour.green() - wanted.green()) < 40 &&
           std::abs(colour.blue() - wanted.blue()) < 40;
}

} // namespace

// A camera's embedded preview can be stale: a lossless turn, crop or edit may
// keep the old one. Here it differs from the photo in colour (red, where the
// photo is blue); whatever its size, the thumbnail shows the photo.
TEST_P(ThumbnailPreviewTest, TheThumbnailIsMadeFromThePhotoNotItsEmbeddedPreview)
{
    const PreviewCase &c = GetParam();
    const QColor blue(30, 60, 200);
    testsupport::TempDir dir;
    const QString path =
        dir.writeFile(QStringLiteral("camera.jpg"), withPreview(testsupport::jpegBytes(filled({1600, 1200}, blue)),
                                                                filled(c.preview, Qt::red), c.orientation));
    for (const bool transform : {true, false}) {
        // The photo is 1600 × 1200, so a limit of 200 gives a 200 × 150 tile, or 150 × 200 when a
        // sideways tag is applied.
        const QImage thumb = thumbImageWithImageUrlMaxPixelSizeTransform(path, 200, transform);
        const bool sideways = transform && (c.orientation == 6 || c.orientation == 8);
        ASSERT_EQ(thumb.size(), sideways ? QSize(150, 200) : QSize(200, 150)) << transform;
        // Probes near two opposite corners as well as the centre, so a preview pasted over only
        // part of the tile, or borders around it, would be noticed.
        for (const QPoint &at : {QPoint(thumb.width() / 2, thumb.height() / 2), QPoint(2, 2),
                                 QPoint(thumb.width() - 3, thumb.height() - 3)}) {
            const QColor colour = thumb.pixelColor(at);
            EXPECT_TRUE(near(colour, blue))
                << colour.name().toStdString() << " at " << at.x() << "," << at.y() << " transform " << transform;
        }
    }
}

// The preview sizes sit above, exactly at and below the 200 × 150 tile, where a shortcut through
// the preview would be most tempting. The last two add orientations 6 and 3.
INSTANTIATE_TEST_SUITE_P(Previews, ThumbnailPreviewTest,
                         ::testing::Values(PreviewCase{"CoversTheTile", {320, 240}, 1},
                                           PreviewCase{"JustTheTilesSize", {200, 150}, 1},
                                           PreviewCase{"SmallerThanTheTile", {160, 120}, 1},
                                           PreviewCase{"KeptThroughALosslessTurn", {320, 240}, 6},
                                           PreviewCase{"KeptThroughAHalfTurn", {480, 360}, 3}),
                         testsupport::CaseName());

TEST(ImageFiles, TypesAndStoredSizes)
{
    testsupport::TempDir dir;
    const QString jpeg = dir.writeFile(QStringLiteral("a.jpeg"), encode(photo(40, 30), "jpeg"));
    // Saved without an extension, so its type can be found only from the content. Qt may have no
    // GIF writer, in which case the file is empty; that is why the check below depends on the
    // supported formats.
    const QString gif = dir.writeFile(QStringLiteral("b"), encode(photo(10, 20), "gif"));
    // A misleading name: the .jpg ending must not make plain text count as an image, neither for
    // its type nor for its size.
    const QString text = dir.writeFile(QStringLiteral("c.jpg"), "plain text");
    EXPECT_EQ(typeOfImageWithUrl(jpeg), QStringLiteral("jpeg"));
    EXPECT_EQ(typeOfImageWithUrl(dir.writeFile(QStringLiteral("d.png"), encode(photo(4, 4), "png"))),
              QStringLiteral("png"));
    EXPECT_FALSE(typeOfImageWithUrl(text).has_value());
    if (QImageWriter::supportedImageFormats().contains("gif")) {
        EXPECT_EQ(typeOfImageWithUrl(gif), QStringLiteral("gif"));
    }

    using NSImageImageSize::getImageSizeWithURL;
    EXPECT_EQ(getImageSizeWithURL(jpeg), QSizeF(40, 30));
    EXPECT_EQ(getImageSizeWithURL(QUrl::fromLocalFile(jpeg)), QSizeF(40, 30));
    // A value that is neither a path nor a URL gives a zero size, just like a file that holds no
    // image.
    EXPECT_EQ(getImageSizeWithURL(42), QSizeF(0, 0));
    EXPECT_EQ(getImageSizeWithURL(text), QSizeF(0, 0));
    // The stored size: a turned photo still reports 40 × 30.
    const QString turned = dir.writeFile(QStringLiteral("e.jpg"), *rotatedDataWithImageUrlClockwise(jpeg, true));
    EXPECT_EQ(getImageSizeWithURL(turned), QSizeF(40, 30));
}

TEST(ImageFiles, ExifPixelSizeAndItsErrors)
{
    testsupport::TempDir dir;
    QByteArray withExif = encode(photo(64, 48), "jpeg");
    {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(withExif.constData()), long(withExif.size()));
        image->readMetadata();
        // The values differ on purpose from the real 64 × 48 pixels, so a result of 4000 × 3000
        // can only have been read from the EXIF tags.
        image->exifData()["Exif.Photo.PixelXDimension"] = uint32_t(4000);
        image->exifData()["Exif.Photo.PixelYDimension"] = uint32_t(3000);
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        // Reading starts at the current position, so the in-memory file is rewound first. The
        // array is then resized because the added metadata changed the length.
        io.seek(0, Exiv2::BasicIo::beg);
        withExif.resize(qsizetype(io.size()));
        io.read(reinterpret_cast<Exiv2::byte *>(withExif.data()), long(io.size()));
    }
    const QString exifFile = dir.writeFile(QStringLiteral("exif.jpg"), withExif);
    // Turning the image gives it an EXIF block that holds an orientation but no pixel dimensions,
    // the case between complete EXIF and none.
    const QString onlyOrientation =
        dir.writeFile(QStringLiteral("o.jpg"), *rotatedDataWithImageDataClockwise(encode(photo(8, 8), "jpeg"), true));
    const QString png = dir.writeFile(QStringLiteral("plain.png"), encode(photo(8, 8), "png"));
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));

    struct Case
    {
        QString path;
        QSizeF size;
        // 0 means no error. 2001 is reported when the file cannot be opened as an image and 2002
        // when it can but carries no EXIF, so a zero size alone does not tell a caller what
        // happened.
        int code;
        QString reason;
    } cases[] = {
        {exifFile, {4000, 3000}, 0, {}},
        {onlyOrientation, {0, 0}, 0, {}}, // EXIF without dimensions is no error
        {png, {0, 0}, 2002, QStringLiteral("Get EXIF failed at path : ") + QUrl::fromLocalFile(png).toString()},
        {missing,
         {0, 0},
         2001,
         QStringLiteral("Gen source ref failed at path : ") + QUrl::fromLocalFile(missing).toString()},
    };
    for (const Case &c : cases) {
        // A new object for each row, so a code left by an earlier failure cannot show up in a row
        // that expects 0.
        platform::Error error;
        EXPECT_EQ(getImageEXIFSizeFromFilePathError(c.path, &error), c.size) << c.path.toStdString();
        EXPECT_EQ(error.code(), c.code) << c.path.toStdString();
        if (c.code) {
            EXPECT_EQ(error.domain(), QStringLiteral("OTLargeImageReadEXIFError"));
            EXPECT_EQ(error.userInfo().value(QStringLiteral("reason")).toString(), c.reason);
        }
        // The error argument may be left out, and the size is the same without it.
        EXPECT_EQ(getImageEXIFSizeFromFilePathError(c.path), c.size);
    }
}

TEST(CropRectangles, CentredBandOfTheAttemptedAspect)
{
    using NSImageThumbnail::croppedRectWithOrigSizeAttemptSize;
    struct Case
    {
        // The crop is the largest rectangle of the attempted aspect that fits, centred. For 400 ×
        // 300 and 200 × 50 the factor is min(2, 6) = 2, which gives 400 × 100 at y = (300 - 100) /
        // 2 = 100. An attempt with a zero side keeps the whole image, and an empty image gives an
        // empty rectangle.
        QSizeF image, attempt;
        QRectF expected;
    } cases[] = {
        {{400, 300}, {100, 100}, {50, 0, 300, 300}}, {{300, 400}, {100, 100}, {0, 50, 300, 300}},
        {{400, 300}, {200, 50}, {0, 100, 400, 100}}, {{400, 300}, {800, 600}, {0, 0, 400, 300}},
        {{400, 300}, {0, 100}, {0, 0, 400, 300}},    {{0, 0}, {10, 10}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(croppedRectWithOrigSizeAttemptSize(c.image, c.attempt), c.expected);
}

TEST(ThumbnailFiles, WrittenAtTheAspectOfTheImage)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.jpg"));
    // Only the width is given; the height follows from the image as 100 × 300 / 400 = 75.
    ASSERT_TRUE(NSImageThumbnail::generateThumbnailWithImageWidthAtPath(photo(400, 300), 100, path));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(100, 75));

    // Green side bands outside the centre square are cut away.
    QImage banded(400, 300, QImage::Format_RGB32);
    banded.fill(Qt::blue);
    // The centre square of 400 × 300 spans columns 50 to 349. The green bands end at 39 and start
    // again at 360, so they stay clear of the crop by 10 pixels on each side.
    QPainter(&banded).fillRect(QRect(0, 0, 40, 300), Qt::green);
    QPainter(&banded).fillRect(QRect(360, 0, 40, 300), Qt::green);
    // Writes to the path used above, so the earlier thumbnail has to be replaced for the size
    // check to hold.
    ASSERT_TRUE(NSImageThumbnail::generateThumbnailWithImageWidthHeightAtPath(banded, 50, 50, path));
    const QImage square(path);
    EXPECT_EQ(square.size(), QSize(50, 50));
    for (int x : {1, 25, 48})
        EXPECT_GT(qBlue(square.pixel(x, 25)), qGreen(square.pixel(x, 25)) + 100) << x;

    // A null image and a folder that does not exist both give false, and the missing folder is not
    // created.
    EXPECT_FALSE(NSImageThumbnail::generateThumbnailWithImageWidthAtPath(QImage(), 100, path));
    EXPECT_FALSE(NSImageThumbnail::generateThumbnailWithImageWidthAtPath(
        photo(40, 30), 100, dir.filePath(QStringLiteral("no/such/folder/t.jpg"))));
}

TEST(JpegCompression, PassesStopAtTheLimitOrAfterTen)
{
    const QImage image = photo(300, 200);
    struct Case
    {
        // Ten megabytes is met by the first pass. 1 / 1048576 of a megabyte is a single byte,
        // which no JPEG can meet, so the loop runs until its cap of ten.
        double megaBytes;
        int passes;
    } cases[] = {{10.0, 1}, {1.0 / 1048576.0, 10}};
    for (const Case &c : cases) {
        int passes = 0;
        const QByteArray data = NSImageThumbnail::compressedJPEGDataUnderMegaBytes(image, c.megaBytes, &passes);
        EXPECT_EQ(passes, c.passes) << c.megaBytes;
        EXPECT_FALSE(data.isEmpty());
    }
    // The tenth pass uses 0.9^9 ≈ 0.387, no lower.
    int passes = 0;
    const QByteArray last = NSImageThumbnail::compressedJPEGDataUnderMegaBytes(image, 1e-9, &passes);
    // The first pass uses quality 0.9^0 = 1, which puts the tenth at 0.9^9. Equal bytes show that
    // the last attempt is returned even though it is still over the limit.
    EXPECT_EQ(last, NSImageCompress::imageDataWithOrigImageScale(image, std::pow(0.9, 9)));
    // This route lowers only the quality, so the pixel size stays the same, unlike the capacity
    // functions tested next.
    EXPECT_EQ(NSImageThumbnail::compressUnderMegaBytes(image, 10).size(), image.size());
}

TEST(JpegCompression, CapacityShrinksThePixelsAndAlwaysEnds)
{
    const QImage image = photo(800, 600);
    const QByteArray full = NSImageCompress::imageDataWithOrigImageScale(image, 0.7);
    // A third of what the full-size image takes at 0.7, converted to megabytes, so the limit
    // cannot be met without some shrinking.
    const double capacity = double(full.size()) / 3.0 / 1048576.0;
    const QByteArray fitted = NSImageCompress::imageDataWithOrigImageLimitingCapacity(image, capacity);
    EXPECT_LE(double(fitted.size()), capacity * 1048576.0);
    const QImage decoded = QImage::fromData(fitted, "jpeg");
    EXPECT_LT(decoded.width(), 800);
    // Width and height are whole pixels, so the 4:3 ratio holds only approximately after scaling.
    EXPECT_NEAR(double(decoded.width()) / decoded.height(), 800.0 / 600.0, 0.05);
    // A capacity nothing can meet ends at one pixel instead of looping.
    const QImage smallest = NSImageCompress::imageWithOrigImageLimitingCapacity(image, 0);
    EXPECT_EQ(smallest.size(), QSize(1, 1));
    EXPECT_EQ(image.size(), QSize(800, 600)) << "the source is never changed";
}

TEST(Resizing, ContentModesAndUnsupportedModes)
{
    using namespace NSImageCompress;
    const QImage image = photo(400, 200);
    struct Case
    {
        // Fit takes the smaller of the two factors and fill the larger. For 400 × 200 into 100 ×
        // 100 these are 0.25 and 0.5, giving 100 × 50 and 200 × 100; fill overshoots the bounds
        // and is not cropped to them.
        int mode;
        QSizeF bounds;
        QSize expected;
    } cases[] = {
        {kContentModeFit, {100, 100}, {100, 50}},
        {kContentModeFill, {100, 100}, {200, 100}},
        {kContentModeFit, {400, 200}, {400, 200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resizedImageWithContentModeBoundsInterpolationQuality(image, c.mode, c.bounds, 0).size(), c.expected);
    for (int mode : {0, 3}) {
        try {
            resizedImageWithContentModeBoundsInterpolationQuality(image, mode, {10, 10}, 0);
            // Reached only if the call returns normally, which would mean that an unsupported mode
            // was accepted.
            ADD_FAILURE() << "mode " << mode;
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(std::string(e.what()), "Unsupported content placement: " + std::to_string(mode));
        }
    }
    // Fractional sizes are rounded up: 33.2 becomes 34, where rounding to the nearest would give
    // 33.
    EXPECT_EQ(resizedImageInterpolationQuality(image, QSizeF(33.2, 10.5), 3).size(), QSize(34, 11));
    EXPECT_TRUE(resizedImageInterpolationQuality(QImage(), QSizeF(10, 10), 0).isNull());
}

#pragma GCC diagnostic pop
