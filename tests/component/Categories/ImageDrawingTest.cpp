// Generated images: tinting, template drawing with gradient and shadows,
// fit/fill/gravity crops, nine-part stretching, kept file bytes, text images
// and QR codes that decode back to their text.
#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+QRCode.h"
#include "Categories/NSImage+Resize.h"
#include "Categories/NSImage+TextImage.h"
#include "support/TestSupport.h"

#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace NSImageDrawing;
using namespace NSImageResize;

namespace {

// Bands of solid colour across (vertical == false: left to right) or down the image.
QImage bands(int w, int h, std::initializer_list<std::pair<int, QColor>> parts, bool vertical)
{
    // The image starts uninitialised and is never cleared, so the band lengths must add up to the
    // full width or height; otherwise the remaining pixels are undefined.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    int at = 0;
    // Each band begins where the one before it ended, with at holding the running sum of lengths.
    for (const auto &[length, color] : parts) {
        p.fillRect(vertical ? QRect(0, at, w, length) : QRect(at, 0, length, h), color);
        at += length;
    }
    return image;
}

// Compares alpha as well as the three colours, so a transparent pixel does not pass for an opaque
// one. The tolerance leaves room for rounding when images are resampled.
bool near(QRgb a, QColor b, int tolerance = 12)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance && std::abs(qAlpha(a) - b.alpha()) <= tolerance;
}

} // namespace

TEST(FitSizes, TallAndSquareTakeTheHeightWideTakesTheWidth)
{
    struct Case
    {
        // One side decides the scale and the other may overshoot the target. 200 × 100 into 100 ×
        // 20 takes the width, factor 0.5, and gives 100 × 50, taller than asked; 60 × 60 into 80 ×
        // 40 takes the height and gives 40 × 40. A zero side gives a zero size instead of a
        // division by zero.
        QSizeF size, target, expected;
    } cases[] = {
        {{200, 100}, {100, 20}, {100, 50}},
        {{100, 200}, {40, 100}, {50, 100}},
        {{60, 60}, {80, 40}, {40, 40}},
        {{0, 100}, {80, 40}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scaledSizeToFitSize(c.size, c.target), c.expected);
}

TEST(FitImages, ScaledToFitOnWhiteAndProportionalScaling)
{
    const QImage red = bands(200, 100, {{200, Qt::red}}, false);
    // 200 × 100 shrinks to 100 × 50 and sits centred in rows 25 to 74. Rows 10 and 90 therefore
    // show the white ground, rows 30 and 70 the picture.
    const QImage fitted = scaledImageToFitSize(red, QSizeF(100, 100));
    ASSERT_EQ(fitted.size(), QSize(100, 100));
    EXPECT_TRUE(near(fitted.pixel(50, 10), Qt::white));
    EXPECT_TRUE(near(fitted.pixel(50, 30), Qt::red));
    EXPECT_TRUE(near(fitted.pixel(50, 70), Qt::red));
    EXPECT_TRUE(near(fitted.pixel(50, 90), Qt::white));

    const QImage wide = bands(400, 200, {{400, Qt::blue}}, false);
    // The shorter side is what reaches 100 here: 400 × 200 becomes 200 × 100. Asking for 300, more
    // than the shorter side has, gives a 300 square with white above the picture instead.
    EXPECT_EQ(imageByScalingProportionallyWithMaxSideLength(wide, 100).size(), QSize(200, 100));
    const QImage square = imageByScalingProportionallyWithMaxSideLength(wide, 300);
    EXPECT_EQ(square.size(), QSize(300, 300));
    EXPECT_TRUE(near(square.pixel(150, 10), Qt::white));
    // Equal cache keys mean the very same pixel data came back, so a limit of zero neither scales
    // nor copies.
    EXPECT_EQ(imageByScalingProportionallyWithMaxSideLength(wide, 0).cacheKey(), wide.cacheKey());
    EXPECT_EQ(stretchableImageWithSize(wide, QSizeF(40, 90)).size(), QSize(40, 90));
}

TEST(Crops, MethodsKeepTheirBand)
{
    const QImage tall = bands(100, 400, {{200, Qt::red}, {200, Qt::blue}}, true);
    const QImage wide = bands(400, 100, {{200, Qt::red}, {200, Qt::blue}}, false);
    struct Case
    {
        const char *what;
        QImage image;
        int method;
        QColor expected;
    } cases[] = {
        {"tall, start keeps the top", tall, ResizeCropStart, Qt::red},
        {"tall, end keeps the bottom", tall, ResizeCropEnd, Qt::blue},
        {"wide, start keeps the left", wide, ResizeCropStart, Qt::red},
        {"wide, end keeps the right", wide, ResizeCropEnd, Qt::blue},
    };
    for (const Case &c : cases) {
        // Both images already match the target on their short side, so the crop takes 100 of the
        // 400 pixels along the long side. Start covers 0 to 99 and end covers 300 to 399, each
        // well inside one 200-pixel band, which is why three spread probes must agree.
        const QImage out = imageToFitSizeMethod(c.image, QSizeF(100, 100), c.method);
        ASSERT_EQ(out.size(), QSize(100, 100)) << c.what;
        for (QPoint p : {QPoint(5, 5), QPoint(50, 50), QPoint(94, 94)})
            EXPECT_TRUE(near(out.pixel(p), c.expected)) << c.what << " at " << p.x() << "," << p.y();
    }
}

TEST(Crops, CentredCropAndScaledFit)
{
    const QImage image = bands(400, 200, {{100, Qt::green}, {200, Qt::blue}, {100, Qt::red}}, false);
    // At half size the image is 200 × 100, and the middle 100 columns come from source columns 100
    // to 299, exactly the blue band. Probes at 1 and 98 would turn green or red if the crop were
    // shifted by a few pixels.
    const QImage cropped = imageCroppedToFitSize(image, QSizeF(100, 100));
    for (int x : {1, 50, 98})
        EXPECT_TRUE(near(cropped.pixel(x, 50), Qt::blue)) << x;

    // Nothing is cut off here: the whole image becomes 100 × 50 in rows 25 to 74, and the rest of
    // the square stays transparent. The bands shrink to columns 0 to 24, 25 to 74 and 75 to 99.
    const QImage scaled = imageScaledToFitSize(image, QSizeF(100, 100));
    EXPECT_EQ(qAlpha(scaled.pixel(50, 20)), 0); // above the band
    EXPECT_TRUE(near(scaled.pixel(10, 50), Qt::green));
    EXPECT_TRUE(near(scaled.pixel(50, 50), Qt::blue));
    EXPECT_TRUE(near(scaled.pixel(90, 50), Qt::red));
    EXPECT_EQ(qAlpha(scaled.pixel(50, 80)), 0); // below it

    // 300 × 200: a 200 square from x = 50.
    const QImage square = squareImage(bands(300, 200, {{50, Qt::green}, {200, Qt::blue}, {50, Qt::red}}, false));
    ASSERT_EQ(square.size(), QSize(200, 200));
    // Columns 0 and 199 map to source columns 50 and 249, the first and last of the blue band, so
    // a crop off by more than a slight blur shows at one end.
    for (int x : {0, 100, 199})
        EXPECT_TRUE(near(square.pixel(x, 100), Qt::blue)) << x;
}

TEST(Crops, GravityRectangleCentresAndClamps)
{
    // Red encodes the column, so the result shows where the crop was taken.
    QImage ramp(400, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            ramp.setPixel(x, y, qRgb(x * 255 / 399, 0, 0));
    // Turns the red value of the first pixel back into a source column. Both integer divisions
    // round down: column 100 is stored as 63 and read back as 98, hence the tolerance of 2.
    auto firstColumn = [&](const QRectF &gravity) {
        return qRed(squareImageWithCenterRect(ramp, gravity).pixel(0, 100)) * 399 / 255;
    };
    // The square is as high as the image, 200, so only its column can move. The rectangle's centre
    // is at 200, which puts the left edge at 200 - 100 = 100.
    EXPECT_NEAR(firstColumn(QRectF(190, 50, 20, 20)), 100, 2); // centred on the face
    // Centre 387.5 would start the square at 287.5, but it must end by column 400, so it starts at
    // 200. In the next case centre 10 would start at -90 and is raised to 0.
    EXPECT_NEAR(firstColumn(QRectF(380, 50, 15, 15)), 200, 2); // clamped to the right edge
    EXPECT_NEAR(firstColumn(QRectF(5, 50, 10, 10)), 0, 2);     // clamped to the left edge
    EXPECT_NEAR(firstColumn(QRectF()), 100, 2);                // none: centred
}

TEST(Crops, CutOutUsesBottomLeftGeometry)
{
    const QImage image = bands(100, 100, {{50, Qt::red}, {50, Qt::blue}}, true);
    // Here y counts up from the bottom edge, unlike Qt's rows. A rectangle at y = 0 with height 50
    // starts at row 100 - 0 - 50 = 50, the blue half; y = 50 starts at row 0, the red one.
    const QImage bottom = croppedImageFromRect(image, QRectF(0, 0, 100, 50));
    ASSERT_EQ(bottom.size(), QSize(100, 50));
    EXPECT_TRUE(near(bottom.pixel(50, 25), Qt::blue));
    EXPECT_TRUE(near(croppedImageFromRect(image, QRectF(0, 50, 100, 50)).pixel(50, 25), Qt::red));
}

TEST(Stretching, NinePartKeepsCornersAndStretchesTheRest)
{
    // 30 × 30: 10-pixel red corners, green edges, a blue centre.
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    {
        // The enclosing block ends the painter, so the drawing is complete before the image is
        // handed on.
        QPainter p(&image);
        p.fillRect(QRect(10, 10, 10, 10), Qt::blue);
        for (QPoint corner : {QPoint(0, 0), QPoint(20, 0), QPoint(0, 20), QPoint(20, 20)})
            p.fillRect(QRect(corner, QSize(10, 10)), Qt::red);
    }
    // Covers stretching both ways, the natural size, and a height of 25 that is less than the
    // source's 30. In the last case the two 10-pixel insets leave only 5 rows for the middle.
    for (QSizeF target : {QSizeF(100, 60), QSizeF(30, 30), QSizeF(200, 25)}) {
        const QImage out = stretchableImageWithSizeEdgeInsets(image, target, QMarginsF(10, 10, 10, 10));
        const int w = int(target.width()), h = int(target.height());
        ASSERT_EQ(out.size(), QSize(w, h));
        // (9, 9) and (w - 10, h - 10) are the innermost pixels of their corners. They stay pure
        // red only if corners are copied at their own size and do not blend with the stretched
        // edges.
        for (QPoint p : {QPoint(1, 1), QPoint(9, 9), QPoint(w - 2, 1), QPoint(w - 10, h - 10), QPoint(1, h - 2)})
            EXPECT_TRUE(near(out.pixel(p), Qt::red)) << w << "x" << h << " corner " << p.x() << "," << p.y();
        if (w > 20) {
            EXPECT_TRUE(near(out.pixel(w / 2, 2), Qt::green)) << "top edge";
            // Column 11 lies just past the 10-pixel corner, so red bleeding over the seam would
            // show here.
            EXPECT_TRUE(near(out.pixel(11, 2), Qt::green)) << "top edge starts after the corner";
        }
        EXPECT_TRUE(near(out.pixel(w / 2, h / 2), Qt::blue)) << "centre";
    }
    // Zero insets: the whole image through the centre piece.
    const QImage whole = stretchableImageWithSizeEdgeInsets(image, QSizeF(60, 60), QMarginsF());
    // 30 pixels become 60, a factor of 2, so (30, 30) comes from the blue centre at (15, 15) and
    // (2, 2) from the red corner at (1, 1).
    EXPECT_TRUE(near(whole.pixel(30, 30), Qt::blue));
    EXPECT_TRUE(near(whole.pixel(2, 2), Qt::red));
}

TEST(Tinting, ColourFollowsTheShapesAlpha)
{
    QImage shape(20, 20, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    // Ten opaque columns, five at half alpha and five left clear give one probe for each kind of
    // alpha. The unnamed painter ends with its statement, before the next one opens on the same
    // image.
    QPainter(&shape).fillRect(QRect(0, 0, 10, 20), QColor(0, 0, 0, 255));
    QPainter(&shape).fillRect(QRect(10, 0, 5, 20), QColor(0, 0, 0, 128));
    const QImage tinted = tintedImageWithColorWithSize(shape, QColor(0, 200, 0), QSizeF(20, 20));
    // The shape is black, so an exact green shows that its own colour contributes nothing. Only
    // the half-transparent probe below needs a tolerance.
    EXPECT_EQ(tinted.pixel(2, 10), qRgba(0, 200, 0, 255));
    EXPECT_NEAR(qAlpha(tinted.pixel(12, 10)), 128, 2);
    EXPECT_EQ(qAlpha(tinted.pixel(18, 10)), 0);
}

TEST(TemplateDrawing, GradientInsideDropShadowOutsideInnerShadowWithin)
{
    QImage shape(20, 20, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::black); // the template's colour is never drawn
    // Only the colour stops are set. The drawing call has to lay the gradient from top to bottom
    // of the target rectangle, which the red and blue checks below confirm.
    QLinearGradient gradient;
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    ZVShadow drop;
    // Offsets use an upward y axis, so a negative height moves the shadow down. The shape fills
    // rows 20 to 39 and its shadow reaches about row 43, which makes row 42 dark while row 17
    // stays white.
    drop.shadowOffset = QSizeF(0, -4); // down
    drop.shadowBlurRadius = 2;
    drop.shadowColor = Qt::black;

    QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        drawInRectWithGradientDropShadowInnerShadowRespectFlipped(p, shape, QRectF(20, 20, 20, 20), gradient, drop,
                                                                  std::nullopt);
    }
    EXPECT_GT(qRed(canvas.pixel(30, 21)), 200) << "gradient starts at the top";
    EXPECT_GT(qBlue(canvas.pixel(30, 38)), 200) << "and ends at the bottom";
    EXPECT_LT(qRed(canvas.pixel(30, 38)), 60);
    EXPECT_LT(qGray(canvas.pixel(30, 42)), 200) << "the drop shadow falls below";
    EXPECT_EQ(canvas.pixel(30, 17), qRgb(255, 255, 255)) << "nothing above";

    ZVShadow inner;
    inner.shadowOffset = QSizeF(0, -4);
    // Without blur the shadow has a hard edge, so the checks can ask for exact colours. Shifted
    // down by 4, it leaves rows 20 to 23 black; row 21 lies inside that strip and row 30 beyond
    // it.
    inner.shadowBlurRadius = 0;
    inner.shadowColor = Qt::black;
    QImage innerCanvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    innerCanvas.fill(Qt::white);
    {
        QPainter p(&innerCanvas);
        // A gradient from white to white on a white canvas means that any dark pixel can only come
        // from the inner shadow.
        drawInRectWithGradientDropShadowInnerShadowRespectFlipped(
            p, shape, QRectF(20, 20, 20, 20), NSGradientTandemoTheme::darkColorLightColor(Qt::white, Qt::white),
            std::nullopt, inner);
    }
    EXPECT_EQ(innerCanvas.pixel(30, 21), qRgb(0, 0, 0)) << "inner shadow along the top inside";
    EXPECT_EQ(innerCanvas.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(innerCanvas.pixel(30, 18), qRgb(255, 255, 255)) << "not outside the shape";
}

TEST(EncodedData, JpegPngAndKeptBytes)
{
    QImage image = bands(10, 10, {{10, Qt::red}}, false);
    // FF D8 is the marker that opens each JPEG file; 89 followed by PNG begins the PNG signature.
    EXPECT_TRUE(jpegData(image).startsWith("\xFF\xD8"));
    EXPECT_TRUE(pngData(image).startsWith("\x89PNG"));
    EXPECT_TRUE(jpegData(QImage()).isEmpty());

    // Before anything is stored the answer is none; the image is not encoded on demand to fill the
    // gap.
    EXPECT_FALSE(originalData(image).has_value());
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    const QByteArray bytes("\x00\x01\xFE\xFF raw", 8);
    setOriginalData(image, bytes);
    EXPECT_EQ(originalData(image), bytes);
    setOriginalData(image, std::nullopt);
    EXPECT_EQ(originalData(image), bytes) << "none keeps the earlier value";
    // The kept bytes travel with a copy of the image, not just with the variable they were set on.
    const QImage copy = image;
    EXPECT_EQ(originalData(copy), bytes);
}

TEST(TextImages, ReadableTextOnWhite)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("mark.jpg"));
    ASSERT_TRUE(
        NSImageTextImage::generateImageWithTextWidthHeightCompressAtPath(QStringLiteral("AB"), 50, 50, false, path));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(50, 50));
    // JPEG has no alpha channel, so a ground that was never painted would not come out white.
    EXPECT_GT(qGray(image.pixel(1, 48)), 240) << "white ground, not black";
    // Counts clearly dark pixels in the upper and lower 25 rows separately. The threshold of 100
    // ignores the grey fringes that smoothing and JPEG compression leave around the letters.
    int darkTop = 0, darkBottom = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                (y < 25 ? darkTop : darkBottom)++;
    EXPECT_GT(darkTop, 10) << "text drawn from the top";
    EXPECT_EQ(darkBottom, 0);
    EXPECT_TRUE(NSImageTextImage::generateImageWithTextWidthHeightCompressAtPath(
        QStringLiteral("AB"), 50, 50, true, dir.filePath(QStringLiteral("small.jpg"))));
    // The folder named in this path does not exist, and the writer reports false instead of
    // creating it.
    EXPECT_FALSE(NSImageTextImage::generateImageWithTextWidthHeightCompressAtPath(
        QStringLiteral("AB"), 50, 50, false, dir.filePath(QStringLiteral("none/x.jpg"))));
}

namespace {

// Decodes a code shown on a white page, as the pairing screen shows it.
QString decodeQR(const QImage &code)
{
    // Leaves 20 white pixels on each side, the quiet zone a reader needs to find the code's edges.
    QImage page(code.width() + 40, code.height() + 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The temporary painter is finished at the end of this statement, so the page is complete when
    // it is saved.
    QPainter(&page).drawImage(20, 20, code);
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.png"));
    page.save(path);
    QProcess zbar;
    // Binary mode hands back the encoded bytes as they are (UTF-8 here).
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    if (!zbar.waitForFinished(30000))
        return QString();
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    // Removes at most one newline, so a text that itself ends in a newline may not compare equal
    // after decoding.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

TEST(QRCodes, DecodeBackToTheirTextAtHardEdgedSizes)
{
    // The decoder is an external tool, so its absence skips the test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct Case
    {
        // The texts run from 7 characters to 220, so the codes differ in module count and in
        // pixels per module. The last one has characters outside Latin-1 and checks that UTF-8
        // survives the round trip.
        QString text;
        qreal size;
    } cases[] = {
        {QStringLiteral("http://192.168.1.23:52013/pair?id=ABCD"), 160},
        {QStringLiteral("Tandemo"), 100},
        {QStringLiteral("https://example.com/") + QString(200, QLatin1Char('x')), 160},
        {QStringLiteral("Tandemo \u624b\u673a"), 160},
    };
    for (const Case &c : cases) {
        const QImage code = NSImageQRCode::codeImageWithStringSize(c.text, c.size);
        ASSERT_FALSE(code.isNull()) << c.text.toStdString();
        EXPECT_LE(code.width(), int(c.size));
        EXPECT_EQ(code.width(), code.height());
        // The unscaled code gives the module count from which the expected width is worked out.
        // Size divided by that count is often a fraction, and multiplying back can land just under
        // the size, where truncation costs a pixel; the width is therefore only bounded by the
        // size above.
        const QImage modules = NSImageQRCode::createQRForString(c.text);
        EXPECT_EQ(code.width(), int(modules.width() * (c.size / modules.width()))) << "truncated, never rounded up";
        bool onlyBlackAndWhite = true;
        for (int y = 0; y < code.height(); ++y)
            for (int x = 0; x < code.width(); ++x) {
                // Smoothing between a black and a white module would leave a grey strictly between
                // 0 and 255.
                const int g = qGray(code.pixel(x, y));
                onlyBlackAndWhite = onlyBlackAndWhite && (g == 0 || g == 255);
            }
        EXPECT_TRUE(onlyBlackAndWhite) << "modules are drawn without interpolation";
        EXPECT_EQ(decodeQR(code), c.text);
    }
}

TEST(QRCodes, IconInTheMiddleStillDecodes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    // The icon spans 24 of about 160 pixels, some 2 percent of the area. The modules it hides must
    // be recovered by the code's error correction for the text to decode.
    QImage icon(24, 24, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(0, 120, 255));
    const QString text = QStringLiteral("http://10.0.0.2:4000/");
    const QImage code = NSImageQRCode::codeImageWithStringSizeIconIconSize(text, 160, icon, 24);
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.pixel(code.width() / 2, code.height() / 2), qRgb(0, 120, 255));
    EXPECT_EQ(decodeQR(code), text);
}

TEST(QRCodes, TextBeyondCapacityGivesNoImage)
{
    // Even the largest QR code holds 2953 bytes, so 3000 lower-case letters cannot fit, and the
    // caller gets a null image to test for.
    EXPECT_TRUE(NSImageQRCode::codeImageWithStringSize(QString(3000, QLatin1Char('z')), 160).isNull());
    EXPECT_TRUE(NSImageQRCode::createNonInterpolatedUIImageFormCIImage(QImage(), 160).isNull());
}
