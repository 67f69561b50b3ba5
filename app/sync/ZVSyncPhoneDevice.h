#pragma once
// The connected phone as one side of a photo sync. It owns no files and no
// database: everything goes through the device client of the open phone, held
// weakly and read afresh by every operation, so an unplugged phone is never
// kept alive by a sync. Identity and storage roots are read from the client on
// every call. Every block runs on the main thread. An operation that finds no
// client (or loses it before the phone answers) fails at once with the device
// framework's "phone gone" error (code 44), so a run waiting on it always
// ends; only the metadata write, which the photo page's star path relies on,
// completes without an error and writes nothing.

#include "sync/ZVSyncRemoteDevice.h"
#include "zorviacore/ZVRecordedPhotoPaths.h"

#include <QPointer>

class ZVDeviceClient;

class ZVSyncPhoneDevice : public ZVSyncRemoteDevice
{
    Q_OBJECT
public:
    using Error = platform::Error;
    // (first-sync flag, lower-case uniPath key → phone file, error). With an
    // error the flag is the largest qint64 and there is no dictionary.
    using FetchCompletion = std::function<void(
        qint64 firstSync, const std::optional<QMap<QString, ZVSyncFilePtr>> &files, const Error &error)>;
    using FlagCompletion = std::function<void(bool flag, const Error &error)>;

    // The one phone device of the process, made on first use.
    static ZVSyncPhoneDevice *sharedInstance();

    // The metadata a phone keeps for a file in its extra data ("star",
    // "orientation", "updateTime" in seconds), none when the text is empty or
    // not a JSON object. A value of the wrong type is left unset.
    static ZVSyncFileMetaDataPtr metaDataWithExtDataUniPath(const QString &extData, const QString &uniPath);

    // Removes what downloads of processes that were killed left in the
    // download folder (FileSyncTmp); a download under way keeps its folder.
    // Answers how many entries went.
    static int removeStaleDownloads();
    // While a run holds downloads kept (the count of holds above 0), a
    // download folder that ends empty is kept for the next download instead
    // of being removed and made anew for each photo (a new folder per photo
    // is a costly part of a large first sync). The last release removes
    // the kept folders.
    static void holdDownloadFolders();
    static void releaseDownloadFolders();

    ZVDeviceClient *client() const;
    void setClient(ZVDeviceClient *client);

    // The change-monitor state the next monitor setting sends; starts false and
    // keeps its value across bindings.
    bool syncMonitorEnabled() const { return m_syncMonitorEnabled; }
    void setSyncMonitorEnabled(bool enabled) { m_syncMonitorEnabled = enabled; }

    // The phone id of the bound client's device; empty without a client.
    QString deviceUUID() const override;
    // Kept and logged only: the identity is always the bound phone's.
    void setDeviceUUID(const QString &uuid);
    // Phone path of the internal-storage root and of the SD-card root, ending
    // in "/"; empty without a client (and the SD-card one without a card).
    QString rootDir() const;
    QString SDCardRootDir() const;

    void fetchCurrentFilesWithLastFilesCompletion(const ZVSyncFileList &lastFiles, FetchCompletion completion);
    // The same, asked before the last record is read: the phone scans at
    // once and waits for the recorded phone paths (or their withdrawal).
    void fetchCurrentFilesWithRecordedPathsCompletion(std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                                                      FetchCompletion completion);
    // The recorded phone paths of lastFiles, as the phone takes them.
    static ZVRecordedPhotoPaths::Paths recordedPathsOf(const ZVSyncFileList &lastFiles);
    void downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, DataSuccessBlock success,
                                            FailureBlock failure) override;
    // Gives a downloaded file its place (it is moved out of the download
    // folder) on a worker thread and answers the file as placed (null when
    // it could not be read back), or none with the error.
    using PlaceBlock = std::function<std::optional<ZVSyncFilePtr>(const QString &downloadedPath, Error *error)>;
    // Downloads the file and hands it to place() while its download folder
    // is still there, so that a photo moves once, from the download folder
    // to its place, rather than through memory and a second write. success
    // gets place()'s file; a failed download or place goes to failure.
    void downloadFileThenPlaceSuccessFailure(const ZVSyncFilePtr &file, PlaceBlock place, FileSuccessBlock success,
                                             FailureBlock failure);
    // The bytes are not sent: what goes to the phone is the Mac library's file
    // at the record's place.
    void uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &file, const QByteArray &data,
                                                   FileSuccessBlock success, FailureBlock failure) override;
    void uploadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success, FailureBlock failure);
    // The same for a file the phone holds at the record's place: the new
    // file is written whole beside it, then the old one goes to the phone's
    // trash and the new one takes its place. A failed transfer or move to
    // the trash leaves the old file where it was. When the phone already
    // keeps the old bytes at keptCopyUniPath, an old file whose whole content
    // is that copy's goes without a second copy in the trash. The record's
    // identity (checksum) is the old file's: another file found at the place
    // (saved since the record was made) stays, and the failure says so.
    void replaceFileWithFileKeepingOldInTrashSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                                            FailureBlock failure,
                                                            const QString &keptCopyUniPath = QString());
    // Looks at what stands at the file's place on the phone, itself (a link
    // is not followed): the entry's type (0 when nothing is there) and a
    // regular file's identity hash; an error when the phone cannot tell.
    using PlaceCompletion = std::function<void(unsigned type, const QString &hash, const Error &error)>;
    void lookAtPlaceOfFileCompletion(const ZVSyncFilePtr &file, PlaceCompletion completion);
    // Moves the phone file to the phone's trash.
    void requireDeleteFileWithFileSuccessFailure(const ZVSyncFilePtr &file, VoidBlock success, FailureBlock failure);
    // Writes star, orientation and update time of photo records (file type 1)
    // into the phone's records; other types write nothing.
    void updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(qint64 fileType,
                                                                  const QList<ZVSyncFileMetaDataPtr> &metaDatas,
                                                                  bool isSyncScene,
                                                                  ErrorCompletion completion) override;
    // Hands the files to the phone as star records; answers nothing.
    void starFileWithFiles(const ZVSyncFileList &files);
    void notifyPhotoSyncOverCompletion(FlagCompletion completion);
    void updateSyncMonitorSettingWithCompletion(FlagCompletion completion);

private:
    ZVSyncPhoneDevice() = default;
    void uploadFile(const ZVSyncFilePtr &file, bool keepReplacedInTrash, const QString &keptCopyUniPath,
                    FileSuccessBlock success, FailureBlock failure);
    // Downloads the file into a folder of its own and hands the downloaded
    // file's path (empty when the phone left none) to take() on a worker
    // thread; the folder goes once take() returns, and only then is the
    // answer take() gave sent. A failed download goes to fail instead (on
    // the main thread).
    using Answer = std::function<void()>;
    void downloadThen(const ZVSyncFilePtr &file, std::function<Answer(const QString &downloaded)> take,
                      std::function<void(const Error &)> fail);

    QPointer<ZVDeviceClient> m_client;
    bool m_syncMonitorEnabled = false;
};
