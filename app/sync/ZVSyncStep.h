#pragma once
// One thing a sync run does to one side for one photo path: add, delete or
// replace its file from the other side, or write a metadata record (star and
// rotation). The plan makes steps; the step group runs them and records each
// one's status (ready → executing, for computer-side file steps → success or
// failure).

#include "sync/ZVSyncFileMetaData.h"

#include "ZVBaseModel/ZVBaseModel.h"

#include <QString>
#include <memory>

inline constexpr qint64 ZVSyncStepTypeAdd = 1;
inline constexpr qint64 ZVSyncStepTypeDel = 2;
inline constexpr qint64 ZVSyncStepTypeReplace = 3;
inline constexpr qint64 ZVSyncStepTypeUpdateMetaData = 4;

inline constexpr qint64 ZVSyncStepStatusReady = 0;
inline constexpr qint64 ZVSyncStepStatusExecuting = 1;
inline constexpr qint64 ZVSyncStepStatusSuccess = 2;
inline constexpr qint64 ZVSyncStepStatusFailure = 3;

class ZVSyncStep;
using ZVSyncStepPtr = std::shared_ptr<ZVSyncStep>;

class ZVSyncStep : public ZVBaseModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZVSyncStep(QObject *parent = nullptr);
    ~ZVSyncStep() override;

    // The device the step changes, and the device it takes its file or
    // metadata from (the devices' deviceUUID).
    QString effectedDeviceUUID() const { return m_effectedDeviceUUID; }
    void setEffectedDeviceUUID(const QString &uuid) { m_effectedDeviceUUID = uuid; }
    QString fetchedDeviceUUID() const { return m_fetchedDeviceUUID; }
    void setFetchedDeviceUUID(const QString &uuid) { m_fetchedDeviceUUID = uuid; }
    // For a metadata step: the record to write; file steps carry none.
    ZVSyncFileMetaDataPtr metaData() const { return m_metaData; }
    void setMetaData(const ZVSyncFileMetaDataPtr &metaData) { m_metaData = metaData; }
    qint64 type() const { return m_type; }
    void setType(qint64 type) { m_type = type; }
    qint64 status() const { return m_status; }
    void setStatus(qint64 status) { m_status = status; }

    // The effected device is the shared computer-library device.
    bool isEffectLocalDevice() const;
    bool isFileStep() const { return m_type != ZVSyncStepTypeUpdateMetaData; }

    static QString debugWordForType(qint64 type);
    static QString debugWordForStatus(qint64 status);
    // Five indented lines for logs.
    QString description() const;

private:
    QString m_effectedDeviceUUID;
    QString m_fetchedDeviceUUID;
    ZVSyncFileMetaDataPtr m_metaData;
    qint64 m_type = 0;
    qint64 m_status = ZVSyncStepStatusReady;
};
