#pragma once
// Giving notes a date and a reminder: the reminder options (their titles and
// how long before the due time each fires), the option a stored pair selects,
// and the picker flow that the note pane drives. The flow configures the
// shared calendar popover, opens it for a note's chip or for the selected
// notes, and writes the user's pick into the notes: a timed pick whose
// reminder is already past is refused with the "TimeHasExpireAlert" alert.
// Main thread only.

#include "core/QuipnoteModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace QNReminderOptions {

constexpr int Count = 8;
// The localization keys of the option titles, in the picker's order.
QStringList titleKeys();
// Seconds before the due time the option fires; -1 outside the table.
qint64 offsetOfIndex(qint64 index);
// The option whose offset equals due minus reminder; 0 for any other gap.
qint64 indexForGap(qint64 seconds);
// The reminder date of a pick: none when all day or the index is outside
// the table, else the date moved back by the option's offset.
QDateTime reminderDate(const QDateTime &date, bool allDay, qint64 index);

} // namespace QNReminderOptions

// What the picker asks of the note pane.
class QNReminderPickerDelegate
{
public:
    virtual ~QNReminderPickerDelegate();
    // The notes a completion writes: the selected rows' notes (menu) or the
    // note of the chip's cell, as they are when the user confirms.
    virtual QList<QuipnoteModelPtr> reminderPickerNotes(bool isMenuClick) = 0;
    // The Trash list is shown and the search field is empty.
    virtual bool reminderPickerRemovesRestoredRows() = 0;
    virtual void refreshReminderViewForNote(const QuipnoteModelPtr &note) = 0;
    virtual void updateQuipnote(const QuipnoteModelPtr &note) = 0;
    // Rows restored out of the Trash leave the list (action 6, reloading).
    virtual void removeRestoredNotes(const QList<QuipnoteModelPtr> &notes) = 0;
    virtual void reloadLeftView() = 0;
};

class QNReminderPicker : public QObject
{
    Q_OBJECT
public:
    explicit QNReminderPicker(QNReminderPickerDelegate *delegate, QObject *parent = nullptr);

    // The initial state of the picker for a note (none: from the menu):
    // today, all day, option 0, or the note's due date with its option.
    struct InitialState
    {
        QDateTime date;
        bool allDay = true;
        qint64 remindIndex = 0;
    };
    static InitialState initialStateForNote(const QuipnoteModelPtr &note, const QDateTime &now);

    // Configures the shared calendar with the plug-in's texts and images.
    static void configureCalendar();
    // Opens the shared calendar at the anchor (or closes it when it is open).
    // note is the chip's note (ignored from the menu).
    void showDatePicker(QWidget *anchor, QWidget *attach, bool isMenuClick, const QuipnoteModelPtr &note);

    // The calendar's completion; public for the pane's menu paths and tests.
    void completeWithPick(bool isMenuClick, bool cleared, const QDateTime &date, bool allDay, qint64 remindIndex);

    // Writes the pick into the notes; answers false when it was refused as
    // expired (the notes from there on keep their stored times).
    bool updateRemindTime(const QList<QuipnoteModelPtr> &notes, const QDateTime &date, const QDateTime &reminder,
                          bool allDay, bool cleared);

private:
    QNReminderPickerDelegate *m_delegate = nullptr;
};
