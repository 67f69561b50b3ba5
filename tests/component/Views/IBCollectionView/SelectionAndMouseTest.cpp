// Selection by the mouse and by the selection operations: plain, Command and
// Shift clicks in each selection mode, bands with autoscroll, click reports,
// context menus and the edit-menu actions.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "Views/IBCollectionView/IBCollectionSelectionRegionView.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QAction>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace gridtest;

namespace {
// These tests send mouse events and direct calls to a grid and compare three things: its
// selection, the selected flag on its item views, and what the page recorded (changes, clicks,
// double clicks, menu requests). The mouse fixture gives the grid two sections of ten items, and
// the fixtures derived from it add a drag setup or a window state before each case. Presses, moves
// and releases are sent apart wherever the state in between matters. Counts of changes are taken
// after the setup, because reloading and selecting notify too.
const Qt::KeyboardModifiers kCommand = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
} // namespace

struct ModifierCase
{
    Qt::KeyboardModifiers modifiers;
    bool multiple;
};

class GridMultipleSelectionKeysTest : public ::testing::TestWithParam<ModifierCase>
{
};

TEST_P(GridMultipleSelectionKeysTest, ExactlyCommandOrExactlyShiftCount)
{
    EXPECT_EQ(IBCollectionView::isPressedMultipleSelectionCombination(GetParam().modifiers), GetParam().multiple);
}

// The modifiers must match Command or Shift exactly, so a second key such as Option or Control
// undoes the match. The keypad bit is the exception: Shift with it still counts.
INSTANTIATE_TEST_SUITE_P(Table, GridMultipleSelectionKeysTest,
                         ::testing::Values(ModifierCase{Qt::NoModifier, false}, ModifierCase{Qt::ControlModifier, true},
                                           ModifierCase{Qt::ShiftModifier, true},
                                           ModifierCase{Qt::ControlModifier | Qt::ShiftModifier, false},
                                           ModifierCase{Qt::ControlModifier | Qt::AltModifier, false},
                                           ModifierCase{Qt::ShiftModifier | Qt::AltModifier, false},
                                           ModifierCase{Qt::ShiftModifier | Qt::MetaModifier, false},
                                           ModifierCase{Qt::AltModifier, false},
                                           ModifierCase{Qt::ShiftModifier | Qt::KeypadModifier, true}),
                         testsupport::CaseName());

// Ten items in seven columns fill row 0 with items 0 to 6 and start row 1 with item 7, in each of
// the two sections.
class GridSelectionMouseTest : public ::testing::Test
{
protected:
    GridHarness h;
    void SetUp() override
    {
        h.page->hasSections = true;
        h.page->counts = {10, 10};
        // Clicks are then reported at once, without waiting for the double-click time to pass.
        h.grid->setDistinctSingleDoubleClick(false);
        // The reload itself sends one selection change, which tests that use the absolute count
        // have to include.
        h.reload();
    }
};

TEST_F(GridSelectionMouseTest, PlainClicksReplaceTheSelectionAndAGapClearsIt)
{
    h.click(h.centre(0, 3));
    EXPECT_EQ(h.selection(), pairs({{0, 3}}));
    EXPECT_TRUE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 3))->selected());
    h.click(h.centre(1, 2));
    EXPECT_EQ(h.selection(), pairs({{1, 2}}));
    EXPECT_FALSE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 3))->selected());
    EXPECT_EQ(h.grid->lastKeyNavItemIndexSet(), IBSectionIndexSet(1, 2));
    // Item 0 ends at x = 120 and item 1 begins at 130, so 125 meets neither although y = 60 is
    // inside the row.
    h.click(QPointF(125, 60)); // column gap
    EXPECT_TRUE(h.selection().isEmpty());
    // Clearing the selection drops the navigation start too, so no arrow can continue from an item
    // that is no longer selected.
    EXPECT_EQ(h.grid->lastKeyNavItemIndexSet(), std::nullopt);
    EXPECT_EQ(h.page->selectionChanges, 1 + 3); // the reload, then three changes
}

TEST_F(GridSelectionMouseTest, CommandClickTogglesAndOtherCombinationsActAsPlainClicks)
{
    h.click(h.centre(0, 1));
    h.click(h.centre(0, 4), kCommand);
    h.click(h.centre(1, 0), kCommand);
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 4}, {1, 0}}));
    // The second Command click on the same item takes it out again and leaves the others in their
    // order.
    h.click(h.centre(0, 4), kCommand);
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {1, 0}}));
    for (Qt::KeyboardModifiers combination :
         {kCommand | kShift, Qt::KeyboardModifiers(Qt::AltModifier), kShift | Qt::AltModifier}) {
        // Two selected items are restored each time so that the outcomes differ: toggling would
        // leave three items and a range would fill the row between, while a plain click leaves
        // only item 7.
        h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 4}}));
        h.click(h.centre(0, 7), combination);
        EXPECT_EQ(h.selection(), pairs({{0, 7}}));
    }
}

TEST_F(GridSelectionMouseTest, ShiftClickWithoutSelectionRunsFromTheFirstItemAcrossSections)
{
    // With nothing selected the range is anchored at (0, 0), so it takes all ten items of section
    // 0 and three of section 1.
    h.click(h.centre(1, 2), kShift);
    EXPECT_EQ(
        sorted(h.selection()),
        pairs(
            {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(h.grid->lastKeyNavItemIndexSet(), IBSectionIndexSet(1, 2));
    // The clicked item ends the list, whatever the order of the rest; the comparison above is
    // sorted for that reason.
    EXPECT_EQ(h.selection().last(), IBSectionIndexSet(1, 2));
}

TEST_F(GridSelectionMouseTest, ShiftClickExtendsForwardFromTheFirstMemberAndBackwardFromTheLast)
{
    h.click(h.centre(0, 5));
    h.click(h.centre(0, 8), kShift);
    EXPECT_EQ(sorted(h.selection()), pairs({{0, 5}, {0, 6}, {0, 7}, {0, 8}}));
    // The selection runs from 5 to 8 at this point, so the click on 2 fills 2 to 8 and nothing
    // selected before is lost.
    h.click(h.centre(0, 2), kShift); // before the last member: from the click up to it
    EXPECT_EQ(sorted(h.selection()), pairs({{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}}));
}

TEST_F(GridSelectionMouseTest, ShiftClickOnEmptySpaceAppendsFromTheFirstItemUpToTheAnchor)
{
    h.click(h.centre(0, 3));
    // The point lies left of the first column (x = 20) and above the first row (y = 30). Without
    // an item under it, the click counts as one on the first item, which gives 0 to 3.
    h.click(QPointF(5, 5), kShift);
    EXPECT_EQ(sorted(h.selection()), pairs({{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
}

TEST_F(GridSelectionMouseTest, SingleModeReplacesOnCommandClickAndDrawsNoBand)
{
    h.grid->setSelectionMode(1);
    h.click(h.centre(0, 1));
    h.click(h.centre(0, 2), kCommand);
    EXPECT_EQ(h.selection(), pairs({{0, 2}}));
    // Command still toggles in single mode: on another item it replaces the selection, on the
    // selected one it empties it.
    h.click(h.centre(0, 2), kCommand);
    EXPECT_TRUE(h.selection().isEmpty());
    // The last argument leaves the button down, so a band would still exist when it is looked for.
    h.drag(QPointF(5, 5), h.centre(0, 4), Qt::NoModifier, false);
    EXPECT_EQ(h.grid->selectionRegionView(), nullptr);
    EXPECT_TRUE(h.selection().isEmpty());
}

TEST_F(GridSelectionMouseTest, ModeNoneSelectsOnlyWithCommandOrShiftAndNeverRanges)
{
    h.grid->setSelectionMode(0);
    h.click(h.centre(0, 1));
    EXPECT_TRUE(h.selection().isEmpty());
    h.click(h.centre(0, 1), kCommand);
    // Shift acts like Command in this mode: it adds item 5 alone, where a range would have brought
    // in 2, 3 and 4, and a second Shift click takes an item out.
    h.click(h.centre(0, 5), kShift);
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 5}}));
    h.click(h.centre(0, 1), kShift);
    EXPECT_EQ(h.selection(), pairs({{0, 5}}));
    // The drag draws no selection either; it only empties what was selected.
    h.drag(QPointF(5, 5), h.centre(0, 4));
    EXPECT_TRUE(h.selection().isEmpty());
}

// Whether the page arms a drag of the selection, and whether the grid is told
// to deselect after clicks (only the notes' attachment strip is): a press on
// a selected item keeps the selection; the undragged release leaves only the
// clicked item when told to, and keeps the whole selection otherwise.
struct PressInSelectionCase
{
    const char *name;
    bool armsDrag;
    bool deselectsAfterClick;
};

// The parameter comes in through the interface class, because the mouse fixture already derives
// from the GoogleTest base class and TestWithParam would bring in a second one.
class GridPressInSelectionTest : public GridSelectionMouseTest,
                                 public ::testing::WithParamInterface<PressInSelectionCase>
{
protected:
    void SetUp() override
    {
        // The shared setup runs first, so the page and the grid are ready before the case changes
        // them.
        GridSelectionMouseTest::SetUp();
        // A page that names a drag type lets its selection be dragged; without one the list stays
        // as the page has it.
        if (GetParam().armsDrag)
            h.page->dragTypes = QStringList{QStringLiteral("text/uri-list")};
        h.grid->setShouldDeselectAllAfterClick(GetParam().deselectsAfterClick);
    }
};

TEST_P(GridPressInSelectionTest, AnUndraggedClickInASelectionNarrowsItOnlyWhenTheGridIsToldTo)
{
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}}));
    h.clock += 10000;
    // Press and release are sent one by one to show that the press alone leaves the selection
    // whole, with or without a drag set up.
    h.mouse(QEvent::MouseButtonPress, h.centre(0, 2));
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 2}})); // kept for a drag
    // Counted after the press, so that only a change made by the release shows up.
    const int changes = h.page->selectionChanges;
    h.mouse(QEvent::MouseButtonRelease, h.centre(0, 2));
    const bool narrows = GetParam().deselectsAfterClick;
    EXPECT_EQ(h.selection(), narrows ? pairs({{0, 2}}) : pairs({{0, 1}, {0, 2}}));
    // The item view must follow the list: item 1 loses its mark exactly when the selection is
    // narrowed to item 2.
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 1))->selected(), !narrows);
    EXPECT_EQ(h.page->selectionChanges, changes + (narrows ? 1 : 0));
}

TEST_P(GridPressInSelectionTest, ACommandClickInASelectionStillTakesTheItemOut)
{
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}, {0, 3}}));
    // Command toggles in all four setups. The release must not narrow the selection to the clicked
    // item either, which would leave {0, 2} in place of the other two.
    h.click(h.centre(0, 2), kCommand);
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 3}}));
}

// As a photo page opens an album: the double click shows the album's photos
// in place of the albums, none selected. The release that ends the double
// click selects none of them, whatever lies under the pointer now.
TEST_P(GridPressInSelectionTest, ADoubleClickThatOpensOtherItemsLeavesThemUnselected)
{
    // The page replaces its data from inside the grid's own double-click handling, so the items
    // and views the grid knew at the press are out of date by the time the click is finished.
    h.page->onDoubleClick = [&](const IBSectionIndexSet &) {
        h.grid->deselectAll();
        h.page->counts = {40};
        h.grid->reloadData();
    };
    h.click(h.centre(0, 2));
    ASSERT_EQ(h.selection(), pairs({{0, 2}}));
    // The last argument marks this as the second click of a double click.
    h.click(h.centre(0, 2), Qt::NoModifier, true);
    ASSERT_EQ(h.page->doubleClicks.size(), 1);
    // The new section has 40 items, so there is an item (0, 2) under the pointer again; neither
    // the list nor its view may carry the old choice over.
    EXPECT_TRUE(h.selection().isEmpty());
    EXPECT_FALSE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 2))->selected());
}

// Arming a drag and deselecting after clicks are independent of each other, so all four
// combinations run.
INSTANTIATE_TEST_SUITE_P(Drag, GridPressInSelectionTest,
                         ::testing::Values(PressInSelectionCase{"DragArmed", true, false},
                                           PressInSelectionCase{"NoDrag", false, false},
                                           PressInSelectionCase{"DragArmedDeselectingAfterClicks", true, true},
                                           PressInSelectionCase{"NoDragDeselectingAfterClicks", false, true}),
                         testsupport::CaseName());

TEST_F(GridSelectionMouseTest, ModeNoneKeepsNothingSelectedAfterAClickInASelection)
{
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}}));
    // Changing the mode does not clear the two items; the plain click that follows does, and it
    // does not keep the clicked one either.
    h.grid->setSelectionMode(0);
    h.click(h.centre(0, 2));
    EXPECT_TRUE(h.selection().isEmpty());
}

TEST_F(GridSelectionMouseTest, PressOnASelectedItemKeepsTheSelectionWhenDragged)
{
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}, {0, 3}}));
    h.clock += 10000;
    // Both settings are on, so an undragged release would narrow the selection; only the small
    // movement prevents it here.
    h.grid->setShouldDeselectAllAfterClick(true);
    h.page->dragTypes = QStringList{QStringLiteral("text/uri-list")};
    h.drag(h.centre(0, 2), h.centre(0, 2) + QPointF(1, 1)); // dragged, too little to start a drag: kept
    EXPECT_EQ(h.selection().size(), 3);
    // The same place clicked without movement narrows the selection, which shows that the settings
    // were in force during the drag.
    h.click(h.centre(0, 2));
    EXPECT_EQ(h.selection(), pairs({{0, 2}}));
    // A click in the gap between two columns empties the selection, whatever the drag setup.
    h.click(QPointF(125, 60));
    EXPECT_TRUE(h.selection().isEmpty());
}

TEST_F(GridSelectionMouseTest, AClickTheItemRefusesClearsTheSelectionButIsStillReported)
{
    h.click(h.centre(0, 1));
    auto *refusing = qobject_cast<TestItemView *>(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 4)));
    // The view says the point is not on it. For the selection the click then counts as one on
    // empty space, while the report to the page still goes by the item's place.
    refusing->acceptsPoint = false;
    // Drops the report of the first click, so that the list below holds only the refused one.
    h.page->clicks.clear();
    h.click(h.centre(0, 4));
    EXPECT_TRUE(h.selection().isEmpty());
    EXPECT_EQ(h.page->clicks, pairs({{0, 4}}));
}

TEST_F(GridSelectionMouseTest, AnItemThatHandlesThePressGetsNoClickProcessing)
{
    auto *handling = qobject_cast<TestItemView *>(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 6)));
    // The item view takes the press for itself, which ends the grid's part in the click: no report
    // follows at the release.
    handling->handlesPress = true;
    h.click(h.centre(0, 6));
    EXPECT_TRUE(h.page->clicks.isEmpty());
    EXPECT_EQ(h.grid->stateMode(), 0);
    EXPECT_EQ(h.selection(), pairs({{0, 6}})); // selected at the press, before the item took it
}

TEST_F(GridSelectionMouseTest, ClickReportsWithoutDistinguishingSingleAndDouble)
{
    h.click(h.centre(0, 2));
    h.click(h.centre(0, 2), Qt::NoModifier, true);
    h.click(h.centre(0, 2), Qt::NoModifier, true);
    // Without the distinction a double click reports both: the single click at once and the double
    // click after it.
    EXPECT_EQ(h.page->clicks, pairs({{0, 2}}));
    EXPECT_EQ(h.page->doubleClicks, pairs({{0, 2}})); // the third click reports nothing
}

TEST_F(GridSelectionMouseTest, DistinguishedDoubleClickReportsOnlyTheDoubleClick)
{
    h.grid->setDistinctSingleDoubleClick(true);
    h.click(h.centre(0, 2));
    h.click(h.centre(0, 2), Qt::NoModifier, true);
    EXPECT_EQ(h.page->doubleClicks, pairs({{0, 2}}));
    h.click(h.centre(1, 1)); // a lone click arrives once the double-click time has passed
    ASSERT_TRUE(testsupport::waitFor([&] { return !h.page->clicks.isEmpty(); }));
    // Only (1, 1) is in the list, so the first click on (0, 2), held back until its meaning was
    // known, was dropped when the double click came.
    EXPECT_EQ(h.page->clicks, pairs({{1, 1}}));
}

TEST_F(GridSelectionMouseTest, BandSelectsWhatItMeetsAndAddsWithCommand)
{
    // Gives the band something to replace: without a modifier, (1, 9) must be gone once it is
    // drawn.
    h.click(h.centre(1, 9));
    h.drag(QPointF(5, 25), QPointF(300, 60), Qt::NoModifier, false); // meets items 0 … 2 of row 0
    ASSERT_NE(h.grid->selectionRegionView(), nullptr);
    // The frame is the rectangle between press and pointer: 300 - 5 = 295 wide and 60 - 25 = 35
    // high.
    EXPECT_EQ(h.grid->selectionRegionView()->frameRect(), QRectF(5, 25, 295, 35));
    EXPECT_EQ(h.selection(), pairs({{0, 0}, {0, 1}, {0, 2}}));
    h.mouse(QEvent::MouseButtonRelease, QPointF(300, 60));
    // The band may outlive the release for a moment, so its removal is waited for.
    EXPECT_TRUE(testsupport::waitFor([&] { return h.grid->selectionRegionView() == nullptr; }));

    // The band ends at x = 125, beyond the first column's right edge at 120 and short of the
    // second column at 130. Row 1 begins at y = 140, so it meets item 7 alone, and Command keeps
    // the earlier three.
    h.drag(QPointF(5, 140), QPointF(125, 150), kCommand); // row 1, first item only
    EXPECT_EQ(h.selection(), pairs({{0, 0}, {0, 1}, {0, 2}, {0, 7}}));
}

TEST_F(GridSelectionMouseTest, BandRespectsItemsThatRefuseTheRectangle)
{
    auto *refusing = qobject_cast<TestItemView *>(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 1)));
    // Item 1 lies between two items that accept the band, so its refusal has to show as a hole in
    // the result.
    refusing->acceptsRect = false;
    h.drag(QPointF(5, 25), QPointF(300, 60));
    EXPECT_GT(refusing->trackCount, 0); // offered the drag, its answer ignored
    EXPECT_EQ(h.selection(), pairs({{0, 0}, {0, 2}}));
}

TEST(GridBandAutoscrollTest, DraggingPastTheBottomEdgeScrollsAndKeepsSelecting)
{
    GridHarness h(QSize(800, 300));
    h.page->counts = {200};
    h.reload();
    h.clock += 10000;
    h.mouse(QEvent::MouseButtonPress, QPointF(5, 25));
    h.mouse(QEvent::MouseMove, QPointF(400, 360)); // 60 points below the visible area
    // One step scrolls by as much as the pointer is past the edge: 360 - 300 = 60.
    EXPECT_EQ(h.grid->verticalScrollBar()->value(), 60);
    EXPECT_TRUE(h.grid->isIndexSetSelected(IBSectionIndexSet(0, 14)));
    // The pointer stays outside: the grid keeps scrolling until released.
    ASSERT_TRUE(testsupport::waitFor([&] { return h.grid->verticalScrollBar()->value() >= 240; }));
    // Mouse positions are given in content coordinates, so the scrolled distance is added to keep
    // the pointer at the same place in the window.
    h.mouse(QEvent::MouseButtonRelease, QPointF(400, 360) + QPointF(0, h.grid->verticalScrollBar()->value()));
    const int stopped = h.grid->verticalScrollBar()->value();
    QApplication::processEvents();
    // The release must end the scrolling, so handling the waiting events moves nothing further.
    EXPECT_EQ(h.grid->verticalScrollBar()->value(), stopped);
    // Item 28 opens row 4 at seven columns. Four rows of 110 points lie above it, so the pointer's
    // first position at 360 could not reach it; the band had to grow with the scrolling.
    EXPECT_TRUE(h.grid->isIndexSetSelected(IBSectionIndexSet(0, 28)));
}

class GridContextMenuTest : public GridSelectionMouseTest
{
};

// Whether the grid's window is already active when the right click comes.
// The window system activates a clicked window only after the press has
// reached it, so with no window active the click is the user's first one
// into this window: it selects and opens the menu all the same.
struct RightClickCase
{
    const char *name;
    bool windowActive;
};

class GridRightClickTest : public GridSelectionMouseTest, public ::testing::WithParamInterface<RightClickCase>
{
protected:
    void SetUp() override
    {
        GridSelectionMouseTest::SetUp();
        // Done after the shared setup. The other case changes nothing and relies on the harness
        // window being active already.
        if (!GetParam().windowActive)
            QApplication::setActiveWindow(nullptr);
    }
};

TEST_P(GridRightClickTest, RightClickOnAnUnselectedItemSelectsExactlyItAndAsksItsMenu)
{
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}}));
    h.rightClick(h.centre(0, 5));
    // The press replaces the two selected items before the menu is asked for, so the menu acts on
    // what was clicked.
    EXPECT_EQ(h.selection(), pairs({{0, 5}}));
    ASSERT_EQ(h.page->menuRequests.size(), 1);
    EXPECT_EQ(h.page->menuRequests.first(), IBSectionIndexSet(0, 5));
    ASSERT_NE(h.grid->contextMenu(), nullptr);
    EXPECT_TRUE(h.grid->contextMenu()->isVisible());
    // Closed by hand, so that no open popup takes the input of later tests.
    h.grid->contextMenu()->close();
}

TEST_P(GridRightClickTest, RightClickOnEmptySpaceClearsAndAsksTheViewsMenu)
{
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 1));
    h.rightClick(QPointF(125, 60));
    EXPECT_TRUE(h.selection().isEmpty());
    ASSERT_EQ(h.page->menuRequests.size(), 1);
    // An empty request stands for the view's own menu, as opposed to that of an item.
    EXPECT_EQ(h.page->menuRequests.first(), std::nullopt);
    ASSERT_NE(h.grid->contextMenu(), nullptr);
    EXPECT_TRUE(h.grid->contextMenu()->isVisible());
    h.grid->contextMenu()->close();
}

INSTANTIATE_TEST_SUITE_P(Activation, GridRightClickTest,
                         ::testing::Values(RightClickCase{"WindowActive", true},
                                           RightClickCase{"NoWindowActive", false}),
                         testsupport::CaseName());

TEST_F(GridContextMenuTest, RightClickOnASelectedItemKeepsTheSelection)
{
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}}));
    // Taken after selecting, so that the comparison below proves the right click sent no change.
    const int changes = h.page->selectionChanges;
    h.rightClick(h.centre(0, 2));
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 2}}));
    EXPECT_EQ(h.page->selectionChanges, changes);
    EXPECT_EQ(h.page->menuRequests.first(), IBSectionIndexSet(0, 2));
}

TEST_F(GridContextMenuTest, RightClickOnEmptySpaceClearsAndAsksTheViewsMenu)
{
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 1));
    // The page gives no menu. It is still asked, the selection is cleared all the same, and the
    // grid ends up without a menu.
    h.page->answersMenu = false;
    h.rightClick(QPointF(125, 60));
    EXPECT_TRUE(h.selection().isEmpty());
    ASSERT_EQ(h.page->menuRequests.size(), 1);
    EXPECT_EQ(h.page->menuRequests.first(), std::nullopt);
    EXPECT_EQ(h.grid->contextMenu(), nullptr);
}

TEST_F(GridContextMenuTest, ControlClickIsAContextClick)
{
    // Qt reports the Control key as MetaModifier on macOS. This left click selects the item and
    // asks for its menu, but it must not be reported as a click as well.
    h.click(h.centre(0, 3), Qt::MetaModifier);
    EXPECT_EQ(h.selection(), pairs({{0, 3}}));
    EXPECT_EQ(h.page->menuRequests.size(), 1);
    EXPECT_TRUE(h.page->clicks.isEmpty());
    h.grid->contextMenu()->close();
}

TEST_F(GridContextMenuTest, AnInactiveWindowIgnoresRightClicks)
{
    QWidget other;
    other.show();
    // Another window being active is what counts here. With no active window at all, the right
    // click works, as the activation cases show.
    QApplication::setActiveWindow(&other);
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 1));
    h.rightClick(h.centre(0, 5));
    EXPECT_EQ(h.selection(), pairs({{0, 1}}));
    EXPECT_TRUE(h.page->menuRequests.isEmpty());
}

TEST(GridSelectionOperationsTest, OperationsValidateAndNotifyAsDocumented)
{
    GridHarness h;
    h.page->counts = {6};
    h.reload();
    h.grid->setSelectionMode(1);
    // The expected count moves along with the steps: a step that must notify compares with
    // ++changes, a silent one with changes as it stands.
    int changes = h.page->selectionChanges;

    h.grid->selectAll();
    EXPECT_EQ(h.selection().size(), 6); // whatever the mode
    EXPECT_EQ(h.page->selectionChanges, ++changes);

    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 6)); // outside: empties, still notifies
    EXPECT_TRUE(h.selection().isEmpty());
    EXPECT_EQ(h.page->selectionChanges, ++changes);

    h.grid->selectItemWithIndexSet(IBSectionIndexSet(3, 2)); // list mode ignores the section here
    EXPECT_EQ(h.selection(), pairs({{3, 2}}));
    EXPECT_EQ(h.page->selectionChanges, ++changes);

    // A list is filtered before it is taken: (0, 9) is past the 6 items, and (1, 2) falls out for
    // its section, although the single call above accepts section 3. The whole list sends one
    // notification.
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {1, 2}, {0, 9}, {0, 4}}));
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 4}}));
    EXPECT_EQ(h.page->selectionChanges, ++changes);

    // An index outside the items changes nothing when extending and stays silent, unlike the plain
    // call above, which empties the selection and notifies.
    h.grid->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 99), true);
    EXPECT_EQ(h.page->selectionChanges, changes);
    h.grid->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 2), true);
    // Items are kept in the order they were added and not sorted, and single mode does not limit
    // this call.
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 4}, {0, 2}}));
    EXPECT_EQ(h.page->selectionChanges, ++changes);
    h.grid->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 3), false);
    EXPECT_EQ(h.selection(), pairs({{0, 3}}));
    EXPECT_EQ(h.page->selectionChanges, ++changes);

    // Taking out an item that is not selected is silent, for the single call and for a list
    // without a selected member.
    h.grid->deselectItemWithIndexSet(IBSectionIndexSet(0, 5));
    EXPECT_EQ(h.page->selectionChanges, changes);
    h.grid->deselectItemWithIndexSets(pairs({{0, 5}}));
    EXPECT_EQ(h.page->selectionChanges, changes);
    // One member of the list is selected, which is enough for a single notification; the other is
    // passed over.
    h.grid->deselectItemWithIndexSets(pairs({{0, 3}, {0, 5}}));
    EXPECT_TRUE(h.selection().isEmpty());
    EXPECT_EQ(h.page->selectionChanges, ++changes);
    // This call notifies even though the selection is already empty.
    h.grid->deselect();
    EXPECT_EQ(h.page->selectionChanges, ++changes);

    QList<IBSectionIndexSet> copy = h.grid->selectedItemIndexSets();
    // The list handed out is a copy, so adding to it must not reach the grid's selection.
    copy << IBSectionIndexSet(0, 0);
    EXPECT_TRUE(h.selection().isEmpty());
}

namespace {
struct MenuPage : GridPage
{
    // Makes validation fail with an exception when set.
    bool throws = false;
    // Each action with the object name of its sender, in the order of the calls.
    QList<QString> actions;
    std::optional<bool> validateMenuItem(QAction *) override
    {
        if (throws)
            throw std::runtime_error("broken page");
        return true;
    }
    // The underscore is needed because delete is a C++ keyword.
    void delete_(QObject *sender) override { actions << QStringLiteral("delete %1").arg(sender->objectName()); }
    void copy(QObject *sender) override { actions << QStringLiteral("copy %1").arg(sender->objectName()); }
};
} // namespace

TEST(GridMenuActionsTest, ValidationAsksThePageAndAFailingPageDisablesTheItem)
{
    IBCollectionView grid;
    grid.setObjectName(QStringLiteral("grid"));
    QAction item;
    item.setObjectName(QStringLiteral("item"));
    EXPECT_FALSE(grid.validateMenuItem(&item)); // no delegate
    GridPage plain;
    grid.setDelegate(&plain);
    // The plain page does not override the validation, and the grid reads that as a disabled item.
    EXPECT_FALSE(grid.validateMenuItem(&item)); // not implemented
    MenuPage page;
    grid.setDelegate(&page);
    EXPECT_TRUE(grid.validateMenuItem(&item));
    page.throws = true;
    // The exception stops at the grid and turns into a disabled item; it would otherwise leave the
    // menu's validation and end the test.
    EXPECT_FALSE(grid.validateMenuItem(&item));

    grid.delete_(&item);
    grid.copy(&item);
    grid.importAction(&item); // not implemented: nothing
    // The senders differ: delete passes on the menu item it was given, while copy names the grid
    // itself as the sender.
    EXPECT_EQ(page.actions, QList<QString>({QStringLiteral("delete item"), QStringLiteral("copy grid")}));
}
