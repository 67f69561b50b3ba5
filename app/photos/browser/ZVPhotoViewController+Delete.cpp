// The page's deletes. The phone page deletes on the phone through the page
// base (always confirmed). The computer page moves photos into the library's
// recycle bin without asking, or, inside the open recycle bin, deletes them
// for good after a confirmation; then it edits its album models in memory so
// the grid changes in place. The running flag is set before the work starts
// and cleared when it ended.

#include "photos/browser/ZVPhotoViewController.h"

#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "content/ZVPageTransfer.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "sync/ZVSyncFile.h"

#include <QPointer>
#include <QSet>

namespace {

// True only when the album has a file whose uni path is the recycle bin's. A null album or one
// without a file answers false, so in deleteOnComputer a page with no open album moves photos to
// the bin rather than deleting them for good.
bool isGarbageUniPath(const ZVPhotoAlbumViewModelPtr &album)
{
    return album && album->zvfile() &&
           NSStringPath::isSamePath(album->zvfile()->uniPath(), ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
}

// Key for matching a page model with a file the provider reports as deleted. finishComputerDelete
// builds its set through the same lowerUniPathForUniPath, so both sides are compared in one form;
// changing only one of them would leave deleted photos in the grid.
QString itemKey(const ZVViewModelPtr &item)
{
    return item && item->zvfile() ? ZVSyncFile::lowerUniPathForUniPath(item->zvfile()->uniPath()) : QString();
}

} // namespace

// Any page that is not the computer page asks every time; the computer page asks only while the
// opened album is the recycle bin, the same test that makes deleteOnComputer pass toGarbage as
// false.
bool ZVPhotoViewController::shouldShowAlertBeforeDel() const
{
    if (!isLocalDataProvider())
        return true;
    // On the computer page only a delete for good is confirmed.
    return isGarbageUniPath(m_pmodelOpenedAlbum);
}

void ZVPhotoViewController::showDeleteDoneMessage(quint64 itemCount)
{
    (void)itemCount;
}

// Entry point that picks the phone or computer path. While an import or export runs, or with
// nothing to delete, it returns at once and the callback is not called.
void ZVPhotoViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    if (isImportingOrExporting() || items.isEmpty())
        return;
    m_lastImportedFiles.clear();
    if (isLocalDataProvider())
        deleteOnComputer(items, callback);
    else
        deleteOnPhone(items, callback);
}

void ZVPhotoViewController::deleteOnPhone(const ZVViewModelList &items, const Completion &callback)
{
    auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider);
    // This return comes before the flag is raised, so a provider of another type cannot leave the
    // phone delete flag set.
    if (!phone)
        return;
    // Albums are flattened into their photos for the later media library step: an album of 12
    // photos plus one single photo gives 13 entries.
    ZVViewModelList photos;
    for (const ZVViewModelPtr &item : items) {
        if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item))
            photos += album->itemlist();
        else if (item)
            photos << item;
    }
    ZVPhotoHandlingFlag *flags = ZVPhotoHandlingFlag::shareInstance();
    flags->setIsHandlingPhoneDel(true);
    ZVLogger::debug(QStringLiteral("self.isHandlingPhoneDel === %1 =========").arg(flags->isHandlingPhoneDel()));
    // The photos and callback are captured by value because the block may run after this method
    // has returned and its locals are gone.
    phone->deleteRemoteFilesUsingBlock([this, photos, callback] {
        doDeleteNeedUpdateMediaLibraryCallback(photos, true, [callback](const platform::Error &error) {
            ZVPhotoHandlingFlag *flags = ZVPhotoHandlingFlag::shareInstance();
            ZVLogger::debug(
                QStringLiteral("self.isHandlingPhoneDel === %1 =========").arg(flags->isHandlingPhoneDel()));
            // Cleared before the callback, so code that the callback starts already sees the phone
            // delete as ended.
            flags->setIsHandlingPhoneDel(false);
            if (callback)
                callback(error);
        });
    });
}

void ZVPhotoViewController::deleteOnComputer(const ZVViewModelList &items, const Completion &callback)
{
    auto *library = qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider);
    if (!library)
        return;
    // Decided once from the album open at the start and carried through the callbacks, so opening
    // another album during the delete does not change how the result is handled.
    const bool toGarbage = !isGarbageUniPath(m_pmodelOpenedAlbum);
    // Set before the provider starts, so an automatic sync waits for the delete.
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalDel(true);
    // The page can be closed while the provider works; QPointer then turns null instead of
    // dangling.
    QPointer<ZVPhotoViewController> self(this);
    library->deleteWithFilesShouldAddGarbageCallback(
        items, toGarbage,
        [self, items, toGarbage, callback](const ZVSyncFileList &deleted, const platform::Error &error) {
            ZVLogger::debug(QStringLiteral("deleted %1 files").arg(deleted.size()));
            // The provider answers on the main thread; the page's models are touched there only.
            platform::Dispatch::main([self, items, toGarbage, callback, deleted, error] {
                if (!self) {
                    // The flag lives in a shared instance that outlasts the page, so it has to be
                    // cleared even when the page is gone. The models are left alone and the
                    // callback is not called.
                    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalDel(false);
                    return;
                }
                self->finishComputerDelete(items, toGarbage, deleted, error, callback);
            });
        });
}

// Applies the provider's result on the main thread. A failure edits no model and lets doDeleteDone
// reload. A success sorts the requested items by what was really deleted, edits the album models
// if the memory cache is on, then redraws or reloads, and leaves an emptied virtual album.
void ZVPhotoViewController::finishComputerDelete(const ZVViewModelList &items, bool toGarbage,
                                                 const QList<ZVSyncFilePtr> &deleted, const platform::Error &error,
                                                 const Completion &callback)
{
    const QString deleting = platform::L(QStringLiteral("Deleting..."));
    // Updates the panel as visible and then as hidden, both at 100, so the delete ends with the
    // panel dismissed. Capturing the title by reference works because the lambda is only called
    // inside this method.
    const auto passPanel = [this, &deleting] {
        dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(m_dataProvider, true, deleting,
                                                                                  QString(), QString(), 100);
        dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(m_dataProvider, false, deleting,
                                                                                  QString(), QString(), 100);
    };
    if (error) {
        ZVPageTransfer::playSound(QStringLiteral("Funk"));
        doDeleteDone(error);
        if (callback)
            callback(error);
        passPanel();
        ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalDel(false);
        return;
    }
    ZVPageTransfer::playSound(QStringLiteral("empty_trash"));

    // The reported files decide what leaves the models, not the request: with 5 photos requested
    // and 3 reported, the other 2 stay in the grid.
    QSet<QString> deletedKeys;
    for (const ZVSyncFilePtr &file : deleted)
        if (file)
            deletedKeys.insert(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()));
    ZVViewModelList deletedModels;
    ZVPhotoAlbumViewModelList albumsToRemove;
    // Albums that keep some photos, each paired with the photos it loses; used only when the album
    // list is showing.
    QList<QPair<ZVPhotoAlbumViewModelPtr, ZVViewModelList>> partlyEmptied;
    bool requestedStarOrCamera = false;
    for (const ZVViewModelPtr &item : items) {
        if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item)) {
            if (m_pmodelAlbums && (album == m_pmodelAlbums->starAlbum() || album == m_pmodelAlbums->cameraAlbum()))
                requestedStarOrCamera = true;
            const ZVViewModelList photos = album->childrenViewModels();
            ZVViewModelList gone;
            for (const ZVViewModelPtr &photo : photos)
                if (deletedKeys.contains(itemKey(photo))) {
                    deletedModels << photo;
                    gone << photo;
                }
            // An album goes as a whole if it was empty or lost everything: 3 of 3 removes it, 2 of
            // 3 makes it partly emptied, and 0 of 3 leaves it untouched.
            if (photos.isEmpty() || gone.size() == photos.size())
                albumsToRemove << album;
            else if (!gone.isEmpty())
                partlyEmptied << qMakePair(album, gone);
        } else if (deletedKeys.contains(itemKey(item))) {
            deletedModels << item;
        }
    }

    bool back = false;
    const ZVPhotoAlbumViewModelPtr shown = currentAlbumModel();
    if (m_config && m_config->isMemoryCacheEnabled() && m_pmodelAlbums) {
        // Milliseconds are cut to whole seconds, so 5999 becomes 5. The time is read once, which
        // gives all photos of one delete the same trash date.
        const quint64 now = quint64(platform::Clock::currentMSecsSinceEpoch() / 1000);
        for (const ZVViewModelPtr &model : deletedModels)
            model->setDateTrashedIfIsZVVisualFile(now);
        if (isShowingAlbumList()) {
            for (const auto &entry : partlyEmptied)
                entry.first->deleteItems(entry.second);
            m_pmodelAlbums->deleteAlbums(albumsToRemove);
        } else if (m_pmodelOpenedAlbum) {
            m_pmodelOpenedAlbum->deleteItems(deletedModels);
            // Checked after the photos were taken out, so zero means this delete left the album
            // empty. Only a virtual album is left then; an ordinary one stays open.
            back = m_pmodelOpenedAlbum->totalItemNumber() == 0 && m_pmodelOpenedAlbum->zvfile() &&
                   isVirtualAlbumUniPath(m_pmodelOpenedAlbum->zvfile()->uniPath());
        } else if (shown) {
            shown->deleteItems(deletedModels);
            if (shown == m_pmodelAlbums->entireAlbum())
                if (const ZVPhotoAlbumViewModelPtr total = m_pmodelAlbums->totalCameraAlbum())
                    total->deleteItems(deletedModels);
        }
        // This matters only for a delete for good, since a move to the bin sweeps the listed
        // albums anyway.
        const bool everywhere =
            requestedStarOrCamera ||
            (shown && (shown == m_pmodelAlbums->starAlbum() || shown == m_pmodelAlbums->entireAlbum() ||
                       shown == m_pmodelAlbums->cameraAlbum() || shown == m_pmodelAlbums->totalCameraAlbum()));
        // A photo shown elsewhere too (an album and the all-photos album) leaves every album it was in.
        if (everywhere || toGarbage)
            for (const ZVPhotoAlbumViewModelPtr &listed : m_pmodelAlbums->itemlist())
                if (listed && !isGarbageUniPath(listed))
                    listed->deleteItems(deletedModels);
        if (toGarbage && !deletedModels.isEmpty()) {
            // These albums are edited directly, whether or not itemlist() holds them. One of them
            // may have been edited above already, so deleteItems has to accept photos that are no
            // longer there.
            for (const ZVPhotoAlbumViewModelPtr &special :
                 {m_pmodelAlbums->starAlbum(), m_pmodelAlbums->cameraAlbum(), m_pmodelAlbums->totalCameraAlbum(),
                  m_pmodelAlbums->entireAlbum()})
                if (special)
                    special->deleteItems(deletedModels);
            // The bin is filled after the other albums have let go of the photos, and the sweep
            // over the listed albums skips it, so the new entries are not taken out again.
            if (const ZVPhotoAlbumViewModelPtr bin = m_pmodelAlbums->garbageAlbum()) {
                m_pmodelAlbums->addAlbum(bin);
                bin->addItems(deletedModels);
                bin->updatePathsOfItemsUniPathLocalAbsPath(deletedModels, QString(), QString());
            }
        }
        if (!toGarbage && !deletedModels.isEmpty())
            if (const ZVPhotoAlbumViewModelPtr bin = m_pmodelAlbums->garbageAlbum())
                bin->deleteItems(deletedModels);
        // Comes after all the edits above, because each of them can empty an album.
        dropEmptyVirtualAlbums();
    } else {
        // Without the memory cache no model was edited, so the count still includes the deleted
        // photos. An opened virtual album of 5 with 5 items requested counts as emptied.
        back = m_pmodelOpenedAlbum && m_pmodelOpenedAlbum->totalItemNumber() == items.size() &&
               m_pmodelOpenedAlbum->zvfile() && isVirtualAlbumUniPath(m_pmodelOpenedAlbum->zvfile()->uniPath());
    }

    // Cleared before the redraw or reload and before the callback, so both run with the local
    // delete already marked as ended.
    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalDel(false);
    doDeleteDone(platform::Error());
    if (back)
        backToAllAlbum();
    passPanel();
    if (callback)
        callback(platform::Error());
}

// Brings the page up to date after a delete. On an error the page reloads from the device, since
// its models may not match the files; on success it redraws from the edited models or, without the
// memory cache, reloads in a later main thread call.
void ZVPhotoViewController::doDeleteDone(const platform::Error &error)
{
    if (error) {
        ZVLogger::debug(QStringLiteral("delete failed [do delete done] error ====== \n%1").arg(error.description()));
        reloadDataFromDevice();
        return;
    }
    if (m_config && m_config->isMemoryCacheEnabled()) {
        ZVLogger::debug(QStringLiteral("prefix reload data from memory [do delete done]"));
        redrawKeepingOffset();
        reloadBadge();
    } else {
        ZVLogger::debug(QStringLiteral("prefix reload data from device [do delete done]"));
        QPointer<ZVPhotoViewController> self(this);
        platform::Dispatch::main(
            [self] {
                if (!self)
                    return;
                // Reset before the reload, as the drop import does, so the time of the previous
                // load does not count for this one.
                self->m_lastreloadTime = 0;
                self->reloadDataFromDevice();
            },
            this);
    }
    // Reached only on success, because the error branch has returned by now.
    if (isPhoneDataProvider())
        ZVPageTransfer::postDiskspaceChanged();
}
