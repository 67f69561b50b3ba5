#pragma once
// The client of one open phone: device information, well-known folders,
// listings, media libraries, counts, EXIF, thumbnails, the transfers between
// computer and phone, and monitors of the phone's changes. It is usable as
// soon as it is made and works through the device's transport, whatever that
// is.
//
// Threads. Every operation returns at once and runs on the framework's worker
// threads. A one-shot answer or a monitor given as {receiver, function} runs on
// the receiver's thread and never once the receiver is gone; given as a plain
// function, it runs where stated here. Answers that callers turn into modal
// interface arrive on the main thread: the analysis, conflict and finish
// callbacks of transfers and deletions, updateDiskspaceInfo, filesInDirectory,
// exifForFile, createFolder, renameFile, fetchVideoLibrary, the clipboard
// reads and the music calls (library, album pictures, copies for the player).
// The per-file transfer callbacks (enumeration, pre, progress, post, and the
// deletion progress) run on the transfer's worker thread, one at a time and
// in order. The remaining answers (device information, photo library, counts,
// thumbnails) and every monitor but the clipboard's run on framework threads;
// the clipboard's change block runs on the main thread.
//
// Transfers. Each transfer calls finish exactly once, after all its other
// callbacks: with an error, or with `stopped` when a progress callback answered
// false, a conflict was answered Stop or the operation was cancelled. Files are
// written under a temporary name in the target folder and renamed when
// complete. Conflict answers are 32-bit codes: 1 Replace, 2 Keep Both, 3 Stop,
// 5 Skip; 4 on entry means the name is too long for the target (the file is
// then skipped unless the answer is 3). Names and paths from the phone or the
// host that are empty, ".", "..", or hold "/" or NUL are refused with an error.
//
// Monitors. Registering a monitor of a kind again replaces the earlier block.
// Library notices map "added", "deleted" and "modified" to file lists;
// file-change notices map the change-type constants below to file lists.
//
// Photo sync. The phone keeps, per computer (by its getMacUUID), whether the
// two have finished a sync and whether its sync monitor is on. File-change
// notices are the sync monitor's: they come only while it is on for this
// computer, and never for what a sync-scene operation wrote, moved or deleted
// itself (library notices still tell about those). Sync-scene operations
// without a phone to reach, or whose phone goes while they run, fail with
// ZVDeviceError::PhoneGone (44); their callbacks run on a framework thread,
// except the transfer callbacks, which keep the rules above. A delete with
// isTrash moves the files into the phone's photo trash instead of removing
// them. A sync-scene upload without a conflict callback never replaces a file:
// it fails with AlreadyExists (ZVConflictAnswerPlaceIfFree in ZVTransfer.h).

#include "platform/Callback.h"
#include "platform/Error.h"
#include "zorviacore/ZVClipboard.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVFile.h"
#include "zorviacore/ZVGenericDevice.h"
#include "zorviacore/ZVOperation.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

inline const QString ZVDeviceClientFileChangedTypeAdd = QStringLiteral("ZVDeviceClientFileChangedTypeAdd");
inline const QString ZVDeviceClientFileChangedTypeDel = QStringLiteral("ZVDeviceClientFileChangedTypeDel");
inline const QString ZVDeviceClientFileChangedTypeModify = QStringLiteral("ZVDeviceClientFileChangedTypeModify");
inline const QString ZVDeviceClientFileChangedTypeMetaDataModify =
    QStringLiteral("ZVDeviceClientFileChangedTypeMetaDataModify");
inline const QString ZVDeviceClientFileChangedTypeFileAndMetaDataModify =
    QStringLiteral("ZVDeviceClientFileChangedTypeFileAndMetaDataModify");

// Posted on the main thread when a phone stops answering; object: the device.
inline const QString HeartBeatGoneNotification = QStringLiteral("HeartBeatGoneNotification");
// Posted on the main thread just before a phone leaves; object: the device.
inline const QString ZVDeviceWillLeftNotification = QStringLiteral("ZVDeviceWillLeftNotification");

// Conflict answers of transfers.
enum ZVConflictAnswer : qint32 {
    ZVConflictAnswerNone = 0,
    ZVConflictAnswerReplace = 1,
    ZVConflictAnswerKeepBoth = 2,
    ZVConflictAnswerStop = 3,
    ZVConflictAnswerNameTooLong = 4,
    ZVConflictAnswerSkip = 5,
    // An upload's Replace that keeps the replaced file in the phone's photo
    // trash: it goes there once the new file is whole, just before the new
    // one takes its name.
    ZVConflictAnswerReplaceIntoTrash = 6,
};

class ZVDeviceSession;
class ZVDeviceMonitors;
class ZVDeviceInfoJobs;
class ZVDeviceLibraryJobs;
class ZVDeviceFolderJobs;
class ZVDeviceTransferJobs;
class ZVDeviceClipboardJobs;
class ZVDevicePhotoSyncJobs;
class ZVDeviceAudioJobs;
class ZVRecordedPhotoPaths;

class ZVDeviceClient : public QObject
{
    Q_OBJECT
public:
    using Error = platform::Error;
    using DeviceInfoCallback = platform::Callback<void(const QVariantMap &info, const Error &error)>;
    using LibraryCallback = platform::Callback<void(const ZVFileListMap &result, const Error &error)>;
    using ChangeBlock = platform::Callback<void(const ZVFileListMap &notice)>;
    using CountCallback = platform::Callback<void(qint64 count, const Error &error)>;
    using FilesCallback = platform::Callback<void(const ZVFileList &files, const Error &error)>;
    using FileCallback = platform::Callback<void(const ZVFilePtr &file, const Error &error)>;
    using ErrorCallback = platform::Callback<void(const Error &error)>;
    using ExifCallback = platform::Callback<void(const QVariantMap &exif, const Error &error)>;
    using DirectoryChangedBlock = platform::Callback<void(const QString &type, const QString &path)>;
    using ClipboardsCallback = platform::Callback<void(const QList<ZVClipboardPtr> &entries, const Error &error)>;
    using ClipboardChangeBlock = platform::Callback<void(const QList<ZVClipboardPtr> &entries)>;
    using SuccessCallback = platform::Callback<void(bool success, const Error &error)>;
    using UrlCallback = platform::Callback<void(const QUrl &url)>;
    // (whether this computer has not yet finished a sync with the phone, the
    // phone's photos and videos, error)
    // The files are handed over: a listing of 100,000 photos can let go of
    // each as it turns it into something else.
    using PhotoSyncCallback = platform::Callback<void(bool isFirstSync, ZVFileList files, const Error &error)>;
    // Takes a block of a photo-sync listing as the scan goes, one block at a
    // time (each call ends before the next starts, on a thread of the
    // listing's own); the blocks of a listing that then fails are not the
    // phone's.
    using PhotoSyncBlockHandler = std::function<void(ZVFileList &block)>;
    // What stands at a photo's phone path: the entry's type (the S_IFMT bits
    // of its mode, 0 when the name is free) and, for a regular file, its
    // identity hash.
    using PhotoPlaceCallback = platform::Callback<void(unsigned type, const QString &hash, const Error &error)>;

    using AnalysisCallback = std::function<void(quint64 count, quint64 totalBytes)>;
    using EnumerateCallback = std::function<bool(const ZVFilePtr &file)>;
    using NameCallback = std::function<void(const QString &name)>;
    // (phone path of the existing item, host path being uploaded, answer)
    using UploadConflictCallback =
        std::function<void(const QString &devicePath, const QString &hostPath, qint32 *answer)>;
    // (phone item being downloaded, host path it would be written to, answer)
    using DownloadConflictCallback =
        std::function<void(const ZVFilePtr &file, const QString &hostPath, qint32 *answer)>;
    // (file, bytes of this file done, size of this file, bytes of the whole transfer done) → go on
    using UploadProgressCallback =
        std::function<bool(const QUrl &file, quint64 fileBytesDone, quint64 fileSize, quint64 bytesDone)>;
    using DownloadProgressCallback =
        std::function<bool(const ZVFilePtr &file, quint64 fileBytesDone, quint64 fileSize, quint64 bytesDone)>;
    using PostUploadCallback = std::function<void(const QString &hostPath, bool success)>;
    using PostDownloadCallback = std::function<void(const QString &hostPath, bool success)>;
    using PostDownloadExtCallback =
        std::function<void(const QString &hostPath, const QString &devicePath, bool success)>;
    using UploadFinishCallback = platform::Callback<void(const Error &error, quint64 fileCount, bool stopped)>;
    using DownloadFinishCallback = platform::Callback<void(const Error &error, bool stopped)>;
    using DestinationCallback = std::function<QString(const ZVFilePtr &album)>;
    using DeleteAnalysisCallback = std::function<void(quint64 count, quint64 totalBytes)>;
    using DeleteProgressCallback = std::function<void(const ZVFilePtr &file, bool *stop)>;

    explicit ZVDeviceClient(ZVGenericDevicePtr device, QObject *parent = nullptr);
    ~ZVDeviceClient() override;

    ZVGenericDevicePtr device() const;

    // Device information.
    void updateDeviceInfoWithCallback(DeviceInfoCallback callback);
    // The information with the disk figures read afresh: "freeDiskSpace" and
    // the other figures in KiB as everywhere, and "freeDiskSpaceMiB",
    // "sdcardFreeDiskSpaceMiB" in MiB (whole MiB, rounded down).
    void updateDiskspaceInfo(DeviceInfoCallback callback);

    // Monitors.
    void registerDeviceInfoChangeWithBlock(DeviceInfoCallback block);
    void registerPhotoLibraryChangeWithBlock(ChangeBlock block);
    void registerVideoLibraryChangeWithBlock(ChangeBlock block);
    void registerAudioLibraryChangeWithBlock(ChangeBlock block);
    void registerFileChangedMonitorWithCallback(ChangeBlock callback);
    void registerClipboardChangeWithBlock(ClipboardChangeBlock block);
    // Changes directly inside one folder: "CREATE", "DELETE", "MODIFY",
    // "MOVED_FROM", "MOVED_TO". Answers the registration's identifier. The
    // block hears each change once, on the main thread, in the order the
    // phone reported them; after unregistering it hears nothing more.
    QString registerDirectoryWithChangedBlock(const ZVFilePtr &directory, DirectoryChangedBlock block);
    void unregisterDirectoryChangeWithUUID(const QString &uuid);
    // What ZVFile::relativePathToSDCard holds for a phone path: on the SD
    // card the path below the card's root ("" for the root itself), on
    // internal storage the whole phone path (which begins with "/"), so the
    // two storages' folders never share a value. sdcardRoot is empty
    // without a card.
    static QString relativePathToSDCardForPath(const QString &path, const QString &sdcardRoot);
    QString relativePathToSDCardForPath(const QString &path) const;

    // Well-known folders (paths end with "/"); the SD-card ones are null without a card.
    ZVDirectoryFilePtr rootDir() const;
    ZVDirectoryFilePtr sdcardRootDir() const;
    ZVDirectoryFilePtr cameraDir() const;
    ZVDirectoryFilePtr sdcardCameraDir() const;
    ZVDirectoryFilePtr fromMacDir() const;
    ZVDirectoryFilePtr screenshotsDir() const;
    ZVDirectoryFilePtr screenrecordersDir() const;
    ZVDirectoryFilePtr quickcaptureDir() const;
    ZVDirectoryFilePtr downloadDir() const;
    ZVDirectoryFilePtr videoDir() const;
    ZVDirectoryFilePtr musicDir() const;

    // Libraries: photos {"albums": image albums with their files as children,
    // "photos": every photo and video}; videos {"allVideos", "videos" (camera,
    // internal storage), "sdcardVideos" (camera, SD card), "otherDirs" (video
    // albums of the other folders)}.
    void fetchPhotoLibraryWithCallback(LibraryCallback callback);
    void fetchVideoLibraryWithCallback(LibraryCallback callback);

    // Music (ZVDeviceAudioJobs). The library is {"songs": ZVAudioFile,
    // "albums": ZVAudioAlbum with its songs as children, each song's album()
    // set, "artists": ZVArtist with their songs}, in listing order.
    void fetchAudioLibraryWithCallback(LibraryCallback callback);
    // The phone's music folder.
    ZVDirectoryFilePtr audioDir() const;
    // Readies the phone's private folder of local copies; until then, and
    // when it cannot be made, audioPlayUrl answers none.
    void startAudioHttpServer();
    // The file URL a song is played from: its local copy in the phone's
    // private folder (made by downloadAudioPlayUrlWithCallback); none when
    // the song cannot be served.
    QUrl audioPlayUrl(const ZVFilePtr &song) const;
    // Copies the song to its audioPlayUrl on a worker and answers that URL,
    // or an empty one when the copy failed (no earlier copy is left there).
    void downloadAudioPlayUrlWithCallback(const ZVFilePtr &song, UrlCallback callback);
    // Fills each ZVAudioAlbum's thumbnailImage and thumbnailData with the
    // picture of its first song that has one (getThumbnailError 1 when none
    // has), then answers once.
    ZVOperationPtr thumbnailsAudioAlbumsWithCallback(const ZVFileList &albums, ErrorCallback callback);
    // Where the phones' private folders are made (tests and the application
    // set it; see ZVDeviceAudioJobs).
    static void setAudioPlayFolderRoot(const QString &root);

    void filesInDirectoryCallback(const ZVFilePtr &directory, FilesCallback callback);
    void countFilesInRoot(CountCallback callback);
    void countFilesInSDCardRoot(CountCallback callback);
    void countFilesInDownload(CountCallback callback);
    void countClipboards(CountCallback callback);

    bool isSystemFileWithFile(const ZVFilePtr &file) const;
    bool isSystemFileWithFilePath(const QString &path) const;

    void exifForFileWithCallback(const ZVFilePtr &file, ExifCallback callback);

    // Thumbnails land in each file's thumbnailImage (getThumbnailError 1 when
    // the phone has none); the callback answers once for the whole list.
    ZVOperationPtr thumbnailsForImagesWithCallback(const ZVFileList &files, ErrorCallback callback);
    ZVOperationPtr thumbnailsForImageFilesWithCallback(const ZVFileList &files, ErrorCallback callback);
    ZVOperationPtr thumbnailsForVideosWithCallback(const ZVFileList &files, ErrorCallback callback);
    ZVOperationPtr thumbnailsForVideoFilesWithCallback(const ZVFileList &files, ErrorCallback callback);

    void createFolderAndFinishCallback(const ZVFilePtr &directory, FileCallback callback);
    void renameFileWithNameAndFinishCallback(const ZVFilePtr &file, const QString &name, ErrorCallback callback);

    // Host items (local paths or file URLs) into a phone folder.
    ZVOperationPtr
    uploadFilesToNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
        const QList<QUrl> &files, const ZVFilePtr &target, bool needUpdateMediaLibrary, AnalysisCallback analysis,
        UploadConflictCallback conflict, NameCallback preupload, UploadProgressCallback progress,
        PostUploadCallback postupload, UploadFinishCallback finish);

    // Phone items into a host folder (a file URL).
    ZVOperationPtr
    downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
        const ZVFileList &files, const QUrl &hostFolder, EnumerateCallback enumerate, AnalysisCallback analysis,
        DownloadConflictCallback conflict, NameCallback predownload, DownloadProgressCallback progress,
        PostDownloadCallback postdownload, DownloadFinishCallback finish);

    // The same with a new name for a single item and the phone path in the
    // post-download callback.
    ZVOperationPtr
    downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
        const ZVFileList &files, const QUrl &hostFolder, const QString &newFilename, bool isSyncScene,
        EnumerateCallback enumerate, AnalysisCallback analysis, DownloadConflictCallback conflict,
        NameCallback predownload, DownloadProgressCallback progress, PostDownloadExtCallback postdownload,
        DownloadFinishCallback finish);

    // Albums into host folders: each album's files go to the folder the
    // destination callback names (empty: a folder named after the album).
    ZVOperationPtr
    downloadAlbumsToHostPathWithDestinatePathCallbackWithAnalysisCallbackConflictCallbackProgressCallbackAndFinishCallback(
        const ZVFileList &albums, const QUrl &hostFolder, DestinationCallback destination, AnalysisCallback analysis,
        DownloadConflictCallback conflict, DownloadProgressCallback progress, DownloadFinishCallback finish);

    ZVOperationPtr
    deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
        const ZVFileList &files, bool isSyncScene, bool isTrash, bool needUpdateMediaLibrary,
        DeleteAnalysisCallback analysis, DeleteProgressCallback progress, ErrorCallback finish);

    // Photo sync. The phone's photos and videos for a sync with the computer
    // macUUID, each with path, size, uniPath (its phone path), checksum (the
    // file identity hash) and extData ({"star", "orientation", "updateTime"},
    // empty when the phone keeps nothing for it); lastFiles are the files the
    // computer recorded after its last sync with the phone. isFirstSync is
    // true until a sync with this computer was declared over.
    void execPhotoSyncWithMacUUIDLastFilesCallback(const QString &macUUID, const ZVFileList &lastFiles,
                                                   PhotoSyncCallback callback);
    // The same, started before the computer has read its record: the phone
    // scans at once and takes the recorded phone paths when they are given.
    // Withdrawn paths end the listing as cancelled.
    void execPhotoSyncWithMacUUIDRecordedPathsCallback(const QString &macUUID,
                                                       std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                                                       PhotoSyncCallback callback);
    // The same, each block of files handed to take as soon as the phone has
    // made it and its hashes (the callback's list is then empty): a caller
    // that turns the files into its own never holds a large phone's list of
    // them whole.
    void execPhotoSyncWithMacUUIDRecordedPathsBlockHandlerCallback(const QString &macUUID,
                                                                   std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                                                                   PhotoSyncBlockHandler take,
                                                                   PhotoSyncCallback callback);
    // Writes "star", "orientation" and "updateTime" of each file's extData
    // (JSON) into the phone's records of its photos; a value of the wrong type
    // is left out, and so are an unset star (-1) and a rotation that is not a
    // quarter turn (the unset 9999). Files are found by path; a file that is
    // not on the phone or with extData that is not a JSON object fails the
    // whole call and nothing is written.
    void updateFilesWithFilesIsSyncSceneCallback(const ZVFileList &files, bool isSyncScene, SuccessCallback callback);
    // Looks at the entry at a photo's phone path itself, before a sync
    // changes it: a link there is not followed and nothing but a regular
    // file is opened. A free name answers type 0 without an error; a regular
    // file that cannot be read answers its type with the error.
    void photoPlaceWithPathCallback(const QString &path, PhotoPlaceCallback callback);
    // The end of a sync with this computer: records that the two have synced
    // and sets the sync monitor to enabled.
    void notifyPhotoSyncOverWithSyncMonitorEnabledCallback(bool enabled, SuccessCallback callback);
    void updateSyncMonitorSettingWithEnabledCallback(bool enabled, SuccessCallback callback);

    // newFilename: the name a single file takes on the phone, when not its
    // own. keptCopyOfReplaced: a phone file that already holds the bytes of
    // what a Replace into the trash replaces; such a file goes without a copy
    // in the trash (a file that differs in any byte still goes there).
    // expectedIdentityOfReplaced: the identity hash of the file the Replace
    // means to replace; a file of another identity found at the name (saved
    // since the caller looked) is not replaced and the file is named.
    ZVOperationPtr
    uploadFilesToIsSyncSceneNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
        const QList<QUrl> &files, const ZVFilePtr &target, bool isSyncScene, bool needUpdateMediaLibrary,
        AnalysisCallback analysis, UploadConflictCallback conflict, NameCallback preupload,
        UploadProgressCallback progress, PostUploadCallback postupload, UploadFinishCallback finish,
        const QString &newFilename = QString(), const QString &keptCopyOfReplaced = QString(),
        const QString &expectedIdentityOfReplaced = QString());

    ZVOperationPtr
    downloadFilesToHostPathIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
        const ZVFileList &files, const QUrl &hostFolder, bool isSyncScene, EnumerateCallback enumerate,
        AnalysisCallback analysis, DownloadConflictCallback conflict, NameCallback predownload,
        DownloadProgressCallback progress, PostDownloadCallback postdownload, DownloadFinishCallback finish);

    // Copies a song to a local path for the player and answers its file URL;
    // an empty URL on failure. Blocks; not for the main thread with large files.
    QUrl downloadAudioPlayUrlToLocalPath(const ZVFilePtr &file, const QString &localPath);

    // The clipboard. Reads and the change block give the whole history,
    // newest first, on the main thread (a plain change block too). A posted
    // record keeps its mstimestamp (one of 0 is stamped by the phone); the
    // text form posts a record the phone stamps. A delete removes the
    // entries whose timestamp and text both match. Changes answer on a
    // framework thread unless bound.
    void getClipboardWithCallback(ClipboardsCallback callback);
    void postClipboardWithCallback(const ZVClipboardPtr &entry, SuccessCallback callback);
    void postClipboardWithCallback(const QString &text, SuccessCallback callback);
    void deleteClipboardsWithCallback(const QList<ZVClipboardPtr> &entries, SuccessCallback callback);
    void clearClipboardWithCallback(SuccessCallback callback);

    // Ends the client's work: running operations are cancelled (their finish
    // still comes, marked stopped), monitors stop, later calls fail.
    void cleanUpForQuit();

    // Waits until no operation of any client runs on the worker threads (their
    // answers to the main thread may still be queued). For quitting and tests;
    // never call it while a transfer waits for a conflict answer.
    static bool waitForIdle(int timeoutMs);

private:
    // The jobs live in helpers beside this front; the session they share
    // outlives the client while a job still runs.
    std::shared_ptr<ZVDeviceSession> m_session;
    std::shared_ptr<ZVDeviceMonitors> m_monitors;
    std::unique_ptr<ZVDeviceInfoJobs> m_info;
    std::unique_ptr<ZVDeviceLibraryJobs> m_libraries;
    std::unique_ptr<ZVDeviceFolderJobs> m_folders;
    std::unique_ptr<ZVDeviceTransferJobs> m_transfers;
    std::unique_ptr<ZVDeviceClipboardJobs> m_clipboard;
    std::unique_ptr<ZVDevicePhotoSyncJobs> m_photoSync;
    std::unique_ptr<ZVDeviceAudioJobs> m_audio;
};
