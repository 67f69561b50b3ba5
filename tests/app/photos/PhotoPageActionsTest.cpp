// Actions on the computer page's photos over the real library and a
// simulated phone: starring and unstarring reaching the phone through
// real-time sync (through the member the star key calls by name) and the
// star album following; restoring photos from the recycle bin; and copying
// the selected albums across, which names every photo of both albums.

#include "app/photos/LocalPhotoLibraryTestSupport.h"
#include "app/photos/PhotoPageSyncTestSupport.h"
#include "app/support/PageDoubles.h"

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QMetaObject>

namespace {

using namespace photosynctest;
using syncharness::SyncHarness;

class PhotoPageActionsTest : public ComputerPageTest
{
protected:
    // Compares the file name alone, within one album. Null means either that the page has no such
    // album or that the album has no such photo.
    ZVViewModelPtr photoNamed(const QString &album, const QString &name) const
    {
        const ZVPhotoAlbumViewModelPtr model = albumNamed(*page, album);
        if (!model)
            return nullptr;
        for (const ZVViewModelPtr &photo : model->itemlist())
            if (QFileInfo(photo->zvfile()->uniPath()).fileName() == name)
                return photo;
        return nullptr;
    }

    // Shows the recycle bin as read from the provider and opens it in the grid.
    ZVPhotoAlbumViewModelPtr openBin()
    {
        // The cast gives null when the page runs on another kind of provider. ASSERT macros cannot
        // be used in a function that returns a value, so each failure is recorded with EXPECT and
        // then answered with null.
        auto *provider = qobject_cast<ZVPhotoLocalDataProvider *>(page->dataProvider());
        EXPECT_NE(provider, nullptr);
        if (!provider)
            return nullptr;
        // The bin is fetched afresh from the provider and turned into an album model here, so the
        // result does not depend on what the page had already loaded.
        const ZVPhotoAlbumViewModelPtr bin =
            page->pmodelAlbums()->getGarbageAlbumWithPhotoLibraryData(localphototest::fetchBin(*provider).library);
        EXPECT_NE(bin, nullptr);
        if (!bin)
            return nullptr;
        // The album joins the page's list before it is double-clicked, and the queued events are
        // run before the page is asked which album is open.
        page->pmodelAlbums()->addAlbum(bin);
        page->doubleClickItem(bin);
        testsupport::runQueuedEvents();
        EXPECT_EQ(page->currentAlbumModel(), bin);
        return bin;
    }

    // Selects every photo of the open bin and restores them as the menu
    // item does; answers how many came back, -1 when the restore never ended.
    int restoreAllOf(const ZVPhotoAlbumViewModelPtr &bin)
    {
        // The grid selects by index pair, so each photo is translated first. A photo without a
        // pair is left out, and the selection is compared with the number of pairs, not with the
        // size of the bin.
        QList<IBSectionIndexSet> pairs;
        for (const ZVViewModelPtr &photo : bin->itemlist())
            if (const std::optional<IBSectionIndexSet> pair = bin->indexSetForItem(photo))
                pairs << *pair;
        page->gridView()->selectItemWithIndexSets(pairs);
        EXPECT_EQ(page->selectedViewModelItems().size(), pairs.size());
        // Starts at -1 because 0 is a possible answer: a restore that ended with nothing brought
        // back. The wait below therefore tests for zero or more.
        int restored = -1;
        QObject::connect(page.get(), &ZVPhotoViewController::resumeFinished, page.get(), [&](int n) { restored = n; });
        page->resumeMenuAction(nullptr);
        if (!testsupport::waitFor([&] { return restored >= 0; }, 20000))
            return -1;
        testsupport::runQueuedEvents();
        return restored;
    }
    // Stars or unstars as the star key does: by the member's name.
    void star(bool favorite, const ZVViewModelList &items)
    {
        bool finished = false;
        QObject::connect(page.get(), &ZVPhotoViewController::favoriteFinished, page.get(), [&] { finished = true; });
        // The member is looked up by name at run time. If its name or argument types change, this
        // still compiles, but invokeMethod returns false and the assertion fails. The direct
        // connection runs the member inside this call.
        ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "favoriteTypeActionWithFavoriteForItems",
                                              Qt::DirectConnection, Q_ARG(bool, favorite),
                                              Q_ARG(ZVViewModelList, items)));
        ASSERT_TRUE(testsupport::waitFor([&] { return finished; }, 20000));
        // The finished signal covers the page's own work. Waiting for the sync as well lets
        // callers read the phone's records as soon as this helper returns.
        ASSERT_TRUE(waitSyncIdle());
    }
};

TEST_F(PhotoPageActionsTest, StarAndUnstarReachThePhoneAndTheStarAlbumFollows)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    // Turns real-time sync on and puts both photos on the phone, so the only thing left to travel
    // later is the star.
    ASSERT_TRUE(h.runTwoWay(true).ended);
    ASSERT_EQ(h.phoneFiles().size(), 2);
    page = loadedComputerPage();
    const ZVViewModelPtr a = photoNamed(QStringLiteral("Trip"), QStringLiteral("a.jpg"));
    ASSERT_NE(a, nullptr);
    const ZVPhotoAlbumViewModelPtr starAlbum = page->pmodelAlbums()->starAlbum();
    // Asks whether the star album is in the page's list, not whether the model exists. The model
    // is obtained here before anything is starred and is used again after both changes.
    const auto listed = [&] { return page->pmodelAlbums()->indexForItem(starAlbum) >= 0; };

    star(true, {a});
    const ZVSyncFileMetaDataPtr onPhone = h.phoneMetaData(QStringLiteral("Picture/Trip/a.jpg"));
    ASSERT_NE(onPhone, nullptr);
    EXPECT_EQ(onPhone->starred(), 1);
    EXPECT_EQ(SyncHarness::libraryMetaData(QStringLiteral("Picture/Trip/a.jpg"))->starred(), 1);
    EXPECT_TRUE(listed());
    // Only a.jpg was starred; b.jpg lies in the same folder album and must not be drawn in.
    EXPECT_EQ(starAlbum->itemlist().size(), 1);

    star(false, {a});
    EXPECT_EQ(h.phoneMetaData(QStringLiteral("Picture/Trip/a.jpg"))->starred(), 0);
    EXPECT_EQ(SyncHarness::libraryMetaData(QStringLiteral("Picture/Trip/a.jpg"))->starred(), 0);
    // The last starred photo unstarred: no star album is left.
    EXPECT_FALSE(listed());
}

// Hands the album itself to the star action in place of photos, and expects a record with a star
// for each photo inside. No two-way run comes first, so the phone stays empty.
TEST_F(PhotoPageActionsTest, StarringAnAlbumStarsEachOfItsPhotosWithoutRealTimeSyncLocally)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    page = loadedComputerPage();
    const ZVPhotoAlbumViewModelPtr trip = albumNamed(*page, QStringLiteral("Trip"));
    ASSERT_NE(trip, nullptr);
    star(true, {trip});
    for (const char *name : {"Picture/Trip/a.jpg", "Picture/Trip/b.jpg"}) {
        const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->starred(), 1) << name;
    }
    // Nothing went to the phone: real-time sync is off.
    EXPECT_TRUE(h.phoneFiles().isEmpty());
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    // The album has to be the selected item, since the next line asks about the first item of the
    // selection. Here that is an album whose two photos are both starred.
    ASSERT_NE(selectAlbum(*page, QStringLiteral("Trip")), nullptr);
    EXPECT_TRUE(page->isFirstItemStar());
}

TEST_F(PhotoPageActionsTest, RestoringFromTheBinPutsThePhotosBackInTheirAlbum)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Trip/a.jpg"));
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Trip/b.jpg"));
    // Both photos must be in the bin before the page is built and the bin is read.
    ASSERT_EQ(SyncHarness::binFiles().size(), 2);
    page = loadedComputerPage();
    // The window's progress panel, where the restore shows its progress.
    pagedouble::RecordingStatus status;
    // The status object is local to the test, while the page belongs to the fixture and outlives
    // it. That is why the pointer is set back to null once the restore has ended.
    page->setZvUIStatusObj(&status);
    const ZVPhotoAlbumViewModelPtr bin = openBin();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(bin->itemlist().size(), 2);

    QStringList announced;
    QObject observer;
    // Registered before the restore starts, so that no announcement is missed. The files are
    // gathered across all notifications, whether they come in one or in several.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("ZVPhotoLocalDataProviderImportSuccessNotification"), nullptr,
        [&](const platform::Notification &note) {
            for (const ZVSyncFilePtr &file :
                 note.userInfo.value(QStringLiteral("ZVPhotoLocalDataProviderRelatedFilesUserInfoKey"))
                     .value<ZVSyncFileList>())
                announced << file->uniPath();
        });
    const int restored = restoreAllOf(bin);
    page->setZvUIStatusObj(nullptr);

    EXPECT_EQ(restored, 2);
    ASSERT_FALSE(status.begins().isEmpty());
    EXPECT_EQ(status.begins().first().title, platform::L(QStringLiteral("Reverting...")));
    ASSERT_FALSE(status.updates().isEmpty());
    // Progress is counted in percent by photo: after the first of two, 1 / 2 * 100 gives 50.
    EXPECT_DOUBLE_EQ(status.updates().first().value, 50.0);
    EXPECT_GE(status.ends(), 1);
    // On disk the album path is folded into one folder name, so Picture/Trip appears as
    // Picture___Trip. The announced paths further down keep the slash.
    EXPECT_EQ(SyncHarness::libraryFiles(), (QStringList{QStringLiteral("ROOT__DIR/Picture___Trip/a.jpg"),
                                                        QStringLiteral("ROOT__DIR/Picture___Trip/b.jpg")}));
    EXPECT_TRUE(SyncHarness::binFiles().isEmpty());
    // Sorted so that the comparison does not depend on the order in which the photos were
    // restored.
    announced.sort();
    EXPECT_EQ(announced, (QStringList{QStringLiteral("/ROOT__DIR/Picture/Trip/a.jpg"),
                                      QStringLiteral("/ROOT__DIR/Picture/Trip/b.jpg")}));
}

TEST_F(PhotoPageActionsTest, APhotoWhoseNameIsTakenComesBackUnderAFreeNameAndLeavesTheBin)
{
    // The two photos get different bytes, because after the restore only the content can tell
    // which of them kept the name.
    const QByteArray old = photoBytes(1);
    const QByteArray current = photoBytes(2);
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), old);
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Trip/a.jpg"));
    // A new photo took the name meanwhile.
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), current);
    page = loadedComputerPage();
    pagedouble::RecordingStatus status;
    page->setZvUIStatusObj(&status);
    const ZVPhotoAlbumViewModelPtr bin = openBin();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(bin->itemlist().size(), 1);

    // A name clash still counts as a restored photo, so the answer is 1 and not 0.
    EXPECT_EQ(restoreAllOf(bin), 1);
    page->setZvUIStatusObj(nullptr);

    // The photo that holds the name is untouched; the restored one sits beside it.
    EXPECT_EQ(SyncHarness::libraryFiles(), (QStringList{QStringLiteral("ROOT__DIR/Picture___Trip/a 2.jpg"),
                                                        QStringLiteral("ROOT__DIR/Picture___Trip/a.jpg")}));
    // The names alone would also fit if the two photos had been swapped, so the bytes are
    // compared: the newer photo still holds a.jpg and the restored one is "a 2.jpg".
    EXPECT_EQ(testsupport::readFile(SyncHarness::libraryFile(QStringLiteral("Picture/Trip/a.jpg"))), current);
    EXPECT_EQ(testsupport::readFile(SyncHarness::libraryFile(QStringLiteral("Picture/Trip/a 2.jpg"))), old);
    // Nothing is left in the bin, on disk or on the page.
    EXPECT_TRUE(SyncHarness::binFiles().isEmpty());
    // This is the same model that was opened before the restore, so the page must have taken the
    // photo out of it.
    EXPECT_TRUE(bin->itemlist().isEmpty());
    EXPECT_TRUE(testsupport::waitFor([&] {
        // The album is looked up again on each try, so the check still works if the page replaces
        // its model meanwhile. Two photos are expected: the current one and the restored one.
        const ZVPhotoAlbumViewModelPtr trip = albumNamed(*page, QStringLiteral("Trip"));
        return trip && trip->itemlist().size() == 2;
    }));
}

// The names of the photos the page's recycle-bin album shows; none when the
// album list does not show the bin.
QStringList binTiles(const ZVPhotoViewController &page)
{
    QStringList names;
    const ZVPhotoAlbumsViewModelPtr albums = page.pmodelAlbums();
    const ZVPhotoAlbumViewModelPtr bin = albums ? albums->garbageAlbum() : nullptr;
    // A bin model may exist without being in the album list. Its photos count only when the list
    // shows it, which is why an emptied bin and an unlisted one both give an empty result.
    if (!bin || albums->indexForItem(bin) < 0)
        return names;
    for (const ZVViewModelPtr &photo : bin->itemlist())
        names << QFileInfo(photo->zvfile()->uniPath()).fileName();
    names.sort();
    return names;
}

// Nothing here calls the page after it has loaded. The library and the bin are changed directly,
// and the page has to pick up both changes by itself.
TEST_F(PhotoPageActionsTest, TheBinAlbumFollowsPhotosComingInAndLeavingForGood)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    page = loadedComputerPage();
    // The bin starts out empty, so the tile seen next can only come from the deletion below.
    ASSERT_TRUE(binTiles(*page).isEmpty());

    // A sync removes a photo the phone no longer has: into the bin it goes.
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Trip/a.jpg"));
    EXPECT_TRUE(testsupport::waitFor([&] { return binTiles(*page) == QStringList{QStringLiteral("a.jpg")}; }, 20000))
        << binTiles(*page).join(QLatin1Char(' ')).toStdString();

    // Emptied from the bin for good: its tile goes, and the empty bin with it.
    const ZVSyncFilePtr binned =
        ZVSyncFile::localFileWithLocalAbsPath(SyncHarness::binFile(QStringLiteral("Picture/Trip/a.jpg")));
    ASSERT_NE(binned, nullptr);
    bool removed = false;
    // The failure callback does nothing, so a deletion that fails shows up as the wait below
    // running out after 20 seconds.
    SyncHarness::bin()->deleteFileWithFileSuccessFailure(
        binned, [&](const ZVSyncFilePtr &) { removed = true; }, [](const platform::Error &) {});
    ASSERT_TRUE(testsupport::waitFor([&] { return removed; }, 20000));
    EXPECT_TRUE(testsupport::waitFor([&] { return binTiles(*page).isEmpty(); }, 20000))
        << binTiles(*page).join(QLatin1Char(' ')).toStdString();
}

TEST_F(PhotoPageActionsTest, ARestoreElsewhereReloadsTheComputerPage)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    SyncHarness::deleteInLibrary(QStringLiteral("Picture/Trip/a.jpg"));
    page = loadedComputerPage();
    // Looks the album up on each call, since a reload may bring a new model. It answers 0 when the
    // page has no Trip album.
    const auto tripPhotos = [&] {
        const ZVPhotoAlbumViewModelPtr trip = albumNamed(*page, QStringLiteral("Trip"));
        return trip ? trip->itemlist().size() : 0;
    };
    // Only b.jpg is left in Trip; a.jpg is already in the bin when the page loads.
    ASSERT_EQ(tripPhotos(), 1);
    int resumed = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("ZVPhotoResumeFromGarbage"),
                                                              nullptr,
                                                              [&](const platform::Notification &) { ++resumed; });

    // Another provider over the same library restores the photo.
    ZVPhotoLocalDataProvider other;
    // The bin is fetched into this provider before its stored garbage files are read on the next
    // line. Exactly one is expected, a.jpg.
    localphototest::fetchBin(other);
    const QList<ZVSyncFilePtr> inBin = other.activeStoredGarbageFiles().values();
    ASSERT_EQ(inBin.size(), 1);
    bool done = false;
    other.resumeGarbageFilesCompletion(inBin, [&](const QList<ZVSyncFilePtr> &) { done = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }, 20000));
    // Checked without a further wait: the notification has to be out by the time the completion
    // has been called, and only once. The page's reload takes longer and is awaited on the next
    // line, where b.jpg and the restored a.jpg make 2.
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(testsupport::waitFor([&] { return tripPhotos() == 2; }, 20000)) << "the page loaded the library again";
}

TEST_F(PhotoPageActionsTest, CopyingTwoAlbumsAcrossNamesEveryPhotoOfBoth)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Family/c.jpg"), photoBytes(3));
    page = loadedComputerPage();
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    const qint64 trip = indexOfAlbum(*page, QStringLiteral("Trip"));
    const qint64 family = indexOfAlbum(*page, QStringLiteral("Family"));
    // An album that is not found gives a negative index, so both are checked before they are used
    // to build the selection.
    ASSERT_GE(trip, 0);
    ASSERT_GE(family, 0);
    page->gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, trip), IBSectionIndexSet(0, family)});

    QStringList posted;
    // Counted apart from the names, because one notification has to carry the photos of both
    // albums. One per album would give the same names but a count of 2.
    int notes = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("ZVPhotoImportFromLocalPhoto"), nullptr, [&](const platform::Notification &note) {
            ++notes;
            for (const QVariant &path : note.userInfo.value(QStringLiteral("filePaths")).toList())
                posted << QFileInfo(path.toString()).fileName();
        });
    // No wait follows, so the notification has to be posted before this call returns.
    page->syncMenuAction(nullptr);
    // Sorted because the order of the two albums in the notification is not part of what is
    // tested. Trip gives two names and Family one, three in all.
    posted.sort();
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(posted, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
}

} // namespace
