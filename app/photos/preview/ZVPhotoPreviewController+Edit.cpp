// The preview's editing actions and its context menu: rotation and moves are
// written to the computer library here and pushed to the phone while
// real-time sync is on; star, delete, save and copy go to the host.

#include "photos/preview/ZVPhotoPreviewController.h"

#include "Categories/NSString+Path.h"

#include "photos/browser/ZVPhotoMoveToAlbumsListViewController.h"
#include "photos/data/ZVPhotoDataProvider.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPreviewLocalConfig.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoInfoPopverContentView.h"
#include "photos/preview/ZVPhotoPreviewBaseView.h"
#include "photos/preview/ZVPhotoPreviewNavBar.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileMoveResult.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"

#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVProgressHUD/ZVProgressHUD.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVGenericDevice.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVisualFile.h"

#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <utility>

namespace {

constexpr qint64 PhotoFileType = 1;

const QString &syncInProgressMessage()
{
    // The English sentence doubles as the localization key; it is translated where it is shown.
    static const QString key = QStringLiteral("Sync is in progress, unable to complete the operation");
    return key;
}

// The one-way item that pushes library changes to the phone.
std::shared_ptr<ZVSyncUnequalItem> pushItem()
{
    return ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                             ZVSyncPhoneDevice::sharedInstance(), PhotoFileType);
}

void startPush(const std::shared_ptr<ZVSyncUnequalItem> &item, const ZVSyncFileList &files)
{
    // The computer is set as the master, the side the changes come from. The completion is empty,
    // so nothing here learns whether the push succeeded.
    item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
    item->setChangedFiles(files);
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(item, true, {});
}

} // namespace

bool ZVPhotoPreviewController::isPhotoSyncing()
{
    // The state is asked for with the equal item of the two devices, while the pushes in this code
    // use a separate one-way item.
    return ZVSynchManager::sharedManager()->isSyncIngForItem(photoSyncItem());
}

std::shared_ptr<ZVSyncItem> ZVPhotoPreviewController::photoSyncItem()
{
    return ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                           ZVSyncPhoneDevice::sharedInstance(), PhotoFileType);
}

void ZVPhotoPreviewController::showHUDWithMsg(const QString &message)
{
    // The message is drawn only while there is a view, but the signal goes out either way.
    if (m_view)
        ZVProgressHUD::showHUDAddedToWithMsgAnimated(m_view, message, true);
    Q_EMIT hudShown(message);
}

// A click on a disabled edit button, or any edit while a photo sync runs, is
// explained and refused. The running sync is asked directly too: a button's
// state may lag behind a sync that has just started, and an edit written
// under a running sync would be half-applied by it.
bool ZVPhotoPreviewController::refuseEditDuringSync(QObject *sender)
{
    // A menu action or a null sender gives a null button here, and then only a running sync can
    // refuse the edit. A true answer tells the caller to stop.
    auto *button = qobject_cast<ZVButton *>(sender);
    const bool disabledButton = button && !button->isEnabled() && !button->disableAction().isEmpty();
    if (!disabledButton && !isPhotoSyncing())
        return false;
    if (disabledButton && !isPhotoSyncing() && button == rotateButton())
        return true; // a GIF's rotate button: nothing to explain
    showHUDWithMsg(platform::L(syncInProgressMessage()));
    return true;
}

// ---------------------------------------------------------------------------
// Rotation
// ---------------------------------------------------------------------------

void ZVPhotoPreviewController::rotateImageAction(QObject *sender)
{
    // The new angle is written to the library first. The picture, the provider's records and the
    // cached thumbnail follow only once that write has succeeded; a failure leaves them as they
    // were and shows a message.
    if (refuseEditDuringSync(sender))
        return;
    const std::shared_ptr<ZVVisualFile> file = visualFile();
    if (!file)
        return;
    // A negative angle is raised to 0 before the cast, because -90 as an unsigned number would
    // become a huge value.
    const quint64 rotation =
        ZVSyncFileMetaData::nextRotationForRotation(quint64(std::max<qint64>(0, file->rotateAngle())));
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(file->uniPath());
    // The record carries the star together with the rotation, so the current star is written along
    // with the new angle.
    record->setStarred(file->starred() ? 1 : 0);
    record->setRotation(rotation);

    // Keeps the controller until the write answered, as the picture turns then.
    QPointer<ZVPhotoPreviewController> self(this);
    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        PhotoFileType, {record}, false, [self, file, record, rotation](const platform::Error &error) {
            if (!self)
                return;
            if (error) {
                ZVLogger::error(QStringLiteral("rotation not written: %1").arg(error.description()));
                self->showHUDWithMsg(platform::L(QStringLiteral("PhotoPreviewRotationNotSaved")));
                return;
            }
            // The callback holds the file object itself, so the angle is stored even when another
            // photo is shown by now, and the next turn of this photo starts from it.
            file->setRotateAngle(qint64(rotation));
            // The picture turns only while it still shows this photo.
            if (self->m_imageView && self->visualFile() == file)
                self->m_imageView->rotateImageByAngle(qint64(rotation));
            if (self->m_dataProvider)
                self->m_dataProvider->updateMetaDatas({record});
            // The cached thumbnail is found by device, path and modified date. The turn sets none
            // of these here, so without the purge the cache would go on giving the picture at its
            // old angle.
            ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(
                ZVSyncMacDevice::sharedInstance()->deviceUUID(), file->uniPath(), file->modifiedDate());
            // An image file also holds a thumbnail of its own; an empty image drops it. Other
            // visual files keep theirs.
            if (std::dynamic_pointer_cast<ZVImageFile>(file))
                file->setThumbnailImage(QImage());
            // The rotated photo is pushed, not whichever one is shown when
            // the delay ends: the user may have gone on to the next photo.
            if (!self->m_rotatedPaths.contains(file->localAbsPath()))
                self->m_rotatedPaths.append(file->localAbsPath());
            // Each further turn starts the delay again, so quick turns gather in m_rotatedPaths
            // and leave in one push. A photo turned twice is listed once, which is enough because
            // rotateSync reads its record afresh.
            self->m_didRotateTimer.start();
        });
}

void ZVPhotoPreviewController::didRotateImage()
{
    // The host hears of the turn even when real-time sync is off and rotateSync pushes nothing.
    if (auto *d = delegate())
        d->photoPreviewControllerDidRotateImage(this);
    rotateSync();
}

void ZVPhotoPreviewController::rotateSync()
{
    // The list is taken and emptied in one step, before the real-time check. Turns made while
    // real-time sync is off are therefore dropped from the list and not pushed from here later.
    const QStringList paths = std::exchange(m_rotatedPaths, {});
    const std::shared_ptr<ZVSyncUnequalItem> item = pushItem();
    if (!item->isRealTimeSync())
        return;
    item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
    ZVSyncFileList files;
    // A path that no longer gives a sync file is left out before the counter below is set, so the
    // counter matches the number of reads started.
    for (const QString &path : paths)
        if (const ZVSyncFilePtr file = ZVSyncFile::localFileWithLocalAbsPath(path))
            files.append(file);
    if (files.isEmpty())
        return;
    // One push for the rotations of the last second, once every record is read.
    auto waiting = std::make_shared<qsizetype>(files.size());
    for (const ZVSyncFilePtr &file : std::as_const(files)) {
        // The counter already holds the full number before the first read, so an answer that comes
        // at once cannot start the push early. It is shared because the callbacks may run after
        // this method has returned.
        ZVSyncMacDevice::sharedInstance()->getMetaDataWithFileTypeUniPathCompletion(
            PhotoFileType, file->uniPath(),
            [item, file, files, waiting](std::optional<ZVSyncDevice::MetaDataMap> records) {
                ZVSyncFileMetaDataPtr record;
                // The record is looked for under the exact path, then under its lower-case form.
                // When neither is there, or the read gave nothing, a new record with only the path
                // stands in, so the file is still pushed.
                if (records) {
                    record = records->value(file->uniPath());
                    if (!record)
                        record = records->value(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()));
                }
                if (!record) {
                    record = std::make_shared<ZVSyncFileMetaData>();
                    record->setUniPath(file->uniPath());
                }
                file->setMetaData(record);
                // Checksum, size and creation time tie the record to the file's present content.
                // The time is in seconds with a fraction: 1500 milliseconds become 1.5.
                record->setRelatedFileChecksum(file->checksum());
                record->setRelatedFileSize(file->size());
                record->setRelatedFileCreateTime(double(file->createdDate().toMSecsSinceEpoch()) / 1000.0);
                ZVLogger::debug(QStringLiteral("metaData ===== %1").arg(record->description()));
                // Marks a change of metadata only, unlike the deleted and added marks that a move
                // uses.
                file->setChangedType(ZVSyncFile::ChangedMetaDataModified);
                // With three files the counter goes 3, 2, 1, 0, and the third answer starts the
                // push, in whatever order the answers come. A read that never answered would hold
                // back the whole push.
                if (--*waiting == 0)
                    startPush(item, files);
            });
    }
}

// ---------------------------------------------------------------------------
// Star
// ---------------------------------------------------------------------------

void ZVPhotoPreviewController::favoriteAction(QObject *sender)
{
    attemptFavorite(sender, true);
}

void ZVPhotoPreviewController::unFavoriteAction(QObject *sender)
{
    attemptFavorite(sender, false);
}

// The host stars or unstars the photo; the button then shows what the file
// object says, whatever the host did.
void ZVPhotoPreviewController::attemptFavorite(QObject *sender, bool favorite)
{
    if (refuseEditDuringSync(sender))
        return;
    if (auto *d = delegate())
        d->photoPreviewControllerAttemptFavorite(this, favorite);
    // Read as soon as the host's call returns, and nothing here looks again later. A host that
    // stars the photo afterwards has to update the button itself. Without a file the star shows as
    // off.
    const std::shared_ptr<ZVVisualFile> file = visualFile();
    updateStarButtonWithCurrentFavoriteStatus(file && file->starred());
}

void ZVPhotoPreviewController::updateStarButtonWithCurrentFavoriteStatus(bool starred)
{
    if (m_imageView)
        m_imageView->makeStarIconVisible(starred);
    if (m_navBar)
        m_navBar->updateStarButtonWithCurrentFavoriteStatus(starred);
}

void ZVPhotoPreviewController::updateMetaData(const ZVSyncFileMetaDataPtr &metaData)
{
    if (!metaData)
        return;
    // The star changes at once, while the rotation and the provider's records wait until the write
    // has succeeded. Unlike rotateImageAction, this neither purges the thumbnail nor starts a
    // push.
    updateStarButtonWithCurrentFavoriteStatus(metaData->isStarred());
    QPointer<ZVPhotoPreviewController> self(this);
    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        PhotoFileType, {metaData}, false, [self, metaData](const platform::Error &error) {
            if (error || !self)
                return;
            // An unset rotation is not the same as an angle of 0: a record without one leaves the
            // picture as it is.
            if (self->m_imageView && metaData->rotation() != ZVSyncFileMetaData::RotationUnset)
                self->m_imageView->rotateImageByAngle(qint64(metaData->rotation()));
            if (self->m_dataProvider)
                self->m_dataProvider->updateMetaDatas({metaData});
        });
}

// ---------------------------------------------------------------------------
// Move to album
// ---------------------------------------------------------------------------

void ZVPhotoPreviewController::movePhotoAction(QObject *sender)
{
    ZVPhotoPreviewControllerDelegate *d = delegate();
    if (d) {
        // Only an explicit false refuses the move; no answer counts as allowed. The question comes
        // before the sync check, so in a smart album its own message is the one shown.
        const std::optional<bool> allowed = d->photoPreviewControllerShouldHandleMove(this);
        if (allowed && !*allowed) {
            showHUDWithMsg(platform::L(
                QStringLiteral("You are in a smart album of pictures, unable to move pictures to other albums")));
            return;
        }
    }
    if (refuseEditDuringSync(sender))
        return;
    // The albums come from the host, so nothing can be offered without one. A popover that is
    // still up is not replaced by a second one.
    if (!d || (m_photoDstAlbumsVC && m_photoDstAlbumsVC->popover()))
        return;
    // No list ends the action quietly, whereas an empty list still opens the popover, with no
    // albums in it.
    const std::optional<ZVViewModelList> albums = d->photoPreviewControllerCanMovedDestinationAlbums(this);
    if (!albums)
        return;
    showAlbumsPopoverWithAlbumsNumber(albums->size());
    // Null when no move button was found in a window and no list had been made before.
    if (!m_photoDstAlbumsVC)
        return;
    m_photoDstAlbumsVC->setAlbums(*albums);
    QPointer<ZVPhotoPreviewController> self(this);
    // The block keeps its own copy of the list, so a row number always means the album that was
    // shown, whatever the host's list becomes later.
    const ZVViewModelList chosen = *albums;
    m_photoDstAlbumsVC->setSelectRowBlock([self, chosen](qsizetype row) {
        // A row of -1, which a table without a selection reports, is dropped here together with
        // rows past the end.
        if (!self || row < 0 || row >= chosen.size())
            return;
        if (self->m_photoDstAlbumsVC && self->m_photoDstAlbumsVC->popover())
            self->m_photoDstAlbumsVC->popover()->closePopover();
        // With true, a photo that ends up where it was is not pushed.
        self->moveToAlbum(chosen.at(row), true);
    });
}

void ZVPhotoPreviewController::showAlbumsPopoverWithAlbumsNumber(qsizetype count)
{
    ZVButton *button = moveButton();
    if (!button || !button->window())
        return;
    // The list controller is made anew each time, as the height of its view depends on the number
    // of albums.
    delete m_photoDstAlbumsVC;
    m_photoDstAlbumsVC = new ZVPhotoMoveToAlbumsListViewController(this);
    auto *list = new QWidget();
    // One row of 30 points more than there are albums, plus 6, up to 620. Three albums give 4 * 30
    // + 6 = 126; 19 give 606; 20 would give 636 and are cut to 620.
    list->resize(202, int(std::min<qsizetype>((count + 1) * 30 + 6, 620)));
    m_photoDstAlbumsVC->setView(list);
    m_photoDstAlbumsVC->addTableView();
    // Popover anchors are in the window's bottom-left coordinates.
    const QPoint corner = button->mapTo(button->window(), QPoint(button->width(), button->height() + 4));
    // The corner is the button's right edge, 4 points below its bottom. In a window 600 high, a
    // corner 54 points from the top becomes y = 546.
    const QPointF anchor = platform::Geometry::flipped(QPointF(corner), button->window()->height());
    m_photoDstAlbumsVC->attachPopoverInWindowAtPointPositionDisplay(button->window(), anchor,
                                                                    ZVArrowPopoverPositionBelowLeftward, true);
}

void ZVPhotoPreviewController::movePhotoActionWithMenuItem(QObject *menuItem)
{
    auto *action = qobject_cast<QAction *>(menuItem);
    if (!action)
        return;
    // There is no button to examine for a menu item, so only a running sync refuses here.
    if (refuseEditDuringSync(nullptr))
        return;
    // The item carries its album's index in m_menuAlbums, as menuWillOpen stored it. The range is
    // checked because that list is replaced each time the submenu opens.
    const qsizetype index = action->data().toLongLong();
    const ZVViewModelPtr album = index >= 0 && index < m_menuAlbums.size() ? m_menuAlbums.at(index) : nullptr;
    if (album)
        moveToAlbum(album, false);
}

void ZVPhotoPreviewController::moveToAlbum(const ZVViewModelPtr &album, bool onlyChangedPlaces)
{
    const std::shared_ptr<ZVVisualFile> file = visualFile();
    const ZVFilePtr albumFile = album ? album->zvfile() : nullptr;
    if (!file || !albumFile)
        return;
    // The move works on a sync file made from the photo's path on this computer; without one
    // nothing is moved and the host is not told.
    const ZVSyncFilePtr source = ZVSyncFile::localFileWithLocalAbsPath(file->localAbsPath());
    if (!source)
        return;
    // The provider's record is attached before the move starts: the library
    // provider answers at once once loaded, and the move waits for its answer
    // whenever it comes.
    const QString dirPath = albumFile->localAbsPath();
    QPointer<ZVPhotoPreviewController> self(this);
    auto move = [self, source, dirPath, onlyChangedPlaces](const QMap<QString, ZVSyncFileMetaDataPtr> &records) {
        // A photo without a record gets a null one.
        source->setMetaData(records.value(source->uniPath()));
        // The push goes out even when the preview has gone meanwhile; only
        // the host's word is skipped then.
        ZVSyncMacDevice::sharedInstance()->moveFilesWithFilesToDirPathCompletion(
            {source}, dirPath, [self, onlyChangedPlaces](const ZVSyncDevice::MoveResultMap &results) {
                // The host gets the whole result map, failed moves included, before the push is
                // put together.
                if (self)
                    self->moveActionWithResults(results);
                // The item is made only now, so the real-time setting is the one in force when the
                // move ends, not when it began.
                const std::shared_ptr<ZVSyncUnequalItem> item = pushItem();
                if (!item->isRealTimeSync())
                    return;
                ZVSyncFileList changed;
                for (const ZVSyncFileMoveResultPtr &result : results) {
                    if (!result || !result->isSuccess() || !result->srcSyncFile() || !result->dstSyncFile())
                        continue;
                    // When a photo is moved to the folder it is already in, both paths are equal.
                    // The popover's move skips it, while the context menu's move, which passes
                    // false, still pushes it.
                    if (onlyChangedPlaces &&
                        result->srcSyncFile()->localAbsPath() == result->dstSyncFile()->localAbsPath())
                        continue;
                    // The phone is told of a move as a deletion at the old place and an addition
                    // at the new one, so one moved photo puts two entries in the list.
                    result->srcSyncFile()->setChangedType(ZVSyncFile::ChangedDeleted);
                    result->dstSyncFile()->setChangedType(ZVSyncFile::ChangedAdded);
                    changed << result->srcSyncFile() << result->dstSyncFile();
                }
                if (!changed.isEmpty())
                    startPush(item, changed);
            });
    };
    // The false lets the provider answer from its cache. Without a provider the move runs directly
    // with an empty map, so the photo goes without its record.
    if (m_dataProvider)
        m_dataProvider->fetchPhotoMetaDatasWithIgnoreCacheCompletion(false, move);
    else
        move({});
}

void ZVPhotoPreviewController::moveActionWithResults(const ZVPhotoPreviewControllerDelegate::MoveResults &results)
{
    if (auto *d = delegate())
        d->photoPreviewControllerMovePhotoWithResults(this, results);
}

// ---------------------------------------------------------------------------
// Delete, save as, copy to the other side
// ---------------------------------------------------------------------------

void ZVPhotoPreviewController::deleteAction(QObject *sender)
{
    // Deleting, saving and syncing only check for a running sync here and leave the work to the
    // host; without a host they do nothing.
    if (refuseEditDuringSync(sender))
        return;
    if (auto *d = delegate())
        d->photoPreviewControllerDeleteAction(this);
}

void ZVPhotoPreviewController::exportAction(QObject *sender)
{
    if (refuseEditDuringSync(sender))
        return;
    if (auto *d = delegate())
        d->photoPreviewControllerExportAction(this);
}

void ZVPhotoPreviewController::syncMenuAction(QObject *sender)
{
    if (refuseEditDuringSync(sender))
        return;
    if (auto *d = delegate())
        d->photoPreviewControllerAttemptSync(this);
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

QString ZVPhotoPreviewController::syncMenuItemTitle() const
{
    QString name;
    // The type of the configuration decides the direction: with the local one the title names the
    // phone, otherwise it names this application.
    if (dynamic_cast<ZVPhotoPreviewLocalConfig *>(m_previewConfig.get())) {
        ZVDeviceClient *client = currentClient();
        const ZVGenericDevicePtr device = client ? client->device() : ZVGenericDevicePtr();
        name = device ? device->phoneName() : QString();
        // Covers a missing client, a missing device and a device without a name alike.
        if (name.isEmpty())
            name = platform::L(QStringLiteral("Phone"));
    } else {
        name = platform::L(QStringLiteral("Zorvia File Manager"));
    }
    // The name goes in after the translation, so each language can put the placeholder where its
    // grammar needs it.
    return platform::L(QStringLiteral("TransportPhotoToPhone %@")).replace(QStringLiteral("%@"), name);
}

QMenu *ZVPhotoPreviewController::getRightMenu()
{
    // The menu is built once. Its sync title, visible items and enabled states are refreshed by
    // menuWillOpen each time it opens.
    if (m_rightMenu)
        return m_rightMenu;
    m_rightMenu = new QMenu();
    m_rightMenu->setObjectName(QStringLiteral("ZVPhotoPreviewMenu"));
    const auto addItem = [this](QMenu *menu, const QString &title, const char *action) {
        QAction *item = menu->addAction(title);
        // The name is stored for validateMenuItem, which decides by it whether the item is
        // enabled. It is also the method invoked by name below, so renaming one of these methods
        // means changing its string too. The captured pointer stays valid because the callers pass
        // string literals.
        item->setProperty("action", QByteArray(action));
        connect(item, &QAction::triggered, this,
                [this, item, action] { QMetaObject::invokeMethod(this, action, Q_ARG(QObject *, item)); });
        return item;
    };
    QAction *sync = addItem(m_rightMenu, syncMenuItemTitle(), "syncMenuAction");
    sync->setProperty("tag", SyncMenuItemTag);
    m_moveSubmenu = new QMenu(platform::L(QStringLiteral("Move to album")), m_rightMenu);
    QAction *move = m_rightMenu->addMenu(m_moveSubmenu);
    // This name only serves validation, which disables the whole submenu during a sync. The entry
    // is not connected to anything; its album items do the moving.
    move->setProperty("action", QByteArrayLiteral("movePhotoAction"));
    addItem(m_rightMenu, platform::L(QStringLiteral("Save as...")), "exportAction");
    m_rightMenu->addSeparator();
    addItem(m_rightMenu, platform::L(QStringLiteral("Get Info")), "getInfoMenuAction");
    m_rightMenu->addSeparator();
    addItem(m_rightMenu, platform::L(QStringLiteral("Delete")), "deleteAction");
    // Both menus are filled and checked just before they show, so they reflect the photo, the sync
    // and the albums of that moment.
    connect(m_rightMenu, &QMenu::aboutToShow, this, [this] { menuWillOpen(m_rightMenu); });
    connect(m_moveSubmenu, &QMenu::aboutToShow, this, [this] { menuWillOpen(m_moveSubmenu); });
    return m_rightMenu;
}

void ZVPhotoPreviewController::menuWillOpen(QMenu *menu)
{
    if (!menu)
        return;
    // The submenu is recognised by its translated title, so this key must stay the same as the one
    // getRightMenu uses.
    if (menu->title() == platform::L(QStringLiteral("Move to album"))) {
        // The old album items go first, or each opening would add the albums once more.
        menu->clear();
        std::optional<ZVViewModelList> albums;
        if (auto *d = delegate())
            albums = d->photoPreviewControllerCanMovedDestinationAlbums(this);
        // No host and no list from it both leave the submenu empty.
        m_menuAlbums = albums.value_or(ZVViewModelList());
        for (qsizetype i = 0; i < m_menuAlbums.size(); ++i) {
            const ZVViewModelPtr &album = m_menuAlbums.at(i);
            if (!album)
                continue;
            QAction *item = menu->addAction(album->displayname());
            // The index is the one in m_menuAlbums, not the place in the menu. With a null album
            // between A and C, C is the second item but carries 2, so the lookup still finds it.
            item->setData(qlonglong(i));
            item->setProperty("action", QByteArrayLiteral("movePhotoActionWithMenuItem"));
            connect(item, &QAction::triggered, this, [this, item] { movePhotoActionWithMenuItem(item); });
        }
    } else {
        const bool local = isLocalProvider();
        const bool automatic = ZVSynchManager::sharedManager()->getStartTypeWithItem(photoSyncItem()) == 1;
        for (QAction *item : menu->actions()) {
            if (item->menu() && item->menu()->title() == platform::L(QStringLiteral("Move to album")))
                item->setVisible(local);
            if (item->property("tag").toInt() == SyncMenuItemTag) {
                item->setText(syncMenuItemTitle());
                // The sync entry shows only while a client is there and the start type of the
                // photo sync is not 1.
                item->setVisible(!automatic && currentClient());
            }
        }
    }
    // Runs after the filling, so that new album items are checked as well.
    for (QAction *item : menu->actions())
        item->setEnabled(validateMenuItem(item));
}

bool ZVPhotoPreviewController::validateMenuItem(QAction *menuItem) const
{
    if (!menuItem)
        return false;
    // While the photo is loading, every item is disabled, the information entry included.
    if (isShowingLoadingView())
        return false;
    const QByteArray action = menuItem->property("action").toByteArray();
    const bool syncing = isPhotoSyncing();
    // These four are off during a sync; the information entry falls through to the end and stays
    // usable.
    if (action == "syncMenuAction" || action == "movePhotoAction" || action == "exportAction" ||
        action == "deleteAction")
        return !syncing;
    if (action == "movePhotoActionWithMenuItem") {
        const qsizetype index = menuItem->data().toLongLong();
        const ZVViewModelPtr album = index >= 0 && index < m_menuAlbums.size() ? m_menuAlbums.at(index) : nullptr;
        const ZVFilePtr albumFile = album ? album->zvfile() : nullptr;
        const std::shared_ptr<ZVVisualFile> file = visualFile();
        // A stale index, an album without a file or a missing photo disables the item, the same
        // cases in which the move itself would do nothing.
        if (syncing || !albumFile || !file)
            return false;
        // An album the photo already lies in stays in the list but cannot be chosen.
        return !NSStringPath::isPathInFolder(file->uniPath(), albumFile->uniPath());
    }
    return true;
}
