#include "UsageStatistics/FRLog.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSData+Gzip.h"
#include "Categories/NSObject+Description.h"
#include "UsageStatistics/SystemProfile.h"
#include "Utils/ZVLogger.h"
#include "Utils/ZVSettingsKeys.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/PropertyList.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

// First field of every counting key: names the maker's application.
const QString PackageIdentifier = QStringLiteral("com.orvello.tandemo");

using ZVSettingsKeys::FRAutomaticallySendUsageDataToOrvello;
using ZVSettingsKeys::FRCurrentLogFilePath;
using ZVSettingsKeys::FRDidAskUXProgram;
using ZVSettingsKeys::FRLastEventSubmitOn;
using ZVSettingsKeys::FRLastLogSubmitOn;
using ZVSettingsKeys::FRLaunchDate;
// The salt of the user id is a setting (standard defaults, else the
// information file); the default is the value every earlier release used.
using ZVSettingsKeys::FRUserIdSalt;

const QString FRFeedbackURL = QStringLiteral("FRFeedbackURL");
const QString FRApptrackerURL = QStringLiteral("FRApptrackerURL");

constexpr qsizetype LineBufferLimit = 65536;
constexpr int TickMSecs = 10 * 1000;
constexpr int IdleIntervalSeconds = 60;
constexpr quint64 IdleReportsBeforeUpload = 5;
constexpr qint64 DaySeconds = 86400;
constexpr qint64 ArchiveLifetimeSeconds = 604800;
constexpr qint64 AskAfterSeconds = 172800;
constexpr double EventSendSpacingSeconds = 300;
constexpr qsizetype EventListLimit = 500;
constexpr qsizetype AppTrackListLimit = 200;
constexpr qsizetype EventListReadyCount = 200;
constexpr qsizetype EventListOpenGateCount = 450;
constexpr qint64 RetryRecordCode = 500;

QMutex overridesMutex;
QVariantMap &infoOverrides()
{
    static QVariantMap overrides;
    return overrides;
}

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

QDateTime now()
{
    return platform::Clock::now();
}

double absoluteNow()
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

QString dayTextOf(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Seconds since the date, or none when the value is not a date.
std::optional<qint64> secondsSince(const QVariant &value)
{
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime().secsTo(now());
}

bool isNumber(const QVariant &value)
{
    using Kind = NSObjectDescription::ValueKind;
    const Kind kind = NSObjectDescription::kindOf(value);
    return kind == Kind::Integer || kind == Kind::UnsignedInteger || kind == Kind::Real || kind == Kind::Boolean;
}

qint64 integerOf(const QVariant &number)
{
    if (number.typeId() == QMetaType::Double || number.typeId() == QMetaType::Float) {
        const double value = number.toDouble();
        return std::isfinite(value) ? static_cast<qint64>(value) : 0;
    }
    return number.toLongLong();
}

bool isJsonRepresentable(const QVariant &value)
{
    using Kind = NSObjectDescription::ValueKind;
    switch (NSObjectDescription::kindOf(value)) {
    case Kind::Null:
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::UnsignedInteger:
    case Kind::Text:
        return true;
    case Kind::Real:
        return std::isfinite(value.toDouble());
    case Kind::List: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isJsonRepresentable);
    }
    case Kind::Dictionary: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isJsonRepresentable);
    }
    default:
        return false;
    }
}

// Compact JSON of a dictionary or list; none for anything else.
std::optional<QByteArray> compactJson(const QVariant &value)
{
    using Kind = NSObjectDescription::ValueKind;
    const Kind kind = NSObjectDescription::kindOf(value);
    if ((kind != Kind::Dictionary && kind != Kind::List) || !isJsonRepresentable(value))
        return std::nullopt;
    const QJsonDocument document = kind == Kind::Dictionary
                                       ? QJsonDocument(QJsonObject::fromVariantMap(value.toMap()))
                                       : QJsonDocument(QJsonArray::fromVariantList(value.toList()));
    return document.toJson(QJsonDocument::Compact);
}

QString tableLine(const QString &key, const QVariant &value, qint64 seconds)
{
    return QStringLiteral("%1,%2,%3,0\n").arg(key).arg(static_cast<quint64>(integerOf(value))).arg(seconds);
}

// The table files lie beside the day file: "<day>.acc.plist", "<day>.lst.plist".
QString tablePath(const QString &dayFilePath, const QString &extension)
{
    const QFileInfo info(dayFilePath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

QVariantMap readTable(const QString &path)
{
    const std::optional<QVariant> table = platform::PropertyList::readFile(path);
    if (!table || table->typeId() != QMetaType::QVariantMap)
        return {};
    return table->toMap();
}

QVariantList readList(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    return platform::PropertyList::readFile(path).value_or(QVariant()).toList();
}

void trimToLimit(QVariantList *list, qsizetype limit)
{
    if (list->size() > limit)
        list->erase(list->begin(), list->begin() + (list->size() - limit));
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

// The statistics servers are reached over https only; tests run theirs on
// this machine.
ZVSafeHTTPFetch::Request statisticsRequest(const QUrl &url, const QByteArray &method, const QByteArray &body)
{
    ZVSafeHTTPFetch::Request request;
    request.url = url;
    request.method = method;
    request.body = body;
    request.allowLoopbackHttp = true;
    return request;
}

QString describe(const QVariant &value)
{
    return NSObjectDescription::description(value);
}

} // namespace

FRLog::FRLog(QObject *parent) : QObject(parent)
{
    m_network = new QNetworkAccessManager(this);
    initAll();
}

FRLog::~FRLog()
{
    if (m_currentLogFileHandle)
        m_currentLogFileHandle->close();
}

FRLog *FRLog::sharedReporter()
{
    static FRLog *shared = new FRLog();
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

bool FRLog::isRecording() const
{
    const QMutexLocker locker(&m_logLock);
    return m_recording;
}

QString FRLog::currentLogPath() const
{
    const QMutexLocker locker(&m_logLock);
    return m_currentLogPath;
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
    m_logpath = logpath;

    {
        const QMutexLocker locker(&m_logLock);
        m_logs.clear();
        m_recording = true;
        m_tagAccDict.clear();
        m_tagLastDict.clear();
    }

    m_romVersion = SystemProfile::osversion();
    if (m_romVersion.isNull())
        m_romVersion = QLatin1String("");
    m_hardwareVersion = SystemProfile::machinemodel().value_or(QLatin1String(""));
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

    setupCurrentLogFileHandle();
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
    const QMutexLocker locker(&m_logLock);
    if (!m_recording)
        return;
    QString dataText;
    if (data.isValid()) {
        if (const std::optional<QByteArray> json = compactJson(data))
            dataText = QString::fromUtf8(*json).trimmed();
    }
    const QString fields =
        QStringList{m_packageID, tag.trimmed(), subTag.trimmed(), dataText, action.trimmed()}.join(QLatin1Char(','));
    switch (type) {
    case 0: {
        const QString numberText = isNumber(number) ? describe(number) : QStringLiteral("0");
        m_logs += fields + QLatin1Char(',') + numberText + QLatin1Char(',') +
                  QString::number(now().toSecsSinceEpoch()) + QStringLiteral(",0\n");
        if (m_logs.size() > LineBufferLimit)
            appendLogToFile();
        break;
    }
    case 1: {
        if (!isNumber(number))
            break;
        const QString key = fields + QStringLiteral(",0");
        const auto it = m_tagAccDict.constFind(key);
        m_tagAccDict.insert(key, it == m_tagAccDict.constEnd() ? QVariant(integerOf(number))
                                                               : QVariant(integerOf(*it) + integerOf(number)));
        break;
    }
    case 2:
        if (isNumber(number))
            m_tagLastDict.insert(fields + QStringLiteral(",0"), number);
        break;
    default:
        break;
    }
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

void FRLog::appendLogToFile()
{
    if (m_logs.isEmpty())
        return;
    if (!m_currentLogFileHandle || !m_currentLogFileHandle->isOpen()) {
        m_logs.clear();
        return;
    }
    const QByteArray bytes = m_logs.toUtf8();
    if (m_currentLogFileHandle->write(bytes) != bytes.size() || !m_currentLogFileHandle->flush()) {
        // Kept for the next flush.
        ZVLogger::error(QStringLiteral("cannot write the day file %1: %2")
                            .arg(m_currentLogPath, m_currentLogFileHandle->errorString()));
        return;
    }
    ::fsync(m_currentLogFileHandle->handle());
    m_logs.clear();
}

// ---------------------------------------------------------------------------
// Day files, tables and archives

bool FRLog::isOwnDayFile(const QString &path) const
{
    static const QRegularExpression dayFileName(QStringLiteral("^\\d{8}\\.log$"));
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(QDir::cleanPath(path));
    return info.path() == QDir::cleanPath(m_logpath) && dayFileName.match(info.fileName()).hasMatch();
}

void FRLog::setupCurrentLogFileHandle()
{
    if (m_currentLogFileHandle) {
        saveAccAndLstData();
        m_currentLogFileHandle->close();
        m_currentLogFileHandle.reset();
    }
    const QString todayPath = m_logpath + QLatin1Char('/') + dayTextOf(now()) + QStringLiteral(".log");
    // Only a day file of our own folder is taken from the settings, so a
    // changed setting cannot make the log archive and delete another file.
    const QString stored = defaults().stringForKey(FRCurrentLogFilePath);
    QString current = isOwnDayFile(stored) ? QDir::cleanPath(stored) : todayPath;
    if (current != todayPath) {
        {
            const QMutexLocker locker(&m_logLock);
            m_currentLogPath = current;
        }
        gzipLogFile(current);
        current = todayPath;
    }
    {
        const QMutexLocker locker(&m_logLock);
        m_currentLogPath = current;
    }

    const QFileInfo info(current);
    if (info.isDir())
        QDir(current).removeRecursively();
    auto handle = std::make_unique<QFile>(current);
    if (!handle->open(QIODevice::WriteOnly | QIODevice::Append)) {
        ZVLogger::error(QStringLiteral("cannot open the day file %1: %2").arg(current, handle->errorString()));
    } else {
        const bool empty = handle->size() == 0;
        {
            const QMutexLocker locker(&m_logLock);
            m_currentLogFileHandle = std::move(handle);
        }
        if (empty)
            logTagSubTagDataActionNumberType(QStringLiteral("SystemProfile"), QString(), systemProfileAsDict(),
                                             QString(), QVariant(), 0);
    }
    readAccAndLstData();
    defaults().setObjectForKey(current, FRCurrentLogFilePath);
}

QVariantMap FRLog::systemProfileAsDict()
{
    // The machine does not change while the process runs: read it once.
    static const QVariantList profile = SystemProfile::discover();
    if (profile.isEmpty())
        return {};
    return {{QStringLiteral("systemProfile"), profile}};
}

QString FRLog::freeArchivePath(const QString &dayText) const
{
    for (int n = 1;; ++n) {
        const QString path = m_logpath + QStringLiteral("/%1-%2.gz").arg(dayText).arg(n);
        if (!QFileInfo::exists(path))
            return path;
    }
}

void FRLog::gzipLogFile(const QString &dayFilePath)
{
    const QFileInfo info(dayFilePath);
    const QString dayText = info.completeBaseName();
    QByteArray closing;
    if (info.exists()) {
        QFile file(dayFilePath);
        if (file.open(QIODevice::ReadOnly))
            closing += file.readAll();
        file.close();
        QFile::remove(dayFilePath);
    }
    const qint64 seconds = now().toSecsSinceEpoch();
    for (const QString &extension : {QStringLiteral("acc.plist"), QStringLiteral("lst.plist")}) {
        const QString path = tablePath(dayFilePath, extension);
        if (!QFileInfo::exists(path))
            continue;
        const QVariantMap table = readTable(path);
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            closing += tableLine(it.key(), it.value(), seconds).toUtf8();
        QFile::remove(path);
    }
    if (closing.isEmpty())
        return;

    QString archivePath = m_logpath + QLatin1Char('/') + dayText + QStringLiteral(".gz");
    if (QFileInfo::exists(archivePath)) {
        // An archive of this day still waits for upload (the feedback action
        // closed the day before and its upload failed): the new lines join it,
        // or go to a second archive when the waiting one cannot be read.
        QFile waiting(archivePath);
        std::optional<QByteArray> earlier;
        if (waiting.open(QIODevice::ReadOnly))
            earlier = NSDataGzip::gzipInflate(waiting.readAll());
        if (earlier)
            closing.prepend(*earlier);
        else
            archivePath = freeArchivePath(dayText);
    }
    const std::optional<QByteArray> compressed = NSDataGzip::gzipDeflate(closing);
    if (!compressed)
        return;
    if (!writeAtomically(archivePath, *compressed)) {
        ZVLogger::error(QStringLiteral("cannot write the archive %1").arg(archivePath));
        return;
    }
    addPendingArchive(archivePath);
}

void FRLog::saveAccAndLstData()
{
    const QMutexLocker locker(&m_logLock);
    if (m_currentLogPath.isEmpty())
        return;
    const auto save = [this](QVariantMap *table, const QString &extension) {
        if (!table->isEmpty())
            platform::PropertyList::writeFile(*table, tablePath(m_currentLogPath, extension),
                                              platform::PropertyList::Format::Binary);
        table->clear();
    };
    save(&m_tagAccDict, QStringLiteral("acc.plist"));
    save(&m_tagLastDict, QStringLiteral("lst.plist"));
}

void FRLog::readAccAndLstData()
{
    // Merged on the caller's thread: a save that ran before a background merge
    // would overwrite the day's saved totals with only the newer ones.
    const QString dayFile = currentLogPath();
    const QVariantMap accumulated = readTable(tablePath(dayFile, QStringLiteral("acc.plist")));
    for (auto it = accumulated.cbegin(); it != accumulated.cend(); ++it) {
        const QMutexLocker locker(&m_logLock);
        m_tagAccDict.insert(it.key(), integerOf(it.value()) + integerOf(m_tagAccDict.value(it.key(), 0)));
    }
    const QVariantMap last = readTable(tablePath(dayFile, QStringLiteral("lst.plist")));
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const QMutexLocker locker(&m_logLock);
        if (!m_tagLastDict.contains(it.key()))
            m_tagLastDict.insert(it.key(), it.value());
    }
}

void FRLog::save()
{
    {
        const QMutexLocker locker(&m_logLock);
        appendLogToFile();
    }
    if (m_logpath.isEmpty())
        return;
    purgeOldLogs();
    if (m_currentLogFileHandle) {
        saveAccAndLstData();
        const QMutexLocker locker(&m_logLock);
        m_currentLogFileHandle->close();
        m_currentLogFileHandle.reset();
    }
}

// ---------------------------------------------------------------------------
// Tick and idleness

void FRLog::timerAction()
{
    if (m_idleReportCount > IdleReportsBeforeUpload)
        checkReportFeedback();
    if (m_lastSendAppEventsCall == 0)
        m_lastSendAppEventsCall = absoluteNow();
    if (appEventFileIsReadyToBeSent() && absoluteNow() - m_lastSendAppEventsCall > EventSendSpacingSeconds) {
        sendAppEvents();
        m_lastSendAppEventsCall = absoluteNow();
    }
}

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
    return QString::fromLatin1(QCryptographicHash::hash((*uuid + salt).toUtf8(), QCryptographicHash::Md5).toHex());
}

void FRLog::ensureAppConfigUid()
{
    const QMutexLocker locker(&m_stateLock);
    if (m_appConfigUid.isEmpty())
        m_appConfigUid = uidForAppConfig().value_or(QString());
}

// ---------------------------------------------------------------------------
// Pending archives and their upload

void FRLog::addPendingArchive(const QString &path)
{
    const QMutexLocker locker(&m_gzLock);
    if (!m_gzfiles)
        m_gzfiles = QStringList();
    if (!m_gzfiles->contains(path))
        m_gzfiles->append(path);
}

void FRLog::removePendingArchive(const QString &path)
{
    const QMutexLocker locker(&m_gzLock);
    if (m_gzfiles)
        m_gzfiles->removeAll(path);
}

QStringList FRLog::getgzLogFiles()
{
    const QMutexLocker locker(&m_gzLock);
    if (m_gzfiles)
        return *m_gzfiles;
    QStringList files;
    if (!m_logpath.isEmpty()) {
        const QDateTime current = now();
        const QFileInfoList entries = QDir(m_logpath).entryInfoList({QStringLiteral("*.gz")}, QDir::Files);
        for (const QFileInfo &entry : entries) {
            if (entry.lastModified().secsTo(current) <= ArchiveLifetimeSeconds)
                files.append(entry.absoluteFilePath());
        }
    }
    m_gzfiles = files;
    return files;
}

void FRLog::checkReportFeedback()
{
    if (!defaults().boolForKey(FRAutomaticallySendUsageDataToOrvello))
        return;
    const std::optional<qint64> sinceSubmit = secondsSince(defaults().objectForKey(FRLastLogSubmitOn));
    if (!sinceSubmit || *sinceSubmit > DaySeconds)
        reportFeedback();
}

void FRLog::reportFeedback()
{
    if (m_uploaURL.isEmpty())
        return;
    QStringList toSend;
    for (const QString &path : getgzLogFiles()) {
        const QMutexLocker locker(&m_gzLock);
        // An archive already on its way is not sent twice.
        if (!m_uploading.contains(path))
            toSend.append(path);
    }
    if (toSend.isEmpty())
        return;
    auto remaining = std::make_shared<qsizetype>(toSend.size());
    const auto countDown = [this, remaining] {
        const QMutexLocker locker(&m_gzLock);
        if (--*remaining == 0)
            defaults().setObjectForKey(now(), FRLastLogSubmitOn);
    };
    const QString base = m_uploaURL.toString(QUrl::FullyEncoded);
    for (const QString &path : toSend) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Deleted outside the log: nothing left to send.
            removePendingArchive(path);
            countDown();
            continue;
        }
        const QByteArray body = file.readAll();
        const QUrl url(base + QFileInfo(path).fileName(), QUrl::StrictMode);
        {
            const QMutexLocker locker(&m_gzLock);
            m_uploading.insert(path);
        }
        const auto answered = [this, path, countDown](const ZVSafeHTTPFetch::Result &reply) {
            {
                const QMutexLocker locker(&m_gzLock);
                m_uploading.remove(path);
            }
            const std::optional<int> status = reply.status;
            const bool uploaded = status && *status >= 200 && *status < 300;
            if (uploaded) {
                QFile::remove(path);
                removePendingArchive(path);
                countDown();
            } else if (status) {
                ZVLogger::error(QStringLiteral("upload of %1 answered %2").arg(path).arg(*status));
            } else {
                ZVLogger::error(
                    QStringLiteral("upload of %1 failed: %2").arg(path, reply.error.localizedDescription()));
            }
            Q_EMIT archiveUploadAnswered(path, uploaded);
        };
        ZVSafeHTTPFetch::start(m_network, statisticsRequest(url, "PUT", body), {this, answered});
    }
}

void FRLog::purgeOldLogs()
{
    if (m_logpath.isEmpty())
        return;
    const QDateTime current = now();
    QStringList purged;
    const QFileInfoList entries = QDir(m_logpath).entryInfoList({QStringLiteral("*.gz")}, QDir::Files);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified().secsTo(current) > ArchiveLifetimeSeconds)
            purged.append(entry.absoluteFilePath());
    }
    for (const QString &path : purged) {
        removePendingArchive(path);
        QFile::remove(path);
    }
    if (!purged.isEmpty())
        ZVLogger::debug(purged.join(QStringLiteral(", ")));
}

void FRLog::sendReport()
{
    if (!isRecording())
        return;
    {
        const QMutexLocker locker(&m_logLock);
        appendLogToFile();
    }
    saveAccAndLstData();
    gzipLogFile(currentLogPath());
    reportFeedback();
    setupCurrentLogFileHandle();
}

bool FRLog::asking()
{
    platform::AlertRequest request;
    request.style = QStringLiteral("informational");
    request.iconName = QStringLiteral("NSApplicationIcon");
    request.title = platform::L(QStringLiteral("FR_Join_UX_Program"));
    request.informative = platform::L(QStringLiteral("FR_Do_you_want_to_join_our_ux_program"));
    request.buttons = {platform::L(QStringLiteral("FR_Yes")), platform::L(QStringLiteral("FR_No"))};
    const bool consented = platform::Prompter::current().runAlert(request).buttonIndex == 0;
    defaults().setBoolForKey(consented, FRAutomaticallySendUsageDataToOrvello);
    return consented;
}

// ---------------------------------------------------------------------------
// Event records

QVariantMap FRLog::eventRecord(const QString &eventId, const QVariantMap &eventData)
{
    QVariantMap record;
    const QString uid = appConfigUid();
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

void FRLog::logEvent(const QString &eventId)
{
    sharedReporter()->logEventEventData(eventId, QVariantMap());
}

void FRLog::logEventEventData(const QString &eventId, const QVariantMap &eventData)
{
    if (m_logpath.isEmpty())
        return;
    ensureAppConfigUid();
    const QVariantMap record = eventRecord(eventId, eventData);
    ZVLogger::debug(QStringLiteral("logEvent,postInfo=%1").arg(describe(record)));
    qsizetype count = 0;
    {
        const QMutexLocker locker(&m_logLock);
        QVariantList list = readList(eventsFilePath());
        list.append(record);
        trimToLimit(&list, EventListLimit);
        if (!platform::PropertyList::writeFile(list, eventsFilePath()))
            ZVLogger::error(QStringLiteral("cannot write %1").arg(eventsFilePath()));
        count = list.size();
    }
    if (count > EventListOpenGateCount)
        defaults().removeObjectForKey(FRLastEventSubmitOn);
    const QMutexLocker locker(&m_stateLock);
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
    QVariantList records;
    {
        const QMutexLocker locker(&m_logLock);
        records = readList(eventsFilePath());
    }
    if (records.isEmpty()) {
        const QMutexLocker locker(&m_stateLock);
        m_appEventFileIsReadyToBeSent = false;
        return;
    }
    postList(ListKind::Events, eventsFilePath(), records, {});
}

void FRLog::sendAppInfoSuccess(std::function<void()> success)
{
    QPointer<FRLog> self(this);
    platform::Dispatch::global([self, success = std::move(success)] {
        if (!self)
            return;
        if (infoValue(FRApptrackerURL).toString().size() <= 3) {
            ZVLogger::error(QStringLiteral("Missing FRApptrackerURL in Info.plist!!!"));
            return;
        }
        self->ensureAppConfigUid();
        const QVariantMap record = self->eventRecord(QStringLiteral("A400000"), QVariantMap());
        ZVLogger::debug(QStringLiteral("sendAppInfo,postInfo=%1").arg(describe(record)));
        const QString path = self->apptrackFilePath();
        QVariantList sent{record};
        if (!path.isEmpty()) {
            const QMutexLocker locker(&self->m_logLock);
            QVariantList list = readList(path);
            list.append(record);
            trimToLimit(&list, AppTrackListLimit);
            platform::PropertyList::writeFile(list, path);
            // What the file holds is what gets compared with the answer.
            sent = readList(path);
            if (sent.isEmpty())
                sent = list;
        }
        QMetaObject::invokeMethod(
            self.data(), [self, path, sent, success] { self->postList(ListKind::AppTrack, path, sent, success); },
            Qt::QueuedConnection);
    });
}

void FRLog::postList(ListKind kind, const QString &listPath, const QVariantList &records, std::function<void()> success)
{
    const std::optional<QByteArray> json = compactJson(records);
    if (!json) {
        ZVLogger::error(QStringLiteral("cannot write the event list %1 as JSON").arg(listPath));
        return;
    }
    ZVSafeHTTPFetch::Request request = statisticsRequest(QUrl(infoValue(FRApptrackerURL).toString()), "POST", *json);
    request.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    if (const std::optional<QByteArray> compressed = NSDataGzip::gzipDeflate(request.body);
        compressed && !request.body.isEmpty()) {
        request.body = *compressed;
        request.headers.emplaceBack("Content-Encoding", "gzip");
    }
    ZVSafeHTTPFetch::start(m_network, request,
                           {this, [this, kind, listPath, records, success](const ZVSafeHTTPFetch::Result &reply) {
                                handleListAnswer(kind, reply, listPath, records, success);
                            }});
}

void FRLog::handleListAnswer(ListKind kind, const ZVSafeHTTPFetch::Result &reply, const QString &listPath,
                             const QVariantList &sent, const std::function<void()> &success)
{
    const QString name = kind == ListKind::Events ? QStringLiteral("sendAppEvents") : QStringLiteral("sendAppInfo");
    const std::optional<int> status = reply.status;
    if (!status) {
        ZVLogger::error(QStringLiteral("%1 NSURLSession dataTaskWithRequest error:%2")
                            .arg(name, reply.error.localizedDescription()));
        Q_EMIT eventUploadAnswered(listPath, 0);
        return;
    }
    ZVLogger::debug(QStringLiteral("%1 httpResponse.statusCode=%2").arg(name).arg(*status));
    const bool events = kind == ListKind::Events;
    if (*status == 200) {
        if (events)
            defaults().setObjectForKey(now(), FRLastEventSubmitOn);
        const QByteArray &body = reply.body;
        if (body.isEmpty()) {
            ZVLogger::error(QStringLiteral("sendAppInfo response data nil!?"));
        } else {
            QJsonParseError error{};
            const QJsonDocument answer = QJsonDocument::fromJson(body, &error);
            ZVLogger::debug(QStringLiteral("%1: %2").arg(
                name, error.error == QJsonParseError::NoError ? QString::fromUtf8(answer.toJson(QJsonDocument::Compact))
                                                              : QStringLiteral("(null)")));
            if (answer.isObject()) {
                const QJsonObject object = answer.object();
                const qint64 code = object.value(QStringLiteral("code")).toVariant().toLongLong();
                if (code == 0) {
                    if (success)
                        success();
                    QMap<qint64, QVariant> byTimestamp;
                    for (const QVariant &record : sent)
                        byTimestamp.insert(record.toMap().value(QStringLiteral("timestamp")).toLongLong(), record);
                    QVariantList retained;
                    for (const QJsonValue &item : object.value(QStringLiteral("data")).toArray()) {
                        const QJsonObject itemObject = item.toObject();
                        const qint64 timestamp = itemObject.value(QStringLiteral("timestamp")).toVariant().toLongLong();
                        if (itemObject.value(QStringLiteral("code")).toVariant().toLongLong() == RetryRecordCode &&
                            byTimestamp.contains(timestamp))
                            retained.append(byTimestamp.value(timestamp));
                    }
                    replaceSentRecords(kind, listPath, sent, retained);
                } else if (code >= 400 && code <= 499) {
                    replaceSentRecords(kind, listPath, sent, {});
                }
            }
        }
    } else if (*status >= 400 && *status <= 499) {
        if (events)
            defaults().setObjectForKey(now(), FRLastEventSubmitOn);
        replaceSentRecords(kind, listPath, sent, {});
    }
    Q_EMIT eventUploadAnswered(listPath, *status);
}

void FRLog::replaceSentRecords(ListKind kind, const QString &listPath, const QVariantList &sent,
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
    trimToLimit(&list, kind == ListKind::Events ? EventListLimit : AppTrackListLimit);
    if (list.isEmpty())
        QFile::remove(listPath);
    else
        platform::PropertyList::writeFile(list, listPath);
}
