// The entrance grid and the Mac entry page: how tiles are placed for each
// number of rows, which presses and releases open a row, and what the Mac
// page shows and selects for its group row.

#include "app/home/HomeTestSupport.h"
#include "home/TDEntranceView.h"
#include "home/TDHomeToolbarView.h"
#include "home/TDMacEntranceCountView.h"
#include "home/TDMacEntranceViewController.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "window/TDMasterWindowController.h"

#include "Views/ZVTextField.h"

#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace hometest;

struct LayoutCase
{
    int entries;
    bool isMac;
    // The expected number of different x positions among the tiles, and rows below the number of
    // different y positions. A partly filled last row still counts as a row.
    int columns;
    int rows;
};

class EntranceLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(EntranceLayoutTest, TilesFormACentredBlockOfColumnsAndRows)
{
    const LayoutCase c = GetParam();
    TDEntranceView grid;
    grid.resize(828, 620);
    const Node::Pointer group = groupWithChildren(QStringLiteral("SidebarMac"), c.entries);
    grid.setContentViewIsMac(group->getChildren(), c.isMac);
    // The grid is never shown in this test, so the layout is asked for directly once the size and
    // the entries are set.
    grid.resizeSubviewsWithOldSize(QSizeF());

    const QList<TDEntranceContentView *> tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), c.entries);
    // The Mac page has larger tiles with a wider gap below the icon: 96 + 20 + 20 = 136 points
    // high, against 80 + 10 + 20 = 110 for the others.
    const int side = c.isMac ? 96 : 80;
    const int tileHeight = side + (c.isMac ? 20 : 10) + 20;
    // Tiles in one column share an x and tiles in one row share a y, so the sizes of these sets
    // are the numbers of columns and rows. The block grows to the rectangle around all tiles.
    QSet<int> xs, ys;
    QRect block;
    for (int i = 0; i < tiles.size(); ++i) {
        const QRect frame = tiles.at(i)->geometry();
        EXPECT_EQ(frame.size(), QSize(side, tileHeight)) << i;
        EXPECT_EQ(tiles.at(i)->title(), QStringLiteral("Title %1").arg(i));
        xs.insert(frame.x());
        ys.insert(frame.y());
        block = block.isNull() ? frame : block.united(frame);
    }
    EXPECT_EQ(xs.size(), c.columns);
    EXPECT_EQ(ys.size(), c.rows);
    // Centred both ways (to the pixel that rounding leaves).
    EXPECT_NEAR(block.left(), grid.width() - 1 - block.right(), 1);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the - 1 when the space
    // below is worked out from the height.
    EXPECT_NEAR(block.top(), grid.height() - 1 - block.bottom(), 1);
    // Row-major order from the top left: the last tile of a partial row sits at the left.
    EXPECT_EQ(tiles.first()->geometry().topLeft(), block.topLeft());
    const QRect last = tiles.last()->geometry();
    // The remainder gives the last tile's column. Five entries in three columns give 4 % 3 = 1,
    // one step of 80 + 128 = 208 to the right of the block's edge; seven give 6 % 3 = 0, at the
    // edge itself.
    EXPECT_EQ(last.x(), block.x() + ((c.entries - 1) % c.columns) * (last.width() + (c.isMac ? 135 : 128)));
    EXPECT_EQ(last.bottom(), block.bottom());
}

// The counts cover a single tile, a short row, a full row and a partial last row. From three
// entries on there are three columns, and further entries add rows.
INSTANTIATE_TEST_SUITE_P(Counts, EntranceLayoutTest,
                         ::testing::Values(LayoutCase{1, false, 1, 1}, LayoutCase{2, false, 2, 1},
                                           LayoutCase{3, true, 3, 1}, LayoutCase{5, false, 3, 2},
                                           LayoutCase{6, true, 3, 2}, LayoutCase{7, false, 3, 3}),
                         testsupport::CaseName());

class EntranceClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group = groupWithChildren(QStringLiteral("SidebarMac"), 3);
        grid.resize(828, 620);
        grid.setContentViewIsMac(group->getChildren(), true);
        grid.setOpenEntranceBlock([this](const Node::Pointer &entry) { opened.append(entry->urlString()); });
        grid.show();
        // The clicks aim at the tiles' centres, so the tiles need their final places before a test
        // calls tile().
        grid.resizeSubviewsWithOldSize(QSizeF());
    }

    // A tile's geometry is relative to its parent, the grid, so the centre can be used as a
    // position in the grid. The tests send the mouse events to the grid itself, which has to find
    // the tile under the point.
    QPoint tile(int i) const { return centreOf(grid.tiles().at(i)); }

    Node::Pointer group;
    TDEntranceView grid;
    QStringList opened;
};

TEST_F(EntranceClickTest, ClickOnATileOpensItsRow)
{
    QTest::mouseClick(&grid, Qt::LeftButton, {}, tile(2));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Row2")});
    QTest::mouseClick(&grid, Qt::LeftButton, {}, tile(0));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Row2"), QStringLiteral("Row0")}));
}

TEST_F(EntranceClickTest, PressAndReleaseOnDifferentPlacesOpenNothing)
{
    // A row opens when press and release fall on the same tile. This pair ends on a neighbour, the
    // next one outside the tiles. The point (2, 2) is clear of them, as the block of three is 558
    // wide in a grid of 828 and starts near x 135.
    QTest::mousePress(&grid, Qt::LeftButton, {}, tile(0));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, tile(1));
    QTest::mousePress(&grid, Qt::LeftButton, {}, tile(1));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(2, 2));
    // A press outside every tile selects nothing, so releasing on a tile does nothing.
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, tile(2));
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char(',')).toStdString();
    // The grid is still ready for a real click afterwards.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, tile(1));
    // One entry shows two things: the failed pairs left no pressed tile behind, and none of them
    // was opened late.
    EXPECT_EQ(opened, QStringList{QStringLiteral("Row1")});
}

TEST_F(EntranceClickTest, OtherButtonsOpenNothing)
{
    QTest::mouseClick(&grid, Qt::RightButton, {}, tile(0));
    QTest::mouseClick(&grid, Qt::MiddleButton, {}, tile(1));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EntranceClickTest, NewEntriesReplaceTheTiles)
{
    const Node::Pointer other = groupWithChildren(QStringLiteral("SidebarDevice"), 1, QStringLiteral("Other"));
    // The entries change from three to one and the tile size changes with them. The new tile has
    // to be laid out before its centre is taken, and a click on it must report the new row's URL.
    grid.setContentViewIsMac(other->getChildren(), false);
    grid.resizeSubviewsWithOldSize(QSizeF());
    ASSERT_EQ(grid.tiles().size(), 1);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, tile(0));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Other0")});
}

class MacEntrancePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setMainWindowController(&window);
        page.view()->resize(828, 643);
    }

    // Members are destroyed in reverse order, so the page, which is given a pointer to the window,
    // goes before the window does.
    TDMasterWindowController window;
    TDMacEntranceViewController page;
};

TEST_F(MacEntrancePageTest, ShowsItsGroupsRowsAndCountsThem)
{
    const Node::Pointer group = groupWithChildren(QStringLiteral("SidebarMac"), 4);
    // The title in the toolbar comes from the group row, so it is changed here from the helper's
    // "Group" to tell the two apart.
    group->setNodeTitle(QStringLiteral("This Computer"));
    // The window hands the row over by property name.
    ASSERT_TRUE(page.setProperty("model", QVariant::fromValue(group)));
    EXPECT_EQ(page.property("model").value<Node::Pointer>(), group);
    page.view()->show();

    // The count is put into the translated text, so the expected string is built the same way and
    // holds in any language of the run.
    EXPECT_EQ(page.countView()->countTf()->stringValue(), platform::L(QStringLiteral("%1 项")).arg(4));
    EXPECT_EQ(page.navbarView()->toolbarTitle()->stringValue(), QStringLiteral("This Computer"));
    EXPECT_EQ(page.toolbarView(), page.navbarView());
    ASSERT_EQ(page.entranceView()->tiles().size(), 4);
    // 96 is the side of a Mac tile, which shows that the page fills the grid as a Mac grid and not
    // with the 80-point tiles.
    EXPECT_EQ(page.entranceView()->tileWidth(), 96);
    // The grid fills the page above the 23-point count bar, which spans the bottom.
    EXPECT_EQ(page.entranceView()->geometry(), QRect(0, 0, 828, 620));
    EXPECT_EQ(page.countView()->geometry(), QRect(0, 620, 828, 23));
    // Showing the page laid the tiles out: they sit inside the grid.
    for (const auto *tile : page.entranceView()->tiles())
        EXPECT_TRUE(page.entranceView()->rect().contains(tile->geometry())) << tile->title().toStdString();

    page.view()->resize(1000, 700);
    // The count bar keeps its 23 points and stays at the bottom: 700 - 23 = 677.
    EXPECT_EQ(page.countView()->geometry(), QRect(0, 677, 1000, 23));
}

TEST_F(MacEntrancePageTest, AGroupWithoutRowsShowsZeroItemsAndNoTiles)
{
    // The row has no children at all. The page must show a count of 0 and leave the grid empty,
    // not fail on the missing rows.
    page.setModel(Node::modelWithDictionary({{Node::UrlStringKey, QStringLiteral("SidebarMac")}}));
    page.view()->show();
    EXPECT_EQ(page.countView()->countTf()->stringValue(), platform::L(QStringLiteral("%1 项")).arg(0));
    EXPECT_TRUE(page.entranceView()->tiles().isEmpty());
}

TEST_F(MacEntrancePageTest, ClickingATileSelectsItsSidebarRow)
{
    // The recorder hears what is posted while it lives, so it is made before the click.
    SelectionRecorder selections;
    // The computer's own rows, as the sidebar shows them.
    const Node::Pointer mac = window.sidebarController()->entityForUrl(QStringLiteral("SidebarMac"));
    ASSERT_TRUE(mac);
    const auto rows = mac->getChildren();
    ASSERT_FALSE(rows.isEmpty());
    page.setModel(mac);
    page.view()->show();
    // The numbers must agree before the last tile can stand for the last row. The rows come from
    // the window's own sidebar, so no fixed number is expected.
    ASSERT_EQ(page.entranceView()->tiles().size(), rows.size());
    QTest::mouseClick(page.entranceView(), Qt::LeftButton, {}, centreOf(page.entranceView()->tiles().last()));
    ASSERT_FALSE(selections.urls.isEmpty());
    // The last selection decides, so others posted before it do not disturb the test.
    EXPECT_EQ(selections.urls.last(), rows.last()->urlString());
}

TEST_F(MacEntrancePageTest, ATileClickAfterTheWindowIsGoneDoesNothing)
{
    SelectionRecorder selections;
    // This page is never given a window, unlike the one in the fixture, so its click has no
    // sidebar in which to select a row.
    TDMacEntranceViewController orphan;
    orphan.view()->resize(828, 643);
    orphan.setModel(groupWithChildren(QStringLiteral("SidebarMac"), 1));
    orphan.view()->show();
    QTest::mouseClick(orphan.entranceView(), Qt::LeftButton, {}, centreOf(orphan.entranceView()->tiles().at(0)));
    EXPECT_TRUE(selections.urls.isEmpty());
}

TEST_F(MacEntrancePageTest, TheToolbarMayGoWithTheWindowThatHoldsIt)
{
    {
        // At the closing brace the title bar is destroyed and, as Qt parents do, deletes its
        // child, the toolbar. The page must notice this and answer nullptr instead of a dangling
        // pointer.
        QWidget titleBar;
        page.toolbarView()->setParent(&titleBar);
    }
    EXPECT_EQ(page.toolbarView(), nullptr);
    // Setting a model normally writes the title into the toolbar. With the toolbar gone this must
    // be skipped while the count is still updated.
    page.setModel(groupWithChildren(QStringLiteral("SidebarMac"), 2));
    EXPECT_EQ(page.countView()->countTf()->stringValue(), platform::L(QStringLiteral("%1 项")).arg(2));
}

TEST(MacEntranceCountViewTest, DrawsTheRuleAlongTheTopOverTheSidebarColour)
{
    TDMacEntranceCountView bar;
    bar.resize(300, 23);
    bar.setCountString(QStringLiteral("3 项"));
    // grab() paints the widget into a picture without showing it. The pixel in the top row is on
    // the rule, and the one at the left edge, halfway down, is on the background.
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(150, 0)), QColor(0xe0, 0xe0, 0xe0));
    EXPECT_EQ(QColor(image.pixel(2, 12)), QColor(0xfa, 0xfa, 0xfa));
    EXPECT_EQ(bar.countTf()->geometry(), bar.rect());
}

} // namespace
