#pragma once
// The photo data provider of the library this program keeps on the computer,
// with its recycle bin. Its folder prefixes are the uniPath roots of the base.
// The library's loading, stores, import, export and delete come with the
// computer-side library; until then every operation is the base's no-op.

#include "photos/data/ZVPhotoDataProvider.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QUrl>

class ZVActionPanel;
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

class ZVPhotoLocalDataProvider : public ZVPhotoDataProvider
{
    Q_OBJECT
public:
    using ZVPhotoDataProvider::ZVPhotoDataProvider;

    // ---- layout, loading, stores, recycle bin, thumbnails and covers ----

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
    static void finishDelete(const std::shared_ptr<DeleteRun> &run, const platform::Error &error);

    QPointer<ZVActionPanel> m_actionAlertPanel;
    bool m_alertPanelDidPlaySound = false;
};

// User-info key of an import's error: the paths of the files not imported.
inline const QString ZVPhotoLocalDataProviderSkippedPathsKey = QStringLiteral("ZVPhotoLocalDataProviderSkippedPaths");
