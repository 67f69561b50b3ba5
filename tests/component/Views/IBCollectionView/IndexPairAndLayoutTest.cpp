// The index pair as a key and the section layout: columns, rectangles,
// heights and arrow-key neighbours.
#include "component/Views/IBCollectionView/GridFixture.h"
#include "support/CaseName.h"

#include <QHash>
#include <gtest/gtest.h>
#include <ostream>

using namespace gridtest;

// These tests pin down two value-level pieces the grid rests on. The index pair must work as a
// hash key, an ordered value and a printable one. The section layout turns an item count and a
// width into columns, row height and item rectangles, so a width has to be given through the
// content height call before columns or rectangles are read. With the defaults, columns are (width
// - 20) / 110 rounded down, at least one, and the height is 50 + 110 per row. The neighbour table
// then drives the same layout through a live grid, because a step up or down may end in another
// section.
TEST(GridIndexPairTest, EqualPairsAreEqualKeysAndCopiesAreDistinctObjects)
{
    const IBSectionIndexSet a(2, 7);
    const IBSectionIndexSet b = IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(2, 7);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, IBSectionIndexSet(7, 2));
    const IBSectionIndexSet copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_NE(&copy, &a);

    QHash<IBSectionIndexSet, int> map;
    map.insert(a, 1);
    map.insert(IBSectionIndexSet(2, 7), 2);
    // The hash puts the section above the lowest 16 bits, so an item index past 65535 runs into
    // the section's bits: 70000 is 65536 + 4464, which is also section 1, item 4464. Both keys
    // must survive side by side.
    map.insert(IBSectionIndexSet(0, 70000), 3); // may collide in hash, never in equality
    map.insert(IBSectionIndexSet(1, 4464), 4);
    // Four inserts give three entries, because the second (2, 7) equals the first and replaces its
    // value 1 with 2.
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(map.value(b), 2);
    EXPECT_EQ(map.value(IBSectionIndexSet(1, 4464)), 4);
    EXPECT_EQ(a.hash(), (2u << 16) | 7u);
}

TEST(GridIndexPairTest, NotFoundIndicesAreStoredAsZero)
{
    EXPECT_EQ(IBSectionIndexSet(3, IBSectionIndexSet::NSNotFound), IBSectionIndexSet(3, 0));
    EXPECT_EQ(IBSectionIndexSet(IBSectionIndexSet::NSNotFound, 5), IBSectionIndexSet(0, 5));
}

TEST(GridIndexPairTest, OrdersBySectionThenItemAndDescribesItself)
{
    EXPECT_LT(IBSectionIndexSet(0, 99), IBSectionIndexSet(1, 0));
    EXPECT_LT(IBSectionIndexSet(1, 2), IBSectionIndexSet(1, 3));
    // Only the start of the text is compared; what follows 0x is left open.
    EXPECT_TRUE(IBSectionIndexSet(4, 9).description().startsWith(QStringLiteral("SectionIndexSet: 4, 9 0x")));
}

TEST(GridSectionLayoutTest, DefaultsAtWidth800GiveSevenColumnsAndTheWorkedRectangles)
{
    IBSectionViewLayoutManager m;
    m.setItemCount(8);
    // Two rows are needed for 8 items in 7 columns: 50 + 2 * 110 = 270. This call also hands the
    // layout its width, so it comes before the column and rectangle checks.
    EXPECT_DOUBLE_EQ(m.contentHeightWithLayoutWidth(800), 270);
    EXPECT_EQ(m.countOfColumn(), 7u);
    EXPECT_EQ(m.itemRectOfIndex(0), QRectF(20, 30, 100, 100));
    // Column 6 starts at 20 + 6 * 110 = 680 and ends at 780, leaving 20 points free at the right
    // edge.
    EXPECT_EQ(m.itemRectOfIndex(6), QRectF(680, 30, 100, 100));
    EXPECT_EQ(m.itemRectOfIndex(7), QRectF(20, 140, 100, 100));
    // Row and column are plain arithmetic on the index, here also beyond the 8 items set: 9 % 7 =
    // 2, 13 / 7 = 1, 14 / 7 = 2.
    EXPECT_EQ(m.columnOfIndex(9), 2);
    EXPECT_EQ(m.rowOfIndex(13), 1u);
    EXPECT_EQ(m.rowOfIndex(14), 2u);
    // A point that meets no item answers 0, the same as a hit on the first item, so a caller
    // cannot tell the two apart from this result alone.
    EXPECT_EQ(m.itemIndexWithPoint(QPointF(500, 500)), 0);
}

struct HeightCase
{
    double width;
    qint64 items;
    quint64 columns;
    double height;
};

class GridSectionHeightTest : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(GridSectionHeightTest, HeightCountsWholeRowsAndAtLeastOne)
{
    const HeightCase c = GetParam();
    IBSectionViewLayoutManager m;
    m.setItemCount(c.items);
    EXPECT_DOUBLE_EQ(m.contentHeightWithLayoutWidth(c.width), c.height);
    EXPECT_EQ(m.countOfColumn(), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Table, GridSectionHeightTest,
                         ::testing::Values(HeightCase{800, 0, 7, 160},  // empty: one row
                                           HeightCase{800, 7, 7, 160},  // one full row
                                           HeightCase{800, 8, 7, 270},  // the worked example
                                           HeightCase{800, 14, 7, 270}, // two full rows
                                           HeightCase{800, 15, 7, 380}, // a third row begins
                                           HeightCase{50, 3, 1, 380},   // narrower than one item: one column
                                           HeightCase{0, 2, 1, 270},    // no width at all
                                           HeightCase{1000, 9, 8, 270}),
                         testsupport::CaseName()); // 980 / 110 = 8.9 → 8

TEST(GridSectionLayoutTest, NarrowWidthOverhangsTheRightEdge)
{
    IBSectionViewLayoutManager m;
    m.setItemCount(2);
    // The height is ignored here; the call is made for the width. At 60 points one column remains,
    // and its item spans 20 to 120, past the edge, instead of shrinking.
    m.contentHeightWithLayoutWidth(60);
    EXPECT_EQ(m.itemRectOfIndex(1), QRectF(20, 140, 100, 100));
}

// Neighbours in a grid of 4 columns (width 460: 440 / 110 = 4).
struct NeighbourCase
{
    const char *name;
    std::vector<quint64> counts;
    int key;
    IBSectionIndexSet from;
    IBSectionIndexSet expected;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const NeighbourCase &c, std::ostream *os)
{
    *os << c.name;
}

class GridNeighbourTest : public ::testing::TestWithParam<NeighbourCase>
{
};

TEST_P(GridNeighbourTest, ArrowNeighbourFollowsTheGridAcrossSections)
{
    const NeighbourCase c = GetParam();
    GridHarness h(QSize(460, 600));
    h.page->hasSections = true;
    h.page->counts = c.counts;
    h.reload();
    // The layout asked is that of the starting section; the grid is passed along so that the step
    // can look into the sections above and below.
    IBSectionViewLayoutManager *m = h.grid->layoutWithSectionIndex(c.from.sectionIndex());
    // Every expected pair in the table assumes 4 columns, so another count ends the case here.
    ASSERT_EQ(m->countOfColumn(), 4u);
    IBSectionIndexSet got;
    switch (c.key) {
    case Qt::Key_Left:
        got = m->leftIndexSetOfIndexSetWithCollectionView(c.from, h.grid.get());
        break;
    case Qt::Key_Right:
        got = m->rightIndexSetOfIndexSetWithCollectionView(c.from, h.grid.get());
        break;
    case Qt::Key_Up:
        got = m->aboveIndexSetOfIndexSetWithCollectionView(c.from, h.grid.get());
        break;
    // The remaining key in the table is Down.
    default:
        got = m->belowIndexSetOfIndexSetWithCollectionView(c.from, h.grid.get());
        break;
    }
    EXPECT_EQ(got, c.expected) << c.name << ": got " << got.description().toStdString();
}

// A step that finds no item in the same column returns its start. With {5, 6}, the last row of
// section 0 holds only item 4, so up from (1, 0) reaches (0, 4) but up from (1, 2) stays. Down
// from (0, 2) with {6, 3} would need item 6, which does not exist, so it goes on to (1, 2)
// although items 4 and 5 form a row in between. Left and right never leave their row.
INSTANTIATE_TEST_SUITE_P(
    Table, GridNeighbourTest,
    ::testing::Values(NeighbourCase{"up into a full last row", {8, 6}, Qt::Key_Up, {1, 2}, {0, 6}},
                      NeighbourCase{"up over a short last row", {5, 6}, Qt::Key_Up, {1, 2}, {1, 2}},
                      NeighbourCase{"up into the first column of a short row", {5, 6}, Qt::Key_Up, {1, 0}, {0, 4}},
                      NeighbourCase{"up within a section", {9}, Qt::Key_Up, {0, 6}, {0, 2}},
                      NeighbourCase{"up from the first row of the grid", {9}, Qt::Key_Up, {0, 3}, {0, 3}},
                      NeighbourCase{"up over an empty section", {0, 6}, Qt::Key_Up, {1, 1}, {1, 1}},
                      NeighbourCase{"down into the next section", {6, 3}, Qt::Key_Down, {0, 2}, {1, 2}},
                      NeighbourCase{"down beyond a short first row", {6, 2}, Qt::Key_Down, {0, 2}, {0, 2}},
                      NeighbourCase{"down within a section", {9}, Qt::Key_Down, {0, 1}, {0, 5}},
                      NeighbourCase{"down from the last section", {9}, Qt::Key_Down, {0, 8}, {0, 8}},
                      NeighbourCase{"down from a second-to-last row", {7, 4}, Qt::Key_Down, {0, 3}, {1, 3}},
                      NeighbourCase{"right within a row", {9}, Qt::Key_Right, {0, 1}, {0, 2}},
                      NeighbourCase{"right at the last column", {9}, Qt::Key_Right, {0, 3}, {0, 3}},
                      NeighbourCase{"right at the last item", {6, 3}, Qt::Key_Right, {0, 5}, {0, 5}},
                      NeighbourCase{"left within a row", {9}, Qt::Key_Left, {0, 5}, {0, 4}},
                      NeighbourCase{"left at the first column", {9, 3}, Qt::Key_Left, {1, 0}, {1, 0}}),
    testsupport::CaseName());
