#pragma once
// The copy engine behind the client's transfers. One ZVTransfer runs one
// upload, download or deletion on the calling worker thread: it measures the
// items, asks the analysis and conflict callbacks on the main thread (waiting
// for their answers), copies each file in chunks through the kernel when it
// can, reports per-file steps on its own thread, and hands the single finish
// to the main thread. A download and an upload are the same copy between two
// ends, the host's folders and the phone's storage, read from one and written
// to the other.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceTransport.h"

// An upload's conflict answer beside those of ZVConflictAnswer: copy, but
// take the name only if it is free at the end. A file there (or one saved
// there while the copy runs) stays, and the copy fails with
// ZVDeviceError::AlreadyExists (NameTakenByOtherKind for a folder, a link or
// a fifo in a photo sync). A photo sync's Add answers it.
inline constexpr qint32 ZVConflictAnswerPlaceIfFree = 7;

class ZVTransfer
{
public:
    struct DownloadRequest
    {
        ZVFileList files;
        QString hostFolder;
        QString newFilename;
        // Per top-level album: its own destination folder (albums download).
        QStringList destinations;
        bool childrenOfAlbums = false;
        ZVDeviceClient::EnumerateCallback enumerate;
        ZVDeviceClient::AnalysisCallback analysis;
        ZVDeviceClient::DownloadConflictCallback conflict;
        ZVDeviceClient::NameCallback pre;
        ZVDeviceClient::DownloadProgressCallback progress;
        ZVDeviceClient::PostDownloadExtCallback post;
        ZVDeviceClient::DownloadFinishCallback finish;
        // A photo sync's own read: a link at a photo's name is not followed.
        bool bySync = false;
    };

    struct UploadRequest
    {
        QStringList hostPaths;
        QString targetFolder;
        ZVDeviceClient::AnalysisCallback analysis;
        ZVDeviceClient::UploadConflictCallback conflict;
        ZVDeviceClient::NameCallback pre;
        ZVDeviceClient::UploadProgressCallback progress;
        ZVDeviceClient::PostUploadCallback post;
        ZVDeviceClient::UploadFinishCallback finish;
        // A photo sync's own write: what it writes is marked as such.
        bool bySync = false;
        // A phone file that already keeps the bytes a Replace into the trash
        // would keep: a replaced file whose whole content is that file's goes
        // without a copy in the trash.
        QString keptCopyOfReplaced;
        // The identity hash of the file a Replace into the trash means to
        // replace (empty: any file); another file at the name stays.
        QString expectedIdentityOfReplaced;
        // The name a single host item takes on the phone, when not its own.
        QString newFilename;
    };

    struct DeleteRequest
    {
        ZVFileList files;
        ZVDeviceClient::DeleteAnalysisCallback analysis;
        ZVDeviceClient::DeleteProgressCallback progress;
        ZVDeviceClient::ErrorCallback finish;
        // Into the phone's photo trash instead of removed.
        bool toTrash = false;
        // A photo sync's own deletion: what it removes is marked as such.
        // It deletes only what it looked at: a name found empty is skipped,
        // and a folder, a link or a file whose identity hash is not the
        // file's checksum (when it has one) stays and fails the deletion.
        bool bySync = false;
    };

    // Bytes moved per step between progress reports: through a buffer, and
    // when the kernel copies between descriptors (fewer, larger steps copy
    // markedly faster there).
    static constexpr qint64 ChunkSize = 1024 * 1024;
    static constexpr qint64 KernelChunkSize = 16 * 1024 * 1024;
    // Files written to a disk that must be flushed before they count as
    // copied are flushed in batches of this many files or bytes.
    static constexpr qsizetype FlushBatchFiles = 64;
    static constexpr qint64 FlushBatchBytes = 256 * 1024 * 1024;

    static void runDownload(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                            const DownloadRequest &request);
    static void runUpload(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                          const UploadRequest &request);
    static void runDelete(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                          const DeleteRequest &request);

    // The phone path an upload wrote the file to (or would have), under the
    // name a "Keep Both" gave it: answered while that file's post-upload
    // callback runs, on the transfer's thread; empty anywhere else.
    static QString uploadedDevicePath();

    // Runs on the main thread and waits (directly when already there).
    static void callOnMainAndWait(const std::function<void()> &function);
    // Queues to the main thread (runs directly when there is no application).
    static void deliverOnMain(std::function<void()> function);
    // The most bytes a file copy reads from an item whose listing gave
    // listedSize: a little more, for a file still growing; an item that
    // streams past it (a device, a pipe) is left out with an error.
    static qint64 readLimit(qint64 listedSize);
    // The most bytes a file name may take in a folder.
    static constexpr qsizetype MaxNameBytes = 255;
    // A name in the folder that no item holds yet: "a.jpg", "a (1).jpg" …;
    // never longer than MaxNameBytes (a long stem is shortened to fit).
    static QString uniqueName(const QString &name, const std::function<bool(const QString &)> &exists);
    // stem + tail in at most MaxNameBytes, the stem cut after a whole
    // character; empty when not one character of a non-empty stem fits.
    static QString fittedName(const QString &stem, const QString &tail);
};
