// Moving photos of the computer library from one album to another, from the
// context menu or from the preview: the destinations offered, the move, and
// the library's records, lists, thumbnails, models and real-time sync
// brought up to date afterwards.
//
// The library's sync device carries a photo's record (star and rotation) to
// its new place as it moves the file; the page writes the record again under
// the new uniPath with the star and the rotation it had, so a record read
// before the move (the provider's) never takes either away.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileMoveResult.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"

#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "platform/Clock.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QAction>

namespace {

// The record write, the record read and the real-time sync item use the same value, so the three
// work on one file type.
constexpr qint64 PhotoFileType = 1;

// A missing model or a model without a file gives an empty path, so callers can compare the result
// without checking for null first.
QString uniPathOf(const ZVViewModelPtr &model)
{
    const ZVFilePtr file = model ? model->zvfile() : ZVFilePtr();
    return file ? file->uniPath() : QString();
}

bool isOneOf(const QString &uniPath, const QStringList &paths)
{
    for (const QString &path : paths)
        if (NSStringPath::isSamePath(uniPath, path))
            return true;
    return false;
}

// Albums that are no move destination.
QStringList nonDestinationPaths()
{
    // The screenshots album is listed here but not in smartAlbumPaths(): photos can be moved out
    // of it from the preview, but it is not offered as a destination.
    return {ZVImageAlbumVirtualAlbum::garbageAlbumUniPath(), ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath(),
            ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath(), ZVImageAlbumVirtualAlbum::screenshotsUniPath(),
            ZVImageAlbumVirtualAlbum::starAlbumUniPath()};
}

// Albums whose photos are not moved from the preview.
QStringList smartAlbumPaths()
{
    return {ZVImageAlbumVirtualAlbum::starAlbumUniPath(), ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath(),
            ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath(), ZVImageAlbumVirtualAlbum::garbageAlbumUniPath()};
}

// Succeeded and the photo's file is somewhere else now.
bool countsAsMoved(const ZVSyncFileMoveResultPtr &result)
{
    // The paths are compared with case, so "/a/IMG.jpg" moved to "/a/img.jpg" counts as moved and
    // its record follows. The real-time sync in applyMenuMove() ignores case and leaves that same
    // move out.
    return result && result->isSuccess() && result->srcSyncFile() && result->dstSyncFile() &&
           result->srcSyncFile()->localAbsPath() != result->dstSyncFile()->localAbsPath();
}

// The record of the photo under its new uniPath, keeping star and rotation.
ZVSyncFileMetaDataPtr carriedRecord(const ZVSyncFileMetaDataPtr &old, const ZVSyncFilePtr &moved)
{
    // Star and rotation come from the old record, while path, size, checksum and creation time
    // describe the file at its new place. Neither argument may be null; carriedBatch() checks both
    // before calling.
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(moved->uniPath());
    record->setStarred(old->starred());
    record->setRotation(old->rotation());
    // Times are stored in seconds as a double, which keeps the fraction: 1500 ms becomes 1.5.
    record->setUpdateTime(double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0);
    record->setRelatedFileSize(moved->size());
    record->setRelatedFileChecksum(moved->checksum());
    record->setRelatedFileCreateTime(double(moved->createdDate().toMSecsSinceEpoch()) / 1000.0);
    return record;
}

// Tries the path as written and then its lower-case form, so a record stored under a lower-case
// key is still found. The result is null when the photo has no record.
ZVSyncFileMetaDataPtr recordFor(const QMap<QString, ZVSyncFileMetaDataPtr> &records, const QString &uniPath)
{
    ZVSyncFileMetaDataPtr record = records.value(uniPath);
    if (!record)
        record = records.value(ZVSyncFile::lowerUniPathForUniPath(uniPath));
    return record;
}

// One batch: delete markers for the old uniPaths and the carried records.
QList<ZVSyncFileMetaDataPtr> carriedBatch(const ZVSyncDevice::MoveResultMap &results,
                                          const QMap<QString, ZVSyncFileMetaDataPtr> &records)
{
    QMap<QString, ZVSyncFileMetaDataPtr> batch;
    for (const ZVSyncFileMoveResultPtr &result : results) {
        if (!countsAsMoved(result))
            continue;
        const ZVSyncFileMetaDataPtr old = recordFor(records, result->srcSyncFile()->uniPath());
        // A photo that had no record gets neither a delete marker nor a new record, since there is
        // no star or rotation to carry.
        if (!old)
            continue;
        const QString oldPath = result->srcSyncFile()->uniPath();
        // The marker goes in before the carried record. Should both have the same uniPath, the
        // carried record replaces the marker in the map, and star and rotation survive.
        batch.insert(oldPath, ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(oldPath));
        const ZVSyncFileMetaDataPtr carried = carriedRecord(old, result->dstSyncFile());
        result->dstSyncFile()->setMetaData(carried);
        batch.insert(carried->uniPath(), carried);
    }
    return batch.values();
}

// Writes the batch to the computer's device and hands it to the provider after the write
// succeeded, so the provider does not show records that were not stored. The provider may be gone
// by the time the write completes, which the guarded pointer covers. An empty batch causes no
// write.
void writeCarriedRecords(const QList<ZVSyncFileMetaDataPtr> &batch, QPointer<ZVPhotoDataProvider> provider)
{
    if (batch.isEmpty())
        return;
    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        PhotoFileType, batch, false, [batch, provider](const platform::Error &error) {
            if (error) {
                ZVLogger::error(QStringLiteral("photo page: the moved photos' records were not written: %1")
                                    .arg(error.description()));
                return;
            }
            if (provider)
                provider->updateMetaDatas(batch);
        });
}

} // namespace

ZVViewModelList ZVPhotoViewController::moveDestinationAlbums() const
{
    ZVViewModelList albums;
    if (!m_pmodelAlbums)
        return albums;
    bool hasCamera = false;
    const QString camera = m_dataProvider ? m_dataProvider->cameraDirWithIncludedSDCard(false) : QString();
    const QString cameraLower =
        m_dataProvider ? m_dataProvider->cameraDirWithIncludedSDCardLowercase(false, true) : QString();
    for (const ZVPhotoAlbumViewModelPtr &album : m_pmodelAlbums->itemlist()) {
        const QString path = uniPathOf(album);
        // The camera folder is looked for in two spellings. Empty paths, as found when there is no
        // provider, are skipped so that they cannot match an album without a path.
        hasCamera = hasCamera || (!camera.isEmpty() && NSStringPath::isSamePath(path, camera)) ||
                    (!cameraLower.isEmpty() && NSStringPath::isSamePath(path, cameraLower));
        albums.append(album);
    }
    // The camera album may be absent from the list, for instance after it ran empty, and is still
    // offered as a destination.
    if (!hasCamera && m_pmodelAlbums->cameraAlbum())
        albums.append(m_pmodelAlbums->cameraAlbum());
    const QStringList excluded = nonDestinationPaths();
    // Filtering comes last so that it also covers the camera album appended above. Null entries
    // are removed in the same pass.
    albums.removeIf([&excluded](const ZVViewModelPtr &album) { return !album || isOneOf(uniPathOf(album), excluded); });
    return albums;
}

std::optional<ZVViewModelList>
ZVPhotoViewController::photoPreviewControllerCanMovedDestinationAlbums(ZVPhotoPreviewController *preview)
{
    (void)preview;
    return moveDestinationAlbums();
}

std::optional<bool> ZVPhotoViewController::photoPreviewControllerShouldHandleMove(ZVPhotoPreviewController *preview)
{
    (void)preview;
    // The answer is false just while a smart album is open. With no opened album, moving is
    // allowed.
    return !(m_pmodelOpenedAlbum && isOneOf(uniPathOf(m_pmodelOpenedAlbum), smartAlbumPaths()));
}

void ZVPhotoViewController::movePhotoActionWithMenuItem(QObject *menuItem)
{
    auto *item = qobject_cast<QAction *>(menuItem);
    // The destination album travels in the data of the menu action. A sender that is not an
    // action, or data that holds no album, gives null, and the method ends at the check below.
    const auto destination =
        std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item ? item->data().value<ZVViewModelPtr>() : nullptr);
    const ZVFilePtr destinationFile = destination ? destination->zvfile() : ZVFilePtr();
    if (!destinationFile || destinationFile->localAbsPath().isEmpty())
        return;

    // The selection is read once and carried through the asynchronous steps, so the models are
    // later edited for the photos chosen at the time of the click even if the selection has
    // changed since.
    const ZVViewModelList selected = selectedViewModelItems();
    ZVSyncFileList files;
    const auto collect = [&files](const ZVViewModelPtr &photo) {
        const ZVFilePtr file = photo ? photo->zvfile() : ZVFilePtr();
        if (const ZVSyncFilePtr sync = file ? ZVSyncFile::localFileWithLocalAbsPath(file->localAbsPath()) : nullptr)
            files.append(sync);
    };
    for (const ZVViewModelPtr &chosen : selected) {
        if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(chosen)) {
            // A selected album contributes the files of its photos, not an entry of its own.
            // Photos without a sync file at their local path are left out of the list.
            for (const ZVViewModelPtr &photo : album->itemlist())
                collect(photo);
        } else {
            collect(chosen);
        }
    }
    if (files.isEmpty())
        return;

    QPointer<ZVPhotoViewController> self(this);
    const QString dirPath = destinationFile->localAbsPath();
    // Runs once the records are known. It does not depend on the page: if the page closes
    // meanwhile, the files are still moved and just the update of the page is skipped.
    auto move = [self, files, dirPath, selected, destination](const QMap<QString, ZVSyncFileMetaDataPtr> &records) {
        // Each file gets its record before the move starts, so that the device has star and
        // rotation at hand when it moves the file.
        for (const ZVSyncFilePtr &file : files)
            file->setMetaData(recordFor(records, file->uniPath()));
        ZVSyncMacDevice::sharedInstance()->moveFilesWithFilesToDirPathCompletion(
            files, dirPath, [self, selected, destination, records](const ZVSyncDevice::MoveResultMap &results) {
                if (self)
                    self->applyMenuMove(results, records, selected, destination);
            });
    };
    if (m_dataProvider)
        m_dataProvider->fetchPhotoMetaDatasWithIgnoreCacheCompletion(false, move);
    else
        move({});
}

// Brings the page up to date after a move from the menu: first records, provider lists and
// thumbnails of a local library, then the album models, then the real-time sync. The records are
// those fetched before the move, still keyed by the old paths.
void ZVPhotoViewController::applyMenuMove(const ZVSyncDevice::MoveResultMap &results,
                                          const QMap<QString, ZVSyncFileMetaDataPtr> &records,
                                          const ZVViewModelList &selected, const ZVPhotoAlbumViewModelPtr &destination)
{
    if (isLocalDataProvider()) {
        writeCarriedRecords(carriedBatch(results, records), m_dataProvider);
        const QString uuid = ZVSyncMacDevice::sharedInstance()->deviceUUID();
        for (const ZVSyncFileMoveResultPtr &result : results) {
            if (!countsAsMoved(result))
                continue;
            if (m_dataProvider) {
                m_dataProvider->deleteFilesToGarbage({result->srcSyncFile()}, true);
                m_dataProvider->deleteFilesToGarbage({result->srcSyncFile()}, false);
                m_dataProvider->addFilesFromGarbage({result->dstSyncFile()}, false);
            }
            // The cached thumbnail is filed under the old uniPath and file date, so it has to be
            // purged with the source's values and not the destination's.
            ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(
                uuid, result->srcSyncFile()->uniPath(), result->srcSyncFile()->modifiedDate());
        }
    }
    // With the memory cache on, the album models are edited in place. Otherwise, or without a
    // configuration, the library is read again.
    if (m_config && m_config->isMemoryCacheEnabled())
        movePhotosToAlbum(selected, destination);
    else
        reloadDataFromDevice();

    const std::shared_ptr<ZVSyncUnequalItem> item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(
        ZVSyncMacDevice::sharedInstance(), ZVSyncPhoneDevice::sharedInstance(), PhotoFileType);
    if (item->isRealTimeSync()) {
        ZVSyncFileList changed;
        for (const ZVSyncFileMoveResultPtr &result : results) {
            // Moves whose paths differ in case alone are not reported. Their deleted and added
            // entries would name the same path on a file system that ignores case.
            if (!result || !result->isSuccess() || !result->srcSyncFile() || !result->dstSyncFile() ||
                result->srcSyncFile()->localAbsPath().compare(result->dstSyncFile()->localAbsPath(),
                                                              Qt::CaseInsensitive) == 0)
                continue;
            // The sync is told of a move as a deletion plus an addition, so three moved photos
            // give six changed files.
            result->srcSyncFile()->setChangedType(ZVSyncFile::ChangedDeleted);
            result->dstSyncFile()->setChangedType(ZVSyncFile::ChangedAdded);
            changed << result->srcSyncFile() << result->dstSyncFile();
        }
        item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
        item->setChangedFiles(changed);
        // No sync is started when nothing was moved.
        if (!changed.isEmpty())
            ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(item, true, {});
    }
    // The signal is sent whatever the results were, also when no file was moved.
    Q_EMIT photosMoved();
}

void ZVPhotoViewController::photoPreviewControllerMovePhotoWithResults(ZVPhotoPreviewController *preview,
                                                                       const MoveResults &results)
{
    // Counts the photos that really moved and keeps the folder of the last one as the destination.
    // If none moved, the page and the preview stay as they are.
    qsizetype moved = 0;
    QString destinationPath;
    for (const ZVSyncFileMoveResultPtr &result : results) {
        if (!countsAsMoved(result))
            continue;
        ++moved;
        destinationPath = NSStringZVPath::stringByDeletingLastPathComponent(result->dstSyncFile()->uniPath());
    }
    if (moved == 0)
        return;

    if (isLocalDataProvider()) {
        // The records as they are now: the move itself carried them; the
        // page writes them again under the new place with star and rotation.
        QPointer<ZVPhotoDataProvider> provider(m_dataProvider);
        // The results are copied because the completion may run after this method has returned and
        // the caller's list is gone.
        const MoveResults kept = results;
        ZVSyncMacDevice::sharedInstance()->getMetaDataWithFileTypeCompletion(
            PhotoFileType, [kept, provider](std::optional<ZVSyncDevice::MetaDataMap> records) {
                // When the records could not be read, nothing is written.
                if (records)
                    writeCarriedRecords(carriedBatch(kept, *records), provider);
            });
    }

    const ZVViewModelPtr shown = preview ? preview->item() : ZVViewModelPtr();
    ZVViewModelPtr previous;
    // The count and the neighbour are taken before the models change, because the shown photo may
    // no longer be in the list after the move.
    qsizetype remaining = allViewModelItems().size();
    if (shown) {
        previous = previousItemBefore(shown);
        // Getting the shown photo back means there is no other one to go to. It is cleared so that
        // the preview closes below.
        if (previous == shown)
            previous.reset();
        // The moved photo leaves the view, so 10 photos become 9. With segment 0 of the folder
        // button selected the count stays at 10.
        if (!m_folderButton || m_folderButton->selectedSegment() != 0)
            remaining -= 1;
    }
    const bool memoryCache = m_config && m_config->isMemoryCacheEnabled();
    if (memoryCache && shown && m_pmodelAlbums) {
        ZVPhotoAlbumViewModelPtr destination;
        // The camera folder is matched by its lower-case path and taken from cameraAlbum(), which
        // also works when that album is not in the list. For other folders the first listed album
        // with the same path is used; if none is found, the models stay unchanged.
        if (NSStringPath::isSamePath(destinationPath.toLower(), QStringLiteral("/root__dir/dcim/camera")))
            destination = m_pmodelAlbums->cameraAlbum();
        else
            for (const ZVPhotoAlbumViewModelPtr &album : m_pmodelAlbums->itemlist())
                if (!destination && NSStringPath::isSamePath(uniPathOf(album), destinationPath))
                    destination = album;
        if (destination)
            movePhotosToAlbum({shown}, destination);
    }
    if (previous) {
        const qsizetype position = allViewModelItems().indexOf(previous);
        // With index 4 and 9 remaining the title is "5 / 9". If the models still hold the moved
        // photo, index 9 would give 10, and the minimum holds it at "9 / 9". A photo that is not
        // in the list gets the count alone.
        const QString title = position >= 0
                                  ? QStringLiteral("%1 / %2").arg(std::min(position + 1, remaining)).arg(remaining)
                                  : QStringLiteral("%1").arg(remaining);
        inAppPreviewItemWithTitle(previous, title);
        selectItem(previous);
    } else if (preview) {
        // No photo is left to show, so the preview closes, and an opened album gives way to the
        // entire library.
        preview->closeAction();
        if (m_pmodelOpenedAlbum)
            backToAllAlbum();
    }
    // Without the memory cache the models were not edited above, so the library is read again.
    // This comes last because the neighbour and the title are worked out from the list as it was.
    if (!memoryCache)
        reloadDataFromDevice();
}
