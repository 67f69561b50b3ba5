/*
 * Turns a calendar pick into due and reminder times on notes. Opening the picker configures the
 * shared calendar, derives a starting state from the note and passes a completion callback; when
 * that runs, the chosen option index is turned into a reminder date and written to the notes the
 * delegate names at that moment. The option table ties the steps together, since its row order
 * gives the titles shown, the index that comes back and the offset subtracted. Note times are
 * seconds since the epoch, with 0 meaning not set.
 */
#include "attach/QNReminderPicker.h"

#include "QNBundle.h"
#include "Views/ZVAlert.h"
#include "Views/ZVCalendar/ZVCalendar.h"
#include "Views/ZVCalendar/ZVCalendarPopoverHost.h"
#include "Views/ZVWindowPlacement.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

namespace QNReminderOptions {

namespace {
struct Option
{
    const char *key;
    qint64 offset;
};
// A row's position is its option index, so reordering rows changes what an index means. Keep Count
// equal to the number of rows: a larger Count would leave rows with a null key and offset 0.
constexpr std::array<Option, Count> options = {{
    {"QNCalendarOptionOnTime", 0},
    {"QNCalendarOption5Mins", 300},
    {"QNCalendarOption15Mins", 900},
    {"QNCalendarOption30Mins", 1800},
    {"QNCalendarOption1Hour", 3600},
    {"QNCalendarOption2Hours", 7200},
    {"QNCalendarOption1Day", 86400},
    {"QNCalendarOption1Week", 604800},
}};
} // namespace

QStringList titleKeys()
{
    QStringList keys;
    for (const Option &option : options)
        keys.append(QString::fromLatin1(option.key));
    return keys;
}

qint64 offsetOfIndex(qint64 index)
{
    // The table's offsets are all zero or more, so -1 cannot be mistaken for a real one.
    return index >= 0 && index < Count ? options[size_t(index)].offset : -1;
}

// Only exact gaps match: 900 gives index 2, while 1000 gives 0. A result of 0 therefore means
// either "on time" or a gap that is not in the table.
qint64 indexForGap(qint64 seconds)
{
    for (qint64 i = 0; i < Count; ++i)
        if (options[size_t(i)].offset == seconds)
            return i;
    return 0;
}

QDateTime reminderDate(const QDateTime &date, bool allDay, qint64 index)
{
    const qint64 offset = offsetOfIndex(index);
    if (allDay || !date.isValid() || offset < 0)
        return QDateTime();
    // Index 4 is 3600 seconds, so a pick of 10:00 gives a reminder at 09:00.
    return date.addSecs(-offset);
}

} // namespace QNReminderOptions

QNReminderPickerDelegate::~QNReminderPickerDelegate() = default;

QNReminderPicker::QNReminderPicker(QNReminderPickerDelegate *delegate, QObject *parent)
    : QObject(parent), m_delegate(delegate)
{}

QNReminderPicker::InitialState QNReminderPicker::initialStateForNote(const QuipnoteModelPtr &note, const QDateTime &now)
{
    InitialState state{now, true, 0};
    if (!note)
        return state;
    // The stored value is in seconds and Qt wants milliseconds. A note with no due time keeps now
    // as its date.
    if (note->due_time() != 0)
        state.date = QDateTime::fromMSecsSinceEpoch(qint64(note->due_time() * 1000));
    // A note without a reminder opens as all day, even when it has a due time. Due 10000 with
    // reminder 9100 gives a gap of 900, so the picker opens timed with index 2.
    if (note->reminder_time() != 0) {
        state.allDay = false;
        state.remindIndex = QNReminderOptions::indexForGap(qint64(note->due_time() - note->reminder_time()));
    }
    return state;
}

namespace {

// The calendar's usual popover, kept wholly inside the window it was opened
// from (and on screen): standing above a chip near the window's top edge, or
// growing when the all-day switch is turned off, it would reach past it.
class QNReminderCalendarHost : public ZVCalendarHost
{
public:
    QNReminderCalendarHost()
    {
        // Reads didClose when the popover closes, not here, so a callback assigned after
        // construction is still called.
        m_popover.didClose = [this] {
            if (didClose)
                didClose();
        };
    }

    void showContentInWindowAtPoint(QWidget *content, QWidget *window, const QPoint &point) override
    {
        // Kept as a weak pointer to the top-level window, because that window may be destroyed
        // while the popover is open.
        m_owner = window ? window->window() : nullptr;
        m_popover.showContentInWindowAtPoint(content, window, point);
        // Runs after showing, because the correction starts from the geometry the popover has
        // actually been given.
        keepInsideOwner();
    }
    bool isShown() const override { return m_popover.isShown(); }
    QRect frame() const override { return m_popover.frame(); }
    void setFrame(const QRect &frame) override
    {
        m_popover.setFrame(frame);
        keepInsideOwner();
    }
    void close() override { m_popover.close(); }
    QWidget *window() const override { return m_popover.window(); }

private:
    void keepInsideOwner()
    {
        QWidget *popover = m_popover.window();
        if (!popover || !m_owner || !m_owner->isVisible())
            return;
        // The owner's bounds are applied first and the screen's last, so the screen has the final
        // say when both cannot be met.
        const QRect inside = ZVWindowPlacement::keptOnScreen(
            ZVWindowPlacement::keptInside(popover->geometry(), m_owner->geometry()), popover);
        if (inside.topLeft() != popover->geometry().topLeft())
            popover->setGeometry(inside);
    }

    ZVCalendarPopoverHost m_popover;
    QPointer<QWidget> m_owner;
};

} // namespace

void QNReminderPicker::configureCalendar()
{
    ZVCalendar &calendar = ZVCalendar::sharedInstance();
    // The factory captures nothing, so the shared calendar can keep it after any picker is gone.
    calendar.setHostFactory([] { return std::unique_ptr<ZVCalendarHost>(new QNReminderCalendarHost); });
    calendar.setTitleDateFormatter(QNLocalized(QStringLiteral("QNCalendarDateFormat")));
    calendar.setAllDayButtonLabel(QNLocalized(QStringLiteral("QNCalendarAlldayEvent")));
    calendar.setTodayLabel(QNLocalized(QStringLiteral("QNCalendarToday")));
    calendar.setTimerIconAndLabel(QNBundle::image(QStringLiteral("Quipnote_时间提醒弹窗_日历icon")),
                                  QNLocalized(QStringLiteral("QNCalendarSetTimer")));
    calendar.setReminderIconAndLabel(QNBundle::image(QStringLiteral("icon_reminder_gray")),
                                     QNLocalized(QStringLiteral("QNCalendarSetReminder")));
    // Titles go in table order, which lets the index the calendar reports be used directly as an
    // option index.
    QStringList titles;
    for (const QString &key : QNReminderOptions::titleKeys())
        titles.append(QNLocalized(key));
    calendar.setRemindOptions(titles);
}

void QNReminderPicker::showDatePicker(QWidget *anchor, QWidget *attach, bool isMenuClick, const QuipnoteModelPtr &note)
{
    // Done at each opening because the calendar is a shared instance whose texts and host may have
    // been set for another use.
    configureCalendar();
    const InitialState state =
        initialStateForNote(isMenuClick ? QuipnoteModelPtr() : note, QDateTime::currentDateTime());
    // The shared calendar can outlive this picker, so the callback checks a weak pointer before
    // touching it.
    QPointer<QNReminderPicker> self(this);
    ZVCalendar::sharedInstance()
        .showCalendarForButtonWithSelectedDateAllowPastSelectionWithAllDayWithRemindWithRemindIndexWithCallback(
            attach ? attach : anchor, state.date, false, state.allDay, true, state.remindIndex,
            [self, isMenuClick](bool cleared, const QDateTime &date, bool allDay, qint64 index) {
                if (self)
                    self->completeWithPick(isMenuClick, cleared, date, allDay, index);
            });
}

void QNReminderPicker::completeWithPick(bool isMenuClick, bool cleared, const QDateTime &date, bool allDay,
                                        qint64 remindIndex)
{
    if (!m_delegate)
        return;
    const QDateTime reminder = QNReminderOptions::reminderDate(date, allDay, remindIndex);
    // The notes are fetched now, not when the calendar opened, so a selection changed in between
    // is respected. The view is reloaded whether or not the pick was refused.
    updateRemindTime(m_delegate->reminderPickerNotes(isMenuClick), date, reminder, allDay, cleared);
    m_delegate->reloadLeftView();
}

bool QNReminderPicker::updateRemindTime(const QList<QuipnoteModelPtr> &notes, const QDateTime &date,
                                        const QDateTime &reminder, bool allDay, bool cleared)
{
    // Read once so that all notes are judged against the same moment. It keeps fractions while
    // reminders are whole seconds: at 1000.4 a reminder of 1000 already counts as past.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const bool removesRestored = m_delegate && m_delegate->reminderPickerRemovesRestoredRows();
    QList<QuipnoteModelPtr> setAside;
    for (const QuipnoteModelPtr &note : notes) {
        if (!note)
            continue;
        note->setState(1);
        // With an invalid date the stored times stay as they are, and a stored reminder still goes
        // through the expiry check below.
        if (date.isValid()) {
            note->setDue_time(double(date.toSecsSinceEpoch()));
            // An all-day pick stores 0, which the expiry check skips, so a past day is not refused
            // when it is all day.
            note->setReminder_time(allDay || !reminder.isValid() ? 0 : double(reminder.toSecsSinceEpoch()));
        }
        // Clearing comes after the date is written and overrides it, and it bypasses the expiry
        // check.
        if (cleared) {
            note->setDue_time(0);
            note->setReminder_time(0);
        } else if (note->reminder_time() > 0 && note->reminder_time() < now) {
            // With a valid date each note gets the same reminder, so a past one is caught at the
            // first non-null note and the alert appears once, before later notes are touched.
            ZVAlert alert;
            alert.setMessageText(QNLocalized(QStringLiteral("Alert")));
            alert.setInformativeText(QNLocalized(QStringLiteral("TimeHasExpireAlert")));
            alert.runModal();
            note->setDue_time(0);
            note->setReminder_time(0);
            return false;
        }
        // Restored notes are collected and handed over in one call after the loop, in place of the
        // refresh and update calls made for other notes.
        if (removesRestored) {
            setAside.append(note);
            continue;
        }
        if (m_delegate) {
            m_delegate->refreshReminderViewForNote(note);
            m_delegate->updateQuipnote(note);
        }
    }
    if (!setAside.isEmpty() && m_delegate)
        m_delegate->removeRestoredNotes(setAside);
    return true;
}
