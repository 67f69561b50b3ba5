/*
 * Runs usage-log tests against a local HTTP server, with a clock, user answers and settings that
 * the test controls. SetUp clears what earlier tests left, points both service URLs at the server
 * and installs the prompter and the clock. A test then queues answers or holds one back, drives
 * the log, and looks at the requests the server kept and at the files in the logs folder. The
 * server works through the Qt event loop, so requests arrive only while that loop runs. The
 * overrides are shared by the whole process and refer to members of the fixture, so TearDown has
 * to undo them.
 */
#pragma once
// A fake statistics service on 127.0.0.1 and a fixture that points the usage
// log at it, moves its clock and answers its questions.

#include "UsageStatistics/FRLog.h"
#include "support/TestSupport.h"

#include "Categories/NSData+Gzip.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/PropertyList.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QTcpServer>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace statstest {

// A copy of the parts the tests look at, because the request object is lent to the handler for the
// length of the call.
struct ReceivedRequest
{
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
    QString path;
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // lower-case names
};

// The defaults are also the answer given when the queue is empty.
struct CannedAnswer
{
    int status = 200;
    QByteArray body;
};

// Answers every request from a queue (200 with an empty body when it runs
// dry) and keeps what it received. After holdNext() the next request waits
// for its answer until releaseHeld().
class FakeStatisticsServer
{
public:
    FakeStatisticsServer()
    {
        // No routes are registered, so all requests end up in the missing handler, whatever their
        // method or path.
        m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            ReceivedRequest received;
            received.method = request.method();
            received.path = request.url().path();
            received.body = request.body();
            // A header that is sent twice keeps the value inserted last, as QMap::insert replaces.
            for (const auto &[name, value] : request.headers())
                received.headers.insert(name.toLower(), value);
            // Recorded before the hold is looked at, so a test can see a held request here while
            // its answer is still pending.
            m_received.append(received);
            // The hold covers one request and takes nothing from the queue: with one answer
            // queued, the held request leaves it for the next one. The responder can only be
            // moved, and has to outlive this call, hence the heap object.
            if (m_holdNext) {
                m_holdNext = false;
                m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                return;
            }
            CannedAnswer answer;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            responder.write(answer.body, "application/json",
                            static_cast<QHttpServerResponder::StatusCode>(answer.status));
        });
        // Port 0 lets the system pick a free port, so test programs running side by side do not
        // collide. The URLs must be built after this.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_port; }
    // The path has to start with a slash, since none is put after the port.
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    void queue(int status, const QByteArray &body = {}) { m_answers.push_back({status, body}); }
    const QList<ReceivedRequest> &received() const { return m_received; }
    void holdNext() { m_holdNext = true; }
    std::size_t heldCount() const { return m_held.size(); }
    // Answers the held requests with the status.
    void releaseHeld(int status)
    {
        // All held requests get the same status and an empty body; queued answers are not used for
        // them.
        for (const auto &responder : m_held)
            responder->write(QByteArray(), "application/json", static_cast<QHttpServerResponder::StatusCode>(status));
        m_held.clear();
    }

private:
    bool m_holdNext = false;
    QHttpServer m_server;
    // After the server: held answers go before the connections they answer on.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
    quint16 m_port = 0;
    std::deque<CannedAnswer> m_answers;
    QList<ReceivedRequest> m_received;
};

// Data that cannot be inflated turns into a marker text, so a failed comparison shows the cause
// instead of an empty value.
inline QByteArray gunzip(const QByteArray &bytes)
{
    return NSDataGzip::gzipInflate(bytes).value_or(QByteArray("<not gzip>"));
}

class StatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps a proxy configured for the application from standing between the log and the
        // loopback address.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Tests of one program may share a process: start from an empty
        // statistics folder and no settings of the log.
        QDir(logsFolder()).removeRecursively();
        // A setting the log stores under a new key has to be added here, or its value leaks into
        // the next test of the same process.
        for (const QString &key :
             {QStringLiteral("FRLaunchDate"), QStringLiteral("FRCurrentLogFilePath"),
              QStringLiteral("FRLastLogSubmitOn"), QStringLiteral("FRLastEventSubmitOn"),
              QStringLiteral("FRDidAskUXProgram"), QStringLiteral("FRAutomaticallySendUsageDataToOrvello"),
              QStringLiteral("FRUserIdSalt")})
            defaults().removeObjectForKey(key);
        FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), server.url(QStringLiteral("/feedback/")));
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), server.url(QStringLiteral("/apptracker")));
        platform::Prompter::setCurrent(&prompter);
        // Set before the override goes in, so the clock does not answer with the initial 0, which
        // is 1970. Noon leaves nearly twelve hours on either side before the date changes.
        setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        platform::Clock::setOverride([this] { return QDateTime::fromMSecsSinceEpoch(m_nowMSecs.load()); });
    }

    // Runs before the members are destroyed. The clock's function holds this fixture's pointer and
    // the prompter is a member, so either would dangle if left installed.
    void TearDown() override
    {
        platform::Clock::setOverride({});
        platform::Prompter::setCurrent(nullptr);
        FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), {});
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), {});
    }

    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }
    static QString logsFolder() { return FRLog::applicationSupportFolder() + QStringLiteral("/logs"); }
    static QString logsFile(const QString &name) { return logsFolder() + QLatin1Char('/') + name; }
    // 13 December 2026 gives 20261213, the form used in the names of day archives.
    static QString dayText(const QDateTime &date) { return date.toString(QStringLiteral("yyyyMMdd")); }

    void setNow(const QDateTime &date) { m_nowMSecs = date.toMSecsSinceEpoch(); }
    QDateTime currentTime() const { return QDateTime::fromMSecsSinceEpoch(m_nowMSecs.load()); }
    // Takes seconds, while the clock keeps milliseconds. From the noon start, advance(43200)
    // reaches midnight and so the next day, unless summer time changes in between.
    void advance(qint64 seconds) { m_nowMSecs += seconds * 1000; }

    // The names in the logs folder, sorted.
    static QStringList logsFolderNames()
    {
        // A folder that does not exist gives an empty list, the same as an empty one.
        QStringList names = QDir(logsFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    static QStringList linesOf(const QByteArray &text)
    {
        // Empty lines are dropped, so "a\n\nb\n" gives two lines; a test cannot notice a stray
        // blank line this way.
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QVariantList plistArray(const QString &path)
    {
        // A file that cannot be read and a stored empty array both give an empty list.
        return platform::PropertyList::readFile(path).value_or(QVariant()).toList();
    }

    // Stores an explicit yes or no. SetUp removes the key, so a test that does not call this
    // starts with the question unanswered.
    void consent(bool yes) { defaults().setBoolForKey(yes, QStringLiteral("FRAutomaticallySendUsageDataToOrvello")); }

    static QString uploadFolderPath()
    {
        return QStringLiteral("/feedback/") + platform::SystemInfo::platformUUID() + QLatin1Char('/');
    }

    FakeStatisticsServer server;
    platform::ScriptedPrompter prompter;

private:
    // Atomic so that the clock can be read from another thread while the test moves it.
    std::atomic<qint64> m_nowMSecs{0};
};

} // namespace statstest
