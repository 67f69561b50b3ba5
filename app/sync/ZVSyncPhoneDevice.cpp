#include "sync/ZVSyncPhoneDevice.h"

#include "zorviacore/ZVDeviceClient.h"

ZVSyncPhoneDevice *ZVSyncPhoneDevice::sharedInstance()
{
    static ZVSyncPhoneDevice *instance = new ZVSyncPhoneDevice();
    return instance;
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

QString ZVSyncPhoneDevice::rootDir() const
{
    return {};
}

QString ZVSyncPhoneDevice::SDCardRootDir() const
{
    return {};
}

void ZVSyncPhoneDevice::fetchCurrentFilesWithLastFilesCompletion(const ZVSyncFileList &, FetchCompletion) {}

void ZVSyncPhoneDevice::downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &, DataSuccess, Failure) {}

void ZVSyncPhoneDevice::uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &, const QByteArray &,
                                                                  FileSuccess, Failure)
{}

void ZVSyncPhoneDevice::uploadFileWithFileSuccessFailure(const ZVSyncFilePtr &, FileSuccess, Failure) {}

void ZVSyncPhoneDevice::requireDeleteFileWithFileSuccessFailure(const ZVSyncFilePtr &, VoidSuccess, Failure) {}

void ZVSyncPhoneDevice::updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(qint64,
                                                                                 const QList<ZVSyncFileMetaDataPtr> &,
                                                                                 bool, ErrorCompletion)
{}

void ZVSyncPhoneDevice::notifyPhotoSyncOverCompletion(FlagCompletion) {}

void ZVSyncPhoneDevice::updateSyncMonitorSettingWithCompletion(FlagCompletion) {}
