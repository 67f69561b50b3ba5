/*
 * Runs a date and time picker shown from a button. One base view is kept and reused, while each
 * showing gets a new host from the factory. Showing stores the anchor and a callback, fills the
 * base view, and leaves the height to switchButtonAction(), which adapts host and view to all-day
 * or timed mode. The callback is taken out before it is called, so it reports at most once per
 * showing; cancelling or an outside close drops it unreported. The current year and month are kept
 * here and pushed to the base view whenever the page changes.
 */
#include "Views/ZVCalendar/ZVCalendar.h"

#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVBlueButton.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVGrayButton.h"
#include "Views/Buttons/ZVPopupButton/ZVPopupButton.h"
#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVCalendar/ZVCalendarBaseView.h"
#include "Views/ZVCalendar/ZVCalendarPopoverHost.h"
#include "Views/ZVCalendar/ZVTimePicker.h"
#include "Views/ZVListStyle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <QLabel>
#include <cmath>

namespace {

// Heights that switchButtonAction() aims for: 357 for all day, 439 for a timed note with the
// reminder row, and 439 - 46 = 393 without that row.
const int kAllDayHeight = 357;
const int kTimedHeight = 439;
const int kRemindRowHeight = 46;

QDateTime nowOr(const QDateTime &date)
{
    return date.isValid() ? date : platform::Clock::now();
}

} // namespace

// Created on first use and not deleted at exit, so its widgets are not torn down by static
// destruction after the application object has gone.
ZVCalendar &ZVCalendar::sharedInstance()
{
    static ZVCalendar *instance = new ZVCalendar;
    return *instance;
}

ZVCalendar::ZVCalendar() : m_hostFactory([] { return std::unique_ptr<ZVCalendarHost>(new ZVCalendarPopoverHost); })
{
    initAll();
}

// didClose is cleared before close(), otherwise popoverDidClose() would run in the middle of
// destruction, release the host and queue a second path to its deletion. The base view goes last,
// after the host that shows it.
ZVCalendar::~ZVCalendar()
{
    m_callback = nullptr;
    if (m_popover) {
        m_popover->didClose = nullptr;
        m_popover->close();
        m_popover.reset();
    }
    delete m_baseView;
}

// Takes effect at the next showing; a host already open stays. The factory must be callable and
// return a host, because showing uses the result unchecked.
void ZVCalendar::setHostFactory(std::function<std::unique_ptr<ZVCalendarHost>()> factory)
{
    m_hostFactory = std::move(factory);
}

void ZVCalendar::initAll()
{
    m_baseView = new ZVCalendarBaseView(QRect(0, 0, 238, kAllDayHeight));
    ZVButton *next = m_baseView->nextMonthButton();
    next->setTarget(this);
    // Actions are given as method names in strings, so renaming one of these methods means
    // changing its string too.
    next->setAction("nextMonthButtonAction");
    ZVButton *prev = m_baseView->prevMonthButton();
    prev->setTarget(this);
    prev->setAction("prevMonthButtonAction");
    // The switch reports a change of state after the code that made it has returned.
    m_baseView->switchButton()->setTarget(this);
    m_baseView->switchButton()->setAction("switchButtonAction");
    connect(m_baseView->cancelButton(), &QPushButton::clicked, this, &ZVCalendar::cancelButtonAction);
    connect(m_baseView->clearButton(), &QPushButton::clicked, this, &ZVCalendar::clearButtonAction);
    connect(m_baseView->confirmButton(), &QPushButton::clicked, this, &ZVCalendar::confirmButtonAction);
    m_remindOptionIndex = 0;
    // The block is held by the button, so it checks that the calendar still exists before touching
    // it.
    QPointer<ZVCalendar> self(this);
    m_baseView->remindButton()->setDidSelectedIndexBlock([self](qint64 index) {
        if (!self)
            return;
        self->m_remindOptionIndex = index;
        self->layoutBaseView();
    });
    m_baseView->setPickedDate(QDateTime());
    m_baseView->timePicker()->setDelegate(this);
}

void ZVCalendar::setTitleDateFormatter(const QString &pattern)
{
    m_baseView->setTitleDateFormatter(pattern);
}

void ZVCalendar::setAllDayButtonLabel(const QString &label)
{
    m_baseView->switchButtonLabel()->setText(label);
    // The label takes its new size before the layout runs, so the layout works with the current
    // width.
    m_baseView->switchButtonLabel()->adjustSize();
    layoutBaseView();
}

void ZVCalendar::setTodayLabel(const QString &label)
{
    m_baseView->setTodayLabel(label);
    m_baseView->update();
}

void ZVCalendar::setTimerIconAndLabel(const QPixmap &icon, const QString &label)
{
    m_baseView->setAlarmIcon(
        icon.isNull() ? ZVListStyle::namedImage(QStringLiteral("Tandemo_Quipnote_时间提醒弹窗_设置详细时间icon"))
                      : icon);
    m_baseView->alarmLabel()->setText(label);
    m_baseView->alarmLabel()->adjustSize();
    layoutBaseView();
}

void ZVCalendar::setReminderIconAndLabel(const QPixmap &icon, const QString &label)
{
    m_baseView->setRemindIcon(
        icon.isNull() ? ZVListStyle::namedImage(QStringLiteral("Tandemo_Quipnote_时间提醒弹窗_设置提醒icon")) : icon);
    m_baseView->remindLabel()->setText(label);
    m_baseView->remindLabel()->adjustSize();
    layoutBaseView();
}

// The titles are kept here as well as in the popup, in the same order, because showing uses one
// index for both. The stored index is left alone and is range-checked at the next showing.
void ZVCalendar::setRemindOptions(const QStringList &options)
{
    m_remindOptions = options;
    ZVPopupButton *popup = m_baseView->remindButton();
    popup->removeAllItems();
    for (const QString &title : options)
        popup->addItemWithTitleIconImage(title);
}

// Passing the current size as the old one reruns the layout without a resize.
void ZVCalendar::layoutBaseView()
{
    m_baseView->resizeSubviewsWithOldSize(m_baseView->size());
}

// Moving the host into a local empties m_popover before close() runs, so a re-entrant
// popoverDidClose() cannot take it over. The host is destroyed when this function returns.
void ZVCalendar::closeHost()
{
    std::unique_ptr<ZVCalendarHost> host = std::move(m_popover);
    if (host)
        host->close(); // its didClose finds no popover and only drops anchor and callback
    m_refView = nullptr;
    m_callback = nullptr;
}

// Acts as a toggle: a call while the calendar is shown only closes it, and neither the earlier
// callback nor the new one is called.
void ZVCalendar::showCalendarForButtonWithSelectedDateAllowPastSelectionWithAllDayWithRemindWithRemindIndexWithCallback(
    QWidget *button, const QDateTime &selectedDate, bool allowPastSelection, bool allDay, bool showRemind,
    qint64 remindIndex, Callback callback)
{
    if (isShown()) {
        closeHost();
        return;
    }
    // Only the page falls back to the current month. An invalid selectedDate is passed on as it is
    // further down.
    const QDateTime page = nowOr(selectedDate);
    m_currentYear = page.date().year();
    m_currentMonth = page.date().month();
    m_baseView->setYearSetMonth(m_currentYear, m_currentMonth);

    m_refView = button;
    m_allowPastSelection = allowPastSelection;
    m_callback = std::move(callback);
    m_baseView->setAllowPastSelection(allowPastSelection);
    m_baseView->timePicker()->deselect();

    // The popover stands above the button's top edge, 8 points in from its right end.
    QWidget *window = button ? button->window() : nullptr;
    QPoint point;
    if (button) {
        // geometry() is in the parent's coordinates: a button at (100, 40), 60 wide, gives (152,
        // 45), which is then mapped to the window. A top-level button has no parent to map from,
        // so its own origin is subtracted, giving (52, 5).
        const QRect frame = button->geometry();
        const QPoint inParent(frame.x() + frame.width() - 8, frame.y() + 5);
        point = button->isWindow() ? QPoint(inParent.x() - frame.x(), inParent.y() - frame.y())
                                   : button->parentWidget()->mapTo(window, inParent);
    }
    m_popover = m_hostFactory();
    // Set before the host is shown, so that a close during showing is already handled.
    m_popover->didClose = [this] { popoverDidClose(); };
    m_popover->showContentInWindowAtPoint(m_baseView, window, point);

    m_baseView->setOrgPickedDate(selectedDate);
    m_baseView->setYearSetMonthPickedDate(m_currentYear, m_currentMonth, selectedDate);
    m_baseView->setShowRemind(showRemind);
    layoutBaseView();
    m_baseView->update();

    ZVSwitchButton *allDaySwitch = m_baseView->switchButton();
    const int height = m_popover->frame().height();
    // A real change of the switch brings switchButtonAction() by itself. If the switch already
    // stands right there is no report, so a wrong height needs a queued call: for instance 393
    // left from a note without the reminder row when 439 is wanted.
    if (allDay) {
        if (!m_baseView->isAllDay())
            allDaySwitch->setState(1);
        else if (height != kAllDayHeight)
            platform::Dispatch::main([this] { switchButtonAction(); }, this);
    } else {
        // The note's own time stays; the default time is for the user's switch.
        m_keepTimeOnNextSwitch = true;
        // In the first two cases switchButtonAction() uses up the keep-time flag. In the last no
        // call follows, so the flag is cleared here; left set, it would suppress the default time
        // at the user's next switch.
        if (m_baseView->isAllDay())
            allDaySwitch->setState(0);
        else if (height != (showRemind ? kTimedHeight : kTimedHeight - kRemindRowHeight))
            platform::Dispatch::main([this] { switchButtonAction(); }, this);
        else
            m_keepTimeOnNextSwitch = false;
    }

    const QDateTime time = nowOr(m_baseView->pickedDate());
    m_baseView->timePicker()->setHour24AndMinutes(time.time().hour(), time.time().minute());

    // An index of -1 or one past the end falls back to 0. The emptiness test below is still
    // needed, as at(0) on an empty list is out of range.
    const bool known = remindIndex >= 0 && remindIndex < m_remindOptions.size();
    m_remindOptionIndex = known ? remindIndex : 0;
    if (!m_remindOptions.isEmpty()) {
        ZVPopupButton *popup = m_baseView->remindButton();
        popup->setTitle(m_remindOptions.at(m_remindOptionIndex));
        popup->setSelectedIndex(m_remindOptionIndex);
        popup->update();
    }
    layoutBaseView();
}

void ZVCalendar::switchButtonAction()
{
    // Read and reset at once, so the flag covers this run only, even when the function returns
    // early.
    const bool keepTime = std::exchange(m_keepTimeOnNextSwitch, false);
    ZVTimePicker *picker = m_baseView->timePicker();
    const bool allDay = m_baseView->isAllDay();
    int target = kAllDayHeight;
    if (allDay) {
        // Focus is moved first, since Qt passes the focus of a widget being hidden to another one
        // in the chain.
        if (picker->hasFocus() && m_popover && m_popover->window())
            m_popover->window()->setFocus();
        picker->hide();
    } else {
        picker->show();
        target = m_baseView->showRemind() ? kTimedHeight : kTimedHeight - kRemindRowHeight;
    }
    // Without a host the base view's own geometry stands in, which makes extra 0 below.
    const QRect frame = m_popover ? m_popover->frame() : m_baseView->geometry();
    if (frame.height() == target)
        return;
    // What the host adds around the base view, measured before setFrame() can change either. With
    // a frame of 377 and a view of 357 it is 20, so a target of 439 gives the view 419.
    const int extra = int(std::trunc(double(frame.height() - m_baseView->height())));
    if (m_popover)
        m_popover->setFrame(QRect(frame.x(), frame.y() + frame.height() - target, frame.width(), target));
    m_baseView->resize(m_baseView->width(), target - extra);
    layoutBaseView();
    if (allDay)
        return;
    if (!keepTime) {
        const QDateTime now = platform::Clock::now();
        const QDateTime picked = m_baseView->pickedDate();
        // For today the default is the next full hour, so 14:20 gives 15:00. From 23:00 on it is
        // 23:59, which keeps the time within the day. Another day, or no picked date, gets 10:00.
        if (picked.isValid() && picked.date() == now.date()) {
            const int hour = now.time().hour();
            picker->setHour24AndMinutes(hour == 23 ? 23 : hour + 1, hour == 23 ? 59 : 0);
        } else {
            picker->setHour24AndMinutes(10, 0);
        }
    }
    picker->setFocus(Qt::OtherFocusReason);
}

// Turns the page only; the picked date stays. Month 12 wraps to 1 of the next year.
void ZVCalendar::nextMonthButtonAction()
{
    if (++m_currentMonth > 12) {
        m_currentMonth = 1;
        ++m_currentYear;
    }
    m_baseView->setYearSetMonth(m_currentYear, m_currentMonth);
}

void ZVCalendar::prevMonthButtonAction()
{
    if (--m_currentMonth < 1) {
        m_currentMonth = 12;
        --m_currentYear;
    }
    m_baseView->setYearSetMonth(m_currentYear, m_currentMonth);
}

void ZVCalendar::todayButtonAction()
{
    const QDateTime now = platform::Clock::now();
    m_currentYear = now.date().year();
    m_currentMonth = now.date().month();
    m_baseView->setYearSetMonthPickedDate(m_currentYear, m_currentMonth, now);
}

// Moves the picked date and lets the page follow, so a step forward from the last day of a month
// shows the next month. Without a picked date the step counts from now.
void ZVCalendar::applyDayStep(int days)
{
    const QDateTime moved = nowOr(m_baseView->pickedDate()).addDays(days);
    m_currentYear = moved.date().year();
    m_currentMonth = moved.date().month();
    m_baseView->setYearSetMonthPickedDate(m_currentYear, m_currentMonth, moved);
}

void ZVCalendar::didTimeGoesToNextDay()
{
    applyDayStep(1);
}

void ZVCalendar::didTimeGoesToPreviousDay()
{
    applyDayStep(-1);
}

void ZVCalendar::confirmButtonAction()
{
    // The callback is emptied before the call, so code that comes back here from inside it cannot
    // report twice. With none left, only the closing remains.
    if (Callback callback = std::exchange(m_callback, nullptr)) {
        const QDateTime picked = m_baseView->pickedDate();
        if (m_baseView->isAllDay()) {
            callback(false, picked, true, 0);
        } else {
            const ZVTimePicker *picker = m_baseView->timePicker();
            // A timed result needs a day, so today is used if none was picked; an all-day result
            // passes the picked date on even when invalid. Seconds are set to 0.
            const QDate day = picked.isValid() ? picked.date() : platform::Clock::now().date();
            callback(false, QDateTime(day, QTime(int(picker->get24Hour()), int(picker->getMinutes()), 0)), false,
                     m_remindOptionIndex);
        }
        if (m_refView && m_refView->window())
            m_refView->window()->activateWindow();
        m_refView = nullptr;
    }
    closeHost();
}

// Reports the clearing first. confirmButtonAction() then finds the callback already taken and just
// closes the host.
void ZVCalendar::clearButtonAction()
{
    if (Callback callback = std::exchange(m_callback, nullptr))
        callback(true, QDateTime(), false, 0);
    confirmButtonAction();
}

void ZVCalendar::cancelButtonAction()
{
    ZVLogger::debug(QStringLiteral("cancelButtonAction"));
    m_callback = nullptr;
    if (m_refView && m_refView->window())
        m_refView->window()->activateWindow();
    closeHost();
}

// Handles a close that started in the host, which counts as a cancel: the callback is dropped
// uncalled. When closeHost() or confirming leads here, m_popover is already empty and ownership
// stays with the local there.
void ZVCalendar::popoverDidClose()
{
    if (m_popover) {
        // Closed from inside the host (a click outside): let the host finish first.
        ZVCalendarHost *host = m_popover.release();
        // The lambda holds only the released host pointer, so it does not touch the calendar when
        // it runs.
        platform::Dispatch::main([host] { delete host; });
    }
    m_refView = nullptr;
    m_callback = nullptr;
}
