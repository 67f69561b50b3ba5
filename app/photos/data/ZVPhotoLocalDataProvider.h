#pragma once
// The photo data provider of the library this program keeps on the computer,
// with its recycle bin. Its folder prefixes are the uniPath roots of the base.
//
// The library's folders and its star-and-rotation records belong to the sync
// engine's library device (`ZVSyncMacDevice`, "Mac") and its recycle bin
// (`ZVSyncGarbageDevice`, "Garbage"); this provider reads and changes them
// only through those devices, the sync file scan and the sync file path
// mapping, so there is one store of records and one layout:
//   DeviceCache/<Mac|Garbage>/Photo/<ROOT__DIR|SDCARD__DIR>/<album>/<name>
// where an album folder is the album's path below its root with every "/"
// written as "___". An album may hold an album mark file that keeps it alive
// while it has no photo.
//
// Guarantees:
// - Every path made from a uniPath or an album name stays inside its
//   device's photo folder: "." and ".." components are refused after "___"
//   turns back into "/". Nothing is removed that is empty, a root, or not a
//   file directly inside one album folder.
// - Metadata records are keyed by the normalised uniPath (root kept, rest
//   lower-cased) on every read and write; a star of -1 means "unchanged" and
//   never shows as a star.
// - Library and bin photos carry the Photo file type.
// - A bin entry without a record is dated once (the date is stored in the
//   bin's record store) and keeps that date across restarts; the bin's clean
//   removes dead entries' files, records and cached thumbnails. Time comes
//   from platform::Clock, so tests move it.
// - The stores are guarded by one lock: they may be read and changed from
//   any thread (the import adds files from its background queue).
//
// Threads: made and used on the main thread. The library and bin callbacks
// arrive on the main thread; see each operation for the rest.

#include "photos/data/ZVPhotoDataProvider.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

class ZVActionPanel;
class ZVPhotoAlbumViewModel;
class ZVImageAlbum;
class ZVImageFile;
class ZVViewModel;
class ZVSyncFile;
using ZVSyncFileList = QList<std::shared_ptr<ZVSyncFile>>;

// Posted (object: the provider) after photos were imported into the library or
// restored from the bin, and after photos were deleted from it; user info
// ZVPhotoLocalDataProviderRelatedFilesUserInfoKey → ZVSyncFileList (the files
// with their change kinds).
inline const QString ZVPhotoLocalDataProviderImportSuccessNotification =
    QStringLiteral("ZVPhotoLocalDataProviderImportSuccessNotification");
inline const QString ZVPhotoLocalDataProviderDeleteSuccessNotification =
    QStringLiteral("ZVPhotoLocalDataProviderDeleteSuccessNotification");
inline const QString ZVPhotoLocalDataProviderRelatedFilesUserInfoKey =
    QStringLiteral("ZVPhotoLocalDataProviderRelatedFilesUserInfoKey");
// Photos were restored from the recycle bin (object: the provider).
inline const QString ZVPhotoResumeFromGarbage = QStringLiteral("ZVPhotoResumeFromGarbage");

class ZVPhotoLocalDataProvider : public ZVPhotoDataProvider
{
    Q_OBJECT
public:
    using MetaDataMap = QMap<QString, ZVSyncFileMetaDataPtr>;
    using SyncFileMap = QMap<QString, ZVSyncFilePtr>;
    // The library result, or none when a cached load answered nothing.
    using LoadCompletion = std::function<void(const std::optional<ZVFileListMap> &library)>;
    using ImageCompletion = std::function<void(const QImage &image)>;

    explicit ZVPhotoLocalDataProvider(QObject *parent = nullptr);
    ~ZVPhotoLocalDataProvider() override;

    // ---- layout, loading, stores, recycle bin, thumbnails and covers ----

    // Days a photo stays in the recycle bin; the bin is cleaned once a day.
    static constexpr qint64 GarbageKeepDays = 30;
    // Largest side of a rendered thumbnail before it is cropped square.
    static constexpr int ThumbnailMaxPixelSize = 1080;
    static constexpr int ThumbnailWorkers = 3;
    static inline const QString ThumbnailFailedError = QStringLiteral("Failed to create image from thumbnail data!");
    static inline const QString PlaceholderImageName = QStringLiteral("空相册icon_");

    // Loads the library (first time, or always with ignoreCache) and calls
    // back on the main thread with the result and no error; a cached load
    // answers an empty result.
    void fetchPhotoLibraryWithIgnoreCacheCallback(bool ignoreCache, LibraryCallback callback) override;
    // The recycle bin as one album (the bin load below), on the main thread.
    void fetchGarbagePhotoLibraryWithIgnoreCacheCallback(bool ignoreCache, LibraryCallback callback);
    // Runs the load, then answers the metadata store: on the main thread
    // after a disk load, at once on the caller's thread when cached.
    void fetchPhotoMetaDatasWithIgnoreCacheCompletion(bool ignoreCache, MetaDatasCallback completion) override;

    // The store operations (callers' loaded copy only; the files were moved).
    void addFilesFromGarbage(const QList<ZVSyncFilePtr> &files, bool fromGarbage) override;
    void deleteFilesToGarbage(const QList<ZVSyncFilePtr> &files, bool toGarbage) override;
    void updateFiles(const QList<ZVSyncFilePtr> &files) override;
    void updateMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas) override;
    // One record per uniPath (starred 0 or 1, the item's rotation) written
    // through the library device; the completion gets its answer on the main
    // thread. The store here is not changed (callers call updateFiles).
    void updateStarsWithStarredItemsCompletion(bool starred, const QList<std::shared_ptr<ZVViewModel>> &items,
                                               ErrorCallback completion) override;

    // The library load: reads the records, walks the photo folder on the
    // global pool and completes on the main thread with the result (the
    // library device's camera sizes are stored back meanwhile); none at once
    // when already loaded and ignoreCache is false.
    void loadFilesFromDiskWithIgnoreCacheCompletion(bool ignoreCache, LoadCompletion completion);
    // The bin load and its daily clean; completes on the main thread (on the
    // caller's thread when cached).
    void loadGarbageFilesFromDiskWithIgnoreCacheCompletion(bool ignoreCache, std::function<void()> completion);
    // The daily clean of the bin: entries trashed GarbageKeepDays or more
    // whole days ago lose their file, record and thumbnail.
    void cleanDeadGarbageFilesIfNeeded();

    // Restores bin photos to the library one at a time through the bin device
    // (file and record go back), updates the stores, posts the import
    // notification with the restored files (change kind "added") and calls
    // the completion on the main thread with them.
    void resumeGarbageFilesCompletion(const QList<ZVSyncFilePtr> &files,
                                      std::function<void(const QList<ZVSyncFilePtr> &restored)> completion);
    // Records photos restored from the bin (taken: the bin files as they
    // were, restored: the library files they became): both leave the bin
    // stores (a photo restored under a free name has a new uniPath, its bin
    // entry the old one), the restored join the library; then posts the
    // import notification for the sync and "ZVPhotoResumeFromGarbage" for
    // the pages, both with this provider as object.
    void recordRestoredFromGarbage(const QList<ZVSyncFilePtr> &taken, const QList<ZVSyncFilePtr> &restored);

    // Stores, each a copy taken under the lock.
    bool alreadyLoadFromDisk() const;
    bool alreadyLoadGarbageFromDisk() const;
    MetaDataMap metaDatas() const;
    SyncFileMap storedFiles() const;
    SyncFileMap storedGarbageFiles() const;
    SyncFileMap activeStoredGarbageFiles() const;
    QDateTime lastDateForCleanDeadGarbageFiles() const;
    // The albums of the last library load, by album uniPath (with "/").
    QMap<QString, std::shared_ptr<ZVImageAlbum>> loadedAlbums() const;

    // ---- layout helpers ----

    // The photo folders of the library and of the bin (no trailing "/").
    static QString libraryPhotoDirPath();
    static QString garbagePhotoDirPath();
    // How many photos a load of the library in that photo folder lists (the
    // size of its all-photos album), found without reading any image; any
    // thread.
    static qsizetype libraryPhotoCount(const QString &photoDirPath);
    // The uniPath of a file below a photo folder ("…/Photo/ROOT__DIR/DCIM___
    // Camera/a.jpg" → "/ROOT__DIR/DCIM/Camera/a.jpg"); none outside the
    // folder or for a refused component.
    static std::optional<QString> uniPathWithLocalAbsPathInPhotoDir(const QString &localAbsPath,
                                                                    const QString &photoDirPath);
    // The way back: where a uniPath lies below a photo folder; empty when
    // refused.
    static QString localAbsPathWithUniPathInPhotoDir(const QString &uniPath, const QString &photoDirPath);
    // "/ROOT__DIR/DCIM/Camera/a.jpg" → "/ROOT__DIR/DCIM/Camera/".
    static QString albumUniPathWithUniPath(const QString &uniPath);
    // The library folder of an album uniPath ("/ROOT__DIR/DCIM/Camera/" →
    // "…/Photo/ROOT__DIR/DCIM___Camera"); empty when refused or a root.
    static QString libraryAlbumFolderPathWithAlbumUniPath(const QString &albumUniPath);
    // True only for a file path directly inside one album folder of the
    // library or the bin: never empty, a root, a photo folder or an album
    // folder itself, never outside DeviceCache.
    static bool isRemovablePhotoFilePath(const QString &path);

    // ---- thumbnails and covers ----

    // Photos: from the file, the thumbnail cache, or rendered on a pool of
    // ThumbnailWorkers; albums: a cover made from the first photo.
    void loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &item,
                                                ThumbnailProcessCallback process,
                                                ThumbnailCompletion completion) override;
    // A memory hit answers on the caller's thread; otherwise on the main thread.
    void loadThumbnailImageWithItemCompletion(const std::shared_ptr<ZVViewModel> &item, ImageCompletion completion);
    void loadAlbumThumbnailWithItemCallBack(const std::shared_ptr<ZVPhotoAlbumViewModel> &album,
                                            ThumbnailCompletion callBack);
    void makeAlbumCoverImageWithAlbumCompletion(const std::shared_ptr<ZVPhotoAlbumViewModel> &album,
                                                ImageCompletion completion);
    // Null for an empty path or a file that does not decode. A zero size is
    // read from the file. The file's orientation tag is not applied.
    static QImage makeThumbnailImageFromImageUrlWithMaxPixelSizeImageSize(const QString &path, int maxPixelSize,
                                                                          const QSizeF &imageSize);
    // "Garbage" for a file in the bin's device folder, else "Mac".
    static QString thumbnailSerialNumberForLocalAbsPath(const QString &localAbsPath);
    // The empty-album picture (a drawn stand-in when the resource is missing).
    static QImage placeholderImage();
    // Waits until every queued thumbnail rendering has run (tests, shutdown).
    void waitForThumbnailQueue();

    // Whole days from one date to the other: the day difference in the local
    // calendar, less one when the time of day is not yet reached (23 hours: 0).
    static qint64 wholeDaysBetween(const QDateTime &from, const QDateTime &to);

    // ---- import, export and delete ----
    //
    // Import copies files into one album folder of the library on a
    // background queue and announces them (change kind "added"); export
    // copies library photos out to a folder the user chose, asking through
    // the conflict panel when a name is taken; delete moves photos into the
    // recycle bin one at a time (announcing them, change kind "deleted") or,
    // inside the bin, deletes them for good. Every place is derived from a
    // photo's uniPath through the library's path mapping, so no album name
    // or phone path can lead outside the library's own folders. Callbacks,
    // notifications, store changes and delegate calls run on the main thread.

    // (error, the files copied, in copy order). The error is null when every
    // file was imported; otherwise it says how many were not (too small,
    // missing, unreadable, failed to copy) and lists them under
    // ZVPhotoLocalDataProviderSkippedPathsKey, while the files that did
    // arrive are still handed over.
    using ImportCallback = std::function<void(const platform::Error &error, const ZVSyncFileList &imported)>;
    // Errors by name (a photo's or an album's); empty when all went well.
    using ExportErrors = QMap<QString, platform::Error>;
    using ExportCompletion = std::function<void(const ExportErrors &errors)>;
    // (the deleted photos as sync files with change kind "deleted", the error
    // of the last item that failed or null).
    using DeleteCallback = std::function<void(const ZVSyncFileList &deleted, const platform::Error &error)>;

    // Files of at most this many bytes are not photos worth importing; they
    // are skipped and reported.
    static constexpr qint64 ImportMinimumFileSize = 10240;

    // Copies the files and, recursively, the files of the folders into the
    // album whose uniPath is `toDir`'s path. An empty list answers
    // ZorviaCore's error code 1 and nothing else.
    void importWithURLsToDirCallback(const QList<QUrl> &urls, const std::shared_ptr<ZVViewModel> &toDir,
                                     ImportCallback callback);

    // Each album (album models; other items are passed over) into a folder
    // of its display name inside `url`; runs on the caller's thread and calls
    // the completion once at the end.
    void exportWithLocalAlbumsToURLCompletion(const QList<std::shared_ptr<ZVViewModel>> &albums, const QUrl &url,
                                              ExportCompletion completion);
    void exportWithLocalFilesToURLCompletion(const ZVFileList &files, const QUrl &url, ExportCompletion completion);
    // The photos one after another on the main queue with progress through
    // the delegate; a non-empty new file name renames (keeping the
    // extension). The completion comes once, when the last photo is done or
    // the export was stopped, with the errors by photo name.
    void exportWithLocalFilesToURLNewFilenameCompletion(const ZVFileList &files, const QUrl &url,
                                                        const QString &newFilename, ExportCompletion completion);

    // The conflict question of an export: Replace, Skip or Keep Both, Stop,
    // and "Apply to All" when asked for. Answers 1 Replace, 2 Keep Both,
    // 3 Stop, 5 Skip, 0 nothing chosen; sets *applyAll when the box was on.
    qint64 showActionAlertPanelWithApplyAllVisableSkipButtonVisableFileLocalAbsPathApplyAll(
        bool applyAllVisible, bool skipButtonVisible, const QString &fileLocalAbsPath, bool *applyAll);
    // The conflict panel while it is shown, else null.
    ZVActionPanel *actionAlertPanel() const;
    // The conflict sound has been played in the running export.
    bool alertPanelDidPlaySound() const { return m_alertPanelDidPlaySound; }
    void setAlertPanelDidPlaySound(bool played) { m_alertPanelDidPlaySound = played; }

    // Photo items and album items (every photo of the album). Into the bin:
    // one photo at a time through the bin device, emptied albums removed,
    // then ZVPhotoLocalDataProviderDeleteSuccessNotification. For good (the
    // bin's own photos): the files go and their bin records are marked gone.
    // The callback comes once.
    void deleteWithFilesShouldAddGarbageCallback(const QList<std::shared_ptr<ZVViewModel>> &items,
                                                 bool shouldAddGarbage, DeleteCallback callback);

private:
    struct ImportRun;
    struct ExportRun;
    struct DeleteRun;
    // The import's steps run on a background queue and reach the provider
    // (which may go meanwhile) only through the run's weak pointer.
    // Copies one file into the destination album; null when nothing was
    // copied (skipped, stopped or failed: `*failed` says which).
    static std::shared_ptr<ZVFile> storeFileWithSrcURLToDirTotalFStop(const std::shared_ptr<ImportRun> &run,
                                                                      const QUrl &srcURL, qint64 totalF, bool *stop,
                                                                      bool *failed);
    static void runImport(const std::shared_ptr<ImportRun> &run);
    // Shows the progress panel through the delegate (the form with a
    // completion); once the panel is updated, asks whether the user stopped
    // and calls `stopped` if so. False when no delegate takes the call.
    static bool showProgressThenAskStop(const QPointer<ZVPhotoLocalDataProvider> &provider, const QString &title,
                                        const QString &fileName, const QString &speed, double progress,
                                        std::function<void()> stopped);
    static void importProgressStep(const std::shared_ptr<ImportRun> &run, const QString &name, bool withSpeed);
    // The record of an imported file: change kind "added", a new metadata
    // record, and the source's capture date.
    static std::shared_ptr<ZVSyncFile> importedRecord(const std::shared_ptr<ZVFile> &file, const QString &sourcePath);
    void exportStep(const std::shared_ptr<ExportRun> &run, qint64 index, const std::shared_ptr<QObject> &next);
    void finishExport(const std::shared_ptr<ExportRun> &run, qint64 index);
    // The delete's steps reach the provider only through the run's weak
    // pointer; its answers and its finish run on the main thread.
    static void deleteIntoGarbage(const std::shared_ptr<DeleteRun> &run);
    static void deleteForGood(const std::shared_ptr<DeleteRun> &run);
    static void deleteFilesForGood(const std::shared_ptr<DeleteRun> &run, const ZVFileList &files);
    static void finishDelete(const std::shared_ptr<DeleteRun> &run, const platform::Error &error);

    QPointer<ZVActionPanel> m_actionAlertPanel;
    bool m_alertPanelDidPlaySound = false;

private:
    ZVFileListMap garbageLibraryResult() const;
    // Removes dead bin photos for good, each after the previous answered.
    static void removeGarbageFilesOneByOne(QList<ZVSyncFilePtr> files);
    void renderThumbnail(const std::shared_ptr<ZVImageFile> &file, const QString &serialNumber,
                         ImageCompletion completion);

    mutable QMutex m_storeLock;
    bool m_alreadyLoadFromDisk = false;
    bool m_alreadyLoadGarbageFromDisk = false;
    MetaDataMap m_metaDatas;
    SyncFileMap m_storedFiles;
    SyncFileMap m_storedGarbageFiles;
    SyncFileMap m_activeStoredGarbageFiles;
    QDateTime m_lastDateForCleanDeadGarbageFiles;
    QMap<QString, std::shared_ptr<ZVImageAlbum>> m_loadedAlbums;
    QThreadPool m_thumbnailImageHandleQueue;
    // The part of the object that background work may outlive it by.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// User-info key of an import's error: the paths of the files not imported.
inline const QString ZVPhotoLocalDataProviderSkippedPathsKey = QStringLiteral("ZVPhotoLocalDataProviderSkippedPaths");
