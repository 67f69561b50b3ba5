// Album editing on the computer page, over the real library of the test's
// HOME and a simulated phone: a new album (its folder and mark file, " 2"
// for the second, its name opened for editing), the rename of an album (the
// folder on disk and the paths in memory agree, the star and rotation
// records move with the photos whether real-time sync is on or off, names
// that are refused), and with real-time sync on the phone following a rename
// and a delete of an album.

#include "app/photos/PhotoPageSyncTestSupport.h"

#include "Categories/NSString+Path.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace photosynctest;
using syncharness::SyncHarness;

// Works on three members of the base fixture: page, the computer page under test; prompter, which
// records the alerts; and h, the harness with the simulated phone. Each test fills the library
// first and loads the page afterwards, then compares the page's models with what lies on disk.
class PhotoAlbumEditTest : public ComputerPageTest
{
protected:
    // The library's folder of photos (where "ROOT__DIR" lies).
    static QString libraryDir() { return SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(1); }
    // Takes the name as it stands on disk, where the album Picture/Trip is the single folder
    // "Picture___Trip". The name is simply appended, so a path below the folder, such as
    // "Picture___Trip/a.jpg", works too.
    static QString folderOf(const QString &name) { return libraryDir() + QStringLiteral("/ROOT__DIR/") + name; }

    // Call it once the library holds its photos. It returns void because the ASSERT macros inside
    // leave the function with a bare return.
    void openAlbumTab()
    {
        page = loadedComputerPage();
        ASSERT_TRUE(page);
        showTab(*page, ZVPhotoViewController::FolderAlbum);
        ASSERT_TRUE(page->isShowingAlbumList());
    }

    // Renames the album through the rename menu action and the editor, and
    // waits until the page has applied it.
    void rename(const QString &from, const QString &to)
    {
        // The menu action takes no album as an argument and works on the selection, so the album
        // must be selected first.
        ASSERT_NE(selectAlbum(*page, from), nullptr);
        bool finished = false;
        // Connected before the action starts, so that the signal cannot be missed.
        QObject::connect(page.get(), &ZVPhotoViewController::albumRenameFinished, page.get(),
                         [&](const QString &) { finished = true; });
        page->renameAlbumMenuAction(nullptr);
        typeIntoRenameEditor(to);
        // The signal tells that the page is done with the rename. The flag, not the state of the
        // folder, ends the wait, as the folder could move before the models have followed.
        ASSERT_TRUE(testsupport::waitFor([&] { return finished; }, 20000));
        // Runs what is still queued behind the signal, so that the caller sees the page settled.
        testsupport::runQueuedEvents();
    }
};

// The first album is added by a click on the button and the second by calling the action directly,
// while the editor of the first is still open. Both ways must lead to a folder on disk and to a
// name held by currentNewAlbumName().
TEST_F(PhotoAlbumEditTest, TwoNewAlbumsGetTheirFoldersWithMarkFilesAndTheSecondOpensForEditing)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    openAlbumTab();
    const QString name = platform::L(QStringLiteral("NewAlbum"));

    QTest::mouseClick(page->addAlbumButton(), Qt::LeftButton);
    // The editor appears some time after the click, so its existence is the sign that the first
    // album was made. Adding the second before that would leave no taken name to count up from.
    ASSERT_TRUE(testsupport::waitFor([&] { return ZVPhotoAlbumItemView::renameEditor() != nullptr; }));
    EXPECT_EQ(page->currentNewAlbumName(), name);
    page->addAlbumAction(nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return page->currentNewAlbumName() == name + QStringLiteral(" 2"); }));

    // New albums are placed under Picture, hence the "Picture___" prefix. The number belongs to
    // the name itself, after a space, so the second folder is the first one's name followed by "
    // 2".
    for (const QString &folder : {QStringLiteral("Picture___%1").arg(name), QStringLiteral("Picture___%1 2").arg(name)})
        EXPECT_TRUE(QFileInfo(folderOf(folder) + QLatin1Char('/') + ZVImageAlbum::albumMarkFilename()).isFile())
            << folder.toStdString();
    // Both albums are listed; the second's name is open for editing.
    EXPECT_GE(indexOfAlbum(*page, name), 0);
    EXPECT_GE(indexOfAlbum(*page, name + QStringLiteral(" 2")), 0);
    // A null item view would crash the calls below, so this check is fatal while the ones after it
    // are not.
    ASSERT_NE(page->editingItemView(), nullptr);
    EXPECT_TRUE(page->editingItemView()->isRenaming());
    EXPECT_EQ(page->editingItemView()->title(), name + QStringLiteral(" 2"));
    // The text in the editor starts as the current title, so the name can be changed or kept as it
    // is.
    EXPECT_EQ(ZVPhotoAlbumItemView::renameEditor()->stringValue(), name + QStringLiteral(" 2"));

    // Naming it renames its folder, mark file and all.
    bool finished = false;
    QObject::connect(page.get(), &ZVPhotoViewController::albumRenameFinished, page.get(),
                     [&](const QString &) { finished = true; });
    typeIntoRenameEditor(QStringLiteral("Beach"));
    ASSERT_TRUE(testsupport::waitFor([&] { return finished; }));
    // The trailing slash is part of the argument, so the mark file's name can be appended
    // directly.
    EXPECT_TRUE(QFileInfo(folderOf(QStringLiteral("Picture___Beach/")) + ZVImageAlbum::albumMarkFilename()).isFile());
    // The numbered folder must be gone: a rename moves the folder and leaves no copy behind.
    EXPECT_FALSE(QFileInfo::exists(folderOf(QStringLiteral("Picture___%1 2").arg(name))));
    // Once the album has its name, the page forgets both the pending name and the item being
    // edited.
    EXPECT_TRUE(page->currentNewAlbumName().isEmpty());
    EXPECT_EQ(page->editingItemView(), nullptr);
}

TEST_F(PhotoAlbumEditTest, ARenameMovesTheFolderThePathsAndTheRecordsWithoutRealTimeSync)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    // Star 1 and rotation 90 are the values looked for again under the new path. A null result
    // means here that the record was written.
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(QStringLiteral("Picture/Trip/a.jpg"), 1, 90).isNull());
    openAlbumTab();
    // A precondition of the whole test: with real-time sync on, the records could also move as
    // part of a sync, and the test would prove nothing about the plain rename.
    ASSERT_FALSE(ZVSynchManager::sharedManager()->isRealTimeSyncWithItem(SyncHarness::item()));

    rename(QStringLiteral("Trip"), QStringLiteral("Holiday"));

    // On disk.
    EXPECT_FALSE(QFileInfo::exists(folderOf(QStringLiteral("Picture___Trip"))));
    // The whole library is compared, so a photo left in the old folder or copied twice would fail
    // here as well.
    EXPECT_EQ(SyncHarness::libraryFiles(), (QStringList{QStringLiteral("ROOT__DIR/Picture___Holiday/a.jpg"),
                                                        QStringLiteral("ROOT__DIR/Picture___Holiday/b.jpg")}));
    // In memory: the album and its photos name the folder they lie in.
    const ZVPhotoAlbumViewModelPtr album = albumNamed(*page, QStringLiteral("Holiday"));
    ASSERT_NE(album, nullptr);
    // The two forms of one place: the uniPath has a slash between Picture and Holiday and one at
    // its end, while the folder on disk joins the two parts with "___".
    EXPECT_EQ(album->zvfile()->uniPath(), QStringLiteral("/ROOT__DIR/Picture/Holiday/"));
    EXPECT_TRUE(QFileInfo(album->zvfile()->localAbsPath()).isDir());
    EXPECT_EQ(QFileInfo(album->zvfile()->localAbsPath()).fileName(), QStringLiteral("Picture___Holiday"));
    for (const ZVViewModelPtr &photo : album->itemlist()) {
        // The photos hold paths of their own, so renaming the album's model alone would leave them
        // pointing into a folder that no longer exists.
        EXPECT_TRUE(photo->zvfile()->uniPath().startsWith(QStringLiteral("/ROOT__DIR/Picture/Holiday/")));
        EXPECT_TRUE(QFileInfo(photo->zvfile()->localAbsPath()).isFile())
            << photo->zvfile()->localAbsPath().toStdString();
    }
    // The star and rotation moved with the photo; nothing is left behind.
    const ZVSyncFileMetaDataPtr moved = SyncHarness::libraryMetaData(QStringLiteral("Picture/Holiday/a.jpg"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->starred(), 1);
    EXPECT_EQ(moved->rotation(), 90u);
    // Records are found by path. One left under the old path would be picked up by a later photo
    // of the same name in a new album called Trip.
    EXPECT_EQ(SyncHarness::libraryMetaData(QStringLiteral("Picture/Trip/a.jpg")), nullptr);
    // Without real-time sync the phone is not asked.
    EXPECT_FALSE(ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()));
    EXPECT_TRUE(h.phoneFiles().isEmpty());
    // The page reads the same after a load from disk.
    page = loadedComputerPage();
    // A fresh page knows nothing of the rename, so finding Holiday and not Trip shows that the
    // disk alone carries the new name. A negative index means that no such album is listed.
    EXPECT_GE(indexOfAlbum(*page, QStringLiteral("Holiday")), 0);
    EXPECT_LT(indexOfAlbum(*page, QStringLiteral("Trip")), 0);
}

// A rename replaces the last part of the path and keeps the parent: DCIM___Trip becomes
// DCIM___Holiday, and the uniPath stays under DCIM. Building the new name with a fixed Picture
// prefix would move the album elsewhere.
TEST_F(PhotoAlbumEditTest, AnAlbumOutsideThePictureFolderKeepsItsFolderAndUniPathInAgreement)
{
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Trip/a.jpg"), photoBytes(1));
    openAlbumTab();
    rename(QStringLiteral("Trip"), QStringLiteral("Holiday"));
    EXPECT_EQ(SyncHarness::libraryFiles(), QStringList{QStringLiteral("ROOT__DIR/DCIM___Holiday/a.jpg")});
    const ZVPhotoAlbumViewModelPtr album = albumNamed(*page, QStringLiteral("Holiday"));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->zvfile()->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Holiday/"));
}

// One row of the table: the name of the case, the text typed into the editor, and the localization
// key of the alert it must raise.
struct RefusedName
{
    const char *name;
    const char *typed;
    const char *alertKey; // empty: nothing is said
};

class PhotoAlbumEditRefusedTest : public PhotoAlbumEditTest, public ::testing::WithParamInterface<RefusedName>
{
};

// Two albums exist, Trip and Family, so that a typed name can clash with the album's own name or
// with that of the other.
TEST_P(PhotoAlbumEditRefusedTest, LeavesTheAlbumAsItWas)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Family/b.jpg"), photoBytes(2));
    openAlbumTab();
    ASSERT_NE(selectAlbum(*page, QStringLiteral("Trip")), nullptr);
    page->renameAlbumMenuAction(nullptr);
    typeIntoRenameEditor(QString::fromUtf8(GetParam().typed));
    testsupport::runQueuedEvents();

    const QString key = QString::fromUtf8(GetParam().alertKey);
    if (key.isEmpty()) {
        EXPECT_TRUE(alertTexts(prompter).isEmpty()) << alertTexts(prompter).join(QLatin1Char('\n')).toStdString();
    } else {
        // The prompter's texts read "title|message". For the typed name "trip", the "%@" of the
        // message is replaced by "trip", in the case it was typed and not as the existing album is
        // written.
        const QString expected = platform::L(QStringLiteral("Alert")) + QLatin1Char('|') +
                                 platform::L(key).replace(QStringLiteral("%@"), QString::fromUtf8(GetParam().typed));
        EXPECT_EQ(alertTexts(prompter), QStringList{expected});
    }
    // A refusal must leave disk and memory alone: the photo is still in its folder, and the album
    // still carries the old name and uniPath.
    EXPECT_TRUE(QFileInfo(folderOf(QStringLiteral("Picture___Trip/a.jpg"))).isFile());
    ASSERT_NE(albumNamed(*page, QStringLiteral("Trip")), nullptr);
    EXPECT_EQ(albumNamed(*page, QStringLiteral("Trip"))->zvfile()->uniPath(),
              QStringLiteral("/ROOT__DIR/Picture/Trip/"));
}

// Names are compared without regard to case, so "trip" and "FAMILY" count as taken. The unchanged
// name "Trip" is no clash: the editor closes without a word.
INSTANTIATE_TEST_SUITE_P(Names, PhotoAlbumEditRefusedTest,
                         ::testing::Values(RefusedName{"OwnNameInOtherCase", "trip", "ThisFileNameExist"},
                                           RefusedName{"AnotherAlbumsName", "FAMILY", "ThisFileNameExist"},
                                           RefusedName{"SameName", "Trip", ""},
                                           // The library keeps folders of folders joined by "___": such a
                                           // name would come back as another album.
                                           RefusedName{"FolderSeparator", "Road___Trip", "IllegalFileName"}),
                         testsupport::CaseName());

TEST_F(PhotoAlbumEditTest, VirtualAlbumsDoNotOpenForEditing)
{
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/c.jpg"), photoBytes(1));
    openAlbumTab();
    const ZVPhotoAlbumViewModelList albums = page->pmodelAlbums()->itemlist();
    // Stays -1 when no album matches, which the check after the loop turns into a failure before
    // the value is used as an index.
    qint64 camera = -1;
    for (qint64 i = 0; i < albums.size(); ++i)
        if (NSStringPath::isSamePath(albums.at(i)->zvfile()->uniPath(), ZVImageAlbumVirtualAlbum::cameraAlbumUniPath()))
            camera = i;
    ASSERT_GE(camera, 0);
    // The album is selected by its index in the grid's section 0, since it was found by its
    // uniPath and not by its title.
    page->gridView()->selectItemWithIndexSetByExtendingSelection(IBSectionIndexSet(0, camera), false);
    page->renameAlbumMenuAction(nullptr);
    EXPECT_EQ(ZVPhotoAlbumItemView::renameEditor(), nullptr);
}

TEST_F(PhotoAlbumEditTest, WithRealTimeSyncThePhoneFollowsARenameWithTheStars)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/b.jpg"), photoBytes(2));
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(QStringLiteral("Picture/Trip/a.jpg"), 1, 0).isNull());
    // The first run copies both photos to the phone and, as checked below, leaves real-time sync
    // on. Without it the phone would have nothing to rename.
    const syncharness::RunOutcome first = h.runTwoWay(true);
    ASSERT_TRUE(first.ended);
    ASSERT_EQ(h.phoneFiles(),
              (QStringList{QStringLiteral("Picture/Trip/a.jpg"), QStringLiteral("Picture/Trip/b.jpg")}));
    ASSERT_TRUE(ZVSynchManager::sharedManager()->isRealTimeSyncWithItem(SyncHarness::item()));
    openAlbumTab();

    rename(QStringLiteral("Trip"), QStringLiteral("Holiday"));
    // The rename ends when the page has applied it, while the phone may still be catching up, so
    // its files are read only once the sync is idle.
    ASSERT_TRUE(waitSyncIdle());

    // An exact list: photos left under Picture/Trip on the phone would show up as extra entries.
    EXPECT_EQ(h.phoneFiles(),
              (QStringList{QStringLiteral("Picture/Holiday/a.jpg"), QStringLiteral("Picture/Holiday/b.jpg")}));
    const ZVSyncFileMetaDataPtr star = h.phoneMetaData(QStringLiteral("Picture/Holiday/a.jpg"));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->starred(), 1);
    EXPECT_EQ(SyncHarness::libraryMetaData(QStringLiteral("Picture/Holiday/a.jpg"))->starred(), 1);
}

// Family stays untouched beside the deleted Trip, so the test also shows that the delete reaches
// no further than the selected album.
TEST_F(PhotoAlbumEditTest, DeletingAnAlbumMovesItToTheBinWithoutAWarningAndThePhoneFollows)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/a.jpg"), photoBytes(1));
    SyncHarness::putInLibrary(QStringLiteral("Picture/Family/b.jpg"), photoBytes(2));
    ASSERT_TRUE(h.runTwoWay(true).ended);
    ASSERT_EQ(h.phoneFiles().size(), 2);
    openAlbumTab();

    ASSERT_NE(selectAlbum(*page, QStringLiteral("Trip")), nullptr);
    page->deleteAction(nullptr);
    // The bin is filled first and the phone follows through the sync, so each gets a wait and a
    // time limit of its own.
    ASSERT_TRUE(testsupport::waitFor([] { return SyncHarness::binFiles().size() == 1; }, 20000));
    ASSERT_TRUE(testsupport::waitFor([&] { return h.phoneFiles().size() == 1; }, 60000))
        << h.phoneFiles().join(QLatin1Char(',')).toStdString();
    // The phone's file count can be right while the sync is still finishing, so the final lists
    // are compared after it has come to rest.
    ASSERT_TRUE(waitSyncIdle());

    // A move to the bin can be undone: nothing says otherwise.
    for (const QString &text : alertTexts(prompter))
        EXPECT_FALSE(text.contains(platform::L(QStringLiteral("Deleted file cannot be restored!"))))
            << text.toStdString();
    EXPECT_EQ(SyncHarness::libraryFiles(), QStringList{QStringLiteral("ROOT__DIR/Picture___Family/b.jpg")});
    EXPECT_EQ(h.phoneFiles(), QStringList{QStringLiteral("Picture/Family/b.jpg")});
}

} // namespace
