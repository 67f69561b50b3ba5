// Delete from the computer-side library: into the recycle bin one photo at a
// time through the bin device (emptied albums removed, the deleted photos
// announced), or, for the bin's own photos, for good.

#include "photos/data/ZVPhotoLocalDataProvider.h"

#include "Utils/ZVLogger.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <atomic>

namespace {

platform::Error deleteError(const QString &description)
{
    return platform::Error::withDescription(ZVPhotoDataProviderErrorDomain, ZVPhotoDataProviderErrorGeneral,
                                            description);
}

// The photo as the sync engine and the bin device know it: a library photo,
// addressed by its uniPath in the Photo folders.
ZVSyncFilePtr photoRecord(const ZVFilePtr &file)
{
    ZVSyncFilePtr record = ZVSyncFile::transformFromFile(file);
    if (!record)
        return nullptr;
    record->setType(ZVSyncFile::TypePhoto);
    record->setChangedType(ZVSyncFile::ChangedDeleted);
    return record;
}

// An album item: an album file of the library (whose albums carry no phone
// path ending in "/").
std::shared_ptr<ZVPhotoAlbumViewModel> albumItem(const std::shared_ptr<ZVViewModel> &item)
{
    auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item);
    if (!album || !std::dynamic_pointer_cast<ZVImageAlbum>(album->zvfile()) ||
        album->zvfile()->path().endsWith(QLatin1Char('/')))
        return nullptr;
    return album;
}

// A bin photo: a file directly inside one album folder of the bin.
bool isBinPhotoFile(const QString &path)
{
    return ZVPhotoLocalDataProvider::isRemovablePhotoFilePath(path) &&
           path.startsWith(ZVPhotoLocalDataProvider::garbagePhotoDirPath() + QLatin1Char('/')) &&
           !QFileInfo(path).isDir();
}

// An album folder of the library: a folder directly inside one of its
// storage folders (never the storage folder itself).
bool isLibraryAlbumFolder(const QString &folder)
{
    const QString probe = folder + QLatin1Char('/') + ZVImageAlbum::albumMarkFilename();
    return ZVPhotoLocalDataProvider::isRemovablePhotoFilePath(probe) &&
           folder.startsWith(ZVPhotoLocalDataProvider::libraryPhotoDirPath() + QLatin1Char('/'));
}

// Per album of the selection: how many of its photos have answered.
struct AlbumProgress
{
    std::shared_ptr<ZVPhotoAlbumViewModel> album;
    qint64 total = 0;
    qint64 answers = 0;
};

} // namespace

struct ZVPhotoLocalDataProvider::DeleteRun
{
    QPointer<ZVPhotoLocalDataProvider> provider;
    QList<std::shared_ptr<ZVViewModel>> items;
    bool toGarbage = true;
    DeleteCallback callback;
    ZVSyncFileList deleted;
    qint64 count = 0;
    qint64 total = 0;
    qint64 itemsDone = 0;
    qint64 filesDone = 0;
    std::atomic<bool> stop = false;
    bool finished = false;
    platform::Error lastError;
    // One move into the bin at a time.
    QSemaphore permit{1};
};

void ZVPhotoLocalDataProvider::deleteWithFilesShouldAddGarbageCallback(const QList<std::shared_ptr<ZVViewModel>> &items,
                                                                       bool shouldAddGarbage, DeleteCallback callback)
{
    auto run = std::make_shared<DeleteRun>();
    run->provider = this;
    run->items = items;
    run->toGarbage = shouldAddGarbage;
    run->callback = std::move(callback);
    run->count = items.size();
    if (items.isEmpty()) {
        platform::Dispatch::main([run] { finishDelete(run, {}); });
        return;
    }
    if (shouldAddGarbage)
        deleteIntoGarbage(run);
    else
        deleteForGood(run);
}

namespace {

// Removes an album that the delete emptied: its mark file leaves the stores
// and the disk, then its folder goes when nothing is left in it. Only a
// folder directly inside a library storage folder is ever removed, and only
// when empty.
void cleanUpAlbum(ZVPhotoLocalDataProvider *provider, const std::shared_ptr<ZVPhotoAlbumViewModel> &album)
{
    const QString folder = album->zvfile() ? album->zvfile()->localAbsPath() : QString();
    if (!isLibraryAlbumFolder(folder)) {
        ZVLogger::warning(QStringLiteral("delete left the album folder \"%1\": not a library album").arg(folder));
        return;
    }
    if (const ZVViewModelPtr mark = album->getAlbumMarkFileViewModel()) {
        const QString markPath = mark->zvfile() ? mark->zvfile()->localAbsPath() : QString();
        if (QFileInfo(markPath).absolutePath() == QFileInfo(folder).absoluteFilePath() &&
            QFileInfo(markPath).isFile()) {
            if (const ZVSyncFilePtr markFile = ZVSyncFile::localFileWithLocalAbsPath(markPath)) {
                if (provider) {
                    provider->deleteFilesToGarbage({markFile}, true);
                    provider->deleteFilesToGarbage({markFile}, false);
                }
            }
            QFile::remove(markPath);
        }
    }
    const QDir dir(folder);
    if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rmdir(folder);
}

} // namespace

void ZVPhotoLocalDataProvider::deleteIntoGarbage(const std::shared_ptr<DeleteRun> &run)
{
    // What to move, taken from the models here on the main thread where
    // they change: each selected photo, or an album with its photos.
    struct Selected
    {
        std::shared_ptr<AlbumProgress> album; // null for a photo item
        ZVFileList photos;
    };
    QList<Selected> selection;
    for (const std::shared_ptr<ZVViewModel> &item : run->items) {
        Selected selected;
        if (const auto album = albumItem(item)) {
            selected.album = std::make_shared<AlbumProgress>();
            selected.album->album = album;
            for (const ZVViewModelPtr &photo : album->itemlist())
                selected.photos.append(photo ? photo->zvfile() : nullptr);
            selected.album->total = selected.photos.size();
        } else {
            selected.photos.append(item ? item->zvfile() : nullptr);
        }
        run->total += selected.photos.size();
        selection.append(selected);
    }

    // One answer of the bin device (or a photo that could not be sent), on
    // the main thread.
    const auto answer = [run](const ZVSyncFilePtr &binCopy, const ZVSyncFilePtr &record,
                              const std::shared_ptr<AlbumProgress> &album, const platform::Error &error) {
        // The permit goes back only once this answer is handled, so a stop
        // that its progress report brings is seen before the next move.
        struct PermitBack
        {
            QSemaphore &permit;
            ~PermitBack() { permit.release(); }
        } permitBack{run->permit};
        if (run->finished)
            return;
        const bool success = error.isNull();
        ++run->filesDone;
        if (success) {
            run->deleted.append(record);
            if (run->provider)
                run->provider->deleteFilesToGarbage({binCopy}, true);
        } else {
            ZVLogger::warning(QStringLiteral("moving a photo into the bin failed: %1").arg(error.description()));
            run->lastError = error;
        }
        if (!album) {
            ++run->itemsDone;
        } else if (++album->answers == album->total) {
            // An album whose photos did not all go keeps its folder: the
            // clean-up removes only what the delete emptied.
            if (success)
                cleanUpAlbum(run->provider, album->album);
            ++run->itemsDone;
        }
        if (run->itemsDone >= run->count || run->stop) {
            finishDelete(run, run->lastError);
            return;
        }
        showProgressThenAskStop(run->provider, platform::L(QStringLiteral("Deleting...")), QString(), QString(),
                                double(run->filesDone) / double(qMax<qint64>(run->total, 1)) * 100.0,
                                [run] { run->stop = true; });
    };

    const auto upload = [run, answer](const ZVFilePtr &file, const std::shared_ptr<AlbumProgress> &album) {
        run->permit.acquire();
        if (run->stop) {
            run->permit.release();
            return;
        }
        platform::Dispatch::main([file, album, answer] {
            const ZVSyncFilePtr record = photoRecord(file);
            if (!record) {
                answer(nullptr, nullptr, album, deleteError(QStringLiteral("The item is no photo of the library.")));
                return;
            }
            const ZVSyncFilePtr moving = record->deepCopy();
            moving->setChangedType(ZVSyncFile::ChangedNone);
            ZVSyncGarbageDevice::sharedInstance()->uploadFileWithFileSuccessFailure(
                moving, [record, album, answer](const ZVSyncFilePtr &binCopy) { answer(binCopy, record, album, {}); },
                [record, album, answer](const platform::Error &error) {
                    answer(nullptr, record, album,
                           error ? error : deleteError(QStringLiteral("The photo could not be moved into the bin.")));
                });
        });
    };

    platform::Dispatch::global([run, upload, selection] {
        for (const Selected &selected : selection) {
            if (run->stop)
                break;
            if (selected.album && selected.photos.isEmpty()) {
                // An empty album is one item done; the delete goes on with the
                // rest of the selection.
                platform::Dispatch::main([run, album = selected.album->album] {
                    if (run->finished)
                        return;
                    cleanUpAlbum(run->provider, album);
                    if (++run->itemsDone >= run->count)
                        finishDelete(run, run->lastError);
                });
                continue;
            }
            for (const ZVFilePtr &photo : selected.photos) {
                if (run->stop)
                    break;
                upload(photo, selected.album);
            }
        }
        // A stop leaves answers that will never come: wait for the move in
        // flight, then end the delete with what was moved so far.
        if (run->stop) {
            run->permit.acquire();
            run->permit.release();
            platform::Dispatch::main([run] { finishDelete(run, run->lastError); });
        }
    });
}

void ZVPhotoLocalDataProvider::deleteForGood(const std::shared_ptr<DeleteRun> &run)
{
    // Copies of the files, taken here on the main thread where the models
    // change; the walk runs on the global pool.
    ZVFileList files;
    for (const std::shared_ptr<ZVViewModel> &item : run->items)
        files.append(item && item->zvfile() ? item->zvfile()->copy() : nullptr);
    platform::Dispatch::global([run, files] { deleteFilesForGood(run, files); });
}

void ZVPhotoLocalDataProvider::deleteFilesForGood(const std::shared_ptr<DeleteRun> &run, const ZVFileList &files)
{
    QList<ZVSyncFileMetaDataPtr> markers;
    qint64 counted = 0;
    const auto writeMarkers = [&markers] {
        const platform::Error written = ZVSyncGarbageDevice::sharedInstance()->writeMetaDatas(markers);
        if (written)
            ZVLogger::warning(
                QStringLiteral("bin records of deleted photos not removed: %1").arg(written.description()));
    };
    for (const ZVFilePtr &file : files) {
        if (run->stop) {
            writeMarkers();
            platform::Dispatch::main([run] { finishDelete(run, run->lastError); });
            return;
        }
        ++counted;
        const QString path = file ? file->localAbsPath() : QString();
        platform::Error error;
        // Only one file inside the bin's photo folders is ever removed.
        if (!file || !isBinPhotoFile(path)) {
            error = deleteError(QStringLiteral("\"%1\" is no photo of the recycle bin.").arg(path));
        } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            QFile victim(path);
            if (!victim.remove())
                error = deleteError(victim.errorString());
        }
        const ZVSyncFilePtr record = error ? nullptr : photoRecord(file);
        if (record && !file->uniPath().isEmpty())
            markers.append(ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(file->uniPath()));
        if (counted == run->count)
            writeMarkers();
        const double progress = double(counted) / double(run->count) * 100.0;
        platform::Dispatch::main([run, record, error, progress] {
            if (run->finished)
                return;
            if (record) {
                run->deleted.append(record);
                if (run->provider)
                    run->provider->deleteFilesToGarbage({record}, false);
            } else {
                run->lastError = error;
            }
            if (++run->itemsDone >= run->count) {
                finishDelete(run, run->lastError);
                return;
            }
            showProgressThenAskStop(run->provider, platform::L(QStringLiteral("Deleting...")), QString(), QString(),
                                    progress, [run] { run->stop = true; });
        });
    }
}

void ZVPhotoLocalDataProvider::finishDelete(const std::shared_ptr<DeleteRun> &run, const platform::Error &error)
{
    if (run->finished)
        return;
    run->finished = true;
    const ZVSyncFileList deleted = run->deleted;
    if (run->toGarbage)
        platform::NotificationCenter::defaultCenter().post(
            ZVPhotoLocalDataProviderDeleteSuccessNotification, run->provider,
            {{ZVPhotoLocalDataProviderRelatedFilesUserInfoKey, QVariant::fromValue(deleted)}});
    if (run->callback)
        run->callback(deleted, error);
}
