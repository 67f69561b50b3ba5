#include "platform/UserDefaults.h"

#include "platform/AppInfo.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QStandardPaths>

namespace platform {

namespace {

QString defaultsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tandemo");
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults *defaults =
        new UserDefaults(defaultsFolder() + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral(".plist"));
    return *defaults;
}

UserDefaults &UserDefaults::suite(const QString &suiteName)
{
    static QMutex mutex;
    static QHash<QString, UserDefaults *> suites;
    QMutexLocker lock(&mutex);
    UserDefaults *&slot = suites[suiteName];
    if (!slot)
        slot = new UserDefaults(defaultsFolder() + QLatin1Char('/') + suiteName + QStringLiteral(".plist"));
    return *slot;
}

UserDefaults::UserDefaults(QString filePath, QObject *parent) : QObject(parent), m_path(std::move(filePath)) {}

void UserDefaults::reloadIfChangedLocked() const
{
    const QFileInfo info(m_path);
    if (!info.exists()) {
        if (m_loadedSize != -1) {
            m_values.clear();
            m_loadedSize = -1;
            m_loadedModified = {};
        }
        return;
    }
    const QDateTime modified = info.lastModified();
    if (modified == m_loadedModified && info.size() == m_loadedSize)
        return;
    if (auto value = PropertyList::readFile(m_path))
        m_values = value->toMap();
    m_loadedModified = modified;
    m_loadedSize = info.size();
}

bool UserDefaults::saveLocked()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const bool ok = PropertyList::writeFile(m_values, m_path, PropertyList::Format::Xml);
    const QFileInfo info(m_path);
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
    return m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    const int type = v.typeId();
    if (type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::LongLong ||
        type == QMetaType::Double || type == QMetaType::Bool)
        return v.toString();
    return {};
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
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
    return (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) ? v.toList()
                                                                                           : QVariantList{};
}

QStringList UserDefaults::stringArrayForKey(const QString &key) const
{
    QStringList result;
    for (const QVariant &v : arrayForKey(key)) {
        if (v.typeId() != QMetaType::QString)
            return {};
        result.append(v.toString());
    }
    return result;
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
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
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        reloadIfChangedLocked();
        m_values.insert(key, value);
        saveLocked();
    }
    Q_EMIT valueChanged(key);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        reloadIfChangedLocked();
        if (!m_values.remove(key))
            return;
        saveLocked();
    }
    Q_EMIT valueChanged(key);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_mutex);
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
    m_loadedSize = -2; // force a re-read
    reloadIfChangedLocked();
    return QFileInfo::exists(m_path) || m_values.isEmpty();
}

} // namespace platform
