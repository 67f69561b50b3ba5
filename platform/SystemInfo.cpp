/*
 * Collects facts about the machine from small system files, the environment and QSysInfo. Each
 * function stands alone except platformUUID(), which tries two machine-id files through
 * platformUUIDFromFile() and keeps the outcome for the life of the process. The other functions
 * look their value up on each call.
 */
#include "platform/SystemInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace platform::SystemInfo {

QString platformUUIDFromFile(const QString &machineIdPath)
{
    QFile file(machineIdPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString id = QString::fromLatin1(file.readAll()).trimmed().toUpper();
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-F]{32}$"));
    // Text that is not exactly 32 hex digits, such as an id already written with dashes, counts as
    // no id.
    if (!hex32.match(id).hasMatch())
        return {};
    // Cuts at 8, 12, 16 and 20, so 0123456789abcdef0123456789abcdef becomes
    // 01234567-89AB-CDEF-0123-456789ABCDEF.
    return id.mid(0, 8) + QLatin1Char('-') + id.mid(8, 4) + QLatin1Char('-') + id.mid(12, 4) + QLatin1Char('-') +
           id.mid(16, 4) + QLatin1Char('-') + id.mid(20, 12);
}

QString platformUUID()
{
    // The machine id is fixed while the program runs, and callers ask for it
    // per file they show: the file is read once per process.
    static const QString uuid = [] {
        QString id = platformUUIDFromFile(QStringLiteral("/etc/machine-id"));
        // The D-Bus copy of the id is the second choice; if it fails too, the empty answer is kept
        // until the process ends.
        if (id.isEmpty())
            id = platformUUIDFromFile(QStringLiteral("/var/lib/dbus/machine-id"));
        return id;
    }();
    return uuid;
}

QString osVersion()
{
    return QSysInfo::productVersion();
}

QString osName()
{
    return QSysInfo::prettyProductName();
}

QString kernelVersion()
{
    return QSysInfo::kernelVersion();
}

QString computerModel()
{
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (file.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(file.readAll()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    // Reached when the DMI entry is missing, unreadable or blank.
    return QSysInfo::currentCpuArchitecture();
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

} // namespace platform::SystemInfo
