/*
 * Forwards usage records to FRLog, writing a debug line for each record or send request before
 * passing it on. It keeps no state of its own.
 */
#include "shell/TDUsage.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"

#include <QJsonDocument>

namespace TDUsage {

namespace {

// Text for the debug lines only; FRLog gets the original value. Maps, hashes and lists become
// compact JSON, while a plain string or number makes a null document and so empty text.
QString json(const QVariant &data)
{
    if (!data.isValid())
        return QStringLiteral("(null)");
    return QString::fromUtf8(QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact));
}

} // namespace

void setDelegate(QObject *delegate)
{
    FRLog::sharedReporter()->setDelegate(delegate);
}

void logTag(const QString &tag, const QString &subTag, const QVariant &data, const QVariant &number, qint64 type)
{
    // The four strings are filled in by one call; the integer needs a second arg() because the
    // multi-string form takes strings only.
    ZVLogger::debug(QStringLiteral("Usage tag %1/%2 data=%3 number=%4 type=%5")
                        .arg(tag, subTag, json(data), number.toString())
                        .arg(type));
    FRLog::sharedReporter()->logTagSubTagDataActionNumberType(tag, subTag, data, QString(), number, type);
}

void logTagData(const QString &tag, const QString &subTag, const QVariant &data)
{
    ZVLogger::debug(QStringLiteral("Usage tag %1/%2 data=%3").arg(tag, subTag, json(data)));
    FRLog::logTagSubTagData(tag, subTag, data);
}

void logEvent(const QString &eventId, const QVariantMap &eventData)
{
    ZVLogger::debug(QStringLiteral("Usage event %1 %2").arg(eventId, json(eventData)));
    FRLog::sharedReporter()->logEventEventData(eventId, eventData);
}

void sendAppInfo(std::function<void()> success)
{
    ZVLogger::debug(QStringLiteral("Usage app-information report"));
    FRLog::sharedReporter()->sendAppInfoSuccess(std::move(success));
}

void sendReport(std::function<void(bool sent)> sent)
{
    ZVLogger::debug(QStringLiteral("Usage report requested"));
    FRLog::sharedReporter()->sendReport(std::move(sent));
}

void save()
{
    // Saving comes first, so the debug line appears only once save() has returned.
    FRLog::sharedReporter()->save();
    ZVLogger::debug(QStringLiteral("Usage log saved"));
}

} // namespace TDUsage
