// Navigation bar (background, strip and rules, pinning subviews to the button
// baseline), pie progress (value limits and the sector drawn), toast view
// (box placement and drawing).
#include "Categories/NSColor+TandemoTheme.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPieProgressBar.h"
#include "Views/ZVProgressHUD/ZVToastView.h"
#include "component/Views/ControlsTestSupport.h"

#include <gtest/gtest.h>

using namespace controlstest;
using namespace NSColorTandemoTheme;

namespace {

// Renders small navigation bars, pies and toasts and checks them by sampled pixels and by the
// rectangles they report. Almost all coordinates count from the bottom-left corner: this helper
// flips a child's frame into that system, and the tests read most pixels through pixelBL. Each
// test builds its own views, so no state passes between them.
QRectF bottomLeftFrame(const QWidget &view)
{
    // The view must have a parent, whose height is the origin of the flip: top-left y 10 and
    // height 20 in a 50-high bar give 50 - 10 - 20 = 20.
    return QRectF(view.x(), view.parentWidget()->height() - view.y() - view.height(), view.width(), view.height());
}

} // namespace

TEST(NavbarView, TransparentUnlessItDrawsItsBackground)
{
    ZVNavbarView bar;
    bar.resize(300, 60);
    bar.setHasPathView(true);
    EXPECT_EQ(render(bar).pixelColor(150, 20).alpha(), 0);

    bar.setDrawBackgroud(true);
    const QImage withStrip = render(bar);
    // The samples follow the strip, which spans y 6 to 32 in pathviewRect below: 50 is above it,
    // 20 inside it, and 32 and 5 are the rules on either side.
    EXPECT_TRUE(near(pixelBL(withStrip, 150, 50), TDRightTopNavBgColor(), 2));
    EXPECT_TRUE(near(pixelBL(withStrip, 150, 20), TDTableHeaderBgColor(), 2));
    EXPECT_TRUE(near(pixelBL(withStrip, 150, 32), TDTableHeaderBorderColor(), 2));
    EXPECT_TRUE(near(pixelBL(withStrip, 150, 5), TDTableHeaderBorderColor(), 2));
    EXPECT_EQ(pixelBL(withStrip, 150, 2).alpha(), 0); // the bottom 5 points stay clear

    bar.setHasPathView(false);
    EXPECT_TRUE(near(pixelBL(render(bar), 150, 20), TDRightTopNavBgColor(), 2));
    // The strip's rectangle is still reported with the strip turned off. The toolbar's ends at 18
    // + 42 = 60, the top of the bar.
    EXPECT_EQ(bar.pathviewRect(), QRectF(0, 6, 300, 26));
    EXPECT_EQ(bar.toolbarRect(), QRectF(0, 18, 300, 42));
}

TEST(NavbarView, SameStripValueDoesNotRedraw)
{
    ZVNavbarView bar;
    bar.resize(100, 40);
    bar.show();
    PaintCounter paints(&bar);
    // Uses up the paints caused by showing the bar, so the counts below belong to the setters
    // alone.
    paints.settle();
    bar.setHasPathView(false);
    bar.setDrawBackgroud(true);
    bar.setLeftMargin(10);
    EXPECT_EQ(paints.settle(), 0);
    bar.setHasPathView(true);
    EXPECT_GT(paints.settle(), 0);
}

TEST(NavbarView, ResizingPinsSubviewsToTheBaselineExceptNestedBars)
{
    QWidget page;
    page.resize(400, 200);
    ZVNavbarView bar(&page);
    bar.setGeometry(0, 0, 400, 50);
    QWidget button(&bar);
    button.setGeometry(10, 10, 30, 20); // bottom-left y = 20
    QWidget pinned(&bar);
    pinned.setGeometry(60, 21, 30, 20); // already at y 9
    ZVNavbarView nested(&bar);
    nested.setGeometry(100, 0, 50, 30);
    const QRectF nestedBefore = bottomLeftFrame(nested);
    page.show();

    // Growing to 60 must move the button to top-left y 60 - 9 - 20 = 31. The nested bar keeps its
    // bottom-left y of 20.
    bar.resize(400, 60);
    EXPECT_EQ(bottomLeftFrame(button), QRectF(10, 9, 30, 20));
    EXPECT_EQ(bottomLeftFrame(pinned), QRectF(60, 9, 30, 20));
    EXPECT_EQ(bottomLeftFrame(nested), nestedBefore);
}

TEST(PieProgressBar, ValueIsNeverStoredAboveTheMaximum)
{
    ZVPieProgressBar pie;
    pie.setDoubleValue(5); // maximum 0
    EXPECT_EQ(pie.doubleValue(), 0);
    pie.setMaxValue(10);
    pie.setDoubleValue(12);
    EXPECT_EQ(pie.doubleValue(), 10);
    // Only the upper limit is applied: a negative value is stored as given and draws no sector.
    pie.setDoubleValue(-3);
    EXPECT_EQ(pie.doubleValue(), -3);
    EXPECT_TRUE(pie.sectorPath().isEmpty());
    pie.setDoubleValue(8);
    pie.setMaxValue(4); // not re-limited: nothing inside the disc
    EXPECT_EQ(pie.doubleValue(), 8);
    EXPECT_TRUE(pie.sectorPath().isEmpty());
}

TEST(PieProgressBar, SectorGrowsClockwiseFromTwelve)
{
    const QColor blue = QColor::fromRgbF(0.314f, 0.733f, 1.0f);
    struct Case
    {
        double value;
        QPoint blueAt, notBlueAt; // bottom-left, in a 60 x 60 pie
    };
    // Around the centre (30, 30), (38, 38) lies between 12 and 3 o'clock and (22, 38) between 9
    // and 12, so the quarter case fails if the sector runs anticlockwise.
    const Case cases[] = {
        {50, {40, 30}, {20, 30}}, // half: the right half
        {25, {38, 38}, {38, 22}}, // a quarter: 12 to 3 o'clock
        {75, {22, 22}, {22, 38}}, // three quarters: all but the upper left
        {100, {22, 38}, {1, 1}},  // full disc
    };
    for (const Case &c : cases) {
        ZVPieProgressBar pie;
        pie.resize(60, 60);
        pie.setMaxValue(100);
        pie.setDoubleValue(c.value);
        const QImage image = render(pie);
        EXPECT_TRUE(near(pixelBL(image, c.blueAt.x(), c.blueAt.y()), blue, 8)) << c.value;
        EXPECT_FALSE(near(pixelBL(image, c.notBlueAt.x(), c.notBlueAt.y()), blue, 40)) << c.value;
    }
    // Value and maximum are both still 0 here, and the disc must be drawn without any blue.
    ZVPieProgressBar empty;
    empty.resize(60, 60);
    const QColor centre = pixelBL(render(empty), 30, 30);
    EXPECT_GT(centre.alpha(), 100); // the grey disc
    EXPECT_FALSE(near(centre, blue, 40));
}

TEST(ToastView, BoxSitsTheMarginAboveTheBottomAndIsCentred)
{
    ZVToastView toast;
    toast.resize(400, 300);
    toast.setMessage(QStringLiteral("Copied 3 photos"));
    toast.setBottomMargin(20);
    const QRectF box = toast.boxRect();
    EXPECT_EQ(box.y(), 20);
    EXPECT_EQ(box.height(), 36);
    EXPECT_NEAR(box.x() + box.width() / 2, 200, 1e-9);
    const QImage image = render(toast);
    // 38 is the middle of the box: 20 + 36 / 2.
    EXPECT_GT(pixelBL(image, 200, 38).alpha(), 200);
    EXPECT_EQ(pixelBL(image, 200, 150).alpha(), 0);
    EXPECT_EQ(pixelBL(image, int(box.x()) - 30, 38).alpha(), 0);

    toast.setMessage(QString());
    // An empty message still leaves a box 20 wide, centred at (400 - 20) / 2 = 190.
    EXPECT_EQ(toast.boxRect(), QRectF(190, 20, 20, 36));
}

TEST(ToastView, WideMessageOverflowsBothSides)
{
    ZVToastView toast;
    toast.resize(60, 100);
    toast.setMessage(QStringLiteral("A message far wider than the view it is shown in"));
    const QRectF box = toast.boxRect();
    // The box stays centred and is not narrowed to the view, so its left edge goes negative.
    EXPECT_LT(box.x(), 0);
    EXPECT_GT(box.x() + box.width(), 60);
}
