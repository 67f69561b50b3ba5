#pragma once
// A settings store with a registered-defaults table, kept as a property list
// under the XDG config folder ("$XDG_CONFIG_HOME/Tandemo/<domain>.plist").
// standard() is the application's own domain; suite(name) is a store shared by
// every process that names the same suite (the app group). Reads see changes
// that another process wrote to the file; each write is saved at once and
// atomically, and a write that fails (a full disk) leaves the earlier file as
// it was. A file that cannot be parsed is never overwritten: it is kept beside
// as "<name>.corrupt-<yyyyMMdd-HHmmss>", logged, and the registered defaults
// apply. A folder standing at the file's path is logged once and answered
// through lastError(). Thread-safe.

#include "platform/Error.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace platform {

class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // The application's standard defaults (domain = the bundle identifier).
    static UserDefaults &standard();
    // The one store of a suite in this process.
    static UserDefaults &suite(const QString &suiteName);

    // A store over an explicit file, mainly for tests and tools.
    explicit UserDefaults(QString filePath, QObject *parent = nullptr);

    QString filePath() const { return m_path; }

    // Values fall back to the registered defaults when the key is not set.
    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QStringList stringArrayForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    QDateTime dateForKey(const QString &key) const;
    bool containsKey(const QString &key) const; // set, not only registered

    void setObjectForKey(const QVariant &value, const QString &key); // invalid value removes
    void setBoolForKey(bool value, const QString &key) { setObjectForKey(value, key); }
    void setIntegerForKey(qint64 value, const QString &key) { setObjectForKey(value, key); }
    void setDoubleForKey(double value, const QString &key) { setObjectForKey(value, key); }
    void removeObjectForKey(const QString &key);

    void registerDefaults(const QVariantMap &defaults);
    QVariantMap registeredDefaults() const;
    // Everything set, without the registered defaults.
    QVariantMap persistentDomain() const;
    // Re-reads the file; answers false when it could not be read or written.
    bool synchronize();
    // Why the last read or save of the file failed; null after one succeeded.
    Error lastError() const;

Q_SIGNALS:
    // Emitted on the thread that changed the value.
    void valueChanged(const QString &key);

private:
    void reloadIfChangedLocked() const;
    void keepUnreadableFileLocked(const QString &reason) const;
    void reportFolderInTheWayLocked() const;
    bool saveLocked();

    QString m_path;
    mutable QMutex m_mutex;
    mutable QVariantMap m_values;
    QVariantMap m_registered;
    mutable QDateTime m_loadedModified;
    mutable qint64 m_loadedSize = -1;
    mutable Error m_lastError;
    mutable bool m_folderReported = false;
};

} // namespace platform
