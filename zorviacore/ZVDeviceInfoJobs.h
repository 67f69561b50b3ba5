#pragma once
// The device client's questions about the phone as a whole: its information
// and disk figures, the number of files in its storage areas and clipboard,
// and the EXIF of one file. Each answers once, on the thread the client
// documents for it.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"

class ZVDeviceInfoJobs
{
public:
    explicit ZVDeviceInfoJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    void updateDeviceInfo(ZVDeviceClient::DeviceInfoCallback callback);
    void updateDiskspace(ZVDeviceClient::DeviceInfoCallback callback);
    void countFilesInRoot(ZVDeviceClient::CountCallback callback);
    void countFilesInSDCardRoot(ZVDeviceClient::CountCallback callback);
    // downloads: the phone's download folder (null when unknown).
    void countFilesInDownload(const ZVDirectoryFilePtr &downloads, ZVDeviceClient::CountCallback callback);
    void countClipboards(ZVDeviceClient::CountCallback callback);
    void exifForFile(const ZVFilePtr &file, ZVDeviceClient::ExifCallback callback);

private:
    std::shared_ptr<ZVDeviceSession> m_session;
};
