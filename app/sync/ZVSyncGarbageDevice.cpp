#include "sync/ZVSyncGarbageDevice.h"

ZVSyncGarbageDevice *ZVSyncGarbageDevice::sharedInstance()
{
    static ZVSyncGarbageDevice *instance = new ZVSyncGarbageDevice();
    return instance;
}

ZVSyncGarbageDevice::ZVSyncGarbageDevice(QObject *parent) : ZVSyncLocalDevice(QStringLiteral("Garbage"), parent) {}

QString ZVSyncGarbageDevice::deviceWorkspacePath() const
{
    return deviceLocalDirPath();
}

void ZVSyncGarbageDevice::uploadFileWithFileSuccessFailure(const ZVSyncFilePtr &, FileSuccessBlock, FailureBlock) {}

void ZVSyncGarbageDevice::deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &, FileSuccessBlock, FailureBlock) {}

void ZVSyncGarbageDevice::resumeFileWithFileSuccessFailure(const ZVSyncFilePtr &, FileSuccessBlock, FailureBlock) {}
