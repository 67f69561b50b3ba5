#pragma once
// The usage log's event records: builds a record (user id, time, platform,
// channel, versions) and keeps the two lists "events.plist" (at most 500
// records) and "apptrack.plist" (at most 200). The lists are changed under the
// log's lock, so records stored while an upload is on its way stay for the
// next one.
//
// "events.plist" is read once and then kept in memory: storing a record costs
// no file read, and the file is written on a background queue, several
// changes in one write. The first read runs on that queue too, started with
// the log, and reads only the newest records whatever the file's size; a
// record stored meanwhile waits in memory and joins the list after them. A
// file longer than the limit is trimmed as it is read; a file changed by
// someone else while no write of ours is pending is read again.

#include "UsageStatistics/FRLogSupport.h"
#include "platform/Dispatch.h"

#include <QMutex>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

class FRLog;

class FRLogEvents
{
public:
    // logLock is the log's lock over its lists and files.
    FRLogEvents(FRLog &log, QMutex &logLock);
    ~FRLogEvents(); // waits for the event list's pending write

    // Reads the system versions every record carries.
    void readVersions();

    QVariantMap eventRecord(const QString &eventId, const QVariantMap &eventData) const;

    // Starts the first read of "events.plist" on the background queue.
    void startLoading();

    // Appends the record to "events.plist"; returns how many records it
    // holds, or nothing while the first read is still running (the log hears
    // the number once it has).
    std::optional<qsizetype> storeEvent(const QVariantMap &record);
    // The records of "events.plist".
    QVariantList storedEvents();
    // Appends the record to the app-info list at path and returns what the
    // list holds afterwards, the records to send.
    QVariantList storeAppInfo(const QString &path, const QVariantMap &record);

    // After an answer: the sent records leave the list, the retained ones come
    // first, records stored meanwhile stay.
    void replaceSentRecords(FRLogSupport::ListKind kind, const QString &listPath, const QVariantList &sent,
                            const QVariantList &retained);

    // Returns once "events.plist" holds every change made so far.
    void waitForEventListWrites();

    struct EventListFile;

private:
    QVariantList &eventList(); // the caller holds m_logLock
    // Takes a fresh read as the list, with the records stored before it after
    // it; the caller holds m_logLock.
    void adoptList(FRLogSupport::NewestRecords read, const QString &path);
    void loadInBackground(const QString &path);
    void scheduleEventListWrite();
    static void writeEventList(const std::shared_ptr<EventListFile> &file);

    FRLog &m_log;
    QMutex &m_logLock;
    QString m_romVersion;      // null until the set-up reads it
    QString m_hardwareVersion; // null until the set-up reads it
    // Under m_logLock: the records of "events.plist", absent until first read.
    std::optional<QVariantList> m_eventList;
    // Under m_logLock: the first read is queued or running, and the records
    // stored before it ends.
    bool m_loading = false;
    QVariantList m_recordsBeforeLoad;
    std::shared_ptr<EventListFile> m_eventFile;
    // Last member: its destruction waits for the pending write.
    platform::Dispatch::SerialQueue m_writer{QStringLiteral("usage event list")};
};
