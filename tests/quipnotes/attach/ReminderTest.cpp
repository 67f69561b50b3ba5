// Reminders: the option a stored pair selects, the reminder date of a pick,
// the writing of a pick into the notes with its expired check, and the chip
// as a real widget.
#include "AttachTestSupport.h"

#include "QNBundle.h"
#include "Views/ZVCalendar/ZVCalendar.h"
#include "attach/QNReminderPicker.h"
#include "attach/QNReminderTimeView.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "views/QNRightCellCollapseView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace attachtest;

// Checks reminders from the arithmetic up to the drawn chip. QNReminderOptions turns the seconds
// between due time and reminder into an option and back, QNReminderPicker turns a note into the
// calendar's opening state and a finished pick into changes on notes, and QNReminderTimeView shows
// the resulting text. The picker reaches its notes and its storage only through a delegate, so the
// write tests hand it a recording one and need no page or helper. A pick is checked for an expired
// reminder before any note is changed.
struct GapCase
{
    const char *name;
    // Due time minus reminder time, in seconds; negative when the reminder lies after the due
    // time.
    qint64 gap;
    qint64 index;
};

class ReminderOptionIndexTest : public ::testing::TestWithParam<GapCase>
{
};

// Tests the same gap twice, first on the bare lookup and then through a note that carries the
// pair, so the picker's opening state cannot differ from the table.
TEST_P(ReminderOptionIndexTest, DueMinusReminderSelectsItsOption)
{
    EXPECT_EQ(QNReminderOptions::indexForGap(GetParam().gap), GetParam().index);
    auto note = std::make_shared<QuipnoteModel>();
    note->setDue_time(2000000000);
    // With a gap of 7200 the reminder is 1999992800, which must select option 5. With a gap of 0
    // it equals the due time, and the note still counts as timed because a reminder is set.
    note->setReminder_time(2000000000 - double(GetParam().gap));
    const auto state = QNReminderPicker::initialStateForNote(note, QDateTime::currentDateTime());
    EXPECT_FALSE(state.allDay) << "a reminder means a timed date";
    EXPECT_EQ(state.remindIndex, GetParam().index);
    EXPECT_EQ(state.date.toSecsSinceEpoch(), 2000000000);
}

// Only exact gaps have an option of their own. 600 lies between 300 and 900 and yet gives 0, not a
// neighbour, so 0 stands for "on time" as well as for a gap that is not in the table.
INSTANTIATE_TEST_SUITE_P(Gaps, ReminderOptionIndexTest,
                         ::testing::Values(GapCase{"on time", 0, 0}, GapCase{"five minutes", 300, 1},
                                           GapCase{"fifteen minutes", 900, 2}, GapCase{"half an hour", 1800, 3},
                                           GapCase{"one hour", 3600, 4}, GapCase{"two hours", 7200, 5},
                                           GapCase{"one day", 86400, 6}, GapCase{"one week", 604800, 7},
                                           GapCase{"ten minutes", 600, 0}, GapCase{"negative", -300, 0}),
                         testsupport::CaseName());

TEST(ReminderInitialStateTest, ADueDateWithoutReminderIsAllDayAndTheMenuOpensOnToday)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto note = std::make_shared<QuipnoteModel>();
    note->setDue_time(2000000000);
    // The reminder time was never set, and that alone makes the state all day.
    auto state = QNReminderPicker::initialStateForNote(note, now);
    EXPECT_TRUE(state.allDay);
    EXPECT_EQ(state.remindIndex, 0);
    EXPECT_EQ(state.date.toSecsSinceEpoch(), 2000000000);
    // A null note is how the menu case asks for a state: the moment passed in comes back unchanged
    // as the date.
    state = QNReminderPicker::initialStateForNote(nullptr, now);
    EXPECT_EQ(state.date, now);
    EXPECT_TRUE(state.allDay);
}

TEST(ReminderDateTest, TheReminderFiresTheOptionsOffsetBeforeTheDate)
{
    const QDateTime date = QDateTime::fromSecsSinceEpoch(2000000000);
    EXPECT_EQ(QNReminderOptions::reminderDate(date, false, 0), date);
    // Option 2 is fifteen minutes, so 900 seconds come off the date. This is the reverse of the
    // gap lookup above.
    EXPECT_EQ(QNReminderOptions::reminderDate(date, false, 2).toSecsSinceEpoch(), 2000000000 - 900);
    EXPECT_EQ(QNReminderOptions::reminderDate(date, false, 7).toSecsSinceEpoch(), 2000000000 - 604800);
    // An invalid date is the answer for "no reminder", so callers have to test isValid before
    // using it.
    EXPECT_FALSE(QNReminderOptions::reminderDate(date, true, 3).isValid()) << "all day has no reminder";
    // The options run from 0 to 7. The first index past the end gives an invalid date instead of
    // reading beyond the table.
    EXPECT_FALSE(QNReminderOptions::reminderDate(date, false, 8).isValid());
    EXPECT_EQ(QNReminderOptions::titleKeys().size(), 8);
    // The titles share the index with the gaps: 5 is the option for 7200 seconds.
    EXPECT_EQ(QNReminderOptions::titleKeys().at(5), QStringLiteral("QNCalendarOption2Hours"));
}

// Stands where the pane would: it hands the picker a fixed set of notes and logs each call with
// its arguments, in order. The logged notes are shared pointers, so a list comparison asks for the
// same objects, not for equal contents.
class RecordingReminderDelegate : public QNReminderPickerDelegate
{
public:
    QList<QuipnoteModelPtr> reminderPickerNotes(bool isMenuClick) override
    {
        menuAsked << isMenuClick;
        return notes;
    }
    // Decides which way the picker saves: false leads to updateQuipnote for the notes, true to one
    // removeRestoredNotes call.
    bool reminderPickerRemovesRestoredRows() override { return trashWithoutSearch; }
    void refreshReminderViewForNote(const QuipnoteModelPtr &note) override { refreshed << note; }
    void updateQuipnote(const QuipnoteModelPtr &note) override { stored << note; }
    // Appends one list per call, so the outer size counts calls and the inner one counts notes.
    void removeRestoredNotes(const QList<QuipnoteModelPtr> &removedNotes) override { removed << removedNotes; }
    void reloadLeftView() override { ++leftReloads; }

    QList<QuipnoteModelPtr> notes;
    QList<bool> menuAsked;
    bool trashWithoutSearch = false;
    QList<QuipnoteModelPtr> refreshed;
    QList<QuipnoteModelPtr> stored;
    QList<QList<QuipnoteModelPtr>> removed;
    int leftReloads = 0;
};

class ReminderWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            auto note = std::make_shared<QuipnoteModel>();
            // State 2 puts the notes in the trash, so a test can also see that giving a date
            // restores them to state 1.
            note->setState(2);
            delegate.notes << note;
        }
    }
    RecordingReminderDelegate delegate;
    // The picker keeps a pointer to the delegate, which must therefore be declared above it:
    // members are built in order and destroyed in reverse.
    QNReminderPicker picker{&delegate};
    PrompterScope prompts;
};

TEST_F(ReminderWriteTest, AValidPickStoresEveryNoteInOrderAndRestoresThem)
{
    const QDateTime due = QDateTime::currentDateTime().addDays(2);
    // The arguments are menu click, clear, date, all day and option index. Option 4 is one hour,
    // hence the 3600 seconds below.
    picker.completeWithPick(true, false, due, false, 4);
    EXPECT_EQ(delegate.stored, delegate.notes);
    EXPECT_EQ(delegate.menuAsked, QList<bool>{true});
    EXPECT_EQ(delegate.leftReloads, 1);
    for (const QuipnoteModelPtr &note : delegate.notes) {
        EXPECT_EQ(note->state(), 1);
        // Times are stored in whole seconds, so the milliseconds of the picked moment are dropped
        // on both sides of the comparison.
        EXPECT_EQ(note->due_time(), double(due.toSecsSinceEpoch()));
        EXPECT_EQ(note->reminder_time(), double(due.toSecsSinceEpoch() - 3600));
    }
    EXPECT_TRUE(prompts.prompter.askedAlerts().isEmpty());
}

TEST_F(ReminderWriteTest, AnExpiredReminderIsRefusedOnceAndNothingIsStored)
{
    // Ten minutes from now with the fifteen-minute option.
    picker.completeWithPick(true, false, QDateTime::currentDateTime().addSecs(600), false, 2);
    EXPECT_TRUE(delegate.stored.isEmpty());
    // The reminder would fall at now + 600 - 900, five minutes ago. Three notes are affected but
    // one alert is asked, because the check concerns the pick and not each note.
    ASSERT_EQ(prompts.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompts.prompter.askedAlerts().first().title, QStringLiteral("Alert"));
    EXPECT_EQ(prompts.prompter.askedAlerts().first().informative, QStringLiteral("TimeHasExpireAlert"));
    // A refusal leaves the note objects untouched too, not just the store.
    EXPECT_EQ(delegate.notes.first()->due_time(), 0);
    EXPECT_EQ(delegate.notes.first()->reminder_time(), 0);
}

TEST_F(ReminderWriteTest, AllDayOnAPastDayIsStoredWithoutReminderOrAlert)
{
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    // An all-day pick has no reminder that could expire, so even yesterday is accepted. The due
    // time is the very moment passed in, not the start of that day.
    picker.completeWithPick(false, false, yesterday, true, 0);
    EXPECT_EQ(delegate.stored.size(), 3);
    EXPECT_EQ(delegate.notes.first()->reminder_time(), 0);
    EXPECT_EQ(delegate.notes.first()->due_time(), double(yesterday.toSecsSinceEpoch()));
    EXPECT_TRUE(prompts.prompter.askedAlerts().isEmpty());
}

TEST_F(ReminderWriteTest, ClearingStoresZeroesForEveryNote)
{
    // Non-zero values go in first, so the zeroes at the end can only come from the clearing.
    for (const QuipnoteModelPtr &note : delegate.notes) {
        note->setDue_time(5);
        note->setReminder_time(4);
    }
    // With the clear flag set the date plays no part, so an invalid one is enough.
    picker.completeWithPick(true, true, QDateTime(), false, 0);
    EXPECT_EQ(delegate.stored.size(), 3);
    for (const QuipnoteModelPtr &note : delegate.notes)
        EXPECT_EQ(note->due_time() + note->reminder_time(), 0);
}

TEST_F(ReminderWriteTest, InTheTrashWithoutSearchTheRestoredRowsLeaveTheList)
{
    delegate.trashWithoutSearch = true;
    picker.completeWithPick(true, false, QDateTime::currentDateTime().addDays(1), true, 0);
    EXPECT_TRUE(delegate.stored.isEmpty()) << "leaving the list stores them";
    // All three notes leave in a single call, already restored when the delegate gets them.
    ASSERT_EQ(delegate.removed.size(), 1);
    EXPECT_EQ(delegate.removed.first(), delegate.notes);
    EXPECT_EQ(delegate.notes.first()->state(), 1);
}

TEST_F(ReminderWriteTest, ThePickerOpensOnTheNotesOptionAndWritesWhatTheCalendarConfirms)
{
    QWidget window;
    window.resize(400, 300);
    // The window owns the anchor and deletes it at the end of the test; the picker needs a widget
    // inside a shown window to open at.
    auto *anchor = new QWidget(&window);
    anchor->setGeometry(100, 200, 60, 24);
    window.show();
    // Three days ahead on a whole minute, with its reminder two hours before.
    const qint64 due = (QDateTime::currentSecsSinceEpoch() / 60 + 3 * 24 * 60) * 60;
    const QuipnoteModelPtr note = delegate.notes.first();
    note->setDue_time(double(due));
    note->setReminder_time(double(due - 7200));
    // The delegate answers with this one note, so the write goes to the note the picker was opened
    // on.
    delegate.notes = {note};

    // The plug-in's own texts, so the picture shows what a user sees.
    QNBundle::setResourcesPath(testsupport::sourceDir() + QStringLiteral("/plugins/quipnotes/Resources"));
    platform::Localization::setLanguage(QStringLiteral("en"));
    ZVCalendar &calendar = ZVCalendar::sharedInstance();
    picker.showDatePicker(anchor, nullptr, false, note);
    // Path and language go back right after the picker has opened, before the first assertion that
    // could end the test early and leave them set for later ones.
    QNBundle::setResourcesPath(QString());
    platform::Localization::setLanguage(QString());
    ASSERT_TRUE(calendar.isShown());
    EXPECT_EQ(calendar.remindOptionIndex(), 5);
    ASSERT_TRUE(
        calendar.host()->window()->grab().save(screenshotFolder() + QStringLiteral("/quipnotes-reminder-picker.png")));
    calendar.confirmButtonAction();
    ASSERT_EQ(delegate.stored, QList<QuipnoteModelPtr>{note});
    EXPECT_EQ(delegate.menuAsked, QList<bool>{false});
    EXPECT_EQ(note->due_time(), double(due));
    EXPECT_EQ(note->reminder_time(), double(due - 7200));
    EXPECT_EQ(delegate.leftReloads, 1);

    // The note still has its date, yet a menu click opens on option 0: the flag outweighs the note
    // passed along.
    picker.showDatePicker(anchor, nullptr, true, note);
    ASSERT_TRUE(calendar.isShown());
    EXPECT_EQ(calendar.remindOptionIndex(), 0) << "from the menu: today, all day, option 0";
    calendar.clearButtonAction();
    EXPECT_EQ(delegate.menuAsked.last(), true);
    EXPECT_EQ(note->due_time(), 0);
    EXPECT_EQ(note->reminder_time(), 0);
    EXPECT_FALSE(calendar.isShown());
}

class ReminderChipTest : public ::testing::Test
{
protected:
    // Declared before the two widgets it is parent to, so they are destroyed first and take
    // themselves off its child list. The other way round, the window would delete members it does
    // not own.
    QWidget window;
    // The chip picks its form from its parent: inside this type it is the collapsed one, inside
    // the plain widget below the expanded one.
    QNRightCellCollapseView collapsed{&window};
    QWidget expanded{&window};
};

TEST_F(ReminderChipTest, TheWidthFollowsTheTextAndTheCellsForm)
{
    auto *inCollapsed = new QNReminderTimeView(&collapsed);
    auto *inExpanded = new QNReminderTimeView(&expanded);
    EXPECT_EQ(inExpanded->viewWidth(), 26) << "an empty chip";
    // For an empty text the static function gives 32 while the empty chip itself gives 26, so the
    // two agree only once there is text, as checked below.
    EXPECT_EQ(QNReminderTimeView::viewWidthExpanded(QString(), true), 32);
    const QString text = QStringLiteral("Tomorrow 09:30");
    inCollapsed->setStrTimeIsOverdue(text, true);
    inExpanded->setStrTimeIsOverdue(text, false);
    // The label is rounded up before the fixed parts are added. A label 90 wide makes a collapsed
    // chip of 2 + 90 + 18 + 4 + 2 = 116 and an expanded one of 128.
    const double label = std::ceil(QFontMetricsF(inExpanded->textField()->font()).horizontalAdvance(text));
    EXPECT_EQ(inCollapsed->viewWidth(), std::ceil(2 + label + 18 + 4 + 2));
    EXPECT_EQ(inExpanded->viewWidth(), std::ceil(2 + label + 18 + 4 + 2) + 12);
    EXPECT_EQ(QNReminderTimeView::viewWidthExpanded(text, true), inExpanded->viewWidth());
    EXPECT_EQ(QNReminderTimeView::viewWidthExpanded(text, false), inCollapsed->viewWidth());
    EXPECT_TRUE(inCollapsed->isOverdue());
    EXPECT_EQ(inCollapsed->textField()->text(), text);
}

TEST_F(ReminderChipTest, TheFormDecidesTheIconTheDividerAndWhereTheTextStarts)
{
    auto *inCollapsed = new QNReminderTimeView(&collapsed);
    auto *inExpanded = new QNReminderTimeView(&expanded);
    for (QNReminderTimeView *chip : {inCollapsed, inExpanded}) {
        chip->resize(120, 24);
        chip->setStrTimeIsOverdue(QStringLiteral("12-20 10:00"), false);
    }
    EXPECT_TRUE(inCollapsed->isInCollapsedCell());
    // The text starts 12 further right in the expanded form, the same 12 that its width has extra.
    EXPECT_EQ(inCollapsed->textField()->x(), 22);
    EXPECT_EQ(inExpanded->textField()->x(), 34);
    EXPECT_TRUE(inCollapsed->dividerRect().isEmpty());
    // The divider stands at x 27, between the icon's right edge at 22 and the text at 34. In a
    // chip 24 high, its 11 pixels are centred from y 6.5.
    EXPECT_EQ(inExpanded->dividerRect(), QRectF(4 + 23, (24 - 11) / 2.0, 1, 11));
    EXPECT_EQ(inExpanded->iconRect(), QRectF(4, 3, 18, 18));
    EXPECT_EQ(inCollapsed->iconName(), QStringLiteral("Quipnote_收起的Quip提醒icon_normal"));
    // Each form has its own pair of icon names, and enabling picks one of the two, so both forms
    // are switched off and compared.
    inCollapsed->setEnable(false);
    EXPECT_EQ(inCollapsed->iconName(), QStringLiteral("Quipnote_收起的Quip提醒icon_diabled"));
    inExpanded->setEnable(false);
    EXPECT_EQ(inExpanded->iconName(), QStringLiteral("Quipnote展开的Quip_提醒icon_disabled"));
    inExpanded->setStrTime(QString());
    EXPECT_EQ(inExpanded->iconRect(), QRectF(3, 3, 18, 18)) << "an empty chip centres its icon";
}

TEST_F(ReminderChipTest, AClickCallsTheActionOnlyWhenEnabled)
{
    auto *chip = new QNReminderTimeView(&expanded);
    chip->resize(60, 24);
    QObject target;
    int clicks = 0;
    // The action receives the chip that was clicked, so one handler can serve several chips.
    chip->setAction(&target, [&](QNReminderTimeView *sender) {
        EXPECT_EQ(sender, chip);
        ++clicks;
    });
    window.show();
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    chip->setEnable(false);
    // The count must stay at 1 after the same click on the disabled chip.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ReminderChipTest, BothFormsDrawTheirIconAndText)
{
    window.resize(260, 70);
    window.setStyleSheet(QStringLiteral("background: #3a3f47"));
    window.setAutoFillBackground(true);
    collapsed.setGeometry(10, 10, 240, 24);
    expanded.setGeometry(10, 40, 240, 24);
    auto *a = new QNReminderTimeView(&collapsed);
    auto *b = new QNReminderTimeView(&expanded);
    a->setStrTimeIsOverdue(QStringLiteral("Today 18:00"), false);
    b->setStrTimeIsOverdue(QStringLiteral("Tomorrow 09:30"), false);
    // The width is taken after the text is set, because it is computed from the text.
    a->setGeometry(0, 0, int(a->viewWidth()), 24);
    b->setGeometry(0, 0, int(b->viewWidth()), 24);
    // The sampled point 23, 22 is near the icon's middle in the upper chip, whose parent starts at
    // 10, 10. Point 5, 5 lies outside both rows and shows the plain background.
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(screenshotFolder() + QStringLiteral("/quipnotes-reminder-chips.png")));
    // Something other than the background is drawn where the icons are.
    EXPECT_NE(shot.pixelColor(10 + 4 + 9, 10 + 12), shot.pixelColor(5, 5));
}

} // namespace
