// Keys: Escape passes on, Command+A selects all, arrows move or extend the
// selection across sections and scroll to it, and every key reaches the page.
#include "component/Views/IBCollectionView/GridFixture.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace gridtest;

namespace {

// Catches the keys the grid passes on.
class KeyCatcher : public QWidget
{
public:
    // Keys that arrived at the parent, in order of arrival.
    QList<int> passed;

protected:
    void keyPressEvent(QKeyEvent *event) override { passed << event->key(); }
};

struct KeyHarness : GridHarness
{
    // The width of 460 gives 4 columns, as in the neighbour table.
    KeyHarness() : GridHarness(QSize(460, 300))
    {
        page->hasSections = true;
        // Section heights are 270 (2 rows), 160 (1 row) and 930 (8 rows), so section 1 starts at
        // 270 and section 2 at 430. The scroll offsets expected below are built on these numbers.
        page->counts = {6, 3, 30};
        reload();
    }
};

} // namespace

TEST(GridKeyboardTest, EscapeGoesOnToTheParentAndIsReported)
{
    KeyCatcher parent;
    KeyHarness h;
    h.grid->setParent(&parent);
    h.key(Qt::Key_Escape);
    EXPECT_EQ(parent.passed, QList<int>{Qt::Key_Escape});
    EXPECT_EQ(h.page->keys, QList<int>{Qt::Key_Escape});
    h.key(Qt::Key_X);
    EXPECT_EQ(parent.passed.size(), 1); // other keys stop at the grid
    EXPECT_EQ(h.page->keys.size(), 2);
    // Qt parents delete their children, so the grid is taken back and the harness is left as its
    // only owner.
    h.grid->setParent(nullptr);
}

TEST(GridKeyboardTest, CommandASelectsEverythingInEveryMode)
{
    for (qint64 mode : {0, 1, 2}) {
        // A new harness for each mode, so that selection and recorded keys start empty.
        KeyHarness h;
        h.grid->setSelectionMode(mode);
        // Qt reports the Command key as ControlModifier on macOS. The added Shift must not keep
        // the shortcut from working.
        h.key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        // All three sections count: 6 + 3 + 30 = 39, also in the modes where a plain click selects
        // one item or none.
        EXPECT_EQ(h.selection().size(), 39) << "mode " << mode;
        EXPECT_EQ(h.page->keys, QList<int>{Qt::Key_A});
    }
}

struct ArrowCase
{
    const char *name;
    IBSectionIndexSet start;
    int key;
    Qt::KeyboardModifiers modifiers;
    QList<IBSectionIndexSet> selection;
};

void PrintTo(const ArrowCase &c, std::ostream *os)
{
    *os << c.name;
}

class GridArrowKeyTest : public ::testing::TestWithParam<ArrowCase>
{
};

TEST_P(GridArrowKeyTest, ArrowsMoveOrExtendFromTheNavigationStart)
{
    const ArrowCase c = GetParam();
    KeyHarness h;
    // Selecting sets the navigation start as well, and it notifies, so the count of changes is
    // taken only afterwards.
    h.grid->selectItemWithIndexSet(c.start);
    const int changes = h.page->selectionChanges;
    h.key(c.key, c.modifiers);
    EXPECT_EQ(h.selection(), c.selection) << c.name;
    // One notification per arrow, even when the step goes nowhere and the item replaces itself.
    EXPECT_EQ(h.page->selectionChanges, changes + 1) << c.name;
    EXPECT_EQ(h.page->keys, QList<int>{c.key});
}

// With 4 columns, down from (0, 2) would be item 6 of a section of 6, so it lands on (1, 2), while
// down from (0, 1) stays inside at (0, 5). Item 29 sits in column 1 of its row, so it is the end
// of the section and not the row's edge that holds it. Shift keeps the old item first in the list
// and appends the new one.
INSTANTIATE_TEST_SUITE_P(
    Table, GridArrowKeyTest,
    ::testing::Values(ArrowCase{"right", {0, 1}, Qt::Key_Right, Qt::NoModifier, pairs({{0, 2}})},
                      ArrowCase{"down into the next section", {0, 2}, Qt::Key_Down, Qt::NoModifier, pairs({{1, 2}})},
                      ArrowCase{"up into the last row above", {2, 0}, Qt::Key_Up, Qt::NoModifier, pairs({{1, 0}})},
                      ArrowCase{"option moves like plain", {0, 1}, Qt::Key_Left, Qt::AltModifier, pairs({{0, 0}})},
                      ArrowCase{"control moves like plain", {0, 1}, Qt::Key_Down, Qt::MetaModifier, pairs({{0, 5}})},
                      ArrowCase{"shift extends", {0, 1}, Qt::Key_Right, Qt::ShiftModifier, pairs({{0, 1}, {0, 2}})},
                      ArrowCase{
                          "last item re-selects itself", {2, 29}, Qt::Key_Right, Qt::NoModifier, pairs({{2, 29}})}),
    testsupport::CaseName());

TEST(GridKeyboardTest, CommandArrowsAndModeNoneChangeNothingButAreReported)
{
    KeyHarness h;
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 1));
    h.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(h.selection(), pairs({{0, 1}}));
    // Switching to mode 0 leaves the existing selection alone; it only stops plain arrows from
    // changing it.
    h.grid->setSelectionMode(0);
    h.key(Qt::Key_Right);
    EXPECT_EQ(h.selection(), pairs({{0, 1}}));
    EXPECT_EQ(h.page->keys, QList<int>({Qt::Key_Right, Qt::Key_Right}));
}

TEST(GridKeyboardTest, WithoutSelectionAnyArrowSelectsTheFirstVisibleItem)
{
    KeyHarness h;
    h.grid->scrollToOffsetPoint(QPointF(0, 500)); // section 2 starts at 430: its row 0 at 460 … 560
    // The direction plays no part without a selection: the item taken is the first one in view,
    // here row 0 of section 2, which is partly visible at 500.
    h.key(Qt::Key_Left);
    EXPECT_EQ(h.selection(), pairs({{2, 0}}));
    EXPECT_EQ(h.grid->lastKeyNavItemIndexSet(), IBSectionIndexSet(2, 0));
    // The item sat under the sticky header: the grid scrolled it out.
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 460 - 20);
}

TEST(GridKeyboardTest, ShiftOntoASelectedItemMovesTheStartWithoutNotifying)
{
    KeyHarness h;
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}}));
    // Extending onto an item that is already selected leaves the list as it is and only moves the
    // navigation start back to it.
    h.grid->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 1), true); // start at (0, 1)
    const int changes = h.page->selectionChanges;
    h.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(h.page->selectionChanges, changes);
    EXPECT_EQ(h.grid->lastKeyNavItemIndexSet(), IBSectionIndexSet(0, 2));
    // The start is now (0, 2), so this step adds (0, 3). Had the first press not moved it, the
    // arrow would land on (0, 2) again.
    h.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 2}, {0, 3}}));
}

TEST(GridKeyboardTest, ShiftExtendsEvenInSingleMode)
{
    KeyHarness h;
    h.grid->setSelectionMode(1);
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 1));
    // Mode 1 limits what clicks do, not Shift with an arrow: item 5 lies one row of 4 below item 1
    // and joins it.
    h.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(h.selection(), pairs({{0, 1}, {0, 5}}));
}

TEST(GridKeyboardTest, NavigationScrollsTheTargetIntoView)
{
    KeyHarness h;
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(2, 12)); // row 3 of section 2: 790 … 890
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.selection(), pairs({{2, 16}}));
    // The grid scrolls just far enough to bring the bottom of the row to the bottom edge of the
    // 300 points shown.
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 1000 - 300); // row 4 ends at 1000
}

TEST(GridKeyboardTest, AfterAMouseShiftRangeArrowsStartFromTheClickedItem)
{
    KeyHarness h;
    h.grid->setDistinctSingleDoubleClick(false);
    h.click(h.centre(0, 0));
    h.click(h.centre(0, 3), Qt::ShiftModifier);
    h.key(Qt::Key_Right);
    // The step starts at the clicked end of the range and not at (0, 0). Having no way to the
    // right, it selects its start alone, which also drops the rest of the range.
    EXPECT_EQ(h.selection(), pairs({{0, 3}})); // (0, 3) is the last column: it stays
    h.key(Qt::Key_Left);
    EXPECT_EQ(h.selection(), pairs({{0, 2}}));
}
