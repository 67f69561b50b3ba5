// Counting entries: the lines of the day file, the two day tables, the line
// buffer and the set-up that everything depends on.

#include "UsageStatistics/FRLogUsageEventSink.h"
#include "component/UsageStatistics/StatisticsFixture.h"
#include "support/CaseName.h"

#include <QJsonArray>

using namespace statstest;

namespace {

// These tests log entries through FRLog and compare the written files with exact text. An entry is
// built from tag, sub-tag, data, action and number, and its type decides where it goes: type 0
// becomes a line in the day file, type 1 adds to the day's acc.plist table, and type 2 replaces a
// value in lst.plist. File content is read back after save(), except in the buffer test, which
// watches the file grow without it. Settings such as FRFeedbackURL are put in place before a log
// is constructed, because set-up takes them at that point.
const QString Package = QStringLiteral("com.orvello.tandemo");

class CountingLogTest : public StatisticsTest
{
protected:
    // The name is worked out from the fixture's clock on each call, so a test that moved the clock
    // would look at another day's file.
    QString todayFile() const { return logsFile(dayText(currentTime()) + QStringLiteral(".log")); }
    QString todayTable(const QString &extension) const
    {
        return logsFile(dayText(currentTime()) + QLatin1Char('.') + extension);
    }
    // Comparing this with a logged line works only while the fixture's clock shows the same second
    // at logging and at checking.
    QString secs() const { return QString::number(currentTime().toSecsSinceEpoch()); }
};

// One call with type 0 and the line it must leave. Data and number are QVariant so that a case can
// pass nothing, a fitting value or a value of the wrong kind.
struct LineCase
{
    const char *name;
    QString tag;
    QString subTag;
    QVariant data;
    QString action;
    QVariant number;
    QString expectedFields; // the line without the seconds and the closing 0
};

// GoogleTest finds this overload by the argument's type and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds only GetParam(); the test base already comes through CountingLogTest,
// and TestWithParam would bring in a second one.
class TypeZeroLineTest : public CountingLogTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(TypeZeroLineTest, WritesOneLineWithTheKeyTheSecondsAndZero)
{
    const LineCase &c = GetParam();
    FRLog log;
    log.logTagSubTagDataActionNumberType(c.tag, c.subTag, c.data, c.action, c.number, 0);
    log.save();
    const QStringList lines = linesOf(testsupport::readFile(todayFile()));
    // A fresh day file starts with the system profile, so the entry under test is the second line.
    ASSERT_EQ(lines.size(), 2);
    // For TagOnly this is "com.orvello.tandemo,MENU_EVENT,,,,0", then a comma, the seconds and
    // ",0". Empty fields keep their commas, so the positions never shift.
    EXPECT_EQ(lines[1], c.expectedFields + QLatin1Char(',') + secs() + QStringLiteral(",0"));
}

// Trimming removes outer white space only, and data is kept only as a map or list that JSON can
// hold. The number ends the key: 7 gives ",7", while an absent number or the text "7" gives ",0".
// Commas inside the JSON are not escaped, so a line cannot be split blindly at its commas.
INSTANTIATE_TEST_SUITE_P(
    Lines, TypeZeroLineTest,
    ::testing::Values(
        LineCase{"TagOnly", QStringLiteral("MENU_EVENT"), {}, {}, {}, {}, Package + QStringLiteral(",MENU_EVENT,,,,0")},
        LineCase{"FieldsAreTrimmed",
                 QStringLiteral("  APP_EVENT\n"),
                 QStringLiteral("\tAPP_OPEN "),
                 {},
                 QStringLiteral(" click: "),
                 {},
                 Package + QStringLiteral(",APP_EVENT,APP_OPEN,,click:,0")},
        LineCase{"DictionaryDataAsCompactJson",
                 QStringLiteral("DEVICE"),
                 QStringLiteral("INFO"),
                 QVariantMap{{QStringLiteral("model"), QStringLiteral("P30")}, {QStringLiteral("n"), 2}},
                 {},
                 {},
                 Package + QStringLiteral(",DEVICE,INFO,{\"model\":\"P30\",\"n\":2},,0")},
        LineCase{"ListDataKeepsItsCommas",
                 QStringLiteral("T"),
                 {},
                 QVariantList{1, 2},
                 {},
                 {},
                 Package + QStringLiteral(",T,,[1,2],,0")},
        LineCase{"PlainTextDataIsLeftOut",
                 QStringLiteral("T"),
                 {},
                 QStringLiteral("not a collection"),
                 {},
                 {},
                 Package + QStringLiteral(",T,,,,0")},
        LineCase{"DataJsonCannotHoldIsLeftOut",
                 QStringLiteral("T"),
                 {},
                 QVariantMap{{QStringLiteral("when"), QDateTime::currentDateTime()}},
                 {},
                 {},
                 Package + QStringLiteral(",T,,,,0")},
        LineCase{"NumberIsPartOfTheKey",
                 QStringLiteral("T"),
                 QStringLiteral("S"),
                 {},
                 {},
                 7,
                 Package + QStringLiteral(",T,S,,,7")},
        LineCase{"NonNumberCountsAsZero",
                 QStringLiteral("T"),
                 {},
                 {},
                 {},
                 QStringLiteral("7"),
                 Package + QStringLiteral(",T,,,,0")}),
    testsupport::CaseName());

// The static forms take fewer arguments and must fill the rest with empty fields, number 0 and
// type 0. They write to sharedReporter(), so that log is the one to save before reading the file.
TEST_F(CountingLogTest, ClassFormsRecordTypeZeroOnTheSharedLog)
{
    FRLog::logTag(QStringLiteral("A"));
    FRLog::logTagSubTag(QStringLiteral("B"), QStringLiteral("b"));
    FRLog::logTagSubTagData(QStringLiteral("C"), QStringLiteral("c"), QVariantList{1});
    FRLog::logTagSubTagDataAction(QStringLiteral("D"), QStringLiteral("d"), {}, QStringLiteral("act"));
    FRLog::sharedReporter()->save();
    const QStringList lines = linesOf(testsupport::readFile(todayFile()));
    // The profile line plus one line for each of the four calls.
    ASSERT_EQ(lines.size(), 5);
    const QString tail = QLatin1Char(',') + secs() + QStringLiteral(",0");
    EXPECT_EQ(lines[1], Package + QStringLiteral(",A,,,,0") + tail);
    EXPECT_EQ(lines[2], Package + QStringLiteral(",B,b,,,0") + tail);
    EXPECT_EQ(lines[3], Package + QStringLiteral(",C,c,[1],,0") + tail);
    EXPECT_EQ(lines[4], Package + QStringLiteral(",D,d,,act,0") + tail);
}

// The first log is destroyed before the second is constructed, which imitates two runs of the
// program on one day. Three lines in total prove that the second run appended and wrote no further
// profile.
TEST_F(CountingLogTest, DayFileBeginsWithTheSystemProfileOnce)
{
    {
        FRLog log;
        log.logTagSubTagDataActionNumberType(QStringLiteral("FIRST"), {}, {}, {}, {}, 0);
        log.save();
    }
    {
        FRLog again; // same day: appends, no second profile line
        again.logTagSubTagDataActionNumberType(QStringLiteral("SECOND"), {}, {}, {}, {}, 0);
        again.save();
    }
    const QStringList lines = linesOf(testsupport::readFile(todayFile()));
    ASSERT_EQ(lines.size(), 3);
    const QString prefix = Package + QStringLiteral(",SystemProfile,,");
    // After the JSON come an empty action, the number 0, the seconds and the closing 0.
    const QString suffix = QStringLiteral(",,0,") + secs() + QStringLiteral(",0");
    ASSERT_TRUE(lines[0].startsWith(prefix)) << lines[0].toStdString();
    ASSERT_TRUE(lines[0].endsWith(suffix)) << lines[0].toStdString();
    // The profile JSON contains commas itself, so it is cut out by the lengths of the known prefix
    // and suffix. Both were asserted just before; without that the length could come out wrong.
    const QString json = lines[0].mid(prefix.size(), lines[0].size() - prefix.size() - suffix.size());
    const QJsonDocument profile = QJsonDocument::fromJson(json.toUtf8());
    ASSERT_TRUE(profile.isObject()) << json.toStdString();
    const QJsonArray records = profile.object().value(QStringLiteral("systemProfile")).toArray();
    QStringList keys;
    for (const QJsonValue &record : records)
        keys << record.toObject().value(QStringLiteral("key")).toString();
    // Comparing whole lists fixes the order of the records as well as their names.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("MACHINE_MODEL"), QStringLiteral("RAM_SIZE"), QStringLiteral("CPU_TYPE"),
                           QStringLiteral("CPU_SPEED"), QStringLiteral("CPU_COUNT"), QStringLiteral("CPU_64BIT"),
                           QStringLiteral("OS_VERSION"), QStringLiteral("LANGUAGE")}));
    EXPECT_TRUE(lines[1].startsWith(Package + QStringLiteral(",FIRST,")));
    EXPECT_TRUE(lines[2].startsWith(Package + QStringLiteral(",SECOND,")));
}

// The numbers are logged one after the other under one key and with one type; the two maps are
// what each table must hold after save().
struct TableCase
{
    const char *name;
    qint64 type;
    QVariantList numbers;
    QVariantMap expectedAcc;
    QVariantMap expectedLst;
};

void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.name;
}

class TableTest : public CountingLogTest, public ::testing::WithParamInterface<TableCase>
{
};

// The tag is passed with spaces around it, yet the expected key has none, so this also shows that
// table keys are trimmed like day file lines.
TEST_P(TableTest, KeepsOneValuePerKey)
{
    const TableCase &c = GetParam();
    FRLog log;
    for (const QVariant &number : c.numbers)
        log.logTagSubTagDataActionNumberType(QStringLiteral(" BUTTON_EVENT "), QStringLiteral("OK"),
                                             QVariantMap{{QStringLiteral("n"), 1}}, QStringLiteral("press"), number,
                                             c.type);
    log.save();
    const auto table = [](const QString &path) {
        // A read that gives no value turns into an empty map, so an expected {} accepts a table
        // that was never written as well as an empty one.
        return platform::PropertyList::readFile(path).value_or(QVariant()).toMap();
    };
    EXPECT_EQ(table(todayTable(QStringLiteral("acc.plist"))), c.expectedAcc);
    EXPECT_EQ(table(todayTable(QStringLiteral("lst.plist"))), c.expectedLst);
    // Only the system profile reached the day file.
    EXPECT_EQ(linesOf(testsupport::readFile(todayFile())).size(), 1);
}

// The number slot stays 0 whatever was logged, unlike type 0, where the number is part of the key.
// That is why 1 and 2 meet under one key here. Package must stay defined above this line, since
// objects at namespace scope are initialised in order of definition.
const QString TableKey = Package + QStringLiteral(",BUTTON_EVENT,OK,{\"n\":1},press,0");

// With type 1 the numbers 1 and 2 give 3, and -5 and 2 give -3; with type 2 the later 2 replaces
// the 1. An absent or text number is dropped here, not counted as 0 as in a type 0 line, and types
// 3 and -1 touch neither table.
INSTANTIATE_TEST_SUITE_P(Tables, TableTest,
                         ::testing::Values(TableCase{"AccumulateAdds", 1, {1, 2}, {{TableKey, 3}}, {}},
                                           TableCase{"AccumulateNegative", 1, {-5, 2}, {{TableKey, -3}}, {}},
                                           TableCase{"KeepLastReplaces", 2, {1, 2}, {}, {{TableKey, 2}}},
                                           TableCase{"AbsentNumberIsDropped", 1, {QVariant()}, {}, {}},
                                           TableCase{"TextNumberIsDropped", 2, {QStringLiteral("3")}, {}, {}},
                                           TableCase{"UnknownTypeRecordsNothing", 3, {5}, {}, {}},
                                           TableCase{"NegativeTypeRecordsNothing", -1, {5}, {}, {}}),
                         testsupport::CaseName());

// The second log must start from the tables the first one saved. ACC becomes 2 + 3 = 5, LAST goes
// from 1 to 4, and KEPT, which the second log never mentions, must still be there with 1.
TEST_F(CountingLogTest, TotalsOfTheDaySurviveARestart)
{
    const QString accKey = Package + QStringLiteral(",ACC,,,,0");
    const QString keptKey = Package + QStringLiteral(",KEPT,,,,0");
    const QString lastKey = Package + QStringLiteral(",LAST,,,,0");
    {
        FRLog log;
        log.logTagSubTagDataActionNumberType(QStringLiteral("ACC"), {}, {}, {}, 2, 1);
        log.logTagSubTagDataActionNumberType(QStringLiteral("KEPT"), {}, {}, {}, 1, 2);
        log.logTagSubTagDataActionNumberType(QStringLiteral("LAST"), {}, {}, {}, 1, 2);
        log.save();
    }
    {
        FRLog log;
        log.logTagSubTagDataActionNumberType(QStringLiteral("ACC"), {}, {}, {}, 3, 1);
        log.logTagSubTagDataActionNumberType(QStringLiteral("LAST"), {}, {}, {}, 4, 2);
        log.save();
    }
    const QVariantMap acc =
        platform::PropertyList::readFile(todayTable(QStringLiteral("acc.plist"))).value_or(QVariant()).toMap();
    const QVariantMap lst =
        platform::PropertyList::readFile(todayTable(QStringLiteral("lst.plist"))).value_or(QVariant()).toMap();
    EXPECT_EQ(acc, (QVariantMap{{accKey, 5}}));
    EXPECT_EQ(lst, (QVariantMap{{keptKey, 1}, {lastKey, 4}}));
}

// The file size is checked without save(), so growth can come only from the buffer passing its
// limit. The 39 fixed characters are 19 for the package, 5 for \",,,,0\", 3 more commas, 10 digits
// of seconds, the closing 0 and the line end.
TEST_F(CountingLogTest, LineBufferIsWrittenOnlyWhenItPassesItsLimit)
{
    {
        FRLog first; // leaves a day file, so the next log adds no profile line
        first.save();
    }
    // Taken after the first log has saved, so the profile line is already counted and later growth
    // is entry lines alone.
    const qint64 sizeBefore = QFileInfo(todayFile()).size();
    ASSERT_GT(sizeBefore, 0);
    FRLog log;
    // 39 characters around the tag: each line is exactly 64 characters.
    const QString tag(25, QLatin1Char('x'));
    // 65536 / 64 is 1024 lines, which fill the buffer exactly to its limit without passing it.
    for (int i = 0; i < 65536 / 64; ++i)
        log.logTagSubTagDataActionNumberType(tag, {}, {}, {}, {}, 0);
    EXPECT_EQ(QFileInfo(todayFile()).size(), sizeBefore) << "exactly 65536 characters stay buffered";
    log.logTagSubTagDataActionNumberType(tag, {}, {}, {}, {}, 0);
    // The 1025th line passes the limit and the whole buffer is written, that line included. A new
    // QFileInfo is made for each check because an existing one may return a cached size.
    EXPECT_EQ(QFileInfo(todayFile()).size(), sizeBefore + 65536 + 64);
}

// save() ends recording for that log object: later entries of type 0 and type 1 are both dropped,
// and a second save() changes nothing. Code that wants to go on counting needs a new log.
TEST_F(CountingLogTest, EntriesAfterSaveNeverReachAFile)
{
    FRLog log;
    log.logTagSubTagDataActionNumberType(QStringLiteral("BEFORE"), {}, {}, {}, {}, 0);
    log.save();
    const QByteArray saved = testsupport::readFile(todayFile());
    log.logTagSubTagDataActionNumberType(QStringLiteral("AFTER"), {}, {}, {}, {}, 0);
    log.logTagSubTagDataActionNumberType(QStringLiteral("AFTER"), {}, {}, {}, 1, 1);
    log.save();
    EXPECT_EQ(testsupport::readFile(todayFile()), saved);
    EXPECT_FALSE(QFileInfo::exists(todayTable(QStringLiteral("acc.plist"))));
}

// A base address with or without a closing slash must give the same result. Each round constructs
// a new log after setting the override.
TEST_F(CountingLogTest, UploadUrlHasOneSlashBeforeThePlatformUuid)
{
    const QString expected =
        server.url(QStringLiteral("/feedback/")) + platform::SystemInfo::platformUUID() + QLatin1Char('/');
    for (const QString &base : {server.url(QStringLiteral("/feedback")), server.url(QStringLiteral("/feedback/"))}) {
        FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), base);
        FRLog log;
        EXPECT_EQ(log.uploaURL().toString(), expected) << base.toStdString();
    }
}

TEST_F(CountingLogTest, EnvironmentNamesTheServiceOfAWholeProgram)
{
    // With an empty override the address comes from the environment variable, whose name is
    // TANDEMO_ followed by the key.
    FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), {});
    qputenv("TANDEMO_FRFeedbackURL", server.url(QStringLiteral("/env")).toUtf8());
    FRLog log;
    // The variable belongs to the whole process, so it is removed before later tests run. The
    // address checked below still holds, which shows that the log read it during construction.
    qunsetenv("TANDEMO_FRFeedbackURL");
    EXPECT_EQ(log.uploaURL().toString(),
              server.url(QStringLiteral("/env/")) + platform::SystemInfo::platformUUID() + QLatin1Char('/'));
}

// A value for FRFeedbackURL with which set-up must stop.
struct BrokenSetupCase
{
    const char *name;
    QVariant feedbackURL;
};

void PrintTo(const BrokenSetupCase &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenSetupTest : public CountingLogTest, public ::testing::WithParamInterface<BrokenSetupCase>
{
};

// Without a usable address the log stays inert: each call must be accepted and leave no trace,
// neither a logs folder nor a stored current path that a later log would try to close.
TEST_P(BrokenSetupTest, RecordsNothing)
{
    FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), GetParam().feedbackURL);
    FRLog log;
    EXPECT_FALSE(log.isRecording());
    log.logTagSubTagDataActionNumberType(QStringLiteral("T"), {}, {}, {}, {}, 0);
    log.logEventEventData(QStringLiteral("A400001"));
    log.save();
    log.sendReport();
    EXPECT_FALSE(QFileInfo::exists(logsFolder()));
    EXPECT_FALSE(defaults().containsKey(QStringLiteral("FRCurrentLogFilePath")));
}

// The cases are a null string, an address of only three characters, and one with a space in the
// host and a broken percent escape.
INSTANTIATE_TEST_SUITE_P(SetupStops, BrokenSetupTest,
                         ::testing::Values(BrokenSetupCase{"MissingUrl", QString()},
                                           BrokenSetupCase{"UrlOfThreeCharacters", QStringLiteral("a:b")},
                                           BrokenSetupCase{"InvalidUrl", QStringLiteral("http://exa mple.com/%zz")}),
                         testsupport::CaseName());

} // namespace

TEST_F(CountingLogTest, ControlsCountIntoTheSharedLogOnceTheSinkIsInstalled)
{
    // No sink is installed yet, so this entry must not reach the shared log; the line count below
    // would be 3 if it did.
    ZVUsageEventSink::current().logTagSubTagDataActionNumberType(QStringLiteral("Before"), {}, {}, {}, {}, 0);
    ZVUsageEventSink::setCurrent(&FRLogUsageEventSink::shared());
    ZVUsageEventSink::current().logTagSubTagDataActionNumberType(
        QStringLiteral("BUTTON_EVENT"), QStringLiteral("SegTarget Click Seg Camera"), {}, {}, {}, 0);
    // The current sink is shared by the whole process, so it is reset before the test ends and
    // later tests do not inherit it.
    ZVUsageEventSink::setCurrent(nullptr);
    FRLog::sharedReporter()->save();
    const QStringList lines = linesOf(testsupport::readFile(todayFile()));
    ASSERT_EQ(lines.size(), 2); // the system profile, then the one counted click
    EXPECT_EQ(lines[1], Package + QStringLiteral(",BUTTON_EVENT,SegTarget Click Seg Camera,,,0,") + secs() +
                            QStringLiteral(",0"));
}
