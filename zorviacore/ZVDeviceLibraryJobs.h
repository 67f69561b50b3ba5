#pragma once
// The device client's media libraries and thumbnails: the photo and video
// libraries grouped the way the pages show them (albums by folder), and
// thumbnails written into the files asked for (the music library is
// ZVDeviceAudioJobs'). Each library answers once; thumbnails answer once per request.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"

class ZVDeviceLibraryJobs
{
public:
    explicit ZVDeviceLibraryJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    void fetchPhotoLibrary(ZVDeviceClient::LibraryCallback callback);
    // camera, sdcardCamera: the camera folders whose videos are listed apart.
    void fetchVideoLibrary(const ZVDirectoryFilePtr &camera, const ZVDirectoryFilePtr &sdcardCamera,
                           ZVDeviceClient::LibraryCallback callback);
    ZVOperationPtr thumbnails(const ZVFileList &files, ZVDeviceClient::ErrorCallback callback);

private:
    std::shared_ptr<ZVDeviceSession> m_session;
};
