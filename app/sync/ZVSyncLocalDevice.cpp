#include "sync/ZVSyncLocalDevice.h"

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"

ZVSyncLocalDevice::ZVSyncLocalDevice(const QString &deviceUUID, QObject *parent) : ZVSyncDevice(deviceUUID, parent) {}

ZVSyncLocalDevice::~ZVSyncLocalDevice() = default;

QString ZVSyncLocalDevice::starDirPathWithFileType(qint64) const
{
    return {};
}

QString ZVSyncLocalDevice::starDBPathWithFileType(qint64) const
{
    return {};
}

std::shared_ptr<ZVDBModelConvertor> ZVSyncLocalDevice::getConvertor()
{
    return {};
}

std::shared_ptr<ZVDBModelConvertor> ZVSyncLocalDevice::convertor() const
{
    QMutexLocker locker(&m_lock);
    return m_convertor;
}

QString ZVSyncLocalDevice::localAbsFilePathWithRemotePathClientType(const QString &, ZVDeviceClient *, qint64) const
{
    return {};
}

void ZVSyncLocalDevice::getMetaDataWithFileTypeWhereCompletion(qint64, const ZVDBCondition &, MetaDataCompletion) {}

std::optional<ZVSyncDevice::MetaDataMap> ZVSyncLocalDevice::metaDataWithFileTypeWhere(qint64, const ZVDBCondition &)
{
    return std::nullopt;
}

platform::Error ZVSyncLocalDevice::writeMetaDatas(const QList<ZVSyncFileMetaDataPtr> &)
{
    return {};
}

void ZVSyncLocalDevice::moveFilesWithFilesToDirPathCompletion(const ZVSyncFileList &, const QString &, MoveCompletion)
{}

void ZVSyncLocalDevice::moveFileWithFileToDeviceSuccessFailure(const ZVSyncFilePtr &, ZVSyncDevice *, VoidBlock,
                                                               FailureBlock)
{}

void ZVSyncLocalDevice::downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &, DataSuccessBlock, FailureBlock) {}

void ZVSyncLocalDevice::uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &, const QByteArray &,
                                                                  FileSuccessBlock, FailureBlock)
{}

void ZVSyncLocalDevice::uploadFileWithFileFromDeviceSuccessFailure(const ZVSyncFilePtr &, ZVSyncDevice *,
                                                                   FileSuccessBlock, FailureBlock)
{}

void ZVSyncLocalDevice::deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &, FileSuccessBlock, FailureBlock) {}

void ZVSyncLocalDevice::getMetaDataWithFileTypeUniPathCompletion(qint64, const QString &, MetaDataCompletion) {}

void ZVSyncLocalDevice::getMetaDataWithFileTypeCompletion(qint64, MetaDataCompletion) {}

void ZVSyncLocalDevice::updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(qint64,
                                                                                 const QList<ZVSyncFileMetaDataPtr> &,
                                                                                 bool, ErrorCompletion)
{}
