// The photo page's context menu as the user meets it: right-clicking tiles of
// the computer page over the real library (photos, albums, the recycle bin)
// and of the phone page over a simulated phone, reading which items the open
// menu shows and enables; the page's items are added once; while a photo
// sync runs every editing item and the toolbar's buttons are disabled.

#include "app/photos/PhotoGridTestSupport.h"
#include "app/photos/PhotoMenuTestSupport.h"

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/preview/ZVPhotoInfoWindowController.h"
#include "platform/Localization.h"
#include "sync/ZVSyncPhoneDevice.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace photosynctest;
using syncharness::SyncHarness;

// The lookup happens at run time, so expectations hold in whatever language the tests run in. A
// title counts as found just when the item's text equals the looked-up string exactly.
QString L(const char *key)
{
    return platform::L(QString::fromLatin1(key));
}

// Right-clicks the tile as the user does and answers the menu that opened.
QMenu *rightClick(IBCollectionView *grid, const IBSectionIndexSet &pair)
{
    // Scrolling has to come before the position is worked out, because it changes the scroll bar
    // value used below.
    grid->scrollToIndexSet(pair);
    // The tile's rectangle is in the coordinates of the whole scrolled content, while mouse events
    // want viewport coordinates. A tile centred at y 500 in a grid scrolled by 300 is clicked at y
    // 200.
    const QPointF centre = grid->itemRectWithIndexSet(pair).center() - QPointF(0, grid->verticalScrollBar()->value());
    QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, centre.toPoint());
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, Qt::NoModifier, centre.toPoint());
    // The result of the wait is dropped on purpose of the return below: if no menu opens within
    // five seconds the caller gets null, which it has to check before using the menu.
    testsupport::waitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, 5000);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Titles of the shown items (separators left out), in menu order.
QStringList shownTitles(QMenu *menu)
{
    // Visibility is read from the action itself, so disabled items are listed too. A title in the
    // result means the item is shown, not that it can be chosen.
    QStringList titles;
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && item->isVisible())
            titles << item->text();
    return titles;
}

// Finds the item by its tag, which stays the same whatever the title says. Hidden and disabled
// items are found as well, so a caller can ask about isVisible or isEnabled; null means that no
// item carries the tag.
QAction *itemTagged(QMenu *menu, int tag)
{
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && ZVRightViewController::menuItemTag(item) == tag)
            return item;
    return nullptr;
}

// Closes the menu and gives the window its activation back, as the window
// system does when a popup goes; the offscreen platform leaves the closed
// menu the active window, and the grid takes right-clicks only in the active one.
void closeMenu(QMenu *menu, QWidget *window)
{
    // A null menu is accepted, and the activation is still given back.
    if (menu)
        menu->close();
    // What the closing has queued runs first, so that it cannot take the activation away again
    // after the next line.
    testsupport::runQueuedEvents();
    QApplication::setActiveWindow(window->window());
    // A fatal assertion leaves only this helper. The calling test goes on with the failure
    // recorded, and a later right-click may then find no menu.
    ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::activeWindow() == window->window(); }, 5000));
}

// Takes the page, the harness and the prompter from the base fixture. Each test fills the library
// before it makes the page, so the photos are there when the page loads. A test that stops early
// with its menu open is still cleaned up, since TearDown closes the active popup before it
// destroys the page.
class PhotoMenuTest : public photomenutest::ComputerPageTest
{
};

// Asks for the menu three times and examines the last answer. If the page added its items on each
// request, the tags would repeat in the list.
TEST_F(PhotoMenuTest, ThePageItemsAreAddedOnceInTheirPlaces)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    page = loadedComputerPage();
    QMenu *menu = nullptr;
    for (int i = 0; i < 3; ++i)
        menu = page->rightClickMenu();
    // Separators are written as -1, so one comparison covers the grouping as well as the order:
    // ten items and four separators make fourteen entries.
    QList<int> tags;
    for (QAction *item : menu->actions())
        tags << (item->isSeparator() ? -1 : ZVRightViewController::menuItemTag(item));
    // Open, Open With | copy across, move, export | rename | info, star | delete, restore.
    EXPECT_EQ(tags, (QList<int>{0, 1, -1, 6, 9, 2, -1, 8, -1, 4, 10, -1, 3, 7}));
    QAction *move = itemTagged(menu, ZVPhotoViewController::MenuTagMove);
    ASSERT_NE(move, nullptr);
    ASSERT_NE(move->menu(), nullptr);
    EXPECT_EQ(move->menu()->title(), L("Move to album"));
}

// Goes through one menu twice: first for a single photo, including the submenu of albums to move
// to, then for a selection of two.
TEST_F(PhotoMenuTest, APhotoOfAnAlbumOffersOpenMoveStarAndInfoAndTheMoveListLeavesOutItsOwnAlbum)
{
    // Trip needs two photos for the selection of two further down, and Home gives the move list an
    // album that the photo is not in.
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Home/c.jpg"), photoBytes(3));
    page = loadedComputerPage();
    openAlbum(QStringLiteral("Trip"));

    QMenu *menu = rightClick(page->gridView(), IBSectionIndexSet(0, 0));
    ASSERT_NE(menu, nullptr);
    const QStringList shown = shownTitles(menu);
    EXPECT_TRUE(shown.contains(L("MenuOpen")));
    EXPECT_TRUE(shown.contains(L("Move to album")));
    EXPECT_TRUE(shown.contains(L("Get Info")));
    EXPECT_TRUE(shown.contains(L("Favorite")));
    EXPECT_FALSE(shown.contains(L("RenameAlbum")));
    EXPECT_FALSE(shown.contains(L("Resume")));
    // No phone is connected: nothing to copy across to.
    EXPECT_FALSE(itemTagged(menu, ZVPhotoViewController::MenuTagTransport)->isVisible());
    // The right-click alone has to select the tile, since nothing was selected by hand: Get Info
    // is enabled for exactly one photo.
    EXPECT_TRUE(itemTagged(menu, ZVPhotoViewController::MenuTagGetInfo)->isEnabled());

    QMenu *moveMenu = itemTagged(menu, ZVPhotoViewController::MenuTagMove)->menu();
    // The submenu is never opened on screen here. Emitting the signal by hand runs whatever is
    // connected to it, so the list is up to date before it is read.
    Q_EMIT moveMenu->aboutToShow();
    // The albums are sorted by whether they can be chosen. The photo's own album stays in the list
    // but disabled, so it has to turn up in the second list and not merely be absent from the
    // first.
    QStringList enabled;
    QStringList disabled;
    for (QAction *item : moveMenu->actions())
        (item->isEnabled() ? enabled : disabled) << item->text();
    EXPECT_TRUE(enabled.contains(QStringLiteral("Home")));
    // The photo is in Trip already.
    EXPECT_TRUE(disabled.contains(QStringLiteral("Trip")));
    closeMenu(menu, page->view());

    // Two photos: export counts them; Get Info wants exactly one.
    page->gridView()->selectAll();
    testsupport::runQueuedEvents();
    menu = rightClick(page->gridView(), IBSectionIndexSet(0, 1));
    ASSERT_NE(menu, nullptr);
    // The expected title is built in two steps: the number and the localized word are joined, and
    // the result takes the place of the %@ in the localized pattern.
    const QString twoItems = QStringLiteral("2 %1").arg(L("items"));
    EXPECT_EQ(itemTagged(menu, ZVPhotoViewController::MenuTagExport)->text(),
              L("MenuExport_Items").replace(QStringLiteral("%@"), twoItems));
    EXPECT_FALSE(itemTagged(menu, ZVPhotoViewController::MenuTagGetInfo)->isEnabled());
    closeMenu(menu, page->view());
}

// The path Picture/Trip2/b.jpg begins with the text Picture/Trip. A comparison of bare prefixes
// would take the photo to be in Trip already and disable that album, so the photo under test sits
// in the album with the longer name.
TEST_F(PhotoMenuTest, AnAlbumWhoseNameBeginsAnotherAlbumsNameIsStillOfferedAsAPlaceToMoveTo)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip2/b.jpg"), photoBytes(2));
    page = loadedComputerPage();
    openAlbum(QStringLiteral("Trip2"));

    QMenu *menu = rightClick(page->gridView(), IBSectionIndexSet(0, 0));
    ASSERT_NE(menu, nullptr);
    QMenu *moveMenu = itemTagged(menu, ZVPhotoViewController::MenuTagMove)->menu();
    Q_EMIT moveMenu->aboutToShow();
    QStringList enabled;
    QStringList disabled;
    for (QAction *item : moveMenu->actions())
        (item->isEnabled() ? enabled : disabled) << item->text();
    EXPECT_TRUE(enabled.contains(QStringLiteral("Trip"))) << enabled.join(QLatin1Char(',')).toStdString();
    // The photo's real album must still be recognised, so offering each album without distinction
    // would fail here.
    EXPECT_TRUE(disabled.contains(QStringLiteral("Trip2")));
    closeMenu(menu, page->view());
}

// Works on the album list, where the tiles are albums and not photos, and compares an ordinary
// album with the star album.
TEST_F(PhotoMenuTest, AnAlbumOffersRenameButNoInfoAndASmartAlbumCannotBeMoved)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    // Stars the photo before the page loads, so that the star album has something to hold and is
    // found in the list below.
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(QStringLiteral("Picture/Trip/a.jpg"), 1, 0).isNull());
    page = loadedComputerPage();
    showTab(*page, ZVPhotoViewController::FolderAlbum);

    // On this tab the second number of the index set is the album's place in the list, so it is
    // looked up and not assumed.
    QMenu *menu = rightClick(page->gridView(), IBSectionIndexSet(0, indexOfAlbum(*page, QStringLiteral("Trip"))));
    ASSERT_NE(menu, nullptr);
    QStringList shown = shownTitles(menu);
    EXPECT_TRUE(shown.contains(L("RenameAlbum")));
    EXPECT_TRUE(shown.contains(L("Move to album")));
    EXPECT_FALSE(shown.contains(L("Open With")));
    EXPECT_FALSE(shown.contains(L("Get Info")));
    EXPECT_FALSE(shown.contains(L("Favorite")));
    closeMenu(menu, page->view());

    const qint64 starred = photomenutest::indexOfAlbumAt(*page, ZVImageAlbumVirtualAlbum::starAlbumUniPath());
    // A missing album gives -1, which is no tile to click, so the test stops here.
    ASSERT_GE(starred, 0);
    // Trip is still selected from the first click. Clearing the selection makes the second menu
    // concern the star album alone.
    page->gridView()->deselectAll();
    menu = rightClick(page->gridView(), IBSectionIndexSet(0, starred));
    ASSERT_NE(menu, nullptr);
    shown = shownTitles(menu);
    EXPECT_FALSE(shown.contains(L("Move to album")));
    // A virtual album is not renamed.
    EXPECT_FALSE(shown.contains(L("RenameAlbum")));
    closeMenu(menu, page->view());
}

// Compares the complete list of shown items, so an item that should be hidden in the bin fails the
// test as surely as a missing one.
TEST_F(PhotoMenuTest, InTheRecycleBinOnlyDeleteAndRestoreAreOffered)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    // One photo goes into the bin while b.jpg stays behind, so Trip keeps a photo.
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Trip/a.jpg"));
    page = loadedComputerPage();
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    // The bin may join the list some time after the page has loaded. openAlbumAt looks it up once
    // without waiting, so the wait has to come first.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return photomenutest::indexOfAlbumAt(*page, ZVImageAlbumVirtualAlbum::garbageAlbumUniPath()) >= 0; },
        20000));
    openAlbumAt(ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());

    QMenu *menu = rightClick(page->gridView(), IBSectionIndexSet(0, 0));
    ASSERT_NE(menu, nullptr);
    // The order counts too: delete comes before restore, as in the tag order that ends with 3 and
    // 7.
    EXPECT_EQ(shownTitles(menu), (QStringList{L("MenuDelete"), L("Resume")}));
    closeMenu(menu, page->view());
}

// Takes its readings inside the running sync and judges them afterwards, then checks that the
// buttons come back once the run is over.
TEST_F(PhotoMenuTest, WhileAPhotoSyncRunsEditingIsDisabledInTheMenuAndTheToolbar)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    page = loadedComputerPage();
    openAlbum(QStringLiteral("Trip"));
    page->gridView()->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 0), false);
    testsupport::runQueuedEvents();
    // Shows that the button is enabled with a photo selected and no sync running. Without this, a
    // button that is always disabled would pass the checks made during the run.
    ASSERT_TRUE(page->deleteButton()->isEnabled());

    QMenu *menu = page->rightClickMenu();
    // The flags start as true, the value that fails the checks below, so they have to be
    // overwritten during the run. The list starts empty, which would pass by itself; that is why
    // checked is asserted before it is looked at.
    QStringList enabledDuringRun;
    bool deleteButtonDuringRun = true;
    bool addAlbumButtonDuringRun = true;
    bool clearButtonDuringRun = true;
    qsizetype selectedDuringRun = 0;
    bool checked = false;
    h.connectPhone();
    // The callback can come more than once in a run. The first call takes the readings and later
    // ones return at once.
    h.runTwoWay(false, [&](int) {
        if (checked)
            return;
        checked = true;
        // The start of a run clears the selection; the user picks a photo while it runs.
        page->gridView()->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 0), false);
        // The page's selection handler is called directly, so the page has dealt with the new
        // selection before it is counted and the buttons are read.
        page->collectionViewSelectionDidChange(page->gridView());
        // Recorded to rule out another cause: with nothing selected the delete button could be
        // disabled for that reason and not because of the sync.
        selectedDuringRun = page->selectedViewModelItems().size();
        // The menu is not opened during the run; the signal lets it refresh its items as it would
        // on opening.
        Q_EMIT menu->aboutToShow();
        // Gathers the action names of items that are still enabled, so a failure says which ones.
        // Separators and items without an action name are passed over, and Open and Get Info are
        // exempt because they change nothing.
        for (QAction *item : menu->actions())
            if (!item->isSeparator() && item->isEnabled() && !ZVRightViewController::menuItemAction(item).isEmpty() &&
                ZVRightViewController::menuItemTag(item) != ZVPhotoViewController::MenuTagOpen &&
                ZVRightViewController::menuItemTag(item) != ZVPhotoViewController::MenuTagGetInfo)
                enabledDuringRun << QString::fromLatin1(ZVRightViewController::menuItemAction(item));
        deleteButtonDuringRun = page->deleteButton()->isEnabled();
        addAlbumButtonDuringRun = page->addAlbumButton()->isEnabled();
        clearButtonDuringRun = page->clearButton()->isEnabled();
    });
    ASSERT_TRUE(checked);
    EXPECT_EQ(selectedDuringRun, 1);
    EXPECT_TRUE(enabledDuringRun.isEmpty()) << enabledDuringRun.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(deleteButtonDuringRun);
    EXPECT_FALSE(addAlbumButtonDuringRun);
    EXPECT_FALSE(clearButtonDuringRun);
    ASSERT_TRUE(waitSyncIdle());
    // The running mark goes before the page hears of the end on the main
    // queue: the page's buttons are waited for, with the photo picked again.
    page->gridView()->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 0), false);
    page->collectionViewSelectionDidChange(page->gridView());
    // The delete button is waited for because it changes only when the queued end of the run
    // reaches the page. The other two are read straight after it without a wait of their own.
    EXPECT_TRUE(testsupport::waitFor([&] { return page->deleteButton()->isEnabled(); }, 5000));
    EXPECT_TRUE(page->addAlbumButton()->isEnabled());
    EXPECT_TRUE(page->clearButton()->isEnabled());
}

// Holds on to one action of one open menu while real-time sync is switched on and off, so the item
// itself has to change and not just its state at the next opening.
TEST_F(PhotoMenuTest, TransportToThePhoneFollowsRealTimeSyncGoingOnAndOffAtOnce)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    page = loadedComputerPage();
    // The window hands the computer page the connected phone.
    page->setClient(ZVSyncPhoneDevice::sharedInstance()->client());
    openAlbum(QStringLiteral("Trip"));
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    // The manager is shared by the whole process, so the starting state is checked and not taken
    // for granted. The first expectation on the item depends on it being off.
    ASSERT_FALSE(manager->isRealTimeSyncWithItem(SyncHarness::item()));
    QMenu *menu = rightClick(page->gridView(), IBSectionIndexSet(0, 0));
    ASSERT_NE(menu, nullptr);
    QAction *transport = itemTagged(menu, ZVPhotoViewController::MenuTagTransport);
    ASSERT_NE(transport, nullptr);
    ASSERT_TRUE(transport->isVisible());
    EXPECT_TRUE(transport->isEnabled()) << "real-time sync is off: the user may send the photos";

    // Turned on (as a sync does once it runs in real time): the open menu follows.
    manager->updateCachedRealTimeSyncWithItemEnable(SyncHarness::item(), true);
    // Enabling is waited for rather than read at once, as the change need not reach the menu
    // within the call.
    EXPECT_TRUE(testsupport::waitFor([&] { return !transport->isEnabled(); }));

    // Turned off as the sync settings do: enabled again, without reopening the menu.
    bool switched = false;
    manager->updateRealTimeSyncWithItemEnableCompletion(SyncHarness::item(), false,
                                                        [&](bool, const platform::Error &) { switched = true; });
    // The completion sets a local variable through a reference, so the test waits for it before
    // going on to read the new state.
    ASSERT_TRUE(testsupport::waitFor([&] { return switched; }, 20000));
    EXPECT_FALSE(manager->isRealTimeSyncWithItem(SyncHarness::item()));
    EXPECT_TRUE(testsupport::waitFor([&] { return transport->isEnabled(); }));
    // Being enabled is not enough: the item must still carry its action after being switched off
    // and on.
    EXPECT_EQ(ZVRightViewController::menuItemAction(transport), QByteArray("syncMenuAction"));
    closeMenu(menu, page->view());

    // Opened again, the menu shows the same.
    menu = rightClick(page->gridView(), IBSectionIndexSet(0, 0));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(itemTagged(menu, ZVPhotoViewController::MenuTagTransport)->isEnabled());
    closeMenu(menu, page->view());
}

// The row of the information window's panel, or "<no row>".
QString infoRow(ZVPhotoInfoWindowController *info, const char *key)
{
    // The lookup gives an optional value, so a row that is absent can be told from one that is
    // there with empty text.
    return info->infoContentView()->valueForKey(QString::fromLatin1(key)).value_or(QStringLiteral("<no row>"));
}

// Opens the information for one photo and then the other. The second round finds the window
// already there and has to fill it with the new photo.
TEST_F(PhotoMenuTest, GetInfoShowsTheInformationWindowForTheFirstSelectedPhotoAndReusesIt)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    page = loadedComputerPage();
    openAlbum(QStringLiteral("Trip"));
    EXPECT_EQ(page->infoWindowController(), nullptr) << "made on first use";

    QStringList names;
    for (qint64 index : {0, 1}) {
        page->gridView()->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, index), false);
        testsupport::runQueuedEvents();
        // Asking for value(0) gives null on an empty selection, so the assertion below reports it
        // where taking the first element would crash.
        const ZVViewModelPtr chosen = page->selectedViewModelItems().value(0);
        ASSERT_NE(chosen, nullptr);
        names << QFileInfo(chosen->zvfile()->uniPath()).fileName();
        // The action is called directly with no sending item; the page works from its selection.
        page->getInfoMenuAction(nullptr);
        ZVPhotoInfoWindowController *info = page->infoWindowController();
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->window()->isVisible());
        // Centred over the page's window, not at the screen's corner.
        const QPoint over = page->view()->window()->geometry().center();
        const QPoint at = info->window()->geometry().center();
        // Allows a few pixels for rounding when the centres are computed. The distances in x and y
        // are added: 1 and 2 make 3 and pass, 3 and 2 make 5 and fail.
        EXPECT_LE((at - over).manhattanLength(), 4)
            << "info centred at " << at.x() << "," << at.y() << ", its window at " << over.x() << "," << over.y();
        EXPECT_EQ(info->window()->windowTitle(), names.last());
        EXPECT_EQ(infoRow(info, "Info Name:"), names.last());
        EXPECT_EQ(infoRow(info, "Info Path:"), QStringLiteral("<no row>")) << "a computer photo has no phone folder";
        EXPECT_EQ(infoRow(info, "Info Kind:"), QStringLiteral("JPEG image"));
        // The expected size comes from the file on disk, formatted by the panel's own function, so
        // the check concerns the number and not the way it is written.
        EXPECT_EQ(infoRow(info, "Info FileSize:"),
                  ZVPhotoInfoPopverContentView::byteSizeText(QFileInfo(chosen->zvfile()->localAbsPath()).size()));
        // Not the page's general popover.
        EXPECT_EQ(page->popover(), nullptr);
    }
    // The two photos must have different names, or the title checks of the second round would also
    // pass with the first photo's details still in the window.
    EXPECT_NE(names.first(), names.last());
    // A QPointer turns null when its object is destroyed. A raw pointer could match by chance if a
    // new controller were made at the same address.
    QPointer<ZVPhotoInfoWindowController> kept = page->infoWindowController();
    page->getInfoMenuAction(nullptr);
    EXPECT_EQ(page->infoWindowController(), kept.data()) << "one window, reused";
}

// Does the same on the phone page, where the photo's path is one on the phone and the size has to
// come from a copy.
TEST(PhotoPhoneMenuTest, GetInfoOnThePhoneReadsItsCopyAndNamesItsFolderOnThePhone)
{
    photogridtest::PhonePageFixture f({{QStringLiteral("Pictures/Trip"), 2}});
    f.chooseTab(ZVPhotoViewController::FolderAll);
    f.grid()->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 0), false);
    testsupport::runQueuedEvents();
    const ZVViewModelPtr chosen = f.page->selectedViewModelItems().value(0);
    ASSERT_NE(chosen, nullptr);
    f.page->getInfoMenuAction(nullptr);
    // Unlike on the computer page, the window is waited for. The controller may not exist yet, so
    // it is tested for null before its window is asked for.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return f.page->infoWindowController() && f.page->infoWindowController()->window()->isVisible(); },
        20000));
    ZVPhotoInfoWindowController *info = f.page->infoWindowController();
    const QString name = QFileInfo(chosen->path()).fileName();
    EXPECT_EQ(info->window()->windowTitle(), name);
    EXPECT_EQ(infoRow(info, "Info Name:"), name);
    // The row holds the folder without the file name, and it is the row that the computer page
    // leaves out.
    EXPECT_EQ(infoRow(info, "Info Path:"), QFileInfo(chosen->path()).path());
    // A size of zero bytes would mean that nothing was read from the copy.
    EXPECT_NE(infoRow(info, "Info FileSize:"), ZVPhotoInfoPopverContentView::byteSizeText(0))
        << "read from the copy on this computer";
    // The text uses the multiplication sign, not the letter x.
    EXPECT_EQ(infoRow(info, "Info Dimensions:"), QStringLiteral("64 × 48"));
    EXPECT_EQ(f.page->popover(), nullptr);
}

// Opens a photo of an album on the phone page and checks that the items for changing the
// computer's library stay hidden.
TEST(PhotoPhoneMenuTest, ThePhonePageNeverOffersMoveRenameRestoreStarOrInfo)
{
    photogridtest::PhonePageFixture f({{QStringLiteral("Pictures/Trip"), 3}});
    // The album tab, then the album, as the user opens it.
    f.chooseTab(ZVPhotoViewController::FolderAlbum);
    ASSERT_NE(f.album(QStringLiteral("Trip")), nullptr);
    f.page->doubleClickItem(f.album(QStringLiteral("Trip")));
    testsupport::runQueuedEvents();

    QMenu *menu = rightClick(f.grid(), IBSectionIndexSet(0, 0));
    ASSERT_NE(menu, nullptr);
    const QStringList shown = shownTitles(menu);
    EXPECT_TRUE(shown.contains(L("MenuOpen")));
    // Both titles of the star item are tried, so it cannot slip through as the opposite one.
    for (const char *key : {"Move to album", "RenameAlbum", "Resume", "Favorite", "UnFavorite", "Get Info"})
        EXPECT_FALSE(shown.contains(L(key))) << key;
    // The phone is connected and automatic sync is off: copying to the computer is offered.
    QAction *transport = itemTagged(menu, ZVPhotoViewController::MenuTagTransport);
    ASSERT_NE(transport, nullptr);
    EXPECT_TRUE(transport->isVisible());
    // The same pattern as for sending to the phone is filled with the name of the computer's
    // application, since here the photos go the other way.
    EXPECT_EQ(transport->text(), L("TransportPhotoToPhone %@").replace(QStringLiteral("%@"), L("Zorvia File Manager")));
    // A plain close is enough, as no further right-click follows that would need the window active
    // again.
    menu->close();
}

} // namespace
