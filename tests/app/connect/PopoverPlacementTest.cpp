// A popover shown against an edge of a view's rectangle: its arrow points at
// the middle of the preferred edge when the screen has room on that side, at
// the middle of the opposite edge when it has not, and at a side edge when
// neither has.

#include "connect/ZVPopover.h"

#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

struct EdgeCase
{
    const char *name;
    NSRectEdge edge;
    // Where the window stands: at the top of the screen or at its bottom.
    bool windowAtBottom;
    // The view's height (it is 300 wide) and the rectangle, bottom-left.
    int viewHeight;
    QRectF rect;
    // The edge's middle the arrow points at, as a point of the view (top-left).
    QPointF tip;
    // The side of the tip the popover lies on.
    Qt::Edge side;
};

class PopoverPlacementTest : public ::testing::TestWithParam<EdgeCase>
{
protected:
    void SetUp() override
    {
        const int height = GetParam().viewHeight;
        window.resize(300, height);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window.move(screen.left() + 200, GetParam().windowAtBottom ? screen.bottom() - height : screen.top());
        view = new QWidget(&window);
        view->setGeometry(0, 0, 300, height);
        window.show();
        content = new QWidget();
        content->resize(120, 150);
        popover.setContentViewController(content);
    }
    void TearDown() override { popover.close(); }

    QWidget window;
    QWidget *view = nullptr;
    QWidget *content = nullptr;
    ZVPopover popover{2};
};

TEST_P(PopoverPlacementTest, TheArrowPointsAtTheMiddleOfTheEdgeWithRoomOnTheScreen)
{
    popover.showRelativeToRectOfViewPreferredEdge(GetParam().rect, view, GetParam().edge);
    ASSERT_TRUE(popover.isShown());
    auto *popoverWindow = qobject_cast<ZVArrowPopoverWindow *>(content->window());
    ASSERT_NE(popoverWindow, nullptr);
    ASSERT_NE(popoverWindow->popoverWindowFrame(), nullptr);
    const QPointF bottomLeftTip =
        popoverWindow->frame().topLeft() + popoverWindow->popoverWindowFrame()->attachmentPoint();
    const QPointF tip(bottomLeftTip.x(), ZVArrowPopoverWindow::screenSpaceHeight() - bottomLeftTip.y());
    const QPointF expected = view->mapToGlobal(GetParam().tip);
    EXPECT_NEAR(tip.x(), expected.x(), 0.5);
    EXPECT_NEAR(tip.y(), expected.y(), 0.5);
    const QRect frame = popoverWindow->geometry();
    switch (GetParam().side) {
    case Qt::BottomEdge:
        EXPECT_GE(frame.top(), expected.y() - 0.5);
        break;
    case Qt::TopEdge:
        EXPECT_LE(frame.bottom(), expected.y() + 0.5);
        break;
    case Qt::LeftEdge:
        EXPECT_LE(frame.right(), expected.x() + 0.5);
        break;
    case Qt::RightEdge:
        EXPECT_GE(frame.left(), expected.x() - 0.5);
        break;
    }
    // Shown once: a second showing while up changes nothing.
    const QRect before = popoverWindow->geometry();
    popover.showRelativeToRectOfViewPreferredEdge(QRectF(0, 0, 10, 10), view, GetParam().edge);
    EXPECT_EQ(popoverWindow->geometry(), before);
}

// The rectangle (40, 30, 100, 20) of a 200 high view spans x 40–140 and
// y 150–170 top-left.
INSTANTIATE_TEST_SUITE_P(
    Edges, PopoverPlacementTest,
    ::testing::Values(
        EdgeCase{"below with room", NSRectEdgeMinY, false, 200, {40, 30, 100, 20}, {90, 170}, Qt::BottomEdge},
        EdgeCase{"above without room below", NSRectEdgeMinY, true, 200, {40, 30, 100, 20}, {90, 150}, Qt::TopEdge},
        EdgeCase{"above as preferred", NSRectEdgeMaxY, true, 200, {40, 30, 100, 20}, {90, 150}, Qt::TopEdge},
        EdgeCase{"left as preferred", NSRectEdgeMinX, false, 200, {40, 30, 100, 20}, {40, 160}, Qt::LeftEdge}),
    testsupport::CaseName());

TEST(PopoverPlacementEdgeTest, ARectangleTooTallForEitherEndHasThePopoverBesideIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen.left() + 200, screen.top(), 300, screen.height());
    window.show();
    auto *content = new QWidget();
    content->resize(120, 150);
    ZVPopover popover(2);
    popover.setContentViewController(content);
    // From 20 points below the top to 20 points above the bottom.
    popover.showRelativeToRectOfViewPreferredEdge(QRectF(40, 20, 100, screen.height() - 40), &window, NSRectEdgeMinY);
    ASSERT_TRUE(popover.isShown());
    const QRect frame = content->window()->geometry();
    EXPECT_TRUE(screen.contains(frame));
    EXPECT_LE(frame.right(), window.mapToGlobal(QPoint(40, 0)).x()) << "left of the rectangle";
    popover.close();
}

} // namespace
