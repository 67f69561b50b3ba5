// The drawn labels: building and caching the drawn text (which setters drop
// it and which do not), sizing to the text, vertical placement, highlight and
// raised styles, and the multi-line label's width and line limits.
#include "Categories/NSFont+Typography.h"
#include "Categories/ZVShadow.h"
#include "Views/ZVMultiplineTextField.h"
#include "Views/ZVTextField.h"
#include "component/Views/ControlsTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Reads only the first character's font, which stands for the whole text in these tests. Unset
// text gives a default QFont instead of dereferencing an empty optional.
QFont fontOf(const std::optional<ZVAttributedString> &text)
{
    return text ? text->fontAtIndex(0) : QFont();
}

// Unset text or a missing colour attribute gives an invalid QColor, which equals no real colour,
// so the comparisons fail instead of passing by chance.
QColor colourOf(const std::optional<ZVAttributedString> &text)
{
    return text ? text->attributesAtIndex(0).value(NSForegroundColorAttributeName).value<QColor>() : QColor();
}

} // namespace

TEST(TextField, UnsetTextSizesToThirtyByZero)
{
    QWidget parent;
    parent.resize(200, 100);
    ZVTextField label(&parent);
    label.setGeometry(10, 10, 80, 20);
    // Unset means no value at all, not an empty string. Sizing such a label still gives the
    // minimum width of 30, but no height.
    EXPECT_FALSE(label.attributedStringValue().has_value());
    label.sizeToFit();
    EXPECT_EQ(label.frameInSuperview().size(), QSizeF(30, 0));
}

TEST(TextField, SizeToFitKeepsTheBottomLeftOriginAndAtLeastThirty)
{
    QWidget parent;
    parent.resize(200, 100);
    ZVTextField label(&parent);
    // Qt counts y from the top: the lower edge is at 50 + 40 = 90 in a parent 100 high, which
    // leaves 10 below it.
    label.setGeometry(10, 50, 200, 40); // bottom-left origin (10, 10)
    label.setStringValue(QStringLiteral("i"));
    label.sizeToFit();
    const QRectF frame = label.frameInSuperview();
    EXPECT_EQ(frame.width(), 30);
    EXPECT_GT(frame.height(), 10);
    // In bottom-left coordinates the rectangle's smallest y is its lower edge, so topLeft() is the
    // lower left corner that has to stay put while the size changes.
    EXPECT_EQ(frame.topLeft(), QPointF(10, 10));

    label.setStringValue(QStringLiteral("A much longer title for the bar"));
    label.sizeToFit();
    const qreal natural = label.sizeForAttributeString(label.attributedStringValue()).width();
    // Beyond the minimum of 30 the width is the measured text width rounded up to a whole pixel,
    // so the last glyph is not cut.
    EXPECT_EQ(label.frameInSuperview().width(), std::ceil(natural));
}

TEST(TextField, FontShowsOnlyAfterAnOperationThatDropsTheText)
{
    // One row per operation. The font is changed before act runs, and rebuilds says whether act
    // should make that new font visible in the text.
    struct Case
    {
        const char *what;
        std::function<void(ZVTextField &)> act;
        bool rebuilds;
    };
    QFont big = NSFontTypography::zorviaDataFont();
    big.setPixelSize(30);
    const Case cases[] = {
        {"nothing", [](ZVTextField &) {}, false},
        {"same colour", [](ZVTextField &l) { l.setTextColor(l.textColor()); }, false},
        {"alignment", [](ZVTextField &l) { l.setAlignment(Qt::AlignRight); }, false},
        {"text", [](ZVTextField &l) { l.setStringValue(QStringLiteral("again")); }, true},
        {"other colour", [](ZVTextField &l) { l.setTextColor(Qt::red); }, true},
        {"line height", [](ZVTextField &l) { l.setLineHeight(18); }, true},
        {"line break", [](ZVTextField &l) { l.setLineBreakMode(ZVParagraphStyle::ByClipping); }, true},
        {"strikethrough", [](ZVTextField &l) { l.setUnderlingStyle(1); }, true},
    };
    for (const Case &c : cases) {
        ZVTextField label;
        label.setStringValue(QStringLiteral("Title"));
        // This read also builds the text with the old font. Without it there would be nothing
        // cached, and even the "nothing" row would show the new font.
        const int before = fontOf(label.attributedStringValue()).pixelSize();
        label.setFont(big);
        c.act(label);
        const int after = fontOf(label.attributedStringValue()).pixelSize();
        // A size of 30 serves as the sign of a rebuild. Rows that keep the text must also show
        // exactly the earlier size.
        EXPECT_EQ(after == 30, c.rebuilds) << c.what;
        if (!c.rebuilds) {
            EXPECT_EQ(after, before) << c.what;
        }
    }
}

TEST(TextField, SameColourNeitherRebuildsNorRedraws)
{
    ZVTextField label;
    label.resize(100, 20);
    label.setStringValue(QStringLiteral("Title"));
    label.show();
    PaintCounter paints(&label);
    paints.settle();
    label.setTextColor(label.textColor());
    label.setBackgroundColor(label.backgroundColor());
    // Even a different font causes no repaint, because setFont leaves the built text in place.
    label.setFont(NSFontTypography::zorviaButtonFont());
    EXPECT_EQ(paints.settle(), 0);
    // Counter-check: a real text change must be counted, otherwise the zero above would prove
    // nothing.
    label.setStringValue(QStringLiteral("Other"));
    EXPECT_GT(paints.settle(), 0);
}

TEST(TextField, HighlightIsWhiteAndRebuiltAfterItIsSwitchedOff)
{
    ZVTextField label;
    label.setStringValue(QStringLiteral("Row"));
    label.setIsHighlighted(true);
    EXPECT_EQ(colourOf(label.attributedStringValue()), QColor(Qt::white));

    // A line height change while highlighted keeps the old highlighted text…
    label.setLineHeight(30);
    // Zero shows that this is still the text built before setLineHeight(30).
    const ZVParagraphStyle kept = label.attributedStringValue()->paragraphStyle();
    EXPECT_EQ(kept.minimumLineHeight, 0);
    // …until highlighting goes off and on again.
    label.setIsHighlighted(false);
    EXPECT_EQ(colourOf(label.attributedStringValue()), QColor(Qt::black));
    label.setIsHighlighted(true);
    // Minimum and maximum are both 30, which fixes the line height instead of only raising its
    // lower limit.
    const ZVParagraphStyle rebuilt = label.attributedStringValue()->paragraphStyle();
    EXPECT_EQ(rebuilt.minimumLineHeight, 30);
    EXPECT_EQ(rebuilt.maximumLineHeight, 30);
}

TEST(TextField, RaisedStyleAddsAWhiteShadowBelowTheText)
{
    ZVTextField label;
    label.setStringValue(QStringLiteral("Bar title"));
    EXPECT_FALSE(label.attributedStringValue()->attributesAtIndex(0).contains(NSShadowAttributeName));
    label.setBackgroundStyle(ZVTextField::BackgroundStyleRaised);
    // The attribute is a QVariant, so its type is asserted before the value is read. With y
    // pointing up, an offset of -1 puts the shadow one unit below the text.
    const QVariant shadow = label.attributedStringValue()->attributesAtIndex(0).value(NSShadowAttributeName);
    ASSERT_TRUE(shadow.canConvert<ZVShadow>());
    EXPECT_EQ(shadow.value<ZVShadow>().shadowColor, QColor(Qt::white));
    EXPECT_EQ(shadow.value<ZVShadow>().shadowOffset, QSizeF(0, -1));
    // Highlighted wins: white text.
    label.setIsHighlighted(true);
    EXPECT_EQ(colourOf(label.attributedStringValue()), QColor(Qt::white));
}

TEST(TextField, TextIsCentredVerticallyAndClampedAtTheBottom)
{
    ZVTextField label;
    label.setStringValue(QStringLiteral("Hg"));
    label.setTextColor(Qt::black);
    const qreal h = label.sizeForAttributeString(label.attributedStringValue()).height();

    label.resize(80, 60);
    const QImage tall = render(label);
    // Finds the first and last row with ink. The alpha limit of 100 skips faint antialiased edges
    // that would blur the result.
    int top = -1, bottom = -1;
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            if (tall.pixelColor(x, y).alpha() > 100) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    // For example, h = 17 gives (60 - 17) / 2 = 21.5, cut to 21. The text box then covers rows 22
    // to 38 from the top, so ink may start at row 21 at the earliest, one row of tolerance
    // included.
    const qreal yFromBottom = std::trunc((60 - h) / 2);
    EXPECT_GE(top, 60 - (yFromBottom + h) - 1);
    EXPECT_LE(bottom, 60 - yFromBottom);

    // Taller than the view: the text starts at the bottom edge and is cut at
    // the top, so the view shows the bottom rows of the whole text.
    const int full = int(std::ceil(h));
    label.resize(80, full);
    const QImage whole = render(label);
    const int cut = full / 2;
    label.resize(80, cut);
    const QImage clipped = render(label);
    // With full = 17 and cut = 8, the small view must equal rows 9 to 16 of the whole picture,
    // pixel for pixel.
    EXPECT_EQ(clipped, whole.copy(0, full - cut, 80, cut));
}

TEST(TextField, BackgroundOnlyWhenAskedAndIconInTheMiddleLeft)
{
    ZVTextField label;
    label.resize(80, 30);
    label.setBackgroundColor(Qt::yellow);
    // Setting a colour is not enough: the pixel stays transparent until setDrawsBackground(true).
    EXPECT_EQ(render(label).pixelColor(60, 15).alpha(), 0);
    label.setDrawsBackground(true);
    EXPECT_TRUE(near(render(label).pixelColor(60, 15), QColor(Qt::yellow)));

    label.setDrawsBackground(false);
    label.setIcon(solidImage(16, 16, Qt::black));
    const QImage image = render(label);
    // Icon rectangle (4, 7, 16, 16) bottom-left.
    EXPECT_GT(pixelBL(image, 12, 15).alpha(), 200);
    // The icon starts at x = 4 and y = (30 - 16) / 2 = 7, so x = 2 lies left of it and y = 3 below
    // it.
    EXPECT_EQ(pixelBL(image, 2, 15).alpha(), 0);
    EXPECT_EQ(pixelBL(image, 12, 3).alpha(), 0);
    label.setIsHighlighted(true);
    // The black source icon is drawn white while highlighted, like the text.
    EXPECT_TRUE(near(pixelBL(render(label), 12, 15), QColor(Qt::white)));
}

TEST(MultilineTextField, WrapsAtTheMaximumWidthAndLimitsTheLines)
{
    QWidget parent;
    parent.resize(400, 400);
    ZVMultiplineTextField label(&parent);
    label.setGeometry(0, 0, 100, 100);
    label.setStringValue(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    // Measures one line in the data font with a temporary label, so the limits below follow the
    // fonts of the machine instead of fixed pixel numbers.
    const qreal lineHeight = ZVTextField(&parent)
                                 .sizeForAttributeString(ZVAttributedString(
                                     QStringLiteral("x"), {{NSFontAttributeName, NSFontTypography::zorviaDataFont()}}))
                                 .height();
    label.setMaximumWidth(80);
    label.sizeToFit();
    const QRectF wrapped = label.frameInSuperview();
    EXPECT_LE(wrapped.width(), 80);
    // More than 2.5 line heights means at least three lines, so the limit of two set next really
    // has something to cut.
    EXPECT_GT(wrapped.height(), 2.5 * lineHeight);

    label.setMaximumNumberOfLines(2);
    label.sizeToFit();
    // One pixel of tolerance absorbs rounding of the fitted height.
    EXPECT_NEAR(label.frameInSuperview().height(), 2 * lineHeight, 1.0);

    // No wrapping width: as wide as the text.
    ZVMultiplineTextField wide(&parent);
    // The text is short enough that the minimum width of 30 decides the result.
    wide.setStringValue(QStringLiteral("ab"));
    wide.sizeToFit();
    EXPECT_EQ(wide.frameInSuperview().width(), 30);
    EXPECT_EQ(wide.lineBreakMode(), ZVParagraphStyle::ByCharWrapping);
}
