// A popover shown against an edge of a view's rectangle: its arrow points at
// the middle of the preferred edge when the screen has room on that side,
// and at the middle of the opposite edge when it has not.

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
    // The edge whose middle the arrow points at, as a point of the view
    // (top-left), for the rectangle (40, 30, 100, 20) of a 300 × 200 view
    // given bottom-left: it spans x 40–140 and y 150–170 top-left.
    QPointF tip;
    // The side of the tip the popover lies on.
    Qt::Edge side;
};

class PopoverPlacementTest : public ::testing::TestWithParam<EdgeCase>
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window.move(screen.left() + 200, GetParam().windowAtBottom ? screen.bottom() - 200 : screen.top());
        view = new QWidget(&window);
        view->setGeometry(0, 0, 300, 200);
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
    popover.showRelativeToRectOfViewPreferredEdge(QRectF(40, 30, 100, 20), view, GetParam().edge);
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

INSTANTIATE_TEST_SUITE_P(
    Edges, PopoverPlacementTest,
    ::testing::Values(EdgeCase{"below with room", NSRectEdgeMinY, false, {90, 170}, Qt::BottomEdge},
                      EdgeCase{"above without room below", NSRectEdgeMinY, true, {90, 150}, Qt::TopEdge},
                      EdgeCase{"above as preferred", NSRectEdgeMaxY, true, {90, 150}, Qt::TopEdge},
                      EdgeCase{"left as preferred", NSRectEdgeMinX, false, {40, 160}, Qt::LeftEdge}),
    testsupport::CaseName());

} // namespace
