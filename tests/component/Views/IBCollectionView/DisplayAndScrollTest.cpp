// Putting views on screen: the visible items of a rectangle, reuse while
// scrolling, sticky headers, point lookups, hit testing and scrolling.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionSectionHeaderView.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// What a scan of every item of every section finds for a rectangle.
QList<IBSectionIndexSet> scanEveryItem(IBCollectionView &grid, const QRectF &r)
{
    // This slow search is the reference for the grid's quicker one, so it takes nothing from it
    // but the frames and item rectangles. Results come in section order, then item order.
    QList<IBSectionIndexSet> found;
    // List mode reports 0 sections but keeps its items under section index 0, so the loop has to
    // run once.
    const qint64 sections = grid.isSectionViewMode() ? grid.sectionCount() : 1;
    for (qint64 s = 0; s < sections; ++s) {
        if (grid.isSectionViewMode()) {
            const QRectF frame = grid.sectionViewCacheFrame(s);
            // QRectF::intersects is false for a rectangle without width or height. Such a
            // rectangle is judged by its top left corner instead, with left and top edges inside
            // and right and bottom edges outside.
            const bool sectionMeets = frame.intersects(r) || (r.x() >= frame.left() && r.x() < frame.right() &&
                                                              r.y() >= frame.top() && r.y() < frame.bottom());
            if (!sectionMeets)
                continue;
        }
        for (qint64 i = 0; i < grid.itemCountInSectionIndex(s); ++i) {
            const QRectF item = grid.itemRectWithIndexSet({s, i});
            // The same corner rule for an item. The point 55,55 hits item 0, which spans 20 to 120
            // and 30 to 130, while 125,60 falls between the columns. For a rectangle with an area
            // the corner test adds nothing, because a corner inside an item already means they
            // intersect.
            const bool meets = (item.intersects(r) && !r.isEmpty()) || (r.x() >= item.left() && r.x() < item.right() &&
                                                                        r.y() >= item.top() && r.y() < item.bottom());
            if (meets)
                found << IBSectionIndexSet(s, i);
        }
    }
    return found;
}

} // namespace

class GridVisibleItemsTest : public ::testing::TestWithParam<QRectF>
{
};

// The lists are compared with their order, so the grid must return pairs section by section in
// rising item order as well as find the right ones. The sectioned run includes a section with 0
// items, which must neither add a pair nor stop the search.
TEST_P(GridVisibleItemsTest, RowRangeFindsTheSameItemsAsAScanOfEveryItem)
{
    const QRectF r = GetParam();
    for (bool sections : {false, true}) {
        GridHarness h;
        h.page->hasSections = sections;
        h.page->counts = sections ? std::vector<quint64>{9, 0, 23, 40} : std::vector<quint64>{500};
        h.reload();
        EXPECT_EQ(h.grid->itemIndexsWithRect(r), scanEveryItem(*h.grid, r))
            << (sections ? "sections" : "list") << " rect " << r.x() << "," << r.y() << " " << r.width() << "x"
            << r.height();
    }
}

// Rows span 30 to 130, 140 to 240 and so on. The gap case, 130 to 140, touches two rows and meets
// neither, while 129 to 131 meets row 0. The strip at x 300 finds one item a row, in the column
// from 240 to 340. The far-down case has items in the 500-item list but lies past the sectioned
// content. The last case finds nothing: its corner, x 0, is left of the first column.
INSTANTIATE_TEST_SUITE_P(Table, GridVisibleItemsTest,
                         ::testing::Values(QRectF(0, 0, 800, 600),    // first screen
                                           QRectF(0, 275, 800, 400),  // across a section boundary
                                           QRectF(0, 130, 800, 10),   // inside the gap between rows
                                           QRectF(0, 129, 800, 2),    // touching the end of a row
                                           QRectF(55, 55, 0, 0),      // an empty rectangle at a point
                                           QRectF(125, 60, 0, 0),     // a point in a column gap
                                           QRectF(300, 700, 1, 500),  // a thin strip
                                           QRectF(0, 5000, 800, 600), // far down
                                           QRectF(0, 140, 800, 0)),
                         testsupport::CaseName()); // an empty rectangle on a row's top

TEST(GridDisplayTest, ScrollingAwayPoolsViewsWithOneRemovalNoticeEachAndDequeueHandsThemBack)
{
    GridHarness h;
    h.page->counts = {300};
    h.reload();
    // The views are remembered before the scroll, because afterwards the grid no longer finds them
    // by pair.
    QSet<IBCollectionItemView *> firstRow;
    for (qint64 i = 0; i < 7; ++i)
        firstRow.insert(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, i)));
    // Row 0 ends at 130: from offset 130 on it no longer meets the visible rectangle.
    h.page->dequeues = false;
    h.grid->scrollToOffsetPoint(QPointF(0, 130));
    // Sorted, since the order of the notices is not part of the rule. One notice for each of the 7
    // items is.
    EXPECT_EQ(sorted(h.page->removed), pairs({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}));
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 0)), nullptr);
    auto *reused = qobject_cast<IBCollectionItemView *>(h.grid->dequeueReusableViewWithIdentifier(kItemIdentifier));
    EXPECT_TRUE(firstRow.contains(reused));
    // The view has left the pool and goes to no item, so the test disposes of it.
    delete reused;
}

TEST(GridDisplayTest, PagesThatDequeueKeepTheNumberOfLiveViewsBoundedWhileScrolling)
{
    GridHarness h;
    h.page->hasSections = true;
    h.page->counts = std::vector<quint64>(20, 100);
    h.reload();
    // Steps of 97 are shorter than the row step of 110, so rows come and go one at a time. Each
    // section is 1700 points tall (15 rows), so the path to 19982 also crosses section boundaries.
    for (int y = 0; y < 20000; y += 97)
        h.grid->scrollToOffsetPoint(QPointF(0, y));
    // A screen shows at most 7 rows of 7; a few more may wait in the pool.
    EXPECT_LE(h.page->createdItemViews, 7 * 8);
    EXPECT_LE(h.grid->visibleItemViews().size(), 49);
    for (IBCollectionItemView *view : h.grid->visibleItemViews()) {
        // An item view's parent is its section view, so its position is mapped to the content view
        // before it is compared with the visible document rectangle. The layout manager's
        // rectangles are relative to the section and match geometry() as it is.
        const QRect onContent(view->mapTo(h.grid->collectionContentView(), QPoint(0, 0)), view->size());
        EXPECT_TRUE(QRectF(onContent).intersects(h.grid->visibleDocumentRect()));
        EXPECT_EQ(view->geometry(), h.grid->layoutWithSectionIndex(view->indexSet().sectionIndex())
                                        ->itemRectOfIndex(view->indexSet().itemIndex())
                                        .toRect());
    }
}

// Both screens show 6 rows, so 42 views can serve either. The created count stays the same only if
// the rows that leave are pooled before the page is asked for the new ones.
TEST(GridDisplayTest, ALongJumpReusesTheViewsThatLeftInsteadOfMakingNewOnes)
{
    GridHarness h;
    h.page->counts = {5000};
    h.reload();
    const int created = h.page->createdItemViews;
    h.grid->scrollToOffsetPoint(QPointF(0, 40000));
    EXPECT_EQ(h.page->createdItemViews, created); // rows 363 … 368 show in the views of rows 0 … 5
    // Integer division gives row 363, and 363 * 7 = 2541 is its first item. That row spans 39960
    // to 40060, so it is cut by the top of the view but still shown.
    EXPECT_NE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 40000 / 110 * 7)), nullptr);
}

TEST(GridDisplayTest, EveryVisibleItemIsShownHoweverManyThereAre)
{
    GridHarness h;
    IBSectionViewLayoutManager small;
    small.setItemSize(QSizeF(20, 20));
    small.setItemViewWSpacing(2);
    small.setItemViewHSpacing(2);
    h.page->managers[0] = &small;
    h.page->counts = {2000};
    h.reload();
    // 770 / 22 = 35 columns, rows every 22 points from y 30: 26 rows meet 600 points.
    EXPECT_EQ(h.grid->visibleItemViews().size(), 35 * 26);
    EXPECT_NE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 35 * 26 - 1)), nullptr);
}

// A page may return no view for an item. Layout goes on with the next one, and the empty place
// does not answer a point lookup even though the item has a rectangle there.
TEST(GridDisplayTest, AnItemWithoutViewStaysEmptyAndTheOthersAreShown)
{
    GridHarness h;
    h.page->counts = {5};
    h.page->leaveEmpty = [](const IBSectionIndexSet &p) { return p.itemIndex() == 2; };
    h.reload();
    EXPECT_EQ(h.grid->visibleItemViews().size(), 4);
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 2)), nullptr);
    EXPECT_EQ(h.grid->itemIndexSetWithPoint(h.centre(0, 2)), std::nullopt);
    EXPECT_NE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 4)), nullptr);
}

TEST(GridDisplayTest, TheGridGivesEveryNewViewItsPair)
{
    GridHarness h;
    h.page->counts = {5};
    // The hook writes a pair beyond the 5 items. Lookup by pair must still work, so the grid's own
    // value has to win over whatever the page left in the view.
    h.page->configureItem = [](TestItemView *v) { v->setIndexSet(IBSectionIndexSet(0, 99)); };
    h.reload();
    EXPECT_EQ(h.grid->visibleItemViews().size(), 5);
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 1))->indexSet(), IBSectionIndexSet(0, 1));
}

TEST(GridDisplayTest, AMissingSectionViewLeavesOnlyThatSectionBlank)
{
    struct NoSecondSection : GridPage
    {
        IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64 s) override
        {
            // Null for the middle section alone. The others go through the base class, so they
            // stay ordinary sections.
            return s == 1 ? nullptr : GridPage::collectionViewSectionViewWithIndex(view, s);
        }
    };
    GridHarness h;
    auto *page = new NoSecondSection;
    // The harness takes ownership and destroys its first page here, so the grid must be given the
    // new page as both data source and delegate before the reload.
    h.page.reset(page);
    h.grid->setDataSource(page);
    h.grid->setDelegate(page);
    page->hasSections = true;
    page->counts = {3, 3, 3};
    h.reload();
    EXPECT_EQ(h.grid->visibleSectionViews().size(), 2);
    EXPECT_NE(h.grid->itemViewWithIndexSet(IBSectionIndexSet(2, 0)), nullptr);
    // Items need their section view as parent, so the blank section shows none of its items, while
    // section 2 after it is laid out as usual.
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(1, 0)), nullptr);
}

// One row of the sticky header table. With fixed set to true the header stays at the top of its
// section and scrolls away with it; with false it follows the visible top. headerY is measured
// from the section's top, not the view's.
struct HeaderCase
{
    double offset;
    bool fixed;
    int headerY;
};

class GridStickyHeaderTest : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(GridStickyHeaderTest, HeaderSticksToTheVisibleTopUntilItsSectionEnds)
{
    const HeaderCase c = GetParam();
    GridHarness h(QSize(800, 300));
    h.page->hasSections = true;
    h.page->counts = {21, 21}; // sections of 3 rows: 380 points each
    h.grid->setFixedSectionHeaderView(c.fixed);
    h.reload();
    // The content is 760 points tall and the view 300, so offsets up to 460 can be reached. At 375
    // the first section still shows its last 5 points and keeps its view.
    h.grid->scrollToOffsetPoint(QPointF(0, c.offset));
    IBCollectionSectionView *first = nullptr;
    // The first section is found by its position at y 0, so the check does not depend on the order
    // of the visible section views.
    for (IBCollectionSectionView *s : h.grid->visibleSectionViews())
        if (s->y() == 0)
            first = s;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->headerView(), nullptr);
    EXPECT_EQ(first->headerView()->size(), QSize(800, 20));
    EXPECT_EQ(first->headerView()->y(), c.headerY);
}

INSTANTIATE_TEST_SUITE_P(Table, GridStickyHeaderTest,
                         ::testing::Values(HeaderCase{0, false, 0}, HeaderCase{50, false, 50},
                                           HeaderCase{340, false, 340},
                                           HeaderCase{375, false, 360}, // 380 - 20: pushed up by the section end
                                           HeaderCase{50, true, 0}),
                         testsupport::CaseName());

TEST(GridSectionViewTest, DefaultHeaderIsBlackAndSizedByTheGrid)
{
    QWidget parent;
    auto *loose = new IBCollectionSectionView;
    EXPECT_EQ(loose->headerView(), nullptr);
    // The default header comes into being when the section gets a parent, which is why it was null
    // just before. It starts at 0 by 0 because the grid sets its size, not the section.
    loose->setParent(&parent);
    auto *header = qobject_cast<IBCollectionSectionHeaderView *>(loose->headerView());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size(), QSize(0, 0));
    // Without an area there would be nothing to paint, so the test gives the header a few points
    // before it reads a pixel.
    header->resize(4, 4);
    EXPECT_EQ(header->grab().toImage().pixelColor(1, 1), QColor(Qt::black));

    auto *noHeader = new IBCollectionSectionView;
    // The flag has to be off before the section gets its parent, since that is the moment the
    // header is made.
    noHeader->setHasHeader(false);
    noHeader->setParent(&parent);
    EXPECT_EQ(noHeader->headerView(), nullptr);
}

TEST(GridSectionViewTest, TheBottomStripLimitsTheHeaderOnlyWhenShown)
{
    QWidget content;
    // Declared after its parent, so it is destroyed first and leaves the parent's list of
    // children. In the other order the parent would delete an object that lives on the stack.
    IBCollectionSectionView section(&content);
    section.viewDidMoveToSuperview();
    section.setGeometry(0, 100, 800, 300);
    section.headerView()->resize(800, 20);
    auto *bottom = new QWidget;
    bottom->resize(800, 30);
    section.setBottomView(bottom);
    // The second call takes the bottom view in as a child, even though showing the bottom strip is
    // still off.
    section.viewDidMoveToSuperview();
    EXPECT_EQ(bottom->parentWidget(), &section);

    // The visible top is 390 - 100 = 290 points into the section. The header may go down to 300 -
    // 20 = 280, and with the 30-point strip shown to 300 - 20 - 30 = 250. In the last call the
    // tops coincide and the header returns to 0.
    section.trackHeaderViewWithVisibleRect(QRectF(0, 390, 800, 300));
    EXPECT_EQ(section.headerView()->y(), 280); // limited by the header only
    section.setHasBottom(true);
    section.trackHeaderViewWithVisibleRect(QRectF(0, 390, 800, 300));
    EXPECT_EQ(section.headerView()->y(), 250);
    section.trackHeaderViewWithVisibleRect(QRectF(0, 100, 800, 300));
    EXPECT_EQ(section.headerView()->y(), 0);
}

TEST(GridItemViewTest, SelectedRepaintsOnlyOnChange)
{
    TestItemView view;
    view.resize(50, 50);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The window system may deliver more than one expose: let painting settle
    // before counting.
    ASSERT_TRUE(testsupport::waitFor([&] { return view.paintCount > 0; }));
    // The loop ends after three rounds in a row without a new paint. As last starts at -1, the
    // first round can't count as settled, so at least four rounds run.
    for (int settled = 0, last = -1; settled < 3;) {
        QApplication::processEvents();
        settled = view.paintCount == last ? settled + 1 : 0;
        last = view.paintCount;
    }
    const int painted = view.paintCount;
    // The view is already unselected, so this must not ask for a repaint. Repaints are delivered
    // through the event loop, hence the processEvents before each count is read.
    view.setSelected(false);
    QApplication::processEvents();
    EXPECT_EQ(view.paintCount, painted);
    view.setSelected(true);
    QApplication::processEvents();
    EXPECT_GT(view.paintCount, painted);
    EXPECT_TRUE(view.selected());
}

TEST(GridHitTestTest, PointLookupRespectsTheItemsOwnClickTest)
{
    GridHarness h;
    h.page->counts = {10};
    h.page->configureItem = [](TestItemView *v) { v->acceptsClick = v->indexSet().itemIndex() != 2; };
    h.reload();
    // The page decides after the pair is set, so refuse on the second pass.
    h.grid->updateLayout();
    EXPECT_EQ(h.grid->itemIndexSetWithPoint(h.centre(0, 1)), IBSectionIndexSet(0, 1));
    // Item 0 ends at x 120 and item 1 starts at 130, so 125 belongs to neither. The next check
    // shows that the left and top edges belong to the item.
    EXPECT_EQ(h.grid->itemIndexSetWithPoint(QPointF(125, 50)), std::nullopt);           // column gap
    EXPECT_EQ(h.grid->itemIndexSetWithPoint(QPointF(20, 30)), IBSectionIndexSet(0, 0)); // top-left corner
    // The flag is set on the live view, so the result does not hang on which pair the view held
    // when the hook ran. The lookup asks the view itself at the time of the click.
    qobject_cast<TestItemView *>(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 2)))->acceptsClick = false;
    EXPECT_EQ(h.grid->itemIndexSetWithPoint(h.centre(0, 2)), std::nullopt);
}

TEST(GridHitTestTest, ItemsAnswerTheContentViewAndTheirControlsThemselves)
{
    GridHarness h;
    h.page->hasSections = true;
    h.page->counts = {3};
    QPointer<QPushButton> button;
    h.page->configureItem = [&](TestItemView *v) {
        // The hook runs for each new view, and the null check lets just the first one get a
        // button.
        if (!button) {
            button = new QPushButton(v);
            button->setGeometry(0, 0, 30, 30);
        }
    };
    h.reload();
    IBCollectionItemView *withButton = qobject_cast<IBCollectionItemView *>(button->parentWidget());
    ASSERT_NE(withButton, nullptr);
    const QPoint onButton = button->mapTo(h.grid.get(), QPoint(5, 5));
    // The point 60,60 lies outside the 30 by 30 button, so it tests the item's own area.
    const QPoint onItem = withButton->mapTo(h.grid.get(), QPoint(60, 60));
    EXPECT_EQ(h.grid->hitTest(onButton), button.data());
    // An item view gives way to the content view, so the grid handles presses on items itself.
    // Child controls such as the button keep their own mouse events.
    EXPECT_EQ(h.grid->hitTest(onItem), h.grid->collectionContentView());
}

TEST(GridHitTestTest, ARealClickOnAnItemViewReachesTheGrid)
{
    GridHarness h;
    // With this off the test can expect the click right after the release and does not have to
    // wait out a double click.
    h.grid->setDistinctSingleDoubleClick(false);
    h.reload();
    QWidget *item = h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 3));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.grid.get()));
    QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(h.selection(), pairs({{0, 3}}));
    EXPECT_EQ(h.page->clicks, pairs({{0, 3}}));
}

// The two directions differ. Scrolling up leaves room for the 20-point header: item 30 is in row 4
// at 470, so the offset becomes 450. Scrolling down lines the item's bottom up with the view's
// bottom, 1120 - 300 = 820, and the header plays no part. No target leaves the offset alone.
TEST(GridScrollTest, ScrollToIndexSetLeavesVisibleItemsAndClearsTheStickyHeader)
{
    GridHarness h(QSize(800, 300));
    h.page->hasSections = true;
    h.page->counts = {70};
    h.reload();
    h.grid->scrollToIndexSet(IBSectionIndexSet(0, 0)); // wholly visible
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 0);
    h.grid->scrollToOffsetPoint(QPointF(0, 500)); // row 4 starts at 470: half under the header
    h.grid->scrollToIndexSet(IBSectionIndexSet(0, 30));
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 450);    // its top right below the 20-point header
    h.grid->scrollToIndexSet(IBSectionIndexSet(0, 63)); // row 9: 1020 … 1120
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 1120 - 300);
    h.grid->scrollToIndexSet(std::nullopt);
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 820);
}

// The offset moves just far enough. For 400 to 500 the lower edge decides, 500 - 300 = 200; coming
// back for 50 to 150 the upper edge does, giving 50. A rectangle already in view returns false and
// moves nothing.
TEST(GridScrollTest, ScrollRectToVisibleAnswersWhetherItScrolled)
{
    GridHarness h(QSize(800, 300));
    h.page->counts = {70};
    h.reload();
    EXPECT_FALSE(h.grid->scrollRectToVisible(QRectF(0, 10, 100, 100)));
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 0);
    EXPECT_TRUE(h.grid->scrollRectToVisible(QRectF(0, 400, 100, 100)));
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 200);
    EXPECT_TRUE(h.grid->scrollRectToVisible(QRectF(0, 50, 100, 100)));
    EXPECT_EQ(h.grid->scrollOffsetPoint().y(), 50);
}

TEST(GridScrollTest, ANestedGridWithScrollingDisabledPassesTheWheelUp)
{
    QScrollArea outer;
    auto *inside = new QWidget;
    inside->setMinimumSize(780, 2000);
    auto *layout = new QVBoxLayout(inside);
    // The page is destroyed before the scroll area, which owns the grid through its widgets. The
    // grid therefore outlives its data source for a moment and relies on dropping a destroyed
    // page.
    GridPage page;
    page.counts = {100};
    auto *grid = new IBCollectionView;
    grid->setFixedSize(760, 400);
    grid->setDataSource(&page);
    grid->setDelegate(&page);
    grid->setDisableScrolling(true);
    layout->addWidget(grid);
    layout->addStretch();
    outer.setWidget(inside);
    outer.resize(800, 500);
    outer.show();
    grid->reloadData();
    // The grid must have something to scroll, or the unchanged value of 0 further down would prove
    // nothing.
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);

    // A delta of -240 is two wheel notches downwards. Qt passes a wheel event that the grid
    // ignores on to its parents, and so to the outer area.
    QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_GT(outer.verticalScrollBar()->value(), 0);

    grid->setDisableScrolling(false);
    // A new event, because the first one has been delivered and carries its accepted state with
    // it.
    QWheelEvent again(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &again);
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
}

TEST(GridDisplayTest, WindowActivationReachesEveryItemView)
{
    GridHarness h;
    h.page->counts = {4};
    h.reload();
    // Called directly, so the test does not depend on the window system activating the window. The
    // check asks for at least one notice because earlier ones may have been counted too.
    h.grid->windowStatusChanged();
    for (IBCollectionItemView *view : h.grid->visibleItemViews())
        EXPECT_GE(qobject_cast<TestItemView *>(view)->windowStatusCount, 1);
}
