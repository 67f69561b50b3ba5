// Text measurement and drawing: heights summed from the lines' typographic
// bounds and rounded up once, the fixed drawing layout, link texts, the shadow
// rectangles and the blur behind shadows.
#include "Categories/NSAttributedString+Drawing.h"
#include "Categories/NSAttributedString+Geometrics.h"
#include "Categories/NSAttributedString+Hyperlink.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"
#include "Categories/NSSearchField+VTExtension.h"
#include "Categories/NSShadow+VTExtension.h"
#include "Categories/NSString+Drawing.h"
#include "Categories/NSString+Geometrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The one font for measuring, drawing and the reference images; expected values come from its
// metrics, so they hold whatever font the machine supplies.
QFont dataFont()
{
    return NSFontTypography::zorviaDataFont();
}

// Wraps a font as the attribute map that attributed text and the drawing calls take.
QVariantMap fontAttributes(const QFont &font)
{
    return {{NSFontAttributeName, QVariant::fromValue(font)}};
}

// Height of one line, with the leading that QFontMetricsF::height() leaves out. It stays
// fractional so that callers can multiply first and round afterwards.
qreal lineHeight(const QFont &font)
{
    const QFontMetricsF m(font);
    return m.ascent() + m.descent() + m.leading();
}

// A new QImage holds undefined pixels, so the fill is needed before images can be compared or
// searched for ink.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Rows that hold any non-white pixel.
int lowestInkedRow(const QImage &image)
{
    // Goes from the bottom up, so the first hit is the lowest row; a blank image gives -1.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return y;
    return -1;
}

} // namespace

TEST(TextMeasurement, EmptyTextMeasuresZeroWithNoLines)
{
    // Starts at a value that is not the answer, so a 0 afterwards proves that the call wrote it.
    qint32 lines = 7;
    EXPECT_EQ(NSAttributedStringGeometrics::sizeForWidthHeightLine(ZVAttributedString(), 100, 100, &lines),
              QSizeF(0, 0));
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(NSAttributedStringGeometrics::lineForWidth(ZVAttributedString(), 100), 0);
    EXPECT_EQ(NSStringGeometrics::heightForWidthFont(QString(), 100, dataFont()), 0.0f);
}

// Texts with hard line breaks have a known line count, so the height can be computed here and
// compared exactly.
TEST(TextMeasurement, HeightIsTheRoundedSumOfLineHeightsAtTheGivenWidth)
{
    const QFont font = dataFont();
    // Kept unrounded: if a line were 12.4 high, ten lines must give 124, whereas rounding each
    // line would give 130.
    const qreal one = lineHeight(font);
    struct Case
    {
        QString text;
        int lines;
    } cases[] = {
        {QStringLiteral("Tandemo"), 1},
        {QStringLiteral("first\nsecond"), 2},
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), 10},
    };
    for (const Case &c : cases) {
        qint32 lines = 0;
        // The height argument (20) never limits the measurement.
        const QSizeF size = NSAttributedStringGeometrics::sizeForWidthHeightLine(
            ZVAttributedString(c.text, fontAttributes(font)), 300, 20, &lines);
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
        EXPECT_EQ(size.width(), 300.0) << "the width given, not the text's own";
        // Rounded once over the total, not per line.
        EXPECT_EQ(size.height(), std::ceil(one * c.lines)) << c.text.toStdString();
        // The plain-text function must agree with the attributed one; it returns float, hence the
        // cast.
        EXPECT_EQ(NSStringGeometrics::heightForWidthFont(c.text, 300, font), float(std::ceil(one * c.lines)));
    }
}

// Compares the same text at a generous and a tight width, with no hard breaks in it.
TEST(TextMeasurement, WrappingFollowsTheWidth)
{
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const ZVAttributedString attributed(text, fontAttributes(dataFont()));
    const qint32 wide = NSAttributedStringGeometrics::lineForWidth(attributed, 2000);
    const qint32 narrow = NSAttributedStringGeometrics::lineForWidth(attributed, 80);
    EXPECT_EQ(wide, 1);
    // A loose bound, because the exact number of lines depends on the font.
    EXPECT_GT(narrow, 3);
    qint32 counted = 0;
    // The line count returned beside the height must be the one that lineForWidth gives for the
    // same width.
    const float height = NSAttributedStringGeometrics::heightForWidthLine(attributed, 80, &counted);
    EXPECT_EQ(counted, narrow);
    EXPECT_EQ(height, float(std::ceil(lineHeight(dataFont()) * narrow)));
}

// Having no font is a valid input and measures as zero, even for text that is not empty.
TEST(TextMeasurement, MissingFontGivesZeroSize)
{
    EXPECT_EQ(NSStringGeometrics::sizeForWidthHeightFont(QStringLiteral("x"), 100, 100, std::nullopt), QSizeF(0, 0));
    EXPECT_EQ(NSStringGeometrics::heightForWidthFont(QStringLiteral("x"), 100, std::nullopt), 0.0f);
}

TEST(TextMeasurement, WidthForHeightIsTheNaturalWidth)
{
    const QString text = QStringLiteral("Wi-Fi connection");
    const float width = NSStringGeometrics::widthForHeightFont(text, 20, dataFont());
    // The text's advance on one line, rounded up so that the last letter is not cut off.
    EXPECT_EQ(width, float(std::ceil(QFontMetricsF(dataFont()).horizontalAdvance(text))));
    EXPECT_EQ(NSStringGeometrics::widthForHeightFont(QString(), 20, dataFont()), 0.0f);
}

// Draws the same text with two option values and compares the images, then looks at where the ink
// ends.
TEST(TextDrawing, OptionsDoNotChangeTheLayoutAndLinesStopAtTheRectangle)
{
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen");
    const QVariantMap attributes = fontAttributes(dataFont());
    const qreal one = lineHeight(dataFont());
    // Rounded down, so the rectangle can be a fraction of a pixel short of two lines; two must
    // still be drawn.
    const QRectF rect(0, 0, 90, std::floor(one * 2));
    QImage withTwo = blank(100, 200);
    QImage with35 = blank(100, 200);
    {
        // The painter has its own scope so that it has finished before the image is read.
        QPainter p(&withTwo);
        NSStringDrawing::zvDrawWithRectOptionsAttributes(text, p, rect, 2, attributes);
    }
    {
        QPainter p(&with35);
        NSStringDrawing::zvDrawWithRectOptionsAttributes(text, p, rect, 35, attributes);
    }
    // Compares whole images, so a shift of a single pixel would fail.
    EXPECT_EQ(withTwo, with35);
    // Only the two lines that fit are drawn, however long the text.
    const int lowest = lowestInkedRow(withTwo);
    // Ink below the first line's height shows that a second line was drawn.
    EXPECT_GT(lowest, int(one));
    // One pixel of slack is left for the rounding of the rectangle; a third line would go well
    // past it.
    EXPECT_LE(lowest, int(rect.bottom()) + 1);
}

TEST(TextDrawing, LastVisibleLineEndsWithAnEllipsis)
{
    const QFont font = dataFont();
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    // Room for one line only, which makes the first line also the last visible one.
    const QRectF rect(0, 0, 80, lineHeight(font) + 1);
    QImage drawn = blank(100, 40);
    {
        QPainter p(&drawn);
        NSStringDrawing::zvDrawWithRectOptionsAttributes(text, p, rect, 2, fontAttributes(font));
    }
    // The whole text is shortened, not just the words that would wrap onto the first line, so the
    // last visible line has to carry on with the remaining text.
    const QString expected = QFontMetricsF(font).elidedText(text, Qt::ElideRight, 80);
    // Makes sure the text really was shortened; otherwise the comparison would say nothing about
    // the ellipsis.
    ASSERT_TRUE(expected.endsWith(QChar(0x2026)));
    QImage reference = blank(100, 40);
    {
        QPainter p(&reference);
        p.setFont(font);
        p.setPen(Qt::black);
        // A point given to drawText is the baseline, so the ascent puts the top of the line at 0.
        p.drawText(QPointF(0, QFontMetricsF(font).ascent()), expected);
    }
    EXPECT_EQ(drawn, reference);
}

// Finds the drawn pixels and judges their colour and their middle, with no need to know the letter
// shapes.
TEST(TextDrawing, ColourAndCentringComeFromTheAttributes)
{
    ZVParagraphStyle centred = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
    EXPECT_FALSE(centred.allowsDefaultTighteningForTruncation);
    centred.alignment = Qt::AlignHCenter;
    QVariantMap attributes = fontAttributes(dataFont());
    attributes.insert(NSForegroundColorAttributeName, QVariant::fromValue(QColor(Qt::red)));
    attributes.insert(NSParagraphStyleAttributeName, QVariant::fromValue(centred));
    QImage image = blank(200, 30);
    {
        QPainter p(&image);
        NSStringDrawing::zvDrawWithRectOptionsAttributes(QStringLiteral("II"), p, QRectF(0, 0, 200, 30), 35,
                                                         attributes);
    }
    // Start values outside the image: the first inked pixel replaces both, and maxX stays -1 if
    // nothing was drawn.
    int minX = 200, maxX = -1;
    bool reddish = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb px = image.pixel(x, y);
            if (px == qRgb(255, 255, 255))
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            // One strongly red pixel is enough, as smoothed edges mix with white and come out
            // paler.
            reddish = reddish || (qRed(px) > 200 && qGreen(px) < 100);
        }
    // Without ink the middle would be computed from the start values, so the test stops here.
    ASSERT_GE(maxX, 0);
    EXPECT_TRUE(reddish);
    // Ink from 96 to 103, for example, has its middle at 99.5. The tolerance covers the blank
    // space beside the letters.
    EXPECT_NEAR((minX + maxX) / 2.0, 100.0, 3.0);
}

TEST(TextDrawing, MiddleTruncationKeepsBothEnds)
{
    ZVParagraphStyle style;
    // Overrides the ellipsis at the end that the previous truncation test gets without a paragraph
    // style.
    style.lineBreakMode = ZVParagraphStyle::ByTruncatingMiddle;
    QVariantMap attributes = fontAttributes(dataFont());
    attributes.insert(NSParagraphStyleAttributeName, QVariant::fromValue(style));
    const QString text = QStringLiteral("AVERYLONGEXTENSIONNAME");
    QImage drawn = blank(60, 20);
    {
        QPainter p(&drawn);
        NSStringDrawing::zvDrawWithRectOptionsAttributes(text, p, QRectF(0, 0, 60, 20), 35, attributes);
    }
    // Built by Qt itself with the same font, width and baseline, so the two images can be compared
    // exactly.
    QImage reference = blank(60, 20);
    {
        QPainter p(&reference);
        p.setFont(dataFont());
        p.setPen(Qt::black);
        p.drawText(QPointF(0, QFontMetricsF(dataFont()).ascent()),
                   QFontMetricsF(dataFont()).elidedText(text, Qt::ElideMiddle, 60));
    }
    EXPECT_EQ(drawn, reference);
}

TEST(Hyperlinks, LinkAndUnderlineCoverTheWholeText)
{
    using namespace NSAttributedStringHyperlink;
    const ZVAttributedString linked = hyperlinkFromattributedStringWithURL(
        ZVAttributedString(QStringLiteral("Terms")), QUrl(QStringLiteral("https://example.com/terms")));
    // A single run means no part of the text was left without the link; the assertion also
    // protects first() on the next line.
    ASSERT_EQ(linked.runs().size(), 1);
    EXPECT_EQ(linked.runs().first().length, 5);
    // Index 4 is the last letter of Terms.
    EXPECT_EQ(linked.attributesAtIndex(4).value(NSLinkAttributeName).toUrl(),
              QUrl(QStringLiteral("https://example.com/terms")));
    EXPECT_EQ(linked.attributesAtIndex(0).value(NSUnderlineStyleAttributeName).toInt(), 1);

    // Without a URL the text still becomes a link, with # as its target.
    const ZVAttributedString noUrl =
        hyperlinkFromattributedStringWithURL(ZVAttributedString(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(noUrl.attributesAtIndex(0).value(NSLinkAttributeName).toUrl(), QUrl(QStringLiteral("#")));
    // Missing text gives an empty result instead of an error.
    EXPECT_TRUE(hyperlinkFromattributedStringWithURL(std::nullopt, std::nullopt).isEmpty());
}

// The two sets differ in colour only; size and centring are the same.
TEST(Hyperlinks, TitleAttributeSets)
{
    using namespace NSAttributedStringHyperlink;
    const struct
    {
        QVariantMap set;
        const char *hex;
    } cases[] = {{titleNormalAttrDict(), "#5C85E5"}, {titleHightlightAttrDict(), "#4972D2"}};
    for (const auto &c : cases) {
        // The three entries are size, colour and paragraph style. A font is not among them, so the
        // size has its own attribute.
        EXPECT_EQ(c.set.size(), 3);
        EXPECT_FALSE(c.set.contains(NSFontAttributeName));
        EXPECT_EQ(c.set.value(NSFontSizeAttribute).toInt(), 14);
        EXPECT_EQ(NSColorVTExtension::hexColor(c.set.value(NSForegroundColorAttributeName).value<QColor>()),
                  QString::fromLatin1(c.hex));
        EXPECT_EQ(c.set.value(NSParagraphStyleAttributeName).value<ZVParagraphStyle>().alignment, Qt::AlignHCenter);
    }
}

// The blur of 3 widens the rectangle on each side to (-3, -3, 106, 26), then the offset (2, -4)
// moves it to (-1, -7). Flipping reverses the vertical offset only, so y is -3 + 4 = 1. The
// rectangle for the inner shadow moves the opposite way: x is -3 - 2 = -5, and the two y values
// change places.
TEST(Shadows, ShadowedAndInnerCastRectangles)
{
    ZVShadow shadow;
    shadow.shadowBlurRadius = 3;
    shadow.shadowOffset = QSizeF(2, -4);
    const QRectF rect(0, 0, 100, 20);
    EXPECT_EQ(NSShadowVTExtension::shadowedRectFlipped(shadow, rect, false), QRectF(-1, -7, 106, 26));
    EXPECT_EQ(NSShadowVTExtension::shadowedRectFlipped(shadow, rect, true), QRectF(-1, 1, 106, 26));
    EXPECT_EQ(NSShadowVTExtension::rectToCastInnerShadowFlipped(shadow, rect, false), QRectF(-5, 1, 106, 26));
    EXPECT_EQ(NSShadowVTExtension::rectToCastInnerShadowFlipped(shadow, rect, true), QRectF(-5, -7, 106, 26));

    const ZVShadow text = NSShadowVTExtension::controlTextShadow();
    EXPECT_EQ(text.shadowOffset, QSizeF(0, -1));
    EXPECT_EQ(text.shadowBlurRadius, 0);
    // Compared with a tolerance, because QColor stores alpha as an integer and 0.1 is not kept
    // exactly.
    EXPECT_NEAR(text.shadowColor.alphaF(), 0.1, 1e-3);
}

// Blurs an opaque square, for which symmetry and total weight are easy to work out.
TEST(Shadows, BlurSpreadsASquareSymmetricallyAndKeepsItsWeight)
{
    QImage square(20, 20, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::black);
    const QImage shadow = NSShadowVTExtension::shadowImageOfShape(square, 6, QColor(255, 0, 0));
    // The radius of 6 is added on each side, 20 + 2 × 6 = 32, so the square itself covers 6 to 25
    // on both axes.
    ASSERT_EQ(shadow.size(), QSize(32, 32));
    auto alpha = [&](int x, int y) { return qAlpha(shadow.pixel(x, y)); };
    EXPECT_GT(alpha(16, 16), 200);                        // the middle stays dense
    // Column 4 lies two pixels outside the square's left edge, column 8 just inside it.
    EXPECT_GT(alpha(4, 16), 0);                           // the blur reaches past the shape
    EXPECT_LT(alpha(4, 16), alpha(8, 16));                // and fades outward
    // Column 27 mirrors column 4, since 4 + 27 = 31 is the last index.
    EXPECT_EQ(alpha(4, 16), alpha(27, 16));               // evenly on both sides
    EXPECT_EQ(alpha(16, 4), alpha(4, 16));                // and along both axes
    EXPECT_EQ(qRed(shadow.pixel(16, 16)), alpha(16, 16)); // tinted with the colour
    // A blur only moves weight about, so the sum of the alpha values must stay near that of the
    // square.
    long total = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            total += alpha(x, y);
    // 400 opaque pixels of 255 make 102000; the 5 percent allow for rounding and for what fades
    // out at the border.
    EXPECT_NEAR(double(total), 400.0 * 255, 400.0 * 255 * 0.05);
}

TEST(SearchField, PlaceholderIsSetAndAMissingFieldIsIgnored)
{
    // A widget needs a running QApplication, so the test program must create one before this test.
    QLineEdit field;
    NSSearchFieldVTExtension::setPlaceholderString(&field, QStringLiteral("Search"));
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Search"));
    // Nothing to compare here: the check is that a null field does not crash the call.
    NSSearchFieldVTExtension::setPlaceholderString(nullptr, QStringLiteral("Search"));
}
