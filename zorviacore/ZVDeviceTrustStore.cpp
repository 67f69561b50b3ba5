/*
 * Keeps the pairing records in memory under one mutex and mirrors them to a JSON file. The file is
 * read on first use: the methods that touch the records take the lock and call loadLocked, which
 * does its work once until reload asks for it again. Changes stay in memory until save writes the
 * whole list back. A file that could be neither read nor moved aside sets a flag that makes save
 * refuse, so its content survives.
 */
#include "zorviacore/ZVDeviceTrustStore.h"

#include "platform/AtomicFile.h"
#include "platform/CorruptFile.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QStandardPaths>

// Built on the first call. AppDataLocation depends on the application's name, so that name must be
// set before anyone asks for the store.
ZVDeviceTrustStore &ZVDeviceTrustStore::sharedInstance()
{
    static ZVDeviceTrustStore store(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                    QStringLiteral("/ZorviaCore/TrustStore.json"));
    return store;
}

ZVDeviceTrustStore::ZVDeviceTrustStore(QString filePath) : m_filePath(std::move(filePath)) {}

namespace {

// Why the store's text is not a store, or empty when it is one.
QString damageOf(const QByteArray &text)
{
    if (text.isEmpty())
        return QStringLiteral("it is empty");
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError)
        return parse.errorString() + QStringLiteral(" at byte ") + QString::number(parse.offset);
    if (!document.isObject())
        return QStringLiteral("it holds no object");
    // A missing list is accepted, so {} loads as an empty store, while {"records": 5} counts as
    // damage.
    const QJsonValue records = document.object().value(QStringLiteral("records"));
    if (!records.isUndefined() && !records.isArray())
        return QStringLiteral("its records are no list");
    return {};
}

} // namespace

// The caller must hold m_mutex.
void ZVDeviceTrustStore::loadLocked()
{
    if (m_loaded)
        return;
    // Set before the file is read, so a failed load is not tried again, nor its warning logged
    // again, on every call; only reload makes another attempt.
    m_loaded = true;
    m_records.clear();
    m_unreadable = false;
    QFile file(m_filePath);
    // No file yet is the normal first run: m_unreadable stays false, so save may create it.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // It may be readable again later: it stays, and is not saved over.
        m_unreadable = true;
        qCWarning(lcZorvia, "The trust store %s cannot be read (%s); it is kept and not saved over",
                  qUtf8Printable(m_filePath), qUtf8Printable(file.errorString()));
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    if (const QString damage = damageOf(text); !damage.isEmpty()) {
        // The other phones' records may still be rescued by hand, so the file
        // is moved aside rather than saved over with the records known now.
        platform::Error error;
        // Once the move succeeds the old name is free and m_unreadable stays false, so the next
        // save writes a new store there. When it fails, the flag protects the damaged file.
        const QString aside = platform::CorruptFile::setAside(m_filePath, {}, &error);
        if (aside.isEmpty()) {
            m_unreadable = true;
            qCWarning(lcZorvia,
                      "The trust store %s is damaged (%s) and cannot be moved aside (%s); it is not saved over",
                      qUtf8Printable(m_filePath), qUtf8Printable(damage), qUtf8Printable(error.localizedDescription()));
        } else {
            qCWarning(lcZorvia, "The trust store %s is damaged (%s); it is kept as %s and a new one begins",
                      qUtf8Printable(m_filePath), qUtf8Printable(damage), qUtf8Printable(aside));
        }
        return;
    }
    const QVariantList list =
        QJsonDocument::fromJson(text).object().value(QStringLiteral("records")).toArray().toVariantList();
    for (const QVariant &item : list) {
        const QVariantMap map = item.toMap();
        ZVDeviceTrustRecord record;
        record.device_id = map.value(QStringLiteral("device_id")).toString();
        record.device_name = map.value(QStringLiteral("device_name")).toString();
        record.trust_type = map.value(QStringLiteral("trust_type"), TrustTypeTrusted).toLongLong();
        record.derived_key = map.value(QStringLiteral("derived_key")).toString();
        record.last_connected = map.value(QStringLiteral("last_connected")).toLongLong();
        // Records are found by device_id, so one without it is dropped here and is gone from the
        // file after the next save.
        if (!record.device_id.isEmpty())
            m_records.append(record);
    }
}

// Changes not yet saved are lost, because loading clears the list first. This also gives a file
// that could not be read earlier another chance.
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
    // Phones marked not trusted (3) stay in the list; only forgotten ones (6) are left out.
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

// Pass null for record to ask only whether the phone is known. When it is not, the caller's record
// is left as it was.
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
            // Replacing in place keeps the phone's position, and so the order of first pairing.
            candidate = record;
            return;
        }
    }
    m_records.append(record);
}

// Takes no lock itself: recordForDevice locks m_mutex, which is not recursive, so holding it here
// would deadlock. An unknown phone answers false, as does one marked 3 or 6.
bool ZVDeviceTrustStore::isTrusted(const QString &deviceId)
{
    ZVDeviceTrustRecord record;
    return recordForDevice(deviceId, &record) && record.trust_type == TrustTypeTrusted;
}

// Starts from the stored record, so a phone that was forgotten (6) becomes trusted (5) again with
// the key it had, and an empty name keeps the stored one. The result reaches the disk only with a
// later save.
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
    // Without this load, a save before any other call would replace the file's records with an
    // empty list. It also settles m_unreadable, which is tested below.
    loadLocked();
    QVariantList list;
    for (const ZVDeviceTrustRecord &record : std::as_const(m_records))
        list.append(QVariantMap{{QStringLiteral("device_id"), record.device_id},
                                {QStringLiteral("device_name"), record.device_name},
                                {QStringLiteral("trust_type"), record.trust_type},
                                {QStringLiteral("derived_key"), record.derived_key},
                                {QStringLiteral("last_connected"), record.last_connected}});
    if (m_unreadable) {
        qCWarning(lcZorvia, "The trust store %s is not saved: the file there could not be read",
                  qUtf8Printable(m_filePath));
        return false;
    }
    // The folder may not exist before the first save.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    return ZVPhoneFolder::writeJson(m_filePath, QVariantMap{{QStringLiteral("records"), list}});
}
