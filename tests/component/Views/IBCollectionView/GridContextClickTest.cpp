// How a grid is asked for a context menu beyond the right button: the Menu key
// and Shift+F10 ask for the menu of the selection as it stands, a menu request
// from the keyboard does the same, and Ctrl+click (Command here) toggles the
// selection through the window system without asking for a menu.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// One key press that asks for a menu. The name labels the test case, so it holds only letters and
// digits, as GoogleTest requires.
struct MenuKey
{
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};

class GridMenuKeyTest : public ::testing::TestWithParam<MenuKey>
{
protected:
    void SetUp() override { h.reload(); }
    // This body runs before h is destroyed, so an open popup is closed while its page and grid
    // still exist, even when a test stops early at a failed assertion.
    ~GridMenuKeyTest() override { h.page->menu.close(); }
    GridHarness h;
};

TEST_P(GridMenuKeyTest, OpensTheMenuOfTheSelectedItemAndKeepsTheSelection)
{
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 4));
    // Taken after the selection is made, so the later comparison sees only changes caused by the
    // key.
    const int changes = h.page->selectionChanges;
    h.key(GetParam().key, GetParam().modifiers);
    ASSERT_EQ(h.page->menuRequests.size(), 1);
    EXPECT_EQ(h.page->menuRequests.first(), IBSectionIndexSet(0, 4));
    EXPECT_TRUE(h.page->menu.isVisible());
    EXPECT_EQ(h.selection(), pairs({{0, 4}}));
    EXPECT_EQ(h.page->selectionChanges, changes);
    EXPECT_EQ(h.page->keys.size(), 1); // the page still hears the key
}

TEST_P(GridMenuKeyTest, WithNothingSelectedOpensTheViewsMenu)
{
    h.key(GetParam().key, GetParam().modifiers);
    ASSERT_EQ(h.page->menuRequests.size(), 1);
    // The page records nullopt when it is asked for the menu of the view, and an index set when it
    // is asked for the menu of an item.
    EXPECT_EQ(h.page->menuRequests.first(), std::nullopt);
    EXPECT_TRUE(h.selection().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, GridMenuKeyTest,
                         ::testing::Values(MenuKey{Qt::Key_Menu, Qt::NoModifier, "MenuKey"},
                                           MenuKey{Qt::Key_F10, Qt::ShiftModifier, "ShiftF10"}),
                         testsupport::CaseName());

// An item is selected, so a menu would have something to open for; only the combination of key and
// modifier keeps it shut.
TEST(GridContextClickTest, PlainF10AndCtrlMenuOpenNoMenu)
{
    GridHarness h;
    h.reload();
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 4));
    h.key(Qt::Key_F10);
    h.key(Qt::Key_Menu, Qt::ControlModifier);
    EXPECT_TRUE(h.page->menuRequests.isEmpty());
}

TEST(GridContextClickTest, MenuKeyBringsTheSelectedItemIntoView)
{
    // With rows of seven, item 90 is in row 12 and starts near y 1350, far below a view 300 points
    // high.
    GridHarness h(QSize(800, 300));
    h.page->counts = {100};
    h.reload();
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 90));
    // Puts the grid at a known position with the item out of view, whatever selecting it did to
    // the scrolling.
    h.grid->scrollToTop();
    h.key(Qt::Key_Menu);
    EXPECT_TRUE(h.grid->visibleDocumentRect().intersects(h.grid->itemRectWithIndexSet(IBSectionIndexSet(0, 90))));
    ASSERT_EQ(h.page->menuRequests.size(), 1);
    EXPECT_EQ(h.page->menuRequests.first(), IBSectionIndexSet(0, 90));
    h.page->menu.close();
}

TEST(GridContextClickTest, KeyboardMenuRequestOpensOneMenuForTheSelection)
{
    GridHarness h;
    h.reload();
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 2));
    // The point (5, 5) is in the margin, outside every item. The request must be answered from the
    // selection and not from this position.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(h.grid.get(), &request);
    ASSERT_EQ(h.page->menuRequests.size(), 1);
    EXPECT_EQ(h.page->menuRequests.first(), IBSectionIndexSet(0, 2));
    // The same Menu key arriving as a key press opens no second menu.
    h.key(Qt::Key_Menu);
    EXPECT_EQ(h.page->menuRequests.size(), 1);
    h.page->menu.close();
}

TEST(GridContextClickTest, RightButtonOpensTheMenuAndCtrlClickTogglesThroughTheWindowSystem)
{
    GridHarness h;
    h.reload();
    // The clicks below go to the native window, which has to be exposed before it can take them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.grid.get()));
    QWindow *window = h.grid->windowHandle();
    // Item centres are in content coordinates. The 20 items fit without scrolling, so these equal
    // viewport coordinates and only need mapping to the grid, which is the window.
    const auto at = [&](qint64 item) { return h.grid->viewport()->mapTo(h.grid.get(), h.centre(0, item).toPoint()); };
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, at(3));
    ASSERT_TRUE(testsupport::waitFor([&] { return h.page->menu.isVisible(); }));
    EXPECT_EQ(h.page->menuRequests, QList<std::optional<IBSectionIndexSet>>{IBSectionIndexSet(0, 3)});
    EXPECT_EQ(h.selection(), pairs({{0, 3}}));
    h.page->menu.close();
    // An open popup would take the next click for itself, so the test waits until the menu is
    // gone.
    ASSERT_TRUE(testsupport::waitFor([&] { return !h.page->menu.isVisible(); }));

    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, at(5));
    // The selection is sorted because the order in which the grid lists its items is not what is
    // tested.
    EXPECT_EQ(sorted(h.selection()), pairs({{0, 3}, {0, 5}}));
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, at(3));
    EXPECT_EQ(h.selection(), pairs({{0, 5}}));
    // Lets a menu request that is still queued arrive first; otherwise the count could be checked
    // too early. The one request left is that of the right click.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(h.page->menuRequests.size(), 1);
}

} // namespace
