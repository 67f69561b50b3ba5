#include "zorviacore/ZVDevicePhotoSyncJobs.h"

#include "zorviacore/ZVDeviceError.h"

using platform::Error;

void ZVDevicePhotoSyncJobs::execPhotoSync(const QString &macUUID, const ZVFileList &lastFiles,
                                          ZVDeviceClient::PhotoSyncCallback callback)
{
    Q_UNUSED(macUUID);
    Q_UNUSED(lastFiles);
    ZVDeviceSession::run([callback] { callback(false, {}, ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported)); });
}

void ZVDevicePhotoSyncJobs::updateFiles(const ZVFileList &files, bool isSyncScene,
                                        ZVDeviceClient::SuccessCallback callback)
{
    Q_UNUSED(files);
    Q_UNUSED(isSyncScene);
    ZVDeviceSession::run([callback] { callback(false, ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported)); });
}

void ZVDevicePhotoSyncJobs::notifyPhotoSyncOver(bool monitorEnabled, ZVDeviceClient::SuccessCallback callback)
{
    Q_UNUSED(monitorEnabled);
    ZVDeviceSession::run([callback] { callback(false, ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported)); });
}

void ZVDevicePhotoSyncJobs::updateSyncMonitorSetting(bool enabled, ZVDeviceClient::SuccessCallback callback)
{
    Q_UNUSED(enabled);
    ZVDeviceSession::run([callback] { callback(false, ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported)); });
}
