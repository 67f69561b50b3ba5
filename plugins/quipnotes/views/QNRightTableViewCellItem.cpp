/*
 * Turns the times of a note record into the dates, texts and group headers shown for it, and gives
 * out its attachments as copies. The texts are worked out from the record and the clock at each
 * call, so they can change at midnight without the note changing. Day tests compare local calendar
 * days, not spans of 24 hours. The header methods test from the nearest period to the farthest,
 * and each test relies on the earlier ones having failed.
 */
#include "views/QNRightTableViewCellItem.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSDate+VTExtension.h"
#include "Categories/NSString+Format.h"
#include "QNBundle.h"
#include "platform/Clock.h"
#include "platform/LocalZone.h"

#include <QLocale>
#include <cmath>

namespace {

QDateTime localNow()
{
    return platform::Clock::now();
}

QDateTime startOfLocalDay(const QDateTime &date)
{
    return platform::LocalZone::startOfDay(platform::LocalZone::toLocal(date).date());
}

bool sameLocalDay(const QDateTime &a, const QDateTime &b)
{
    return platform::LocalZone::toLocal(a).date() == platform::LocalZone::toLocal(b).date();
}

} // namespace

// The note pointer is never null: it starts as an empty record, and setQuipnote replaces null with
// another one. The other methods dereference it unchecked.
QNRightTableViewCellItem::QNRightTableViewCellItem() : m_quipnote(std::make_shared<QuipnoteModel>()) {}

QList<QNAttachModelPtr> QNRightTableViewCellItem::attachs() const
{
    // The lock covers only the copying. Callers walk their own list, so a later add or remove
    // neither disturbs them nor shows up in it.
    QMutexLocker lock(&m_attachsMutex);
    return m_attachs;
}

void QNRightTableViewCellItem::setAttachs(const QList<QNAttachModelPtr> &attachs)
{
    QMutexLocker lock(&m_attachsMutex);
    m_attachs = attachs;
}

void QNRightTableViewCellItem::addAttach(const QNAttachModelPtr &attach)
{
    // Null is dropped here, but setAttachs stores its list as given, so the readers below still
    // check each entry.
    if (!attach)
        return;
    QMutexLocker lock(&m_attachsMutex);
    m_attachs.append(attach);
}

void QNRightTableViewCellItem::removeAttach(const QNAttachModelPtr &attach)
{
    QMutexLocker lock(&m_attachsMutex);
    // Takes out every entry equal to this one, not just the first.
    m_attachs.removeAll(attach);
}

void QNRightTableViewCellItem::setIsExpanded(bool expanded)
{
    m_isExpanded = expanded;
    if (!expanded)
        m_isAudioViewExpanded = false;
}

void QNRightTableViewCellItem::setQuipnote(const QuipnoteModelPtr &note)
{
    m_quipnote = note ? note : std::make_shared<QuipnoteModel>();
}

QNAttachModelPtr QNRightTableViewCellItem::voiceModel() const
{
    // Type 1 marks the voice recording; the first one found wins. The loop runs over a copy, so
    // the lock is not held meanwhile.
    for (const auto &attach : attachs()) {
        if (attach && attach->type() == 1)
            return attach;
    }
    return nullptr;
}

QList<QNAttachModelPtr> QNRightTableViewCellItem::commonAttachs() const
{
    QList<QNAttachModelPtr> common;
    for (const auto &attach : attachs()) {
        if (attach && attach->type() != 1)
            common.append(attach);
    }
    return common;
}

qint64 QNRightTableViewCellItem::commonAttachsSize() const
{
    qint64 size = 0;
    // commonAttachs has already left out null entries, so no check is needed here.
    for (const auto &attach : commonAttachs())
        size += attach->size();
    return size;
}

bool QNRightTableViewCellItem::hasRemindOrDueTime() const
{
    return m_quipnote->reminder_time() != 0 || m_quipnote->due_time() != 0;
}

bool QNRightTableViewCellItem::isEmpty() const
{
    return m_quipnote->text().isEmpty() && attachs().isEmpty() && m_quipnote->autoincrement_id() <= 0;
}

QDateTime QNRightTableViewCellItem::dateFromTime(double seconds)
{
    if (seconds == 0)
        return {};
    // Seconds become milliseconds, so 1.5 gives 1500. Rounding keeps a product that lands just
    // under a whole millisecond from losing one.
    return platform::LocalZone::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)));
}

QString QNRightTableViewCellItem::formatDate(const QDateTime &date, const QString &formatKey)
{
    QString format = QNLocalized(formatKey);
    // The weekday pattern of the original formats is "EEEE"; Qt spells it "dddd".
    format.replace(QStringLiteral("EEEE"), QStringLiteral("dddd"));
    return QLocale::system().toString(platform::LocalZone::toLocal(date), format);
}

QDateTime QNRightTableViewCellItem::dueTime() const
{
    return dateFromTime(m_quipnote->due_time());
}

QDateTime QNRightTableViewCellItem::remindTime() const
{
    return dateFromTime(m_quipnote->reminder_time());
}

QString QNRightTableViewCellItem::modifiedTime() const
{
    // Negative times count as none here, unlike in dateFromTime, which refuses only 0.
    if (!(m_quipnote->modified_time() > 0))
        return {};
    return formatDate(dateFromTime(m_quipnote->modified_time()), QStringLiteral("yyyy-M-d HH:mm"));
}

QString QNRightTableViewCellItem::strDueTime() const
{
    if (m_quipnote->due_time() == 0)
        return {};
    const QDateTime due = dueTime();
    const QDateTime now = localNow();
    const QDateTime todayStart = startOfLocalDay(now);
    if (due < todayStart) {
        // Whole days before today's start, plus one: yesterday at 18:00 is 6 hours before it,
        // giving 0 + 1 = 1, and 18:00 the day before is 30 hours, giving 1 + 1 = 2.
        const double seconds = double(due.secsTo(todayStart));
        const int days = int(seconds / 24 / 60 / 60) + 1;
        return QStringLiteral("%1%2").arg(days).arg(QNLocalized(QStringLiteral("Days ago")));
    }
    QString time = QLocale::system().toString(platform::LocalZone::toLocal(due), QStringLiteral("HH:mm"));
    QString dayPart;
    const QDate dueDay = platform::LocalZone::toLocal(due).date();
    const QDate today = platform::LocalZone::toLocal(now).date();
    if (dueDay == today) {
        dayPart = QNLocalized(QStringLiteral("Today"));
    } else if (dueDay == today.addDays(1)) {
        // From here the weekday name serves the days from today + 2 to today + 6: on a Monday,
        // Wednesday to Sunday. Stopping before today + 7 keeps the name from meaning today's own
        // weekday.
        dayPart = QNLocalized(QStringLiteral("Tomorrow"));
    } else if (due < platform::LocalZone::startOfDay(today.addDays(7))) {
        dayPart = QLocale::system().toString(platform::LocalZone::toLocal(due), QStringLiteral("dddd"));
    } else {
        dayPart =
            formatDate(due, NSDateVTExtension::isThisYear(due) ? QStringLiteral("M-d") : QStringLiteral("yyyy-M-d"));
        // A plain date is shown without a time; the empty string also makes the test below skip
        // it.
        time.clear();
    }
    // The time is added only for a note with a reminder, as in "Tomorrow 18:00", and it is the due
    // time, not the reminder's.
    if (m_quipnote->reminder_time() != 0 && !time.isEmpty())
        return QStringLiteral("%1 %2").arg(dayPart, time);
    return dayPart;
}

bool QNRightTableViewCellItem::isOverdue() const
{
    const qint64 nowMs = platform::Clock::currentMSecsSinceEpoch();
    // A reminder decides alone, whatever the due time. Note times are in seconds and the clock in
    // milliseconds, hence the factor 1000.
    if (m_quipnote->reminder_time() != 0)
        return m_quipnote->reminder_time() * 1000.0 < double(nowMs);
    if (m_quipnote->due_time() == 0)
        return false;
    // A note with only a due time is not overdue on its own day, even after the hour has passed.
    // The comparison works because strDueTime adds no time without a reminder, so its text is
    // exactly "Today".
    if (strDueTime() == QNLocalized(QStringLiteral("Today")))
        return false;
    return m_quipnote->due_time() * 1000.0 < double(nowMs);
}

QColor QNRightTableViewCellItem::typeColor() const
{
    return colorForTag(m_quipnote->color_tag());
}

QColor QNRightTableViewCellItem::colorForTag(qint64 tag)
{
    switch (tag) {
    case 4:
        return NSColorTandemoTheme::TDBaseBlueColor();
    case 1:
        return NSColorTandemoTheme::TDBaseRedColor();
    case 2:
        return NSColorTandemoTheme::TDBaseYellowColor();
    case 3:
        return NSColorTandemoTheme::TDBaseGreenColor();
    case 5:
        return NSColorTandemoTheme::TDBasePurpleColor();
    default:
        return {};
    }
}

QString QNRightTableViewCellItem::scheduleTimeHeaderName() const
{
    // Overdue notes are listed under today, so this test must come before the date is looked at.
    if (isOverdue())
        return QNLocalized(QStringLiteral("Today"));
    // A reminder without a due date is grouped by its reminder time.
    const QDateTime date = m_quipnote->due_time() != 0 ? dueTime() : remindTime();
    // Neither a due time nor a reminder: no header.
    if (!date.isValid())
        return {};
    if (NSDateVTExtension::isToday(date))
        return QNLocalized(QStringLiteral("Today"));
    if (NSDateVTExtension::isTomorrow(date))
        return QNLocalized(QStringLiteral("Tomorrow"));
    return formatDate(date, QStringLiteral("M-d"));
}

QString QNRightTableViewCellItem::trashTimeHeaderName() const
{
    const QDateTime deleted = dateFromTime(m_quipnote->deleted_time());
    const QDateTime now = localNow();
    if (!deleted.isValid())
        return QNLocalized(QStringLiteral("Earlier"));
    if (sameLocalDay(deleted, now))
        return QNLocalized(QStringLiteral("Today"));
    if (sameLocalDay(deleted, NSDateVTExtension::dateBySubtractingDays(now, 1)))
        return QNLocalized(QStringLiteral("Yesterday"));
    // Counts from the start of the day seven days back: on 20 May, anything deleted after 13 May
    // 00:00.
    if (deleted > startOfLocalDay(NSDateVTExtension::dateBySubtractingDays(now, 7)))
        return QNLocalized(QStringLiteral("Last7Days"));
    const QDate d = platform::LocalZone::toLocal(deleted).date();
    const QDate n = platform::LocalZone::toLocal(now).date();
    // Reached only by older notes of the current month: on 20 May, one deleted on 5 May. On 3 May,
    // one deleted on 28 April was already caught by the seven-day test.
    if (d.year() == n.year() && d.month() == n.month())
        return QNLocalized(QStringLiteral("PastMonth"));
    return QNLocalized(QStringLiteral("Earlier"));
}

QString QNRightTableViewCellItem::completedTimeHeaderName() const
{
    const QDateTime completed = dateFromTime(m_quipnote->completed_time());
    // A note without a completion time gets the local date of the 1970 epoch as its header, not an
    // empty one.
    if (!completed.isValid())
        return formatDate(platform::LocalZone::fromMSecsSinceEpoch(0), QStringLiteral("yyyy-M-d"));
    if (NSDateVTExtension::isToday(completed))
        return QNLocalized(QStringLiteral("Today"));
    if (NSDateVTExtension::isYesterday(completed))
        return QNLocalized(QStringLiteral("Yesterday"));
    if (NSDateVTExtension::isLast7Days(completed))
        return QNLocalized(QStringLiteral("Last7Days"));
    const QDate c = platform::LocalZone::toLocal(completed).date();
    const QDate n = platform::LocalZone::toLocal(localNow()).date();
    // The year is compared too, so the same month of another year does not match.
    if (c.year() == n.year() && c.month() == n.month())
        return QNLocalized(QStringLiteral("ThisMonth"));
    if (NSDateVTExtension::isThisYear(completed)) {
        // The language is recognised by its word for "Today": Chinese headers use the month number
        // with its character, others take their text from formatMonth.
        if (QNLocalized(QStringLiteral("Today")) == QStringLiteral("今天"))
            return QLocale::system().toString(platform::LocalZone::toLocal(completed), QStringLiteral("M月"));
        return NSStringFormat::formatMonth(quint64(c.month()));
    }
    // Completed in another year: the full date, so each day forms its own group.
    return formatDate(completed, QStringLiteral("yyyy-M-d"));
}
