// Minimal logger; replaced by the full implementation.
#include "Utils/ZVLogger.h"

#include <QMutex>
#include <cstdio>

namespace {
QMutex g_mutex;
QString g_filename;
QString g_folder;
quint64 g_max = 20;
QString g_min = QStringLiteral("INFORMATION");

bool logAt(const QString &level, const QString &message, const std::source_location &location)
{
    if (!ZVLogger::logLevelSatisfiesMinimumLogLevel(level, g_min) || message.isEmpty())
        return false;
    QMutexLocker lock(&g_mutex);
    return ZVLogger::outputMessageAtLogLevel(message, level, ZVLogger::callerText(location));
}
} // namespace

const QStringList &ZVLogger::levelNames()
{
    static const QStringList names{QStringLiteral("      DEBUG"), QStringLiteral("INFORMATION"),
                                   QStringLiteral("    WARNING"), QStringLiteral("      ERROR"),
                                   QStringLiteral("   CRITICAL")};
    return names;
}

QString ZVLogger::folderPath()
{
    return g_folder;
}
QString ZVLogger::filename()
{
    return g_filename;
}
void ZVLogger::setFilenameAtFolderPath(const QString &f, const QString &d)
{
    QMutexLocker lock(&g_mutex);
    g_filename = f;
    g_folder = d;
}
quint64 ZVLogger::maximumLogFileCount()
{
    return g_max;
}
void ZVLogger::setMaximumLogFileCount(quint64 c)
{
    g_max = c;
}
QString ZVLogger::minimumLogLevel()
{
    return g_min;
}
void ZVLogger::setMinimumLogLevel(const QString &level)
{
    for (const QString &name : levelNames())
        if (level == name || level.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            g_min = name;
}
bool ZVLogger::debug(const QString &m, const std::source_location &l)
{
    return logAt(levelNames()[0], m, l);
}
bool ZVLogger::information(const QString &m, const std::source_location &l)
{
    return logAt(levelNames()[1], m, l);
}
bool ZVLogger::warning(const QString &m, const std::source_location &l)
{
    return logAt(levelNames()[2], m, l);
}
bool ZVLogger::error(const QString &m, const std::source_location &l)
{
    return logAt(levelNames()[3], m, l);
}
bool ZVLogger::critical(const QString &m, const std::source_location &l)
{
    if (m.isEmpty())
        return false;
    QMutexLocker lock(&g_mutex);
    return outputMessageAtLogLevel(m, levelNames()[4], callerText(l));
}
bool ZVLogger::outputMessageAtLogLevel(const QString &message, const QString &level, const QString &caller)
{
    std::fprintf(stdout, "%s - <<%s>> - %s\n", level.toLatin1().constData(), caller.toUtf8().constData(),
                 message.toUtf8().constData());
    return false;
}
void ZVLogger::rollLogIfApplicable() {}
void ZVLogger::rollLog() {}
qint64 ZVLogger::highestLogFileNumberInArray(const QStringList &)
{
    return -9999;
}
void ZVLogger::rollFileUpFromNumber(qint64) {}
bool ZVLogger::logLevelSatisfiesMinimumLogLevel(const QString &level, const QString &minimum)
{
    if (level.isEmpty() || minimum.isEmpty())
        return false;
    qsizetype a = levelNames().indexOf(level), b = levelNames().indexOf(minimum);
    if (a < 0)
        a = 99;
    if (b < 0)
        b = 99;
    return a >= b;
}
void ZVLogger::lazyDiscoverProcessInfo() {}
QString ZVLogger::callerText(const std::source_location &location)
{
    return QString::fromUtf8(location.function_name());
}
