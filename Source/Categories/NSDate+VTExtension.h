#pragma once
// Calendar fields, day and month arithmetic, and the tests behind the
// "Today", "Yesterday", "Tomorrow", "Last 7 days" and "This year" headings of
// lists. Every calendar question is answered in the user's local time (a
// photo taken this morning is "Today" whatever the UTC date), converted
// through platform::LocalZone; "now" is platform::Clock::now(), which tests
// override. Dates returned carry their offset from UTC.

#include <QCalendar>
#include <QDateTime>

namespace NSDateVTExtension {

QCalendar currentCalendar(); // Gregorian, the user's time zone

int year(const QDateTime &date);
int month(const QDateTime &date);
int day(const QDateTime &date);
int weekday(const QDateTime &date);           // 1 = Sunday … 7 = Saturday
int weekdayOrdinal(const QDateTime &date);    // which occurrence of that weekday in the month
int weekdayFromMonday(const QDateTime &date); // 1 = Monday … 7 = Sunday

// The start of the date's UTC day (a multiple of 86400 s).
QDateTime dateWithoutTime(const QDateTime &date);
// The same local date at hour:minute:00.
QDateTime dateWithHourWithMinute(const QDateTime &date, int hour, int minute);
// Whole calendar days or months; the local time of day is kept across
// daylight-saving changes.
QDateTime dateByAddingDays(const QDateTime &date, int days);
QDateTime dateBySubtractingDays(const QDateTime &date, int days);
QDateTime dateByAddingMonth(const QDateTime &date, int months);
QDateTime dateWithDaysFromNow(int days);
QDateTime dateWithDaysBeforeNow(int days);
QDateTime dateTomorrow();
QDateTime dateYesterday();
// Local midnight on the first day of the following / preceding month.
QDateTime firstDateOfNextMonth(const QDateTime &date);
QDateTime firstDateOfPreviousMonth(const QDateTime &date);

// Both on the same local calendar date.
bool isSameDayAsDate(const QDateTime &date, const QDateTime &other);
bool isToday(const QDateTime &date);
bool isTomorrow(const QDateTime &date);
bool isYesterday(const QDateTime &date);
// Today or one of the six days before (months and years crossed as needed);
// a later date counts only within the current month.
bool isLast7Days(const QDateTime &date);
bool isThisYear(const QDateTime &date);

// This week's Sunday at 00:00 plus the given days (0 Sunday … 6 Saturday, 7 next Sunday).
QDateTime currentWeekDayWithWeek(uint days);
// Local midnight of that day.
QDateTime dateWithYearMonthDay(int year, int month, int day);
// Sets the time of the components to 00:00:00, keeping their date.
void zeroOutTimeComponents(QDateTime &components);

// Now, in milliseconds since 1970 (whatever date it is asked of).
double millisecondTimeIntervalSince1970();
QDateTime dateFromMillisecondSince1970(double milliseconds);

} // namespace NSDateVTExtension
