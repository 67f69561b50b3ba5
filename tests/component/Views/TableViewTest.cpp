// The list table: its column layout stored in the user defaults and read back
// by a second table, the header menu, sorting replay, context menu selection
// and key forwarding.
#include "Views/ZVSongTableScrollView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableHeaderView.h"
#include "Views/ZVTableView.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Drives real ZVTableView objects through their header, menu, keys and scrolling, with Rows
// supplying the cells and Page acting as the delegate that sorts. Most layout tests follow one
// order: put values into the user defaults if needed, build the table with makeTable, adjust
// columns, then call setupTableHeaderMenu, after which stored order, visibility and widths are
// expected to be in force. The standard user defaults are shared by the whole process and are the
// channel through which one table's layout reaches another, so the fixture clears them before each
// test.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

// Cells read as column identifier plus row number, for example "artist3", so a value tells where
// it belongs. A test that needs another row count sets it before it makes the table.
struct Rows : public ZVTableViewDataSource
{
    int count = 30;
    int numberOfRowsInTableView(ZVTableView *) override { return count; }
    QVariant tableViewObjectValueForTableColumnRow(ZVTableView *, ZVTableColumn *column, int row) override
    {
        return QVariant(column->identifier() + QString::number(row));
    }
};

// A delegate with switches: tests flip validates and throwOnKey to steer its answers, and read
// clicked to see which sorts were asked for, in order.
struct Page : public ZVSongTableViewDelegate
{
    bool validates = true;
    bool throwOnKey = false;
    QList<QString> clicked;
    QMenu menu;
    std::optional<bool> validateMenuItem(QAction *) override { return validates; }
    std::optional<bool> tableViewKeyDownEvent(ZVTableView *, QKeyEvent *) override
    {
        if (throwOnKey)
            throw std::runtime_error("page failed");
        return false;
    }
    std::optional<QMenu *> tableViewMenuForEvent(ZVTableView *, QContextMenuEvent *) override { return &menu; }
    // Sorts as the pages do: the same column flips the direction, another starts ascending.
    void tableViewDidClickTableColumn(ZVTableView *table, ZVTableColumn *column) override
    {
        // Because a repeated click flips the direction, calling this twice for one column gives
        // ascending, then descending. Code that replays a click has to allow for the flip.
        if (table->lastSortingColumn() == column) {
            table->setSortDescending(!table->sortDescending());
        } else {
            table->setSortDescending(false);
            // The old column loses its arrow before the next line replaces it as the last sorting
            // column; the other way round, the new column would be cleared and the old arrow would
            // stay.
            table->setIndicatorImageInTableColumn(QString(), table->lastSortingColumn());
            table->setLastSortingColumn(column);
        }
        table->setIndicatorImageInTableColumn(table->sortDescending() ? QStringLiteral("NSDescendingSortIndicator")
                                                                      : QStringLiteral("NSAscendingSortIndicator"),
                                              column);
        // Logged after the direction is settled, so an entry such as "artist-desc" names the sort
        // now in force and not the one before the click.
        clicked.append(column->identifier() +
                       (table->sortDescending() ? QStringLiteral("-desc") : QStringLiteral("-asc")));
    }
};

class TableViewTest : public ::testing::Test
{
protected:
    // Each test starts without a stored layout, also when several run in one process.
    void SetUp() override
    {
        // The loop walks this copy, so removing keys from the defaults does not disturb the
        // iterator. The prefix covers the ZVH_, ZVW_ and ZVCO_ keys used in these tests.
        const QVariantMap stored = defaults().persistentDomain();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.key().startsWith(QLatin1String("ZV")))
                defaults().removeObjectForKey(it.key());
        }
    }

    // Adds name, artist, album and duration as sections 0 to 3, the numbers the header tests use,
    // with album hidden by default. It leaves out setupTableHeaderMenu so that a test can still
    // change columns before the layout is applied. The table points to page and rows, which live
    // in the fixture and so outlast a table held in a test body.
    std::unique_ptr<ZVTableView> makeTable(const QString &identifier = QStringLiteral("allsongstable"))
    {
        auto table = std::make_unique<ZVTableView>();
        table->setIdentifier(identifier);
        table->setDelegate(&page);
        table->setDataSource(&rows);
        table->addColumnWithTitle(QStringLiteral("name"), QStringLiteral("Name"));
        table->addColumnWithTitle(QStringLiteral("artist"), QStringLiteral("Artist"));
        table->addColumnWithTitleWithAlignmentDefaultHide(QStringLiteral("album"), QStringLiteral("Album"),
                                                          Qt::AlignLeft, true);
        table->addColumnWithTitleWithAlignment(QStringLiteral("duration"), QStringLiteral("Time"), Qt::AlignRight);
        return table;
    }

    // Identifiers in the order the table reports its columns, which the tests expect to follow the
    // order on screen and not the order of adding.
    static QStringList order(ZVTableView *table)
    {
        QStringList ids;
        for (ZVTableColumn *column : table->tableColumns())
            ids.append(column->identifier());
        return ids;
    }

    // Finds a header menu item by its title and gives nullptr if there is none. One test relies on
    // that to prove an item is absent; those that trigger the result need the title to exist.
    static QAction *menuItem(ZVTableView *table, const QString &title)
    {
        for (QAction *item : table->headerContextMenu()->actions()) {
            if (item->text() == title)
                return item;
        }
        return nullptr;
    }

    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }

    Rows rows;
    Page page;
};

TEST_F(TableViewTest, FirstRunUsesDefaultHideMinimumWidthAndAddedOrder)
{
    auto table = makeTable();
    table->setupTableHeaderMenu();
    EXPECT_EQ(order(table.get()), names({"name", "artist", "album", "duration"}));
    for (ZVTableColumn *column : table->tableColumns()) {
        EXPECT_EQ(column->isHidden(), column->identifier() == QLatin1String("album"))
            << column->identifier().toStdString();
        // With nothing stored, columns start at their minimum width of 50, and the hidden one has
        // that width too.
        EXPECT_EQ(column->width(), 50) << column->identifier().toStdString();
    }
    EXPECT_TRUE(table->horizontalHeader()->isSectionHidden(2));
    EXPECT_EQ(table->horizontalHeader()->sectionSize(0), 50);
}

TEST_F(TableViewTest, LayoutChangedByTheUserIsRestoredByASecondTable)
{
    auto first = makeTable();
    first->resize(700, 300);
    first->show();
    first->setupTableHeaderMenu();

    // The user widens a column, drags another to the front and shows the hidden one.
    QHeaderView *header = first->horizontalHeader();
    // resizeSection takes a logical index, so 1 is artist wherever it stands. moveSection takes
    // visual positions, so duration's logical 3 is converted first. Moving it to 0 gives duration,
    // name, artist, album.
    header->resizeSection(1, 180);
    header->moveSection(header->visualIndex(3), 0);
    menuItem(first.get(), QStringLiteral("Album"))->trigger();

    // Visibility is stored per table and column as the words "show" or "hide", the order per table
    // as a list of identifiers. The keys carry the table's identifier, so a table of the same name
    // finds them.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ZVH_allsongstable_album")), QStringLiteral("show"));
    EXPECT_EQ(defaults().stringArrayForKey(QStringLiteral("ZVCO_allsongstable")),
              names({"duration", "name", "artist", "album"}));

    // Made while the first table still exists, so the layout must have been stored at the time of
    // the changes and not on destruction.
    auto second = makeTable();
    second->setupTableHeaderMenu();
    EXPECT_EQ(order(second.get()), order(first.get()));
    for (ZVTableColumn *column : first->tableColumns()) {
        ZVTableColumn *restored = second->tableColumnWithIdentifier(column->identifier());
        EXPECT_EQ(restored->isHidden(), column->isHidden()) << column->identifier().toStdString();
        EXPECT_FLOAT_EQ(float(restored->width()), float(column->width())) << column->identifier().toStdString();
    }
    EXPECT_TRUE(menuItem(second.get(), QStringLiteral("Album"))->isChecked());
}

TEST_F(TableViewTest, UserResizeIsStoredAsFloatWidth)
{
    auto table = makeTable();
    table->setupTableHeaderMenu();
    table->resize(400, 300);
    table->show();
    table->horizontalHeader()->resizeSection(0, 123);
    EXPECT_FLOAT_EQ(float(defaults().doubleForKey(QStringLiteral("ZVW_allsongstable_name"))), 123.0f);
    // Nobody touched album, yet its default state is in the store as well.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ZVH_allsongstable_album")), QStringLiteral("hide"));
}

struct OrderCase
{
    QStringList stored;
    QStringList expected;
};

// Takes the parameter through WithParamInterface because TableViewTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class StoredOrderTest : public TableViewTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(StoredOrderTest, StoredOrderIsAppliedAndUnknownNamesSkipped)
{
    defaults().setObjectForKey(GetParam().stored, QStringLiteral("ZVCO_allsongstable"));
    auto table = makeTable();
    table->setupTableHeaderMenu();
    EXPECT_EQ(order(table.get()), GetParam().expected);
}

// In the second case rating and gone match no column, which leaves artist and name; album and
// duration are not in the list and follow in their order of adding. An empty list gives the same
// result as no stored order.
INSTANTIATE_TEST_SUITE_P(
    Orders, StoredOrderTest,
    ::testing::Values(
        OrderCase{names({"duration", "album", "artist", "name"}), names({"duration", "album", "artist", "name"})},
        // Columns gone since the order was stored are skipped; new ones stand behind.
        OrderCase{names({"rating", "artist", "gone", "name"}), names({"artist", "name", "album", "duration"})},
        OrderCase{names({}), names({"name", "artist", "album", "duration"})}),
    testsupport::CaseName());

TEST_F(TableViewTest, StoredShowBeatsDefaultHideAndStoredHideHidesColumnThatCannotHide)
{
    defaults().setObjectForKey(QStringLiteral("show"), QStringLiteral("ZVH_allsongstable_album"));
    defaults().setObjectForKey(QStringLiteral("hide"), QStringLiteral("ZVH_allsongstable_name"));
    auto table = makeTable();
    // Set before the menu is built, so Name gets no item there. The flag governs what the menu
    // offers, not what the store may say: the stored "hide" still takes effect.
    table->tableColumnWithIdentifier(QStringLiteral("name"))->setCanHide(false);
    table->setupTableHeaderMenu();
    EXPECT_FALSE(table->tableColumnWithIdentifier(QStringLiteral("album"))->isHidden());
    EXPECT_TRUE(table->tableColumnWithIdentifier(QStringLiteral("name"))->isHidden());
    EXPECT_EQ(menuItem(table.get(), QStringLiteral("Name")), nullptr);
}

TEST_F(TableViewTest, EveryColumnStoredHiddenShowsThemAll)
{
    // Hiding all four would leave nothing to show, so the stored values are overruled together.
    // Album appears too, although it is hidden by default.
    for (const char *id : {"name", "artist", "album", "duration"})
        defaults().setObjectForKey(QStringLiteral("hide"), QStringLiteral("ZVH_allsongstable_") + QLatin1String(id));
    auto table = makeTable();
    table->setupTableHeaderMenu();
    for (ZVTableColumn *column : table->tableColumns())
        EXPECT_FALSE(column->isHidden()) << column->identifier().toStdString();
    for (QAction *item : table->headerContextMenu()->actions())
        EXPECT_TRUE(item->isChecked()) << item->text().toStdString();
}

TEST_F(TableViewTest, HeaderMenuListsHideableColumnsByTitle)
{
    auto table = makeTable();
    table->tableColumnWithIdentifier(QStringLiteral("artist"))->setCanHide(false);
    table->setupTableHeaderMenu();
    QStringList titles;
    for (QAction *item : table->headerContextMenu()->actions())
        titles.append(item->text());
    // The items are sorted by title, not by column order, which would put Name first. Artist is
    // missing because it cannot be hidden, while Album is listed although it is hidden at the
    // moment.
    EXPECT_EQ(titles, names({"Album", "Name", "Time"}));
}

TEST_F(TableViewTest, HeaderMenuItemsNeedTheDelegatesConsent)
{
    auto table = makeTable();
    table->setupTableHeaderMenu();
    page.validates = false;
    // Emitting the signal runs the menu's checks without opening a popup. The three rounds show
    // that consent is asked for again each time, and that having no delegate counts as a refusal.
    Q_EMIT table->headerContextMenu()->aboutToShow();
    for (QAction *item : table->headerContextMenu()->actions())
        EXPECT_FALSE(item->isEnabled());
    table->setDelegate(nullptr);
    Q_EMIT table->headerContextMenu()->aboutToShow();
    for (QAction *item : table->headerContextMenu()->actions())
        EXPECT_FALSE(item->isEnabled());
    table->setDelegate(&page);
    page.validates = true;
    Q_EMIT table->headerContextMenu()->aboutToShow();
    for (QAction *item : table->headerContextMenu()->actions())
        EXPECT_TRUE(item->isEnabled());
}

TEST_F(TableViewTest, LastVisibleColumnCannotBeHidden)
{
    auto table = makeTable();
    table->resize(500, 200);
    table->show();
    table->setupTableHeaderMenu();
    // Album is hidden from the start, so Name and Artist can go and Time is then the last one
    // left. Its trigger must be refused.
    for (const char *title : {"Name", "Artist", "Time"})
        menuItem(table.get(), QLatin1String(title))->trigger();
    int visible = 0;
    for (ZVTableColumn *column : table->tableColumns())
        visible += column->isHidden() ? 0 : 1;
    EXPECT_EQ(visible, 1);
    EXPECT_FALSE(table->tableColumnWithIdentifier(QStringLiteral("duration"))->isHidden());
    // Triggering a checkable action flips its check mark first, so a refusal has to set the mark
    // again or the menu would contradict the table.
    EXPECT_TRUE(menuItem(table.get(), QStringLiteral("Time"))->isChecked());
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ZVH_allsongstable_duration")), QStringLiteral("show"));
}

TEST_F(TableViewTest, ShowingAColumnFitsTheVisibleColumnsToTheWidth)
{
    auto table = makeTable();
    table->resize(600, 200);
    table->show();
    table->setupTableHeaderMenu();
    menuItem(table.get(), QStringLiteral("Album"))->trigger();
    qreal total = 0;
    // All four columns are visible by now, so the sum needs no test for hidden ones. It is
    // compared with the viewport, which is what the columns can fill, and one pixel is left for
    // rounding.
    for (ZVTableColumn *column : table->tableColumns())
        total += column->width();
    EXPECT_NEAR(total, table->viewport()->width(), 1.0);
}

TEST_F(TableViewTest, TableWithoutIdentifierSharesTheNullLayout)
{
    // A null identifier ends up in the keys as the text "(null)", so tables without a name read
    // and overwrite one common layout.
    auto table = makeTable(QString());
    table->setupTableHeaderMenu();
    table->saveTableViewHeader();
    EXPECT_TRUE(defaults().containsKey(QStringLiteral("ZVCO_(null)")));
    EXPECT_TRUE(defaults().containsKey(QStringLiteral("ZVW_(null)_name")));
}

TEST_F(TableViewTest, RestoreSortingReplaysColumnAndDirection)
{
    auto table = makeTable();
    ZVTableColumn *artist = table->tableColumnWithIdentifier(QStringLiteral("artist"));
    page.tableViewDidClickTableColumn(table.get(), artist);
    page.tableViewDidClickTableColumn(table.get(), artist); // now descending
    // Two clicks have left the page sorting in descending order. A bare repeat of the click would
    // flip it to "artist-asc", so the checks below hold only if the direction survives the replay.
    table->restoreSorting();
    EXPECT_EQ(page.clicked.last(), QStringLiteral("artist-desc"));
    EXPECT_EQ(table->indicatorImageInTableColumn(artist), QStringLiteral("NSDescendingSortIndicator"));
    // The header shows the indicator of the sorted column only.
    auto *header = static_cast<ZVTableHeaderView *>(table->horizontalHeader());
    // Section 1 is artist; two pixels in is enough to land inside it.
    const int x = header->sectionViewportPosition(1) + 2;
    EXPECT_EQ(header->indicatorImageAtPoint(QPointF(x, 2)), QStringLiteral("NSDescendingSortIndicator"));
    EXPECT_EQ(header->indicatorImageAtPoint(QPointF(header->sectionViewportPosition(0) + 2, 2)), QString());
}

TEST_F(TableViewTest, HeaderClickReachesTheDelegate)
{
    auto table = makeTable();
    table->setupTableHeaderMenu();
    table->resize(500, 300);
    table->show();
    QHeaderView *header = table->horizontalHeader();
    // Ten pixels into the section keeps the click away from its edge, where QHeaderView takes a
    // press as the start of a resize.
    const QPoint artist(header->sectionViewportPosition(1) + 10, 10);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, artist);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, artist);
    EXPECT_EQ(page.clicked, names({"artist-asc", "artist-desc"}));
}

TEST_F(TableViewTest, NoSortColumnRestoresNothing)
{
    auto table = makeTable();
    table->restoreSorting();
    EXPECT_TRUE(page.clicked.isEmpty());
    EXPECT_FALSE(table->sortDescending());
}

struct MenuCase
{
    QList<int> selectedBefore;
    int clickedRow; // -1: below the last row
    QList<int> selectedAfter;
};

class ContextMenuSelectionTest : public TableViewTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(ContextMenuSelectionTest, RightClickAdjustsSelection)
{
    rows.count = 5;
    auto table = makeTable();
    table->resize(500, 400);
    table->show();
    // The Rows flag extends the selection to whole rows. Without it only the first cell would be
    // selected, and selectedRows() below, which reports fully selected rows, would miss them.
    for (int row : GetParam().selectedBefore)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Rows are 40 pixels high and the click aims at the middle: row 3 gives 140. With five rows
    // the last ends at 200, so -1 gives 220, in the empty area that the table's height of 400
    // leaves.
    const int y = GetParam().clickedRow < 0 ? 5 * 40 + 20 : GetParam().clickedRow * 40 + 20;
    // The position is counted from the top of the viewport, but the event is meant for the table,
    // whose header lies above it, so it is mapped first.
    const QPoint pos = table->viewport()->mapTo(table.get(), QPoint(30, y));
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table->mapToGlobal(pos));
    EXPECT_EQ(table->menuForEvent(&event), &page.menu);
    QList<int> selected;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        selected.append(index.row());
    // The selection model promises no order for its rows, so they are sorted before the
    // comparison.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, GetParam().selectedAfter);
}

// A click outside the selection replaces it with the clicked row, a click on a selected row keeps
// the whole selection, and a click below the rows clears it.
INSTANTIATE_TEST_SUITE_P(Clicks, ContextMenuSelectionTest,
                         ::testing::Values(MenuCase{{0, 1}, 3, {3}}, MenuCase{{0, 1, 2}, 1, {0, 1, 2}},
                                           MenuCase{{1, 2}, -1, {}}),
                         testsupport::CaseName());

TEST_F(TableViewTest, KeyHandlerThatFailsFallsBackToTableKeys)
{
    auto table = makeTable();
    table->resize(400, 400);
    table->show();
    table->setCurrentIndex(table->model()->index(0, 0));
    // The exception has to be caught inside the table, since Qt does not support throwing through
    // its event delivery. The key must then still do its usual work and move from row 0 to row 1.
    page.throwOnKey = true;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(table.get(), &down);
    EXPECT_EQ(table->currentIndex().row(), 1);
}

TEST_F(TableViewTest, ScrollOffsetsRoundTrip)
{
    auto table = makeTable();
    table->resize(300, 200);
    table->show();
    // Thirty rows of 40 pixels make 1200, so 170 is well within range in this small table. It is
    // four rows and 10 pixels, an offset that scrolling by whole rows could not keep.
    table->scrollToOffsetPoint(QPoint(0, 170));
    EXPECT_EQ(table->scrollOffsetPoint(), QPoint(0, 170));
    table->scrollToTop();
    EXPECT_EQ(table->scrollOffsetPoint(), QPoint(0, 0));
}

TEST_F(TableViewTest, LooksOfTheTable)
{
    auto table = makeTable();
    EXPECT_EQ(table->horizontalHeader()->height(), 27);
    // The context menu test computes its click positions from this row height; a change here has
    // to be made there too.
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 40);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    ZVTableColumn *column = table->tableColumnWithIdentifier(QStringLiteral("name"));
    EXPECT_EQ(column->headerCell().leftPadding(), 15);
    EXPECT_EQ(column->minWidth(), 50);
    ZVSongTableScrollView::configure(table.get());
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

} // namespace
