#pragma once
// The recycle bin of the Mac photo library: a local device with the UUID
// "Garbage", laid out like the library under DeviceCache/Garbage. A photo
// deleted from the library is moved in with its star-and-rotation record;
// it can be restored (file and record go back) or deleted for good (the file
// goes, the record stays). The bin applies no age limit: it records when each
// photo came in (the file's creation date and the record's
// relatedFileDelTime) and leaves any clean-up to its users.
//
// Safety: every path is derived from the photo's uniPath after its components
// were checked, so nothing outside the bin's and the library's folders is
// moved or removed, and a delete removes one file, never a folder tree.

#include "sync/ZVSyncLocalDevice.h"

class ZVSyncGarbageDevice : public ZVSyncLocalDevice
{
    Q_OBJECT
public:
    static ZVSyncGarbageDevice *sharedInstance();

    explicit ZVSyncGarbageDevice(QObject *parent = nullptr);

    // Posted on the main thread with the bin as object: a photo came in
    // (user info: ChangedFileTypeUserInfoKey → 1), a photo was deleted for good.
    static inline const QString ChangedNotification = QStringLiteral("ZVSyncGarbageChangedNotification");
    static inline const QString ChangedFileTypeUserInfoKey = QStringLiteral("ZVSyncGarbageChangedFileTypeUserInfoKey");
    static inline const QString DeleteForGarbageNotification = QStringLiteral("ZVPhotoDeleteForGarbage");

    // "<application support>/DeviceCache/Garbage/", the device folder.
    QString deviceWorkspacePath() const;

    // Takes a photo of the Mac library in: the file moves here (a numbered
    // name when the place is taken), its record moves from the library's
    // store to the bin's with the time it came in. Success receives a copy
    // of the file whose localAbsPath is its path in the bin.
    void uploadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success, FailureBlock failure);
    // The same, synchronously on the calling thread: the copy in the bin, or
    // none with the error (the photo then stays where it was).
    std::optional<ZVSyncFilePtr> takeInFile(const ZVSyncFilePtr &file, platform::Error *error);
    // Puts a photo that takeInFile answered back at its library place with
    // its record, when nothing took that place meanwhile. Synchronous.
    bool giveBackFile(const ZVSyncFilePtr &taken);
    // Deletes a bin photo's file for good (one file, never a folder); its
    // record stays. Success receives null.
    void deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                          FailureBlock failure) override;
    // Restores a bin photo to the Mac library with its record; success
    // receives the photo as scanned at its Mac place.
    void resumeFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success, FailureBlock failure);

protected:
    bool keepsStoredDeletionTime() const override { return true; }
    // A bin photo is found by the path the take-in answered when it lies in
    // the bin's storage folder, else by its uniPath.
    QString storedPathWithFile(const ZVSyncFilePtr &file) const override;
};
