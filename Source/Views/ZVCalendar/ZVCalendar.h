#pragma once
// The application-wide date and time picker. One shared instance owns one
// calendar panel and shows it at a button, in a host (by default the arrow
// popover of ZVCalendarPopoverHost; setHostFactory() puts another in). The
// user picks a day, all day or
// a time, and optionally a reminder option, then confirms, clears or cancels;
// the result reaches the caller's callback once (OK and Clear Up) or not at
// all (Cancel, a click outside, a second show).
//
// Showing the calendar for a note that already has a time keeps that time;
// the default time (the next whole hour today, 10:00 on another day) is put in
// only when the user turns the all-day switch off. A reminder index outside
// the option list shows and reports option 0 (no title when the list is empty).

#include "Views/ZVCalendar/ZVCalendarHost.h"
#include "Views/ZVCalendar/ZVTimePickerDelegate.h"

#include <QDateTime>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class ZVCalendarBaseView;

class ZVCalendar : public QObject, public ZVTimePickerDelegate
{
    Q_OBJECT
public:
    // cleared, date (invalid for none), all day, reminder option index.
    using Callback = std::function<void(bool cleared, const QDateTime &date, bool allDay, qint64 remindIndex)>;

    static ZVCalendar &sharedInstance();
    ZVCalendar();
    ~ZVCalendar() override;

    void setHostFactory(std::function<std::unique_ptr<ZVCalendarHost>()> factory);

    void setTitleDateFormatter(const QString &pattern);
    void setAllDayButtonLabel(const QString &label);
    void setTodayLabel(const QString &label);
    void setTimerIconAndLabel(const QPixmap &icon, const QString &label);
    void setReminderIconAndLabel(const QPixmap &icon, const QString &label);
    void setRemindOptions(const QStringList &options);
    // Shows the calendar at the button, or closes it when it is already shown.
    void showCalendarForButtonWithSelectedDateAllowPastSelectionWithAllDayWithRemindWithRemindIndexWithCallback(
        QWidget *button, const QDateTime &selectedDate, bool allowPastSelection, bool allDay, bool showRemind,
        qint64 remindIndex, Callback callback);

    // The controls' actions; the arrows and the switch reach them by name.
    Q_INVOKABLE void nextMonthButtonAction();
    Q_INVOKABLE void prevMonthButtonAction();
    Q_INVOKABLE void switchButtonAction();
    Q_INVOKABLE void cancelButtonAction();
    Q_INVOKABLE void clearButtonAction();
    Q_INVOKABLE void confirmButtonAction();
    Q_INVOKABLE void todayButtonAction();
    void popoverDidClose();
    void didTimeGoesToNextDay() override;
    void didTimeGoesToPreviousDay() override;
    void layoutBaseView();

    ZVCalendarBaseView *baseView() const { return m_baseView; }
    ZVCalendarHost *host() const { return m_popover.get(); }
    bool isShown() const { return m_popover && m_popover->isShown(); }
    qint64 remindOptionIndex() const { return m_remindOptionIndex; }
    int currentYear() const { return m_currentYear; }
    int currentMonth() const { return m_currentMonth; }

private:
    void closeHost();
    void initAll();
    void applyDayStep(int days);

    QPointer<QWidget> m_refView;
    std::unique_ptr<ZVCalendarHost> m_popover;
    ZVCalendarBaseView *m_baseView = nullptr;
    Callback m_callback;
    bool m_allowPastSelection = false;
    QStringList m_remindOptions;
    qint64 m_remindOptionIndex = 0;
    int m_currentYear = 0;
    int m_currentMonth = 0;
    bool m_keepTimeOnNextSwitch = false;
    std::function<std::unique_ptr<ZVCalendarHost>()> m_hostFactory;
};
