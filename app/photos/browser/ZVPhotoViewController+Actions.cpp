// Actions on the selected photos: copying them to the other side, restoring
// them from the recycle bin, starring and unstarring them (which on the
// computer library also reaches the phone through a one-way real-time sync),
// and the states the context menu asks for.
//
// The restore walks the photos strictly one at a time and reports its
// progress as "Reverting..."; a photo that cannot be restored counts as done
// and the others go on. Results reach the page on the main thread, and a
// page that went meanwhile starts nothing further.

#include "photos/browser/ZVPhotoViewController.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVVisualFile.h"

#include <QMenu>

namespace {

// The exact type is compared, not the base class, because albums derive from ZVViewModel too and
// must not pass as photos.
bool isPlainPhoto(const ZVViewModelPtr &item)
{
    return item && typeid(*item) == typeid(ZVViewModel);
}

// Gives null for a null item and for any other type. The exact match is what makes the static cast
// valid.
std::shared_ptr<ZVPhotoAlbumViewModel> asAlbum(const ZVViewModelPtr &item)
{
    if (!item || typeid(*item) != typeid(ZVPhotoAlbumViewModel))
        return nullptr;
    return std::static_pointer_cast<ZVPhotoAlbumViewModel>(item);
}

ZVSyncItemPtr photoSyncItem()
{
    return ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                      ZVSyncPhoneDevice::sharedInstance(), 1);
}

// Null when there is no item, no file, or a file of another class, so callers must check before
// reading star or rotation.
std::shared_ptr<ZVVisualFile> visualFileOf(const ZVViewModelPtr &item)
{
    return item ? std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile()) : nullptr;
}

} // namespace

// The state of one restore, shared by the callbacks, which keep it alive between photos. next
// counts the photos taken up and done those answered. restoredItems is filled only with the memory
// cache on, so it can be shorter than restoredFiles.
struct ZVPhotoViewController::ResumeRun
{
    ZVViewModelList items;
    qsizetype next = 0;
    qsizetype done = 0;
    ZVViewModelList restoredItems;
    ZVSyncFileList restoredFiles;
    // The bin files the restored ones were taken from, in the same order.
    ZVSyncFileList takenFiles;
    bool stopped = false;
};

// ---------------------------------------------------------------- copy across

void ZVPhotoViewController::syncMenuAction(QObject *sender)
{
    (void)sender;
    // What the action does depends on the page: the phone page exports, while the computer page
    // collects file paths and posts them.
    if (!isLocalDataProvider()) {
        // The phone's photos go to the computer library.
        doExportToLocalPhoto();
        return;
    }
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    // Gives an empty string when the item has no file or the file cannot be transformed, and the
    // callers leave those out. The item must not be null, which isPlainPhoto has checked by then.
    const auto pathOf = [library](const ZVViewModelPtr &item) {
        const ZVFilePtr file = item->zvfile();
        if (!file)
            return QString();
        file->setType(2);
        const ZVSyncFilePtr sync = ZVSyncFile::transformFromFile(file);
        return sync ? library->localAbsFilePathWithFile(sync) : QString();
    };
    QVariantList paths;
    // An album stands for the plain photos directly in it. Nothing here removes duplicates, so a
    // photo selected both by itself and through its album is listed twice.
    for (const ZVViewModelPtr &item : selectedViewModelItems()) {
        if (isPlainPhoto(item)) {
            if (const QString path = pathOf(item); !path.isEmpty())
                paths.append(path);
        } else if (const auto album = asAlbum(item)) {
            for (const ZVViewModelPtr &child : album->childrenViewModels())
                if (isPlainPhoto(child))
                    if (const QString path = pathOf(child); !path.isEmpty())
                        paths.append(path);
        }
    }
    if (paths.isEmpty())
        return;
    // The import is not called directly: the paths travel in the notification, with this page as
    // the sender.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVPhotoImportFromLocalPhoto"), this,
                                                       {{QStringLiteral("filePaths"), paths}});
}

// ---------------------------------------------------------------- restore

void ZVPhotoViewController::resumeMenuAction(QObject *sender)
{
    (void)sender;
    auto run = std::make_shared<ResumeRun>();
    run->items = selectedViewModelItems();
    if (run->items.isEmpty())
        return;
    // The stop flag must be cleared before the first step, because resumeNext checks it first and
    // a stop left from an earlier run would end this one at once.
    resetStopProgressPanel();
    resumeNext(run);
}

// Takes up one photo and returns; the report for that photo calls this method again. This chain,
// rather than a loop, keeps the restores one at a time.
void ZVPhotoViewController::resumeNext(const std::shared_ptr<ResumeRun> &run)
{
    if (run->next >= run->items.size())
        return;
    if (shouldStopProgressPanel()) {
        run->stopped = true;
        dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(m_dataProvider, false, QString(),
                                                                                  QString(), QString(), 100);
        finishResume(run);
        return;
    }
    const ZVViewModelPtr item = run->items.at(run->next++);
    // The file is null when the item or its file is missing or cannot be transformed. Such a photo
    // is reported as failed further down, without asking the bin.
    const ZVSyncFilePtr file = item && item->zvfile() ? ZVSyncFile::transformFromFile(item->zvfile()) : nullptr;
    QPointer<ZVPhotoViewController> self(this);
    // Each report is taken on the main thread, where the next photo starts.
    const auto report = [self, run, item, file](const ZVSyncFilePtr &restored) {
        if (!self)
            return;
        // Failures count too, otherwise done would not reach the total and the run would not
        // finish.
        ++run->done;
        if (restored) {
            // With the memory cache the same model goes back into the albums, so it must point to
            // the restored place. The item needs no null check, as a restored file comes only from
            // a request made for an item with a file.
            if (self->m_config && self->m_config->isMemoryCacheEnabled()) {
                if (const ZVFilePtr model = item->zvfile()) {
                    model->setUniPath(restored->uniPath());
                    model->setLocalAbsPath(restored->localAbsPath());
                }
                run->restoredItems.append(item);
            }
            restored->setChangedType(ZVSyncFile::ChangedAdded);
            // Both lists grow together, so that the same index names a restored file and its bin
            // file.
            run->restoredFiles.append(restored);
            run->takenFiles.append(file);
        }
        const qsizetype total = run->items.size();
        // Checked after the answer is counted, so a photo restored just before the stop is still
        // recorded by finishResume.
        if (self->shouldStopProgressPanel()) {
            run->stopped = true;
            self->dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
                self->m_dataProvider, false, QString(), QString(), QString(), 100);
            self->finishResume(run);
            return;
        }
        const QString title = platform::L(QStringLiteral("Reverting..."));
        // Progress is the share of photos answered: 2 of 4 gives 50. The last photo skips this
        // branch, closes the panel and finishes the run.
        if (run->done < total) {
            self->dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
                self->m_dataProvider, true, title, QString(), QString(), double(run->done) / double(total) * 100.0);
            self->resumeNext(run);
            return;
        }
        self->dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
            self->m_dataProvider, false, title, QString(), QString(), 100);
        self->finishResume(run);
    };
    if (!file) {
        // The failure takes the same route through the main thread as an answer from the bin, so
        // the chain goes on in one way.
        platform::Dispatch::main([report] { report(nullptr); }, this);
        return;
    }
    // Both outcomes end in report. A failure arrives as a null file, and the error's details are
    // dropped.
    ZVSyncGarbageDevice::sharedInstance()->resumeFileWithFileSuccessFailure(
        file,
        [report, self](const ZVSyncFilePtr &restored) {
            platform::Dispatch::main([report, restored] { report(restored); }, self.data());
        },
        [report, self](const platform::Error &) {
            platform::Dispatch::main([report] { report(nullptr); }, self.data());
        });
}

// Ends a run, whether it went through all photos or was stopped. If nothing came back, the stores
// and models are left alone and only the signal is sent.
void ZVPhotoViewController::finishResume(const std::shared_ptr<ResumeRun> &run)
{
    if (run->restoredFiles.isEmpty()) {
        Q_EMIT resumeFinished(0);
        return;
    }
    // The provider's stores lose the bin entries (also one whose photo came
    // back under a free name) and tell the sync and the other pages; this
    // page's models follow: moved back in place with the memory cache, else
    // loaded again.
    if (auto *provider = qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider))
        provider->recordRestoredFromGarbage(run->takenFiles, run->restoredFiles);
    if (m_config && m_config->isMemoryCacheEnabled()) {
        resumePhotos(run->restoredItems);
    } else {
        m_lastreloadTime = 0;
        reloadDataFromDevice();
    }
    // The number is of photos restored, not tried: 5 selected with 1 failure gives 4.
    Q_EMIT resumeFinished(int(run->restoredFiles.size()));
}

// ---------------------------------------------------------------- favourite

void ZVPhotoViewController::favoriteMenuAction(QObject *sender)
{
    (void)sender;
    favoriteTypeActionWithFavoriteForItems(true, selectedViewModelItems());
}

void ZVPhotoViewController::unFavoriteMenuAction(QObject *sender)
{
    (void)sender;
    favoriteTypeActionWithFavoriteForItems(false, selectedViewModelItems());
}

// Works in two stages: it gathers the photos and their sync records and asks the provider to store
// the star, then applyFavoriteResult does the rest once that succeeds. Pages whose cells have no
// star item do nothing.
void ZVPhotoViewController::favoriteTypeActionWithFavoriteForItems(bool favorite, ZVViewModelList items)
{
    if (!m_config || !m_config->isCellStarItemEnabled() || !m_dataProvider)
        return;
    ZVViewModelList photos;
    ZVSyncFileList syncFiles;
    // The record carries the rotation along with the star, 0 if the file is not a ZVVisualFile.
    // Size and checksum are added only when a sync file is passed. The photo must have a file,
    // which both callers check.
    const auto recordFor = [favorite](const ZVViewModelPtr &photo, const ZVSyncFilePtr &sync) {
        auto record = std::make_shared<ZVSyncFileMetaData>();
        record->setUniPath(photo->zvfile()->uniPath());
        record->setStarred(favorite ? 1 : 0);
        const auto visual = visualFileOf(photo);
        record->setRotation(visual ? quint64(visual->rotateAngle()) : 0);
        if (sync) {
            record->setRelatedFileSize(sync->size());
            record->setRelatedFileChecksum(sync->checksum());
        }
        return record;
    };
    for (const ZVViewModelPtr &item : items) {
        if (isPlainPhoto(item) && item->zvfile()) {
            photos.append(item);
            const ZVSyncFilePtr sync = ZVSyncFile::localFileWithLocalAbsPath(item->zvfile()->localAbsPath());
            // A photo without a sync file is already in the photos list, so it is still starred;
            // it is only left out of the sync.
            if (!sync)
                continue;
            sync->setChangedType(ZVSyncFile::ChangedMetaDataModified);
            ZVSyncFileMetaDataPtr record = recordFor(item, sync);
            // The record takes seconds, so milliseconds are divided: 1500 becomes 1.5. An invalid
            // date leaves the field unset.
            if (sync->createdDate().isValid())
                record->setRelatedFileCreateTime(double(sync->createdDate().toMSecsSinceEpoch()) / 1000.0);
            sync->setMetaData(record);
            syncFiles.append(sync);
        } else if (const auto album = asAlbum(item)) {
            // Photos reached through an album are transformed from their model's file, and their
            // records carry no size, checksum or creation time.
            for (const ZVViewModelPtr &child : album->childrenViewModels()) {
                if (!isPlainPhoto(child) || !child->zvfile())
                    continue;
                photos.append(child);
                const ZVSyncFilePtr sync = ZVSyncFile::transformFromFile(child->zvfile());
                if (!sync)
                    continue;
                sync->setMetaData(recordFor(child, nullptr));
                sync->setChangedType(ZVSyncFile::ChangedMetaDataModified);
                syncFiles.append(sync);
            }
        }
    }
    // The star shows at once; the grid cells to mark once the store agrees.
    QList<IBSectionIndexSet> cells;
    // Positions are looked up in the album shown now. Photos that are not in it give no cell, and
    // with no current album the list stays empty.
    const ZVPhotoAlbumViewModelPtr shown = currentAlbumModel();
    for (const ZVViewModelPtr &photo : std::as_const(photos)) {
        if (shown)
            if (const std::optional<IBSectionIndexSet> pair = shown->indexSetForItem(photo))
                cells.append(*pair);
        const auto visual = visualFileOf(photo);
        if (visual && !visual->uniPath().isEmpty() && visual->starred() != favorite)
            visual->setStarred(favorite);
    }
    // The lists are captured by value because the answer can come after this method has returned,
    // and the page is held weakly because it may be gone by then.
    QPointer<ZVPhotoViewController> self(this);
    m_dataProvider->updateStarsWithStarredItemsCompletion(
        favorite, photos, [self, favorite, photos, syncFiles, cells](const platform::Error &error) {
            platform::Dispatch::main(
                [self, favorite, photos, syncFiles, cells, error] {
                    // After an error nothing further runs: no sync, no album change and no
                    // favoriteFinished.
                    if (!self || !error.isNull())
                        return;
                    self->applyFavoriteResult(favorite, photos, syncFiles, cells);
                },
                self.data());
        });
}

// Runs on the main thread after the store has accepted the star. It starts the phone sync if one
// applies, updates the provider, and then brings the albums and the grid in line.
void ZVPhotoViewController::applyFavoriteResult(bool favorite, const ZVViewModelList &photos,
                                                const ZVSyncFileList &syncFiles, const QList<IBSectionIndexSet> &cells)
{
    // Needs all three: the computer library, real-time sync switched on for photos, and at least
    // one file to send.
    if (isLocalDataProvider() && photoSyncItem()->isRealTimeSync() && !syncFiles.isEmpty()) {
        const std::shared_ptr<ZVSyncUnequalItem> item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(
            ZVSyncMacDevice::sharedInstance(), ZVSyncPhoneDevice::sharedInstance(), 1);
        item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
        item->setChangedFiles(syncFiles);
        ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(item, true, {});
    }
    m_dataProvider->updateFiles(syncFiles);
    // Without cached albums there is no model to adjust, so the page loads again and the signal is
    // sent from here.
    if (!m_config->isMemoryCacheEnabled() || !m_pmodelAlbums) {
        reloadDataFromDevice();
        Q_EMIT favoriteFinished(favorite);
        return;
    }
    const ZVPhotoAlbumViewModelPtr star = m_pmodelAlbums->starAlbum();
    // Starring puts the star album among the page's albums before filling it. Unstarring removes
    // the album once its last photo has gone.
    if (favorite) {
        m_pmodelAlbums->addAlbum(star);
        star->addItems(photos);
    } else {
        star->deleteItems(photos);
        if (star->itemlist().isEmpty())
            m_pmodelAlbums->deleteAlbums({star});
    }
    // In the star album itself the change adds or removes cells, so the grid is rebuilt, with the
    // scroll offset saved before and restored after. An emptied album cannot stay on show, so the
    // page goes back to all photos.
    if (currentAlbumModel() == star) {
        if (star->itemlist().isEmpty()) {
            backToAllAlbum();
        } else {
            saveScrollViewOffset();
            reloadGrid();
            restoreScrollViewOffset();
        }
    } else if (m_gridView) {
        // Other albums keep their photos in place, so marking the tiles is enough. A position that
        // has no tile gives null and is skipped.
        for (const IBSectionIndexSet &pair : cells)
            if (auto *tile = qobject_cast<ZVPhotoItemView *>(m_gridView->itemViewWithIndexSet(pair)))
                tile->setIsStar(favorite);
    }
    Q_EMIT favoriteFinished(favorite);
}

// The first photo in sorted order decides for the whole selection. An album is represented by its
// first child, and empty albums are passed over: an empty album followed by a starred photo gives
// true. With no photo at all the answer is false.
bool ZVPhotoViewController::isFirstItemStar() const
{
    for (const ZVViewModelPtr &item : sortedSelectedViewModelItems()) {
        ZVViewModelPtr photo;
        if (isPlainPhoto(item)) {
            photo = item;
        } else if (const auto album = asAlbum(item)) {
            const ZVViewModelList children = album->childrenViewModels();
            if (children.isEmpty())
                continue;
            photo = children.first();
        } else {
            continue;
        }
        const auto visual = visualFileOf(photo);
        return visual && visual->starred();
    }
    return false;
}

// Only the first selected item is looked at, so later albums in the selection don't hide the
// entry.
bool ZVPhotoViewController::shouldShowInfoMenuItem() const
{
    if (!isLocalDataProvider())
        return false;
    const ZVViewModelList selected = selectedViewModelItems();
    return !selected.isEmpty() && !asAlbum(selected.first());
}

void ZVPhotoViewController::updateSyncMenuEnableState()
{
    const ZVSyncItemPtr item = photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    // The action is usable when a phone is known by its UUID and no sync covers the photos
    // already, neither a real-time one nor one now running.
    const bool usable = !ZVSyncPhoneDevice::sharedInstance()->deviceUUID().isEmpty() &&
                        !manager->isRealTimeSyncWithItem(item) && !manager->isSyncIngForItem(item);
    // Disabled items keep no action, so the menu shows them greyed.
    QMenu *menu = rightClickMenu();
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        if (menuItemTag(action) != 6)
            continue;
        // The action name is put back as well as cleared, so an entry greyed earlier works again
        // once syncing is possible.
        setMenuItemAction(action, usable ? QByteArray("syncMenuAction") : QByteArray());
        action->setEnabled(usable);
    }
}
