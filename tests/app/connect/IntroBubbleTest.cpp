// The bubble window of a found phone and its button: size and shape, the
// setters' limits, the highlighted look, the button's fit and drawing.

#include "connect/ZVIntroBubbleButton.h"
#include "connect/ZVIntroBubbleWindow.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A bubble styled as the phone bubbles are.
std::unique_ptr<ZVIntroBubbleWindow> phoneBubble(QWidget *content, QWidget *attach = nullptr,
                                                 QPointF point = QPointF(400, 300))
{
    // 41 is the gap between the point and the window's bottom edge. The margin is set before the
    // border and the corner radius before the arrow base, because the later value of each pair is
    // capped by the earlier one.
    auto bubble = std::make_unique<ZVIntroBubbleWindow>(content, point, attach, 41.0f);
    bubble->setViewMargin(3);
    bubble->setBorderWidth(1);
    bubble->setCornerRadius(6);
    bubble->setHasArrow(1);
    bubble->setDrawsRoundCornerBesideArrow(1);
    bubble->setArrowBaseWidth(15);
    bubble->setArrowHeight(8);
    return bubble;
}

struct ShapeCase
{
    const char *name;
    QSize content;
};

class IntroBubbleShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(IntroBubbleShapeTest, TheBubbleSurroundsItsContentAndItsArrowTipsAtTheMiddleOfTheBottom)
{
    auto *content = new QWidget();
    content->resize(GetParam().content);
    auto bubble = phoneBubble(content);
    const int w = GetParam().content.width();
    const int h = GetParam().content.height();
    // The margin of 3 counts on both sides and the arrow adds 8 below, so content of 200 x 42
    // gives a window of 206 x 56.
    EXPECT_EQ(bubble->size(), QSize(w + 6, h + 14));
    // This frame is measured from the bottom: 3 of margin plus 8 of arrow make 11. Seen from the
    // top, the same content starts at 56 - 11 - 42 = 3.
    EXPECT_EQ(bubble->viewFrame(), QRectF(3, 11, w, h));
    // The content sits in the window's frame, Qt-wise from the top.
    EXPECT_EQ(content->geometry(), QRect(3, 3, w, h));
    const QRectF body = bubble->backgroundPath().boundingRect();
    // The body from 14 to h + 8 above the bottom edge, the tip at 6.
    EXPECT_DOUBLE_EQ(body.top(), 6);
    // The path also counts upwards, so top() is its lowest point, the arrow's tip, and bottom() is
    // the body's upper edge: 50 for content 42 high.
    EXPECT_DOUBLE_EQ(body.bottom(), h + 8);
    EXPECT_DOUBLE_EQ(body.left(), 6);
    EXPECT_DOUBLE_EQ(body.right(), w);
    EXPECT_TRUE(bubble->backgroundPath().contains(QPointF((w + 6) / 2.0, 7)));
    // At height 7 the shape is just the narrow part of the arrow, so a point near the left edge
    // lies outside while the middle lies inside.
    EXPECT_FALSE(bubble->backgroundPath().contains(QPointF(8, 7)));
    // The painted image: clear outside the shape, opaque inside.
    const QImage image = bubble->backgroundImage();
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel((w + 6) / 2, (h + 14) / 2)), 255);
}

INSTANTIATE_TEST_SUITE_P(Contents, IntroBubbleShapeTest,
                         ::testing::Values(ShapeCase{"connect button", QSize(200, 42)},
                                           ShapeCase{"warning text", QSize(240, 83)},
                                           ShapeCase{"small", QSize(60, 40)}),
                         testsupport::CaseName());

struct LimitCase
{
    const char *name;
    std::function<void(ZVIntroBubbleWindow &)> change;
    std::function<float(const ZVIntroBubbleWindow &)> read;
    float expected;
};

class IntroBubbleLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(IntroBubbleLimitTest, SettersKeepTheirValuesWithinTheShapesLimits)
{
    auto *content = new QWidget();
    content->resize(200, 42);
    // Each setter meets a bubble with its defaults. The worked limits in the table rest on a
    // margin of 2, a corner radius of 8 and the 42-high side of the content; the inset is 15 / 2 +
    // 8 = 15.5.
    ZVIntroBubbleWindow bubble(content, QPointF(100, 100));
    GetParam().change(bubble);
    EXPECT_FLOAT_EQ(GetParam().read(bubble), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, IntroBubbleLimitTest,
    ::testing::Values(LimitCase{"negative margin is zero", [](auto &b) { b.setViewMargin(-4); },
                                [](const auto &b) { return b.viewMargin(); }, 0},
                      LimitCase{"border no wider than the margin", [](auto &b) { b.setBorderWidth(9); },
                                [](const auto &b) { return b.borderWidth(); }, 2},
                      // (2 x 2 + 42 - 20) / 2 = 13
                      LimitCase{"radius at most half of margins and side less arrow",
                                [](auto &b) { b.setCornerRadius(50); }, [](const auto &b) { return b.cornerRadius(); },
                                13},
                      LimitCase{"negative radius is zero", [](auto &b) { b.setCornerRadius(-3); },
                                [](const auto &b) { return b.cornerRadius(); }, 0},
                      // 2 x 2 + 42 - 8 - 8 = 30
                      LimitCase{"arrow base within the side less both corners",
                                [](auto &b) { b.setArrowBaseWidth(80); },
                                [](const auto &b) { return b.arrowBaseWidth(); }, 30},
                      LimitCase{"arrow inset is half the base and a corner", [](auto &b) { b.setArrowBaseWidth(15); },
                                [](const auto &b) { return b.arrowInset(); }, 15.5f}),
    testsupport::CaseName());

TEST(IntroBubbleTest, WithoutAnArrowTheBottomIsStraightAndTheArrowsHeightStaysEmpty)
{
    auto *content = new QWidget();
    content->resize(200, 42);
    auto bubble = phoneBubble(content);
    bubble->setHasArrow(0);
    EXPECT_EQ(bubble->hasArrow(), 0);
    // The size is the same as with an arrow, so switching it does not resize the window. The
    // shape's lowest point rises from 6 to 14, by the arrow's height of 8.
    EXPECT_EQ(bubble->size(), QSize(206, 56));
    EXPECT_DOUBLE_EQ(bubble->backgroundPath().boundingRect().top(), 14);
}

TEST(IntroBubbleTest, TheHighlightSwapsFillAndBorderWithoutMovingTheWindow)
{
    auto *content = new QWidget();
    content->resize(200, 42);
    auto bubble = phoneBubble(content);
    bubble->setBackgroundGradient({Qt::white, Qt::white});
    bubble->setHighlightBackgroundGradient(ZVIntroBubbleWindow::Gradient{QColor(112, 151, 248), QColor(88, 126, 223)});
    const QRect before = bubble->geometry();
    const QImage plain = bubble->backgroundImage();
    bubble->setHighlight(true);
    const QImage highlighted = bubble->backgroundImage();
    EXPECT_EQ(bubble->geometry(), before);
    // This point is in the middle of the 206-wide window and well inside the body, away from
    // border and corners.
    const QPoint inside(103, 30);
    EXPECT_EQ(QColor(plain.pixel(inside)), QColor(Qt::white));
    // Both highlight colours have more blue than red, so this holds wherever the point falls in
    // the gradient, and no exact blend is needed.
    EXPECT_GT(qBlue(highlighted.pixel(inside)), qRed(highlighted.pixel(inside)));
    bubble->setHighlight(false);
    EXPECT_EQ(bubble->backgroundImage(), plain);
}

TEST(IntroBubbleTest, TheBubbleStandsCentredAboveItsPointAndFollowsItsWindow)
{
    QWidget host;
    host.resize(600, 400);
    host.move(100, 100);
    host.show();
    auto *content = new QWidget();
    content->resize(200, 42);
    auto bubble = phoneBubble(content, &host, QPointF(300, 200));
    const QPoint attach = host.mapToGlobal(QPoint(300, 200));
    // QRect's centre is a whole number: a width of 206 that starts at x - 103 ends at x + 102, and
    // the halved sum rounds down to x - 1.
    EXPECT_EQ(bubble->geometry().center().x(), attach.x() - 1);
    // QRect::bottom() names the last row inside the rectangle, so the edge itself is one further
    // down.
    EXPECT_EQ(bubble->geometry().bottom() + 1, attach.y() - 41);
    host.move(150, 130);
    // A window system may carry out a move later, so the test waits until the point really maps
    // elsewhere before it reads the new position.
    ASSERT_TRUE(testsupport::waitFor([&] { return host.mapToGlobal(QPoint(300, 200)) != attach; }));
    // Read back instead of computed from 150 and 130, because the window may end up in another
    // place than the one asked for.
    const QPoint moved = host.mapToGlobal(QPoint(300, 200));
    EXPECT_TRUE(testsupport::waitFor([&] { return bubble->geometry().bottom() + 1 == moved.y() - 41; }));
}

TEST(IntroBubbleTest, TheButtonFitsTitleAndImageWithElevenPointsToSpare)
{
    ZVIntroBubbleButton button;
    button.setText(QStringLiteral("Connect to This Phone"));
    QImage arrow(8, 12, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::black);
    button.setImage(arrow);
    button.resize(170, 28);
    // Fitting replaces the width of 170 but keeps the height of 28. The new width is title, image
    // of 8 and 11 to spare, rounded up to whole pixels.
    button.sizeToFit();
    EXPECT_EQ(button.height(), 28);
    EXPECT_EQ(button.width(), int(std::ceil(button.titleSize().width() + 8 + 11)));
}

TEST(IntroBubbleTest, AButtonWithoutAnImageDrawsNothing)
{
    ZVIntroBubbleButton button;
    button.setText(QStringLiteral("Connect to This Phone"));
    button.resize(200, 42);
    QImage canvas(button.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // Without the default flags the widget's background is not drawn, so any pixel that differs
    // from the empty image would come from the button's own painting.
    button.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage empty(button.size(), QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_EQ(canvas, empty);
}

} // namespace
