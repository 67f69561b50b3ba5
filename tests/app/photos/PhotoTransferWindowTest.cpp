// Photo transfers from both photo pages in the real main window, with a
// simulated phone and a library on this computer laid out as the library
// device keeps it: imports into an album and into a virtual album, exports
// of an album and of photos whose names are taken, deletes into the recycle
// bin and for good, and copying photos across in both directions with their
// star and rotation. Each time the grid changes in place.

#include "app/photos/LocalPhotoIOTestSupport.h"
#include "app/photos/LocalPhotoLibraryTestSupport.h"
#include "app/photos/PhotoPageTestSupport.h"
#include "app/photos/PhotoWindowTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "sidebar/ZVMasterSidebarViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// Drives whole photo transfers through the page controllers in a real window, over a library of 44
// photos and a phone with ten. A test opens a page, selects through the album models and the grid,
// calls the page's own action and then waits until files, album totals and the shared handling
// flag agree. Answers to dialogs are queued on the fixture's prompter before the action that asks,
// and alerts are counted from a number noted beforehand. Library folders on disk have three
// underscores where the uniPath has a slash: ROOT__DIR/DCIM___Camera is /ROOT__DIR/DCIM/Camera.
const QString Serial = QStringLiteral("PHOTO-XFER-1");
// Phone photo n is dated n days before this, so no two share a date: P_0 is from 30 March and P_9
// from 21 March.
const QDateTime Newest(QDate(2026, 3, 30), QTime(10, 0));

// Creates missing folders and replaces a file already there. An empty result means that the file
// could not be opened or not all bytes were taken, so callers can assert on it.
QString writeAt(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

class PhotoTransferWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before any page is opened, so the window builds the real photo pages for the
        // sidebar's photo entries.
        photowindowtest::registerRealPhotoPages();
        for (int i = 0; i < 4; ++i)
            ASSERT_FALSE(localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_%1.jpg").arg(i),
                                                        localphotoio::largeJpeg(quint32(i) + 1))
                             .isEmpty());
        // With the four camera photos this makes the 44 that the tests expect of the library page.
        // The arguments run from 101 to 140, clear of the 1 to 4 used above, so each photo is made
        // from a different one.
        for (int i = 0; i < 40; ++i)
            ASSERT_FALSE(
                localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Holidays/HOL_%1.jpg").arg(i),
                                               localphotoio::largeJpeg(quint32(100 + i) + 1))
                    .isEmpty());
        const QString path = f.makePhone(QStringLiteral("Transfer Phone"), Serial, ZVPhoneFolder::TransportUSB);
        storage = ZVPhoneFolder(path).storagePath();
        // Counts on across both folders: the camera gets P_0 to P_4 and Travel P_5 to P_9, so a
        // file name alone tells which photo is meant.
        int n = 0;
        for (const char *folder : {"DCIM/Camera", "Pictures/Travel"})
            for (int i = 0; i < 5; ++i, ++n) {
                const QString photo = storage + QStringLiteral("/%1/P_%2.jpg").arg(QString::fromUtf8(folder)).arg(n);
                ASSERT_TRUE(ZVDemoPhone::writePhoto(photo, QSize(40, 30), Newest.addDays(-n), QColor(10 * n, 90, 20)));
            }
        // Watching starts after the photos are written, so the phone already has all ten when it
        // is opened.
        f.startWatching();
        ASSERT_TRUE(f.waitOpened(Serial, 20000));
    }

    // The second argument is the number of photos the page should have, 44 for the library and 10
    // for the phone. The result has to be checked for null before it is used.
    ZVPhotoViewController *open(const QString &url, int photos)
    {
        return photowindowtest::openPhotoPage(f, url, photos);
    }

    // The album tab, then the album, as the user clicks them.
    static void openAlbum(ZVPhotoViewController *page, const ZVPhotoAlbumViewModelPtr &album)
    {
        // Goes through the album list whatever the page shows, so a test can move straight from
        // one open album to another. The function returns void because ASSERT macros require it; a
        // failure ends this helper, not the test that called it.
        showAlbumList(page);
        ASSERT_NE(album, nullptr);
        page->openAlbum(album);
        ASSERT_EQ(page->currentAlbumModel(), album);
        ASSERT_TRUE(testsupport::runQueuedEvents());
    }

    static void showAlbumList(ZVPhotoViewController *page)
    {
        // With the album tab already chosen there is no tab change to make, so an open album is
        // left by going back instead.
        if (page->lastFolderSelection() == ZVPhotoViewController::FolderAlbum) {
            page->backToAllAlbum();
        } else {
            ZVSegButton *tabs = page->folderButton();
            // Finds the tab by its tag and not by a fixed position, so the order of the tabs may
            // change. The loop leaves the matching segment selected.
            for (int i = 0; i < tabs->segmentCount(); ++i) {
                tabs->setSelectedSegment(i);
                if (tabs->selectedTag() == ZVPhotoViewController::FolderAlbum)
                    break;
            }
            // Selecting a segment from code is not a click, so the action is called by hand with
            // the button as its sender.
            page->folderAction(tabs);
        }
        ASSERT_TRUE(page->isShowingAlbumList());
        ASSERT_TRUE(testsupport::runQueuedEvents());
    }

    // Returns the first album with this displayed name, or null if there is none. The album list
    // must already be loaded.
    static ZVPhotoAlbumViewModelPtr albumNamed(ZVPhotoViewController *page, const QString &name)
    {
        for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
            if (album->displayname() == name)
                return album;
        return {};
    }

    static QString library(const QString &relative)
    {
        return ZVPhotoLocalDataProvider::libraryPhotoDirPath() + QLatin1Char('/') + relative;
    }

    // Asks the shared flag object, so it covers transfers of both pages, not just of the one under
    // test.
    static bool noTransferRuns() { return !ZVPhotoHandlingFlag::shareInstance()->hasHandlingOperation(); }

    WindowFixture f;
    QString storage;
    // Lies outside the library: the source of imported files and the destination of exports.
    testsupport::TempDir outside;
};

TEST_F(PhotoTransferWindowTest, ImportsIntoTheOpenAlbumAndRedirectsAVirtualAlbumToTheFromComputerAlbum)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarLocalPicture"), 44);
    ASSERT_NE(page, nullptr);
    const ZVPhotoAlbumViewModelPtr holidays = albumNamed(page, QStringLiteral("Holidays"));
    ASSERT_NE(holidays, nullptr);
    openAlbum(page, holidays);
    const QString source =
        writeAt(outside.path() + QStringLiteral("/beach.jpg"), localphotoio::largeJpeg(quint32(900) + 1));
    page->doImportCallback({QUrl::fromLocalFile(source)}, {});
    // The album object was taken before the import, so its rise from 40 to 41 shows that the model
    // was updated in place and not replaced by a new one.
    ASSERT_TRUE(testsupport::waitFor([&] { return holidays->totalItemNumber() == 41; }, 20000));
    EXPECT_TRUE(QFileInfo::exists(library(QStringLiteral("ROOT__DIR/Pictures___Holidays/beach.jpg"))));
    // One import adds one photo to the album of all photos as well: 44 becomes 45.
    EXPECT_EQ(page->pmodelAlbums()->entireAlbum()->totalItemNumber(), 45);
    EXPECT_TRUE(noTransferRuns());

    // A star makes the star album; photos imported into it go to the from-computer album.
    auto record = std::make_shared<ZVSyncFileMetaData>();
    // Names the library file ROOT__DIR/Pictures___Holidays/HOL_3.jpg by its uniPath.
    record->setUniPath(QStringLiteral("/ROOT__DIR/Pictures/Holidays/HOL_3.jpg"));
    record->setStarred(1);
    page->updateMetaDatas({record});
    // Read without waiting, so the star album has to exist as soon as updateMetaDatas returns.
    const ZVPhotoAlbumViewModelPtr star = page->pmodelAlbums()->starAlbum();
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->totalItemNumber(), 1);
    openAlbum(page, star);
    const QString second =
        writeAt(outside.path() + QStringLiteral("/sunset.jpg"), localphotoio::largeJpeg(quint32(901) + 1));
    page->doImportCallback({QUrl::fromLocalFile(second)}, {});
    // The star album gathers photos by their star and is no folder to write to, so the file has to
    // appear in DCIM___FromMac.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return QFileInfo::exists(library(QStringLiteral("ROOT__DIR/DCIM___FromMac/sunset.jpg"))); }, 20000));
    // The file can be on disk before the model knows of it, hence a second wait. The album is
    // looked up on every try because it may come into being only with its first photo.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            const ZVPhotoAlbumViewModelPtr fromComputer =
                page->pmodelAlbums()->itemForAlbumUniPath(ZVImageAlbumVirtualAlbum::fromMacAlbumUniPath());
            return fromComputer && fromComputer->totalItemNumber() == 1;
        },
        5000));
    // The new photo carries no star, so it must not be counted in the album it was dropped into.
    EXPECT_EQ(star->totalItemNumber(), 1);
    EXPECT_TRUE(noTransferRuns());
}

TEST_F(PhotoTransferWindowTest, TheRecycleBinRefusesImportsAndNonImagesAreNotImported)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarLocalPicture"), 44);
    ASSERT_NE(page, nullptr);
    openAlbum(page, albumNamed(page, QStringLiteral("Holidays")));
    const QString text = writeAt(outside.path() + QStringLiteral("/notes.txt"), QByteArray(20000, 'x'));
    page->doImportCallback({QUrl::fromLocalFile(text)}, {});
    // Read straight after the call: a file that is no picture has to be refused before any work is
    // put off to later.
    ASSERT_FALSE(f.prompter.askedAlerts().isEmpty());
    EXPECT_EQ(f.prompter.askedAlerts().last().title, platform::L(QStringLiteral("CanNotImport")));
    EXPECT_EQ(f.prompter.askedAlerts().last().informative, platform::L(QStringLiteral("NotPictureFileFound")));

    const ZVPhotoAlbumViewModelPtr bin = page->pmodelAlbums()->garbageAlbum();
    ASSERT_NE(bin, nullptr);
    openAlbum(page, bin);
    // Noted here because the refusal of the text file is already in the list.
    const qsizetype asked = f.prompter.askedAlerts().size();
    const QString photo =
        writeAt(outside.path() + QStringLiteral("/bin.jpg"), localphotoio::largeJpeg(quint32(902) + 1));
    bool completed = false;
    // The callback must not run for a refused import. Code that waits for it would wait forever
    // after this refusal, so it may not be the only sign that the call is over.
    page->doImportCallback({QUrl::fromLocalFile(photo)},
                           [&](const platform::Error &, const QStringList &) { completed = true; });
    ASSERT_EQ(f.prompter.askedAlerts().size(), asked + 1);
    EXPECT_EQ(f.prompter.askedAlerts().last().title,
              platform::L(QStringLiteral("You cannot add photos to the recycle bin")));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(noTransferRuns());
}

// A photo pasted with Ctrl+V into the open bin is refused; the sidebar's
// "Tandemo Photos" row keeps the library's count, while and after the
// library is counted again, not 0 until the next sync.
TEST_F(PhotoTransferWindowTest, APasteRefusedByTheBinKeepsTheSidebarsCount)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarLocalPicture"), 44);
    ASSERT_NE(page, nullptr);
    ZVMasterSidebarViewController *sidebar = f.window->sidebarController();
    // Looks the cell up on each call, as the table may have made a new one. Without a cell it
    // gives -2, which matches no expected count, so a wait goes on and a failure message shows
    // what was missing.
    const auto shown = [&] {
        ZVMasterSidebarCellView *cell =
            sidebar->tableView()->viewAtColumnRow(0, sidebar->rowForUrl(QStringLiteral("SidebarLocalPicture")));
        return cell ? cell->badge() : qint64(-2);
    };
    // The sidebar gets its count separately from the page, so having 44 photos in the page does
    // not mean the row shows them yet.
    ASSERT_TRUE(testsupport::waitFor([&] { return shown() == 44; }, 20000)) << shown();
    openAlbum(page, page->pmodelAlbums()->garbageAlbum());

    const QString photo =
        writeAt(outside.path() + QStringLiteral("/pasted.jpg"), localphotoio::largeJpeg(quint32(903) + 1));
    // The clipboard takes ownership of the object, so it is not deleted here.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(photo)});
    QGuiApplication::clipboard()->setMimeData(data);
    const qsizetype asked = f.prompter.askedAlerts().size();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    // sendEvent delivers at once, so the refusal has been raised by the time it returns, and the
    // event can live on the stack.
    QApplication::sendEvent(page->gridView(), &paste);
    ASSERT_EQ(f.prompter.askedAlerts().size(), asked + 1);
    EXPECT_EQ(f.prompter.askedAlerts().last().title,
              platform::L(QStringLiteral("You cannot add photos to the recycle bin")));
    // This check catches a count lost by the refusal itself; the one at the end catches a wrong
    // result of the recount.
    EXPECT_EQ(shown(), 44);
    // The count asked after the refusal has answered.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(shown(), 44);
}

TEST_F(PhotoTransferWindowTest, ImportsIntoAPhoneAlbumAndClearsTheRunningFlagAfterwards)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarPhonePicture"), 10);
    ASSERT_NE(page, nullptr);
    const ZVPhotoAlbumViewModelPtr travel = albumNamed(page, QStringLiteral("Travel"));
    ASSERT_NE(travel, nullptr);
    openAlbum(page, travel);
    const QString source =
        writeAt(outside.path() + QStringLiteral("/bridge.jpg"), localphotoio::largeJpeg(quint32(903) + 1));
    bool completed = false;
    platform::Error result;
    page->doImportCallback({QUrl::fromLocalFile(source)}, [&](const platform::Error &error, const QStringList &) {
        completed = true;
        result = error;
    });
    // The flag holds the automatic sync back while the upload runs.
    EXPECT_TRUE(ZVPhotoHandlingFlag::shareInstance()->isHandlingPhoneImport());
    // The completion marks the end of the upload, so the file must be in the phone's storage and
    // the flag cleared without further waiting.
    ASSERT_TRUE(testsupport::waitFor([&] { return completed; }, 20000));
    EXPECT_FALSE(result) << result.description().toStdString();
    EXPECT_TRUE(QFileInfo::exists(storage + QStringLiteral("/Pictures/Travel/bridge.jpg")));
    EXPECT_TRUE(noTransferRuns());
    // The phone's own report (or the reload) brings the photo into the album.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            // Looked up by name on every try, because a reload may replace the album object taken
            // before the import. Five photos and the new one make 6.
            const ZVPhotoAlbumViewModelPtr now = albumNamed(page, QStringLiteral("Travel"));
            return now && now->totalItemNumber() == 6;
        },
        20000));
}

TEST_F(PhotoTransferWindowTest, ExportsAPhoneAlbumIntoAFolderOfItsName)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarPhonePicture"), 10);
    ASSERT_NE(page, nullptr);
    showAlbumList(page);
    const ZVPhotoAlbumViewModelPtr travel = albumNamed(page, QStringLiteral("Travel"));
    // The album list is showing, so the selected item is the album itself, and its export makes a
    // folder named Travel. Its position comes from the model, not from an assumed order.
    const std::optional<IBSectionIndexSet> pair = page->pmodelAlbums()->indexSetForItem(travel);
    ASSERT_TRUE(pair);
    page->gridView()->selectItemWithIndexSets({*pair});
    // Two of the names are taken already: one question, answered Keep Both for all.
    for (const ZVViewModelPtr &photo : travel->itemlist().mid(0, 2))
        ASSERT_FALSE(
            writeAt(outside.path() + QStringLiteral("/Travel/") + QFileInfo(photo->zvfile()->path()).fileName(),
                    QByteArray("mine"))
                .isEmpty());
    const qsizetype asked = f.prompter.askedAlerts().size();
    // One answer for two taken names: button 1 is Keep Both, and the second argument ticks the box
    // for all. The second conflict has to reuse it, which the count of one new alert below
    // confirms.
    f.prompter.queueAlertAnswer(1, true);
    bool completed = false;
    platform::Error result;
    page->doExportCallback(QUrl::fromLocalFile(outside.path()), [&](const platform::Error &error, const QStringList &) {
        completed = true;
        result = error;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return completed; }, 20000));
    EXPECT_FALSE(result) << result.description().toStdString();
    ASSERT_EQ(f.prompter.askedAlerts().size(), asked + 1);
    EXPECT_EQ(f.prompter.askedAlerts().last().checkboxTitle, platform::L(QStringLiteral("Apply to All")));
    const QStringList exported = QDir(outside.path() + QStringLiteral("/Travel")).entryList(QDir::Files);
    // The two files already there and the five exported photos make 7. Had Keep Both replaced
    // anything, there would be fewer.
    EXPECT_EQ(exported.size(), 7) << exported.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(page->isImportingOrExporting());
}

TEST_F(PhotoTransferWindowTest, ExportingPhotosWhoseNameIsTakenAsksAndKeepsBoth)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarLocalPicture"), 44);
    ASSERT_NE(page, nullptr);
    const ZVPhotoAlbumViewModelPtr camera = page->pmodelAlbums()->cameraAlbum();
    ASSERT_NE(camera, nullptr);
    openAlbum(page, camera);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    const ZVViewModelPtr first = camera->itemlist().value(0);
    ASSERT_NE(first, nullptr);
    // The planted file must have exactly the name the export will use, or no conflict arises.
    // Where the file has no name set, the last part of its local path serves.
    const QString name = first->zvfile()->name().isEmpty() ? QFileInfo(first->zvfile()->localAbsPath()).fileName()
                                                           : first->zvfile()->name();
    ASSERT_FALSE(writeAt(outside.path() + QLatin1Char('/') + name, QByteArray("mine")).isEmpty());
    // The photo was taken from this album's own list, so the album has an index for it and the
    // optional can be read directly.
    page->gridView()->selectItemWithIndexSets({*camera->indexSetForItem(first)});
    // Replace, Keep Both, Stop: keep both.
    f.prompter.queueAlertAnswer(1);
    page->doExportCallback(QUrl::fromLocalFile(outside.path()), {});
    // Two files are the planted one and the copy under another name. Waiting for the flag as well
    // keeps the test from going on while the export is still running.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return QDir(outside.path()).entryList(QDir::Files).size() == 2 && noTransferRuns(); }, 20000));
    // Two files alone would not tell which one kept the name. The four bytes show that the user's
    // own file was left alone and the photo took the new name.
    QFile mine(outside.path() + QLatin1Char('/') + name);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
}

TEST_F(PhotoTransferWindowTest, DeletesIntoTheBinWithoutAskingThenForGoodAfterAsking)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarLocalPicture"), 44);
    ASSERT_NE(page, nullptr);
    const ZVPhotoAlbumViewModelPtr holidays = albumNamed(page, QStringLiteral("Holidays"));
    openAlbum(page, holidays);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    IBCollectionView *grid = page->gridView();
    // Made low so that the 40 photos do not fit and the grid has a range to scroll. Half way down,
    // a jump to the top would show.
    grid->resize(grid->width(), 200);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    const int scrolled = grid->verticalScrollBar()->value();
    const ZVViewModelPtr victim = holidays->itemlist().value(5);
    // Taken before the delete, which moves the file away, so that the old place can be checked
    // afterwards.
    const QString victimPath = victim->zvfile()->localAbsPath();
    grid->selectItemWithIndexSets({*holidays->indexSetForItem(victim)});
    const qsizetype asked = f.prompter.askedAlerts().size();
    page->deleteAction();
    // Set before the library starts, so an automatic sync waits for the delete.
    EXPECT_TRUE(ZVPhotoHandlingFlag::shareInstance()->isHandlingLocalDel());
    // 40 photos less one. The flag is awaited too, since the total may change before the transfer
    // has ended.
    ASSERT_TRUE(testsupport::waitFor([&] { return holidays->totalItemNumber() == 39 && noTransferRuns(); }, 20000));
    // A delete into the bin can be undone, so no question may have been added.
    EXPECT_EQ(f.prompter.askedAlerts().size(), asked);
    EXPECT_FALSE(QFileInfo::exists(victimPath));
    const ZVPhotoAlbumViewModelPtr bin = page->pmodelAlbums()->garbageAlbum();
    ASSERT_NE(bin, nullptr);
    // An index of 0 or more means the bin is listed among the albums now that it holds a photo.
    EXPECT_GE(page->pmodelAlbums()->indexForItem(bin), 0);
    ASSERT_EQ(bin->totalItemNumber(), 1);
    EXPECT_GT(std::dynamic_pointer_cast<ZVVisualFile>(bin->itemlist().first()->zvfile())->dateTrashed(), 0);
    // Photos in the bin do not count among all photos: 44 becomes 43, although the file still
    // exists.
    EXPECT_EQ(page->pmodelAlbums()->entireAlbum()->totalItemNumber(), 43);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);

    // Inside the bin a delete is for good, and asked first.
    openAlbum(page, bin);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    grid->selectItemWithIndexSets({IBSectionIndexSet(0, 0)});
    // The bin repeats the library's folder layout under its own root, so the deleted photo is
    // found below the same two folder names.
    const QStringList binFiles =
        QDir(ZVPhotoLocalDataProvider::garbagePhotoDirPath() + QStringLiteral("/ROOT__DIR/Pictures___Holidays"))
            .entryList(QDir::Files);
    ASSERT_EQ(binFiles.size(), 1);
    f.prompter.queueAlertAnswer(0);
    page->deleteAction();
    // The number was noted before the first delete, which asked nothing, so exactly one more alert
    // belongs to this one.
    ASSERT_EQ(f.prompter.askedAlerts().size(), asked + 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return bin->totalItemNumber() == 0 && noTransferRuns(); }, 20000));
    // The album being empty is not enough; the file has to be gone from the bin's folder on disk
    // too.
    EXPECT_TRUE(QDir(ZVPhotoLocalDataProvider::garbagePhotoDirPath() + QStringLiteral("/ROOT__DIR/Pictures___Holidays"))
                    .entryList(QDir::Files)
                    .isEmpty());
    // Deleting for good must not touch the album the photo came from: it stays at the 39 left by
    // the first delete.
    EXPECT_EQ(holidays->totalItemNumber(), 39);
}

TEST_F(PhotoTransferWindowTest, DeletingOnThePhoneAsksAndTheGridFollows)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarPhonePicture"), 10);
    ASSERT_NE(page, nullptr);
    const ZVPhotoAlbumViewModelPtr travel = albumNamed(page, QStringLiteral("Travel"));
    openAlbum(page, travel);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    const ZVViewModelPtr victim = travel->itemlist().value(0);
    const QString name = QFileInfo(victim->zvfile()->path()).fileName();
    page->gridView()->selectItemWithIndexSets({*travel->indexSetForItem(victim)});
    const qsizetype asked = f.prompter.askedAlerts().size();
    f.prompter.queueAlertAnswer(0);
    page->deleteAction();
    // Compared right after the call, so the phone's photos are asked about before anything is
    // removed. Unlike in the library, the first delete already needs an answer.
    EXPECT_EQ(f.prompter.askedAlerts().size(), asked + 1);
    // The file goes first and the grid follows once the page learns of it, so the album's total, 5
    // less 1, has a wait of its own.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return !QFileInfo::exists(storage + QStringLiteral("/Pictures/Travel/") + name) && noTransferRuns(); },
        20000));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            const ZVPhotoAlbumViewModelPtr now = albumNamed(page, QStringLiteral("Travel"));
            return now && now->totalItemNumber() == 4;
        },
        20000));
}

TEST_F(PhotoTransferWindowTest, CopiesComputerPhotosToThePhoneWithStarAndRotation)
{
    // A starred, turned photo of the library's camera folder.
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_2.jpg"));
    record->setStarred(1);
    record->setRotation(90);
    record->setUpdateTime(1000);
    bool written = false;
    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        1, {record}, false, [&](const platform::Error &) { written = true; });
    // The copy may only begin once the record is written, or the photo could be sent without its
    // star and rotation.
    ASSERT_TRUE(testsupport::waitFor([&] { return written; }, 10000));

    ZVPhotoViewController *phonePage = open(QStringLiteral("SidebarPhonePicture"), 10);
    ASSERT_NE(phonePage, nullptr);
    const QString stray =
        writeAt(outside.path() + QStringLiteral("/stray.jpg"), localphotoio::largeJpeg(quint32(904) + 1));
    // Posted directly, so the phone page can be tested without a library page. The list mixes a
    // library photo with a stray file; the page has to filter it by itself.
    platform::NotificationCenter::defaultCenter().post(
        ZVPhotoViewController::ImportFromLocalPhotoNotification, nullptr,
        {{QStringLiteral("filePaths"),
          QStringList{library(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_2.jpg")), stray}}});
    const QString arrived = storage + QStringLiteral("/DCIM/Camera/IMG_2.jpg");
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo::exists(arrived); }, 20000));
    // A path from outside the library is never uploaded.
    EXPECT_FALSE(QFileInfo::exists(storage + QStringLiteral("/DCIM/Camera/stray.jpg")));
    // The file is there before its star and rotation have come through, so the wait is for the
    // album item to show both.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // The albums may be absent for a moment while the page loads again; the wait then
            // simply tries once more.
            if (!phonePage->pmodelAlbums() || !phonePage->pmodelAlbums()->entireAlbum())
                return false;
            // Compared by the end of the path, as the phone puts its own storage root in front of
            // it.
            for (const ZVViewModelPtr &item : phonePage->pmodelAlbums()->entireAlbum()->itemlist())
                if (item->zvfile() && item->zvfile()->path().endsWith(QStringLiteral("/DCIM/Camera/IMG_2.jpg"))) {
                    const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile());
                    return visual && visual->starred() && visual->rotateAngle() == 90;
                }
            return false;
        },
        20000));
    EXPECT_FALSE(phonePage->importingFromLocalPhoto());
    EXPECT_FALSE(phonePage->progressPanelVisable());
}

TEST_F(PhotoTransferWindowTest, CopiesPhonePhotosIntoTheLibraryWithStarAndRotationKeepingTheComputerGrid)
{
    ZVPhotoViewController *computer = open(QStringLiteral("SidebarLocalPicture"), 44);
    ASSERT_NE(computer, nullptr);
    const ZVPhotoAlbumViewModelPtr holidays = albumNamed(computer, QStringLiteral("Holidays"));
    openAlbum(computer, holidays);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    IBCollectionView *grid = computer->gridView();
    grid->resize(grid->width(), 200);
    // A scrolled grid and a selected photo in the middle of the album make a later reset visible:
    // reloading from scratch would lose one or the other.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 3);
    const int scrolled = grid->verticalScrollBar()->value();
    const ZVViewModelPtr chosen = holidays->itemlist().value(7);
    grid->selectItemWithIndexSets({*holidays->indexSetForItem(chosen)});

    // The window now shows the phone page, but the computer page is still used below. The test
    // relies on the window keeping its controller and grid alive.
    ZVPhotoViewController *phonePage = open(QStringLiteral("SidebarPhonePicture"), 10);
    ASSERT_NE(phonePage, nullptr);
    const ZVPhotoAlbumViewModelPtr travel = albumNamed(phonePage, QStringLiteral("Travel"));
    openAlbum(phonePage, travel);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    const ZVViewModelPtr photo = travel->itemlist().value(1);
    // Shares the file object with the page's item, so the star and rotation set on it are what the
    // export reads.
    const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(photo->zvfile());
    ASSERT_NE(visual, nullptr);
    // What the phone reports of it: starred and turned upside down.
    visual->setStarred(true);
    visual->setRotateAngle(180);
    const QString name = QFileInfo(visual->path()).fileName();
    phonePage->gridView()->selectItemWithIndexSets({*travel->indexSetForItem(photo)});
    phonePage->doExportToLocalPhoto();

    const QString arrived = library(QStringLiteral("ROOT__DIR/Pictures___Travel/") + name);
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo::exists(arrived); }, 20000));
    // Waits for the computer page, which is not in front, to have the new album with the star and
    // the half turn on its photo. The file's arrival alone would not show that the record was
    // applied.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const ZVPhotoAlbumViewModelPtr copied =
                computer->pmodelAlbums()->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/Pictures/Travel/"));
            if (!copied || copied->totalItemNumber() != 1)
                return false;
            const auto file = std::dynamic_pointer_cast<ZVVisualFile>(copied->itemlist().first()->zvfile());
            return file && file->starred() && file->rotateAngle() == 180;
        },
        20000));
    // 44 library photos and the copy make 45, and as no other library photo is starred, the star
    // album holds the copy alone.
    EXPECT_EQ(computer->pmodelAlbums()->entireAlbum()->totalItemNumber(), 45);
    ASSERT_TRUE(computer->pmodelAlbums()->starAlbum());
    EXPECT_EQ(computer->pmodelAlbums()->starAlbum()->totalItemNumber(), 1);
    // The computer page's grid kept its place and its selection.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(computer->currentAlbumModel(), holidays);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(computer->selectedViewModelItems(), ZVViewModelList{chosen});
    // The copy's record is stored for the library.
    const ZVSyncDevice::MetaDataMap records = localphototest::readRecords(ZVSyncMacDevice::sharedInstance());
    // The record's path may be stored in lower case or as written, so a name such as P_6.jpg is
    // looked for in both forms.
    bool found = false;
    for (const ZVSyncFileMetaDataPtr &stored : records)
        if (stored->uniPath().endsWith(QLatin1Char('/') + name.toLower()) ||
            stored->uniPath().endsWith(QLatin1Char('/') + name))
            found = stored->isStarred() && stored->rotation() == 180;
    EXPECT_TRUE(found);
}

} // namespace
