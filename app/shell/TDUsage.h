#pragma once
// The shell's usage records, gathered in one place over the usage log
// (FRLog): counting entries, event records, the app-information report and
// saving the log at quit. Each call also writes one debug line, so a run's
// records can be followed in the text log.

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace TDUsage {

void setDelegate(QObject *delegate);
// A counting entry; type 0 counts occurrences, 1 sums the number per day, 2 keeps the last number.
void logTag(const QString &tag, const QString &subTag, const QVariant &data, const QVariant &number, qint64 type);
// A counting entry of type 0 with the data as JSON text.
void logTagData(const QString &tag, const QString &subTag, const QVariant &data);
void logEvent(const QString &eventId, const QVariantMap &eventData = {});
// Sends the app-information record; success runs only when the service accepted it.
void sendAppInfo(std::function<void()> success);
// The feedback report; sent runs once with whether it reached the service.
void sendReport(std::function<void(bool sent)> sent = {});
void save();

} // namespace TDUsage
