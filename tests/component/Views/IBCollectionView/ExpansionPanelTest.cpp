// The panel that opens under a row of a grid without sections: the click
// rule, placement, reuse within a row, updates after data changes, arrows and
// its outline.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionExtensionView.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// Items 0 … 29 in rows of 7 (width 800), panel heights per item.
struct PanelHarness : GridHarness
{
    // A height of 0 stands for an item that has no panel, and an item missing from the map gets 80
    // from the lambda below. The map is read again on every question, so a test can change an
    // entry while the grid is running.
    std::map<qint64, double> heights{{0, 150}, {3, 200}, {9, 120}, {5, 0}};
    PanelHarness() : GridHarness(QSize(800, 600))
    {
        // The base constructor attaches the page but loads nothing, so the item count and the
        // height rule are set first and reload() comes last.
        page->counts = {30};
        // The lambda holds this, so the harness must stay where it was built for as long as the
        // page can ask for heights.
        page->expansionHeight = [this](const IBSectionIndexSet &p) -> std::optional<double> {
            auto it = heights.find(p.itemIndex());
            return it == heights.end() ? 80.0 : it->second;
        };
        grid->setDistinctSingleDoubleClick(false);
        reload();
    }
    // Polls the page's record until the event turns up. The record keeps old entries, so waiting
    // for an event that has already happened returns at once; clear expansionEvents before waiting
    // for a repeat.
    bool waitForEvent(const QString &event)
    {
        return testsupport::waitFor([&] { return page->expansionEvents.contains(event); });
    }
    IBCollectionExtensionView *panel() const { return grid->extensionContentView(); }
};

} // namespace

// Seven items of 100 with gaps of 10 take 760 of the 800 points, which leaves a margin of 20. Item
// 3 therefore starts at 20 + 3 * 110 = 350, and row 0 covers y 30 to 130.
TEST(GridExpansionPanelTest, ClickOpensThePanelUnderTheRowAndPushesLaterRowsDown)
{
    PanelHarness h;
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    EXPECT_EQ(h.page->expansionEvents.first(), QStringLiteral("willExpand 3"));
    ASSERT_NE(h.panel(), nullptr);
    EXPECT_EQ(h.panel()->parentWidget(), h.grid->collectionContentView());
    // The panel starts at the bottom of row 0 and reaches 2 points past the view on both sides:
    // 800 + 2 + 2 = 804.
    EXPECT_EQ(h.panel()->geometry(), QRect(-2, 130, 804, 200));
    EXPECT_DOUBLE_EQ(h.panel()->arrowX(), 350 + 50);
    EXPECT_EQ(h.panel()->indexSet(), IBSectionIndexSet(0, 3));
    EXPECT_TRUE(h.grid->expanded());
    EXPECT_EQ(h.selection(), pairs({{0, 3}}));
    // Rows after the panel's row move down by its height, the panel's row stays.
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 6))->geometry(), QRect(680, 30, 100, 100));
    // Row 1 starts at 140 without a panel, so a panel of 200 puts it at 340.
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 7))->geometry(), QRect(20, 340, 100, 100));
    EXPECT_EQ(h.grid->collectionContentView()->height(), 600 + 200); // the view's height, then the panel's
    // Lookups see the moved rows.
    EXPECT_EQ(h.grid->itemIndexSetWithPoint(QPointF(70, 390)), IBSectionIndexSet(0, 7));
    // This point lay in item 7 while that row covered 140 to 240. It is now inside the panel, and
    // the lookup must find no item there.
    EXPECT_EQ(h.grid->itemIndexSetWithPoint(QPointF(70, 200)), std::nullopt);
}

TEST(GridExpansionPanelTest, SecondClickClosesAndThirdOpensAgain)
{
    PanelHarness h;
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    // Opening has already asked for heights, so only the growth of the list after this point
    // counts.
    const qsizetype asked = h.page->heightQuestions.size();
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didCollapse 3")));
    EXPECT_EQ(h.page->heightQuestions.size(), asked); // no height asked to close
    EXPECT_EQ(h.panel(), nullptr);
    EXPECT_FALSE(h.grid->expanded());
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 7))->geometry(), QRect(20, 140, 100, 100));
    EXPECT_EQ(h.grid->collectionContentView()->height(), 600);
    // Without this the next wait would be met by the "didExpand 3" left over from the first click.
    h.page->expansionEvents.clear();
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
}

// The answer 0 opens nothing for item 5, yet the panel of item 3 still has to go, and the collapse
// is reported for item 3, not for the item clicked.
TEST(GridExpansionPanelTest, AnItemWithoutPanelClosesTheOpenOne)
{
    PanelHarness h;
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    h.click(h.centre(0, 5)); // height 0
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didCollapse 3")));
    EXPECT_EQ(h.panel(), nullptr);
}

TEST(GridExpansionPanelTest, AnItemWithoutPanelIsAskedOnceUntilAnotherItemIsClicked)
{
    PanelHarness h;
    h.click(h.centre(0, 5)); // height 0, no panel open
    // The grid counts as expanded after the click although no panel is shown. The second click on
    // item 5 then takes the closing path, which asks for no height.
    EXPECT_TRUE(h.grid->expanded());
    const qsizetype asked = h.page->heightQuestions.size();
    h.click(h.centre(0, 5));
    EXPECT_EQ(h.page->heightQuestions.size(), asked);
    h.click(h.centre(0, 4));
    // Item 4 is a different item, so the question is put to the page again, exactly once.
    EXPECT_EQ(h.page->heightQuestions.size(), asked + 1);
}

TEST(GridExpansionPanelTest, CommandOrShiftClicksNeverOpenAndCloseAnOpenPanel)
{
    PanelHarness h;
    // No wait is needed before the check: events are sent synchronously, and the check is that
    // neither click has created a panel by the time it returns.
    h.click(h.centre(0, 3), Qt::ControlModifier);
    h.click(h.centre(0, 9), Qt::ShiftModifier);
    EXPECT_EQ(h.panel(), nullptr);
    h.click(h.centre(0, 0));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 0")));
    h.click(h.centre(0, 1), Qt::ControlModifier);
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didCollapse 0")));
}

TEST(GridExpansionPanelTest, AReleaseOnEmptySpaceCloses)
{
    PanelHarness h;
    h.click(h.centre(0, 0));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 0")));
    // Item 0 ends at x 120 and item 1 starts at 130, so x 125 falls in the gap between them.
    h.click(QPointF(125, 60));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didCollapse 0")));
}

TEST(GridExpansionPanelTest, PressesInsideThePanelAreLeftToIt)
{
    PanelHarness h;
    h.click(h.centre(0, 0));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 0")));
    // The panel of item 0 covers y 130 to 280. Without it this point would hit item 10, so an
    // unchanged selection shows that the press did not reach the grid's items.
    h.click(QPointF(400, 200));
    EXPECT_NE(h.panel(), nullptr);
    EXPECT_EQ(h.selection(), pairs({{0, 0}}));
}

TEST(GridExpansionPanelTest, SameRowReusesThePanelAndAnotherRowBuildsANewOne)
{
    PanelHarness h;
    h.grid->expandExtensionWithIndexSetWithHeight(IBSectionIndexSet(0, 0), 150);
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 0")));
    // A QPointer turns null if the panel is deleted, so a new panel that happens to get the same
    // address cannot be mistaken for the old one.
    QPointer<IBCollectionExtensionView> first = h.panel();
    h.grid->expandExtensionWithIndexSetWithHeight(IBSectionIndexSet(0, 3), 200);
    // Checked before the wait, because a snapshot label would exist only while the change is being
    // animated.
    EXPECT_TRUE(h.grid->collectionContentView()
                    ->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)
                    .isEmpty()); // no snapshot
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    EXPECT_EQ(h.panel(), first.data());
    EXPECT_EQ(h.panel()->geometry(), QRect(-2, 130, 804, 200));

    h.grid->expandExtensionWithIndexSetWithHeight(IBSectionIndexSet(0, 9), 120);
    EXPECT_EQ(h.grid->collectionContentView()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(),
              1); // the old panel's snapshot shrinks away
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 9")));
    EXPECT_NE(h.panel(), first.data());
    // Item 9 is in row 1, which ends at 240 once the panel under row 0 no longer pushes it down.
    EXPECT_EQ(h.panel()->geometry(), QRect(-2, 240, 804, 120));
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 3))->geometry(), QRect(350, 30, 100, 100));
    EXPECT_TRUE(testsupport::waitFor([&] {
        return h.grid->collectionContentView()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
    }));
}

TEST(GridExpansionPanelTest, UpdateAfterADataChangeMovesThePanelOnlyWhenItsHeightChanged)
{
    PanelHarness h;
    // No height is passed here, so it comes from the page: 200 for item 3.
    h.grid->expandExtensionWithIndexSet(IBSectionIndexSet(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    const QRect before = h.panel()->geometry();
    // Item 10 sits in row 1, column 3. The panel moves to 240, the arrow stays at 400 because the
    // column is the same, and row 2 goes from 250 to 330.
    h.grid->updateExpandExtensionViewWithIndexSet(IBSectionIndexSet(0, 10)); // height 80 ≠ 200
    EXPECT_EQ(h.panel()->indexSet(), IBSectionIndexSet(0, 10));
    EXPECT_EQ(h.panel()->geometry(), QRect(-2, 240, 804, 80));
    EXPECT_DOUBLE_EQ(h.panel()->arrowX(), 350 + 50);
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 14))->geometry(), QRect(20, 250 + 80, 100, 100));

    // The height is 80 as before, so only the index set changes. Item 11 has its centre at 510,
    // but the arrow stays at 400 because the panel is not placed anew.
    h.grid->updateExpandExtensionViewWithIndexSet(IBSectionIndexSet(0, 11)); // 80 again
    EXPECT_EQ(h.panel()->indexSet(), IBSectionIndexSet(0, 11));
    EXPECT_EQ(h.panel()->geometry(), QRect(-2, 240, 804, 80));
    EXPECT_DOUBLE_EQ(h.panel()->arrowX(), 400);
    EXPECT_NE(before, h.panel()->geometry());
}

TEST(GridExpansionPanelTest, RelayoutKeepsTheOpenPanelUnderItsRow)
{
    PanelHarness h;
    h.grid->expandExtensionWithIndexSet(IBSectionIndexSet(0, 9));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 9")));
    // Five items take 540 of the 580 points, so the margin stays 20. Item 10 now opens row 2, at
    // 250 + 120 = 370.
    h.grid->resize(580, 600); // 5 columns: item 9 ends row 1 at 240
    QApplication::processEvents();
    EXPECT_EQ(h.panel()->geometry(), QRect(-2, 240, 584, 120));
    EXPECT_EQ(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 10))->geometry(), QRect(20, 370, 100, 100));
}

TEST(GridExpansionPanelTest, ArrowKeysCarryThePanelOrCloseIt)
{
    PanelHarness h;
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    // One row down is seven items on: 3 + 7 = 10.
    h.key(Qt::Key_Down); // to item 10: height 80
    EXPECT_EQ(h.selection(), pairs({{0, 10}}));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 10")));
    EXPECT_EQ(h.panel()->geometry(), QRect(-2, 240, 804, 80));
    // Changed while item 10 is open, so the next arrow lands on an item without a panel and closes
    // the one shown.
    h.heights[11] = 0;
    h.key(Qt::Key_Right);
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didCollapse 10")));
    EXPECT_EQ(h.panel(), nullptr);
}

TEST(GridExpansionPanelTest, AnArrowWithoutSelectionOpensThePanelOfTheFirstVisibleItem)
{
    PanelHarness h;
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.selection(), pairs({{0, 0}}));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 0")));
    EXPECT_TRUE(h.grid->expanded());
}

// Both ways in are tried, the click and the direct call, since each could open a panel by itself.
TEST(GridExpansionPanelTest, NothingHappensWithSections)
{
    PanelHarness h;
    h.page->hasSections = true;
    h.reload();
    h.click(h.centre(0, 3));
    h.grid->expandExtensionWithIndexSetWithHeight(IBSectionIndexSet(0, 3), 100);
    EXPECT_EQ(h.panel(), nullptr);
    EXPECT_TRUE(h.page->expansionEvents.isEmpty());
}

TEST(GridExpansionPanelTest, APageWithoutHeightsGetsNoPanelFromClicks)
{
    PanelHarness h;
    // With no function set the page answers every height question with nullopt, which is a
    // different answer from a height of 0.
    h.page->expansionHeight = nullptr;
    h.click(h.centre(0, 3));
    EXPECT_EQ(h.panel(), nullptr);
    h.grid->expandExtensionWithIndexSetWithHeight(IBSectionIndexSet(0, 3), 60); // still possible directly
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    EXPECT_EQ(h.panel()->height(), 60);
}

// The arrow position is cut to a whole point, 150.7 to 150. The tip is at y 0 and the foot runs
// from 140 to 160 at y 9, where the body of the panel begins.
TEST(GridExtensionViewTest, OutlineCarriesATwentyPointArrowAtItsTopEdge)
{
    IBCollectionExtensionView panel;
    panel.resize(300, 100);
    panel.setArrowX(150.7);
    const QPolygonF outline = panel.outline();
    EXPECT_EQ(outline, QPolygonF({QPointF(0, 100), QPointF(300, 100), QPointF(300, 9), QPointF(160, 9), QPointF(150, 0),
                                  QPointF(140, 9), QPointF(0, 9)}));
    const QImage image = panel.grab().toImage();
    // The first pixel is well inside the body and shows the fill; the second lies on the left
    // edge, where the border must be drawn within the widget to be seen at all.
    EXPECT_EQ(image.pixelColor(150, 50), QColor(0xf5, 0xf5, 0xf5));
    EXPECT_EQ(image.pixelColor(0, 50), QColor(0xe0, 0xe0, 0xe0)); // border inside the shape
}
