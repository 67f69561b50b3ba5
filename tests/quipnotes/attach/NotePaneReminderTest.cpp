// Reminders in the notes page's real window (offscreen) with the real note
// helper: a date set from the open note's chip and from the menu for the
// selected notes, a timed pick whose reminder has passed refused with its
// alert, a date cleared from the picker and from the chip's "DueTimeClear",
// and the collapsed bubble's chip opening its note with the picker.
#include "NotePaneFixture.h"

#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"
#include "Views/ZVCalendar/ZVCalendar.h"
#include "Views/ZVCalendar/ZVCalendarBaseView.h"
#include "Views/ZVCalendar/ZVTimePicker.h"
#include "attach/QNReminderTimeView.h"
#include "platform/Clock.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace attachtest;

// Walks a reminder from click to stored record: the tests put notes into the real helper, open the
// calendar from a chip or through the pane's menu entry, press one of its buttons and look at the
// result. openPage has to run first, because page and pane are null until then, and a list is
// shown again after storing so that the rows exist before they are used. Dates are checked on a
// record fetched anew from the helper, not on the object the test filled in. The calendar is one
// shared instance, so its state outlives a single test.
class NotePaneReminderTest : public ::testing::Test, public PaneFixture
{
protected:
    ZVCalendar &calendar = ZVCalendar::sharedInstance();

    // A note due in three days on a whole minute, reminded two hours before.
    QuipnoteModelPtr storeDatedNote(const QString &text)
    {
        // The insert comes first: stored() later looks the note up by the autoincrement_id the
        // object has after it.
        const auto note = storeNote(text);
        // The division drops the seconds, so the due time survives a round trip through an
        // hour-and-minute picker and can be compared exactly. For 1000030 it gives 16667 minutes,
        // plus 4320 for three days, times 60, which is 1259220.
        const qint64 due = (QDateTime::currentSecsSinceEpoch() / 60 + 3 * 24 * 60) * 60;
        note->setDue_time(double(due));
        // A gap of 7200 seconds is option 5. With the due time three days off, the reminder is
        // still ahead, so confirming it unchanged is not refused.
        note->setReminder_time(double(due - 7200));
        page->client()->updateQuipnote(note);
        return note;
    }
    // Fetches the record again through the client. The search covers condition 1 and answers null
    // when the id is not there, so callers that use the result directly rely on the note being
    // listed.
    QuipnoteModelPtr stored(const QuipnoteModelPtr &note) { return storedNote(note->autoincrement_id()); }
    // The point 8, 8 lies within the 26 pixels of an empty chip's width, so one click serves chips
    // with and without a date.
    void clickChip(QNReminderTimeView *chip) { QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8)); }
};

TEST_F(NotePaneReminderTest, TheOpenNotesChipSetsADateThatIsStoredAndShownOnTheBubble)
{
    openPage();
    const auto note = storeNote(QStringLiteral("Call the plumber"));
    QNRightCellExpandView *editor = showAllAndOpen(0);
    ASSERT_TRUE(editor);
    QNReminderTimeView *chip = editor->reminderTimeView();
    ASSERT_TRUE(chip->isVisible());
    // An open note shows its chip even without a date, which gives the user something to click for
    // the first one.
    EXPECT_TRUE(chip->strTime().isEmpty());
    clickChip(chip);
    ASSERT_TRUE(calendar.isShown());
    EXPECT_EQ(calendar.remindOptionIndex(), 0);
    calendar.confirmButtonAction(); // today, all day
    EXPECT_FALSE(calendar.isShown());

    const auto saved = stored(note);
    ASSERT_TRUE(saved);
    EXPECT_GT(saved->due_time(), 0);
    EXPECT_EQ(saved->reminder_time(), 0) << "an all-day date has no reminder";
    EXPECT_TRUE(prompts.prompter.askedAlerts().isEmpty());
    EXPECT_FALSE(editor->reminderTimeView()->strTime().isEmpty()) << "the chip shows the date";
    // An empty chip is 26 wide, so a larger width shows that the chip was laid out again for its
    // new text.
    EXPECT_GT(editor->reminderTimeView()->width(), 26);

    // Closing the row brings back the bubble, whose chip is another widget than the editor's and
    // must show the same date by itself.
    pane->toggleRowEditing(0, false);
    QNReminderTimeView *bubbleChip = cell(0)->collapseContainer()->reminderTimeView();
    EXPECT_TRUE(bubbleChip->isVisible());
    EXPECT_EQ(bubbleChip->strTime(), item(0)->strDueTime());
}

TEST_F(NotePaneReminderTest, APickedTimeKeepsTheNotesOptionAndAPassedReminderIsRefused)
{
    openPage();
    const auto dated = storeDatedNote(QStringLiteral("Dentist"));
    // Kept as a plain number, so the later checks compare with a value no pick can change.
    const double due = dated->due_time();
    QNRightCellExpandView *editor = showAllAndOpen(0);
    ASSERT_TRUE(editor);
    clickChip(editor->reminderTimeView());
    ASSERT_TRUE(calendar.isShown());
    EXPECT_EQ(calendar.remindOptionIndex(), 5) << "two hours before";
    // Confirming without a change must write the same pair back: neither the due time nor the
    // two-hour gap may drift.
    calendar.confirmButtonAction();
    EXPECT_EQ(stored(dated)->due_time(), due);
    EXPECT_EQ(stored(dated)->reminder_time(), due - 7200);

    // An hour from now, reminded two hours before: already past.
    clickChip(editor->reminderTimeView());
    ASSERT_TRUE(calendar.isShown());
    const QDateTime soon = platform::Clock::now().addSecs(3600);
    // Day and time are set separately and both come from soon, so the day rolls over with the
    // hour: at 23:30 the pick is 00:30 on the next day. The reminder falls at now + 3600 - 7200,
    // an hour ago.
    calendar.baseView()->setPickedDate(soon);
    calendar.baseView()->timePicker()->setHour24AndMinutes(soon.time().hour(), soon.time().minute());
    // The refusal depends on a timed pick with option 5, as an all-day date has no reminder that
    // could have passed. Both are asserted before confirming.
    ASSERT_FALSE(calendar.baseView()->isAllDay());
    ASSERT_EQ(calendar.remindOptionIndex(), 5);
    calendar.confirmButtonAction();
    // The list holds the alerts of the whole test, so one entry also shows that the first
    // confirmation raised none.
    ASSERT_EQ(prompts.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompts.prompter.askedAlerts().first().title, QStringLiteral("Alert"));
    EXPECT_EQ(prompts.prompter.askedAlerts().first().informative, QStringLiteral("TimeHasExpireAlert"));
    EXPECT_EQ(stored(dated)->due_time(), due) << "nothing was stored";
    EXPECT_EQ(stored(dated)->reminder_time(), due - 7200);
}

TEST_F(NotePaneReminderTest, ADateIsClearedFromThePickerAndFromTheChipsMenu)
{
    openPage();
    const auto first = storeDatedNote(QStringLiteral("Renew passport"));
    const auto second = storeDatedNote(QStringLiteral("Book flights"));
    showList(1);
    ASSERT_EQ(pane->items().size(), 2);
    QNRightCellExpandView *editor = open(0);
    ASSERT_TRUE(editor);
    // The note is taken from the row, so the test does not depend on the order in which the list
    // shows the two stored notes.
    const auto firstShown = item(0)->quipnote();
    clickChip(editor->reminderTimeView());
    ASSERT_TRUE(calendar.isShown());
    calendar.clearButtonAction();
    EXPECT_EQ(stored(firstShown)->due_time(), 0);
    EXPECT_EQ(stored(firstShown)->reminder_time(), 0);
    EXPECT_TRUE(editor->reminderTimeView()->strTime().isEmpty());

    pane->toggleRowEditing(0, false);
    QNRightCellExpandView *other = open(1);
    ASSERT_TRUE(other);
    const auto secondShown = item(1)->quipnote();
    // Clearing the first note must leave this one's date alone, and a date has to be there for the
    // zero below to prove anything.
    ASSERT_GT(stored(secondShown)->due_time(), 0);
    EXPECT_TRUE(other->validateDeleteDate());
    other->deleteDateAction()->trigger();
    EXPECT_EQ(stored(secondShown)->due_time(), 0);
    EXPECT_EQ(stored(secondShown)->reminder_time(), 0);
    // The cell is asked for again after the clearing instead of relying on the editor pointer
    // taken before it.
    ASSERT_TRUE(cell(1) && cell(1)->expandContainer());
    EXPECT_TRUE(cell(1)->expandContainer()->reminderTimeView()->strTime().isEmpty());
    EXPECT_FALSE(cell(1)->expandContainer()->validateDeleteDate());
    Q_UNUSED(first);
    Q_UNUSED(second);
}

TEST_F(NotePaneReminderTest, FromTheMenuEverySelectedNoteGetsTheDate)
{
    openPage();
    storeNote(QStringLiteral("Water the plants"));
    storeNote(QStringLiteral("Feed the cat"));
    storeNote(QStringLiteral("Left alone"));
    showList(1);
    // The third row stays unselected as the control: it must come out without a date.
    pane->tableView()->selectRowIndexes({0, 1}, false);
    // The bubble of row 0 is only the anchor here. The last argument marks a menu click, which
    // makes the selection decide the notes, so row 1 gets the date too.
    pane->showDatePickerWithViewAttachViewIsMenuClick(cell(0)->collapseContainer(), nullptr, true);
    ASSERT_TRUE(calendar.isShown());
    EXPECT_EQ(calendar.remindOptionIndex(), 0) << "from the menu: today, all day, option 0";
    calendar.confirmButtonAction();
    EXPECT_GT(stored(item(0)->quipnote())->due_time(), 0);
    EXPECT_GT(stored(item(1)->quipnote())->due_time(), 0);
    EXPECT_EQ(stored(item(2)->quipnote())->due_time(), 0);
    EXPECT_TRUE(cell(0)->collapseContainer()->reminderTimeView()->isVisible()) << "the bubbles show their chips";
    EXPECT_TRUE(cell(1)->collapseContainer()->reminderTimeView()->isVisible());
}

TEST_F(NotePaneReminderTest, TheBubblesChipOpensItsNoteAndThePickerAtTheOpenChip)
{
    openPage();
    storeDatedNote(QStringLiteral("Pay rent"));
    showList(1);
    QNReminderTimeView *bubbleChip = cell(0)->collapseContainer()->reminderTimeView();
    ASSERT_TRUE(bubbleChip->isVisible());
    // One click has three effects, checked in turn: the row opens, it becomes the selection, and
    // the picker shows with the note's own option.
    clickChip(bubbleChip);
    EXPECT_TRUE(item(0)->isExpanded());
    EXPECT_EQ(pane->tableView()->selectedRowIndexes(), QList<int>{0});
    ASSERT_TRUE(calendar.isShown());
    EXPECT_EQ(calendar.remindOptionIndex(), 5);
    calendar.cancelButtonAction();
    EXPECT_TRUE(prompts.prompter.askedAlerts().isEmpty());
}

TEST_F(NotePaneReminderTest, ThePickerOpensWhollyInsideTheWindowAndStaysInsideWhenItGrowsForATime)
{
    openPage();
    // A window with room around it on the screen, the open note near its top.
    QWidget *window = page->view()->window();
    // The margins leave screen space outside the window, so a badly placed picker could really
    // land there. An available area of 1000 x 800 at 0,0 gives a window at 20,80 of 960 x 700.
    window->setGeometry(window->screen()->availableGeometry().adjusted(20, 80, -20, -20));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    storeNote(QStringLiteral("Pay rent"));
    // Answers an empty rectangle while the calendar has no host or window; shownInside rejects
    // that through isValid.
    const auto calendarFrame = [&] {
        ZVCalendarHost *host = calendar.host();
        return host && host->window() ? host->window()->geometry() : QRect();
    };
    const auto shownInside = [&] { return calendarFrame().isValid() && window->geometry().contains(calendarFrame()); };
    const auto describe = [&] {
        const QRect frame = calendarFrame();
        const QRect owner = window->geometry();
        return QStringLiteral("calendar %1,%2 %3x%4 in window %5,%6 %7x%8")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(owner.x())
            .arg(owner.y())
            .arg(owner.width())
            .arg(owner.height())
            .toStdString();
    };

    QNRightCellExpandView *editor = showAllAndOpen(0);
    ASSERT_TRUE(editor);
    clickChip(editor->reminderTimeView());
    ASSERT_TRUE(calendar.isShown());
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(shownInside()) << describe();
    // All day off: the picker grows upwards by the time and reminder rows.
    const int allDayHeight = calendar.host()->frame().height();
    // The height was read before this click, and the queued events run after it, so the comparison
    // sees the picker before and after its growth.
    QTest::mouseClick(calendar.baseView()->switchButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_GT(calendar.host()->frame().height(), allDayHeight);
    EXPECT_TRUE(shownInside()) << describe();
    calendar.cancelButtonAction();
    EXPECT_FALSE(calendar.isShown());
}

TEST_F(NotePaneReminderTest, ADateGivenToANoteInTheTrashRestoresIt)
{
    openPage();
    const auto note = showTrashWithNote(QStringLiteral("Thrown away"));
    // One trashed note makes two rows, the date header and the note, which is why the note is
    // selected at row 1.
    ASSERT_EQ(pane->items().size(), 2);
    pane->tableView()->selectRowIndexes({1}, false);
    pane->showDatePickerWithViewAttachViewIsMenuClick(cell(1)->collapseContainer(), pane->tableView(), true);
    ASSERT_TRUE(calendar.isShown());
    calendar.confirmButtonAction();
    // showTrashWithNote stored state 2. Giving a date sets it back to 1, and the date header goes
    // from the list together with the note.
    EXPECT_EQ(stored(note)->state(), 1);
    EXPECT_GT(stored(note)->due_time(), 0);
    EXPECT_TRUE(pane->items().isEmpty()) << "the restored note leaves the trash";
}

} // namespace
