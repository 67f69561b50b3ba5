// How the list table and the outline are asked for a context menu: the right
// button (through the window system, as a user clicks), the Menu key and
// Shift+F10 for the selection as it stands, while Ctrl+click stays the
// selection's toggle and asks for no menu, and a plain click inside a
// selection leaves only the clicked row selected.
#include "component/Views/ListFixture.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace listtest;

namespace {

template <class Harness>
class ListContextClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.view->setupTableHeaderMenu();
        h.showActive();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(h.view.get()));
        // The header takes its place in a delayed layout; rows are where they are drawn after it.
        ASSERT_TRUE(testsupport::runQueuedEvents());
    }
    QWindow *window() const { return h.view->window()->windowHandle(); }

    Harness h;
};

using ListViews = ::testing::Types<TableHarness, OutlineHarness>;
TYPED_TEST_SUITE(ListContextClickTest, ListViews);

TYPED_TEST(ListContextClickTest, RightClickOnAnUnselectedRowSelectsItAndOpensTheMenu)
{
    auto &h = this->h;
    h.selectRows({1, 2});
    QTest::mouseClick(this->window(), Qt::RightButton, Qt::NoModifier, h.rowInWindow(4));
    ASSERT_TRUE(testsupport::waitFor([&] { return h.record.menu.isVisible(); }));
    EXPECT_EQ(h.record.requests, QList<QContextMenuEvent::Reason>{QContextMenuEvent::Mouse});
    EXPECT_EQ(h.selectedRows(), QList<int>{4});
}

TYPED_TEST(ListContextClickTest, AClickInASelectionLeavesOnlyTheClickedRow)
{
    auto &h = this->h;
    QWidget *viewport = h.view->viewport();
    const QPoint row2 = h.view->visualRect(h.indexOfRow(2)).center();
    h.selectRows({1, 2});
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, row2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, row2);
    EXPECT_EQ(h.selectedRows(), QList<int>{2});
    EXPECT_EQ(h.view->currentIndex().row(), 2);
    // Clicked again, the lone row stays the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, row2);
    EXPECT_EQ(h.selectedRows(), QList<int>{2});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(h.record.requests.isEmpty());
}

TYPED_TEST(ListContextClickTest, CtrlClickTogglesTheSelectionAndAsksForNoMenu)
{
    auto &h = this->h;
    h.selectRows({1});
    QTest::mouseClick(this->window(), Qt::LeftButton, Qt::ControlModifier, h.rowInWindow(3));
    EXPECT_EQ(h.selectedRows(), (QList<int>{1, 3}));
    QTest::mouseClick(this->window(), Qt::LeftButton, Qt::ControlModifier, h.rowInWindow(1));
    EXPECT_EQ(h.selectedRows(), QList<int>{3});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(h.record.requests.isEmpty());
    EXPECT_FALSE(h.record.menu.isVisible());
}

struct MenuKey
{
    int key;
    Qt::KeyboardModifiers modifiers;
};

TYPED_TEST(ListContextClickTest, MenuKeysOpenTheMenuOfTheSelectionAsItIs)
{
    auto &h = this->h;
    for (const MenuKey &press : {MenuKey{Qt::Key_Menu, Qt::NoModifier}, MenuKey{Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(press.key);
        h.record.requests.clear();
        h.selectRows({2, 5});
        QTest::keyClick(h.view.get(), Qt::Key(press.key), press.modifiers);
        ASSERT_TRUE(testsupport::waitFor([&] { return h.record.menu.isVisible(); }));
        EXPECT_EQ(h.record.requests, QList<QContextMenuEvent::Reason>{QContextMenuEvent::Keyboard});
        EXPECT_EQ(h.selectedRows(), (QList<int>{2, 5}));
        // The menu points at the first selected row.
        const QRect row(h.view->viewport()->mapToGlobal(h.view->visualRect(h.indexOfRow(2)).topLeft()),
                        h.view->visualRect(h.indexOfRow(2)).size());
        EXPECT_LE(std::abs(h.record.menu.pos().y() - row.center().y()), row.height());
        h.record.menu.close();
    }
}

TYPED_TEST(ListContextClickTest, MenuKeyWithNothingSelectedSelectsNothing)
{
    auto &h = this->h;
    h.selectRows({});
    QTest::keyClick(h.view.get(), Qt::Key_Menu);
    ASSERT_TRUE(testsupport::waitFor([&] { return h.record.menu.isVisible(); }));
    EXPECT_EQ(h.record.requests.size(), 1);
    EXPECT_TRUE(h.selectedRows().isEmpty());
}

TYPED_TEST(ListContextClickTest, MenuRequestFromTheKeyboardOpensOneMenuForTheSelection)
{
    // The window system may turn the Menu key into a menu request of its own.
    auto &h = this->h;
    h.selectRows({6});
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(h.view.get(), &request);
    ASSERT_TRUE(testsupport::waitFor([&] { return h.record.menu.isVisible(); }));
    QTest::keyClick(h.view.get(), Qt::Key_Menu);
    EXPECT_EQ(h.record.requests.size(), 1);
    EXPECT_EQ(h.selectedRows(), QList<int>{6});
}

} // namespace
