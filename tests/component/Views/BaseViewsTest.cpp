// Base, colour, random-colour and custom-background views: what each fills,
// the layout-debugging outline, and the drawing function's lifetime.
#include "Views/ZVBaseView.h"
#include "Views/ZVColorView.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVRandomColorView.h"
#include "component/Views/ControlsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace controlstest;

// A view without a colour leaves the rendered image transparent, so alpha 0 at the centre means
// that nothing was painted.
TEST(ColorView, FillsWithItsColourAndNothingWithoutOne)
{
    ZVColorView view;
    view.resize(40, 30);
    EXPECT_EQ(render(view).pixelColor(20, 15).alpha(), 0);
    view.setBgColor(Qt::green);
    EXPECT_TRUE(near(render(view).pixelColor(20, 15), QColor(Qt::green)));
}

TEST(ColorView, FillsOnlyTheAreaBeingDrawn)
{
    ZVColorView view;
    view.resize(40, 30);
    view.setBgColor(Qt::green);
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The painter has no clip and its image is larger than the rectangle, so only the view itself
    // can limit the fill to the 10 by 10 area passed in.
    view.drawRect(painter, QRectF(0, 0, 10, 10));
    painter.end();
    EXPECT_TRUE(near(image.pixelColor(5, 5), QColor(Qt::green)));
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
}

// Setting the colour only stores it. Code that changes the colour of a visible view has to ask for
// the redraw itself.
TEST(ColorView, SettingTheColourDoesNotRedraw)
{
    ZVColorView view;
    view.resize(40, 30);
    view.show();
    PaintCounter paints(&view);
    // The first settle uses up the paints caused by showing the view, so the second counts only
    // what setBgColor causes.
    paints.settle();
    view.setBgColor(Qt::red);
    EXPECT_EQ(paints.settle(), 0);
}

// The outline colour is picked at the first drawing with debugging on, not at construction, and is
// kept from then on. It is therefore invalid after the plain render and the same after two
// outlined ones.
TEST(BaseView, DrawsNothingUnlessDebuggingAndKeepsItsOutlineColour)
{
    ZVBaseView view;
    view.resize(40, 30);
    const QImage plain = render(view);
    // Column 0 is where the outline would lie, so this pixel shows that it is absent.
    EXPECT_EQ(plain.pixelColor(0, 15).alpha(), 0);
    EXPECT_FALSE(view.debugBorderColor().isValid());

    view.setDebugLayout(true);
    const QImage outlined = render(view);
    const QColor colour = view.debugBorderColor();
    ASSERT_TRUE(colour.isValid());
    EXPECT_GT(outlined.pixelColor(0, 15).alpha(), 200); // a one-point line inside the left edge
    EXPECT_EQ(outlined.pixelColor(20, 15).alpha(), 0);
    render(view);
    EXPECT_EQ(view.debugBorderColor(), colour);
}

// The colours are random and two views may happen to match. The test therefore asks only for more
// than one distinct colour among eight views.
TEST(BaseView, DebugOutlineColoursDifferBetweenViews)
{
    QSet<QRgb> colours;
    for (int i = 0; i < 8; ++i) {
        ZVBaseView view;
        view.resize(20, 20);
        view.setDebugLayout(true);
        render(view);
        colours.insert(view.debugBorderColor().rgb());
    }
    EXPECT_GT(colours.size(), 1);
}

// Saturation and brightness both start at 0.5, and brightness ends at 0.5 + 127 / 256, about
// 0.996. The 1e-3 allows for rounding inside QColor. Many views are made because each one shows a
// single random colour.
TEST(RandomColorView, IsNeverDark)
{
    for (int i = 0; i < 200; ++i) {
        ZVRandomColorView view;
        const QColor c = view.bgColor();
        EXPECT_GE(c.hsvSaturationF(), 0.5 - 1e-3);
        EXPECT_GE(c.valueF(), 0.5 - 1e-3);
        EXPECT_LE(c.valueF(), 0.5 + 127.0 / 256 + 1e-3);
        EXPECT_DOUBLE_EQ(c.alphaF(), 1.0);
    }
}

TEST(CustomDrawBGView, ColourLiesUnderTheDrawingFunction)
{
    ZVCustomDrawBGView view;
    view.resize(40, 30);
    EXPECT_EQ(render(view).pixelColor(20, 15).alpha(), 0); // neither: transparent
    QRectF boundsSeen;
    view.setBackgroundColor(Qt::blue);
    // The function runs after the colour is filled and paints only a 10 by 10 corner. Pixel (5, 5)
    // is therefore red, while (30, 20) keeps the blue beneath.
    view.setDrawBackgroundBlock([&](QPainter &painter, const QRectF &, const QRectF &bounds) {
        boundsSeen = bounds;
        painter.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    });
    const QImage image = render(view);
    EXPECT_TRUE(near(image.pixelColor(5, 5), QColor(Qt::red)));
    EXPECT_TRUE(near(image.pixelColor(30, 20), QColor(Qt::blue)));
    // The last argument is the view's full bounds.
    EXPECT_EQ(boundsSeen, QRectF(0, 0, 40, 30));
}

// The function can capture objects, so the view must release it on destruction or they would live
// on. The weak pointer observes this without owning the value.
TEST(CustomDrawBGView, DropsItsDrawingFunctionWhenItGoes)
{
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    {
        ZVCustomDrawBGView view;
        view.setDrawBackgroundBlock([held](QPainter &, const QRectF &, const QRectF &) {});
        // From here the copy captured by the function is the only owner, so the value lives
        // exactly as long as the view keeps the function.
        held.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}
