#pragma once
// The usage-statistics log of the whole process: the application, the
// voice-note plug-in and the library's controls all record through the one
// shared object (sharedReporter()).
//
// Two kinds of records:
// - counting entries (logTagSubTagDataActionNumberType and its short class
//   forms): type 0 adds a line to the day file "<yyyyMMdd>.log", type 1 adds
//   the number to a per-day total, type 2 keeps the last number; the totals
//   are saved beside the day file as "<day>.acc.plist" / "<day>.lst.plist".
//   When a day is closed (a later day opens, or sendReport) its lines and
//   totals become the gzip archive "<day>.gz", which is uploaded by HTTP PUT
//   below FRFeedbackURL once the user has consented (or at once by
//   sendReport), and purged after 7 days.
// - event records (logEventEventData, logEvent): dictionaries kept in
//   "events.plist" (at most 500) and posted as gzip JSON to FRApptrackerURL;
//   sendAppInfoSuccess posts the app-info list "apptrack.plist" at once.
//
// Everything lives in the "logs" folder of the Application Support folder.
// Recording is safe from any thread: one lock guards the line buffer, the two
// tables and the event lists. The object must be made on a thread with an
// event loop (the main thread at launch): its 10 s tick, its idle timer and its
// HTTP answers run there. An upload counts as done only on a 2xx answer.
//
// Operations that exist both on the class and on the object (the full
// counting form, logEventEventData, save) are members; the class forms are
// FRLog::sharedReporter()->name(...).

#include "UsageStatistics/IdleTimer.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class FRLogDayTables;
class FRLogEvents;
class FRLogUploader;

class FRLog : public QObject, public IdleTimerDelegate
{
    Q_OBJECT
public:
    // Makes a log and runs its set-up; the process normally uses only the
    // shared one. A log whose set-up stopped (no FRFeedbackURL, an invalid
    // upload URL, no logs folder) records nothing.
    explicit FRLog(QObject *parent = nullptr);
    ~FRLog() override;

    // The process-wide log, made on first use (thread-safe).
    static FRLog *sharedReporter();

    // The object the application names as the log's owner; not owned.
    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate);

    // Counting entries. type 0 counts one occurrence (number is part of the
    // key, absent = 0); type 1 adds number to the day's total of the key;
    // type 2 keeps number as the key's last value; other types record
    // nothing. data must be a dictionary or a list to be recorded.
    void logTagSubTagDataActionNumberType(const QString &tag, const QString &subTag, const QVariant &data,
                                          const QString &action, const QVariant &number, qint64 type);
    // Type-0 forms on the shared log.
    static void logTagSubTagDataAction(const QString &tag, const QString &subTag, const QVariant &data,
                                       const QString &action);
    static void logTagSubTagData(const QString &tag, const QString &subTag, const QVariant &data);
    static void logTagSubTag(const QString &tag, const QString &subTag);
    static void logTag(const QString &tag);

    // Event records: stores one record in "events.plist".
    void logEventEventData(const QString &eventId, const QVariantMap &eventData = {});
    // The same on the shared log with empty event data.
    static void logEvent(const QString &eventId);

    // Stores an app-info record in "apptrack.plist" and posts that list at
    // once, without consent; success runs (on the log's thread) when the
    // service accepts it.
    void sendAppInfoSuccess(std::function<void()> success);

    // The feedback action: closes the current day into its archive, uploads
    // every pending archive (no consent needed) and opens the day file again.
    // sent, when given, runs once on the log's thread with whether every
    // archive reached the service; a log that records nothing sends nothing.
    void sendReport(std::function<void(bool sent)> sent = {});

    // Writes the buffered lines, the tables and the event list and closes the
    // day file; run at quit. Entries recorded afterwards never reach a file.
    void save();

    // The 10 s tick: checks for a due log upload while the user is idle and
    // sends the event list when enough records wait.
    void timerAction();
    void timerBeginsIdling(IdleTimer *timer) override;
    void timerContinuesIdling(IdleTimer *timer) override;
    void timerFinishedIdling(IdleTimer *timer) override;

    // Uploads.
    void sendAppEvents();        // posts "events.plist" (consent and day gate)
    void checkReportFeedback();  // a log upload pass when consented and due
    void reportFeedback();       // one upload pass over the pending archives
    void purgeOldLogs();         // deletes archives older than 7 days
    QStringList getgzLogFiles(); // the pending archives
    bool asking();               // the consent question; true when consented

    // Identities: the platform UUID that names the upload folder, and the user
    // id every event record carries (MD5 of the UUID and a salt setting).
    static std::optional<QString> reportUIDForFRFeedbackURL();
    static std::optional<QString> uidForAppConfig();

    // What the log stands on; empty while the set-up has not reached it.
    bool isRecording() const;
    QString packageID() const { return m_packageID; }
    QString logpath() const { return m_logpath; }
    QString currentLogPath() const;
    QUrl uploaURL() const { return m_uploaURL; }
    QString appConfigUid() const;
    bool appEventFileIsReadyToBeSent() const;
    quint64 idleReportCount() const;

    // "logs" files of the log.
    QString eventsFilePath() const;
    QString apptrackFilePath() const;

    // "events.plist" is read once and written on a background queue: this
    // returns once the file holds every record stored so far (save() waits
    // too).
    void waitForEventListWrites();

    // The usage log's support folder (made when missing, kept for the process).
    static QString applicationSupportFolder();

    // Keys of the application's information file (FRFeedbackURL,
    // FRApptrackerURL …). An override set here wins, then the environment
    // variable "TANDEMO_<key>", then the file; an invalid value removes an
    // override.
    static QVariant infoValue(const QString &key);
    static void setInfoValueOverride(const QString &key, const QVariant &value);

Q_SIGNALS:
    // An archive upload was answered: uploaded is true on a 2xx answer.
    void archiveUploadAnswered(const QString &archivePath, bool uploaded);
    // An event list upload was answered; statusCode 0 for a transport error.
    void eventUploadAnswered(const QString &listPath, int statusCode);

private:
    // The uploader hands an answered event list back to the event records.
    friend class FRLogUploader;
    // The event records report the list's size once a background read has
    // taken in the records stored while it ran.
    friend class FRLogEvents;

    void initAll();
    // The upload gates that follow the number of stored event records.
    void eventCountChanged(qsizetype count);
    void ensureAppConfigUid();

    QUrl m_uploaURL;
    QString m_packageID;
    QString m_logpath;
    QTimer *m_timer = nullptr;
    IdleTimer *m_idleTimer = nullptr;
    quint64 m_idleReportCount = 0;
    QString m_appConfigUid;
    bool m_appEventFileIsReadyToBeSent = false;
    double m_lastSendAppEventsCall = 0;
    QPointer<QObject> m_delegate;

    // The log lock: line buffer, tables, event lists, day file path.
    mutable QMutex m_logLock;
    // Flags read by the tick and written by recorders on any thread.
    mutable QMutex m_stateLock;

    std::unique_ptr<FRLogUploader> m_uploader;
    std::unique_ptr<FRLogDayTables> m_dayTables;
    std::unique_ptr<FRLogEvents> m_events;
};
