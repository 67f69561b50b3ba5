#pragma once
// The device client's photo sync: the phone's photo list for a sync with its
// identity hashes and per-photo records, writing stars and rotations into the
// phone's records, the end-of-sync notice and the sync monitor switch. The
// phone keeps what it knows of each computer (first sync done, monitor on)
// itself, so a computer that comes back finds it as it left it. Every answer
// comes exactly once, on a worker thread; without a phone to reach it is
// ZVDeviceError::PhoneGone (44), at once, so a sync run always ends. The
// listing also clears the phone of the temporaries that writes of runs which
// were killed left behind (none that a transfer still writes).

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"
#include "zorviacore/ZVRecordedPhotoPaths.h"

class ZVDevicePhotoSyncJobs
{
public:
    explicit ZVDevicePhotoSyncJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    void execPhotoSync(const QString &macUUID, const ZVFileList &lastFiles, ZVDeviceClient::PhotoSyncCallback callback);
    // The same, with the recorded paths given while the phone already scans.
    void execPhotoSync(const QString &macUUID, std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                       ZVDeviceClient::PhotoSyncCallback callback);
    // The same, the phone's files handed to take block by block as the scan
    // makes them (one block at a time, on a thread of the listing's own); the
    // callback's list is then empty.
    void execPhotoSync(const QString &macUUID, std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                       ZVDeviceClient::PhotoSyncBlockHandler take, ZVDeviceClient::PhotoSyncCallback callback);
    void updateFiles(const ZVFileList &files, bool isSyncScene, ZVDeviceClient::SuccessCallback callback);
    void photoPlace(const QString &path, ZVDeviceClient::PhotoPlaceCallback callback);
    void notifyPhotoSyncOver(bool monitorEnabled, ZVDeviceClient::SuccessCallback callback);
    void updateSyncMonitorSetting(bool enabled, ZVDeviceClient::SuccessCallback callback);

    // The error a photo-sync caller sees: a phone that cannot be reached
    // (gone, unplugged, its client ended) is PhoneGone; others stay.
    static platform::Error syncError(const platform::Error &error);
    // The phone's record values {"star", "orientation", "updateTime"} of a
    // file's extData; values of the wrong type are left out. False when the
    // text is not a JSON object.
    static bool metaDataOfExtData(const QString &extData, QVariantMap *values);
    // Whether the phone's sync monitor is on for the session's computer.
    static bool isSyncMonitorEnabled(ZVDeviceSession &session);

private:
    // Runs work on a worker after the link check and answers (success, error).
    void change(std::function<bool(ZVDeviceTransport &, platform::Error *)> work,
                ZVDeviceClient::SuccessCallback callback);

    std::shared_ptr<ZVDeviceSession> m_session;
};
