// The date groups of clipboard entries: "Today", "Yesterday", "Last7Days",
// "PastMonth" and "Earlier", decided in the user's calendar and time zone at
// the injectable clock's "now". The table walks the edges of each group in
// a zone with a half-hour offset, where UTC days and local days differ.

#include "media/clipboard/ZVClipboardViewModel.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

namespace {

const char *const kZone = "America/St_Johns"; // UTC-03:30 (-02:30 in summer)

struct GroupCase
{
    const char *name;
    QDate now;
    QDate date;
    QTime time;
    const char *key;
};

std::ostream &operator<<(std::ostream &out, const GroupCase &c)
{
    return out << c.name;
}

// The zone is passed explicitly, so the result does not depend on TZ. On 20 March 2026 summer time
// holds: midnight is 02:30 UTC, and the last millisecond of that day already falls on 21 March in
// UTC.
qint64 localMs(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, QTimeZone(kZone)).toMSecsSinceEpoch();
}

class ClipboardEntryGroupTest : public ::testing::TestWithParam<GroupCase>
{
protected:
    void SetUp() override
    {
        // Whether TZ was set is kept apart from its value, as an unset and an empty variable both
        // read as an empty array. TearDown needs the difference to restore the right state.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_tz = qgetenv("TZ");
        qputenv("TZ", kZone);
        // The C library keeps the zone it has read, so the new TZ has to be reread before local
        // times are worked out.
        tzset();
    }
    void TearDown() override
    {
        // An empty function takes the fixed clock away, so that it does not leak into the next
        // test.
        platform::Clock::setOverride({});
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadTz = false;
    QByteArray m_tz;
};

const QTime kMidnight(0, 0, 0, 0);
const QTime kLastMs(23, 59, 59, 999);

} // namespace

TEST_P(ClipboardEntryGroupTest, EntryLandsInItsDateGroup)
{
    const GroupCase c = GetParam();
    const qint64 now = localMs(c.now, QTime(15, 0));
    // The clock answers in UTC (17:30 for 15:00 local on 20 March), so the grouping has to convert
    // to the local zone itself. `now` is captured by value because the override stays installed
    // until TearDown, after the test body has returned.
    platform::Clock::setOverride([now] { return QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc()); });
    auto record = std::make_shared<ZVClipboard>();
    record->setMstimestamp(localMs(c.date, c.time));
    const ZVClipboardViewModel entry(record);
    EXPECT_EQ(entry.groupKey(), QString::fromLatin1(c.key));
}

// The seven-day edge is exclusive: seen on 20 March, 13 March at 00:00 is "PastMonth" and one
// millisecond later is "Last7Days". "PastMonth" means the current calendar month, so 1 March
// belongs and 28 February does not, and the year counts too. The seven-day group is decided before
// the month: on 3 March, 26 February is still "Last7Days", while 24 February at midnight is
// "Earlier". Future dates after today have no group of their own and land in "Last7Days".
INSTANTIATE_TEST_SUITE_P(
    Edges, ClipboardEntryGroupTest,
    ::testing::Values(
        GroupCase{"today at midnight", QDate(2026, 3, 20), QDate(2026, 3, 20), kMidnight, "Today"},
        GroupCase{"today last millisecond", QDate(2026, 3, 20), QDate(2026, 3, 20), kLastMs, "Today"},
        GroupCase{"yesterday at midnight", QDate(2026, 3, 20), QDate(2026, 3, 19), kMidnight, "Yesterday"},
        GroupCase{"yesterday last millisecond", QDate(2026, 3, 20), QDate(2026, 3, 19), kLastMs, "Yesterday"},
        GroupCase{"two days ago", QDate(2026, 3, 20), QDate(2026, 3, 18), kLastMs, "Last7Days"},
        GroupCase{"seven days ago at midnight", QDate(2026, 3, 20), QDate(2026, 3, 13), kMidnight, "PastMonth"},
        GroupCase{"seven days ago one millisecond on", QDate(2026, 3, 20), QDate(2026, 3, 13), QTime(0, 0, 0, 1),
                  "Last7Days"},
        GroupCase{"tomorrow", QDate(2026, 3, 20), QDate(2026, 3, 21), QTime(9, 0), "Last7Days"},
        GroupCase{"next year", QDate(2026, 3, 20), QDate(2027, 1, 1), kMidnight, "Last7Days"},
        GroupCase{"first of the month", QDate(2026, 3, 20), QDate(2026, 3, 1), kMidnight, "PastMonth"},
        GroupCase{"last of the previous month", QDate(2026, 3, 20), QDate(2026, 2, 28), kLastMs, "Earlier"},
        GroupCase{"five days ago in the previous month", QDate(2026, 3, 3), QDate(2026, 2, 26), QTime(8, 0),
                  "Last7Days"},
        GroupCase{"seven days ago in the previous month", QDate(2026, 3, 3), QDate(2026, 2, 24), kMidnight, "Earlier"},
        GroupCase{"same month a year ago", QDate(2026, 3, 20), QDate(2025, 3, 10), kMidnight, "Earlier"},
        GroupCase{"new year's eve seen on new year's day", QDate(2027, 1, 1), QDate(2026, 12, 31), kLastMs,
                  "Yesterday"}),
    testsupport::CaseName());

TEST(ClipboardEntryTest, LongTextIsCutForShowingAndKeptWholeInTheRecord)
{
    struct Case
    {
        qsizetype length;
        bool hasMoreText;
    };
    // The cut comes after 1000 characters: a text of 1000 is shown whole with nothing more to
    // show, while 1001 loses one character and sets hasMoreText. textLength counts the whole text
    // in both cases.
    for (const Case c : {Case{999, false}, Case{1000, false}, Case{1001, true}, Case{5000, true}}) {
        auto record = std::make_shared<ZVClipboard>();
        record->setStringContent(QString(c.length, QLatin1Char('x')));
        const ZVClipboardViewModel entry(record);
        EXPECT_EQ(entry.content().size(), std::min<qsizetype>(c.length, 1000)) << c.length;
        EXPECT_EQ(entry.hasMoreText(), c.hasMoreText) << c.length;
        EXPECT_EQ(entry.textLength(), quint64(c.length));
        EXPECT_EQ(entry.zvclipboard()->stringContent().size(), c.length);
    }
}

TEST(ClipboardEntryTest, GroupKeysAreOldestGroupFirst)
{
    // The page shows its groups the other way round, with "Today" first, so code that walks this
    // list for display has to reverse it.
    EXPECT_EQ(ZVClipboardViewModel::groupKeys(),
              (QStringList{QStringLiteral("Earlier"), QStringLiteral("PastMonth"), QStringLiteral("Last7Days"),
                           QStringLiteral("Yesterday"), QStringLiteral("Today")}));
}

TEST(ClipboardEntryTest, OnlyRealChangesMarkTheEntryForMeasuring)
{
    ZVClipboardViewModel entry(std::make_shared<ZVClipboard>());
    // Recording a measurement clears the mark, which gives a known start. Setting the value
    // already held must leave it clear, or unchanged entries would be measured again.
    entry.setListLayoutMeasurement(1, 40);
    EXPECT_FALSE(entry.bNeedRefresh());
    entry.setExpanded(false);
    entry.setContent(entry.content());
    EXPECT_FALSE(entry.bNeedRefresh());
    entry.setExpanded(true);
    EXPECT_TRUE(entry.bNeedRefresh());
    // Cleared once more, so that the mark seen below can come from the new content and not from
    // the expansion above.
    entry.setListLayoutMeasurement(1, 40);
    entry.setContent(QStringLiteral("other"));
    EXPECT_TRUE(entry.bNeedRefresh());
}
