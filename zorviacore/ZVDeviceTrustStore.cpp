#include "zorviacore/ZVDeviceTrustStore.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

ZVDeviceTrustStore &ZVDeviceTrustStore::sharedInstance()
{
    static ZVDeviceTrustStore store(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                    QStringLiteral("/ZorviaCore/TrustStore.json"));
    return store;
}

ZVDeviceTrustStore::ZVDeviceTrustStore(QString filePath) : m_filePath(std::move(filePath)) {}

void ZVDeviceTrustStore::loadLocked()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_records.clear();
    const QVariantList list = ZVPhoneFolder::readJson(m_filePath).value(QStringLiteral("records")).toList();
    for (const QVariant &item : list) {
        const QVariantMap map = item.toMap();
        ZVDeviceTrustRecord record;
        record.device_id = map.value(QStringLiteral("device_id")).toString();
        record.device_name = map.value(QStringLiteral("device_name")).toString();
        record.trust_type = map.value(QStringLiteral("trust_type"), TrustTypeTrusted).toLongLong();
        record.derived_key = map.value(QStringLiteral("derived_key")).toString();
        record.last_connected = map.value(QStringLiteral("last_connected")).toLongLong();
        if (!record.device_id.isEmpty())
            m_records.append(record);
    }
}

void ZVDeviceTrustStore::reload()
{
    QMutexLocker lock(&m_mutex);
    m_loaded = false;
    loadLocked();
}

QList<ZVDeviceTrustRecord> ZVDeviceTrustStore::visibleRecords()
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
    QList<ZVDeviceTrustRecord> visible;
    for (const ZVDeviceTrustRecord &record : std::as_const(m_records))
        if (record.trust_type != TrustTypeForgotten)
            visible.append(record);
    return visible;
}

QList<ZVDeviceTrustRecord> ZVDeviceTrustStore::allRecords()
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
    return m_records;
}

bool ZVDeviceTrustStore::recordForDevice(const QString &deviceId, ZVDeviceTrustRecord *record)
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
    for (const ZVDeviceTrustRecord &candidate : std::as_const(m_records)) {
        if (candidate.device_id == deviceId) {
            if (record)
                *record = candidate;
            return true;
        }
    }
    return false;
}

void ZVDeviceTrustStore::updateRecord(const ZVDeviceTrustRecord &record)
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
    for (ZVDeviceTrustRecord &candidate : m_records) {
        if (candidate.device_id == record.device_id) {
            candidate = record;
            return;
        }
    }
    m_records.append(record);
}

bool ZVDeviceTrustStore::isTrusted(const QString &deviceId)
{
    ZVDeviceTrustRecord record;
    return recordForDevice(deviceId, &record) && record.trust_type == TrustTypeTrusted;
}

ZVDeviceTrustRecord ZVDeviceTrustStore::trustDevice(const QString &deviceId, const QString &name)
{
    ZVDeviceTrustRecord record;
    if (!recordForDevice(deviceId, &record))
        record.device_id = deviceId;
    if (!name.isEmpty())
        record.device_name = name;
    record.trust_type = TrustTypeTrusted;
    if (record.derived_key.isEmpty())
        record.derived_key = NSStringZVPath::stringWithNewUUID();
    record.last_connected = QDateTime::currentSecsSinceEpoch();
    updateRecord(record);
    return record;
}

bool ZVDeviceTrustStore::save()
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
    QVariantList list;
    for (const ZVDeviceTrustRecord &record : std::as_const(m_records))
        list.append(QVariantMap{{QStringLiteral("device_id"), record.device_id},
                                {QStringLiteral("device_name"), record.device_name},
                                {QStringLiteral("trust_type"), record.trust_type},
                                {QStringLiteral("derived_key"), record.derived_key},
                                {QStringLiteral("last_connected"), record.last_connected}});
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    return ZVPhoneFolder::writeJson(m_filePath, QVariantMap{{QStringLiteral("records"), list}});
}
