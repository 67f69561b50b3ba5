// Event records: what a record holds, the list file and its limits, and the
// gzip JSON upload with the service's answers.

#include "component/UsageStatistics/StatisticsFixture.h"

#include "UsageStatistics/SystemProfile.h"
#include "platform/AppInfo.h"
#include "support/CaseName.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QSignalSpy>

using namespace statstest;

namespace {

// Each test builds an FRLog against the fixture's fake server, logs or seeds records, and then
// checks the list file, the requests received and the FRLastEventSubmitOn setting. Records reach
// events.plist through a background queue, so the tests read that list with events() or
// eventsFileExists(), which wait for the queue first. Uploads are asynchronous as well: a spy on
// eventUploadAnswered has to be in place before the test waits for the answer. The clock is moved
// with advance(), which makes record timestamps and the day and five-minute limits exact to the
// second. The parameterised suites for service answers and upload gates derive from this class to
// reuse its helpers.
class EventRecordsTest : public StatisticsTest
{
protected:
    // A list of numbered records as if stored earlier.
    static void seedEvents(int count)
    {
        // The id carries the position: seedEvents(499) writes SEED0 to SEED498, so the first id
        // left in a trimmed list tells how many old records were dropped.
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list.append(QVariantMap{{QStringLiteral("event_id"), QStringLiteral("SEED%1").arg(i)},
                                    {QStringLiteral("timestamp"), qint64(i)}});
        // Tests seed before they create an FRLog, so the folder cannot be left to the log to
        // create.
        QDir().mkpath(logsFolder());
        // A failing ASSERT leaves only this helper; the calling test runs on with no seeded list.
        ASSERT_TRUE(platform::PropertyList::writeFile(list, logsFile(QStringLiteral("events.plist"))));
    }

    // The list as the file holds it once the log's background write has run.
    static QVariantList events(FRLog &log)
    {
        // Reading straight away could find the file absent or still without the latest records.
        log.waitForEventListWrites();
        return plistArray(logsFile(QStringLiteral("events.plist")));
    }
    // Waits like events(), so a missing file means that the list was dropped and not that its
    // write is still pending.
    static bool eventsFileExists(FRLog &log)
    {
        log.waitForEventListWrites();
        return QFileInfo::exists(logsFile(QStringLiteral("events.plist")));
    }

    // Keeps the order of the list, and a record without an id yields an empty string, so positions
    // and counts match the stored records.
    static QStringList eventIds(const QVariantList &records)
    {
        QStringList ids;
        for (const QVariant &record : records)
            ids << record.toMap().value(QStringLiteral("event_id")).toString();
        return ids;
    }

    // Logs n events one second apart and answers their timestamps.
    QList<qint64> logEvents(FRLog &log, int n, const QString &prefix = QStringLiteral("E"))
    {
        // The clock moves before each record, so neighbouring stamps differ by 1000 ms and a
        // timestamp names exactly one record of the call. Numbering starts at 0 in each call; two
        // calls with the same prefix produce the same ids.
        QList<qint64> stamps;
        for (int i = 0; i < n; ++i) {
            advance(1);
            // Read before logging; the test clock stands still between advance() calls, so this
            // equals the timestamp in the record.
            stamps << currentTime().toMSecsSinceEpoch();
            log.logEventEventData(prefix + QString::number(i), {{QStringLiteral("i"), i}});
        }
        return stamps;
    }

    // Sends the event list and waits for the answer.
    static bool sendAndWait(FRLog &log)
    {
        // The spy has to be connected before the send, because a signal emitted earlier would not
        // be counted and the wait would run out.
        QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
        log.sendAppEvents();
        return testsupport::waitFor([&] { return answered.count() > 0; });
    }
};

TEST_F(EventRecordsTest, RecordCarriesTheUserTheMachineAndTheApplication)
{
    FRLog log;
    log.logEventEventData(QStringLiteral("A400002"), {{QStringLiteral("page"), QStringLiteral("photos")}});
    log.logEventEventData(QStringLiteral("A400003"));
    const QVariantList records = events(log);
    ASSERT_EQ(records.size(), 2);
    // The size was asserted above, since indexing a shorter list would be out of range.
    const QVariantMap record = records[0].toMap();

    const QString uuid = platform::SystemInfo::platformUUID();
    // With an empty machine id the hash would cover the salt alone, and the comparison below would
    // say nothing about the machine.
    ASSERT_FALSE(uuid.isEmpty()) << "this machine has no machine id";
    // The expected id is worked out here independently of FRLog: MD5 over the UTF-8 bytes of
    // machine id plus salt, written as 32 lower-case hex digits.
    const QString uid = QString::fromLatin1(
        QCryptographicHash::hash((uuid + QStringLiteral("_bramo_at_quiet_frost")).toUtf8(), QCryptographicHash::Md5)
            .toHex());
    EXPECT_EQ(record.value(QStringLiteral("uid")).toString(), uid);
    EXPECT_EQ(record.value(QStringLiteral("event_id")).toString(), QStringLiteral("A400002"));
    EXPECT_EQ(record.value(QStringLiteral("event_data")).toMap(),
              (QVariantMap{{QStringLiteral("page"), QStringLiteral("photos")}}));
    EXPECT_EQ(record.value(QStringLiteral("timestamp")).toLongLong(), currentTime().toMSecsSinceEpoch());
    EXPECT_EQ(record.value(QStringLiteral("platform")).toInt(), 4);
    EXPECT_EQ(record.value(QStringLiteral("channel")).toString(), QStringLiteral("00000"));
    // The type is checked separately because toMap() also gives an empty map for a missing key;
    // the emptiness check alone would pass without the field.
    EXPECT_EQ(record.value(QStringLiteral("device_id")).typeId(), QMetaType::QVariantMap);
    EXPECT_TRUE(record.value(QStringLiteral("device_id")).toMap().isEmpty());
    // Both version values are joined as short(bundle): 2.1 and 345 would give "2.1(345)".
    EXPECT_EQ(record.value(QStringLiteral("app_version")).toString(),
              QStringLiteral("%1(%2)").arg(
                  platform::AppInfo::infoValue(QStringLiteral("CFBundleShortVersionString")).toString(),
                  platform::AppInfo::infoValue(QStringLiteral("CFBundleVersion")).toString()));
    EXPECT_EQ(record.value(QStringLiteral("rom_version")).toString(), SystemProfile::osversion());
    // On a machine whose model cannot be determined, the expected value is an empty string.
    EXPECT_EQ(record.value(QStringLiteral("hardware_version")).toString(),
              SystemProfile::machinemodel().value_or(QString()));

    // Without data the record still carries an empty dictionary.
    const QVariant noData = records[1].toMap().value(QStringLiteral("event_data"));
    EXPECT_EQ(noData.typeId(), QMetaType::QVariantMap);
    EXPECT_TRUE(noData.toMap().isEmpty());
}

TEST_F(EventRecordsTest, SaltOfTheUserIdIsASetting)
{
    // Computes the id expected for a given salt, so each step below proves which source supplied
    // the salt and not merely that the id changed.
    const auto uidWith = [](const QString &salt) {
        return QString::fromLatin1(
            QCryptographicHash::hash((platform::SystemInfo::platformUUID() + salt).toUtf8(), QCryptographicHash::Md5)
                .toHex());
    };
    // The salt the application ships in its information file.
    EXPECT_EQ(FRLog::uidForAppConfig(), uidWith(QStringLiteral("_bramo_at_quiet_frost")));
    // No user setting exists yet, so this step shows the information file's value being used.
    FRLog::setInfoValueOverride(QStringLiteral("FRUserIdSalt"), QStringLiteral("shipped salt"));
    EXPECT_EQ(FRLog::uidForAppConfig(), uidWith(QStringLiteral("shipped salt")));
    // The user's setting wins over the information file.
    defaults().setObjectForKey(QStringLiteral("another salt"), QStringLiteral("FRUserIdSalt"));
    // The override from the step before is still in place. Both sources now offer a salt, which
    // makes this a test of their precedence.
    EXPECT_EQ(FRLog::uidForAppConfig(), uidWith(QStringLiteral("another salt")));
    // The override is set through a static function, so no FRLog going out of scope would undo it;
    // an empty variant takes its place.
    FRLog::setInfoValueOverride(QStringLiteral("FRUserIdSalt"), {});
}

TEST_F(EventRecordsTest, ChannelFollowsTheSandboxVariable)
{
    struct Case
    {
        bool sandboxed;
        QString channel;
    };
    // The environment belongs to the whole process, so each case sets or clears the variable
    // itself instead of relying on what the test run inherited.
    for (const Case &c : {Case{true, QStringLiteral("00998")}, Case{false, QStringLiteral("00000")}}) {
        if (c.sandboxed)
            qputenv("APP_SANDBOX_CONTAINER_ID", "com.orvello.tandemo");
        else
            qunsetenv("APP_SANDBOX_CONTAINER_ID");
        // Without this the second round would append to the first round's list, and value(0) below
        // would still return the record with channel 00998.
        QFile::remove(logsFile(QStringLiteral("events.plist")));
        FRLog log;
        log.logEventEventData(QStringLiteral("A400001"));
        // value(0) gives an invalid variant for an empty list, so a record that was not stored
        // fails the comparison instead of reading out of range.
        EXPECT_EQ(events(log).value(0).toMap().value(QStringLiteral("channel")).toString(), c.channel);
    }
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
}

TEST_F(EventRecordsTest, ListKeepsTheNewest500)
{
    // 499 seeded records and 2 new ones make 501, one above the limit. SEED0 is dropped, leaving
    // SEED1 to SEED498 followed by E0 and E1.
    seedEvents(499);
    FRLog log;
    // There is no wait for the seeded list here: records logged before it has been read must still
    // end up behind it.
    logEvents(log, 2);
    const QVariantList records = events(log);
    ASSERT_EQ(records.size(), 500);
    EXPECT_EQ(eventIds(records).first(), QStringLiteral("SEED1"));
    EXPECT_EQ(eventIds(records).last(), QStringLiteral("E1"));
}

TEST_F(EventRecordsTest, ReadyFlagAndDayGateFollowTheListSize)
{
    // The flag needs more than 200 records: 199 plus 1 is not enough, the next one is.
    seedEvents(199);
    FRLog log;
    // The list on disk is read on the log's queue; the flag follows each
    // record at once only after that read.
    log.waitForEventListWrites();
    logEvents(log, 1);
    EXPECT_FALSE(log.appEventFileIsReadyToBeSent()) << "200 records";
    logEvents(log, 1);
    EXPECT_TRUE(log.appEventFileIsReadyToBeSent()) << "201 records";

    log.waitForEventListWrites(); // the list is replaced from outside, as another program would
    // A write still pending at this point would overwrite the new seed. The log must then count
    // from the replaced file: with its earlier 201 records, two more would make 203, far below the
    // size tested here.
    seedEvents(449);
    // A submit date of now closes the gate for a day, so its removal below is what allows the next
    // upload early.
    defaults().setObjectForKey(currentTime(), QStringLiteral("FRLastEventSubmitOn"));
    logEvents(log, 1);
    EXPECT_TRUE(defaults().containsKey(QStringLiteral("FRLastEventSubmitOn"))) << "450 records";
    logEvents(log, 1);
    // Above 450 records the date is removed, and a list without a submit date may be sent without
    // waiting for the day to pass.
    EXPECT_FALSE(defaults().containsKey(QStringLiteral("FRLastEventSubmitOn"))) << "451 records";
}

TEST_F(EventRecordsTest, PostsTheListAsGzipJson)
{
    consent(true);
    FRLog log;
    logEvents(log, 3);
    // Read before the upload, because this is the state the request has to carry.
    const QVariantList stored = events(log);
    // An answer with code 1 leaves the list in place.
    server.queue(200, R"({"code":1})");
    ASSERT_TRUE(sendAndWait(log));

    ASSERT_EQ(server.received().size(), 1);
    const ReceivedRequest &request = server.received().first();
    EXPECT_EQ(request.method, QHttpServerRequest::Method::Post);
    EXPECT_EQ(request.path, QStringLiteral("/apptracker"));
    EXPECT_EQ(request.headers.value("content-encoding"), QByteArray("gzip"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
    // A gzip stream begins with these two bytes. Checking them shows that the body is really
    // compressed and not just labelled so in the header.
    ASSERT_TRUE(request.body.startsWith("\x1f\x8b"));
    const QJsonDocument posted = QJsonDocument::fromJson(gunzip(request.body));
    ASSERT_TRUE(posted.isArray());
    EXPECT_EQ(posted.array().toVariantList().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVariantMap sent = posted.array().at(i).toObject().toVariantMap();
        const QVariantMap kept = stored.at(i).toMap();
        EXPECT_EQ(sent.value(QStringLiteral("event_id")), kept.value(QStringLiteral("event_id")));
        // A number parsed from JSON can have another variant type than one read from a property
        // list, so both sides are converted before they are compared.
        EXPECT_EQ(sent.value(QStringLiteral("timestamp")).toLongLong(),
                  kept.value(QStringLiteral("timestamp")).toLongLong());
        EXPECT_EQ(sent.value(QStringLiteral("uid")), kept.value(QStringLiteral("uid")));
    }
}

// One answer of the service and its effect on a list that holds E0, E1 and E2, with no submit date
// set beforehand.
struct AnswerCase
{
    const char *name;
    int status;
    QByteArray body;         // "{T1}" stands for the timestamp of the second record
    QStringList expectedIds; // what stays in the list; empty: the file is gone
    bool daySet;             // FRLastEventSubmitOn is set
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of AnswerCase. It makes failures show the case name instead of raw bytes.
void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

// A class of its own keeps the TEST_P cases apart from the TEST_F suite while inheriting its
// helpers.
class EventAnswerTest : public EventRecordsTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(EventAnswerTest, ChangesTheListAsTheServiceAsks)
{
    const AnswerCase &c = GetParam();
    consent(true);
    FRLog log;
    const QList<qint64> stamps = logEvents(log, 3);
    QByteArray body = c.body;
    // The timestamps exist only once the records are logged, so the body is completed here.
    // stamps[1] belongs to E1; a body without the placeholder stays as it is.
    body.replace("{T1}", QByteArray::number(stamps[1]));
    server.queue(c.status, body);
    ASSERT_TRUE(sendAndWait(log));

    // A dropped list means that the file is removed, not that an empty list is left in it, hence
    // the check for existence.
    if (c.expectedIds.isEmpty())
        EXPECT_FALSE(eventsFileExists(log));
    else
        EXPECT_EQ(eventIds(events(log)), c.expectedIds);
    // A setting that is absent reads as an invalid date.
    EXPECT_EQ(defaults().dateForKey(QStringLiteral("FRLastEventSubmitOn")).isValid(), c.daySet);
}

// Has to match the default prefix and the count of three used by the test.
const QStringList AllThree{QStringLiteral("E0"), QStringLiteral("E1"), QStringLiteral("E2")};

// The status is decisive first: 404 drops the list, while 503 and 302 keep it and set no date, so
// a new attempt need not wait a day. With status 200 the date is set even when the list is kept.
// In OneToSendAgain the first entry's timestamp 1 matches no record and the second names E1, so E0
// and E2 go and E1 stays. Timestamp 42 matches no record either, so nothing is held back and the
// file goes.
INSTANTIATE_TEST_SUITE_P(
    Answers, EventAnswerTest,
    ::testing::Values(
        AnswerCase{"AcceptedAll", 200, R"({"code":0,"data":[]})", {}, true},
        AnswerCase{"AbsentCodeCountsAsAccepted", 200, R"({"data":[]})", {}, true},
        AnswerCase{"OneToSendAgain",
                   200,
                   R"({"code":0,"data":[{"code":200,"timestamp":1},{"code":500,"timestamp":{T1}}]})",
                   {QStringLiteral("E1")},
                   true},
        AnswerCase{
            "RetryOfAnUnknownRecordIsIgnored", 200, R"({"code":0,"data":[{"code":500,"timestamp":42}]})", {}, true},
        AnswerCase{"AnswerCode450DropsTheList", 200, R"({"code":450})", {}, true},
        AnswerCase{"AnswerCode1KeepsTheList", 200, R"({"code":1})", AllThree, true},
        AnswerCase{"BodyNotJsonKeepsTheList", 200, "<html>", AllThree, true},
        AnswerCase{"EmptyBodyKeepsTheList", 200, "", AllThree, true},
        AnswerCase{"Status404DropsTheList", 404, "", {}, true},
        AnswerCase{"Status503KeepsTheList", 503, "", AllThree, false},
        AnswerCase{"Status302KeepsTheList", 302, "", AllThree, false}),
    testsupport::CaseName());

TEST_F(EventRecordsTest, RecordsStoredDuringTheUploadAreKept)
{
    struct Case
    {
        int status;
        QByteArray body;
    };
    // Accepted and 404 are two ways to drop the list. Both must remove the records that were sent
    // and not simply delete the file.
    for (const Case &c : {Case{200, R"({"code":0,"data":[]})"}, Case{404, ""}}) {
        // The first round leaves LATE0 in the file and a submit date in the settings. The record
        // would spoil the second comparison and the date would block the second upload.
        QFile::remove(logsFile(QStringLiteral("events.plist")));
        defaults().removeObjectForKey(QStringLiteral("FRLastEventSubmitOn"));
        consent(true);
        FRLog log;
        logEvents(log, 2);
        server.queue(c.status, c.body);
        // sendAndWait() does not fit here, as a record has to be logged between the send and the
        // wait.
        QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
        log.sendAppEvents();
        logEvents(log, 1, QStringLiteral("LATE")); // before the answer can be handled
        ASSERT_TRUE(testsupport::waitFor([&] { return answered.count() > 0; }));
        // E0 and E1 were part of the request and are gone; LATE0 was logged after it and must
        // survive the answer.
        EXPECT_EQ(eventIds(events(log)), QStringList{QStringLiteral("LATE0")}) << c.status;
    }
}

TEST_F(EventRecordsTest, TransportErrorKeepsEverything)
{
    // Listening on port 0 lets the system choose a free port. Closing the server again leaves an
    // address where a connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"),
                                QStringLiteral("http://127.0.0.1:%1/apptracker").arg(port));
    consent(true);
    FRLog log;
    logEvents(log, 2);
    QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
    log.sendAppEvents();
    ASSERT_TRUE(testsupport::waitFor([&] { return answered.count() > 0; }));
    // The signal is emitted for a failed connection too; its second argument is 0 because no HTTP
    // status was received.
    EXPECT_EQ(answered.first().at(1).toInt(), 0);
    EXPECT_EQ(eventIds(events(log)), (QStringList{QStringLiteral("E0"), QStringLiteral("E1")}));
    // With no date stored, the next attempt is not held back for a day.
    EXPECT_FALSE(defaults().containsKey(QStringLiteral("FRLastEventSubmitOn")));
}

// The conditions checked before an upload starts, and whether a request is expected under them.
struct GateCase
{
    const char *name;
    bool consented;
    QVariant lastSubmitAgo; // seconds, or invalid for none
    QString apptracker;     // empty: the fake server
    bool sends;
};

void PrintTo(const GateCase &c, std::ostream *os)
{
    *os << c.name;
}

class EventGateTest : public EventRecordsTest, public ::testing::WithParamInterface<GateCase>
{
};

TEST_P(EventGateTest, SendsOnlyWithConsentOncePerDay)
{
    const GateCase &c = GetParam();
    consent(c.consented);
    // The seconds are counted back from the test clock, so 86400 puts the last upload exactly one
    // day ago.
    if (c.lastSubmitAgo.isValid())
        defaults().setObjectForKey(currentTime().addSecs(-c.lastSubmitAgo.toLongLong()),
                                   QStringLiteral("FRLastEventSubmitOn"));
    // The check is for null, not for empty: {} leaves the fixture's address in use, while an empty
    // but non-null text would be set as an override.
    if (!c.apptracker.isNull())
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), c.apptracker);
    FRLog log;
    logEvents(log, 1);
    server.queue(200, R"({"code":0})");
    if (c.sends) {
        ASSERT_TRUE(sendAndWait(log));
        EXPECT_EQ(server.received().size(), 1);
    } else {
        // A refused upload never starts a request.
        log.sendAppEvents();
        // A refused upload gives no answer to wait for, so pending events are run once before the
        // server is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(server.received().isEmpty());
        // Refusing must leave the record in the list for a later upload.
        EXPECT_EQ(events(log).size(), 1);
    }
}

// The gap has to be greater than a day: 86400 seconds is refused and 86401 is sent. In
// NoApptrackerUrl consent and day would both allow the upload, so the unusable address alone is
// what stops it.
INSTANTIATE_TEST_SUITE_P(Gates, EventGateTest,
                         ::testing::Values(GateCase{"NoConsent", false, {}, {}, false},
                                           GateCase{"NeverSent", true, {}, {}, true},
                                           GateCase{"SentExactlyADayAgo", true, 86400, {}, false},
                                           GateCase{"SentJustOverADayAgo", true, 86401, {}, true},
                                           GateCase{"NoApptrackerUrl", true, {}, QStringLiteral("abc"), false}),
                         testsupport::CaseName());

TEST_F(EventRecordsTest, TickSendsAReadyListEveryFiveMinutes)
{
    consent(true);
    // 200 seeded records plus the one logged below make 201, the smallest list that counts as
    // ready.
    seedEvents(200);
    FRLog log;
    log.waitForEventListWrites(); // the seeded list has been read
    logEvents(log, 1);
    ASSERT_TRUE(log.appEventFileIsReadyToBeSent());
    server.queue(200, R"({"code":0,"data":[]})");
    log.timerAction(); // the first tick starts the five minutes
    // Exactly 300 seconds after the first tick is still too early; the second added further down
    // makes it 301 and the list is sent.
    advance(300);
    log.timerAction();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.received().isEmpty()) << "exactly 300 s";

    QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
    advance(1);
    log.timerAction();
    ASSERT_TRUE(testsupport::waitFor([&] { return answered.count() > 0; }));
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_FALSE(eventsFileExists(log));
}

TEST_F(EventRecordsTest, AppInfoIsPostedAtOnceWithoutConsent)
{
    struct Case
    {
        int status;
        QByteArray body;
        bool called;
        bool fileKept;
    };
    // The callback runs only in the accepted case. A 404 drops the file without calling it, while
    // 503 and an answer with code 1 keep the file for another attempt.
    for (const Case &c : {Case{200, R"({"code":0,"data":[]})", true, false}, Case{404, "", false, false},
                          Case{503, "", false, true}, Case{200, R"({"code":1})", false, true}}) {
        // The third round keeps its record. Without the removal the fourth would post two records
        // and fail the size check below.
        QFile::remove(logsFile(QStringLiteral("apptrack.plist")));
        // The server collects requests across all rounds, so each round compares against the count
        // it started with.
        const int before = int(server.received().size());
        consent(false);
        FRLog log;
        server.queue(c.status, c.body);
        std::atomic<bool> called{false};
        // App info uploads report through the same signal as the event list.
        QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
        log.sendAppInfoSuccess([&called] { called = true; });
        ASSERT_TRUE(testsupport::waitFor([&] { return answered.count() > 0; }));
        EXPECT_EQ(called.load(), c.called) << c.status;
        EXPECT_EQ(QFileInfo::exists(logsFile(QStringLiteral("apptrack.plist"))), c.fileKept) << c.status;
        // Posting app info must not use up the event list's one upload per day.
        EXPECT_FALSE(defaults().containsKey(QStringLiteral("FRLastEventSubmitOn")));
        ASSERT_EQ(server.received().size(), before + 1);
        const QJsonArray posted = QJsonDocument::fromJson(gunzip(server.received().last().body)).array();
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted.at(0).toObject().value(QStringLiteral("event_id")).toString(), QStringLiteral("A400000"));
    }
}

TEST_F(EventRecordsTest, AppInfoListKeepsTheNewest200)
{
    // seedEvents() writes events.plist, so this separate list is built by hand. The record added
    // by sendAppInfoSuccess() makes 201, and OLD0 falls out.
    QVariantList list;
    for (int i = 0; i < 200; ++i)
        list.append(QVariantMap{{QStringLiteral("event_id"), QStringLiteral("OLD%1").arg(i)},
                                {QStringLiteral("timestamp"), qint64(i)}});
    QDir().mkpath(logsFolder());
    ASSERT_TRUE(platform::PropertyList::writeFile(list, logsFile(QStringLiteral("apptrack.plist"))));
    FRLog log;
    // A 503 keeps the file, so the trimmed list can still be read after the answer.
    server.queue(503);
    QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
    log.sendAppInfoSuccess({});
    ASSERT_TRUE(testsupport::waitFor([&] { return answered.count() > 0; }));
    const QStringList ids = eventIds(plistArray(logsFile(QStringLiteral("apptrack.plist"))));
    ASSERT_EQ(ids.size(), 200);
    EXPECT_EQ(ids.first(), QStringLiteral("OLD1"));
    EXPECT_EQ(ids.last(), QStringLiteral("A400000"));
    // The request holds the whole stored list and not just the new record, and it is already
    // trimmed to 200.
    EXPECT_EQ(QJsonDocument::fromJson(gunzip(server.received().last().body)).array().size(), 200);
}

} // namespace

namespace {

TEST_F(EventRecordsTest, ClassFormStoresOnTheSharedLog)
{
    FRLog::logEvent(QStringLiteral("A400001"));
    // The static form writes through the shared log, so it is that log's queue which has to be
    // waited for.
    const QVariantList records = events(*FRLog::sharedReporter());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toMap().value(QStringLiteral("event_id")).toString(), QStringLiteral("A400001"));
    EXPECT_EQ(records[0].toMap().value(QStringLiteral("event_data")).typeId(), QMetaType::QVariantMap);
}

TEST_F(EventRecordsTest, AppInfoIsStillPostedWhenTheSetUpStopped)
{
    // An empty feedback address stops the set-up, which leaves a log that does not record.
    FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QString());
    FRLog log;
    ASSERT_FALSE(log.isRecording());
    log.logEventEventData(QStringLiteral("A400001"));
    // The answer has no data array; code 0 alone is enough to count as accepted and run the
    // callback.
    server.queue(200, R"({"code":0})");
    bool called = false;
    QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
    log.sendAppInfoSuccess([&called] { called = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered.count() > 0; }));
    EXPECT_TRUE(called);
    // Neither the logged event nor the app info record may create the folder; in this state the
    // record is posted without being stored.
    EXPECT_FALSE(QFileInfo::exists(logsFolder()));
    const QJsonArray posted = QJsonDocument::fromJson(gunzip(server.received().last().body)).array();
    ASSERT_EQ(posted.size(), 1);
    const QJsonObject record = posted.at(0).toObject();
    EXPECT_EQ(record.value(QStringLiteral("event_id")).toString(), QStringLiteral("A400000"));
    // contains() is used because toString() would return an empty string both for an absent field
    // and for an empty one.
    EXPECT_FALSE(record.contains(QStringLiteral("rom_version")));
    EXPECT_FALSE(record.contains(QStringLiteral("hardware_version")));
}

} // namespace
