// The sidebar cell: its badge text, where title, badge and spinner go, when
// badges and spinners show, the drop highlight and the expand report.

#include "app/sidebar/SidebarTestSupport.h"

#include "platform/UserDefaults.h"
#include "pluginhost/TDMasterPluginController.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace sidebartest;

namespace {

// One badge count and the exact text it has to give.
struct BadgeCase
{
    qint64 badge;
    const char *text;
};

class SidebarBadgeTextTest : public ::testing::TestWithParam<BadgeCase>
{
};

TEST_P(SidebarBadgeTextTest, CountsFromAThousandAreShortened)
{
    EXPECT_EQ(ZVMasterSidebarCellView::badgeTextForBadge(GetParam().badge), QString::fromLatin1(GetParam().text));
}

// Thousands are cut, not rounded: 1999 / 1000 gives 1, so the text is "1K+" just as for 1000. A
// count of -1 gives a single space, not an empty string.
INSTANTIATE_TEST_SUITE_P(Badges, SidebarBadgeTextTest,
                         ::testing::Values(BadgeCase{0, "0"}, BadgeCase{999, "999"}, BadgeCase{1000, "1K+"},
                                           BadgeCase{1999, "1K+"}, BadgeCase{25000, "25K+"}, BadgeCase{-1, " "}),
                         testsupport::CaseName());

// A cell as wide as the sidebar of the other tests, 207 points, and as high as a page row, 46. The
// right-hand limits below are counted back from that 207.
class SidebarCellTest : public ::testing::Test
{
protected:
    SidebarCellTest() : cell(QRect(0, 0, 207, 46))
    {
        QImage icon(28, 29, QImage::Format_ARGB32);
        icon.fill(Qt::gray);
        cell.setIcon(icon);
        cell.setTitle(QStringLiteral("Photos"));
    }
    ~SidebarCellTest() override
    {
        // The standard defaults are shared by the whole process, so a false left here would switch
        // badges off for the tests that follow.
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("ShowLeftBadge"));
    }
    ZVMasterSidebarCellView cell;
};

TEST_F(SidebarCellTest, TheTitleEndsBeforeTheBadgeOrTheSpinner)
{
    // Icon at x 12, 28 wide: the title starts 12 points after it.
    EXPECT_EQ(cell.iconFrame(), QRectF(12, 9, 28, 29));
    // 12 + 28 + 12 = 52; the later title checks reuse this left edge.
    EXPECT_EQ(cell.titleFrame().x(), 52);
    // With neither badge nor spinner the title runs up to the right margin of 15 and ends at 192.
    EXPECT_EQ(cell.titleFrame().right(), 207 - 15);

    cell.setBadge(42);
    // The title's width is cut to a whole number and then added to its left edge: a badge starting
    // at 170.4 would leave trunc(170.4 - 5 - 52) = 113, so the title would end at 165.
    EXPECT_EQ(cell.titleFrame().right(), std::trunc(cell.badgeFrame().x() - 5 - 52) + 52);
    EXPECT_EQ(cell.drawnBadgeFrame(), cell.badgeFrame());
    EXPECT_EQ(cell.badgeFrame().right(), 207 - 15);

    cell.startLoadingAnimationBadgeProgress(nullptr, 42, 0.3);
    ASSERT_NE(cell.spinner(), nullptr);
    // The spinner is centred in the height of the cell: (46 - 14) / 2 = 16.
    EXPECT_EQ(cell.spinnerFrame(), QRectF(207 - 29, 16, 14, 14));
    EXPECT_EQ(cell.titleFrame().right(), 207 - 29 - 5);
    // A determinate spinner keeps the count just left of it.
    EXPECT_EQ(cell.drawnBadgeFrame().right(), 207 - 29 - 5);

    // Without a known progress the spinner takes the place of the count, so no badge is drawn
    // although it is still 42.
    cell.startLoadingAnimation(nullptr);
    EXPECT_TRUE(cell.isSpinnerIndeterminate());
    EXPECT_TRUE(cell.drawnBadgeFrame().isEmpty());

    cell.stopLoadingAnimation(nullptr);
    EXPECT_EQ(cell.spinner(), nullptr);
}

TEST_F(SidebarCellTest, WithBadgesOffNoBadgeOrSpinnerShowsButTheTitleStillMakesRoom)
{
    platform::UserDefaults::standard().setBoolForKey(false, QStringLiteral("ShowLeftBadge"));
    cell.setBadge(42);
    cell.startLoadingAnimationBadgeProgress(nullptr, 42, 0.5);
    EXPECT_EQ(cell.spinner(), nullptr);
    EXPECT_TRUE(cell.drawnBadgeFrame().isEmpty());
    // badgeFrame is the place kept for the count, drawnBadgeFrame the place painted. The title
    // stays clear of the first even while the second is empty.
    EXPECT_LT(cell.titleFrame().right(), cell.badgeFrame().x());
}

TEST_F(SidebarCellTest, AGroupCellShowsNeitherBadgeNorSpinner)
{
    cell.setHasChild(true);
    cell.setBadge(3);
    cell.startLoadingAnimation(nullptr);
    EXPECT_EQ(cell.spinner(), nullptr);
    EXPECT_TRUE(cell.drawnBadgeFrame().isEmpty());
    // On a group the arrow is the right-hand limit instead of the badge, with the same gap of 5
    // and the same cut to a whole width.
    EXPECT_EQ(cell.titleFrame().right(), std::trunc(cell.arrowFrame().x() - 5 - 52) + 52);
}

TEST_F(SidebarCellTest, TheDropHighlightShowsOnlyWhereTheControllerWantsIt)
{
    int ended = 0;
    cell.setDraggingEndAction([&ended] { ++ended; });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))});
    // The event keeps a pointer to the MIME data, so mime has to outlive the events built on it.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&cell, &enter);
    EXPECT_TRUE(cell.dragOn());
    EXPECT_FALSE(cell.showsDropHighlight()); // no block: no highlight
    // The highlight follows the block even when it is set in mid-drag: no second enter event is
    // sent.
    cell.setShouldDetectingDrag([] { return true; });
    EXPECT_TRUE(cell.showsDropHighlight());

    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&cell, &drop);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(cell.showsDropHighlight());

    // Text without files is not a drag the cell takes.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&cell, &textEnter);
    EXPECT_FALSE(cell.dragOn());
}

TEST(SidebarExpandTest, ExpandingTheFirstRowAndAnotherRecordTheirTabTypes)
{
    LogCapture log;
    TDMasterPluginController host;
    ZVMasterSidebarViewController sidebar(&host);
    sidebar.expandURL(ZVMasterSidebarViewController::SidebarMac);
    sidebar.expandURL(ZVMasterSidebarViewController::SidebarConnectPhone);
    sidebar.expandURL(ZVMasterSidebarViewController::SidebarTandemo); // no children: ignored, still reported
    // Three calls give three reports: 10 for the Mac group and 12 for the two others.
    EXPECT_EQ(log.count(QStringLiteral("Usage event A400007 {\"tab_type\":10}")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Usage event A400007 {\"tab_type\":12}")), 2);
    EXPECT_TRUE(sidebar.entityForUrl(ZVMasterSidebarViewController::SidebarMac)->expanded());
}

} // namespace
