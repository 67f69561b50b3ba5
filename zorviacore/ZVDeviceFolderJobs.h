#pragma once
// The device client's folders: the phone's well-known folders, listing one
// folder, making a folder and renaming an item. Names from the caller are
// checked before the phone is asked, so "", ".", ".." or a name holding "/"
// never reaches it; system items are never renamed.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"

class ZVDeviceFolderJobs
{
public:
    explicit ZVDeviceFolderJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    // A folder below internal storage (relative empty: its root); null
    // without a phone. Paths end with "/".
    ZVDirectoryFilePtr internalFolder(const QString &relative) const;
    // The same below the SD card; null without a card.
    ZVDirectoryFilePtr sdcardFolder(const QString &relative) const;
    bool isSystemPath(const QString &path) const;

    void filesInDirectory(const ZVFilePtr &directory, ZVDeviceClient::FilesCallback callback);
    void createFolder(const ZVFilePtr &directory, ZVDeviceClient::FileCallback callback);
    void rename(const ZVFilePtr &file, const QString &name, ZVDeviceClient::ErrorCallback callback);

private:
    std::shared_ptr<ZVDeviceSession> m_session;
};
