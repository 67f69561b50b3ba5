#pragma once
// A sync device whose files lie in its folder tree on this computer and whose
// star-and-rotation records lie in an SQLite store, metaDatas.db, in its
// metadata folder. It implements the file operations on disk and the
// metadata reads and writes; the Mac photo library and its recycle bin are
// local devices.
//
// Guarantees:
// - Disk and database work runs on the global thread pool; every completion,
//   success and failure runs on the main thread.
// - Records are found by the normalised uniPath (mock root unchanged, the
//   rest lower-cased), always as a bound value; a record with an empty
//   uniPath is neither written nor returned; a stored row is only updated or
//   deleted through a non-empty identity.
// - A star of -1 or a rotation of 9999 keeps what is stored (0 without a
//   row); a none record deletes the row of its uniPath.
// - A metadata write reports the first record it could not store.
// - A file is written atomically (a reader sees the old file or the new one).

#include "sync/ZVSyncDevice.h"
#include "zorviacore/ZVDiskFlushes.h"

#include <QHash>
#include <QMutex>
#include <memory>

class ZVDBCondition;
class ZVDBModelConvertor;
class ZVDeviceClient;
class ZVSyncPhoneDevice;

class ZVSyncLocalDevice : public ZVSyncDevice
{
    Q_OBJECT
public:
    explicit ZVSyncLocalDevice(const QString &deviceUUID, QObject *parent = nullptr);
    ~ZVSyncLocalDevice() override;

    // The metadata folder (device folder / "<title>MetaData") and its store;
    // every local device keeps one store, the one of type 1, whatever type an
    // operation names.
    QString starDirPathWithFileType(qint64 fileType) const;
    QString starDBPathWithFileType(qint64 fileType) const;

    // The open store, opening it (and making its folder and table) on first
    // use; null when it cannot be opened, in which case the next call tries
    // again. Safe from any thread.
    std::shared_ptr<ZVDBModelConvertor> getConvertor();
    std::shared_ptr<ZVDBModelConvertor> convertor() const;
    // Lets go of the open store; the next use opens it again from its file
    // (for tests that remove the device's folder between them).
    void closeStore();

    // The Mac path where a phone file of the type lies in this device, or empty
    // text when the path lies under neither of the client's storage roots or
    // is refused. Without a client every path counts as internal storage.
    QString localAbsFilePathWithRemotePathClientType(const QString &remotePath, ZVDeviceClient *client,
                                                     qint64 fileType) const;

    // The general read behind both metadata reads: rows matching the
    // condition (all rows without one), keyed by normalised uniPath.
    void getMetaDataWithFileTypeWhereCompletion(qint64 fileType, const ZVDBCondition &where,
                                                MetaDataCompletion completion);
    // The same, synchronously on the calling thread (none when the store
    // cannot be read).
    std::optional<MetaDataMap> metaDataWithFileTypeWhere(qint64 fileType, const ZVDBCondition &where);
    // The record of one uniPath (found by its normalised form) or every
    // record for the empty uniPath, synchronously on the calling thread.
    std::optional<MetaDataMap> metaDataWithFileTypeUniPath(qint64 fileType, const QString &uniPath);
    // Writes the records synchronously on the calling thread; the first
    // failure, or a null error.
    platform::Error writeMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas);

    // Removes what writes cut short by a killed process left in this device's
    // folders (the atomic writer's temporaries nobody holds); a write under
    // way keeps its temporary. Synchronous; answers how many went.
    int removeStaleWriteTemporaries() const;
    // Removes the stored rows of files that are gone from this device's
    // folders (deleted outside the application), so a later file of the same
    // path does not inherit their star and rotation. A row whose file is
    // among the listed ones (normalised uniPath keys) stays, and so does
    // every row while the device's photo folder is missing, and every row
    // whose file cannot be looked for. Synchronous; answers how many went.
    int removeMetaDataOfGoneFiles(const QMap<QString, ZVSyncFilePtr> &listed);

    void moveFilesWithFilesToDirPathCompletion(const ZVSyncFileList &files, const QString &dirPath,
                                               MoveCompletion completion) override;
    void moveFileWithFileToDeviceSuccessFailure(const ZVSyncFilePtr &file, ZVSyncDevice *device, VoidBlock success,
                                                FailureBlock failure) override;
    void downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, DataSuccessBlock success,
                                            FailureBlock failure) override;
    // Whether the file's place here holds a file that can be read, without
    // reading it: success, or failure as the download would fail.
    void checkFileWithFileSuccessFailure(const ZVSyncFilePtr &file, VoidBlock success, FailureBlock failure);
    void uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &file, const QByteArray &data,
                                                   FileSuccessBlock success, FailureBlock failure) override;
    void uploadFileWithFileFromDeviceSuccessFailure(const ZVSyncFilePtr &file, ZVSyncDevice *device,
                                                    FileSuccessBlock success, FailureBlock failure) override;
    // Puts the phone's file in the place of this device's target file: the
    // phone's file is first fetched whole into a temporary, and only then
    // does the target go to the recycle bin and the fetched file take its
    // place. A failed fetch changes nothing here; a place that cannot be
    // taken gives the target back. Success receives the file as placed.
    void replaceFileWithFileFromPhoneSuccessFailure(const ZVSyncFilePtr &target, const ZVSyncFilePtr &source,
                                                    ZVSyncPhoneDevice *phone, FileSuccessBlock success,
                                                    FailureBlock failure);
    // Hands the file to the recycle bin.
    void deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                          FailureBlock failure) override;
    void getMetaDataWithFileTypeUniPathCompletion(qint64 fileType, const QString &uniPath,
                                                  MetaDataCompletion completion) override;
    void getMetaDataWithFileTypeCompletion(qint64 fileType, MetaDataCompletion completion) override;
    void updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(qint64 fileType,
                                                                  const QList<ZVSyncFileMetaDataPtr> &metaDatas,
                                                                  bool isSyncScene,
                                                                  ErrorCompletion completion) override;

    // The error domain of the failures this device reports itself.
    static inline const QString ErrorDomain = QStringLiteral("ZVSyncLocalDeviceErrorDomain");
    enum ErrorCode : qint64 {
        ErrorStoreUnavailable = 1,     // the metadata store cannot be opened
        ErrorRowWriteFailed = 2,       // a record could not be inserted, updated or deleted
        ErrorRefusedPath = 3,          // a uniPath or phone path that names no place of this device
        ErrorWriteFailed = 4,          // a file could not be written
        ErrorNameTakenByOtherKind = 5, // a folder or other item that is not a file holds the file's place
        ErrorEmptyOnPhone = 6,         // the phone's version to take in is empty (0 bytes)
        ErrorBinRefused = 20,          // the bin took nothing (its folder could not be made)
    };

    // Photos placed from the phone reach the disk in the background (a flush
    // per photo was most of a large sync's time); a run flushes them all
    // here, at once, before its record says they arrived. False when a
    // disk failed its flush (tried again by the next call): the error names
    // a folder of that disk and gives the system's reason.
    bool flushPlacedFiles(platform::Error *error = nullptr);
    bool hasUnflushedPlacedFiles() const;

protected:
    // Before a run's first write into a folder (a move aside writes there
    // too): what a killed run left there is cleared, and what a stopped
    // move set aside goes back to its name.
    static void sweepBeforeFirstWriteInto(const QString &folder);
    // Whether a record of zero deletion time keeps the stored one (the bin).
    virtual bool keepsStoredDeletionTime() const { return false; }
    // Where a file of this device is read or removed: its place by uniPath.
    virtual QString storedPathWithFile(const ZVSyncFilePtr &file) const;
    // True for a path strictly inside the internal-storage or SD-card
    // folder of the type.
    bool isInsideStorage(const QString &path, qint64 fileType) const;
    // Moves the stored row of one uniPath to another: the new row is written
    // before the old one goes. False when the row could not be carried.
    bool carryMetaDataFromTo(const QString &fromUniPath, const QString &toUniPath);

private:
    // Notes that a photo was placed in the folder and is not flushed yet.
    void notePlacedUnflushed(const QString &folder) const;
    // Writes the bytes at the file's place here, never over a file there,
    // making its folders; answers that place, or the empty text with the error.
    QString writeBytesAtPlaceOfFile(const ZVSyncFilePtr &file, const QByteArray &bytes, platform::Error *error) const;
    // Moves a whole downloaded file to the file's place here, making its
    // folders: its writeback starts before it takes its name there (it is
    // flushed by flushPlacedFiles), and it never takes the place of a file
    // already there (other than an empty one). Answers the file as placed (null when it cannot be read back),
    // or none with the error.
    std::optional<ZVSyncFilePtr> placeDownloadedFile(const ZVSyncFilePtr &file, const QString &downloaded,
                                                     platform::Error *error) const;
    mutable QMutex m_lock;
    QMutex m_writeLock;
    // The disks that hold placed photos not flushed yet, each kept open from
    // the first photo placed on it.
    mutable ZVDiskFlushes m_placedDisks;
    std::shared_ptr<ZVDBModelConvertor> m_convertor;
    // The stored rows by key as the last write left them, with the store's
    // change marks of that moment (under m_writeLock): a sync writes one
    // row per photo, and reading the whole table for each would make a run
    // over a large library quadratic.
    struct RowIndex;
    std::shared_ptr<RowIndex> m_rowIndex;
};
