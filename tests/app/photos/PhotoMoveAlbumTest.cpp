// Moving photos between albums of the computer library over the real library
// and a simulated phone: the albums offered, a move chosen in the context
// menu's "Move to album" submenu and one chosen in the preview's, each
// keeping the photo's star and rotation on disk, in the library's records
// and, with real-time sync on, on the phone.

#include "app/photos/PhotoMenuTestSupport.h"

#include "Categories/NSString+Path.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "platform/Localization.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace {

using namespace photosynctest;
using syncharness::SyncHarness;

// Keeps the order of the albums, so comparing two results with == also checks that both lists come
// in the same order.
QStringList displayNames(const ZVViewModelList &albums)
{
    QStringList names;
    for (const ZVViewModelPtr &album : albums)
        names << album->displayname();
    return names;
}

// Matches the whole text of an item and returns the first hit, or null when no item has that
// title. Callers assert the result before triggering it.
QAction *itemTitled(QMenu *menu, const QString &title)
{
    for (QAction *item : menu->actions())
        if (item->text() == title)
            return item;
    return nullptr;
}

class PhotoMoveAlbumTest : public photomenutest::ComputerPageTest
{
protected:
    // Only fits a photo written with photoBytes(1) and given star 1 and rotation 90 beforehand. It
    // checks both ends of the move: file and record gone from the old path, the same bytes and
    // values at the new one.
    void expectKeptAt(const QString &from, const QString &to)
    {
        EXPECT_TRUE(SyncHarness::inLibrary(from).isEmpty()) << from.toStdString();
        EXPECT_EQ(SyncHarness::inLibrary(to), photoBytes(1)) << to.toStdString();
        EXPECT_EQ(SyncHarness::libraryMetaData(from), nullptr) << from.toStdString();
        const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(to);
        // A failed ASSERT returns from this helper only. The test that called it carries on with
        // its next line.
        ASSERT_NE(row, nullptr) << to.toStdString();
        EXPECT_EQ(row->starred(), 1);
        EXPECT_EQ(row->rotation(), 90u);
    }
};

TEST_F(PhotoMoveAlbumTest, TheCameraAlbumIsOfferedAndTheSmartAlbumsAndTheBinNeverAre)
{
    // One photo for each kind of album: a.jpg stays plain, b.jpg gets a star and c.jpg goes to the
    // bin. Home keeps b.jpg, so it remains a folder album that can be offered.
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Home/b.jpg"), photoBytes(2));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Home/c.jpg"), photoBytes(3));
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(QStringLiteral("Picture/Home/b.jpg"), 1, 0).isNull());
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Home/c.jpg"));
    page = loadedComputerPage();
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    // Both smart albums have to be in the page's list first. Without them, their absence from the
    // destinations would prove nothing.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return photomenutest::indexOfAlbumAt(*page, ZVImageAlbumVirtualAlbum::garbageAlbumUniPath()) >= 0; },
        20000));
    ASSERT_GE(photomenutest::indexOfAlbumAt(*page, ZVImageAlbumVirtualAlbum::starAlbumUniPath()), 0);

    const ZVViewModelList destinations = page->moveDestinationAlbums();
    const QStringList offered = displayNames(destinations);
    EXPECT_TRUE(offered.contains(QStringLiteral("Trip")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Home")));
    // The list shows the bin and the starred album under their own names; they are told by uniPath.
    for (const ZVViewModelPtr &album : destinations)
        for (const QString &never :
             {ZVImageAlbumVirtualAlbum::starAlbumUniPath(), ZVImageAlbumVirtualAlbum::garbageAlbumUniPath()})
            EXPECT_FALSE(NSStringPath::isSamePath(album->zvfile()->uniPath(), never))
                << album->displayname().toStdString();
    // The camera album is offered even though no folder of the list is it.
    if (const ZVPhotoAlbumViewModelPtr camera = page->pmodelAlbums()->cameraAlbum()) {
        // The check is skipped when the page has no camera album.
        EXPECT_TRUE(page->moveDestinationAlbums().contains(ZVViewModelPtr(camera)));
    }
    // The preview asks the same question and is refused inside a smart album.
    EXPECT_EQ(displayNames(page->photoPreviewControllerCanMovedDestinationAlbums(nullptr).value_or(ZVViewModelList())),
              offered);
    openAlbumAt(ZVImageAlbumVirtualAlbum::starAlbumUniPath());
    // The answer has to be an explicit false. An empty optional does not compare equal to one that
    // holds false, so "no answer" would fail here.
    EXPECT_EQ(page->photoPreviewControllerShouldHandleMove(nullptr), std::optional<bool>(false));
}

TEST_F(PhotoMoveAlbumTest, AMoveFromTheMenuKeepsStarAndRotationInTheLibraryAndOnThePhone)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Home/b.jpg"), photoBytes(2));
    // The star and rotation are recorded before the first run, so the phone has the photo with its
    // values before the move begins.
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(QStringLiteral("Picture/Trip/a.jpg"), 1, 90).isNull());
    // Real-time sync on, both sides alike.
    ASSERT_TRUE(h.runTwoWay(true).ended);
    // Shows that the phone knows the photo under Trip, so a record found later under Home is the
    // outcome of the move.
    ASSERT_NE(h.phoneMetaData(QStringLiteral("Picture/Trip/a.jpg")), nullptr);
    page = loadedComputerPage();
    openAlbum(QStringLiteral("Trip"));
    // Section 0, item 0 is the only photo in Trip. Passing false replaces any earlier selection
    // instead of adding to it.
    page->gridView()->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, 0), false);
    testsupport::runQueuedEvents();

    QMenu *menu = page->rightClickMenu();
    // The menu is never popped up in the test, so the signal Qt sends just before showing a menu
    // is emitted by hand. The same is done for the submenu before its items are looked up.
    Q_EMIT menu->aboutToShow();
    QMenu *moveMenu = nullptr;
    for (QAction *item : menu->actions())
        if (ZVRightViewController::menuItemTag(item) == ZVPhotoViewController::MenuTagMove)
            moveMenu = item->menu();
    ASSERT_NE(moveMenu, nullptr);
    Q_EMIT moveMenu->aboutToShow();
    QAction *home = itemTitled(moveMenu, QStringLiteral("Home"));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->isEnabled());
    // The spy has to exist before the trigger, or a signal sent during the trigger itself would be
    // missed.
    QSignalSpy moved(page.get(), &ZVPhotoViewController::photosMoved);
    home->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return moved.count() == 1; }, 20000));
    // The page's signal says nothing about the phone, so the record there gets its own, longer
    // wait. The idle wait that follows lets the run finish before the old path is checked.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return h.phoneMetaData(QStringLiteral("Picture/Home/a.jpg")) != nullptr; }, 30000));
    ASSERT_TRUE(waitSyncIdle());

    expectKeptAt(QStringLiteral("Picture/Trip/a.jpg"), QStringLiteral("Picture/Home/a.jpg"));
    const ZVSyncFileMetaDataPtr onPhone = h.phoneMetaData(QStringLiteral("Picture/Home/a.jpg"));
    EXPECT_EQ(onPhone->starred(), 1);
    EXPECT_EQ(onPhone->rotation(), 90u);
    // Joining all phone paths into one string lets a single search rule out the old copy in
    // whatever folder form the phone lists it.
    EXPECT_FALSE(h.phoneFiles().join(QLatin1Char(' ')).contains(QStringLiteral("Trip/a.jpg")));
    // The page's models moved the photo too.
    EXPECT_EQ(albumNamed(*page, QStringLiteral("Home"))->itemlist().size(), 2);
}

TEST_F(PhotoMoveAlbumTest, AMoveFromThePreviewKeepsStarAndRotationAndShowsThePreviousPhoto)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Home/c.jpg"), photoBytes(3));
    page = loadedComputerPage();
    openAlbum(QStringLiteral("Trip"));
    // This model is held across the move, and the last check reads its size again to see that the
    // photo left it.
    const ZVPhotoAlbumViewModelPtr trip = page->currentAlbumModel();
    ASSERT_EQ(trip->itemlist().size(), 2);
    // The second photo of the album carries the star and the rotation.
    const ZVViewModelPtr second = trip->itemlist().at(1);
    // The album's order is not assumed. The path is built from whichever file comes second: if
    // that is b.jpg, it becomes Picture/Trip/b.jpg.
    const QString relative = QStringLiteral("Picture/Trip/") + QFileInfo(second->zvfile()->uniPath()).fileName();
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(relative, 1, 90).isNull());
    const ZVViewModelPtr first = trip->itemlist().at(0);

    page->inAppPreviewItemWithTitle(second, page->previewTitleForItem(second));
    ZVPhotoPreviewController *preview = page->photoPreviewController();
    ASSERT_NE(preview, nullptr);
    // The page must be the preview's delegate, because the preview puts its questions about moving
    // to it.
    ASSERT_EQ(preview->delegate(), static_cast<ZVPhotoPreviewControllerDelegate *>(page.get()));
    QMenu *menu = preview->getRightMenu();
    QMenu *moveMenu = nullptr;
    // The submenu is recognised by being there, not by a tag. If several items had one, the last
    // would be taken.
    for (QAction *item : menu->actions())
        if (item->menu())
            moveMenu = item->menu();
    ASSERT_NE(moveMenu, nullptr);
    Q_EMIT moveMenu->aboutToShow();
    QAction *home = itemTitled(moveMenu, QStringLiteral("Home"));
    ASSERT_NE(home, nullptr);
    home->trigger();

    const QString moved = QStringLiteral("Picture/Home/") + QFileInfo(relative).fileName();
    ASSERT_TRUE(testsupport::waitFor([&] { return !SyncHarness::inLibrary(moved).isEmpty(); }, 20000));
    // The file can reach its new folder before the preview changes, so the two are awaited
    // separately. With the second photo gone, the preview should fall back to the first.
    ASSERT_TRUE(testsupport::waitFor([&] { return preview->item() == first; }, 20000));
    testsupport::runQueuedEvents();
    EXPECT_TRUE(SyncHarness::inLibrary(relative).isEmpty());
    EXPECT_EQ(SyncHarness::libraryMetaData(relative), nullptr);
    // expectKeptAt is no help here: it expects the bytes of photoBytes(1), while the moved photo
    // may be b.jpg, written with photoBytes(2). Only the record's values are compared.
    const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(moved);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->starred(), 1);
    EXPECT_EQ(row->rotation(), 90u);
    EXPECT_EQ(trip->itemlist().size(), 1);
}

} // namespace
