#pragma once
// What the calendar's callback reported, and a show that records into it.
#include "Views/ZVCalendar/ZVCalendar.h"

#include <QDateTime>
#include <QTest>
#include <QWidget>

struct CalendarResult
{
    int calls = 0;
    bool cleared = false;
    QDateTime date;
    bool allDay = false;
    qint64 index = -1;
};

// Shows the calendar at the button without past selection; every callback lands in the result.
inline void showRecording(ZVCalendar &calendar, QWidget *button, const QDateTime &date, bool allDay, bool remind,
                          qint64 index, CalendarResult &result)
{
    calendar.showCalendarForButtonWithSelectedDateAllowPastSelectionWithAllDayWithRemindWithRemindIndexWithCallback(
        button, date, false, allDay, remind, index, [&result](bool cleared, const QDateTime &d, bool a, qint64 i) {
            ++result.calls;
            result.cleared = cleared;
            result.date = d;
            result.allDay = a;
            result.index = i;
        });
}

// A left click in the middle of a control, as the user makes it.
inline void clickCenter(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}
