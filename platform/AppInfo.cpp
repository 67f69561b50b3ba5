/*
 * Answers questions about the program's identity and folders from one mutex-guarded state. The
 * resources folder is worked out on first use and kept, and the information dictionary is read
 * from it once; setting another folder drops that dictionary.
 */
#include "platform/AppInfo.h"

#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace platform::AppInfo {

namespace {

struct State
{
    QMutex mutex;
    QString bundleIdentifier = QStringLiteral("com.orvello.tandemo");
    QString resourcesDirectory;
    bool infoLoaded = false;
    QVariantMap info;
};

// Built on first call, so it is ready even for callers that run during static initialisation.
State &state()
{
    static State s;
    return s;
}

QString programDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object Qt cannot give the folder, so the executable's link is
    // resolved and its last part cut: "/usr/bin/x" gives "/usr/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

QString bundleIdentifier()
{
    QMutexLocker lock(&state().mutex);
    return state().bundleIdentifier;
}

void setBundleIdentifier(const QString &identifier)
{
    QMutexLocker lock(&state().mutex);
    state().bundleIdentifier = identifier;
}

QString appGroupIdentifier()
{
    return QStringLiteral("TNDM8ORV42.com.orvello");
}

QString productName()
{
    return QStringLiteral("Tandemo");
}

QString version()
{
    return QStringLiteral(TANDEMO_VERSION);
}

QString resourcesDirectory()
{
    QMutexLocker lock(&state().mutex);
    // An empty folder means not yet worked out, so setting an empty path brings the default back.
    if (state().resourcesDirectory.isEmpty()) {
        const QString fromEnv = qEnvironmentVariable("TANDEMO_RESOURCES_DIR");
        state().resourcesDirectory =
            !fromEnv.isEmpty() ? fromEnv : QDir::cleanPath(programDirectory() + QStringLiteral("/../share/tandemo"));
    }
    return state().resourcesDirectory;
}

QString resourcePath(const QString &relativePath)
{
    return resourcesDirectory() + QLatin1Char('/') + relativePath;
}

void setResourcesDirectory(const QString &path)
{
    QMutexLocker lock(&state().mutex);
    state().resourcesDirectory = path;
    // Makes the next infoDictionary() read the new folder's list.
    state().infoLoaded = false;
}

QString pluginsDirectory()
{
    // Read on every call, unlike the resources folder.
    const QString fromEnv = qEnvironmentVariable("TANDEMO_PLUGIN_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::cleanPath(programDirectory() + QStringLiteral("/../lib/tandemo/plugins"));
}

QVariantMap infoDictionary()
{
    // Taken before the lock: resourcePath() locks the same non-recursive mutex and would deadlock
    // under it.
    const QString path = resourcePath(QStringLiteral("Info.plist"));
    QMutexLocker lock(&state().mutex);
    if (!state().infoLoaded) {
        // A failed read gives an empty map, which is kept like any other.
        state().info = PropertyList::readFile(path).value_or(QVariant()).toMap();
        state().infoLoaded = true;
    }
    return state().info;
}

QVariant infoValue(const QString &key)
{
    return infoDictionary().value(key);
}

} // namespace platform::AppInfo
