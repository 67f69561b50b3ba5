// Secondary windows go over the window they belong to and stay wholly on
// screen, title bar and border included: a frame beyond an edge is moved
// back (never resized), one larger than the screen keeps its top-left corner
// on it; a real window is centred over its owner and moved onto the screen
// when its owner sits at the edge.
#include "Views/ZVWindowPlacement.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct InsideCase
{
    const char *name;
    QRect frame;
    QMargins border;
    QRect expected;
};

class WindowPlacementInsideTest : public ::testing::TestWithParam<InsideCase>
{
};

const QRect kArea(100, 50, 1000, 700); // a screen's available area beside a panel

TEST_P(WindowPlacementInsideTest, FrameEndsInsideTheAreaWithItsSize)
{
    const InsideCase &c = GetParam();
    const QRect placed = ZVWindowPlacement::keptInside(c.frame, kArea, c.border);
    EXPECT_EQ(placed, c.expected);
    EXPECT_EQ(placed.size(), c.frame.size());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, WindowPlacementInsideTest,
    ::testing::Values(
        InsideCase{"AlreadyInside", QRect(300, 200, 400, 300), {}, QRect(300, 200, 400, 300)},
        InsideCase{"AtTheScreensTopLeftCorner", QRect(0, 0, 400, 300), {}, QRect(100, 50, 400, 300)},
        InsideCase{"BeyondTheRightAndBottom", QRect(900, 600, 400, 300), {}, QRect(700, 450, 400, 300)},
        InsideCase{"TitleBarAboveTheTop", QRect(300, 60, 400, 300), QMargins(1, 30, 1, 1), QRect(300, 80, 400, 300)},
        InsideCase{"BorderBeyondTheRight", QRect(699, 200, 400, 300), QMargins(2, 30, 2, 2), QRect(698, 200, 400, 300)},
        InsideCase{"LargerThanTheAreaKeepsTheTopLeftOn", QRect(-500, -500, 1400, 900), QMargins(0, 30, 0, 0),
                   QRect(100, 80, 1400, 900)}),
    testsupport::CaseName());

TEST(WindowPlacementTest, WindowIsCentredOverItsOwnerAndMovedOnScreenAtTheEdge)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget owner;
    owner.setGeometry(QRect(area.topLeft() + QPoint(20, 30), QSize(400, 300)));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    QWidget window(&owner, Qt::Window);
    window.resize(200, 100);
    ZVWindowPlacement::placeOver(&window, &owner);
    EXPECT_EQ(window.geometry().center(), owner.geometry().center());

    // The owner at the bottom-right edge: the window stays on the screen.
    owner.setGeometry(QRect(area.bottomRight() - QPoint(150, 80), QSize(400, 300)));
    window.resize(360, 240);
    ZVWindowPlacement::placeOver(&window, &owner);
    EXPECT_TRUE(area.contains(window.geometry()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(area.contains(window.frameGeometry()));

    // Moved beyond the edge afterwards, it is brought back where it is nearest.
    window.move(area.right() - 50, area.top() + 40);
    ZVWindowPlacement::keepOnScreen(&window);
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_EQ(window.frameGeometry().right(), area.right()) << "moved only as far as needed";
}

} // namespace
