// The preview's editing actions on real photos of the computer library, kept
// in sync with a simulated phone: a rotation is written to the library's
// star-and-rotation row, shown, and pushed to the phone while real-time sync
// is on; a star goes through the host the same way; a move lands the file in
// the other album; delete and save go to the host; every edit is refused with
// the toast while a photo sync runs; a rotation that could not be written is
// reported and not shown.

#include "app/sync/SyncHarness.h"

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVNavbarView.h"
#include "photos/browser/ZVPhotoMoveToAlbumsListViewController.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPreviewLocalConfig.h"
#include "photos/data/ZVViewModel+DataProvider.h"
#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "platform/Localization.h"
#include "sync/ZVSyncFileMoveResult.h"
#include "sync/ZVSyncUnequalItem.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

using syncharness::SyncHarness;
using syncharness::uniPathOf;

// PhotoA and PhotoB share the Camera folder while c.jpg lies in Trips, so the synced library has
// two albums: the photo's own one and a real destination for the move tests.
const QString PhotoA = QStringLiteral("DCIM/Camera/a.jpg");
const QString PhotoB = QStringLiteral("DCIM/Camera/b.jpg");
const QString OtherAlbumPhoto = QStringLiteral("Pictures/Trips/c.jpg");

// Gives null for a null item and for a file that is not a ZVVisualFile. The tests dereference the
// result directly, so they may call it only once a visual file is shown.
std::shared_ptr<ZVVisualFile> visual(const ZVViewModelPtr &item)
{
    return item ? std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile()) : nullptr;
}

// The expected text is looked up through platform::L, so the comparison does not depend on which
// language is loaded.
QString syncRefusal()
{
    return platform::L(QStringLiteral("Sync is in progress, unable to complete the operation"));
}

// What the photo page does as the preview's host, reduced to what these
// actions need: it stars through the library provider and pushes the star
// as the page does for its own edits, offers the library's albums, and
// counts what it heard.
class Host : public ZVPhotoPreviewControllerDelegate
{
public:
    // Set by the fixture. The rotation failure test leaves it null, which works only because that
    // test never stars a photo: photoPreviewControllerAttemptFavorite dereferences it unchecked.
    ZVPhotoLocalDataProvider *provider = nullptr;
    // The item a star is applied to. show() must keep it equal to the one the preview displays, or
    // the star would land on another photo.
    ZVViewModelPtr shown;
    ZVViewModelList albums;
    int didRotate = 0;
    int deletes = 0;
    int exports = 0;
    int syncs = 0;
    // Empty means the host has no say, and the move tests run that way. Only an explicit false is
    // used to refuse a move.
    std::optional<bool> shouldHandleMove;
    // Holds one entry per call, and each entry is itself a list of results, so size() counts moves
    // and not photos.
    QList<ZVPhotoPreviewControllerDelegate::MoveResults> moves;

    void photoPreviewControllerDeleteAction(ZVPhotoPreviewController *) override { ++deletes; }
    void photoPreviewControllerExportAction(ZVPhotoPreviewController *) override { ++exports; }
    void photoPreviewControllerAttemptSync(ZVPhotoPreviewController *) override { ++syncs; }
    void photoPreviewControllerDidRotateImage(ZVPhotoPreviewController *) override { ++didRotate; }
    std::optional<ZVViewModelList> photoPreviewControllerCanMovedDestinationAlbums(ZVPhotoPreviewController *) override
    {
        return albums;
    }
    std::optional<bool> photoPreviewControllerShouldHandleMove(ZVPhotoPreviewController *) override
    {
        return shouldHandleMove;
    }
    void
    photoPreviewControllerMovePhotoWithResults(ZVPhotoPreviewController *,
                                               const ZVPhotoPreviewControllerDelegate::MoveResults &results) override
    {
        moves.append(results);
    }
    bool photoPreviewControllerAttemptFavorite(ZVPhotoPreviewController *, bool favorite) override
    {
        const std::shared_ptr<ZVVisualFile> file = visual(shown);
        // The model changes before the provider is called, because the completion reads the star
        // back from this same file when it builds the record to push.
        file->setStarred(favorite);
        // The lambda holds its own shared pointer to the file, so it still describes the starred
        // photo if another one is shown before the completion runs. A failed write returns early
        // and nothing is pushed.
        provider->updateStarsWithStarredItemsCompletion(favorite, {shown}, [file](const platform::Error &error) {
            if (error)
                return;
            const ZVSyncFilePtr changed = ZVSyncFile::localFileWithLocalAbsPath(file->localAbsPath());
            // The record carries the star and the rotation together, so pushing a star on a photo
            // turned by 90 also sends 90 and does not present the photo as upright.
            auto record = std::make_shared<ZVSyncFileMetaData>();
            record->setUniPath(file->uniPath());
            record->setStarred(file->starred() ? 1 : 0);
            // The angle is signed and the record's field is not. Without the clamp, -90 would wrap
            // to a huge unsigned number; with it, the value sent is 0.
            record->setRotation(quint64(std::max<qint64>(0, file->rotateAngle())));
            changed->setMetaData(record);
            changed->setChangedType(ZVSyncFile::ChangedMetaDataModified);
            auto push = ZVSyncUnequalItem::itemWithDevice1Device2FileType(SyncHarness::library(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
            // The library is the master side, which makes the change travel from the computer to
            // the phone.
            push->setMasterDevice(SyncHarness::library());
            push->setChangedFiles({changed});
            // The completion is left empty, since the tests follow a push through the start and
            // complete notifications or by polling the phone's record.
            ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(push, true, {});
        });
        return true;
    }
};

// Each n gives a picture with its own hue and size, so no two photos have the same content: n = 1
// yields hue 53 with 56 and 36, n = 2 yields hue 106 with 64 and 40. The modulo keeps the hue
// within the range QColor accepts.
QByteArray photoBytes(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 53) % 360, 200, 160), 48 + n * 8, 32 + n * 4);
}

class PhotoPreviewControllerEditTest : public ::testing::Test
{
protected:
    // The order matters: the photos must be on the phone before the two-way run, the run must end
    // before the library is read, and the provider and host must be attached before the first
    // photo is shown.
    void SetUp() override
    {
        h.putOnPhone(PhotoA, photoBytes(1));
        h.putOnPhone(PhotoB, photoBytes(2));
        h.putOnPhone(OtherAlbumPhoto, photoBytes(3));
        // A first run with real-time sync on, as the enable prompt starts it.
        const syncharness::RunOutcome first = h.runTwoWay(true);
        ASSERT_TRUE(first.ended);
        ASSERT_FALSE(first.error) << first.error.description().toStdString();
        // The push tests rest on this setting. Were it off, a rotation would stay on the computer
        // and they would fail only after a long wait.
        ASSERT_TRUE(pushItem()->isRealTimeSync());

        loadLibrary();
        host.provider = &provider;
        window.resize(1000, 700);
        window.show();
        preview = std::make_unique<ZVPhotoPreviewController>(std::make_shared<ZVPhotoPreviewLocalConfig>());
        preview->setDataProvider(&provider);
        preview->setDelegate(&host);
        show(PhotoA);
    }
    void TearDown() override
    {
        // The preview goes first, while the window, host and provider it was given still exist.
        // isPhotoSyncing() is static, so it can still be asked once the preview is gone.
        preview.reset();
        // Pushes started by the test end before the phone goes.
        testsupport::waitFor([] { return !ZVPhotoPreviewController::isPhotoSyncing(); }, 30000);
    }

    // Names the pair of computer and phone for file type 1. The real-time setting is read and
    // switched through such an item, so tests can fetch it again and need not keep one.
    static std::shared_ptr<ZVSyncUnequalItem> pushItem()
    {
        return ZVSyncUnequalItem::itemWithDevice1Device2FileType(SyncHarness::library(),
                                                                 ZVSyncPhoneDevice::sharedInstance(), 1);
    }
    void loadLibrary()
    {
        bool answered = false;
        // The first argument bypasses the cache, so the answer reflects the files the sync has
        // just brought in. The callback writes to a local by reference, which is why the function
        // waits here for the answer.
        provider.fetchPhotoLibraryWithIgnoreCacheCallback(true,
                                                          [&](const ZVFileListMap &library, const platform::Error &) {
                                                              photos = library.value(ZVPhotoLibraryPhotosKey);
                                                              albumFiles = library.value(ZVPhotoLibraryAlbumsKey);
                                                              answered = true;
                                                          });
        ASSERT_TRUE(testsupport::waitFor([&] { return answered; }));
        // Cleared first so that loading again replaces the albums and does not list each of them
        // twice.
        host.albums.clear();
        for (const ZVFilePtr &album : albumFiles)
            host.albums << ZVViewModelDataProvider::initWithZVFileDataProvider(album, &provider);
    }
    // Matches on the full uniPath, so equal file names in different folders are not confused.
    // Gives null when the photo is not in the loaded library.
    ZVFilePtr photo(const QString &relative) const
    {
        for (const ZVFilePtr &file : photos)
            if (file->uniPath() == uniPathOf(relative))
                return file;
        return nullptr;
    }
    // Matches the folder's own name, such as Trips, and not the display name that the menus show.
    ZVViewModelPtr album(const QString &name) const
    {
        for (const ZVViewModelPtr &model : host.albums)
            if (model->zvfile()->name() == name)
                return model;
        return nullptr;
    }
    void show(const QString &relative)
    {
        const ZVFilePtr file = photo(relative);
        ASSERT_TRUE(file) << relative.toStdString();
        // The host and the preview receive the same object, so an edit made by the preview can be
        // checked through host.shown.
        host.shown = ZVViewModelDataProvider::initWithZVFileDataProvider(file, &provider);
        preview->showInSuperviewFromRectWithViewModel(&window, {}, host.shown);
        // The picture is handed over directly from disk, so the tests need not wait for the
        // preview to load it.
        preview->revealImage(QUrl::fromLocalFile(file->localAbsPath()));
    }
    // The phone's own record of a photo once it shows the rotation.
    bool phoneShowsRotation(const QString &relative, quint64 rotation, int timeoutMs = 30000) const
    {
        // A missing record counts as "not yet" and not as a failure, because the phone may have no
        // row for the photo until the push arrives.
        return testsupport::waitFor(
            [&] {
                const ZVSyncFileMetaDataPtr record = h.phoneMetaData(relative);
                return record && record->rotation() == rotation;
            },
            timeoutMs);
    }
    // Holds the running mark of the photo sync, as a running two-way sync does.
    void holdSyncing()
    {
        // The mark is set before the notification is posted, so a listener that asks for the
        // running state finds it already true. No sync really runs. TearDown waits for the running
        // state to end, so each hold needs a matching release.
        ZVSynchManager::sharedManager()->markSyncIngForItem(ZVPhotoPreviewController::photoSyncItem());
        platform::NotificationCenter::defaultCenter().post(ZVSyncSyncStartNotification);
    }
    void releaseSyncing()
    {
        // Same order as in holdSyncing(): the mark is cleared first, so listeners of the complete
        // notification see that editing is allowed again.
        ZVSynchManager::sharedManager()->unMarkSyncIngForItem(ZVPhotoPreviewController::photoSyncItem());
        platform::NotificationCenter::defaultCenter().post(ZVSyncSyncCompleteNotification);
    }
    QAction *menuItem(const QString &title) const
    {
        QMenu *menu = preview->rightMenu();
        // Menu items are brought up to date when the menu opens. Calling the handler directly does
        // this without popping up a menu, which would block the test.
        preview->menuWillOpen(menu);
        for (QAction *action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the harness, declared first, outlives the
    // provider, the host, the window and the preview that work on its library.
    SyncHarness h;
    ZVPhotoLocalDataProvider provider;
    ZVFileList photos;
    ZVFileList albumFiles;
    Host host;
    QWidget window;
    std::unique_ptr<ZVPhotoPreviewController> preview;
};

} // namespace

TEST_F(PhotoPreviewControllerEditTest, ARotationIsWrittenShownAndPushedToThePhoneInRealTime)
{
    QTest::mouseClick(preview->rotateButton(), Qt::LeftButton);
    // The stored row is awaited before the model and the view are looked at, since the rotation is
    // written first and shown afterwards.
    ASSERT_TRUE(testsupport::waitFor([&] {
        const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(PhotoA);
        return row && row->rotation() == 90;
    }));
    ASSERT_TRUE(testsupport::waitFor([&] { return visual(host.shown)->rotateAngle() == 90; }));
    EXPECT_EQ(preview->imageView()->orientation(), 90);
    // The provider keeps its own map of records, keyed by the lower-cased path. It has to follow
    // the edit as well, or a later read through the provider would bring back the old angle.
    EXPECT_EQ(provider.metaDatas().value(ZVSyncFile::lowerUniPathForUniPath(uniPathOf(PhotoA)))->rotation(), 90u);

    // The host hears of it once the rotations stopped, then the phone follows.
    ASSERT_TRUE(testsupport::waitFor([&] { return host.didRotate == 1; }));
    EXPECT_TRUE(phoneShowsRotation(PhotoA, 90));
}

TEST_F(PhotoPreviewControllerEditTest, FourQuickRotationsComeBackToUprightWithOneHostRefreshAndOnePush)
{
    int pushes = 0;
    int ended = 0;
    // Declared after the two counters its handlers write to, so it is destroyed before them.
    QObject observer;
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                       [&](const platform::Notification &) { ++pushes; });
    center.addObserver(&observer, ZVSyncSyncCompleteNotification, nullptr,
                       [&](const platform::Notification &) { ++ended; });
    for (int i = 0; i < 4; ++i) {
        // The angle runs 90, 180, 270 and back to 0. Each click waits until the angle differs from
        // the one before it; otherwise two clicks could start from the same value and a turn would
        // be lost.
        const qint64 before = visual(host.shown)->rotateAngle();
        QTest::mouseClick(preview->rotateButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitFor([&] { return visual(host.shown)->rotateAngle() != before; }));
    }
    EXPECT_EQ(visual(host.shown)->rotateAngle(), 0);
    EXPECT_EQ(preview->imageView()->orientation(), 0);
    // The row is expected to remain with rotation 0 after the full circle, so it is dereferenced
    // without a null check.
    EXPECT_EQ(SyncHarness::libraryMetaData(PhotoA)->rotation(), 0u);
    // Once the push has ended nothing is left to send.
    ASSERT_TRUE(testsupport::waitFor([&] { return ended == 1; }, 30000));
    EXPECT_FALSE(preview->hasPendingDidRotateImage());
    // Lets queued work run before the counts are checked, so a surplus refresh or push would show
    // up as 2 instead of arriving unnoticed after the test.
    testsupport::runQueuedEvents();
    EXPECT_EQ(host.didRotate, 1);
    EXPECT_EQ(pushes, 1);
}

TEST_F(PhotoPreviewControllerEditTest, ThePhotoRotatedIsPushedEvenWhenTheUserWentOnToTheNextOne)
{
    // Kept separately because show(PhotoB) replaces host.shown, while the test still has to follow
    // the first photo.
    const std::shared_ptr<ZVVisualFile> rotated = visual(host.shown);
    QTest::mouseClick(preview->rotateButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitFor([&] { return rotated->rotateAngle() == 90; }));
    // Next photo before the push goes out.
    ASSERT_TRUE(preview->hasPendingDidRotateImage());
    // The pending check just above proves that the switch happens inside the delay between the
    // rotation and the host's refresh, which is the case under test.
    show(PhotoB);
    // PhotoB must appear upright: the 90 of the previous photo may not carry over to the view.
    EXPECT_EQ(preview->imageView()->orientation(), 0);

    ASSERT_TRUE(testsupport::waitFor([&] { return host.didRotate == 1; }));
    EXPECT_TRUE(phoneShowsRotation(PhotoA, 90));
    // No record at all is as good as rotation 0, since PhotoB was never edited and the phone need
    // not have a row for it.
    const ZVSyncFileMetaDataPtr other = h.phoneMetaData(PhotoB);
    EXPECT_TRUE(!other || other->rotation() == 0u);
}

TEST_F(PhotoPreviewControllerEditTest, WithRealTimeSyncOffARotationChangesTheComputerSideOnly)
{
    // SetUp leaves real-time sync on, so it is switched off here before the first edit.
    ZVSynchManager::sharedManager()->updateCachedRealTimeSyncWithItemEnable(pushItem(), false);
    int pushes = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                                                              [&](const platform::Notification &) { ++pushes; });
    QTest::mouseClick(preview->rotateButton(), Qt::LeftButton);
    // The host is told of a rotation whether or not it is pushed, so this call marks the point
    // after which a missing push can be judged.
    ASSERT_TRUE(testsupport::waitFor([&] { return host.didRotate == 1; }));
    testsupport::runQueuedEvents();
    EXPECT_EQ(SyncHarness::libraryMetaData(PhotoA)->rotation(), 90u);
    EXPECT_EQ(pushes, 0);
    const ZVSyncFileMetaDataPtr onPhone = h.phoneMetaData(PhotoA);
    EXPECT_TRUE(!onPhone || onPhone->rotation() == 0u);
}

TEST_F(PhotoPreviewControllerEditTest, AStarGoesThroughTheHostAndReachesThePhone)
{
    ASSERT_FALSE(preview->starButton()->isHidden());
    QTest::mouseClick(preview->starButton(), Qt::LeftButton);
    // Checked without a wait: the icon and the button change as part of the click, while the row
    // and the phone's record follow later and are polled below.
    EXPECT_TRUE(preview->imageView()->isStarIconVisible());
    // action() names what the next click will do, so a starred photo carries the action that
    // removes the star.
    EXPECT_EQ(preview->starButton()->action(), QByteArrayLiteral("unFavoriteAction"));
    ASSERT_TRUE(testsupport::waitFor([&] {
        const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(PhotoA);
        return row && row->isStarred();
    }));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            const ZVSyncFileMetaDataPtr record = h.phoneMetaData(PhotoA);
            return record && record->isStarred();
        },
        30000));

    // The button now takes the star away, once the end of the push has
    // reached the page (the button is given back by that notification, which
    // comes on the main queue after the running state is cleared).
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return !ZVPhotoPreviewController::isPhotoSyncing() && preview->starButton()->isEnabled(); }, 30000));
    QTest::mouseClick(preview->starButton(), Qt::LeftButton);
    EXPECT_FALSE(preview->imageView()->isStarIconVisible());
    EXPECT_EQ(preview->starButton()->action(), QByteArrayLiteral("favoriteAction"));
    EXPECT_TRUE(testsupport::waitFor([&] { return !SyncHarness::libraryMetaData(PhotoA)->isStarred(); }));
}

TEST_F(PhotoPreviewControllerEditTest, EditsDuringASyncAreRefusedWithTheToastAndChangeNothing)
{
    // The spy is attached before the sync is held, so that toasts from every refused edit are
    // counted.
    QSignalSpy toasts(preview.get(), &ZVPhotoPreviewController::hudShown);
    holdSyncing();
    EXPECT_FALSE(preview->rotateButton()->isEnabled());
    EXPECT_FALSE(preview->starButton()->isEnabled());
    EXPECT_FALSE(preview->moveButton()->isEnabled());

    // The buttons are disabled but a click on them must still produce the toast. Three clicks here
    // and two direct calls below make the five toasts expected.
    QTest::mouseClick(preview->rotateButton(), Qt::LeftButton);
    QTest::mouseClick(preview->starButton(), Qt::LeftButton);
    QTest::mouseClick(preview->moveButton(), Qt::LeftButton);
    // Routes that bypass the buttons are refused all the same.
    preview->rotateImageAction(nullptr);
    preview->favoriteAction(nullptr);
    ASSERT_EQ(toasts.size(), 5);
    for (const QList<QVariant> &toast : toasts)
        EXPECT_EQ(toast.at(0).toString(), syncRefusal());
    // Every menu item but "Get Info" is off.
    preview->menuWillOpen(preview->rightMenu());
    for (QAction *action : preview->rightMenu()->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        // Comparing the two booleans checks both directions at once: "Get Info" must be enabled,
        // and every other visible item must be disabled.
        EXPECT_EQ(action->isEnabled(), action->text() == platform::L(QStringLiteral("Get Info")))
            << action->text().toStdString();
    }
    testsupport::runQueuedEvents();
    const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(PhotoA);
    // A photo that was never edited may have no row, so null is accepted along with a row that has
    // neither star nor rotation.
    EXPECT_TRUE(!row || (row->rotation() == 0 && !row->isStarred()));
    EXPECT_EQ(visual(host.shown)->rotateAngle(), 0);
    EXPECT_FALSE(visual(host.shown)->starred());
    EXPECT_FALSE(preview->imageView()->isStarIconVisible());
    EXPECT_EQ(preview->imageView()->orientation(), 0);
    // The counters never go down, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(host.deletes + host.exports + host.syncs, 0);

    // The end of the sync gives the buttons back.
    releaseSyncing();
    // The buttons are checked with no wait, so the preview has to react while releaseSyncing() is
    // still posting its notification.
    EXPECT_TRUE(preview->rotateButton()->isEnabled());
    EXPECT_TRUE(preview->starButton()->isEnabled());
    EXPECT_TRUE(preview->moveButton()->isEnabled());
}

TEST_F(PhotoPreviewControllerEditTest, DeleteAndSaveAsFromTheMenuGoToTheHost)
{
    QAction *remove = menuItem(platform::L(QStringLiteral("Delete")));
    QAction *save = menuItem(platform::L(QStringLiteral("Save as...")));
    ASSERT_TRUE(remove && save);
    ASSERT_TRUE(remove->isEnabled() && save->isEnabled());
    // trigger() runs the action as a chosen menu item would. The preview deletes and saves nothing
    // itself here; the two counters show that it passed the request on to its host.
    remove->trigger();
    save->trigger();
    EXPECT_EQ(host.deletes, 1);
    EXPECT_EQ(host.exports, 1);
}

TEST_F(PhotoPreviewControllerEditTest, MovingToAnotherAlbumMovesTheFileAndPushesTheMove)
{
    const ZVViewModelPtr trips = album(QStringLiteral("Trips"));
    ASSERT_TRUE(trips);
    QMenu *menu = preview->rightMenu();
    preview->menuWillOpen(menu);
    QMenu *submenu = nullptr;
    for (QAction *action : menu->actions())
        if (action->menu())
            submenu = action->menu();
    ASSERT_TRUE(submenu);
    // The submenu has its own opening step, so the album entries are read only after menuWillOpen
    // has been called for it too.
    preview->menuWillOpen(submenu);
    QAction *toTrips = nullptr;
    QAction *toOwn = nullptr;
    for (QAction *action : submenu->actions()) {
        // Entries are compared with the display name, because that is what the submenu shows;
        // album() finds the model by folder name first.
        if (action->text() == trips->displayname())
            toTrips = action;
        if (action->text() == album(QStringLiteral("Camera"))->displayname())
            toOwn = action;
    }
    ASSERT_TRUE(toTrips && toOwn);
    // The photo's own album is not offered.
    EXPECT_FALSE(toOwn->isEnabled());
    ASSERT_TRUE(toTrips->isEnabled());
    // Copied before the move, so the later check looks at the old location whatever path the model
    // carries by then.
    const QString before = visual(host.shown)->localAbsPath();
    toTrips->trigger();

    ASSERT_TRUE(testsupport::waitFor([&] { return host.moves.size() == 1; }));
    // The outer first() picks the only move reported, the inner one the result for its single
    // photo.
    const ZVSyncFileMoveResultPtr result = host.moves.first().first();
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_FALSE(QFileInfo::exists(before));
    EXPECT_TRUE(QFileInfo::exists(result->dstSyncFile()->localAbsPath()));
    EXPECT_TRUE(result->dstSyncFile()->localAbsPath().contains(QStringLiteral("Trips")));
    // On the phone the move has two visible effects, the file in Trips and its absence from
    // Camera. Both are polled, as the file may exist in both places for a moment. Empty bytes
    // stand for an absent file.
    EXPECT_TRUE(
        testsupport::waitFor([&] { return !h.onPhone(QStringLiteral("Pictures/Trips/a.jpg")).isEmpty(); }, 30000));
    EXPECT_TRUE(testsupport::waitFor([&] { return h.onPhone(PhotoA).isEmpty(); }, 30000));
}

TEST_F(PhotoPreviewControllerEditTest, ThePopoverMovesToTheChosenAlbumAndPushesNothingForThePhotosOwnAlbum)
{
    // The host puts the bar into its own window, where the popover hangs.
    preview->navbarView()->setParent(&window);
    preview->navbarView()->setGeometry(0, 0, window.width(), 47);
    preview->navbarView()->show();
    // Laid out again after the bar has its new parent and size, so that the move button has its
    // place before it is clicked and the popover is attached to it.
    preview->layoutSubView();
    int pushes = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                                                              [&](const platform::Notification &) { ++pushes; });
    const QString before = visual(host.shown)->localAbsPath();

    QTest::mouseClick(preview->moveButton(), Qt::LeftButton);
    ZVPhotoMoveToAlbumsListViewController *list = preview->photoDstAlbumsVC();
    ASSERT_TRUE(list && list->popover());
    // The list must hold the same albums in the same order, because the indexes taken from
    // host.albums below are used as its row numbers.
    ASSERT_EQ(list->albums(), host.albums);
    // indexOf gives -1 for an album that is not found, which the check below rejects before it
    // could be used as a row.
    const qsizetype own = host.albums.indexOf(album(QStringLiteral("Camera")));
    const qsizetype trips = host.albums.indexOf(album(QStringLiteral("Trips")));
    ASSERT_TRUE(own >= 0 && trips >= 0);
    // Choosing the photo's own album still reports a result to the host and closes the popover,
    // but the file stays where it is and no sync starts.
    list->shouldSelectRow(own);
    ASSERT_TRUE(testsupport::waitFor([&] { return host.moves.size() == 1; }));
    EXPECT_TRUE(testsupport::waitFor([&] { return !list->popover(); }));
    testsupport::runQueuedEvents();
    EXPECT_EQ(pushes, 0);
    EXPECT_TRUE(QFileInfo::exists(before));

    QTest::mouseClick(preview->moveButton(), Qt::LeftButton);
    ASSERT_TRUE(preview->photoDstAlbumsVC() && preview->photoDstAlbumsVC()->popover());
    // The list is fetched from the preview again and not taken from the earlier pointer, since the
    // first popover has been closed in between.
    preview->photoDstAlbumsVC()->shouldSelectRow(trips);
    // moves still holds the entry from the first choice, so the real move is the second one.
    ASSERT_TRUE(testsupport::waitFor([&] { return host.moves.size() == 2; }));
    EXPECT_FALSE(QFileInfo::exists(before));
    EXPECT_TRUE(
        testsupport::waitFor([&] { return !h.onPhone(QStringLiteral("Pictures/Trips/a.jpg")).isEmpty(); }, 30000));
}

TEST_F(PhotoPreviewControllerEditTest, ARecordFromTheHostIsStoredAndShownWithoutAPush)
{
    int pushes = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                                                              [&](const platform::Notification &) { ++pushes; });
    // The record stands for a change that already came from elsewhere. It has to be stored and
    // shown like an edit made here, but sending it back would be a needless push.
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(uniPathOf(PhotoA));
    record->setStarred(1);
    record->setRotation(180);
    preview->updateMetaData(record);
    EXPECT_TRUE(preview->imageView()->isStarIconVisible());
    EXPECT_EQ(preview->starButton()->action(), QByteArrayLiteral("unFavoriteAction"));
    // The orientation is polled, while the row below is read at once: by the time 180 is shown, it
    // must already be stored.
    ASSERT_TRUE(testsupport::waitFor([&] { return preview->imageView()->orientation() == 180; }));
    const ZVSyncFileMetaDataPtr row = SyncHarness::libraryMetaData(PhotoA);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rotation(), 180u);
    EXPECT_TRUE(row->isStarred());
    EXPECT_EQ(provider.metaDatas().value(ZVSyncFile::lowerUniPathForUniPath(uniPathOf(PhotoA)))->rotation(), 180u);
    testsupport::runQueuedEvents();
    EXPECT_EQ(pushes, 0);
}

TEST_F(PhotoPreviewControllerEditTest, ASmartAlbumRefusesTheMoveWithItsToast)
{
    // An explicit false from the host refuses the move before any album list is made, which is why
    // photoDstAlbumsVC() is still null at the end.
    host.shouldHandleMove = false;
    QSignalSpy toasts(preview.get(), &ZVPhotoPreviewController::hudShown);
    QTest::mouseClick(preview->moveButton(), Qt::LeftButton);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(
        toasts.first().at(0).toString(),
        platform::L(QStringLiteral("You are in a smart album of pictures, unable to move pictures to other albums")));
    EXPECT_EQ(preview->photoDstAlbumsVC(), nullptr);
}

// A store that cannot be written: the file stands where the metadata folder
// belongs, in a process that has not opened the store yet.
TEST(PhotoPreviewControllerRotationFailureTest, ARotationThatCannotBeWrittenIsReportedAndNotShown)
{
    // The photo is put straight into the library. A two-way run as in the fixture would open the
    // metadata store, and the blocking file would then come too late.
    const ZVSyncFilePtr placed = syncdevicetest::putPhoto(SyncHarness::library(), uniPathOf(PhotoA), photoBytes(1));
    ASSERT_TRUE(placed);
    const QString folder = SyncHarness::library()->starDirPathWithFileType(1);
    // Only the parent folder is created. The last part of the path must stay free for the plain
    // file that takes the folder's place.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    {
        // The inner scope closes the file before the preview is used. An empty file is enough, as
        // a folder cannot be created where a file of the same name exists.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The model is built by hand because this test loads no library, and the preview therefore
    // works without a data provider.
    auto file = std::make_shared<ZVImageFile>(SyncHarness::libraryFile(PhotoA));
    file->setUniPath(uniPathOf(PhotoA));
    file->setLocalAbsPath(SyncHarness::libraryFile(PhotoA));
    auto item = ZVViewModel::create();
    item->setZvfile(file);

    Host host;
    QWidget window;
    window.resize(900, 600);
    window.show();
    ZVPhotoPreviewController preview(std::make_shared<ZVPhotoPreviewLocalConfig>());
    preview.setDelegate(&host);
    // Real-time sync is switched on so that a rotation taken as successful would lead to a push.
    // With it off, the count of 0 pushes at the end would prove nothing.
    ZVSynchManager::sharedManager()->updateCachedRealTimeSyncWithItemEnable(
        ZVSyncUnequalItem::itemWithDevice1Device2FileType(SyncHarness::library(), ZVSyncPhoneDevice::sharedInstance(),
                                                          1),
        true);
    preview.showInSuperviewFromRectWithViewModel(&window, {}, item);
    preview.revealImage(QUrl::fromLocalFile(file->localAbsPath()));
    int pushes = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                                                              [&](const platform::Notification &) { ++pushes; });

    QSignalSpy toasts(&preview, &ZVPhotoPreviewController::hudShown);
    QTest::mouseClick(preview.rotateButton(), Qt::LeftButton);
    // The toast marks the end of the failed write, so the angle, the view and the pending state
    // can be read directly afterwards.
    ASSERT_TRUE(testsupport::waitFor([&] { return toasts.size() == 1; }));
    EXPECT_EQ(toasts.first().at(0).toString(), platform::L(QStringLiteral("PhotoPreviewRotationNotSaved")));
    // Neither the file nor the view may have moved on to 90, since that angle would be gone the
    // next time the photo is loaded.
    EXPECT_EQ(file->rotateAngle(), 0);
    EXPECT_EQ(preview.imageView()->orientation(), 0);
    // Nothing may be scheduled for the host either. The queued events are run next, so a late
    // refresh or push would still be counted.
    EXPECT_FALSE(preview.hasPendingDidRotateImage());
    testsupport::runQueuedEvents();
    EXPECT_EQ(host.didRotate, 0);
    EXPECT_EQ(pushes, 0);
}
