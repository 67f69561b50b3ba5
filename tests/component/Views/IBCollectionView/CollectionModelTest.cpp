// The grid's model: counts and modes, registration and reuse pools, content
// size and section stacking, reload and relayout.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "Views/IBCollectionView/IBCollectionContentView.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace gridtest;

// Items start at x 20, y 30 and repeat every 110 points, so item 3 sits at 20 + 3 * 110 = 350.
// Without sections the pairs still use section index 0, although the section count reads 0 and not
// 1.
TEST(GridCollectionModelTest, ZeroSectionsIsListModeWithItemsDirectlyInTheContentView)
{
    GridHarness h;
    h.page->counts = {5};
    h.reload();
    EXPECT_FALSE(h.grid->isSectionViewMode());
    EXPECT_EQ(h.grid->sectionCount(), 0);
    EXPECT_TRUE(h.grid->visibleSectionViews().isEmpty());
    ASSERT_EQ(h.grid->visibleItemViews().size(), 5);
    for (IBCollectionItemView *view : h.grid->visibleItemViews())
        EXPECT_EQ(view->parentWidget(), h.grid->collectionContentView());
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 3))->geometry(), QRect(350, 30, 100, 100));
}

TEST(GridCollectionModelTest, OneSectionHasASectionViewHoldingItsItems)
{
    GridHarness h;
    h.page->hasSections = true;
    h.page->counts = {5};
    h.reload();
    EXPECT_TRUE(h.grid->isSectionViewMode());
    ASSERT_EQ(h.grid->visibleSectionViews().size(), 1);
    IBCollectionSectionView *section = h.grid->visibleSectionViews().first();
    // One row makes 160: 30 above, the 100-point item and 30 below.
    EXPECT_EQ(section->geometry(), QRect(0, 0, 800, 160));
    for (IBCollectionItemView *view : h.grid->visibleItemViews())
        EXPECT_EQ(view->parentWidget(), section);
}

// An open section of n rows is 110 * n + 50 points tall: 8 items fill 2 rows for 270, 20 items
// fill 3 rows for 380. The collapsed middle one shrinks to 20, which puts the third at 270 + 20 =
// 290.
TEST(GridCollectionModelTest, SectionsStackTopToBottomAndCollapsedOnesKeepOnlyTheirHeader)
{
    GridHarness h;
    h.page->hasSections = true;
    h.page->counts = {8, 3, 20};
    h.page->collapsed[1] = true;
    h.reload();
    EXPECT_EQ(h.grid->sectionViewCacheFrame(0), QRectF(0, 0, 800, 270));
    EXPECT_EQ(h.grid->sectionViewCacheFrame(1), QRectF(0, 270, 800, 20));
    EXPECT_EQ(h.grid->sectionViewCacheFrame(2), QRectF(0, 290, 800, 380));
    EXPECT_DOUBLE_EQ(h.grid->documentContentSizeWithoutExtensionHeight().height(), 670);
    EXPECT_EQ(h.grid->verticalScrollBar()->maximum(), 70);
    // A collapsed section's item has an empty rectangle, yet it still counts in the flat index
    // below: 8 + 3 + 3 = 14.
    EXPECT_EQ(h.grid->itemRectWithIndexSet({1, 0}), QRectF());
    // These rectangles are in document coordinates: section top 290, plus 30, plus one row step of
    // 110.
    EXPECT_EQ(h.grid->itemRectWithIndexSet({2, 7}), QRectF(20, 430, 100, 100));
    EXPECT_EQ(h.grid->indexForIndexSet({2, 3}), 14u);
}

// Two rows need just 270 points, so the document is padded to the view's 600. Equal heights leave
// the scroll bar no range.
TEST(GridCollectionModelTest, ContentShorterThanTheViewTakesTheViewsHeight)
{
    GridHarness h;
    h.page->counts = {8};
    h.reload();
    EXPECT_DOUBLE_EQ(h.grid->documentContentSizeWithoutExtensionHeight().height(), 600);
    EXPECT_EQ(h.grid->collectionContentView()->height(), 600);
    EXPECT_EQ(h.grid->verticalScrollBar()->maximum(), 0);
}

TEST(GridCollectionModelTest, NoDataSourceGivesAnEmptyViewOfTheViewsSize)
{
    GridHarness h;
    h.grid->setDataSource(nullptr);
    h.reload();
    EXPECT_EQ(h.grid->documentContentSizeWithoutExtensionHeight(), QSizeF(800, 600));
    EXPECT_TRUE(h.grid->visibleItemViews().isEmpty());
}

TEST(GridCollectionModelTest, ADestroyedDataSourceAndDelegateAreNoLongerAsked)
{
    GridHarness h;
    h.reload();
    // The harness owns the page, which is both data source and delegate. Destroying it must clear
    // both of the grid's pointers, or the reload below would call into a dead object.
    h.page.reset();
    EXPECT_EQ(h.grid->dataSource(), nullptr);
    EXPECT_EQ(h.grid->delegate(), nullptr);
    h.reload(); // nothing to ask, nothing to show
    EXPECT_TRUE(h.grid->visibleItemViews().isEmpty());
}

// The flat index adds the counts of the sections before: 5 + 7 + 3 = 15. A section index past the
// end counts as 0 items instead of failing.
TEST(GridCollectionModelTest, IndexForIndexSetSumsTheEarlierSections)
{
    GridHarness h;
    h.page->hasSections = true;
    h.page->counts = {5, 7, 4};
    h.reload();
    EXPECT_EQ(h.grid->indexForIndexSet({2, 3}), 15u);
    EXPECT_EQ(h.grid->indexForIndexSet({0, 4}), 4u);
    EXPECT_EQ(h.grid->itemCountInSectionIndex(9), 0);
}

TEST(GridCollectionModelTest, RegistrationAcceptsOnlyItemAndSectionViews)
{
    IBCollectionView grid;
    EXPECT_NO_THROW(grid.registerClassForViewReuseIdentifier<TestItemView>(QStringLiteral("a")));
    EXPECT_NO_THROW(grid.registerClassForViewReuseIdentifier<IBCollectionSectionView>(QStringLiteral("b")));
    try {
        grid.registerClassForViewReuseIdentifier<QLabel>(QStringLiteral("c"));
        FAIL() << "a label was registered";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(),
                     "registered class must be a subclass of IBCollectionItemView or IBCollectionSectionView");
    }
    // Three ways to get null: an identifier whose registration was refused, a null identifier, and
    // a registered one whose pool is still empty. Registering a class does not create a view.
    EXPECT_EQ(grid.dequeueReusableViewWithIdentifier(QStringLiteral("c")), nullptr);
    EXPECT_EQ(grid.dequeueReusableViewWithIdentifier(QString()), nullptr);
    EXPECT_EQ(grid.dequeueReusableViewWithIdentifier(QStringLiteral("a")), nullptr);
}

TEST(GridCollectionModelTest, ViewsOfAnUnregisteredIdentifierAreNeverPooled)
{
    GridHarness h;
    h.page->counts = {200};
    h.page->configureItem = [](TestItemView *v) { v->setReuseIdentifier(QStringLiteral("unregistered")); };
    h.reload();
    // Row 0 ends at 130, so an offset of 2000 takes the whole first screen off. The removal
    // notices prove that views left, which makes the empty pool below meaningful.
    h.grid->scrollToOffsetPoint(QPointF(0, 2000));
    EXPECT_FALSE(h.page->removed.isEmpty());
    EXPECT_EQ(h.grid->dequeueReusableViewWithIdentifier(QStringLiteral("unregistered")), nullptr);
}

TEST(GridCollectionModelTest, ReloadDropsPoolsAndOnScreenViewsAndBuildsTheFirstScreenAnew)
{
    GridHarness h;
    h.page->counts = {200};
    h.reload();
    h.grid->scrollToOffsetPoint(QPointF(0, 3000));
    // Zeroed after the scroll, so the count covers the views made by the second reload alone. Any
    // view taken from a pool or kept on screen would bring it below 42.
    h.page->createdItemViews = 0;
    h.reload();
    EXPECT_EQ(h.grid->scrollOffsetPoint(), QPointF(0, 0));
    EXPECT_EQ(h.grid->dequeueReusableViewWithIdentifier(kItemIdentifier), nullptr);
    // 6 rows of 7 meet a 600-point view from the top: all new views.
    EXPECT_EQ(h.page->createdItemViews, 42);
    EXPECT_EQ(h.grid->visibleItemViews().size(), 42);
}

TEST(GridCollectionModelTest, ReloadClearsTheSelectionAndNotifies)
{
    GridHarness h;
    h.reload();
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 2));
    // Selecting may notify as well, so the count is taken after it and the reload has to add
    // exactly one.
    const int before = h.page->selectionChanges;
    h.reload();
    EXPECT_TRUE(h.selection().isEmpty());
    EXPECT_EQ(h.page->selectionChanges, before + 1);
}

// The grid keeps the counts it read at the last reload. A layout pass works from those, so a page
// whose data grows must reload before the fourth item can appear.
TEST(GridCollectionModelTest, CountsChangeOnlyWithReload)
{
    GridHarness h;
    h.page->counts = {3};
    h.reload();
    h.page->counts = {4};
    h.grid->updateLayout();
    EXPECT_EQ(h.grid->visibleItemViews().size(), 3);
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 3)), nullptr);
    h.reload();
    EXPECT_EQ(h.grid->visibleItemViews().size(), 4);
}

TEST(GridCollectionModelTest, ResizingRelaysOutAndKeepsTheOffset)
{
    GridHarness h;
    h.page->counts = {300};
    h.reload();
    h.grid->scrollToOffsetPoint(QPointF(0, 1000));
    h.grid->resize(580, 600); // 560 / 110 = 5 columns
    QApplication::processEvents();
    EXPECT_EQ(h.grid->layoutWithSectionIndex(0)->countOfColumn(), 5u);
    EXPECT_EQ(h.grid->scrollOffsetPoint(), QPointF(0, 1000));
    // With 5 columns item 45 opens row 9, at y 30 + 9 * 110 = 1020. That is inside the view only
    // if the offset stayed at 1000.
    IBCollectionItemView *view = h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 45));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), QRect(20, 1020, 100, 100));
}

// The width left for columns differs: 780 / 110 gives 7 and 440 / 110 gives 4. A shared manager
// would report the same column count for both grids.
TEST(GridCollectionModelTest, EachGridHasItsOwnDefaultManager)
{
    GridHarness a(QSize(800, 600));
    GridHarness b(QSize(460, 600));
    a.reload();
    b.reload();
    EXPECT_NE(a.grid->defaultLayoutManager(), b.grid->defaultLayoutManager());
    EXPECT_EQ(a.grid->layoutWithSectionIndex(0)->countOfColumn(), 7u);
    EXPECT_EQ(b.grid->layoutWithSectionIndex(0)->countOfColumn(), 4u);
}

TEST(GridCollectionModelTest, PageManagersDecideTheGeometry)
{
    GridHarness h;
    IBSectionViewLayoutManager list;
    list.setItemSize(QSizeF(760, 40));
    list.setItemViewHSpacing(0);
    // The page is handed the address of a local, so the manager must stay alive for as long as the
    // grid lays out with it. The grid writes into it too: the item count of 30 read below comes
    // from the reload.
    h.page->managers[0] = &list;
    h.page->counts = {30};
    h.reload();
    EXPECT_EQ(list.itemCount(), 30);
    EXPECT_EQ(list.countOfColumn(), 1u);
    // The H spacing is the gap between rows. At 0 the rows follow every 40 points, so item 2
    // starts at 30 + 2 * 40 = 110.
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 2))->geometry(), QRect(20, 110, 760, 40));
    EXPECT_EQ(h.grid->visibleItemViews().size(), 15); // rows from y 30 to 590 meet the view
}

TEST(GridCollectionModelTest, CollapsingASectionTakesOffItsViewsAndTheirSelection)
{
    GridHarness h;
    h.page->hasSections = true;
    h.page->counts = {3, 3, 3};
    h.reload();
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {1, 0}, {1, 2}}));
    h.page->collapsed[1] = true;
    // A layout pass is enough here: unlike the item counts, the collapsed state is asked for again
    // without a reload.
    h.grid->updateLayout();
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(1, i)), nullptr);
    EXPECT_EQ(h.selection(), pairs({{0, 1}}));
    // Section 0 takes 160 and the collapsed one 20, so section 2 moves up to 180.
    EXPECT_EQ(h.grid->sectionViewCacheFrame(2), QRectF(0, 180, 800, 160));
    EXPECT_NE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(2, 0)), nullptr);
    // A band over the collapsed section meets nothing of it.
    const QList<IBSectionIndexSet> met = h.grid->itemIndexsWithRect(QRectF(0, 0, 800, 600));
    for (const IBSectionIndexSet &p : met)
        EXPECT_NE(p.sectionIndex(), 1);
    EXPECT_EQ(met.size(), 6);
}
