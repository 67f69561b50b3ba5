// The move-to-album popover of the photo preview: its size for the number of
// albums, its rows and their order, the hover highlight, the choice reported
// by row index, the scroller and wheel of a long list, and a single popover
// at a time, in a real window.

#include "photos/browser/ZVPhotoMoveToAlbumsListViewController.h"
#include "photos/browser/ZVPhotoMoveToAlbumsTableRowView.h"
#include "photos/browser/ZVPhotoMoveToAlbumsTableView.h"
#include "photos/browser/ZVPhotoMoveToAlbumsTableViewCell.h"
#include "photos/browser/ZVVerticalScroller.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "content/ZVViewModel.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVFile.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Builds count view models without a client. A longName replaces only the first name, so a count
// of 3 with "WWW" gives WWW, Album 1, Album 2. An empty longName leaves the numbered names,
// starting at Album 0.
ZVViewModelList albums(int count, const QString &longName = QString())
{
    ZVViewModelList list;
    for (int i = 0; i < count; ++i) {
        const QString name = (i == 0 && !longName.isEmpty()) ? longName : QStringLiteral("Album %1").arg(i);
        auto file = std::make_shared<ZVFile>(QStringLiteral("/sdcard/Pictures/") + name);
        file->setUniPath(QStringLiteral("/ROOT__DIR/Pictures/") + name);
        list.append(ZVViewModel::initWithZVFileWithClient(file, nullptr));
    }
    return list;
}

// Sets the list up the way the preview does, in a shown window.
class MoveToAlbumPopoverTest : public ::testing::Test
{
protected:
    // The order matters: the window is shown first, the view gets its size before the table is
    // added, and the albums arrive only once the popover is attached. Row and size checks
    // therefore see a list filled inside an open popover. The same count must size the view and
    // fill the list.
    void open(int count, const QString &longName = QString())
    {
        window.resize(800, 600);
        window.show();
        controller.view()->resize(int(ZVPhotoMoveToAlbumsListViewController::kWidth),
                                  int(ZVPhotoMoveToAlbumsListViewController::viewHeightForAlbumCount(count)));
        controller.addTableView();
        controller.attachPopoverInWindowAtPointPositionDisplay(&window, QPointF(700, 550), 10, true);
        controller.setAlbums(albums(count, longName));
        // Each reported row is appended, repeats included, so a test can compare the whole
        // sequence of clicks.
        controller.setSelectRowBlock([this](qsizetype row) { chosen.append(row); });
    }

    // The point is in the table's own coordinates and may lie outside it. The event is sent
    // straight to the table, so the real cursor stays where it is and the highlight can be checked
    // on return.
    void moveTo(const QPointF &point)
    {
        QWidget *table = controller.tableView();
        QMouseEvent move(QEvent::MouseMove, point, table->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(table, &move);
    }

    // The centre of a 30 point row: row 2 covers y 60 to 89, so its point is (50, 75).
    static QPointF rowPoint(int row) { return QPointF(50, row * 30 + 15); }

    // Members are destroyed in reverse order, so the controller goes before the window its popover
    // was attached to. Keep the window declared first.
    QWidget window;
    ZVPhotoMoveToAlbumsListViewController controller;
    QList<qsizetype> chosen;
};

TEST_F(MoveToAlbumPopoverTest, FiveAlbumsMakeAShortListWithoutScroller)
{
    open(5);
    // The height is 30 more than the table's own 156, which is checked at the end of this test.
    EXPECT_EQ(controller.view()->size(), QSize(202, 186));
    ASSERT_TRUE(controller.popover());
    EXPECT_TRUE(controller.popover()->isVisible());
    EXPECT_EQ(controller.tableView()->numberOfRows(), 5);
    EXPECT_EQ(controller.tableView()->headerTitle(), platform::L(QStringLiteral("Move photo to")));
    EXPECT_EQ(controller.tableContainerView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(controller.tableView()->acceptsScrollWheel());
    // Rows are compared by index with the controller's own list, which pins their order as well as
    // their text.
    const ZVViewModelList given = controller.albums();
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(controller.tableView()->cellAtRow(row)->title(), given.at(row)->displayname());
        EXPECT_EQ(controller.objectValueForRow(row), given.at(row)->zvfile()->uniPath());
        EXPECT_EQ(controller.tableView()->rowViewAtRow(row)->geometry(), QRect(0, row * 30, 202, 30));
        // The cell's place is relative to its row view, hence the same for every row: 1 point free
        // above, 28 for the cell, 1 below.
        EXPECT_EQ(controller.tableView()->cellAtRow(row)->geometry(), QRect(0, 1, 202, 28));
    }
    EXPECT_EQ(controller.tableView()->height(), 5 * 30 + 6);
}

TEST_F(MoveToAlbumPopoverTest, TwentyAlbumsAreCappedAndScrollWithTheWheel)
{
    open(20);
    // By the sum for five albums, twenty would need 20 * 30 + 6 + 30 = 636, so 620 shows the cap
    // at work.
    EXPECT_EQ(controller.view()->height(), 620);
    EXPECT_TRUE(controller.tableView()->acceptsScrollWheel());
    QScrollArea *scroll = controller.tableContainerView();
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_NE(qobject_cast<ZVVerticalScroller *>(scroll->verticalScrollBar()), nullptr);
    // The range may be set only when the layout settles. With a maximum of 0 the wheel below could
    // not move the bar.
    ASSERT_TRUE(testsupport::waitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    // An angle of -120 is one notch towards the end of the list. The pixel delta is zero, so only
    // the angle can cause the scroll.
    QWheelEvent wheel(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, 0), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    // The bar is drawn 3 points wide and keeps 4 points free on its right.
    QScrollBar *bar = scroll->verticalScrollBar();
    EXPECT_EQ(bar->width(), 7);
    ASSERT_TRUE(testsupport::waitFor([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->mapTo(scroll, QPoint(bar->width() - 1, 0)).x(), scroll->width() - 1);
    EXPECT_EQ(static_cast<ZVVerticalScroller *>(bar)->rectForPart().right(), 3);
}

TEST_F(MoveToAlbumPopoverTest, HeaderAndListFollowTheContainersSize)
{
    open(20);
    QScrollArea *scroll = controller.tableContainerView();
    // The header's height is read before the resize, because it must stay the same while the list
    // takes the rest.
    const int header = controller.tableView()->headerView()->height();
    controller.view()->resize(260, 400);
    // No events are run after the resize, so the layout has to follow within the resize call
    // itself.
    EXPECT_EQ(controller.tableView()->headerView()->geometry(), QRect(0, 0, 260, header));
    EXPECT_EQ(scroll->geometry(), QRect(0, header, 260, 400 - header));
    EXPECT_EQ(controller.tableView()->width(), 260);
}

TEST_F(MoveToAlbumPopoverTest, AShortListDropsTheWheel)
{
    open(5);
    QScrollArea *scroll = controller.tableContainerView();
    QWheelEvent wheel(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, 0), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    // The flag shows that the wheel was consumed, not left over for what lies behind the popover.
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

TEST_F(MoveToAlbumPopoverTest, TheHoverFollowsThePointerAndStaysWhenItLeaves)
{
    open(6);
    ZVPhotoMoveToAlbumsTableView *table = controller.tableView();
    moveTo(rowPoint(2));
    EXPECT_EQ(table->rowViewAtRow(2)->backgroundColor(), NSColorTandemoTheme::TDPhotoPopoverHoverBgColor());
    moveTo(rowPoint(4));
    EXPECT_EQ(table->rowViewAtRow(4)->backgroundColor(), NSColorTandemoTheme::TDPhotoPopoverHoverBgColor());
    EXPECT_EQ(table->rowViewAtRow(2)->backgroundColor(), NSColorTandemoTheme::TDPhotoPopoverBgColor());
    // Six rows end at y 180, so this point is below them all. The last highlighted row keeps its
    // colour.
    moveTo(QPointF(50, 1000));
    EXPECT_EQ(table->highlightedRowView(), table->rowViewAtRow(4));
    EXPECT_EQ(table->rowViewAtRow(4)->backgroundColor(), NSColorTandemoTheme::TDPhotoPopoverHoverBgColor());
}

TEST_F(MoveToAlbumPopoverTest, AClickReportsTheRowEveryTimeAndWithoutABlockJustSelects)
{
    open(5);
    ZVPhotoMoveToAlbumsTableView *table = controller.tableView();
    // The second click hits the row that is already selected. Reporting only selection changes
    // would give 3, 0 instead of 3, 3, 0.
    QTest::mouseClick(table, Qt::LeftButton, {}, rowPoint(3).toPoint());
    QTest::mouseClick(table, Qt::LeftButton, {}, rowPoint(3).toPoint());
    QTest::mouseClick(table, Qt::LeftButton, {}, rowPoint(0).toPoint());
    EXPECT_EQ(chosen, (QList<qsizetype>{3, 3, 0}));
    // With an empty block the click must still select the row, and nothing may be added to chosen.
    controller.setSelectRowBlock({});
    QTest::mouseClick(table, Qt::LeftButton, {}, rowPoint(1).toPoint());
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_EQ(chosen.size(), 3);
}

TEST_F(MoveToAlbumPopoverTest, OnlyOnePopoverOpensAtATimeAndANewOneAfterItCloses)
{
    open(5);
    ZVArrowPopover *first = controller.popover();
    // The other point makes this a distinct request, yet the open popover is kept.
    controller.attachPopoverInWindowAtPointPositionDisplay(&window, QPointF(10, 10), 10, true);
    EXPECT_EQ(controller.popover(), first);
    first->closePopover();
    // The controller may drop its pointer only after queued events, so the test waits for null.
    ASSERT_TRUE(testsupport::waitFor([&] { return controller.popover() == nullptr; }));
}

TEST_F(MoveToAlbumPopoverTest, ALongNameIsCutAtItsEnd)
{
    open(3, QString(80, QLatin1Char('W')));
    ZVPhotoMoveToAlbumsTableViewCell *cell = controller.tableView()->cellAtRow(0);
    EXPECT_TRUE(cell->displayedTitle().endsWith(QChar(0x2026)));
    EXPECT_EQ(cell->titleRect().x(), 37);
    // The icon ends at 10 + 17 = 27 and the title starts 10 later, at 37. Its 155 points end at
    // 192, leaving 10 free on the right.
    EXPECT_EQ(cell->titleRect().width(), 202 - 47);
    EXPECT_EQ(cell->iconRect(), QRectF(10, 5, 17, 18));
}

TEST(MoveToAlbumPopover, TheScrollerBarIsAFixedLengthInsideTheScroller)
{
    // The bar is 120 long for a height of 300, so its top can go no lower than 180. The values fit
    // value * height held to that limit: 0.5 gives 150, while 1.0 would give 300 and stops at 180.
    EXPECT_EQ(ZVVerticalScroller::rectForValueInHeight(1.0, 300), QRectF(0, 180, 3, 120));
    EXPECT_EQ(ZVVerticalScroller::rectForValueInHeight(0.0, 300), QRectF(0, 0, 3, 120));
    EXPECT_EQ(ZVVerticalScroller::rectForValueInHeight(0.5, 300), QRectF(0, 150, 3, 120));
    EXPECT_EQ(ZVVerticalScroller::scrollerWidth(), 3);
}

} // namespace
