// Copying selected photos to the other side at once. The phone page uploads
// computer library photos, one after another, into the phone folder that
// mirrors each photo's library folder (internal storage or SD card, as the
// photo came), and sends their star and rotation records after them. It also
// downloads phone photos into the computer library, one library folder after
// another, and tells the computer page what arrived with their records. Both
// tell the sync engine, so the next sync counts the copies as synced.
//
// Only computer paths inside the library's photo folder are taken from the
// notifications; another poster's paths are refused.

#include "photos/browser/ZVPhotoViewController.h"

#include "Utils/ZVLogger.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVVisualFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace {

// The phone page reloads this long after the last upload of a run.
constexpr int kReloadAfterUploadMSecs = 1000;

// Both directions report their copies with this item, the computer being the first device in
// either case.
ZVSyncItemPtr photoSyncItem()
{
    return ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                      ZVSyncPhoneDevice::sharedInstance(), 1);
}

// Nothing waits for the result: the completion is empty, and an empty list makes no call at all.
void sendMetaDatasToPhone(const QList<ZVSyncFileMetaDataPtr> &records)
{
    if (!records.isEmpty())
        ZVSyncPhoneDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
            1, records, false, [](const platform::Error &) {});
}

} // namespace

// State of one upload run, shared by the callbacks that carry it from file to file. Entry i of
// paths, files and folders belongs to the same photo, so the three must grow together. The list of
// records has no such order and holds only the records found.
struct ZVPhotoViewController::UploadRun
{
    QString key;
    QStringList paths;
    QList<ZVSyncFilePtr> files;
    QList<ZVViewModelPtr> folders;
    QList<ZVSyncFileMetaDataPtr> metaDatas;
    // One value for the whole run, starting at -1. Each import gets the same pointer, so what one
    // of them stores there is seen by the next.
    std::shared_ptr<qint64> rememberedAction = std::make_shared<qint64>(-1);
};

// State of one download run. Entry i of folders is the target of entry i of groups. The remote
// paths, local paths and records form a second set of parallel lists, with one entry for each
// photo that arrived.
struct ZVPhotoViewController::DownloadRun
{
    QString key;
    QStringList folders;
    QList<ZVFileList> groups;
    QStringList remotePaths;
    QStringList localPaths;
    QList<ZVSyncFileMetaDataPtr> metaDatas;
};

// Compares canonical paths, in which links and ".." are resolved, so a link inside the folder that
// leads out of it is refused. A missing file has an empty canonical path and fails as well. It is
// also called off the main thread, so it must not use the state of a page.
bool ZVPhotoViewController::isLibraryPhotoPath(const QString &path)
{
    const QString library = QFileInfo(ZVPhotoLocalDataProvider::libraryPhotoDirPath()).canonicalFilePath();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The slash added to the library path keeps a sibling out: with the library "/L/Photos", the
    // file "/L/Photos2/a.jpg" does not match.
    return !library.isEmpty() && !canonical.isEmpty() && info.isFile() &&
           canonical.startsWith(library + QLatin1Char('/'));
}

// Swaps the storage prefix of the uniPath for the phone's real root and drops the file name. With
// "/ROOT__DIR" as prefix and "/storage" as root, "/ROOT__DIR/Picture/Trip/a.jpg" leads to
// "/storage/Picture/Trip/". An empty result means there is no folder for the photo, and the caller
// leaves it out.
QString ZVPhotoViewController::phoneFolderForUniPath(const QString &uniPath, ZVDeviceClient *phone)
{
    if (!phone)
        return {};
    // A photo of the SD card goes back to the SD card, one of internal storage to internal storage.
    const bool sdcard = uniPath.startsWith(ZVSyncDevice::mockSDCardDirPath());
    const QString mock = sdcard ? ZVSyncDevice::mockSDCardDirPath() : ZVSyncDevice::mockRootDirPath();
    // Catches a uniPath that belongs to neither storage. For the SD card the test has already been
    // passed above.
    if (!uniPath.startsWith(mock))
        return {};
    const ZVDirectoryFilePtr root = sdcard ? phone->sdcardRootDir() : phone->rootDir();
    if (!root || root->path().isEmpty())
        return {};
    const QString relative =
        NSStringZVPath::stringByDeletingLastPathComponent(NSStringZVPath::relativeStringWithBaseString(uniPath, mock));
    // One refused component rejects the whole folder, because the components are joined to the
    // phone's root below.
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (!NSStringZVPath::isSafeFileName(part))
            return {};
    QString folder = root->path();
    if (!relative.isEmpty())
        folder = NSStringZVPath::stringByAppendingPathComponent(folder, relative);
    // Every folder returned ends in a slash, also when the photo lies directly in the root.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// ---------------------------------------------------------------- computer → phone

void ZVPhotoViewController::handleImportFromLocalPhoto(const QVariantMap &userInfo)
{
    QStringList paths;
    for (const QString &path : userInfo.value(QStringLiteral("filePaths")).toStringList()) {
        if (isLibraryPhotoPath(path))
            paths << path;
        else
            ZVLogger::warning(QStringLiteral("refused a path outside the photo library: %1").arg(path));
    }
    if (paths.isEmpty())
        return;
    QPointer<ZVPhotoViewController> self(this);
    // The sync files hash their files: not on the main thread.
    platform::Dispatch::global([self, paths] {
        // A path whose sync file cannot be made is left out of both lists, so that kept and files
        // still match index by index in startUploadRun.
        QList<ZVSyncFilePtr> files;
        QStringList kept;
        for (const QString &path : paths)
            if (const ZVSyncFilePtr file = ZVSyncFile::localFileWithLocalAbsPath(path)) {
                files << file;
                kept << path;
            }
        // The page is touched only after returning to the main thread, and only if it still
        // exists.
        platform::Dispatch::main([self, files, kept] {
            if (self)
                self->startUploadRun(kept, files);
        });
    });
}

// Builds the run in two stages: first the target folder of each file, then the records of all
// files. The last record to arrive starts the upload. Without a phone client no file gets a
// folder, and the method ends at the empty check.
void ZVPhotoViewController::startUploadRun(const QStringList &paths, const QList<ZVSyncFilePtr> &files)
{
    ZVDeviceClient *phone = client();
    auto run = std::make_shared<UploadRun>();
    run->key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString folder = phoneFolderForUniPath(files.at(i)->uniPath(), phone);
        if (folder.isEmpty()) {
            ZVLogger::warning(QStringLiteral("no phone folder for %1").arg(files.at(i)->uniPath()));
            continue;
        }
        // This album object stands for the target folder on the phone and is wrapped in a view
        // model because the import takes its target in that form. Each file gets its own, even
        // when two share a folder.
        auto album = std::make_shared<ZVImageAlbum>(folder);
        album->setAlbumId(-1);
        album->setName(NSStringZVPath::lastPathComponent(folder));
        run->paths << paths.at(i);
        run->files << files.at(i);
        run->folders << ZVViewModelDataProvider::initWithZVFileDataProvider(album, m_dataProvider);
    }
    // Needed before the countdown: the upload starts from a record callback, and with no files
    // there would be none.
    if (run->files.isEmpty())
        return;
    // The records go to the phone after the photos; all of them are read first.
    auto pending = std::make_shared<qsizetype>(run->files.size());
    QPointer<ZVPhotoViewController> self(this);
    for (const ZVSyncFilePtr &file : std::as_const(run->files)) {
        const QString key = ZVSyncFile::lowerUniPathForUniPath(file->uniPath());
        ZVSyncMacDevice::sharedInstance()->getMetaDataWithFileTypeUniPathCompletion(
            1, file->uniPath(), [self, run, pending, key](std::optional<ZVSyncDevice::MetaDataMap> records) {
                // An answer without records still counts below, so a photo whose record is missing
                // does not hold up the run. Both sides of the comparison are lower-cased, and the
                // first match is taken.
                if (records)
                    for (const ZVSyncFileMetaDataPtr &record : std::as_const(*records))
                        if (record && !record->isNoneMetaData() &&
                            ZVSyncFile::lowerUniPathForUniPath(record->uniPath()) == key) {
                            run->metaDatas << record;
                            break;
                        }
                if (--*pending == 0 && self)
                    self->uploadStep(run, 0);
            });
    }
}

// Uploads the file at index and passes on to the next from the import's callback, so one file is
// in transfer at a time. The index must be below the number of files, which holds because
// startUploadRun rejects an empty run and the callback checks before going on.
void ZVPhotoViewController::uploadStep(const std::shared_ptr<UploadRun> &run, qint64 index)
{
    // Only the first step opens the panel. The flag stays set until finishUploadRun, so later
    // steps keep using the same one.
    if (!m_progressPanelVisable) {
        m_progressPanelVisable = true;
        beginProgressPanelFileName(platform::L(QStringLiteral("Transfer...")), QString());
    }
    // A stop takes effect between files. A transfer that has already begun is left to finish.
    if (shouldStopProgressPanel()) {
        finishUploadRun(run, true);
        return;
    }
    m_importingFromLocalPhoto = true;
    const qint64 count = run->files.size();
    const QString path = run->paths.at(index);
    const ZVViewModelPtr folder = run->folders.at(index);
    m_importTargetDir = folder;
    QPointer<ZVPhotoViewController> self(this);
    // The qualified name calls the base class directly, past any override in this class. The panel
    // argument is false because the run shows its own panel, and the count is that of the whole
    // run, although one file is passed.
    ZVRightViewController::doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
        {QUrl::fromLocalFile(path)}, folder, count, run->rememberedAction, false,
        [self, run, index, count, path](const platform::Error &error, const QStringList &uploaded) {
            if (!self)
                return;
            // The first file shows 1 and the others the share of files before them: with four
            // files the values are 1, 25, 50 and 75, after which the panel closes.
            self->updateProgressPanelFileNameSpeedProgressValue(
                QString(), NSStringZVPath::lastPathComponent(path), QString(),
                index == 0 ? 1.0 : double(index) / double(count) * 100.0);
            // The engine records the computer file it hashes, whatever name the phone copy got.
            if (!error && !uploaded.isEmpty())
                ZVSynchManager::sharedManager()->handleLocalToRemoteImportingWithLocalAbsFilePathsItem({path},
                                                                                                       photoSyncItem());
            ZVLogger::debug(QStringLiteral("prefix reload data from device [handle import from local photo]"));
            if (index + 1 < count) {
                platform::Dispatch::main(
                    [self, run, index] {
                        if (self)
                            self->uploadStep(run, index + 1);
                    },
                    self.data());
                return;
            }
            self->finishUploadRun(run, true);
        });
}

// Common end of a completed and a stopped run. The records go out first, then the panel closes,
// and the reload follows after the delay.
void ZVPhotoViewController::finishUploadRun(const std::shared_ptr<UploadRun> &run, bool reloadLater)
{
    sendMetaDatasToPhone(run->metaDatas);
    m_progressPanelVisable = false;
    endProgressPanel();
    if (!reloadLater)
        return;
    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::after(
        kReloadAfterUploadMSecs,
        [self] {
            if (!self)
                return;
            // The reload that shows the copies is never dropped as too close to the last one.
            self->m_lastreloadTime = 0;
            self->reloadDataFromDevice();
            // Cleared after the reload call, so the flag is still set while reloadDataFromDevice
            // runs.
            self->m_importingFromLocalPhoto = false;
        },
        this);
}

// ---------------------------------------------------------------- phone → computer

void ZVPhotoViewController::doExportToLocalPhoto()
{
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty())
        return;
    if (!isShowingAlbumList()) {
        doExportToLocalPhotoForPhotos(selection);
        return;
    }
    ZVViewModelList photos;
    // A photo can belong to several of the selected albums. The uniPath identifies it, and only
    // its first appearance is downloaded.
    QSet<QString> seen;
    for (const ZVViewModelPtr &item : selection) {
        const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item);
        if (!album || album->itemlist().isEmpty() || !std::dynamic_pointer_cast<ZVImageAlbum>(album->zvfile()))
            continue;
        for (const ZVViewModelPtr &photo : album->itemlist()) {
            const QString uniPath = photo && photo->zvfile() ? photo->zvfile()->uniPath() : QString();
            if (uniPath.isEmpty() || seen.contains(uniPath))
                continue;
            seen.insert(uniPath);
            photos << photo;
        }
    }
    // The list may be empty here. The method called then forms no group and returns.
    doExportToLocalPhotoForPhotos(photos);
}

// Sorts the photos by the library folder they map to, since each export call has a single target
// folder. Photos a, b and c for the folders Trip, Rome and Trip give the folders Trip, Rome and
// the groups (a, c), (b).
void ZVPhotoViewController::doExportToLocalPhotoForPhotos(const ZVViewModelList &photos)
{
    auto run = std::make_shared<DownloadRun>();
    run->key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QHash<QString, qsizetype> groupOf;
    for (const ZVViewModelPtr &photo : photos) {
        const ZVFilePtr original = photo ? photo->zvfile() : ZVFilePtr();
        if (!original || original->path().isEmpty())
            continue;
        // The type is changed on a copy, which serves only to work out the local path. The model's
        // file keeps its type, and it is this original that joins the group.
        const ZVFilePtr file = original->copy();
        file->setType(2);
        const ZVSyncFilePtr sync = ZVSyncFile::transformFromFile(file);
        // The library device refuses a uniPath that names no place inside the library.
        const QString local = sync ? ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(sync) : QString();
        if (local.isEmpty())
            continue;
        const QString folder = NSStringZVPath::stringByDeletingLastPathComponent(local) + QLatin1Char('/');
        if (!groupOf.contains(folder)) {
            // The value stored is the index the folder is about to get, so it must be taken before
            // the folder is appended.
            groupOf.insert(folder, run->folders.size());
            run->folders << folder;
            run->groups << ZVFileList();
        }
        run->groups[groupOf.value(folder)] << original;
    }
    if (run->groups.isEmpty())
        return;
    downloadStep(run, 0);
}

void ZVPhotoViewController::downloadStep(const std::shared_ptr<DownloadRun> &run, qint64 index)
{
    const QString folder = run->folders.at(index);
    // Makes missing parent folders as well, and does no harm when the folder is already there.
    QDir().mkpath(folder);
    const ZVFileList group = run->groups.at(index);
    QPointer<ZVPhotoViewController> self(this);
    ZVRightViewController::doExportByFilesUrlCallbackExt(
        group, QUrl::fromLocalFile(folder),
        [self, run, index, group](const platform::Error &error, const QStringList &hostPaths,
                                  const QStringList &devicePaths) {
            (void)error;
            if (!self)
                return;
            const double now = double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
            // The two lists are read in pairs, so the loop ends with the shorter one.
            for (qsizetype i = 0; i < devicePaths.size() && i < hostPaths.size(); ++i) {
                const QString remote = devicePaths.at(i);
                run->remotePaths << remote;
                run->localPaths << hostPaths.at(i);
                ZVFilePtr found;
                // The export reports paths only, so the photo is found again by its remote path to
                // obtain its uniPath, star and rotation.
                for (const ZVFilePtr &file : group)
                    if (file && file->path() == remote) {
                        found = file;
                        break;
                    }
                const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(found);
                if (visual) {
                    auto record = std::make_shared<ZVSyncFileMetaData>();
                    record->setUniPath(visual->uniPath());
                    record->setStarred(visual->starred() ? 1 : 0);
                    // The clamp matters because the target is unsigned: -90 would turn into
                    // 18446744073709551526. A negative angle is recorded as 0.
                    record->setRotation(quint64(std::max<qint64>(0, visual->rotateAngle())));
                    record->setUpdateTime(now);
                    run->metaDatas << record;
                } else {
                    // A "none" record fills the place of a photo that was not found or is no
                    // visual file, which keeps the records aligned with the two path lists.
                    run->metaDatas << ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(found ? found->uniPath()
                                                                                            : QString());
                }
            }
            // The next folder follows whatever this one reported. The results are posted once,
            // after the last folder.
            if (index + 1 < run->groups.size()) {
                platform::Dispatch::main(
                    [self, run, index] {
                        if (self)
                            self->downloadStep(run, index + 1);
                    },
                    self.data());
                return;
            }
            // Each record is wrapped as its shared pointer type. The receiver must unwrap exactly
            // that type, or it gets null.
            QVariantList records;
            for (const ZVSyncFileMetaDataPtr &record : std::as_const(run->metaDatas))
                records << QVariant::fromValue(record);
            QVariantMap userInfo{{QStringLiteral("successedRemotePaths"), run->remotePaths},
                                 {QStringLiteral("successedLocalAbsPaths"), run->localPaths},
                                 {QStringLiteral("successedFileMetaDatas"), records}};
            // The presence of "client" decides what the receiver does: with it the new photos are
            // added one by one, without it everything is reloaded. It is stored as a QObject
            // pointer, so a reader has to ask for that type.
            auto *phoneProvider = qobject_cast<ZVPhotoPhoneDataProvider *>(self->m_dataProvider);
            if (phoneProvider && phoneProvider->client())
                userInfo.insert(QStringLiteral("client"),
                                QVariant::fromValue(static_cast<QObject *>(phoneProvider->client())));
            // Posted even when nothing arrived. The receiver then stops at its empty list of local
            // paths, and the sync engine is not called.
            platform::NotificationCenter::defaultCenter().post(ImportFromRemotePhotoNotification, self.data(),
                                                               userInfo);
            if (!run->remotePaths.isEmpty())
                ZVSynchManager::sharedManager()->handleRemoteToLocalImportingWithRemoteFilePathsItem(run->remotePaths,
                                                                                                     photoSyncItem());
        });
}

// ---------------------------------------------------------------- computer page: what arrived

void ZVPhotoViewController::handleImportFromRemotePhoto(const QVariantMap &userInfo)
{
    ZVLogger::debug(QStringLiteral("prefix reload data from device [handle import from remote photo]"));
    const QStringList localPaths = userInfo.value(QStringLiteral("successedLocalAbsPaths")).toStringList();
    if (localPaths.isEmpty())
        return;
    if (!userInfo.contains(QStringLiteral("client"))) {
        reloadDataFromDeviceWithIgnoreCacheCompletion(true, {});
        return;
    }
    QList<ZVSyncFileMetaDataPtr> records;
    for (const QVariant &value : userInfo.value(QStringLiteral("successedFileMetaDatas")).toList()) {
        // A value of another type comes out as null and is dropped together with the "none"
        // records, so the list may be shorter than the list of paths. Records are therefore
        // matched later by uniPath and not by index.
        const ZVSyncFileMetaDataPtr record = value.value<ZVSyncFileMetaDataPtr>();
        if (record && !record->isNoneMetaData())
            records << record;
    }
    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::global([self, localPaths, records] {
        QList<ZVSyncFilePtr> files;
        for (const QString &path : localPaths) {
            if (path.isEmpty())
                continue;
            // Checked again on arrival, since the paths come out of a notification that can be
            // posted from elsewhere.
            if (!isLibraryPhotoPath(path)) {
                ZVLogger::warning(QStringLiteral("refused a path outside the photo library: %1").arg(path));
                continue;
            }
            if (const ZVSyncFilePtr file = ZVSyncFile::localFileWithLocalAbsPath(path))
                files << file;
        }
        platform::Dispatch::main([self, files, records] {
            if (self && !files.isEmpty())
                self->applyDownloadedPhotos(files, records);
        });
    });
}

// Attaches the records to the files, hands the files to the data provider, and then writes the
// records to the library. The view is refreshed from that write's completion, so a reload there
// comes after the write has ended.
void ZVPhotoViewController::applyDownloadedPhotos(const QList<ZVSyncFilePtr> &files,
                                                  const QList<ZVSyncFileMetaDataPtr> &records)
{
    // Each new photo carries its record, so it joins the albums with its star and rotation.
    for (const ZVSyncFilePtr &file : files)
        for (const ZVSyncFileMetaDataPtr &record : records)
            if (ZVSyncFile::isSameWithUniPath1UniPath2(file->uniPath(), record->uniPath())) {
                file->setMetaData(record);
                break;
            }
    if (m_dataProvider)
        m_dataProvider->addFilesFromGarbage(files, false);
    QPointer<ZVPhotoViewController> self(this);
    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        1, records, false, [self, files, records](const platform::Error &error) {
            if (!self)
                return;
            // The provider takes over the records only once the library has stored them.
            if (!error && self->m_dataProvider)
                self->m_dataProvider->updateMetaDatas(records);
            // With the memory cache the models are changed in place, photos first, so that the
            // records have something to apply to. Otherwise a reload reads everything again.
            if (self->m_config && self->m_config->isMemoryCacheEnabled()) {
                self->addSyncFiles(files);
                self->updateMetaDatas(records);
                self->reloadBadge();
            } else {
                self->reloadDataFromDevice();
            }
        });
}
