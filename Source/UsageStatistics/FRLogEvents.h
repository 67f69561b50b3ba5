#pragma once
// The usage log's event records: builds a record (user id, time, platform,
// channel, versions) and keeps the two lists "events.plist" (at most 500
// records) and "apptrack.plist" (at most 200). The lists are read and written
// under the log's lock, so records stored while an upload is on its way stay
// for the next one.

#include "UsageStatistics/FRLogSupport.h"

#include <QMutex>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class FRLog;

class FRLogEvents
{
public:
    // logLock is the log's lock over its lists and files.
    FRLogEvents(FRLog &log, QMutex &logLock);

    // Reads the system versions every record carries.
    void readVersions();

    QVariantMap eventRecord(const QString &eventId, const QVariantMap &eventData) const;

    // Appends the record to "events.plist"; returns how many records it holds.
    qsizetype storeEvent(const QVariantMap &record);
    // The records of "events.plist".
    QVariantList storedEvents() const;
    // Appends the record to the app-info list at path and returns what the
    // list holds afterwards, the records to send.
    QVariantList storeAppInfo(const QString &path, const QVariantMap &record);

    // After an answer: the sent records leave the list, the retained ones come
    // first, records stored meanwhile stay.
    void replaceSentRecords(FRLogSupport::ListKind kind, const QString &listPath, const QVariantList &sent,
                            const QVariantList &retained);

private:
    FRLog &m_log;
    QMutex &m_logLock;
    QString m_romVersion;      // null until the set-up reads it
    QString m_hardwareVersion; // null until the set-up reads it
};
