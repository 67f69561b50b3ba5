/*
 * Keeps the settings of one property-list file in memory and brings them in line with the file
 * around each access. Readers lock the mutex, reload the file if its time or size changed, then
 * look in the stored values and after those in the registered ones. Writers reload the same way,
 * change the map, write the whole of it back and emit the signal once the lock is released.
 * Methods ending in "Locked" expect the caller to hold the mutex, which is not recursive, so they
 * must not call the public readers.
 */
#include "platform/UserDefaults.h"

#include "platform/AppInfo.h"
#include "platform/CorruptFile.h"
#include "platform/FolderMaker.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcDefaults, "tandemo.platform.defaults")

QString defaultsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tandemo");
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    // The path is fixed by the first call, and the store is not deleted, so references to it stay
    // valid through exit.
    static UserDefaults *defaults =
        new UserDefaults(defaultsFolder() + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral(".plist"));
    return *defaults;
}

UserDefaults &UserDefaults::suite(const QString &suiteName)
{
    static QMutex mutex;
    static QHash<QString, UserDefaults *> suites;
    QMutexLocker lock(&mutex);
    // The reference into the hash is good only while the lock is held, as another insertion may
    // move the slot. The store itself lives on the heap, so the returned reference outlasts any
    // rehash.
    UserDefaults *&slot = suites[suiteName];
    if (!slot)
        slot = new UserDefaults(defaultsFolder() + QLatin1Char('/') + suiteName + QStringLiteral(".plist"));
    return *slot;
}

UserDefaults::UserDefaults(QString filePath, QObject *parent) : QObject(parent), m_path(std::move(filePath)) {}

// The caller holds m_mutex. The method is const because readers call it, which is why the cached
// state is mutable.
void UserDefaults::reloadIfChangedLocked() const
{
    const QFileInfo info(m_path);
    if (!info.exists()) {
        // A size of -1 means no file is loaded. Values are dropped once, when a loaded file has
        // vanished. If the size is already -1 they stay, which keeps settings in memory after a
        // save that could not create the file.
        if (m_loadedSize != -1) {
            m_values.clear();
            m_loadedSize = -1;
            m_loadedModified = {};
        }
        return;
    }
    // Returns before touching m_values, so settings made in this process remain readable while the
    // folder is there.
    if (info.isDir()) {
        reportFolderInTheWayLocked();
        return;
    }
    const QDateTime modified = info.lastModified();
    // Both marks must match to skip the read: a file that grew from 812 to 820 bytes is read again
    // even if its time stamp is the same.
    if (modified == m_loadedModified && info.size() == m_loadedSize)
        return;
    Error error;
    const std::optional<QVariant> value = PropertyList::readFile(m_path, &error);
    if (value && value->typeId() == QMetaType::QVariantMap) {
        m_values = value->toMap();
        m_lastError = {};
    } else if (value || error.code() == PropertyList::ParseError) {
        // Another process may have just replaced it; then that file is read
        // next time instead of being moved aside.
        const QFileInfo now(m_path);
        // Returning without recording the new marks leaves them different from the file, so the
        // next access reads the replacement.
        if (now.lastModified() != modified || now.size() != info.size())
            return;
        keepUnreadableFileLocked(value ? QStringLiteral("it holds no dictionary") : error.localizedDescription());
        return;
    } else {
        // Not readable now (permissions): it may be again, so it stays.
        m_lastError = error;
    }
    // Recorded after a good read and after a plain read error alike, so an unchanged file is not
    // opened on each access; after an error the earlier values stay in use.
    m_loadedModified = modified;
    m_loadedSize = info.size();
}

void UserDefaults::keepUnreadableFileLocked(const QString &reason) const
{
    // The settings in it may still be rescued by hand, so the file is moved
    // aside rather than overwritten by the next save.
    const QString aside = CorruptFile::setAside(m_path);
    if (!aside.isEmpty()) {
        qCWarning(lcDefaults, "The settings file %s cannot be read (%s); it is kept as %s and the defaults apply",
                  qUtf8Printable(m_path), qUtf8Printable(reason), qUtf8Printable(aside));
        m_lastError = Error(PropertyList::ErrorDomain, PropertyList::ParseError,
                            {{Error::LocalizedDescriptionKey, reason}, {Error::FilePathKey, aside}});
    } else {
        qCWarning(lcDefaults, "The settings file %s cannot be read (%s) nor moved aside", qUtf8Printable(m_path),
                  qUtf8Printable(reason));
        m_lastError = Error(PropertyList::ErrorDomain, PropertyList::ParseError,
                            {{Error::LocalizedDescriptionKey, reason}, {Error::FilePathKey, m_path}});
    }
    // With no values set, lookups fall through to the registered defaults. The size of -1 matches
    // a path that is now empty, so the next reload returns early and m_lastError survives for the
    // caller.
    m_values.clear();
    m_loadedModified = {};
    m_loadedSize = -1;
}

void UserDefaults::reportFolderInTheWayLocked() const
{
    // The error is renewed on each access, while m_folderReported limits the log to one line per
    // store.
    m_lastError = FolderMaker::posixError(EISDIR, m_path);
    if (m_folderReported)
        return;
    m_folderReported = true;
    qCWarning(lcDefaults, "A folder stands where the settings file %s belongs; settings are kept until quit only",
              qUtf8Printable(m_path));
}

bool UserDefaults::saveLocked()
{
    if (QFileInfo(m_path).isDir()) {
        reportFolderInTheWayLocked();
        return false;
    }
    // The config folder may not exist yet on a first run, and the write needs it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    Error error;
    const bool ok = PropertyList::writeFile(m_values, m_path, PropertyList::Format::Xml, &error);
    m_lastError = error;
    const QFileInfo info(m_path);
    // Taking the marks from the file just written keeps the next access from reading our own save
    // back. After a failed write they describe the earlier file, so the unsaved change stays in
    // memory and goes out with the next save that works.
    m_loadedModified = info.lastModified();
    m_loadedSize = info.exists() ? info.size() : -1;
    return ok;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    reloadIfChangedLocked();
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    // A key found in neither table gives an invalid QVariant, which the typed readers turn into an
    // empty or zero value.
    return m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    const int type = v.typeId();
    // Numbers and booleans are turned into text, so 5 reads as "5"; lists, maps, dates and bytes
    // give an empty string.
    if (type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::LongLong ||
        type == QMetaType::Double || type == QMetaType::Bool)
        return v.toString();
    return {};
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Text is judged here because QVariant's own conversion takes any text but "", "0" and "false"
    // as true, "no" included. Here "YES", "true" and "1" are true, while "no", "0" and "on" are
    // false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    // Going through double lets text and fractions count: "12.7" gives 12, and text that is no
    // number gives 0.
    return qint64(objectForKey(key).toDouble());
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // A QStringList is accepted as well, since code may store one directly; toList() turns its
    // entries into variants.
    return (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) ? v.toList()
                                                                                           : QVariantList{};
}

QStringList UserDefaults::stringArrayForKey(const QString &key) const
{
    QStringList result;
    for (const QVariant &v : arrayForKey(key)) {
        // One entry of another type empties the whole result, so callers do not get a list with
        // gaps.
        if (v.typeId() != QMetaType::QString)
            return {};
        result.append(v.toString());
    }
    return result;
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // No conversion takes place: text stored under the key gives an empty array.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray{};
}

QDateTime UserDefaults::dateForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime{};
}

bool UserDefaults::containsKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    reloadIfChangedLocked();
    return m_values.contains(key);
}

void UserDefaults::setObjectForKey(const QVariant &value, const QString &key)
{
    // Handled before the lock is taken, because removeObjectForKey() locks the same mutex.
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Saving writes the whole map, so the file is read first. If another process has added B
        // to a file holding A, setting C then saves A, B and C; without the reload B would be
        // lost.
        reloadIfChangedLocked();
        m_values.insert(key, value);
        saveLocked();
    }
    // Emitted outside the lock so that a directly connected slot can read this store without
    // deadlock. It is sent even if the save failed or the value is the same as before.
    Q_EMIT valueChanged(key);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        reloadIfChangedLocked();
        // A key that is not set causes neither a save nor a signal. A registered default is left
        // alone and shows again once the set value is gone.
        if (!m_values.remove(key))
            return;
        saveLocked();
    }
    Q_EMIT valueChanged(key);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_mutex);
    // Merges into the table: a key registered again takes the later value, the others stay.
    // Nothing is written to the file and no signal is sent.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariantMap UserDefaults::registeredDefaults() const
{
    QMutexLocker lock(&m_mutex);
    return m_registered;
}

QVariantMap UserDefaults::persistentDomain() const
{
    QMutexLocker lock(&m_mutex);
    reloadIfChangedLocked();
    return m_values;
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    // -2 is neither a real file size nor the -1 of a missing file, so the reload also drops values
    // held only in memory when the file is absent.
    m_loadedSize = -2; // force a re-read
    reloadIfChangedLocked();
    return m_lastError.isNull() && (QFileInfo::exists(m_path) || m_values.isEmpty());
}

Error UserDefaults::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

} // namespace platform
