/*
 * Converts an instant to a local calendar date, does the arithmetic on that date, and turns the
 * result back into an instant. The field getters, the day tests and the month steps get their date
 * from localDate, and the results go back through localMidnight or LocalZone::fromLocal.
 * dateWithoutTime stands apart and works on UTC seconds alone. Functions relative to the present
 * read the clock on each call, so two calls on either side of midnight can disagree.
 */
#include "Categories/NSDate+VTExtension.h"

#include "platform/Clock.h"
#include "platform/LocalZone.h"

#include <cmath>

namespace NSDateVTExtension {

namespace {

using namespace platform;

QDate localDate(const QDateTime &date)
{
    return LocalZone::toLocal(date).date();
}

QDateTime localMidnight(const QDate &date)
{
    return LocalZone::startOfDay(date);
}

} // namespace

QCalendar currentCalendar()
{
    return QCalendar(QCalendar::System::Gregorian);
}

int year(const QDateTime &date)
{
    return localDate(date).year();
}

int month(const QDateTime &date)
{
    return localDate(date).month();
}

int day(const QDateTime &date)
{
    return localDate(date).day();
}

int weekday(const QDateTime &date)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday gives 6 +
    // 1 = 7.
    return localDate(date).dayOfWeek() % 7 + 1;
}

int weekdayOrdinal(const QDateTime &date)
{
    // Days 1 to 7 hold the first occurrence of each weekday; the 15th gives 14 / 7 + 1 = 3.
    return (day(date) - 1) / 7 + 1;
}

int weekdayFromMonday(const QDateTime &date)
{
    return localDate(date).dayOfWeek();
}

QDateTime dateWithoutTime(const QDateTime &date)
{
    const qint64 seconds = date.toSecsSinceEpoch();
    // Floor, unlike integer division, rounds down before 1970 too: -1 second gives day -1, which
    // starts at -86400.
    const qint64 dayStart = qint64(std::floor(double(seconds) / 86400.0)) * 86400;
    return QDateTime::fromSecsSinceEpoch(dayStart, Qt::UTC);
}

QDateTime dateWithHourWithMinute(const QDateTime &date, int hour, int minute)
{
    return LocalZone::fromLocal(localDate(date), QTime(hour, minute, 0));
}

QDateTime dateByAddingDays(const QDateTime &date, int days)
{
    if (!date.isValid())
        return date;
    // The days are added to the local date, not as 86400-second steps, which would shift the clock
    // time by an hour across a daylight-saving change.
    const QDateTime local = LocalZone::toLocal(date);
    return LocalZone::fromLocal(local.date().addDays(days), local.time());
}

QDateTime dateBySubtractingDays(const QDateTime &date, int days)
{
    return dateByAddingDays(date, -days);
}

QDateTime dateByAddingMonth(const QDateTime &date, int months)
{
    if (!date.isValid())
        return date;
    const QDateTime local = LocalZone::toLocal(date);
    // addMonths falls back to the month's last day when the target month is shorter, so 31 January
    // plus one month is the end of February.
    return LocalZone::fromLocal(local.date().addMonths(months), local.time());
}

QDateTime dateWithDaysFromNow(int days)
{
    return dateByAddingDays(platform::Clock::now(), days);
}

QDateTime dateWithDaysBeforeNow(int days)
{
    return dateByAddingDays(platform::Clock::now(), -days);
}

QDateTime dateTomorrow()
{
    return dateWithDaysFromNow(1);
}

QDateTime dateYesterday()
{
    return dateWithDaysBeforeNow(1);
}

QDateTime firstDateOfNextMonth(const QDateTime &date)
{
    const QDate d = localDate(date);
    // Stepping from day 1 avoids that shortening, and December moves on to January of the next
    // year.
    return localMidnight(QDate(d.year(), d.month(), 1).addMonths(1));
}

QDateTime firstDateOfPreviousMonth(const QDateTime &date)
{
    const QDate d = localDate(date);
    return localMidnight(QDate(d.year(), d.month(), 1).addMonths(-1));
}

bool isSameDayAsDate(const QDateTime &date, const QDateTime &other)
{
    // Two invalid QDates compare equal, so validity has to be tested first.
    return date.isValid() && other.isValid() && localDate(date) == localDate(other);
}

bool isToday(const QDateTime &date)
{
    return isSameDayAsDate(date, platform::Clock::now());
}

bool isTomorrow(const QDateTime &date)
{
    return isSameDayAsDate(date, dateTomorrow());
}

bool isYesterday(const QDateTime &date)
{
    return isSameDayAsDate(date, dateYesterday());
}

bool isLast7Days(const QDateTime &date)
{
    if (!date.isValid())
        return false;
    const QDate today = localDate(platform::Clock::now());
    const QDate then = localDate(date);
    // Positive for the past: yesterday is 1, six days ago is 6 and still counts, 7 does not.
    const qint64 daysAgo = then.daysTo(today);
    if (daysAgo >= 0)
        return daysAgo < 7;
    return then.year() == today.year() && then.month() == today.month();
}

bool isThisYear(const QDateTime &date)
{
    return date.isValid() && year(date) == year(platform::Clock::now());
}

QDateTime currentWeekDayWithWeek(uint days)
{
    const QDate today = localDate(platform::Clock::now());
    // Goes back to Sunday: a Wednesday (3) steps back three days, a Sunday (7 % 7 = 0) none.
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    return dateByAddingDays(localMidnight(sunday), int(days));
}

QDateTime dateWithYearMonthDay(int year, int month, int day)
{
    // Noon stands in for the time because midnight itself can be skipped by a clock change; the
    // next call then moves to the start of the day.
    QDateTime components = LocalZone::fromLocal(QDate(year, month, day), QTime(12, 0));
    zeroOutTimeComponents(components);
    return components;
}

void zeroOutTimeComponents(QDateTime &components)
{
    components = localMidnight(components.date());
}

double millisecondTimeIntervalSince1970()
{
    return double(platform::Clock::currentMSecsSinceEpoch());
}

QDateTime dateFromMillisecondSince1970(double milliseconds)
{
    return LocalZone::fromMSecsSinceEpoch(qint64(std::llround(milliseconds)));
}

} // namespace NSDateVTExtension
