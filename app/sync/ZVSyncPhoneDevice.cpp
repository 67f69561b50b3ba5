#include "sync/ZVSyncPhoneDevice.h"

#include "zorviacore/ZVDeviceClient.h"

ZVSyncPhoneDevice *ZVSyncPhoneDevice::sharedInstance()
{
    static ZVSyncPhoneDevice *instance = new ZVSyncPhoneDevice();
    return instance;
}

ZVSyncFileMetaDataPtr ZVSyncPhoneDevice::metaDataWithExtDataUniPath(const QString &, const QString &)
{
    return nullptr;
}

ZVDeviceClient *ZVSyncPhoneDevice::client() const
{
    return m_client.data();
}

void ZVSyncPhoneDevice::setClient(ZVDeviceClient *client)
{
    m_client = client;
}

QString ZVSyncPhoneDevice::deviceUUID() const
{
    return ZVSyncDevice::deviceUUID();
}

void ZVSyncPhoneDevice::setDeviceUUID(const QString &uuid)
{
    ZVSyncDevice::setDeviceUUID(uuid);
}

QString ZVSyncPhoneDevice::rootDir() const
{
    return {};
}

QString ZVSyncPhoneDevice::SDCardRootDir() const
{
    return {};
}

void ZVSyncPhoneDevice::fetchCurrentFilesWithLastFilesCompletion(const ZVSyncFileList &, FetchCompletion) {}

void ZVSyncPhoneDevice::downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &, DataSuccessBlock, FailureBlock) {}

void ZVSyncPhoneDevice::uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &, const QByteArray &,
                                                                  FileSuccessBlock, FailureBlock)
{}

void ZVSyncPhoneDevice::uploadFileWithFileSuccessFailure(const ZVSyncFilePtr &, FileSuccessBlock, FailureBlock) {}

void ZVSyncPhoneDevice::requireDeleteFileWithFileSuccessFailure(const ZVSyncFilePtr &, VoidBlock, FailureBlock) {}

void ZVSyncPhoneDevice::updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(qint64,
                                                                                 const QList<ZVSyncFileMetaDataPtr> &,
                                                                                 bool, ErrorCompletion)
{}

void ZVSyncPhoneDevice::starFileWithFiles(const ZVSyncFileList &) {}

void ZVSyncPhoneDevice::notifyPhotoSyncOverCompletion(FlagCompletion) {}

void ZVSyncPhoneDevice::updateSyncMonitorSettingWithCompletion(FlagCompletion) {}
