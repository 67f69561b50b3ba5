/*
 * Scans the photo folder on disk into photo and album models, keeps in-memory stores of records
 * and files, and maps uniPaths to disk paths and back. A load asks the library device for metadata
 * records, walks the folder on the global pool with a private copy of them, then hands newly read
 * sizes to the device and the result to the caller on the main thread. The stores share one lock,
 * which is released before a completion runs. Bin stores and metadata use the normalised uniPath
 * as key, while the library file store uses the uniPath as it stands. The path helpers at the end
 * work on text and on the folder paths the two devices report.
 */
#include "photos/data/ZVPhotoLocalDataProvider.h"

#include "Utils/ZVLogger.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QSizeF>
#include <algorithm>

namespace {

constexpr qint64 PhotoType = ZVSyncFile::TypePhoto;

// "/a/b/" becomes "/a/b", while "/" stays as it is and an empty path stays empty, so callers can
// still test the result with isEmpty. "." and ".." steps are resolved on the way.
QString withoutTrailingSlash(const QString &path)
{
    QString cleaned = QDir::cleanPath(path);
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    return cleaned;
}

// The file name up to its last ".", lower-cased.
QString baseNameOf(const QString &uniPath)
{
    const QString name = NSStringZVPath::lastPathComponent(uniPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "IMG_1.F.JPG" gives "img_1.f"; a name whose only dot comes first, such as ".abc", gives an
    // empty string.
    return (dot < 0 ? name : name.left(dot)).toLower();
}

// The folder of a virtual album's uniPath ("/ROOT__DIR/DCIM/Camera/x/" →
// "/root__dir/dcim/camera"), lower-cased, for the camera prefix test.
QString lowerParentFolderOf(const QString &albumUniPath)
{
    return NSStringZVPath::stringByDeletingLastPathComponent(withoutTrailingSlash(albumUniPath)).toLower();
}

std::shared_ptr<ZVImageAlbum> makeAlbum(const QString &name, const QString &uniPath, const QString &localAbsPath)
{
    auto album = std::make_shared<ZVImageAlbum>();
    album->setName(name);
    album->setUniPath(uniPath);
    album->setLocalAbsPath(localAbsPath);
    album->setPath(QStringLiteral(""));
    return album;
}

void appendChild(const std::shared_ptr<ZVImageAlbum> &album, const ZVFilePtr &file)
{
    // The list is changed in a local copy, so the album sees the new child only through
    // setChildren.
    ZVFileList children = album->children();
    children.append(file);
    album->setChildren(children);
}

// A copy that carries every field the store keeps, so a write-back never
// changes a star, a rotation or the time of their last change.
ZVSyncFileMetaDataPtr sizeRecordOf(const ZVSyncFileMetaDataPtr &existing, const QString &uniPath)
{
    // A new record is built because the existing object is also held by the provider's metadata
    // store, which other threads may read during the scan. Width, height and taken time are left
    // for the caller to fill in.
    auto record = std::make_shared<ZVSyncFileMetaData>();
    if (existing) {
        record->setUniPath(existing->uniPath());
        record->setStarred(existing->starred());
        record->setRotation(existing->rotation());
        record->setUpdateTime(existing->updateTime());
        record->setRelatedFileDelTime(existing->relatedFileDelTime());
    } else {
        // Only the size and taken time are known: the star and rotation stay
        // unset (stored as 0) and the record is older than any real change,
        // so it never wins over a star set on the phone.
        record->setUniPath(uniPath);
        record->setStarred(ZVSyncFileMetaData::StarredUnset);
        record->setRotation(ZVSyncFileMetaData::RotationUnset);
        record->setUpdateTime(0);
    }
    return record;
}

// The uniPath under which a file found below the photo folder is listed;
// none for what the library leaves out. The scan and the count agree on it.
std::optional<QString> listedUniPath(const QDir &folder, const QString &path)
{
    const QString relative = folder.relativeFilePath(path);
    if (relative.endsWith(QStringLiteral(".DS_Store")))
        return std::nullopt;
    // The sync files' mapping: "___" back into "/", "." and ".." refused, so
    // no uniPath names a place outside the library.
    const std::optional<QString> uniPath = ZVSyncFile::uniPathWithLibraryRelativePath(relative);
    // A path that maps cleanly still has to lie below one of the two mock roots; the prefix test
    // is case-sensitive.
    if (!uniPath || !(uniPath->startsWith(ZVImageAlbumVirtualAlbum::mockRootDirPath()) ||
                      uniPath->startsWith(ZVImageAlbumVirtualAlbum::mockSDCardDirPath()))) {
        ZVLogger::debug(QStringLiteral("library entry left out: %1").arg(path));
        return std::nullopt;
    }
    return uniPath;
}

// Hidden and system files are included, so dot files reach listedUniPath and are judged there.
// Links to folders are not followed, as that flag is absent. The iterator cannot be copied, so it
// has to be returned directly as a temporary.
QDirIterator libraryWalk(const QDir &folder)
{
    return QDirIterator(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
}

// Everything the pool thread hands to the main thread: the result for the caller, the albums by
// uniPath for the provider, and the records whose sizes had to be read from the images.
struct LibraryScan
{
    ZVFileListMap library;
    QMap<QString, std::shared_ptr<ZVImageAlbum>> albums;
    QList<ZVSyncFileMetaDataPtr> writeBack;
};

// Builds the library in one walk, so a photo joins the photo list, its folder's album and any
// special albums in the same step. It touches no provider state and can therefore run without the
// store lock. An empty path gives a library with neither key, whereas a path that is not a folder
// gives both keys with empty lists.
LibraryScan scanLibrary(const QString &photoDirPath, const ZVPhotoLocalDataProvider::MetaDataMap &metaDatas)
{
    LibraryScan scan;
    if (photoDirPath.isEmpty())
        return scan;

    const auto selfTaken = makeAlbum(ZVImageAlbumVirtualAlbum::selfTokenAlbumName(),
                                     ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath(), QString());
    const auto panorama = makeAlbum(ZVImageAlbumVirtualAlbum::panoramaAlbumName(),
                                    ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath(), QString());
    const auto star =
        makeAlbum(ZVImageAlbumVirtualAlbum::starAlbumName(), ZVImageAlbumVirtualAlbum::starAlbumUniPath(), QString());
    // Both prefixes are lower-cased and must be compared with lowerUniPath, never with the uniPath
    // itself.
    const QString cameraPrefix = lowerParentFolderOf(ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath());
    const QString panoramaPrefix = lowerParentFolderOf(ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath());

    ZVFileList photos;
    const QDir folder(QDir::cleanPath(photoDirPath));
    if (QFileInfo(folder.path()).isDir()) {
        QDirIterator it = libraryWalk(folder);
        while (it.hasNext()) {
            const QString path = it.next();
            const std::optional<QString> uniPath = listedUniPath(folder, path);
            if (!uniPath)
                continue;
            const QFileInfo info = it.fileInfo();
            auto photo = std::make_shared<ZVImageFile>();
            photo->setUniPath(*uniPath);
            photo->setPath(QStringLiteral(""));
            photo->setLocalAbsPath(path);
            // Some file systems record no birth time; the last change then stands in for the
            // creation date.
            photo->setCreatedDate(info.birthTime().isValid() ? info.birthTime() : info.lastModified());
            photo->setModifiedDate(info.lastModified());
            photo->setSize(info.size());

            const QString lowerUniPath = uniPath->toLower();
            const QString baseName = baseNameOf(*uniPath);
            const bool inCamera = lowerUniPath.startsWith(cameraPrefix);
            // The lookup uses the normalised key, so a record is found even when the case of the
            // path below the root differs. The pointer is null when there is no record, which the
            // lines below allow for.
            const ZVSyncFileMetaDataPtr record = metaDatas.value(ZVSyncFile::lowerUniPathForUniPath(*uniPath));
            photo->setStarred(record && record->isStarred());
            const quint64 rotation = record ? record->rotation() : 0;
            // The unset marker is turned into 0 here, so it never reaches the page as an angle.
            photo->setRotateAngle(rotation == ZVSyncFileMetaData::RotationUnset ? 0 : qint64(rotation));

            // Only photos under the camera prefix get a size and taken time, because a missing one
            // costs opening the image. Other photos keep the defaults of a new ZVImageFile.
            if (inCamera && !photo->isAlbumMarkFile()) {
                // A taken time above 0 is in seconds, and -1 means the image was read and had no
                // date. Anything else, such as 0, counts as not read yet. Without the -1 case,
                // photos lacking a date would be opened again at each load.
                const bool known = record && record->width() > 0 && record->height() > 0 &&
                                   (record->takenTime() > 0 || record->takenTime() == -1);
                if (known) {
                    photo->setWidth(qint64(record->width()));
                    photo->setHeight(qint64(record->height()));
                    // Records hold seconds and photos hold milliseconds: 1600000000 becomes
                    // 1600000000000, and -1 becomes 0, the photo's value for no date.
                    photo->setDateTaken(record->takenTime() == -1 ? 0 : qint64(record->takenTime() * 1000));
                } else {
                    // An image that yields no information leaves an empty map. The missing size
                    // then converts to -1 by -1, which does not count as known, so such a file is
                    // tried again at a later load.
                    const QVariantMap info = ZVSyncFile::imageInfoWithPath(path).value_or(QVariantMap());
                    const QSizeF size = info.value(QStringLiteral("size")).toSizeF();
                    const QDateTime taken = info.value(QStringLiteral("takenDate")).toDateTime();
                    photo->setWidth(qint64(size.width()));
                    photo->setHeight(qint64(size.height()));
                    photo->setDateTaken(taken.isValid() ? taken.toMSecsSinceEpoch() : 0);
                    const ZVSyncFileMetaDataPtr written = sizeRecordOf(record, *uniPath);
                    written->setWidth(double(photo->width()));
                    written->setHeight(double(photo->height()));
                    // The inverse of the conversion above. Whole-number division drops the
                    // fraction of a second, so 1600000000999 is stored as 1600000000 and comes
                    // back as 1600000000000 at the next load.
                    written->setTakenTime(photo->dateTaken() == 0 ? -1 : double(photo->dateTaken() / 1000));
                    scan.writeBack.append(written);
                }
            }

            // A mark file is kept out of the photo list and of the albums' children, but it still
            // runs through the album step below. That is how a folder holding nothing else appears
            // as an empty album.
            const bool mark = photo->isAlbumMarkFile();
            if (!mark)
                photos.append(photo);
            if (photo->starred() && !mark)
                appendChild(star, photo);

            const QString albumUniPath = ZVPhotoLocalDataProvider::albumUniPathWithUniPath(*uniPath);
            // The index operator inserts a null entry for a new uniPath, and the reference lets
            // the next lines fill it in place. The first file met in a folder thus creates its
            // album, and later ones join it.
            std::shared_ptr<ZVImageAlbum> &album = scan.albums[albumUniPath];
            if (!album) {
                // The name comes from the uniPath and the disk path from the file:
                // "/ROOT__DIR/DCIM/Camera/" is named "Camera" although its folder on disk is
                // "DCIM___Camera".
                album = makeAlbum(NSStringZVPath::lastPathComponent(withoutTrailingSlash(albumUniPath)), albumUniPath,
                                  info.absolutePath());
            }
            if (!mark)
                appendChild(album, photo);

            if (mark)
                continue;
            // "IMG_2020F.jpg" has the base name "img_2020f" and counts as self-taken, while
            // "IMG_2020.jpg" does not.
            if (inCamera && baseName.startsWith(QStringLiteral("img")) && baseName.endsWith(QLatin1Char('f')))
                appendChild(selfTaken, photo);
            const qint64 longSide = std::max(photo->width(), photo->height());
            const qint64 shortSide = std::min(photo->width(), photo->height());
            // The minimum for the short side also keeps the division from meeting a zero. A "pano"
            // file of 5000 by 1500 has a ratio of about 3.3 and passes; one of 4000 by 1500 has
            // about 2.7 and passes too; one of 4000 by 2000 has 2.0 and does not.
            if (longSide >= 1044 && shortSide >= 307 && baseName.startsWith(QStringLiteral("pano")) &&
                double(longSide) / double(shortSide) >= 2.5 && lowerUniPath.startsWith(panoramaPrefix))
                appendChild(panorama, photo);
        }
    }

    // The special albums are added after the walk and only when they hold a photo, so an empty one
    // is not listed. An insert replaces whatever album was stored under the same uniPath.
    for (const auto &special : {selfTaken, panorama, star}) {
        if (!special->children().isEmpty())
            scan.albums.insert(special->uniPath(), special);
    }
    ZVFileList albums;
    albums.reserve(scan.albums.size());
    // The map is walked in key order, so the albums come out sorted by uniPath and not in the
    // order the disk gave them.
    for (const auto &album : std::as_const(scan.albums))
        albums.append(album);
    scan.library.insert(ZVPhotoLibraryPhotosKey, photos);
    scan.library.insert(ZVPhotoLibraryAlbumsKey, albums);
    return scan;
}

} // namespace

ZVPhotoLocalDataProvider::ZVPhotoLocalDataProvider(QObject *parent) : ZVPhotoDataProvider(parent)
{
    m_thumbnailImageHandleQueue.setMaxThreadCount(ThumbnailWorkers);
}

ZVPhotoLocalDataProvider::~ZVPhotoLocalDataProvider()
{
    *m_alive = false;
    // Renderings still waiting are dropped first, so the wait below covers only those already
    // running.
    m_thumbnailImageHandleQueue.clear();
    m_thumbnailImageHandleQueue.waitForDone();
}

// ---- loading ----

void ZVPhotoLocalDataProvider::loadFilesFromDiskWithIgnoreCacheCompletion(bool ignoreCache, LoadCompletion completion)
{
    {
        QMutexLocker lock(&m_storeLock);
        if (!ignoreCache && m_alreadyLoadFromDisk) {
            // The lock has to go before the completion runs: the mutex is not recursive, and the
            // completion of fetchPhotoMetaDatasWithIgnoreCacheCompletion calls metaDatas(), which
            // takes it again.
            lock.unlock();
            if (completion)
                completion(std::nullopt);
            return;
        }
        // Set before anything is read: a second request meanwhile answers none.
        m_alreadyLoadFromDisk = true;
    }
    // The load may outlive the provider, so the lambdas hold a guarded pointer. If the provider is
    // destroyed before the load ends, the completion is not called.
    QPointer<ZVPhotoLocalDataProvider> self(this);
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    library->getMetaDataWithFileTypeCompletion(PhotoType, [self, completion](std::optional<MetaDataMap> records) {
        if (!self)
            return;
        // No answer is treated as an empty store, so the scan then reads the size of each camera
        // photo from its image.
        const MetaDataMap metaDatas = records.value_or(MetaDataMap());
        {
            QMutexLocker lock(&self->m_storeLock);
            self->m_metaDatas = metaDatas;
        }
        const QString photoDir = libraryPhotoDirPath();
        // The worker gets the folder path and its own copy of the record map, so later store
        // changes do not alter that map. It passes the guarded pointer along without using it;
        // only the main-thread step looks at the object.
        platform::Dispatch::global([self, completion, photoDir, metaDatas] {
            auto scan = std::make_shared<LibraryScan>(scanLibrary(photoDir, metaDatas));
            platform::Dispatch::main([self, completion, scan] {
                // Written back whatever becomes of the page: the next load
                // then finds the sizes without reading the images.
                if (!scan->writeBack.isEmpty())
                    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
                        PhotoType, scan->writeBack, false, [](const platform::Error &error) {
                            // A failed write is only logged: the photos in the result already
                            // carry their sizes, and the caller's completion does not wait for
                            // this answer.
                            if (!error.isNull())
                                ZVLogger::warning(
                                    QStringLiteral("library sizes not stored: %1").arg(error.description()));
                        });
                if (!self)
                    return;
                {
                    // The albums are stored before the completion runs, so it can already read
                    // loadedAlbums(). The sizes just found are not put into m_metaDatas here,
                    // which keeps the records as they were read before the scan.
                    QMutexLocker lock(&self->m_storeLock);
                    self->m_loadedAlbums = scan->albums;
                }
                if (completion)
                    completion(scan->library);
            });
        });
    });
}

void ZVPhotoLocalDataProvider::fetchPhotoLibraryWithIgnoreCacheCallback(bool ignoreCache, LibraryCallback callback)
{
    QPointer<ZVPhotoLocalDataProvider> self(this);
    loadFilesFromDiskWithIgnoreCacheCompletion(ignoreCache,
                                               [self, callback](const std::optional<ZVFileListMap> &library) {
                                                   // A cached answer becomes an empty map with a null
                                                   // error. A caller can tell it from a loaded but
                                                   // empty library, because that one has the photos and
                                                   // albums keys.
                                                   const ZVFileListMap result = library.value_or(ZVFileListMap());
                                                   // A cached answer comes at once; both reach the page
                                                   // on the main thread after the call returned.
                                                   platform::Dispatch::main(
                                                       [callback, result] {
                                                           if (callback)
                                                               callback(result, platform::Error());
                                                       },
                                                       self.data());
                                               });
}

void ZVPhotoLocalDataProvider::fetchPhotoMetaDatasWithIgnoreCacheCompletion(bool ignoreCache,
                                                                            MetaDatasCallback completion)
{
    QPointer<ZVPhotoLocalDataProvider> self(this);
    loadFilesFromDiskWithIgnoreCacheCompletion(ignoreCache, [self, completion](const std::optional<ZVFileListMap> &) {
        if (!self || !completion)
            return;
        // The library result is ignored; the answer is a fresh copy of the store, so when cached
        // it also includes changes made since the load.
        completion(self->metaDatas());
    });
}

// ---- stores ----

void ZVPhotoLocalDataProvider::addFilesFromGarbage(const QList<ZVSyncFilePtr> &files, bool fromGarbage)
{
    QMutexLocker lock(&m_storeLock);
    for (const ZVSyncFilePtr &file : files) {
        if (!file || file->uniPath().isEmpty())
            continue;
        // The library store is keyed by the uniPath as given, unlike the bin stores, so a lookup
        // in it must use the same spelling.
        m_storedFiles.insert(file->uniPath(), file);
        if (fromGarbage) {
            // The bin is keyed by the normalised uniPath (its scan's keys).
            for (const QString &key : {file->uniPath(), ZVSyncFile::lowerUniPathForUniPath(file->uniPath())}) {
                m_storedGarbageFiles.remove(key);
                m_activeStoredGarbageFiles.remove(key);
            }
        }
    }
}

void ZVPhotoLocalDataProvider::deleteFilesToGarbage(const QList<ZVSyncFilePtr> &files, bool toGarbage)
{
    // Read once before the loop, so all files of one call get the same bin date and are measured
    // against the same moment.
    const QDateTime now = platform::Clock::now();
    QMutexLocker lock(&m_storeLock);
    for (const ZVSyncFilePtr &file : files) {
        if (!file || file->uniPath().isEmpty())
            continue;
        const QString key = ZVSyncFile::lowerUniPathForUniPath(file->uniPath());
        if (toGarbage) {
            // A photo's age in the bin counts from when it came in, not from
            // when it was taken or made: a photo deleted now is shown now.
            if (!file->trashedDate().isValid())
                file->setTrashedDate(now);
            m_storedGarbageFiles.insert(key, file);
            // The date has to be set before this test. A file trashed 29 whole days ago is stored
            // as active too; one trashed 30 days ago goes only into the full bin store.
            if (wholeDaysBetween(file->trashedDate(), now) < GarbageKeepDays)
                m_activeStoredGarbageFiles.insert(key, file);
            m_storedFiles.remove(file->uniPath());
        } else {
            // Here the files leave the bin for good, so only the bin stores change and
            // m_storedFiles is left alone.
            for (const QString &stored : {file->uniPath(), key}) {
                m_storedGarbageFiles.remove(stored);
                m_activeStoredGarbageFiles.remove(stored);
            }
        }
    }
}

void ZVPhotoLocalDataProvider::updateFiles(const QList<ZVSyncFilePtr> &files)
{
    QMutexLocker lock(&m_storeLock);
    for (const ZVSyncFilePtr &file : files) {
        if (!file || file->uniPath().isEmpty())
            continue;
        const QString key = ZVSyncFile::lowerUniPathForUniPath(file->uniPath());
        // A file without a record removes the stored one, so an old star or rotation does not
        // linger under its key.
        if (file->metaData())
            m_metaDatas.insert(key, file->metaData());
        else
            m_metaDatas.remove(key);
        m_storedFiles.insert(file->uniPath(), file);
    }
}

void ZVPhotoLocalDataProvider::updateMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas)
{
    QMutexLocker lock(&m_storeLock);
    for (const ZVSyncFileMetaDataPtr &record : metaDatas) {
        // Null records and those without a uniPath are skipped; of two records for one photo, the
        // later stays.
        if (record && !record->uniPath().isEmpty())
            m_metaDatas.insert(ZVSyncFile::lowerUniPathForUniPath(record->uniPath()), record);
    }
}

void ZVPhotoLocalDataProvider::updateStarsWithStarredItemsCompletion(bool starred,
                                                                     const QList<std::shared_ptr<ZVViewModel>> &items,
                                                                     ErrorCallback completion)
{
    // One record per photo: a later item of the same uniPath replaces the earlier.
    QMap<QString, ZVSyncFileMetaDataPtr> records;
    // The map alone would sort the records by key, so this list keeps the order in which photos
    // first appear. Items A, B, A give two records, A then B, with A built from the third item.
    QStringList order;
    for (const std::shared_ptr<ZVViewModel> &item : items) {
        // Null items and items whose file is not a ZVVisualFile are passed over without an error.
        const auto photo = item ? std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile()) : nullptr;
        if (!photo || photo->uniPath().isEmpty())
            continue;
        auto record = std::make_shared<ZVSyncFileMetaData>();
        record->setUniPath(photo->uniPath());
        record->setStarred(starred ? 1 : 0);
        // A negative angle is raised to 0 before the cast, since -90 as an unsigned 64-bit number
        // would wrap to 18446744073709551526.
        record->setRotation(quint64(std::max<qint64>(0, photo->rotateAngle())));
        const QString key = ZVSyncFile::lowerUniPathForUniPath(photo->uniPath());
        if (!records.contains(key))
            order.append(key);
        records.insert(key, record);
    }
    QList<ZVSyncFileMetaDataPtr> list;
    for (const QString &key : std::as_const(order))
        list.append(records.value(key));
    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        PhotoType, list, false, [completion](const platform::Error &error) {
            if (completion)
                completion(error);
        });
}

bool ZVPhotoLocalDataProvider::alreadyLoadFromDisk() const
{
    QMutexLocker lock(&m_storeLock);
    return m_alreadyLoadFromDisk;
}

bool ZVPhotoLocalDataProvider::alreadyLoadGarbageFromDisk() const
{
    QMutexLocker lock(&m_storeLock);
    return m_alreadyLoadGarbageFromDisk;
}

// The map is copied under the lock, so the caller may walk it while the store changes. The records
// it points to are still shared with the store, so changing one changes it for both.
ZVPhotoLocalDataProvider::MetaDataMap ZVPhotoLocalDataProvider::metaDatas() const
{
    QMutexLocker lock(&m_storeLock);
    return m_metaDatas;
}

ZVPhotoLocalDataProvider::SyncFileMap ZVPhotoLocalDataProvider::storedFiles() const
{
    QMutexLocker lock(&m_storeLock);
    return m_storedFiles;
}

ZVPhotoLocalDataProvider::SyncFileMap ZVPhotoLocalDataProvider::storedGarbageFiles() const
{
    QMutexLocker lock(&m_storeLock);
    return m_storedGarbageFiles;
}

ZVPhotoLocalDataProvider::SyncFileMap ZVPhotoLocalDataProvider::activeStoredGarbageFiles() const
{
    QMutexLocker lock(&m_storeLock);
    return m_activeStoredGarbageFiles;
}

QDateTime ZVPhotoLocalDataProvider::lastDateForCleanDeadGarbageFiles() const
{
    QMutexLocker lock(&m_storeLock);
    return m_lastDateForCleanDeadGarbageFiles;
}

QMap<QString, std::shared_ptr<ZVImageAlbum>> ZVPhotoLocalDataProvider::loadedAlbums() const
{
    QMutexLocker lock(&m_storeLock);
    return m_loadedAlbums;
}

// ---- layout ----

QString ZVPhotoLocalDataProvider::libraryPhotoDirPath()
{
    // Callers append "/" themselves, so the slash is taken off here. An empty path from the device
    // stays empty, which the callers test for.
    return withoutTrailingSlash(ZVSyncMacDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(PhotoType));
}

qsizetype ZVPhotoLocalDataProvider::libraryPhotoCount(const QString &photoDirPath)
{
    if (photoDirPath.isEmpty())
        return 0;
    const QDir folder(QDir::cleanPath(photoDirPath));
    if (!QFileInfo(folder.path()).isDir())
        return 0;
    // Uses the same walk and filter as scanLibrary and leaves out mark files as it does, so a
    // change to what one lists has to be made in the shared helpers or in both.
    qsizetype count = 0;
    QDirIterator it = libraryWalk(folder);
    while (it.hasNext()) {
        const std::optional<QString> uniPath = listedUniPath(folder, it.next());
        // An album's mark file keeps the album, it is not one of its photos.
        if (uniPath && NSStringZVPath::lastPathComponent(*uniPath) != ZVImageAlbum::albumMarkFilename())
            ++count;
    }
    return count;
}

QString ZVPhotoLocalDataProvider::garbagePhotoDirPath()
{
    return withoutTrailingSlash(ZVSyncGarbageDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(PhotoType));
}

std::optional<QString> ZVPhotoLocalDataProvider::uniPathWithLocalAbsPathInPhotoDir(const QString &localAbsPath,
                                                                                   const QString &photoDirPath)
{
    if (localAbsPath.isEmpty() || photoDirPath.isEmpty() || !QDir::isAbsolutePath(photoDirPath))
        return std::nullopt;
    // The added "/" makes the prefix test stop at a whole folder name: with ".../Photo" as the
    // folder, a file in ".../Photo2" is refused.
    const QString folder = withoutTrailingSlash(photoDirPath) + QLatin1Char('/');
    // Cleaned before the prefix test, so "Photo/../x.jpg" is compared as the place it really
    // names. This works on the text alone and does not resolve links.
    const QString path = QDir::cleanPath(localAbsPath);
    if (!path.startsWith(folder) || path.size() == folder.size())
        return std::nullopt;
    const std::optional<QString> uniPath = ZVSyncFile::uniPathWithLibraryRelativePath(path.mid(folder.size()));
    if (!uniPath || !(uniPath->startsWith(ZVImageAlbumVirtualAlbum::mockRootDirPath()) ||
                      uniPath->startsWith(ZVImageAlbumVirtualAlbum::mockSDCardDirPath())))
        return std::nullopt;
    return uniPath;
}

QString ZVPhotoLocalDataProvider::localAbsPathWithUniPathInPhotoDir(const QString &uniPath, const QString &photoDirPath)
{
    if (photoDirPath.isEmpty() || !QDir::isAbsolutePath(photoDirPath))
        return QString();
    // The sync mapping decides which uniPaths are accepted; a refused one gives an empty string,
    // which callers must check before using the path.
    const std::optional<QString> relative = ZVSyncFile::libraryRelativePathWithUniPath(uniPath);
    if (!relative)
        return QString();
    return withoutTrailingSlash(photoDirPath) + QLatin1Char('/') + *relative;
}

QString ZVPhotoLocalDataProvider::albumUniPathWithUniPath(const QString &uniPath)
{
    // The trailing slash goes first, so a folder's uniPath gives its parent:
    // "/ROOT__DIR/DCIM/Camera/" gives "/ROOT__DIR/DCIM/". The result ends in exactly one "/", the
    // form used as key in the album map.
    const QString folder = NSStringZVPath::stringByDeletingLastPathComponent(withoutTrailingSlash(uniPath));
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString ZVPhotoLocalDataProvider::libraryAlbumFolderPathWithAlbumUniPath(const QString &albumUniPath)
{
    // The album's place is the folder of a photo inside it; a probe name
    // lets the sync mapping check every component.
    const QString probe = withoutTrailingSlash(albumUniPath) + QStringLiteral("/probe");
    const QString photo = localAbsPathWithUniPathInPhotoDir(probe, libraryPhotoDirPath());
    if (photo.isEmpty())
        return QString();
    // For "/ROOT__DIR/DCIM/Camera/" the probe lies in "ROOT__DIR/DCIM___Camera", and its folder is
    // the answer. For "/ROOT__DIR/" it lies directly in the root folder, so only one name follows
    // the root and the check below refuses it.
    const QString folder = QFileInfo(photo).absolutePath();
    // A root folder is no album.
    if (!isRemovablePhotoFilePath(photo))
        return QString();
    return folder;
}

// Judges the path by its text and does not look at the disk, so a true result does not mean that
// the file exists.
bool ZVPhotoLocalDataProvider::isRemovablePhotoFilePath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString cleaned = QDir::cleanPath(path);
    // Only a path already in clean form is accepted, apart from one trailing "/". One with ".." or
    // a doubled slash is refused instead of being tidied, so the path tested here is the path the
    // caller goes on to use.
    if (cleaned != path && cleaned + QLatin1Char('/') != path)
        return false;
    for (const QString &photoDir : {libraryPhotoDirPath(), garbagePhotoDirPath()}) {
        if (photoDir.isEmpty() || !QDir::isAbsolutePath(photoDir))
            continue;
        for (const QString &root : {ZVSyncDevice::mockRootFoldername(), ZVSyncDevice::mockSDCardFoldername()}) {
            // With the root cut off, "DCIM___Camera/a.jpg" has two parts and can pass.
            // "DCIM___Camera" has one and "a/b/c.jpg" has three, so both are refused. The first
            // root that matches decides, without trying the others.
            const QString rootFolder = photoDir + QLatin1Char('/') + root + QLatin1Char('/');
            if (!cleaned.startsWith(rootFolder))
                continue;
            // Exactly <root>/<album>/<name>, each a plain name.
            const QStringList parts = cleaned.mid(rootFolder.size()).split(QLatin1Char('/'));
            return parts.size() == 2 && NSStringZVPath::isSafeFileName(parts[0]) &&
                   NSStringZVPath::isSafeFileName(parts[1]);
        }
    }
    return false;
}
