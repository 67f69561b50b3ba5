// The logger against real files: line format, level filtering, rolling of the
// numbered chain, folder creation and its failures, and many threads at once.
#include "Utils/ZVLogger.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The 45 milliseconds and the one-digit month, day, minute and second show the zero padding in the
// expected text: 2018-03-05 21:07:09.045. The day number 5 is also what previousLogDate() has to
// return later on.
const QDateTime kMorning(QDate(2018, 3, 5), QTime(21, 7, 9, 45));

// Redirects a standard stream (by descriptor) into a file while alive.
class StreamCapture
{
public:
    // dup() keeps a second descriptor for the real stream, then dup2() makes fd refer to the
    // temporary file. Working at the descriptor catches the output whichever library writes it.
    explicit StreamCapture(int fd) : m_fd(fd)
    {
        // Text still waiting in the stdio buffers belongs to the real stream; unflushed, it would
        // land in the capture file later.
        std::fflush(nullptr);
        m_file.open();
        m_saved = ::dup(fd);
        ::dup2(m_file.handle(), fd);
    }
    // restore() runs in the destructor body, before the members go, so the stream is back in place
    // while m_file is still open.
    ~StreamCapture() { restore(); }
    // Asking for the text ends the capture: whatever is printed afterwards goes to the real
    // stream. A second call returns the same bytes.
    QByteArray text()
    {
        restore();
        // The duplicated descriptor shares its file offset with m_file, so the captured writes
        // have left it at the end of the text.
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // Nothing is redirected any more, either because text() already ended the capture or
        // because dup() failed.
        if (m_saved < 0)
            return;
        // Buffered output must reach the file before the descriptor changes back, or the end of
        // the captured text would be missing.
        std::fflush(nullptr);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        // Marks the capture as ended, so that the destructor does not close the same descriptor
        // number again after text().
        m_saved = -1;
    }
    int m_fd;
    int m_saved = -1;
    QTemporaryFile m_file;
};

void setClock(const QDateTime &when)
{
    // The date is captured by value, so the override stays valid after the caller's argument is
    // gone. The clock stands still at it until the next override.
    platform::Clock::setOverride([when] { return when; });
}

// The logger's settings and its remembered day are static and outlive a test, so each test begins
// by resetting them in SetUp(). Tests choose their files and limits first and call configure()
// when the logger may start using the folder.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start as a fresh process would: nothing configured and no day
        // remembered that matches the test's date.
        ZVLogger::setFilenameAtFolderPath(QString(), QString());
        ZVLogger::setMinimumLogLevel(QStringLiteral("INFORMATION"));
        ZVLogger::setMaximumLogFileCount(20);
        // The line logged under the 4th makes the logger remember day 4, so the first line a test
        // logs under the 5th meets a changed day and rolls the files. The name and folder were
        // cleared before, which keeps this line out of the previous test's files.
        setClock(kMorning.addDays(-1));
        ZVLogger::critical(QStringLiteral("forget the day"));
        setClock(kMorning);
        folder = dir.filePath(QStringLiteral("logs"));
    }
    // Takes the fixed time away again, so that it does not leak into other tests of the same
    // process.
    void TearDown() override { platform::Clock::setOverride({}); }

    // Uses the current value of folder, so a test that wants another folder has to assign it
    // before this call.
    void configure(const QString &name = QStringLiteral("tandemo.log"))
    {
        ZVLogger::setFilenameAtFolderPath(name, folder);
    }
    QString live() const { return folder + QStringLiteral("/tandemo.log"); }
    QString numbered(int n) const { return live() + QLatin1Char('.') + QString::number(n); }
    // Skipping empty parts drops the piece after the final newline, so the size is the number of
    // lines written.
    QStringList liveLines() const
    {
        return QString::fromUtf8(testsupport::readFile(live())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The live file and numbered files 0..count-1, each holding its own name.
    void makeChain(int count)
    {
        // The contents tell where a file went after a roll. makeChain(4) writes "live" into
        // tandemo.log and "0" to "3" into tandemo.log.0 to tandemo.log.3; makeChain(0) would write
        // the live file alone.
        QDir().mkpath(folder);
        dir.writeFile(QStringLiteral("logs/tandemo.log"), "live");
        for (int n = 0; n < count; ++n)
            dir.writeFile(QStringLiteral("logs/tandemo.log.%1").arg(n), QByteArray::number(n));
    }

    testsupport::TempDir dir;
    QString folder;
};

// Helpers whose source locations stand for the kinds of callers.
struct CallerProbe
{
    // current() is evaluated inside the body, so the location carries the signature of this method
    // and not that of the test calling it.
    std::source_location member() { return std::source_location::current(); }
    std::source_location constMember() const { return std::source_location::current(); }
    static std::source_location classOperation() { return std::source_location::current(); }
    std::source_location fromLambda()
    {
        // The lambda is called on the spot. Its location names the lambda's own call operator,
        // nested in fromLambda(), and the logger is expected to report the enclosing method.
        return [] { return std::source_location::current(); }();
    }
    // A compiler may add the template arguments to the signature of an instantiation; the caller
    // text must come out without them.
    template <typename T>
    std::source_location templated(T)
    {
        return std::source_location::current();
    }
};

std::source_location plainFunction()
{
    return std::source_location::current();
}

namespace helpers {
// The qualified name helpers::inNamespace has the same shape as a static member's Class::method,
// so it checks that a namespace is not presented as a class.
std::source_location inNamespace()
{
    return std::source_location::current();
}
} // namespace helpers

} // namespace

TEST_F(LoggerTest, WritesTheLineFormatToFileAndStandardOutput)
{
    configure();
    StreamCapture out(STDOUT_FILENO);
    EXPECT_TRUE(ZVLogger::information(QStringLiteral("Grüße, 世界 %1").arg(7)));
    // Ending the capture here lets the comparisons below report to the real standard output.
    const QByteArray printed = out.text();

    // TEST_F turns the test into a class named LoggerTest_..._Test whose method is TestBody, and
    // that is the caller the logger sees. The text outside ASCII must arrive as UTF-8 in both
    // places.
    const QByteArray expected = "2018-03-05 21:07:09.045 - INFORMATION - <<-[LoggerTest_"
                                "WritesTheLineFormatToFileAndStandardOutput_Test TestBody]>> - Grüße, 世界 7\n";
    EXPECT_EQ(testsupport::readFile(live()), expected);
    EXPECT_EQ(printed, expected);
}

TEST_F(LoggerTest, EveryLevelWritesItsElevenCharacterName)
{
    // The fixture's minimum is INFORMATION, which would drop the first of the five lines.
    ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
    // With the real clock the time is not known beforehand, so only the shape of the line is
    // checked.
    platform::Clock::setOverride({});
    configure();
    ZVLogger::debug(QStringLiteral("d"));
    ZVLogger::information(QStringLiteral("i"));
    ZVLogger::warning(QStringLiteral("w"));
    ZVLogger::error(QStringLiteral("e"));
    ZVLogger::critical(QStringLiteral("c"));

    // The level names are padded on the left to eleven characters: six spaces and DEBUG, four and
    // WARNING, three and CRITICAL. Group 1 keeps the padding, so it can be compared with
    // levelNames() directly.
    const QRegularExpression shape(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} - ( {6}DEBUG|INFORMATION| {4}WARNING| {6}ERROR| {3}CRITICAL) - <<.*>> - [diwec]$)"));
    const QStringList lines = liveLines();
    // The loop indexes levelNames() with the line number, which works because the five calls above
    // go from the lowest level to the highest.
    ASSERT_EQ(lines.size(), 5);
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = shape.match(lines.at(i));
        ASSERT_TRUE(match.hasMatch()) << lines.at(i).toStdString();
        EXPECT_EQ(match.captured(1), ZVLogger::levelNames().at(i));
    }
}

TEST_F(LoggerTest, CallerTextNamesMembersAndKeepsOtherSignaturesWhole)
{
    CallerProbe probe;
    // A null expectation means that the signature must come back unchanged. That holds for the
    // static member, the plain function and the function in a namespace; the non-static members
    // become -[Class method].
    const struct
    {
        std::source_location location;
        const char *expected;
    } cases[] = {
        {probe.member(), "-[CallerProbe member]"},
        {probe.constMember(), "-[CallerProbe constMember]"},
        {probe.fromLambda(), "-[CallerProbe fromLambda]"},
        {probe.templated(3), "-[CallerProbe templated]"},
        {CallerProbe::classOperation(), nullptr},
        {plainFunction(), nullptr},
        {helpers::inNamespace(), nullptr},
    };
    for (const auto &c : cases) {
        const QString whole = QString::fromUtf8(c.location.function_name());
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : whole;
        EXPECT_EQ(ZVLogger::callerText(c.location), expected) << whole.toStdString();
    }
}

TEST_F(LoggerTest, LevelsBelowTheMinimumAreDroppedEverywhereButCriticalIsNot)
{
    configure();
    // The padded name is accepted as well as the bare word. The return values show the effect: the
    // three levels below ERROR give false, ERROR itself and CRITICAL give true.
    ZVLogger::setMinimumLogLevel(QStringLiteral("      ERROR"));
    StreamCapture out(STDOUT_FILENO);
    EXPECT_FALSE(ZVLogger::debug(QStringLiteral("debug")));
    EXPECT_FALSE(ZVLogger::information(QStringLiteral("information")));
    EXPECT_FALSE(ZVLogger::warning(QStringLiteral("warning")));
    EXPECT_TRUE(ZVLogger::error(QStringLiteral("error")));
    EXPECT_TRUE(ZVLogger::critical(QStringLiteral("critical")));
    // CRITICAL is the highest minimum there is. It now shuts out ERROR, while a critical line
    // still passes.
    ZVLogger::setMinimumLogLevel(QStringLiteral("CRITICAL"));
    EXPECT_FALSE(ZVLogger::error(QStringLiteral("error again")));
    EXPECT_TRUE(ZVLogger::critical(QStringLiteral("critical again")));
    const QString printed = QString::fromUtf8(out.text());

    const QStringList lines = liveLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" - error")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" - critical")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(" - critical again")));
    // Three newlines on standard output match the three lines in the file, so a dropped line is
    // neither stored nor printed.
    EXPECT_EQ(printed.count(QLatin1Char('\n')), 3);
    EXPECT_FALSE(printed.contains(QStringLiteral("warning")));
}

TEST_F(LoggerTest, EmptyMessagesAreNeverWritten)
{
    configure();
    StreamCapture out(STDOUT_FILENO);
    EXPECT_FALSE(ZVLogger::information(QString()));
    // Even the critical level does not get an empty message through, and the live file is not
    // created for it.
    EXPECT_FALSE(ZVLogger::critical(QString()));
    EXPECT_TRUE(out.text().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(live()));
}

TEST_F(LoggerTest, MinimumLevelAcceptsLevelNamesAndBareWordsOnly)
{
    // A bare word is taken in any letter case and stored in its padded form. A padded name is
    // taken as it stands, but other spacing is refused: " warning" has one space where the level
    // name has four.
    const struct
    {
        const char *given;
        const char *stored; // nullptr: the minimum stays "    WARNING"
    } cases[] = {
        {"warning", "    WARNING"},  {"WARNING", "    WARNING"},
        {"debug", "      DEBUG"},    {"      ERROR", "      ERROR"},
        {"Critical", "   CRITICAL"}, {"information", "INFORMATION"},
        {" warning", nullptr},       {"ERROR ", nullptr},
        {"verbose", nullptr},        {"", nullptr},
    };
    for (const auto &c : cases) {
        // Each row starts from a known minimum, so a refused value shows as WARNING left in place.
        ZVLogger::setMinimumLogLevel(QStringLiteral("    WARNING"));
        ZVLogger::setMinimumLogLevel(QString::fromUtf8(c.given));
        EXPECT_EQ(ZVLogger::minimumLogLevel(), QString::fromUtf8(c.stored ? c.stored : "    WARNING")) << c.given;
        // Costly debug lines are built exactly when they would be written.
        EXPECT_EQ(ZVLogger::debugLinesWanted(), ZVLogger::minimumLogLevel() == QStringLiteral("      DEBUG"))
            << c.given;
    }
}

TEST_F(LoggerTest, LevelCheckRanksUnknownNamesAboveEveryLevel)
{
    // The list runs from DEBUG at 0 to CRITICAL at 4. An unknown name ranks above CRITICAL: as a
    // level it meets any known minimum, as a minimum it stops even CRITICAL. Two unknown names
    // rank equal, so the check holds, while an empty name on either side fails it.
    const QStringList &names = ZVLogger::levelNames();
    EXPECT_TRUE(ZVLogger::logLevelSatisfiesMinimumLogLevel(names.at(2), names.at(1)));
    EXPECT_TRUE(ZVLogger::logLevelSatisfiesMinimumLogLevel(names.at(1), names.at(1)));
    EXPECT_FALSE(ZVLogger::logLevelSatisfiesMinimumLogLevel(names.at(0), names.at(1)));
    EXPECT_TRUE(ZVLogger::logLevelSatisfiesMinimumLogLevel(QStringLiteral("odd"), names.at(4)));
    EXPECT_FALSE(ZVLogger::logLevelSatisfiesMinimumLogLevel(names.at(4), QStringLiteral("odd")));
    EXPECT_TRUE(ZVLogger::logLevelSatisfiesMinimumLogLevel(QStringLiteral("odd"), QStringLiteral("other")));
    EXPECT_FALSE(ZVLogger::logLevelSatisfiesMinimumLogLevel(QString(), names.at(0)));
    EXPECT_FALSE(ZVLogger::logLevelSatisfiesMinimumLogLevel(names.at(0), QString()));
}

TEST_F(LoggerTest, NothingIsPrintedUntilFolderAndNameAreSetAndTheDayIsRemembered)
{
    makeChain(1);
    {
        StreamCapture out(STDOUT_FILENO);
        EXPECT_FALSE(ZVLogger::information(QStringLiteral("too early")));
        EXPECT_TRUE(out.text().isEmpty());
    }
    // The line was refused for want of a folder and name, yet its day of the month, 5, has been
    // remembered.
    EXPECT_EQ(ZVLogger::previousLogDate(), 5);
    configure();
    EXPECT_TRUE(ZVLogger::information(QStringLiteral("first")));
    // Same day as the unconfigured line: no roll, the line joins the old file.
    EXPECT_TRUE(testsupport::readFile(live()).startsWith("live2018-03-05"));
    EXPECT_EQ(testsupport::readFile(numbered(0)), "0");
    EXPECT_FALSE(QFileInfo::exists(numbered(1)));
}

TEST_F(LoggerTest, FirstLineOfAProcessShiftsTheChainUp)
{
    // The expected result is a shift by one: "live" moves to number 0, "0" to number 1 and so on
    // until "3" is in number 4. The new line then starts an empty live file.
    makeChain(4);
    configure();
    EXPECT_TRUE(ZVLogger::information(QStringLiteral("new period")));

    EXPECT_EQ(testsupport::readFile(numbered(0)), "live");
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(testsupport::readFile(numbered(n)), QByteArray::number(n - 1)) << n;
    EXPECT_FALSE(QFileInfo::exists(numbered(5)));
    const QStringList lines = liveLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" - new period")));
}

TEST_F(LoggerTest, MaximumCountKeepsNumbersZeroToMaximum)
{
    // With a maximum of 10 the numbers 0 to 10 may remain, eleven files besides the live one. The
    // old number 10 would become 11 and is dropped, and the stray 14 is removed although there is
    // a gap before it.
    makeChain(11); // 0..10
    dir.writeFile(QStringLiteral("logs/tandemo.log.14"), "stray");
    ZVLogger::setMaximumLogFileCount(10);
    configure();
    ZVLogger::information(QStringLiteral("x"));

    EXPECT_EQ(testsupport::readFile(numbered(0)), "live");
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(testsupport::readFile(numbered(n)), QByteArray::number(n - 1)) << n;
    EXPECT_FALSE(QFileInfo::exists(numbered(11)));
    EXPECT_FALSE(QFileInfo::exists(numbered(14)));
}

TEST_F(LoggerTest, EntriesOutsideTheChainAreLeftAlone)
{
    makeChain(1);
    // These names resemble the chain but lack a purely decimal number after "tandemo.log.". The
    // roll must neither rename nor delete them.
    const QStringList others{QStringLiteral("tandemo.log.log"), QStringLiteral("tandemo.log.abc"),
                             QStringLiteral("tandemo.log.2x"),  QStringLiteral("tandemo.log."),
                             QStringLiteral("tandemo.logs"),    QStringLiteral("events.plist")};
    for (const QString &name : others)
        dir.writeFile(QStringLiteral("logs/") + name, name.toUtf8());
    QDir().mkpath(folder + QStringLiteral("/tandemo.log.20")); // a folder is never deleted
    // The number 20 lies above this maximum, so a file of that name would be removed; only its
    // being a folder keeps it.
    ZVLogger::setMaximumLogFileCount(3);
    configure();
    ZVLogger::information(QStringLiteral("x"));

    for (const QString &name : others)
        EXPECT_EQ(testsupport::readFile(folder + QLatin1Char('/') + name), name.toUtf8()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/tandemo.log.20")).isDir());
    EXPECT_EQ(testsupport::readFile(numbered(1)), "0");
}

TEST_F(LoggerTest, RollsWhenTheDayOfTheMonthChanges)
{
    configure();
    ZVLogger::information(QStringLiteral("monday"));
    setClock(kMorning.addSecs(60)); // same day: no roll
    ZVLogger::information(QStringLiteral("monday later"));
    EXPECT_FALSE(QFileInfo::exists(numbered(0)));

    // The 6th differs from the remembered 5th, so Monday's two lines move to number 0 and
    // Tuesday's line stands alone in the live file.
    setClock(kMorning.addDays(1));
    ZVLogger::information(QStringLiteral("tuesday"));
    EXPECT_TRUE(testsupport::readFile(numbered(0)).contains("monday later"));
    EXPECT_EQ(liveLines().size(), 1);

    // Only the day number counts: the 6th of the next month does not roll.
    setClock(kMorning.addDays(1).addMonths(1));
    ZVLogger::information(QStringLiteral("a month later"));
    EXPECT_EQ(liveLines().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(numbered(1)));
}

TEST_F(LoggerTest, CreatesAMissingFolderPrivateToTheUser)
{
    // Several levels are missing at once, and their names are not ASCII, which also tries the
    // conversion to file system names.
    folder = dir.filePath(QStringLiteral("Журнал/日志/logs"));
    configure();
    EXPECT_TRUE(ZVLogger::warning(QStringLiteral("made")));
    EXPECT_EQ(liveLines().size(), 1);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions. Only the user may read,
    // write and enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LoggerTest, UncreatableFolderIsReportedAndTheLineOnlyPrinted)
{
    // A regular file stands where a parent folder would be needed, so creating the folder fails
    // with ENOTDIR, which is 20 on Linux.
    const QString blocker = dir.writeFile(QStringLiteral("plain-file"), "x");
    folder = blocker + QStringLiteral("/logs");
    configure();
    StreamCapture err(STDERR_FILENO);
    StreamCapture out(STDOUT_FILENO);
    // The result says whether the line reached the file, so it is false here although the line is
    // printed.
    EXPECT_FALSE(ZVLogger::error(QStringLiteral("nowhere to go")));
    const QByteArray printed = out.text();
    const QByteArray reported = err.text();

    EXPECT_TRUE(printed.endsWith(" - nowhere to go\n")) << printed.constData();
    const QByteArray expected =
        QByteArray("Could not create the log folder [") + QFile::encodeName(folder) + "], error code = [20]";
    EXPECT_TRUE(reported.contains(expected)) << reported.constData();
    EXPECT_EQ(testsupport::readFile(blocker), "x");
}

TEST_F(LoggerTest, UnopenableLiveFileStillPrintsTheLine)
{
    configure();
    ZVLogger::information(QStringLiteral("first"));
    // Something that is not a file now holds the live file's name.
    QFile::remove(live());
    // The clock has not moved since the first line, so no roll renames the folder out of the way,
    // and opening the live file meets a folder.
    QDir().mkpath(live());
    dir.writeFile(QStringLiteral("logs/tandemo.log/keep"), "kept");
    StreamCapture out(STDOUT_FILENO);
    EXPECT_FALSE(ZVLogger::information(QStringLiteral("second")));
    EXPECT_TRUE(out.text().endsWith(" - second\n"));
    EXPECT_EQ(testsupport::readFile(live() + QStringLiteral("/keep")), "kept");
}

TEST_F(LoggerTest, ConcurrentThreadsWriteWholeLines)
{
    platform::Clock::setOverride({});
    configure();
    constexpr int kThreads = 8;
    // Eight threads with 250 lines each make 2000 lines, few enough to stay below a second yet
    // enough for the threads to overlap.
    constexpr int kLinesEach = 250;
    {
        StreamCapture out(STDOUT_FILENO); // keep the test output readable
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kLinesEach; ++i)
                    ZVLogger::information(QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(40, u'x')));
            });
        for (std::thread &thread : threads)
            thread.join();
    }
    // The pattern is anchored at both ends and wants exactly 40 x, so a line cut short or mixed
    // with another thread's text does not match.
    const QRegularExpression shape(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} - INFORMATION - <<.+>> - thread (\d) line (\d+) x{40}$)"));
    const QStringList lines = liveLines();
    ASSERT_EQ(lines.size(), kThreads * kLinesEach);
    // Thread and line number together identify a message. 2000 lines with 2000 different pairs
    // mean that none was lost or written twice.
    QSet<QString> seen;
    for (const QString &line : lines) {
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        seen.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
    }
    EXPECT_EQ(seen.size(), kThreads * kLinesEach);
}

TEST_F(LoggerTest, ProcessInfoIsDiscoveredWithTheFirstWrittenLine)
{
    configure();
    // The process id and name are read only after a line has been written, since that is when the
    // logger looks them up.
    ZVLogger::information(QStringLiteral("x"));
    EXPECT_EQ(ZVLogger::processId(), static_cast<qint64>(::getpid()));
    EXPECT_FALSE(ZVLogger::processName().isEmpty());
}

TEST_F(LoggerTest, HighestNumberScanCountsOnlyTheChain)
{
    configure();
    // Without the live file and without numbered files the answer is -9999. The live file alone
    // counts as -1, one below the first number. Otherwise the largest number wins, wherever it
    // stands in the list: 12 here, as 99x is not a number.
    const struct
    {
        QStringList entries;
        qint64 highest;
    } cases[] = {
        {{}, -9999},
        {{QStringLiteral("events.plist")}, -9999},
        {{QStringLiteral("tandemo.log")}, -1},
        {{QStringLiteral("tandemo.log.0"), QStringLiteral("tandemo.log")}, 0},
        {{QStringLiteral("tandemo.log"), QStringLiteral("tandemo.log.3"), QStringLiteral("tandemo.log.12"),
          QStringLiteral("tandemo.log.99x"), QStringLiteral("tandemo.log.log")},
         12},
    };
    // The scan is called directly, so the test holds the logger's mutex around it.
    QMutexLocker lock(&ZVLogger::mutex());
    for (const auto &c : cases)
        EXPECT_EQ(ZVLogger::highestLogFileNumberInArray(c.entries), c.highest) << c.entries.join(u',').toStdString();
}
