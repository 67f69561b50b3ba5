// Date headings and arithmetic in the user's local time: around midnight,
// across month and year ends and over daylight-saving changes.
#include "Categories/NSDate+VTExtension.h"
#include "platform/Clock.h"

#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

using namespace NSDateVTExtension;

namespace {

// Pins the process's local time zone and "now" for one test.
class LocalClock : public ::testing::Test
{
protected:
    // Call this before building any local() value: a Qt::LocalTime date is turned into a moment
    // through the zone in force. TearDown does not put TZ back, so each test that uses local()
    // sets its own zone first.
    void useZone(const char *zone)
    {
        qputenv("TZ", zone);
        // Changing TZ alone does not reach the C library's cached zone data; tzset() makes it read
        // the variable again.
        tzset();
    }
    void setNow(const QDateTime &now)
    {
        // The lambda holds its own copy of now, so the clock stands still at that moment after the
        // argument is gone.
        platform::Clock::setOverride([now] { return now; });
    }
    // The empty function removes the override. TearDown also runs after a failed assertion, so a
    // fixed time does not leak into the next test.
    void TearDown() override { platform::Clock::setOverride({}); }

    // The default of noon keeps cases that care only about the day well away from midnight.
    static QDateTime local(int y, int mo, int d, int h = 12, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    }
};

} // namespace

TEST_F(LocalClock, DayHeadingsFollowLocalMidnight)
{
    useZone("Asia/Shanghai"); // UTC+8 all year
    struct Case
    {
        const char *what;
        QDateTime now, date;
        // All three may be false, as for a date two days ago.
        bool today, yesterday, tomorrow;
    } cases[] = {
        {"this morning, before the UTC date turns", local(2026, 5, 2, 10), local(2026, 5, 2, 7, 30), true, false,
         false},
        {"just before local midnight", local(2026, 5, 2, 23, 59), local(2026, 5, 2, 0, 1), true, false, false},
        {"last night across a month end", local(2027, 3, 1, 0, 10), local(2027, 2, 28, 23, 50), false, true, false},
        {"across the year end", local(2027, 1, 1, 0, 5), local(2026, 12, 31, 23, 59), false, true, false},
        {"tomorrow across a month end", local(2026, 1, 31, 23, 0), local(2026, 2, 1, 8, 0), false, false, true},
        {"two days ago", local(2026, 5, 3, 9), local(2026, 5, 1, 9), false, false, false},
    };
    // In the first case now is 02:00 UTC on 2 May and the date is 23:30 UTC on 1 May, so comparing
    // UTC dates would wrongly give yesterday.
    for (const Case &c : cases) {
        setNow(c.now);
        EXPECT_EQ(isToday(c.date), c.today) << c.what;
        EXPECT_EQ(isYesterday(c.date), c.yesterday) << c.what;
        EXPECT_EQ(isTomorrow(c.date), c.tomorrow) << c.what;
    }
    // The same moment handed in as UTC is judged by its local date.
    setNow(local(2026, 5, 2, 10));
    // 23:30 UTC on 1 May is 07:30 on 2 May in Shanghai, the same local day as now.
    EXPECT_TRUE(isToday(QDateTime(QDate(2026, 5, 1), QTime(23, 30), Qt::UTC)));
}

TEST_F(LocalClock, LastSevenDaysCrossMonthsAndYears)
{
    useZone("Europe/Berlin");
    struct Case
    {
        QDateTime now, date;
        // True for up to six days back and also for a later date in now's month: on 20 March, 14
        // and 25 March count, but 13 March and 2 April do not.
        bool expected;
    } cases[] = {
        {local(2027, 3, 3), local(2027, 2, 28), true},   // across the month end
        {local(2027, 1, 2), local(2026, 12, 28), true},  // across the year end
        {local(2027, 3, 20), local(2027, 3, 14), true},  // six days
        {local(2027, 3, 20), local(2027, 3, 13), false}, // seven days
        {local(2027, 3, 20, 0, 5), local(2027, 3, 14, 23, 55), true},
        {local(2027, 3, 20), local(2027, 3, 25), true},  // later in the same month
        {local(2027, 3, 20), local(2027, 4, 2), false},  // later, another month
        {local(2027, 3, 20), local(2026, 3, 18), false}, // a year before
    };
    // The last case would look two days old if the year were ignored: 18 March against 20 March,
    // but in 2026 and 2027.
    for (const Case &c : cases) {
        setNow(c.now);
        EXPECT_EQ(isLast7Days(c.date), c.expected) << c.date.toString(Qt::ISODate).toStdString();
    }
    // The two moments are two minutes apart and still in different years, while the far end of
    // 2027 counts although it lies ahead.
    setNow(local(2027, 1, 1, 0, 1));
    EXPECT_FALSE(isThisYear(local(2026, 12, 31, 23, 59)));
    EXPECT_TRUE(isThisYear(local(2027, 12, 31, 23, 59)));
}

TEST_F(LocalClock, MonthStepsAndDayArithmetic)
{
    useZone("Asia/Shanghai");
    // The result is local midnight on the first of the month; the time of day of the input is
    // dropped, and December rolls over into the next year.
    EXPECT_EQ(firstDateOfNextMonth(local(2026, 12, 15)), local(2027, 1, 1, 0, 0));
    EXPECT_EQ(firstDateOfPreviousMonth(local(2027, 1, 15)), local(2026, 12, 1, 0, 0));
    // 00:30 local on 1 May is still 30 April in UTC; the local month counts.
    EXPECT_EQ(firstDateOfNextMonth(local(2026, 5, 1, 0, 30)), local(2026, 6, 1, 0, 0));
    // February 2026 has no 31st, so the day is cut back to the 28th, while the time of day stays
    // at noon.
    EXPECT_EQ(dateByAddingMonth(local(2026, 1, 31), 1), local(2026, 2, 28));
    EXPECT_EQ(dateWithHourWithMinute(local(2026, 7, 4, 18, 45), 9, 5), local(2026, 7, 4, 9, 5));
    EXPECT_EQ(dateWithYearMonthDay(2024, 2, 29), local(2024, 2, 29, 0, 0));
    // Midnight UTC of the UTC day, whatever the local zone.
    const QDateTime lateUtc(QDate(2026, 5, 1), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(dateWithoutTime(lateUtc), QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC));
    // lateUtc is already 07:30 on 2 May in Shanghai, yet the result is 08:00 on 1 May there: the
    // UTC day decides, so this is not a local midnight.
    EXPECT_EQ(dateWithoutTime(lateUtc).toLocalTime(), local(2026, 5, 1, 8, 0));
}

TEST_F(LocalClock, DayStepsKeepTheTimeOfDayOverDaylightSaving)
{
    useZone("Europe/Berlin"); // summer time starts 29 March 2026, 02:00
    const QDateTime after = local(2026, 3, 29, 10, 0);
    const QDateTime before = dateBySubtractingDays(after, 1);
    EXPECT_EQ(before.toLocalTime().time(), QTime(10, 0));
    // 10:00 on the 28th is 09:00 UTC and 10:00 on the 29th is 08:00 UTC, hence 23 hours.
    // Subtracting a fixed 24 hours would land on 09:00 local time instead.
    EXPECT_EQ(before.secsTo(after), 23 * 3600);
}

TEST_F(LocalClock, WeekdaysAndTheCurrentWeek)
{
    useZone("Europe/Berlin");
    const QDateTime sunday = local(2026, 12, 13, 15);
    const QDateTime monday = local(2026, 12, 14, 15);
    // The two numberings differ: weekday counts from Sunday as 1, weekdayFromMonday from Monday as
    // 1, which makes Sunday 7.
    EXPECT_EQ(weekday(sunday), 1);
    EXPECT_EQ(weekdayFromMonday(sunday), 7);
    EXPECT_EQ(weekdayFromMonday(monday), 1);
    EXPECT_EQ(weekdayOrdinal(sunday), 2); // the second Sunday of the month
    EXPECT_EQ(year(sunday), 2026);
    EXPECT_EQ(month(sunday), 12);
    EXPECT_EQ(day(sunday), 13);

    setNow(sunday);
    // The week begins on Sunday, so on a Sunday index 0 is the same day and not the one a week
    // earlier.
    EXPECT_EQ(currentWeekDayWithWeek(0), local(2026, 12, 13, 0, 0));
    setNow(local(2026, 12, 17, 9)); // a Thursday
    EXPECT_EQ(currentWeekDayWithWeek(0), local(2026, 12, 13, 0, 0));
    EXPECT_EQ(currentWeekDayWithWeek(1), local(2026, 12, 14, 0, 0));
    // Index 7 runs on past Saturday into the Sunday of the next week.
    EXPECT_EQ(currentWeekDayWithWeek(7), local(2026, 12, 20, 0, 0));
    // Unlike the week days above, which fall on midnight, these steps keep the 09:00 of now.
    EXPECT_EQ(dateTomorrow(), local(2026, 12, 18, 9));
    EXPECT_EQ(dateWithDaysBeforeNow(20), local(2026, 11, 27, 9));
}

TEST_F(LocalClock, Milliseconds)
{
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // QDateTime equality compares moments, so the result may carry another time zone than epoch
    // and still match.
    EXPECT_EQ(dateFromMillisecondSince1970(0), epoch);
    EXPECT_EQ(dateFromMillisecondSince1970(1500).toMSecsSinceEpoch(), 1500);
    setNow(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
    // The interval is a floating-point number; whole milliseconds of this size are far below 2^53,
    // so the exact comparison holds.
    EXPECT_EQ(millisecondTimeIntervalSince1970(), 1'700'000'000'123.0);
}
