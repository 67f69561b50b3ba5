/*
 * Sets up the process's usage log and routes its records to the helpers that store and upload
 * them. Counting entries go to the day tables and event records to the event list, while the
 * uploader takes archives and lists. The constructor does the set-up; if that stops early,
 * m_logpath stays empty, which save and logEventEventData test before they go on. Afterwards a
 * repeating timer and the idle callbacks decide when uploads are tried, behind the consent setting
 * and the last submission dates. m_stateLock guards the user id and the ready flag.
 */
#include "UsageStatistics/FRLog.h"

#include "Categories/NSApplication+Zorvia.h"
#include "UsageStatistics/FRLogDayTables.h"
#include "UsageStatistics/FRLogEvents.h"
#include "UsageStatistics/FRLogSupport.h"
#include "UsageStatistics/FRLogUploader.h"
#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstdlib>

namespace {

QMutex overridesMutex;
// The caller must hold overridesMutex for as long as it uses the returned reference or an iterator
// into the map.
QVariantMap &infoOverrides()
{
    static QVariantMap overrides;
    return overrides;
}

} // namespace

using namespace FRLogSupport;

// The uploader is made before the day tables because they take a reference to it, and initAll runs
// last because it uses all three helpers.
FRLog::FRLog(QObject *parent)
    : QObject(parent), m_uploader(std::make_unique<FRLogUploader>(*this)),
      m_dayTables(std::make_unique<FRLogDayTables>(*this, m_logLock, *m_uploader)),
      m_events(std::make_unique<FRLogEvents>(*this, m_logLock))
{
    initAll();
}

FRLog::~FRLog()
{
    // The event list's queue may still report to this log.
    m_events->waitForEventListWrites();
}

namespace {

FRLog *sharedLog = nullptr;

// The shared log lives as long as the process; its event list is written on
// a background queue, which must be done before the application goes.
void finishSharedLogWrites()
{
    if (sharedLog)
        sharedLog->waitForEventListWrites();
}

} // namespace

FRLog *FRLog::sharedReporter()
{
    // The language lets one thread run this initializer while others wait, so one log is made. It
    // is never deleted, so the final wait is done by the exit routines and not by the destructor.
    static FRLog *shared = [] {
        sharedLog = new FRLog();
        qAddPostRoutine(finishSharedLogWrites);
        std::atexit(finishSharedLogWrites);
        return sharedLog;
    }();
    return shared;
}

void FRLog::setDelegate(QObject *delegate)
{
    m_delegate = delegate;
}

// ---------------------------------------------------------------------------
// Settings and folders

QVariant FRLog::infoValue(const QString &key)
{
    {
        const QMutexLocker locker(&overridesMutex);
        const auto it = infoOverrides().constFind(key);
        if (it != infoOverrides().constEnd())
            return *it;
    }
    // End-to-end runs point a whole program at a local service this way.
    const QString fromEnvironment = qEnvironmentVariable(qPrintable(QStringLiteral("TANDEMO_") + key));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return platform::AppInfo::infoValue(key);
}

void FRLog::setInfoValueOverride(const QString &key, const QVariant &value)
{
    const QMutexLocker locker(&overridesMutex);
    // Only an invalid value removes an override. An empty string is valid and stays: set for
    // FRFeedbackURL, it makes initAll stop instead of falling back to the information file.
    if (value.isValid())
        infoOverrides().insert(key, value);
    else
        infoOverrides().remove(key);
}

QString FRLog::applicationSupportFolder()
{
    // The product's support folder: "Tandemo" (the bundle name) in the user's
    // data folder, shared with the application's own logger.
    return NSApplicationZorvia::applicationSupportFolder();
}

QString FRLog::eventsFilePath() const
{
    return m_logpath.isEmpty() ? QString() : m_logpath + QStringLiteral("/events.plist");
}

QString FRLog::apptrackFilePath() const
{
    return m_logpath.isEmpty() ? QString() : m_logpath + QStringLiteral("/apptrack.plist");
}

void FRLog::waitForEventListWrites()
{
    m_events->waitForEventListWrites();
}

bool FRLog::isRecording() const
{
    return m_dayTables->isRecording();
}

QString FRLog::currentLogPath() const
{
    return m_dayTables->currentLogPath();
}

QString FRLog::appConfigUid() const
{
    const QMutexLocker locker(&m_stateLock);
    return m_appConfigUid;
}

bool FRLog::appEventFileIsReadyToBeSent() const
{
    const QMutexLocker locker(&m_stateLock);
    return m_appEventFileIsReadyToBeSent;
}

quint64 FRLog::idleReportCount() const
{
    return m_idleReportCount;
}

// ---------------------------------------------------------------------------
// Set-up

void FRLog::initAll()
{
    const QString feedbackURL = infoValue(FRFeedbackURL).toString();
    if (feedbackURL.size() <= 3) {
        ZVLogger::error(QStringLiteral("usage log set-up failed: FRFeedbackURL is missing from Info.plist"));
        return;
    }
    const QString uuid = reportUIDForFRFeedbackURL().value_or(QStringLiteral("(null)"));
    QString uploadText = feedbackURL;
    if (!uploadText.endsWith(QLatin1Char('/')))
        uploadText += QLatin1Char('/');
    // With a base ending in "/up" and the UUID "AB" the text ends in "/up/AB/", whether or not the
    // base already had its last slash.
    uploadText += uuid + QLatin1Char('/');
    m_uploaURL = QUrl(uploadText, QUrl::StrictMode);
    if (!m_uploaURL.isValid() || m_uploaURL.isRelative()) {
        ZVLogger::error(QStringLiteral("usage log set-up failed: FRFeedbackURL is invalid (%1)").arg(feedbackURL));
        m_uploaURL.clear();
        return;
    }
    m_packageID = PackageIdentifier;

    const QString logpath = applicationSupportFolder() + QStringLiteral("/logs");
    if (!QFileInfo::exists(logpath) && !QDir().mkdir(logpath)) {
        ZVLogger::error(QStringLiteral("usage log set-up failed: cannot create the logs folder %1").arg(logpath));
        return;
    }
    // From here on the log has a place to write; save, logEventEventData and the file path getters
    // take an empty m_logpath as the sign of a stopped set-up.
    m_logpath = logpath;

    // Recording starts before openDayFile, because that call records the system profile and record
    // drops entries until then. startRecording also empties the tables, so running it after
    // openDayFile would throw away the totals just read back.
    m_dayTables->startRecording();
    m_events->readVersions();
    m_events->startLoading();
    {
        const QMutexLocker locker(&m_stateLock);
        m_appConfigUid = uidForAppConfig().value_or(QString());
    }
    m_lastSendAppEventsCall = 0;
    m_idleReportCount = 0;

    m_idleTimer = new IdleTimer(IdleIntervalSeconds, this, this);
    m_timer = new QTimer(this);
    m_timer->setInterval(TickMSecs);
    connect(m_timer, &QTimer::timeout, this, &FRLog::timerAction);
    m_timer->start();

    m_dayTables->openDayFile();
    checkReportFeedback();

    if (!defaults().dateForKey(FRLaunchDate).isValid())
        defaults().setObjectForKey(now(), FRLaunchDate);

    if (defaults().dateForKey(FRLastLogSubmitOn).isValid())
        return;
    const std::optional<qint64> sinceLaunch = secondsSince(defaults().objectForKey(FRLaunchDate));
    if (!defaults().boolForKey(FRAutomaticallySendUsageDataToOrvello) && sinceLaunch &&
        *sinceLaunch > AskAfterSeconds && !defaults().boolForKey(FRDidAskUXProgram) && !getgzLogFiles().isEmpty()) {
        asking();
        defaults().setBoolForKey(true, FRDidAskUXProgram);
    }
}

// ---------------------------------------------------------------------------
// Counting entries

void FRLog::logTagSubTagDataActionNumberType(const QString &tag, const QString &subTag, const QVariant &data,
                                             const QString &action, const QVariant &number, qint64 type)
{
    m_dayTables->record(tag, subTag, data, action, number, type);
}

void FRLog::logTagSubTagDataAction(const QString &tag, const QString &subTag, const QVariant &data,
                                   const QString &action)
{
    sharedReporter()->logTagSubTagDataActionNumberType(tag, subTag, data, action, QVariant(), 0);
}

void FRLog::logTagSubTagData(const QString &tag, const QString &subTag, const QVariant &data)
{
    logTagSubTagDataAction(tag, subTag, data, QString());
}

void FRLog::logTagSubTag(const QString &tag, const QString &subTag)
{
    logTagSubTagDataAction(tag, subTag, QVariant(), QString());
}

void FRLog::logTag(const QString &tag)
{
    logTagSubTagDataAction(tag, QString(), QVariant(), QString());
}

// ---------------------------------------------------------------------------
// Day files, tables and archives

void FRLog::save()
{
    m_events->waitForEventListWrites();
    // Lines are flushed while the day file is still open, since a flush without an open file
    // discards them. closeDayFile then saves the tables itself.
    m_dayTables->flushLines();
    if (m_logpath.isEmpty())
        return;
    purgeOldLogs();
    m_dayTables->closeDayFile();
}

// ---------------------------------------------------------------------------
// Tick and idleness

void FRLog::timerAction()
{
    // checkReportFeedback tests consent and the last submission date itself, so calling it on each
    // tick of a long idle spell starts nothing until an upload is due.
    if (m_idleReportCount > IdleReportsBeforeUpload)
        checkReportFeedback();
    // Zero means no tick has run yet. The first tick only starts the clock, so events wait for
    // more than EventSendSpacingSeconds after it.
    if (m_lastSendAppEventsCall == 0)
        m_lastSendAppEventsCall = absoluteNow();
    if (appEventFileIsReadyToBeSent() && absoluteNow() - m_lastSendAppEventsCall > EventSendSpacingSeconds) {
        sendAppEvents();
        // Reset even when sendAppEvents returned early for lack of consent or because of the day
        // gate, so the spacing counts attempts, not posts.
        m_lastSendAppEventsCall = absoluteNow();
    }
}

// The idle count covers one idle spell: the start sets 1, each continuation adds 1 and the end
// sets 0, so a start and two continuations give 3.
void FRLog::timerBeginsIdling(IdleTimer *)
{
    m_idleReportCount = 1;
}

void FRLog::timerContinuesIdling(IdleTimer *)
{
    ++m_idleReportCount;
}

void FRLog::timerFinishedIdling(IdleTimer *)
{
    m_idleReportCount = 0;
}

// ---------------------------------------------------------------------------
// Identities

std::optional<QString> FRLog::reportUIDForFRFeedbackURL()
{
    const QString uuid = platform::SystemInfo::platformUUID();
    if (uuid.isEmpty())
        return std::nullopt;
    return uuid;
}

std::optional<QString> FRLog::uidForAppConfig()
{
    const std::optional<QString> uuid = reportUIDForFRFeedbackURL();
    if (!uuid)
        return std::nullopt;
    // The user's settings first, then the application's information file,
    // which ships the salt that keeps the ids the statistics service knows.
    QString salt = defaults().stringForKey(FRUserIdSalt);
    if (salt.isEmpty())
        salt = infoValue(FRUserIdSalt).toString();
    // The salt follows the UUID directly: "AB" with the salt "cd" hashes "ABcd" into 32 hex
    // digits. Another salt gives the same machine a new user id.
    return QString::fromLatin1(QCryptographicHash::hash((*uuid + salt).toUtf8(), QCryptographicHash::Md5).toHex());
}

void FRLog::ensureAppConfigUid()
{
    // An id once found is kept. infoValue may take overridesMutex while m_stateLock is held here,
    // so code that holds overridesMutex must not call this method.
    const QMutexLocker locker(&m_stateLock);
    if (m_appConfigUid.isEmpty())
        m_appConfigUid = uidForAppConfig().value_or(QString());
}

// ---------------------------------------------------------------------------
// Pending archives and their upload

QStringList FRLog::getgzLogFiles()
{
    return m_uploader->pendingArchives();
}

void FRLog::checkReportFeedback()
{
    if (!defaults().boolForKey(FRAutomaticallySendUsageDataToOrvello))
        return;
    const std::optional<qint64> sinceSubmit = secondsSince(defaults().objectForKey(FRLastLogSubmitOn));
    // Having no usable submission date counts as due, so the first pass after consent does not
    // wait a day.
    if (!sinceSubmit || *sinceSubmit > DaySeconds)
        reportFeedback();
}

void FRLog::reportFeedback()
{
    m_uploader->uploadArchives();
}

void FRLog::purgeOldLogs()
{
    m_uploader->purgeOldArchives();
}

void FRLog::sendReport(std::function<void(bool sent)> sent)
{
    if (!isRecording()) {
        if (sent)
            sent(false);
        return;
    }
    // The order matters: archiveDay reads the day file and the table files, so lines and totals
    // must be on disk first, and the archive must exist before uploadArchives runs.
    m_dayTables->flushLines();
    m_dayTables->saveTables();
    m_dayTables->archiveDay(currentLogPath());
    m_uploader->uploadArchives(std::move(sent));
    m_dayTables->openDayFile();
}

bool FRLog::asking()
{
    platform::AlertRequest request;
    request.style = QStringLiteral("informational");
    request.iconName = QStringLiteral("NSApplicationIcon");
    request.title = platform::L(QStringLiteral("FR_Join_UX_Program"));
    request.informative = platform::L(QStringLiteral("FR_Do_you_want_to_join_our_ux_program"));
    request.buttons = {platform::L(QStringLiteral("FR_Yes")), platform::L(QStringLiteral("FR_No"))};
    // Button 0 is "Yes" because of its place in the list above; reordering the buttons would
    // reverse the answer. Either answer is stored.
    const bool consented = platform::Prompter::current().runAlert(request).buttonIndex == 0;
    defaults().setBoolForKey(consented, FRAutomaticallySendUsageDataToOrvello);
    return consented;
}

// ---------------------------------------------------------------------------
// Event records

void FRLog::logEvent(const QString &eventId)
{
    sharedReporter()->logEventEventData(eventId, QVariantMap());
}

void FRLog::logEventEventData(const QString &eventId, const QVariantMap &eventData)
{
    if (m_logpath.isEmpty())
        return;
    ensureAppConfigUid();
    const QVariantMap record = m_events->eventRecord(eventId, eventData);
    ZVLogger::debug(QStringLiteral("logEvent,postInfo=%1").arg(describe(record)));
    // While the list is still being read, the gates follow once it is.
    if (const std::optional<qsizetype> count = m_events->storeEvent(record))
        eventCountChanged(*count);
}

void FRLog::eventCountChanged(qsizetype count)
{
    // Past this count the last submission date is dropped, so the day gate in sendAppEvents no
    // longer holds the list back.
    if (count > EventListOpenGateCount)
        defaults().removeObjectForKey(FRLastEventSubmitOn);
    const QMutexLocker locker(&m_stateLock);
    // Set from the count each time, so the flag falls back to false once the list has shrunk to
    // EventListReadyCount or fewer.
    m_appEventFileIsReadyToBeSent = count > EventListReadyCount;
}

void FRLog::sendAppEvents()
{
    if (!defaults().boolForKey(FRAutomaticallySendUsageDataToOrvello))
        return;
    if (infoValue(FRApptrackerURL).toString().size() <= 3) {
        ZVLogger::error(QStringLiteral("Missing FRApptrackerURL in Info.plist!!!"));
        return;
    }
    const std::optional<qint64> sinceSubmit = secondsSince(defaults().objectForKey(FRLastEventSubmitOn));
    if (sinceSubmit && *sinceSubmit <= DaySeconds)
        return;
    const QVariantList records = m_events->storedEvents();
    if (records.isEmpty()) {
        // Clearing the flag stops the tick from coming back here until eventCountChanged sets it
        // again.
        const QMutexLocker locker(&m_stateLock);
        m_appEventFileIsReadyToBeSent = false;
        return;
    }
    m_uploader->postList(ListKind::Events, eventsFilePath(), records, {});
}

void FRLog::sendAppInfoSuccess(std::function<void()> success)
{
    // The work runs on a background queue, and the log may be gone by the time it starts; the
    // QPointer then reads null and success is never called.
    QPointer<FRLog> self(this);
    platform::Dispatch::global([self, success = std::move(success)] {
        if (!self)
            return;
        if (infoValue(FRApptrackerURL).toString().size() <= 3) {
            ZVLogger::error(QStringLiteral("Missing FRApptrackerURL in Info.plist!!!"));
            return;
        }
        self->ensureAppConfigUid();
        const QVariantMap record = self->m_events->eventRecord(QStringLiteral("A400000"), QVariantMap());
        ZVLogger::debug(QStringLiteral("sendAppInfo,postInfo=%1").arg(describe(record)));
        const QString path = self->apptrackFilePath();
        QVariantList sent{record};
        if (!path.isEmpty())
            sent = self->m_events->storeAppInfo(path, record);
        // Posting goes back to the log's thread, where HTTP answers are handled. Qt drops a queued
        // call whose object is destroyed first, so self is still set when the lambda runs.
        QMetaObject::invokeMethod(
            self.data(),
            [self, path, sent, success] { self->m_uploader->postList(ListKind::AppTrack, path, sent, success); },
            Qt::QueuedConnection);
    });
}
