/*
 * Keeps the photo bin: it scans the bin folder, dates its entries, removes those kept long enough,
 * presents the rest as a library album and restores photos on request. A load fills the stored map
 * from disk, gives each file a trashed date from its metadata record or the current time, and only
 * then runs the clean, which depends on those dates. The clean moves entries that stay into the
 * active map, from which the library result is built. Both maps and the load and clean marks are
 * changed under m_storeLock. Removals and restores run one file at a time, each started by the
 * answer to the previous one.
 */
#include "photos/data/ZVPhotoLocalDataProvider.h"

#include "Utils/ZVLogger.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QPointer>
#include <cmath>

namespace {

constexpr qint64 PhotoType = ZVSyncFile::TypePhoto;

// The record that stores the time a bin entry was first seen: star and
// rotation unset (kept as stored), the update time kept.
ZVSyncFileMetaDataPtr datingRecordOf(const QString &uniPath, const ZVSyncFileMetaDataPtr &existing,
                                     const QDateTime &trashed)
{
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(uniPath);
    record->setStarred(ZVSyncFileMetaData::StarredUnset);
    record->setRotation(ZVSyncFileMetaData::RotationUnset);
    record->setUpdateTime(existing ? existing->updateTime() : 0);
    if (existing) {
        record->setWidth(existing->width());
        record->setHeight(existing->height());
        record->setTakenTime(existing->takenTime());
    }
    record->setRelatedFileDelTime(double(trashed.toSecsSinceEpoch()));
    return record;
}

} // namespace

// Counts full days in local time, with a sign, and gives 0 if either date is invalid. Since
// addDays() works on the calendar, a day of 23 or 25 hours at a clock change still counts as one.
qint64 ZVPhotoLocalDataProvider::wholeDaysBetween(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    const QDateTime start = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    // The calendar difference can be one too many. From Monday 18:00 to Wednesday 09:00 it is 2,
    // but Monday plus two days is Wednesday 18:00, past the end, so the result is 1. The second
    // loop does the same for negative spans.
    qint64 days = start.date().daysTo(end.date());
    // Count whole days only: back off while the time of day is not reached.
    while (days > 0 && start.addDays(days) > end)
        --days;
    while (days < 0 && start.addDays(days) < end)
        ++days;
    return days;
}

void ZVPhotoLocalDataProvider::loadGarbageFilesFromDiskWithIgnoreCacheCompletion(bool ignoreCache,
                                                                                 std::function<void()> completion)
{
    {
        QMutexLocker lock(&m_storeLock);
        if (!ignoreCache && m_alreadyLoadGarbageFromDisk) {
            // The clean takes m_storeLock itself, so the lock must be released first; the
            // completion runs without it as well.
            lock.unlock();
            cleanDeadGarbageFilesIfNeeded();
            if (completion)
                completion();
            return;
        }
        m_alreadyLoadGarbageFromDisk = true;
    }
    QPointer<ZVPhotoLocalDataProvider> self(this);
    ZVSyncFile::getLocalFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlockCompletion(
        garbagePhotoDirPath(), false, true, {},
        platform::Callback<void(std::optional<ZVSyncFileMap>)>(this, [self, completion](
                                                                         std::optional<ZVSyncFileMap> scanned) {
            // A scan that brings no result is treated like an empty bin, which empties both maps
            // below.
            const ZVSyncFileMap files = scanned.value_or(ZVSyncFileMap());
            {
                QMutexLocker lock(&self->m_storeLock);
                self->m_storedGarbageFiles = files;
                // A photo that left the bin (for good, or restored) is no
                // longer shown from it.
                self->m_activeStoredGarbageFiles.removeIf(
                    [&files](const auto &entry) { return !files.contains(entry.key()); });
            }
            if (files.isEmpty()) {
                if (completion)
                    completion();
                return;
            }
            ZVSyncGarbageDevice::sharedInstance()->getMetaDataWithFileTypeCompletion(
                PhotoType, [self, files, completion](std::optional<MetaDataMap> records) {
                    if (!self)
                        return;
                    const MetaDataMap byKey = records.value_or(MetaDataMap());
                    const QDateTime now = platform::Clock::now();
                    QList<ZVSyncFileMetaDataPtr> dated;
                    for (auto it = files.cbegin(); it != files.cend(); ++it) {
                        const ZVSyncFilePtr &file = it.value();
                        // The records are looked up by the lowered uniPath, not by the key of the
                        // scanned map.
                        const ZVSyncFileMetaDataPtr record =
                            byKey.value(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()));
                        const double deleted = record ? record->relatedFileDelTime() : 0;
                        // Zero, negative, infinite and NaN times all count as undated, so such an
                        // entry is dated now.
                        if (std::isfinite(deleted) && deleted > 0) {
                            file->setTrashedDate(QDateTime::fromMSecsSinceEpoch(qint64(deleted * 1000.0)));
                            continue;
                        }
                        // First seen now: store that time, so a restart
                        // does not date the entry again and keep it longer.
                        file->setTrashedDate(now);
                        dated.append(datingRecordOf(file->uniPath(), record, now));
                    }
                    if (!dated.isEmpty()) {
                        // The new dates are stored in one batch. A failure is only logged, and the
                        // files still carry their dates in memory for the clean that follows.
                        ZVSyncGarbageDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
                            PhotoType, dated, false, [](const platform::Error &error) {
                                if (!error.isNull())
                                    ZVLogger::warning(
                                        QStringLiteral("bin dates not stored: %1").arg(error.description()));
                            });
                    }
                    // Must come after the loop above, because the clean works from the trashed
                    // dates set there.
                    self->cleanDeadGarbageFilesIfNeeded();
                    if (completion)
                        completion();
                });
        }));
}

// Sweeps at most once per whole day. Under the lock it sorts the stored entries into dead and
// active; the checks on the paths and the removal from disk come after the lock is released.
void ZVPhotoLocalDataProvider::cleanDeadGarbageFilesIfNeeded()
{
    const QDateTime now = platform::Clock::now();
    QList<ZVSyncFilePtr> dead;
    {
        QMutexLocker lock(&m_storeLock);
        if (m_lastDateForCleanDeadGarbageFiles.isValid() &&
            wholeDaysBetween(m_lastDateForCleanDeadGarbageFiles, now) < 1)
            return;
        // Set under the same lock as the check, so two callers at once cannot both start a sweep.
        m_lastDateForCleanDeadGarbageFiles = now;
        QStringList deadKeys;
        for (auto it = m_storedGarbageFiles.cbegin(); it != m_storedGarbageFiles.cend(); ++it) {
            const ZVSyncFilePtr &file = it.value();
            // An entry without a valid date counts as trashed now, which makes its age 0 days.
            const QDateTime trashed = file && file->trashedDate().isValid() ? file->trashedDate() : now;
            if (wholeDaysBetween(trashed, now) >= GarbageKeepDays) {
                deadKeys.append(it.key());
                dead.append(file);
            } else {
                m_activeStoredGarbageFiles.insert(it.key(), file);
            }
        }
        // Removed in a second pass, since taking entries out during the loop above would disturb
        // its iterator. They leave the maps before the disk is touched; a file whose removal fails
        // is found again by a later scan.
        for (const QString &key : std::as_const(deadKeys)) {
            m_storedGarbageFiles.remove(key);
            m_activeStoredGarbageFiles.remove(key);
        }
    }
    if (dead.isEmpty())
        return;

    // The closing slash matters: without it, a sibling folder whose name merely starts with the
    // bin folder's name would pass the prefix check below.
    const QString binPhotoDir = garbagePhotoDirPath() + QLatin1Char('/');
    QList<ZVSyncFilePtr> removable;
    for (const ZVSyncFilePtr &file : std::as_const(dead)) {
        // Only a file directly inside one album folder of the bin is removed.
        const QString path = file ? file->localAbsPath() : QString();
        if (!isRemovablePhotoFilePath(path) || !path.startsWith(binPhotoDir)) {
            ZVLogger::warning(QStringLiteral("bin entry not removed, outside the bin: %1").arg(path));
            continue;
        }
        removable.append(file);
    }
    removeGarbageFilesOneByOne(removable);
}

// Takes the first file off its own copy of the list and hands the remainder to the two callbacks.
// Both go on with it, so one failure does not hold up the others, and neither needs the provider
// to be alive. The entries must not be null.
void ZVPhotoLocalDataProvider::removeGarbageFilesOneByOne(QList<ZVSyncFilePtr> files)
{
    if (files.isEmpty())
        return;
    const ZVSyncFilePtr file = files.takeFirst();
    const QString uniPath = file->uniPath();
    const QString path = file->localAbsPath();
    // The device removes the one file and its cached thumbnail; the record
    // goes once the file is gone, so a failed removal keeps its date for the
    // next clean. One removal at a time, in key order.
    ZVSyncGarbageDevice::sharedInstance()->deleteFileWithFileSuccessFailure(
        file,
        [uniPath, files](const ZVSyncFilePtr &) {
            // The next removal does not wait for this update; a failure here is only logged.
            ZVSyncGarbageDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
                PhotoType, {ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(uniPath)}, false,
                [uniPath](const platform::Error &error) {
                    if (!error.isNull())
                        ZVLogger::warning(
                            QStringLiteral("bin record of %1 not removed: %2").arg(uniPath, error.description()));
                });
            removeGarbageFilesOneByOne(files);
        },
        [path, files](const platform::Error &error) {
            ZVLogger::warning(QStringLiteral("bin file %1 not removed: %2").arg(path, error.description()));
            removeGarbageFilesOneByOne(files);
        });
}

// Builds new photo objects from the active entries, so the sync files themselves are not handed
// out. The same photos appear in the flat list and as the children of the one bin album.
ZVFileListMap ZVPhotoLocalDataProvider::garbageLibraryResult() const
{
    auto album = std::make_shared<ZVImageAlbum>();
    album->setName(ZVImageAlbumVirtualAlbum::garbageAlbumName());
    album->setUniPath(ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
    album->setPath(QStringLiteral(""));
    album->setLocalAbsPath(garbagePhotoDirPath());
    ZVFileList photos;
    const SyncFileMap active = activeStoredGarbageFiles();
    for (const ZVSyncFilePtr &entry : active) {
        if (!entry)
            continue;
        auto photo = std::make_shared<ZVImageFile>();
        photo->setCreatedDate(entry->createdDate());
        photo->setModifiedDate(entry->modifiedDate());
        photo->setPath(QStringLiteral(""));
        photo->setUniPath(entry->uniPath());
        photo->setLocalAbsPath(entry->localAbsPath());
        photo->setSize(entry->size());
        photo->setWidth(qint64(entry->visualWidth()));
        photo->setHeight(qint64(entry->visualHeight()));
        // An entry without a valid trashed date is given 0 here.
        photo->setDateTrashed(entry->trashedDate().isValid() ? entry->trashedDate().toSecsSinceEpoch() : 0);
        if (photo->isAlbumMarkFile())
            continue;
        photos.append(photo);
    }
    album->setChildren(photos);
    ZVFileList albums;
    // An empty bin yields no album at all rather than an album without photos.
    if (!photos.isEmpty())
        albums.append(album);
    return {{ZVPhotoLibraryPhotosKey, photos}, {ZVPhotoLibraryAlbumsKey, albums}};
}

// The callback is queued on the main queue with a null error. If the provider is gone by the time
// the load completes, it is not called.
void ZVPhotoLocalDataProvider::fetchGarbagePhotoLibraryWithIgnoreCacheCallback(bool ignoreCache,
                                                                               LibraryCallback callback)
{
    QPointer<ZVPhotoLocalDataProvider> self(this);
    loadGarbageFilesFromDiskWithIgnoreCacheCompletion(ignoreCache, [self, callback] {
        if (!self || !callback)
            return;
        const ZVFileListMap result = self->garbageLibraryResult();
        platform::Dispatch::main([callback, result] { callback(result, platform::Error()); }, self.data());
    });
}

namespace {

// One restore run: the photos still to restore, what came back, and what the
// bin held them under.
struct ResumeRun
{
    QPointer<ZVPhotoLocalDataProvider> provider;
    QList<ZVSyncFilePtr> pending;
    QList<ZVSyncFilePtr> restored;
    // Runs parallel to restored: the entry at one index here is the bin file that became the
    // restored file at the same index.
    QList<ZVSyncFilePtr> taken;
    std::function<void(const QList<ZVSyncFilePtr> &)> completion;
};

// Restores the next photo, or finishes; each restore starts when the
// previous one answered.
void resumeNext(const std::shared_ptr<ResumeRun> &run)
{
    if (run->pending.isEmpty()) {
        ZVPhotoLocalDataProvider *provider = run->provider.data();
        // The provider's lists are updated before the completion runs. If the provider is gone,
        // that update is dropped but the completion still gets the restored files.
        if (provider && !run->restored.isEmpty())
            provider->recordRestoredFromGarbage(run->taken, run->restored);
        if (run->completion)
            run->completion(run->restored);
        return;
    }
    const ZVSyncFilePtr file = run->pending.takeFirst();
    // Null entries are passed over and appear in neither result list.
    if (!file) {
        resumeNext(run);
        return;
    }
    file->setType(PhotoType);
    ZVSyncGarbageDevice::sharedInstance()->resumeFileWithFileSuccessFailure(
        file,
        [run, file](const ZVSyncFilePtr &restored) {
            // When the answer carries no file, the bin entry itself serves as the result, and the
            // same object then stands in both lists.
            const ZVSyncFilePtr result = restored ? restored : file;
            result->setType(PhotoType);
            result->setChangedType(ZVSyncFile::ChangedAdded);
            run->restored.append(result);
            run->taken.append(file);
            resumeNext(run);
        },
        [run, file](const platform::Error &error) {
            // A failed photo is only logged and left out of both lists; the caller notices it by
            // its absence from the restored files.
            ZVLogger::warning(QStringLiteral("restore of %1 failed: %2").arg(file->uniPath(), error.description()));
            resumeNext(run);
        });
}

} // namespace

// Works on a copy of the list. With no files, the completion is called with an empty list before
// this method returns.
void ZVPhotoLocalDataProvider::resumeGarbageFilesCompletion(
    const QList<ZVSyncFilePtr> &files, std::function<void(const QList<ZVSyncFilePtr> &restored)> completion)
{
    auto run = std::make_shared<ResumeRun>();
    run->provider = this;
    run->pending = files;
    run->completion = std::move(completion);
    resumeNext(run);
}

void ZVPhotoLocalDataProvider::recordRestoredFromGarbage(const QList<ZVSyncFilePtr> &taken,
                                                         const QList<ZVSyncFilePtr> &restored)
{
    if (restored.isEmpty())
        return;
    // The bin entries are dealt with first, then the restored files are added. The notifications
    // come last, so observers that ask the provider find both changes made.
    deleteFilesToGarbage(taken, false);
    addFilesFromGarbage(restored, true);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.post(ZVPhotoLocalDataProviderImportSuccessNotification, this,
                {{ZVPhotoLocalDataProviderRelatedFilesUserInfoKey, QVariant::fromValue(restored)}});
    // Unlike the notification before it, this one carries no file list.
    center.post(ZVPhotoResumeFromGarbage, this);
}
