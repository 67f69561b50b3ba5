#pragma once
// Settings keys, limits and small helpers that the usage log's front and its
// private helpers (day tables, event records, uploads) all use, so each rule
// is written once. Internal to Source/UsageStatistics/.

#include "Utils/ZVSafeHTTPFetch.h"
#include "Utils/ZVSettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace FRLogSupport {

// First field of every counting key: names the maker's application.
inline const QString PackageIdentifier = QStringLiteral("com.orvello.tandemo");

using ZVSettingsKeys::FRAutomaticallySendUsageDataToOrvello;
using ZVSettingsKeys::FRCurrentLogFilePath;
using ZVSettingsKeys::FRDidAskUXProgram;
using ZVSettingsKeys::FRLastEventSubmitOn;
using ZVSettingsKeys::FRLastLogSubmitOn;
using ZVSettingsKeys::FRLaunchDate;
// The salt of the user id is a setting (standard defaults, else the
// information file); the default is the value every earlier release used.
using ZVSettingsKeys::FRUserIdSalt;

inline const QString FRFeedbackURL = QStringLiteral("FRFeedbackURL");
inline const QString FRApptrackerURL = QStringLiteral("FRApptrackerURL");

inline constexpr qsizetype LineBufferLimit = 65536;
inline constexpr int TickMSecs = 10 * 1000;
inline constexpr int IdleIntervalSeconds = 60;
inline constexpr quint64 IdleReportsBeforeUpload = 5;
inline constexpr qint64 DaySeconds = 86400;
inline constexpr qint64 ArchiveLifetimeSeconds = 604800;
inline constexpr qint64 AskAfterSeconds = 172800;
inline constexpr double EventSendSpacingSeconds = 300;
inline constexpr qsizetype EventListLimit = 500;
inline constexpr qsizetype AppTrackListLimit = 200;
inline constexpr qsizetype EventListReadyCount = 200;
inline constexpr qsizetype EventListOpenGateCount = 450;
inline constexpr qint64 RetryRecordCode = 500;

// The two event lists: "events.plist" (gated by consent and a day) and
// "apptrack.plist" (sent at once).
enum class ListKind { Events, AppTrack };

platform::UserDefaults &defaults();
QDateTime now();
double absoluteNow();
// Whole seconds since 1970, with no local-time conversion.
qint64 secondsSince1970();
QString dayTextOf(const QDateTime &date);
// Seconds since the date, or none when the value is not a date.
std::optional<qint64> secondsSince(const QVariant &value);
bool isNumber(const QVariant &value);
qint64 integerOf(const QVariant &number);
// Compact JSON of a dictionary or list; none for anything else.
std::optional<QByteArray> compactJson(const QVariant &value);
QVariantMap readTable(const QString &path);
QVariantList readList(const QString &path);
void trimToLimit(QVariantList *list, qsizetype limit);

// The newest records of a list file, at most limit of them, and whether the
// file held more. Time and memory follow the records kept, not the file: a
// file of over WholeReadLimitBytes is scanned in pieces for the places of its
// last records, and only those are parsed. A missing or unreadable file (or a
// large one that is not an XML list) reads as empty.
struct NewestRecords
{
    QVariantList records;
    bool trimmed = false;
};
inline constexpr qint64 WholeReadLimitBytes = qint64(1) << 20;
NewestRecords readNewestRecords(const QString &path, qsizetype limit);
bool writeAtomically(const QString &path, const QByteArray &bytes);
// The statistics servers are reached over https only; tests run theirs on
// this machine.
ZVSafeHTTPFetch::Request statisticsRequest(const QUrl &url, const QByteArray &method, const QByteArray &body);
QString describe(const QVariant &value);

} // namespace FRLogSupport
