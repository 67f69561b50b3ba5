#pragma once
// The phones this computer has paired with, and whether each is trusted.
// A record holds the phone's serial number (`device_id`), its name
// (`device_name`), `trust_type` (5 trusted, 3 not trusted, 6 forgotten), the
// key derived at pairing (`derived_key`) and the last connection time. A
// phone plugged in over USB is trusted again; over Wi-Fi only a trusted phone
// connects. Records live in "ZorviaCore/TrustStore.json" of the application's
// data folder and are saved explicitly. A damaged file (cut short, other
// bytes, emptied) is moved aside as "TrustStore.json.corrupt-<date>" with the
// reason logged, and a new store begins; one that cannot be read now stays
// and is not saved over. Safe from any thread.

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantMap>

class ZVDeviceTrustRecord
{
public:
    QString device_id;
    QString device_name;
    qint64 trust_type = 5;
    QString derived_key;
    qint64 last_connected = 0;
};

class ZVDeviceTrustStore
{
public:
    static constexpr qint64 TrustTypeTrusted = 5;
    static constexpr qint64 TrustTypeNotTrusted = 3;
    static constexpr qint64 TrustTypeForgotten = 6;

    static ZVDeviceTrustStore &sharedInstance();
    explicit ZVDeviceTrustStore(QString filePath);

    QString filePath() const { return m_filePath; }
    // Every record that is not forgotten, in the order they were first paired.
    QList<ZVDeviceTrustRecord> visibleRecords();
    QList<ZVDeviceTrustRecord> allRecords();
    bool recordForDevice(const QString &deviceId, ZVDeviceTrustRecord *record);
    // Replaces the record with the same device_id, or adds it.
    void updateRecord(const ZVDeviceTrustRecord &record);
    bool isTrusted(const QString &deviceId);
    // Marks a phone paired now: trusted, with a fresh key when it had none.
    ZVDeviceTrustRecord trustDevice(const QString &deviceId, const QString &name);
    bool save();
    // Reads the file again (another process may have written it).
    void reload();

private:
    QString m_filePath;
    QMutex m_mutex;
    QList<ZVDeviceTrustRecord> m_records;
    bool m_loaded = false;
    bool m_unreadable = false; // the file there is kept: save() leaves it be
    void loadLocked();
};
