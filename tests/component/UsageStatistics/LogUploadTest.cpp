// Day archives on their way to the statistics service: the PUT uploads, when
// they happen, what a failed one leaves, purging, the feedback action and the
// consent question.

#include "component/UsageStatistics/StatisticsFixture.h"

#include "platform/Localization.h"
#include "support/CaseName.h"

#include <QSignalSpy>

using namespace statstest;

namespace {

// Tests place .gz archives in the logs folder, or let FRLog close a day file into one, and follow
// them through PUT requests to the fake server. Uploads begin in the set-up of a new log, in
// checkReportFeedback(), in timerAction() after long idleness and in sendReport(); the last one
// needs no consent. An answer arrives through archiveUploadAnswered, after which the tests check
// the files left, getgzLogFiles() and the FRLastLogSubmitOn date. Since set-up acts at once,
// consent, clock, archives and queued answers are prepared before the log whose set-up should see
// them. The later suites cover when set-up asks for consent.
class LogUploadTest : public StatisticsTest
{
protected:
    // An archive waiting in the logs folder, modified ageSeconds before "now".
    QString seedArchive(const QString &day, const QByteArray &text, qint64 ageSeconds = 3600)
    {
        QDir().mkpath(logsFolder());
        const QString path = logsFile(day + QStringLiteral(".gz"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*NSDataGzip::gzipDeflate(text));
        file.flush(); // a later write would move the modification time again
        // Age is taken from the modification time and not from the name, so 20200101.gz counts as
        // one hour old by default. The file must still be open for setFileTime() to work.
        EXPECT_TRUE(file.setFileTime(currentTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        file.close();
        return path;
    }

    // Waits until n archive answers have arrived.
    static bool waitForAnswers(QSignalSpy &spy, int n)
    {
        // The count runs over the spy's whole life: a test that has waited for 3 answers waits for
        // 4 to get one more.
        return testsupport::waitFor([&] { return spy.count() >= n; });
    }

    // Sorted, so a comparison does not depend on the order in which the uploads arrived. It also
    // checks that each request was a PUT.
    QStringList putPaths() const
    {
        QStringList paths;
        for (const ReceivedRequest &request : server.received()) {
            EXPECT_EQ(request.method, QHttpServerRequest::Method::Put);
            paths << request.path;
        }
        paths.sort();
        return paths;
    }
};

TEST_F(LogUploadTest, DayChangeWithConsentPutsTheArchive)
{
    // Fixed hours on two neighbouring dates make the day change independent of the time at which
    // the test runs.
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(10, 0));
    setNow(yesterday);
    {
        // The inner scope ends this log before the next is created, as when the program is closed
        // and started again the following day.
        FRLog log;
        log.logTagSubTagDataActionNumberType(QStringLiteral("MENU_EVENT"), {}, {}, {}, {}, 0);
        log.logTagSubTagDataActionNumberType(QStringLiteral("COUNT"), {}, {}, {}, 4, 1);
        log.save();
    }
    // Has to be read now: the set-up of the second log turns this file into an archive, which is
    // removed after the upload.
    const QByteArray dayLines = testsupport::readFile(logsFile(dayText(yesterday) + QStringLiteral(".log")));
    consent(true);
    setNow(QDateTime(QDate::currentDate(), QTime(9, 0)));

    // Queued before the log exists, because its constructor already starts the upload.
    server.queue(200);
    FRLog log; // set-up closes yesterday and finds the upload due
    // Connecting after the constructor is early enough, since the answer is handled in the event
    // loop, which runs during the wait.
    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    ASSERT_TRUE(waitForAnswers(answers, 1));

    ASSERT_EQ(server.received().size(), 1);
    const ReceivedRequest &put = server.received().first();
    EXPECT_EQ(put.method, QHttpServerRequest::Method::Put);
    EXPECT_EQ(put.path, uploadFolderPath() + dayText(yesterday) + QStringLiteral(".gz"));
    // Closing the day adds a line for COUNT with its number 4. It is stamped with the moment of
    // closing, today at 9:00, and not with yesterday's time of logging.
    const QString closed = QString::number(currentTime().toSecsSinceEpoch());
    EXPECT_EQ(gunzip(put.body), dayLines + "com.orvello.tandemo,COUNT,,,,0,4," + closed.toUtf8() + ",0\n");

    // Both the uploaded archive and yesterday's plain file are gone; just the day file of the new
    // log remains.
    EXPECT_EQ(logsFolderNames(), QStringList{dayText(currentTime()) + QStringLiteral(".log")});
    EXPECT_TRUE(log.getgzLogFiles().isEmpty());
    EXPECT_EQ(defaults().dateForKey(QStringLiteral("FRLastLogSubmitOn")), currentTime());
}

TEST_F(LogUploadTest, OnlyA2xxAnswerCountsAsUploaded)
{
    // One status each from the 5xx, 4xx and 3xx ranges. Unlike the event list, an archive is kept
    // on a 404 as well.
    for (const int status : {500, 404, 301}) {
        defaults().removeObjectForKey(QStringLiteral("FRLastLogSubmitOn"));
        const QString archive = seedArchive(QStringLiteral("20200101"), "line\n");
        consent(true);
        server.queue(status);
        FRLog log;
        QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
        ASSERT_TRUE(waitForAnswers(answers, 1));
        // The second argument of this signal tells success or failure; in eventUploadAnswered that
        // place holds the HTTP status.
        EXPECT_FALSE(answers.first().at(1).toBool());
        EXPECT_TRUE(QFileInfo::exists(archive)) << status;
        EXPECT_EQ(log.getgzLogFiles(), QStringList{archive}) << status;
        EXPECT_FALSE(defaults().containsKey(QStringLiteral("FRLastLogSubmitOn"))) << status;
    }
}

TEST_F(LogUploadTest, FailedUploadIsRetriedByTheNextPassAlone)
{
    const QStringList archives{seedArchive(QStringLiteral("20200101"), "a\n"),
                               seedArchive(QStringLiteral("20200102"), "b\n"),
                               seedArchive(QStringLiteral("20200103"), "c\n")};
    // Answers for the first pass only. The fourth request, sent by the later check, gets the
    // server's default answer, which has to count as success.
    server.queue(200);
    server.queue(503);
    server.queue(200);
    consent(true);
    FRLog log;
    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    ASSERT_TRUE(waitForAnswers(answers, 3));
    EXPECT_EQ(server.received().size(), 3);
    // Which archive receives the 503 depends on the order of arrival, so the one left over is
    // looked up on disk.
    QStringList left;
    for (const QString &archive : archives)
        if (QFileInfo::exists(archive))
            left << archive;
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(log.getgzLogFiles(), left);
    // One failure in the pass is enough to leave the date unset, and that keeps the upload due.
    EXPECT_FALSE(defaults().containsKey(QStringLiteral("FRLastLogSubmitOn")));

    log.checkReportFeedback(); // the next check finds the upload still due
    ASSERT_TRUE(waitForAnswers(answers, 4));
    ASSERT_EQ(server.received().size(), 4);
    EXPECT_EQ(server.received().last().path, uploadFolderPath() + QFileInfo(left.first()).fileName());
    EXPECT_FALSE(QFileInfo::exists(left.first()));
    // The date is stored once the remaining archive has gone through.
    EXPECT_EQ(defaults().dateForKey(QStringLiteral("FRLastLogSubmitOn")), currentTime());
}

TEST_F(LogUploadTest, TransportErrorKeepsTheArchive)
{
    // A port that was free a moment ago and is closed again refuses the connection.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QStringLiteral("http://127.0.0.1:%1/f/").arg(port));
    const QString archive = seedArchive(QStringLiteral("20200101"), "line\n");
    consent(true);
    FRLog log;
    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    // A refused connection is reported through the signal too, so the wait ends here without any
    // HTTP answer.
    ASSERT_TRUE(waitForAnswers(answers, 1));
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_EQ(log.getgzLogFiles(), QStringList{archive});
    EXPECT_FALSE(defaults().containsKey(QStringLiteral("FRLastLogSubmitOn")));
}

// One check with an archive waiting: the state of consent and of the last upload, and whether a
// PUT must follow.
struct DueCase
{
    const char *name;
    bool consented;
    QVariant lastSubmitAgo; // seconds; invalid: never; a text is stored as it is
    bool uploads;
};

void PrintTo(const DueCase &c, std::ostream *os)
{
    *os << c.name;
}

class UploadDueTest : public LogUploadTest, public ::testing::WithParamInterface<DueCase>
{
};

TEST_P(UploadDueTest, UploadsAtMostOnceADayWithConsent)
{
    const DueCase &c = GetParam();
    seedArchive(QStringLiteral("20200101"), "line\n");
    consent(false);
    FRLog log; // no consent yet: the set-up uploads nothing
    // Set after the set-up, so the upload counted below can come only from checkReportFeedback().
    consent(c.consented);
    // A text needs its own branch: toLongLong() turns "yesterday" into 0, which would store the
    // current time and hide the case of a value that is no date.
    if (c.lastSubmitAgo.typeId() == QMetaType::QString)
        defaults().setObjectForKey(c.lastSubmitAgo, QStringLiteral("FRLastLogSubmitOn"));
    else if (c.lastSubmitAgo.isValid())
        defaults().setObjectForKey(currentTime().addSecs(-c.lastSubmitAgo.toLongLong()),
                                   QStringLiteral("FRLastLogSubmitOn"));
    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    log.checkReportFeedback();
    if (c.uploads) {
        ASSERT_TRUE(waitForAnswers(answers, 1));
        EXPECT_EQ(server.received().size(), 1);
    } else {
        // Without an upload there is no signal to wait for, so pending events are run once before
        // the server is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(server.received().isEmpty());
        EXPECT_EQ(answers.count(), 0);
    }
}

// An upload is due when more than a day has passed: 86400 seconds is too early, 86401 is enough. A
// stored value that is not a date is treated like no upload at all.
INSTANTIATE_TEST_SUITE_P(Checks, UploadDueTest,
                         ::testing::Values(DueCase{"NoConsent", false, {}, false},
                                           DueCase{"NeverUploaded", true, {}, true},
                                           DueCase{"UploadedExactlyADayAgo", true, 86400, false},
                                           DueCase{"UploadedJustOverADayAgo", true, 86401, true},
                                           DueCase{"NotADate", true, QStringLiteral("yesterday"), true}),
                         testsupport::CaseName());

TEST_F(LogUploadTest, LongIdlenessMakesTheTickCheck)
{
    seedArchive(QStringLiteral("20200101"), "line\n");
    FRLog log;
    // Given after the set-up, which would otherwise upload the archive itself and leave nothing
    // for the tick.
    consent(true);
    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    // This report and the four from the loop make five, which is not yet enough for the tick to
    // check.
    log.timerBeginsIdling(nullptr);
    for (int i = 0; i < 4; ++i)
        log.timerContinuesIdling(nullptr);
    log.timerAction();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.received().isEmpty()) << "five idle reports";

    // The sixth report passes the limit. Reports just raise the count; the upload itself starts in
    // timerAction().
    log.timerContinuesIdling(nullptr);
    log.timerAction();
    ASSERT_TRUE(waitForAnswers(answers, 1));
    EXPECT_EQ(server.received().size(), 1);

    // The end of idleness sets the count back to zero, so the next idle period starts counting
    // afresh.
    log.timerFinishedIdling(nullptr);
    EXPECT_EQ(log.idleReportCount(), 0u);
}

TEST_F(LogUploadTest, ArchivesOlderThanAWeekAreLeftOutAndPurged)
{
    // 604800 seconds is exactly seven days and still within the limit; the archive one second
    // older is out.
    const QString week = seedArchive(QStringLiteral("20200101"), "a\n", 604800);
    const QString older = seedArchive(QStringLiteral("20200102"), "b\n", 604801);
    QDir().mkpath(logsFolder());
    // Shares the folder and the .log ending but is not named after a day; the purge must leave it
    // alone.
    QFile unrelated(logsFile(QStringLiteral("Tandemo.log")));
    ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();
    FRLog log;
    // Listing already skips the old archive; after the save() below its file has to be gone too.
    EXPECT_EQ(log.getgzLogFiles(), QStringList{week});
    log.save();
    EXPECT_TRUE(QFileInfo::exists(week));
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(unrelated.fileName()));
}

TEST_F(LogUploadTest, FeedbackActionUploadsEverythingWithoutConsent)
{
    const QString waiting = seedArchive(QStringLiteral("20200101"), "earlier\n");
    consent(false);
    FRLog log;
    EXPECT_EQ(log.getgzLogFiles(), QStringList{waiting});
    log.logTagSubTagDataActionNumberType(QStringLiteral("FEEDBACK"), {}, {}, {}, {}, 0);
    log.logTagSubTagDataActionNumberType(QStringLiteral("TOTAL"), {}, {}, {}, 2, 1);
    // Creating the log and writing lines sends nothing without consent, so the requests below come
    // from sendReport().
    ASSERT_TRUE(server.received().isEmpty());

    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    log.sendReport();
    // Two answers are expected, one for the waiting archive and one for today's file, which
    // sendReport() closes into an archive first.
    ASSERT_TRUE(waitForAnswers(answers, 2));
    const QString today = dayText(currentTime());
    EXPECT_EQ(putPaths(), (QStringList{uploadFolderPath() + QStringLiteral("20200101.gz"),
                                       uploadFolderPath() + today + QStringLiteral(".gz")}));
    // The arrival order is not fixed, so today's request is picked by its path.
    for (const ReceivedRequest &request : server.received()) {
        if (!request.path.endsWith(today + QStringLiteral(".gz")))
            continue;
        const QStringList lines = linesOf(gunzip(request.body));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].contains(QStringLiteral(",SystemProfile,")));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("com.orvello.tandemo,FEEDBACK,")));
        // The number 2 logged under TOTAL appears as a line at the end of the closed day, behind
        // the ordinary lines.
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("com.orvello.tandemo,TOTAL,,,,0,2,")));
    }
    EXPECT_FALSE(QFileInfo::exists(waiting));
    // The day file is open again and starts anew with the system profile.
    EXPECT_EQ(logsFolderNames(), QStringList{today + QStringLiteral(".log")});
    log.save();
    // The new file holds the profile line alone. If FEEDBACK were still in it, the next upload
    // would send that line a second time.
    const QStringList reopened = linesOf(testsupport::readFile(logsFile(today + QStringLiteral(".log"))));
    ASSERT_EQ(reopened.size(), 1);
    EXPECT_TRUE(reopened[0].contains(QStringLiteral(",SystemProfile,")));
}

TEST_F(LogUploadTest, FeedbackActionAfterAFailedOneKeepsBothDays)
{
    consent(false);
    FRLog log;
    log.logTagSubTagDataActionNumberType(QStringLiteral("FIRST"), {}, {}, {}, {}, 0);
    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    // The failure leaves today's archive in the folder, so the second sendReport() has to close a
    // further part of the same day.
    server.queue(500);
    log.sendReport();
    ASSERT_TRUE(waitForAnswers(answers, 1));
    log.logTagSubTagDataActionNumberType(QStringLiteral("SECOND"), {}, {}, {}, {}, 0);
    server.queue(200);
    log.sendReport();
    // The spy has already counted the failed upload, so the second answer makes two.
    ASSERT_TRUE(waitForAnswers(answers, 2));
    const QStringList lines = linesOf(gunzip(server.received().last().body));
    // The second part is added to the archive that was kept. The lines are profile, FIRST,
    // profile, SECOND, because a reopened day file begins with the profile again.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("com.orvello.tandemo,FIRST,")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("com.orvello.tandemo,SECOND,")));
}

TEST_F(LogUploadTest, LinesWrittenWhileTheDaysArchiveUploadsReachTheServiceOnce)
{
    consent(false);
    FRLog log;
    log.logTagSubTagDataActionNumberType(QStringLiteral("FIRST"), {}, {}, {}, {}, 0);
    QSignalSpy answers(&log, &FRLog::archiveUploadAnswered);
    // The held request stays unanswered until releaseHeld(), which keeps the upload under way
    // while the next lines are written.
    server.holdNext();
    log.sendReport();
    // The second report must not start before the first request has reached the server, or the two
    // would not overlap.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));

    // The feedback command runs again while today's archive is on its way.
    log.logTagSubTagDataActionNumberType(QStringLiteral("SECOND"), {}, {}, {}, {}, 0);
    // Both parts belong to the same day and so to the same archive name. Removing the archive on
    // the first answer could lose SECOND, and sending everything again would deliver FIRST twice.
    log.sendReport();
    server.releaseHeld(200);
    // One answer does not show that SECOND has been sent as well, so the wait also needs the list
    // of waiting archives to be empty.
    ASSERT_TRUE(testsupport::waitFor([&] { return answers.count() >= 1 && log.getgzLogFiles().isEmpty(); }));

    // Counts lines over the bodies of all requests by their second comma-separated field:
    // "com.orvello.tandemo,FIRST,..." counts under FIRST.
    QMap<QString, int> seen;
    for (const ReceivedRequest &request : server.received())
        for (const QString &line : linesOf(gunzip(request.body)))
            ++seen[line.section(QLatin1Char(','), 1, 1)];
    EXPECT_EQ(seen.value(QStringLiteral("FIRST")), 1);
    EXPECT_EQ(seen.value(QStringLiteral("SECOND")), 1);
    EXPECT_EQ(logsFolderNames(), QStringList{dayText(currentTime()) + QStringLiteral(".log")});
}

class ConsentAnswerTest : public LogUploadTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ConsentAnswerTest, IsAskedOnceAndStored)
{
    const int button = GetParam();
    // One second more than two days after launch, the earliest moment at which the question may be
    // asked. The archive seeded next is needed as well.
    defaults().setObjectForKey(currentTime().addSecs(-172801), QStringLiteral("FRLaunchDate"));
    seedArchive(QStringLiteral("20200101"), "line\n");
    // Queued before the log is created, since the question is asked during its set-up.
    prompter.queueAlertAnswer(button);
    {
        FRLog log;
    }
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    const platform::AlertRequest asked = prompter.askedAlerts().first();
    EXPECT_EQ(asked.style, QStringLiteral("informational"));
    EXPECT_EQ(asked.title, platform::L(QStringLiteral("FR_Join_UX_Program")));
    EXPECT_EQ(asked.informative, platform::L(QStringLiteral("FR_Do_you_want_to_join_our_ux_program")));
    EXPECT_EQ(asked.buttons,
              (QStringList{platform::L(QStringLiteral("FR_Yes")), platform::L(QStringLiteral("FR_No"))}));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("FRDidAskUXProgram")));
    // The parameter is an index into the buttons checked above, so 0 is the yes button and 1 the
    // no button.
    EXPECT_EQ(defaults().boolForKey(QStringLiteral("FRAutomaticallySendUsageDataToOrvello")), button == 0);

    // Never again, whatever the answer was.
    defaults().setBoolForKey(false, QStringLiteral("FRAutomaticallySendUsageDataToOrvello"));
    // After a yes, consent alone would keep the question away. With consent reset to false, the
    // stored FRDidAskUXProgram flag is what has to prevent it.
    FRLog again;
    EXPECT_EQ(prompter.askedAlerts().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ConsentAnswerTest, ::testing::Values(0, 1), testsupport::CaseName());

// Each case breaks one of the conditions for asking and leaves the others fulfilled, so a question
// that does appear points to the condition that was ignored.
struct NotAskedCase
{
    const char *name;
    qint64 sinceLaunch;
    bool archiveWaits;
    bool everUploaded;
    bool consented;
};

void PrintTo(const NotAskedCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConsentNotAskedTest : public LogUploadTest, public ::testing::WithParamInterface<NotAskedCase>
{
};

TEST_P(ConsentNotAskedTest, StaysQuiet)
{
    const NotAskedCase &c = GetParam();
    // sinceLaunch is in seconds, counted back from the test clock.
    defaults().setObjectForKey(currentTime().addSecs(-c.sinceLaunch), QStringLiteral("FRLaunchDate"));
    if (c.archiveWaits)
        seedArchive(QStringLiteral("20200101"), "line\n");
    if (c.everUploaded)
        defaults().setObjectForKey(currentTime(), QStringLiteral("FRLastLogSubmitOn"));
    consent(c.consented);
    FRLog log;
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    // The flag stays unset when nothing was asked, so the question can still come once the
    // conditions are met.
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("FRDidAskUXProgram")));
}

// Asking needs a waiting archive, more than 172800 seconds since launch, no earlier upload and no
// consent yet. The 400000 used in three cases is well past two days, so the launch date is not
// what keeps those quiet.
INSTANTIATE_TEST_SUITE_P(Cases, ConsentNotAskedTest,
                         ::testing::Values(NotAskedCase{"NoArchiveWaits", 400000, false, false, false},
                                           NotAskedCase{"ExactlyTwoDaysAfterLaunch", 172800, true, false, false},
                                           NotAskedCase{"AnUploadCompletedBefore", 400000, true, true, false},
                                           NotAskedCase{"AlreadyConsented", 400000, true, false, true}),
                         testsupport::CaseName());

TEST_F(LogUploadTest, FirstSetUpRemembersTheLaunchDate)
{
    {
        FRLog log;
    }
    EXPECT_EQ(defaults().dateForKey(QStringLiteral("FRLaunchDate")), currentTime());
    const QDateTime first = currentTime();
    // Moves the clock so that a date written again by the second set-up would differ from the
    // first.
    advance(3600);
    FRLog later;
    // The stored date must stay as it was, because the two-day wait before the consent question is
    // measured from it.
    EXPECT_EQ(defaults().dateForKey(QStringLiteral("FRLaunchDate")), first);
}

} // namespace
