#pragma once
// One side of a photo sync: the Mac photo library, its recycle bin or the
// connected phone. A side has an identity (its UUID: "Mac", "Garbage" or the
// phone's id), lays out its working folders below
// <application support>/DeviceCache/<UUID>/, and offers the operations a sync
// step performs on it (list metadata, write metadata, move, read, write and
// delete files by uniPath). The base's own operations do nothing and never
// call their blocks; the local and remote devices give them their meaning.
//
// Paths: a file's place is derived from its uniPath only after every
// component has been checked (no "..", no ".", no empty name), so no uniPath
// or phone path can name a place outside the device's own folder; a refused
// uniPath has the empty text as its place.
//
// Threads: callers call from the main thread; every completion, success and
// failure runs on the main thread.

#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ZVSyncFile;
class ZVSyncFileMetaData;
class ZVSyncFileMoveResult;
using ZVSyncFilePtr = std::shared_ptr<ZVSyncFile>;
using ZVSyncFileList = QList<ZVSyncFilePtr>;
using ZVSyncFileMetaDataPtr = std::shared_ptr<ZVSyncFileMetaData>;
using ZVSyncFileMoveResultPtr = std::shared_ptr<ZVSyncFileMoveResult>;

class ZVSyncDevice : public QObject
{
    Q_OBJECT
public:
    // Normalised uniPath → record.
    using MetaDataMap = QMap<QString, ZVSyncFileMetaDataPtr>;
    // The records, or none when the store could not be read.
    using MetaDataCompletion = std::function<void(std::optional<MetaDataMap>)>;
    // A null error is success.
    using ErrorCompletion = std::function<void(const platform::Error &)>;
    // A null error means "failed, no reason known".
    using FailureBlock = std::function<void(const platform::Error &)>;
    using DataSuccessBlock = std::function<void(const QByteArray &)>;
    using FileSuccessBlock = std::function<void(const ZVSyncFilePtr &)>;
    using VoidBlock = std::function<void()>;
    // uniPath of each file → the outcome of its move.
    using MoveResultMap = QMap<QString, ZVSyncFileMoveResultPtr>;
    using MoveCompletion = std::function<void(const MoveResultMap &)>;

    explicit ZVSyncDevice(QObject *parent = nullptr);
    // The UUID is copied; an empty or null one gives the empty text.
    explicit ZVSyncDevice(const QString &deviceUUID, QObject *parent = nullptr);
    ~ZVSyncDevice() override;

    virtual QString deviceUUID() const { return m_deviceUUID; }
    void setDeviceUUID(const QString &uuid) { m_deviceUUID = uuid.isNull() ? QString(QLatin1String("")) : uuid; }

    // Devices of any kind are equal when their UUIDs are equal text.
    bool isEqual(const ZVSyncDevice *other) const;
    // "{class=<class name>, UUID=<uuid>}".
    QString description() const;

    // ---- working folders ----
    // "<application support>/DeviceCache/<UUID>/" standardized; empty text
    // while the UUID is empty or not a plain folder name.
    QString deviceLocalDirPath() const;
    // Device folder / "Photo", "Audio", "Video" or "Default".
    QString fileTypeLocalDirPathWithWithFileType(qint64 fileType) const;
    QString rootDirPathWithFileType(qint64 fileType) const;
    QString SDCardDirPathWithFileType(qint64 fileType) const;
    QString dirPathWithFileTypeInSDCard(qint64 fileType, bool inSDCard) const;
    // The same, first creating the folder with its parents when asked; a
    // failed creation is not reported here (the write that follows fails).
    QString dirPathWithFileTypeInSDCardCreateIfNotExists(qint64 fileType, bool inSDCard, bool createIfNotExists) const;
    bool deviceLocalDirPathExists() const;
    bool rootDirExistsWithFileType(qint64 fileType) const;
    bool SDCardDirExistsWithFileType(qint64 fileType) const;
    bool createDeviceLocalDirPath() const;
    bool createRootDirWithFileType(qint64 fileType) const;
    bool createSDCardDirWithFileType(qint64 fileType) const;

    // The place of a file of this device: the storage folder of its type and
    // card joined with its uniPath's flattened remainder ("/ROOT__DIR/DCIM/
    // Camera/a.jpg" → <type folder>/ROOT__DIR/DCIM___Camera/a.jpg); the
    // storage folder is created when missing. Empty text for a missing file
    // or a uniPath that is refused (no mock root, an empty, "." or ".."
    // component, a separator inside a folder name).
    QString localAbsFilePathWithFile(const ZVSyncFilePtr &file) const;

    // ---- class operations ----
    // True when a folder exists at the path or was created with its parents.
    static bool createDetailFolderWithPath(const QString &path);
    // The whole contents of a file, read past any buffer; none when it
    // cannot be opened or a read fails part-way.
    static std::optional<QByteArray> readWholeFile(const QString &path);
    // The devices ascending by UUID text; none when one is missing or has an
    // empty UUID.
    static std::optional<QList<ZVSyncDevice *>> sortedDevicesWithDevices(const QList<ZVSyncDevice *> &devices);
    // The sorted UUIDs joined with the separator; empty text when the sort
    // gives none.
    static QString sortedDeviceUUIDsWithDevicesSep(const QList<ZVSyncDevice *> &devices, const QString &sep);

    // First component of a uniform path for the phone's internal storage
    // ("/ROOT__DIR/") and for its SD card ("/SDCARD__DIR/").
    static QString mockRootFoldername() { return QStringLiteral("ROOT__DIR"); }
    static QString mockSDCardFoldername() { return QStringLiteral("SDCARD__DIR"); }
    static QString mockRootDirPath() { return QStringLiteral("/%1/").arg(mockRootFoldername()); }
    static QString mockSDCardDirPath() { return QStringLiteral("/%1/").arg(mockSDCardFoldername()); }

    // ---- the operations of a sync step (the base does nothing) ----
    virtual void moveFilesWithFilesToDirPathCompletion(const ZVSyncFileList &files, const QString &dirPath,
                                                       MoveCompletion completion);
    // Copies the file to the other device, then deletes it here.
    virtual void moveFileWithFileToDeviceSuccessFailure(const ZVSyncFilePtr &file, ZVSyncDevice *device,
                                                        VoidBlock success, FailureBlock failure);
    virtual void downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, DataSuccessBlock success,
                                                    FailureBlock failure);
    virtual void uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &file, const QByteArray &data,
                                                           FileSuccessBlock success, FailureBlock failure);
    virtual void uploadFileWithFileFromDeviceSuccessFailure(const ZVSyncFilePtr &file, ZVSyncDevice *device,
                                                            FileSuccessBlock success, FailureBlock failure);
    // Success receives the file as it now lies where the delete put it (the
    // recycle bin for a Mac file), or null when it is gone for good.
    virtual void deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                                  FailureBlock failure);
    virtual void getMetaDataWithFileTypeUniPathCompletion(qint64 fileType, const QString &uniPath,
                                                          MetaDataCompletion completion);
    virtual void getMetaDataWithFileTypeCompletion(qint64 fileType, MetaDataCompletion completion);
    // Inserts, updates or deletes the records; the completion gets a null
    // error when every record was written, else the first failure.
    virtual void updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(qint64 fileType,
                                                                          const QList<ZVSyncFileMetaDataPtr> &metaDatas,
                                                                          bool isSyncScene, ErrorCompletion completion);

private:
    QString m_deviceUUID = QStringLiteral("");
};
