#include "UsageStatistics/FRLogEvents.h"

#include "UsageStatistics/FRLog.h"
#include "UsageStatistics/SystemProfile.h"
#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QMutexLocker>

using namespace FRLogSupport;

FRLogEvents::FRLogEvents(FRLog &log, QMutex &logLock) : m_log(log), m_logLock(logLock) {}

void FRLogEvents::readVersions()
{
    m_romVersion = SystemProfile::osversion();
    if (m_romVersion.isNull())
        m_romVersion = QLatin1String("");
    m_hardwareVersion = SystemProfile::machinemodel().value_or(QLatin1String(""));
}

QVariantMap FRLogEvents::eventRecord(const QString &eventId, const QVariantMap &eventData) const
{
    QVariantMap record;
    const QString uid = m_log.appConfigUid();
    if (!uid.isEmpty())
        record.insert(QStringLiteral("uid"), uid);
    if (!eventId.isNull())
        record.insert(QStringLiteral("event_id"), eventId);
    record.insert(QStringLiteral("event_data"), eventData);
    record.insert(QStringLiteral("timestamp"), platform::Clock::currentMSecsSinceEpoch());
    record.insert(QStringLiteral("platform"), 4);
    record.insert(QStringLiteral("channel"), qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID")
                                                 ? QStringLiteral("00998")
                                                 : QStringLiteral("00000"));
    record.insert(QStringLiteral("device_id"), QVariantMap());
    record.insert(QStringLiteral("app_version"),
                  QStringLiteral("%1(%2)").arg(
                      platform::AppInfo::infoValue(QStringLiteral("CFBundleShortVersionString")).toString(),
                      platform::AppInfo::infoValue(QStringLiteral("CFBundleVersion")).toString()));
    if (!m_romVersion.isNull())
        record.insert(QStringLiteral("rom_version"), m_romVersion);
    if (!m_hardwareVersion.isNull())
        record.insert(QStringLiteral("hardware_version"), m_hardwareVersion);
    return record;
}

qsizetype FRLogEvents::storeEvent(const QVariantMap &record)
{
    const QString path = m_log.eventsFilePath();
    const QMutexLocker locker(&m_logLock);
    QVariantList list = readList(path);
    list.append(record);
    trimToLimit(&list, EventListLimit);
    if (!platform::PropertyList::writeFile(list, path))
        ZVLogger::error(QStringLiteral("cannot write %1").arg(path));
    return list.size();
}

QVariantList FRLogEvents::storedEvents() const
{
    const QMutexLocker locker(&m_logLock);
    return readList(m_log.eventsFilePath());
}

QVariantList FRLogEvents::storeAppInfo(const QString &path, const QVariantMap &record)
{
    const QMutexLocker locker(&m_logLock);
    QVariantList list = readList(path);
    list.append(record);
    trimToLimit(&list, AppTrackListLimit);
    platform::PropertyList::writeFile(list, path);
    // What the file holds is what gets compared with the answer.
    QVariantList sent = readList(path);
    if (sent.isEmpty())
        sent = list;
    return sent;
}

void FRLogEvents::replaceSentRecords(FRLogSupport::ListKind kind, const QString &listPath, const QVariantList &sent,
                                     const QVariantList &retained)
{
    if (listPath.isEmpty())
        return;
    const QMutexLocker locker(&m_logLock);
    // Records stored while the upload was on its way were not sent: they stay,
    // after the retained ones.
    QVariantList remaining = readList(listPath);
    for (const QVariant &record : sent) {
        const qsizetype index = remaining.indexOf(record);
        if (index >= 0)
            remaining.removeAt(index);
    }
    QVariantList list = retained + remaining;
    trimToLimit(&list, kind == FRLogSupport::ListKind::Events ? EventListLimit : AppTrackListLimit);
    if (list.isEmpty())
        QFile::remove(listPath);
    else
        platform::PropertyList::writeFile(list, listPath);
}
