// Closing a day: what the logs folder holds after the day changes, and what
// the day archive says.

#include "component/UsageStatistics/StatisticsFixture.h"
#include "support/CaseName.h"

using namespace statstest;

namespace {

// Each test leaves the state of an earlier day, moves the fixture's clock to today and constructs
// a new FRLog, whose set-up closes that day. Closing starts from the path stored under
// FRCurrentLogFilePath: the day file and the totals of both tables go into a .gz archive, and a
// new day file is begun. Some tests let a real log produce the earlier day, others write the files
// and the stored path by hand to reach states a log would not leave. The clock must be moved
// before the new log is constructed.
const QString Package = QStringLiteral("com.orvello.tandemo");

class DayChangeTest : public StatisticsTest
{
protected:
    // The base set-up runs first, then the clock is put on the earlier day. From 9:30 to 8:15 the
    // next morning is less than 24 hours, so the change has to be noticed by the date and not by
    // elapsed time.
    void SetUp() override
    {
        StatisticsTest::SetUp();
        yesterday = QDateTime(QDate::currentDate().addDays(-1), QTime(9, 30));
        today = QDateTime(QDate::currentDate(), QTime(8, 15));
        setNow(yesterday);
    }

    // Returns a bare file name for comparing folder listings; logsFile() turns it into a path.
    QString yesterdayName(const QString &extension) const { return dayText(yesterday) + extension; }
    QString todayName(const QString &extension) const { return dayText(today) + extension; }

    QDateTime yesterday;
    QDateTime today;
};

// Follows a full day from its three files to one archive. The totals are 2 + 3 = 5 and -5 from the
// type 1 table, and 9 from the type 2 table, where it replaced 7.
TEST_F(DayChangeTest, ClosesTheEarlierDayIntoItsArchive)
{
    const QString yesterdaySecs = QString::number(yesterday.toSecsSinceEpoch());
    {
        FRLog log;
        log.logTagSubTagDataActionNumberType(QStringLiteral("MENU_EVENT"), QStringLiteral("OPEN"), {}, {}, {}, 0);
        log.logTagSubTagDataActionNumberType(QStringLiteral("BUTTON_EVENT"), {}, {}, {}, 2, 1);
        log.logTagSubTagDataActionNumberType(QStringLiteral("BUTTON_EVENT"), {}, {}, {}, 3, 1);
        log.logTagSubTagDataActionNumberType(QStringLiteral("NEGATIVE"), {}, {}, {}, -5, 1);
        log.logTagSubTagDataActionNumberType(QStringLiteral("FILES"), {}, {}, {}, 7, 2);
        log.logTagSubTagDataActionNumberType(QStringLiteral("FILES"), {}, {}, {}, 9, 2);
        log.save();
    }
    EXPECT_EQ(logsFolderNames(),
              (QStringList{yesterdayName(QStringLiteral(".acc.plist")), yesterdayName(QStringLiteral(".log")),
                           yesterdayName(QStringLiteral(".lst.plist"))}));
    // Read now, because constructing the next log removes the day file.
    const QByteArray dayLines = testsupport::readFile(logsFile(yesterdayName(QStringLiteral(".log"))));

    setNow(today);
    FRLog log;
    // The three files of the earlier day are gone and only their archive remains. The new day file
    // exists already, before any entry or save().
    EXPECT_EQ(logsFolderNames(),
              (QStringList{yesterdayName(QStringLiteral(".gz")), todayName(QStringLiteral(".log"))}));
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("FRCurrentLogFilePath")),
              logsFile(todayName(QStringLiteral(".log"))));
    EXPECT_EQ(log.getgzLogFiles(), QStringList{logsFile(yesterdayName(QStringLiteral(".gz")))});

    const QStringList lines = linesOf(gunzip(testsupport::readFile(logsFile(yesterdayName(QStringLiteral(".gz"))))));
    const QString closed = QString::number(today.toSecsSinceEpoch());
    // Two lines from the day file, two totals from the acc table and one from the lst table, in
    // that order.
    ASSERT_EQ(lines.size(), 5);
    // The day's lines must enter the archive unchanged. Splitting took away the line ends, so they
    // are put back before comparing with the saved bytes.
    EXPECT_EQ(lines.mid(0, 2).join(QLatin1Char('\n')) + QLatin1Char('\n'), QString::fromUtf8(dayLines));
    EXPECT_TRUE(lines[0].startsWith(Package + QStringLiteral(",SystemProfile,,{")));
    EXPECT_EQ(lines[1], Package + QStringLiteral(",MENU_EVENT,OPEN,,,0,") + yesterdaySecs + QStringLiteral(",0"));
    // Totals carry the time of closing; a negative total is written as its
    // unsigned 64-bit value.
    EXPECT_EQ(lines[2], Package + QStringLiteral(",BUTTON_EVENT,,,,0,5,") + closed + QStringLiteral(",0"));
    // A total's line has its value between the key and the seconds. Here that is 2^64 - 5 =
    // 18446744073709551611.
    EXPECT_EQ(lines[3],
              Package + QStringLiteral(",NEGATIVE,,,,0,18446744073709551611,") + closed + QStringLiteral(",0"));
    EXPECT_EQ(lines[4], Package + QStringLiteral(",FILES,,,,0,9,") + closed + QStringLiteral(",0"));

    // The new day file begins with the system profile.
    log.save();
    const QStringList todayLines = linesOf(testsupport::readFile(logsFile(todayName(QStringLiteral(".log")))));
    ASSERT_EQ(todayLines.size(), 1);
    EXPECT_TRUE(todayLines[0].startsWith(Package + QStringLiteral(",SystemProfile,,")));
}

// The list of pending archives holds what this log closed itself, not everything found in the
// folder. The older archive must stay out of the list and also stay on disk.
TEST_F(DayChangeTest, DayClosedAtSetUpIsTheOnlyPendingArchiveOfTheProcess)
{
    // Archives left by earlier processes wait for a later process's scan.
    QDir().mkpath(logsFolder());
    QFile older(logsFile(QStringLiteral("20200101.gz")));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(*NSDataGzip::gzipDeflate("old\n"));
    older.close();
    {
        FRLog log;
        log.save();
    }
    setNow(today);
    FRLog log;
    EXPECT_EQ(log.getgzLogFiles(), QStringList{logsFile(yesterdayName(QStringLiteral(".gz")))});
    EXPECT_TRUE(QFileInfo::exists(older.fileName()));
}

// A real log would write a profile line, so the empty day file and the stored path are made by
// hand. Closing must then remove the empty file and add no archive.
TEST_F(DayChangeTest, EmptyDayLeavesNoArchive)
{
    const QString earlier = logsFile(yesterdayName(QStringLiteral(".log")));
    QDir().mkpath(logsFolder());
    // Opening for writing creates the file with no content, and the temporary QFile closes it at
    // the end of the statement.
    QFile(earlier).open(QIODevice::WriteOnly);
    // This stored path is how a new log learns which file the previous one was writing; without it
    // there would be no day to close.
    defaults().setObjectForKey(earlier, QStringLiteral("FRCurrentLogFilePath"));

    setNow(today);
    FRLog log;
    EXPECT_EQ(logsFolderNames(), QStringList{todayName(QStringLiteral(".log"))});
    EXPECT_TRUE(log.getgzLogFiles().isEmpty());
}

// An archive for the day may already exist when its day file is closed. Its lines must stay and
// the newer ones follow them, so neither set is lost.
TEST_F(DayChangeTest, WaitingArchiveOfTheSameDayIsKeptAndExtended)
{
    QDir().mkpath(logsFolder());
    const QString archive = logsFile(yesterdayName(QStringLiteral(".gz")));
    QFile waiting(archive);
    ASSERT_TRUE(waiting.open(QIODevice::WriteOnly));
    waiting.write(*NSDataGzip::gzipDeflate("sent before,1,0\n"));
    waiting.close();
    const QString earlier = logsFile(yesterdayName(QStringLiteral(".log")));
    QFile day(earlier);
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    day.write("recorded later,2,0\n");
    // Closing flushes QFile's buffer, so the log constructed below sees the full content.
    day.close();
    defaults().setObjectForKey(earlier, QStringLiteral("FRCurrentLogFilePath"));

    setNow(today);
    FRLog log;
    // Only the unpacked text is compared, which leaves open how the archive is extended on disk.
    EXPECT_EQ(gunzip(testsupport::readFile(archive)), QByteArray("sent before,1,0\nrecorded later,2,0\n"));
    EXPECT_FALSE(QFileInfo::exists(earlier));
}

// If the waiting archive cannot be unpacked, its lines cannot be joined with new ones. It is then
// left byte for byte as it was, and the day goes into a second archive with "-1" after the date.
TEST_F(DayChangeTest, UnreadableWaitingArchiveIsNotOverwritten)
{
    QDir().mkpath(logsFolder());
    const QString archive = logsFile(yesterdayName(QStringLiteral(".gz")));
    QFile waiting(archive);
    ASSERT_TRUE(waiting.open(QIODevice::WriteOnly));
    waiting.write("not gzip");
    waiting.close();
    const QString earlier = logsFile(yesterdayName(QStringLiteral(".log")));
    QFile day(earlier);
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    day.write("line,0\n");
    day.close();
    defaults().setObjectForKey(earlier, QStringLiteral("FRCurrentLogFilePath"));

    setNow(today);
    FRLog log;
    EXPECT_EQ(testsupport::readFile(archive), QByteArray("not gzip"));
    const QString second = logsFile(dayText(yesterday) + QStringLiteral("-1.gz"));
    EXPECT_EQ(gunzip(testsupport::readFile(second)), QByteArray("line,0\n"));
    // Checks only that the new archive is pending, and leaves open whether the unreadable one is
    // listed too.
    EXPECT_TRUE(log.getgzLogFiles().contains(second));
}

// The parameter is a pattern for a stored path that does not name a day file directly inside the
// logs folder.
class ForeignCurrentPathTest : public DayChangeTest, public ::testing::WithParamInterface<const char *>
{
};

// The stored path comes from settings and could point at any file. Closing archives and deletes
// what it names, so a path that does not fit must be ignored, while the new day still starts
// normally.
TEST_P(ForeignCurrentPathTest, IsNeitherArchivedNorDeleted)
{
    QDir().mkpath(logsFolder());
    testsupport::TempDir elsewhere;
    // Relative names are resolved below the logs folder or a scratch folder.
    QString stored = QString::fromUtf8(GetParam());
    stored.replace(QStringLiteral("{logs}"), logsFolder());
    stored.replace(QStringLiteral("{elsewhere}"), elsewhere.path());
    stored.replace(QStringLiteral("{day}"), dayText(yesterday));
    // The file is created at the cleaned path, but the setting keeps the raw text. For
    // "{logs}/../{day}.log" the log therefore has to resolve the ".." itself to see that the file
    // lies outside its folder.
    const QString target = QDir::cleanPath(stored);
    QDir().mkpath(QFileInfo(target).path());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious\n");
    file.close();
    defaults().setObjectForKey(stored, QStringLiteral("FRCurrentLogFilePath"));

    setNow(today);
    FRLog log;
    EXPECT_EQ(testsupport::readFile(target), QByteArray("precious\n"));
    EXPECT_EQ(log.currentLogPath(), logsFile(todayName(QStringLiteral(".log"))));
    EXPECT_TRUE(log.getgzLogFiles().isEmpty());
}

// A day name outside the folder, another name outside it, a path that climbs out through "..", a
// name in the folder that is not a date, and a day name one folder too deep. Both the folder and
// the name have to match.
INSTANTIATE_TEST_SUITE_P(Paths, ForeignCurrentPathTest,
                         ::testing::Values("{elsewhere}/{day}.log", "{elsewhere}/notes.txt", "{logs}/../{day}.log",
                                           "{logs}/notes.log", "{logs}/sub/{day}.log"),
                         testsupport::CaseName());

} // namespace
