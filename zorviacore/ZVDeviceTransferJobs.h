#pragma once
// The device client's transfers: uploads into a phone folder, downloads of
// items and albums into host folders, deletions on the phone, and the copy of
// a song for the player. Each transfer runs on its own worker through
// ZVTransfer and calls its finish exactly once, also when the link check
// before it starts fails.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"
#include "zorviacore/ZVTransfer.h"

class ZVDeviceTransferJobs
{
public:
    explicit ZVDeviceTransferJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    ZVOperationPtr upload(ZVTransfer::UploadRequest request);
    ZVOperationPtr download(ZVTransfer::DownloadRequest request);
    ZVOperationPtr remove(ZVTransfer::DeleteRequest request);
    QUrl copySongToLocalPath(const ZVFilePtr &file, const QString &localPath);

private:
    // Runs the transfer on a worker once the link check passes; otherwise
    // finishes the operation with the check's error on the main thread.
    ZVOperationPtr start(std::function<void(const platform::Error &)> failed,
                         std::function<void(const std::shared_ptr<ZVDeviceTransport> &, const ZVOperationPtr &)> run);

    std::shared_ptr<ZVDeviceSession> m_session;
};
