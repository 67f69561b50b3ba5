// The calendar panel (month page, picking, layout numbers) and the calendar
// presenter (modes and heights, month navigation, results, midnight crossing).
#include "Views/Buttons/ZVBlueButton.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVPopupButton/ZVPopupButton.h"
#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVCalendar/ZVCalendar.h"
#include "Views/ZVCalendar/ZVCalendarBaseView.h"
#include "Views/ZVCalendar/ZVTimePicker.h"
#include "component/Views/ZVCalendar/CalendarResult.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Today is Thursday 17 December 2026, 14:10, for every test here.
const QDateTime kNow(QDate(2026, 12, 17), QTime(14, 10));

class CalendarPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Titles are compared as text and past days are judged against today, so both the month
        // names and the date are pinned here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        platform::Clock::setOverride([] { return kNow; });
    }
    void TearDown() override { platform::Clock::setOverride({}); }

    // The centre of a cell, in the panel's bottom-left coordinates.
    static QPointF cellCenter(const ZVCalendarBaseView &panel, int column, int row)
    {
        // Columns and rows count from 1. At height 439 cell (1, 1) is 30 by 30 at (11, 343), so
        // its centre is (26, 358). updatePickedDateForPoint() takes the same coordinates, with y
        // growing upwards.
        return panel.getGridRectFromIndex(QPoint(column, row)).center();
    }
};

struct PageCase
{
    int year;
    int month;
    QDate firstShown;
};

class MonthPageTest : public CalendarPanelTest, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(MonthPageTest, PageStartsOnTheMondayOnOrBeforeTheFirst)
{
    // The page is 6 rows of 7 days. 1 December 2026 is a Tuesday, so its page starts on 30
    // November; day 41 after that is row 6, column 7 (41 = 5 * 7 + 6), and day 42 falls off the
    // page, which (0, 0) stands for. The first of the month is at most 6 days in, hence in row 1.
    ZVCalendarBaseView panel(QRect(0, 0, 238, 357));
    panel.setYearSetMonth(GetParam().year, GetParam().month);
    EXPECT_EQ(panel.getFirstDateInCurrentPage(), GetParam().firstShown);
    EXPECT_EQ(panel.getDateFromIndex(QPoint(1, 1)), GetParam().firstShown);
    EXPECT_EQ(panel.getIndexFromDate(QDate(GetParam().year, GetParam().month, 1)).y(), 1);
    EXPECT_EQ(panel.getIndexFromDate(GetParam().firstShown.addDays(41)), QPoint(7, 6));
    EXPECT_EQ(panel.getIndexFromDate(GetParam().firstShown.addDays(42)), QPoint(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Months, MonthPageTest,
                         ::testing::Values(PageCase{2020, 6, QDate(2020, 6, 1)},  // starts on a Monday
                                           PageCase{2020, 3, QDate(2020, 2, 24)}, // starts on a Sunday
                                           PageCase{2026, 12, QDate(2026, 11, 30)},
                                           PageCase{2027, 1, QDate(2026, 12, 28)}),
                         testsupport::CaseName());

TEST_F(CalendarPanelTest, GridGeometryAndHitTesting)
{
    // Cells are 30 wide with a 1 point line between them, so they repeat every 31: column 7 starts
    // at 11 + 6 * 31 = 197 and row 6 at 343 - 5 * 31 = 188. A point on a line or outside the grid,
    // such as y 400 above the grid top at 373, gives (0, 0).
    ZVCalendarBaseView panel(QRect(0, 0, 238, 439));
    EXPECT_EQ(panel.gridTopY(), 373);
    EXPECT_EQ(panel.getGridRectFromIndex(QPoint(1, 1)), QRectF(11, 343, 30, 30));
    EXPECT_EQ(panel.getGridRectFromIndex(QPoint(7, 6)), QRectF(197, 188, 30, 30));
    EXPECT_EQ(panel.getGridIndexFromPoint(QPointF(20, 350)), QPoint(1, 1));
    EXPECT_EQ(panel.getGridIndexFromPoint(QPointF(10, 350)), QPoint(0, 0)); // on a grid line
    EXPECT_EQ(panel.getGridIndexFromPoint(QPointF(100, 400)), QPoint(0, 0));
}

TEST_F(CalendarPanelTest, LayoutAt439By238)
{
    ZVCalendarBaseView panel(QRect(0, 0, 238, 439));
    // State 0 is timed mode. The mode and the reminder both change the layout, so they are set
    // before the explicit layout call.
    panel.switchButton()->setState(0);
    panel.setShowRemind(true);
    panel.resizeSubviewsWithOldSize(panel.size());
    // From the bottom up: the bar takes 53, a gap of 8 puts the remind box at 61, and its 38 plus
    // another 8 put the bottom box at 107.
    EXPECT_EQ(panel.bottomBoxRect(), QRectF(10, 107, 218, 72));
    EXPECT_EQ(panel.remindBoxRect(), QRectF(10, 61, 218, 38));
    EXPECT_EQ(panel.switchButtonRect(), QRectF(181, 146, 41, 30));
    EXPECT_EQ(panel.timePickerRect(), QRectF(41, 108, 186, 35));
    EXPECT_EQ(panel.bottomBarViewRect(), QRectF(0, 0, 238, 53));
    EXPECT_EQ(panel.prevMonthButtonRect(), QRectF(6, 411, 22, 22));
    EXPECT_EQ(panel.nextMonthButtonRect(), QRectF(210, 410, 22, 22));
    EXPECT_EQ(panel.titleFieldRect(), QRectF(30, 411, 178, 19));
    EXPECT_EQ(panel.confirmButtonRect(), QRectF(162, 10, 66, 32));
    // The controls sit there in widget coordinates (origin top left).
    EXPECT_EQ(panel.timePicker()->geometry(), QRect(41, 439 - 108 - 35, 186, 35));
    EXPECT_EQ(panel.switchButton()->geometry(), QRect(181, 439 - 146 - 30, 41, 30));
    // This one is flipped within the bottom bar's 53 points, not the panel's height, as its
    // position is relative to the bar: 53 - 10 - 32 = 11.
    EXPECT_EQ(panel.confirmButton()->geometry(), QRect(162, 53 - 10 - 32, 66, 32));
    // The bottom bar's top lies 8 points under the remind box.
    EXPECT_EQ(panel.remindBoxRect().y() - panel.bottomBarViewRect().height(), 8);
}

TEST_F(CalendarPanelTest, AllDayLayoutAt357AndLongAllDayLabel)
{
    ZVCalendarBaseView panel(QRect(0, 0, 238, 357));
    panel.switchButton()->setState(1);
    panel.switchButtonLabel()->setText(QStringLiteral("A very long all-day label text"));
    panel.switchButtonLabel()->adjustSize();
    panel.resizeSubviewsWithOldSize(panel.size());
    // In all-day mode the bottom box is 36 high instead of 72 and sits directly over the bar at 53
    // + 8 = 61, with no remind box between.
    EXPECT_EQ(panel.bottomBoxRect(), QRectF(10, 61, 218, 36));
    EXPECT_EQ(panel.bottomBoxRect().y() - 53, 8);
    const QRectF label = panel.switchButtonLabelRect();
    // The long text does not run into the switch: the label is held to a width of 68 and ends 3
    // points before it.
    EXPECT_EQ(label.width(), 68);
    EXPECT_EQ(label.x() + label.width() + 3, panel.switchButtonRect().x());
}

TEST_F(CalendarPanelTest, PastDaysCannotBePickedUnlessTheStartIsEarlier)
{
    ZVCalendarBaseView panel(QRect(0, 0, 238, 357));
    panel.setYearSetMonth(2026, 12);
    // 16 December is 16 days after the page's first Monday, 30 November, so it is at column 3, row
    // 3. The page stays on December, so the index serves both attempts.
    const QPoint yesterday = panel.getIndexFromDate(QDate(2026, 12, 16));
    panel.updatePickedDateForPoint(cellCenter(panel, yesterday.x(), yesterday.y()));
    EXPECT_FALSE(panel.pickedDate().isValid());
    EXPECT_TRUE(panel.isDayUnavailable(QDate(2026, 12, 16)));
    EXPECT_FALSE(panel.isDayUnavailable(QDate(2026, 12, 17)));

    // An original date before today moves the limit back to itself: with the 14th set, the 14th to
    // the 16th become available and the 13th stays closed.
    panel.setOrgPickedDate(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    EXPECT_FALSE(panel.isDayUnavailable(QDate(2026, 12, 14)));
    EXPECT_TRUE(panel.isDayUnavailable(QDate(2026, 12, 13)));
    panel.updatePickedDateForPoint(cellCenter(panel, yesterday.x(), yesterday.y()));
    // A day picked in the grid carries the time 00:00:01 rather than midnight.
    EXPECT_EQ(panel.pickedDate(), QDateTime(QDate(2026, 12, 16), QTime(0, 0, 1)));

    panel.setAllowPastSelection(true);
    EXPECT_FALSE(panel.isDayUnavailable(QDate(2020, 1, 1)));
}

TEST_F(CalendarPanelTest, DraggingOverNextMonthDaysMovesOneMonth)
{
    ZVCalendar calendar;
    ZVCalendarBaseView *panel = calendar.baseView();
    calendar.todayButtonAction(); // December 2026
    // A month step shows up as a click of the next-month button, so the spy counts the steps the
    // drag causes.
    QSignalSpy steps(panel->nextMonthButton(), &QPushButton::clicked);
    panel->show();
    // Row 6 of December 2026 holds 4 to 10 January.
    const auto widgetPoint = [panel](int column, int row) {
        const QPointF p = panel->getGridRectFromIndex(QPoint(column, row)).center();
        // Grid rects grow upwards and mouse coordinates downwards, hence the flip against the
        // panel's height.
        return QPoint(int(p.x()), int(panel->height() - p.y()));
    };
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, widgetPoint(1, 6));
    for (int column = 2; column <= 7; ++column)
        QTest::mouseMove(panel, widgetPoint(column, 6));
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, widgetPoint(7, 6));
    EXPECT_TRUE(testsupport::waitFor([&] { return calendar.currentMonth() == 1; }));
    EXPECT_EQ(calendar.currentYear(), 2027);
    // This wait is expected to run out: a second step has the whole time to show up before the
    // test accepts that there was none.
    EXPECT_FALSE(testsupport::waitFor([&] { return steps.size() > 1; }, 500));
    // The release is read on the page where the drag took place, where column 7 of the row is 10
    // January. On the January page the same cell would be 7 February.
    EXPECT_EQ(panel->pickedDate().date(), QDate(2027, 1, 10));
}

TEST_F(CalendarPanelTest, TitleFollowsThePageAndThePattern)
{
    ZVCalendar calendar;
    calendar.todayButtonAction();
    EXPECT_EQ(calendar.baseView()->titleText(), QStringLiteral("2026 Dec"));
    calendar.nextMonthButtonAction();
    EXPECT_EQ(calendar.baseView()->titleText(), QStringLiteral("2027 Jan"));
    calendar.prevMonthButtonAction();
    calendar.prevMonthButtonAction();
    EXPECT_EQ(calendar.baseView()->titleText(), QStringLiteral("2026 Nov"));
    calendar.setTitleDateFormatter(QStringLiteral("MMMM yyyy"));
    EXPECT_EQ(calendar.baseView()->titleField()->text(), QStringLiteral("November 2026"));
}

using Result = CalendarResult;

class CalendarShowTest : public CalendarPanelTest
{
protected:
    void SetUp() override
    {
        // The base sets the locale and the clock, which have to be in place before the calendar is
        // shown.
        CalendarPanelTest::SetUp();
        window.resize(600, 600);
        button = new QPushButton(QStringLiteral("Due"), &window);
        button->setGeometry(400, 500, 80, 30);
        window.show();
        calendar.setRemindOptions(
            {QStringLiteral("At time"), QStringLiteral("5 min"), QStringLiteral("15 min"), QStringLiteral("1 hour")});
    }

    void show(const QDateTime &date, bool allDay, bool remind, qint64 index)
    {
        // The result is not reset between shows here, so calls adds up over a whole test.
        showRecording(calendar, button, date, allDay, remind, index, result);
    }

    bool settledAt(int height)
    {
        return testsupport::waitFor([&] { return calendar.host() && calendar.host()->frame().height() == height; });
    }

    QWidget window;
    QPushButton *button = nullptr;
    ZVCalendar calendar;
    Result result;
};

// The remind box with its gap costs 38 + 8 = 46, which separates 439 from 393; the time row costs
// 36, which separates 393 from 357. In all-day mode the reminder is hidden even though it was
// asked for.
TEST_F(CalendarShowTest, HeightsOfTheThreeModes)
{
    show(QDateTime(), false, true, 0);
    EXPECT_TRUE(settledAt(439));
    EXPECT_TRUE(calendar.baseView()->timePicker()->isVisible());
    // The calendar must be closed before the next show, which would otherwise just close it.
    calendar.cancelButtonAction();

    show(QDateTime(), false, false, 0);
    EXPECT_TRUE(settledAt(393));
    calendar.cancelButtonAction();

    show(QDateTime(), true, true, 0);
    EXPECT_TRUE(settledAt(357));
    EXPECT_FALSE(calendar.baseView()->timePicker()->isVisible());
    EXPECT_FALSE(calendar.baseView()->remindButton()->isVisible());
    EXPECT_EQ(calendar.baseView()->height(), 357);
}

TEST_F(CalendarShowTest, PopoverStandsAboveTheButton)
{
    show(QDateTime(), true, false, 0);
    const QRect frame = calendar.host()->frame();
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_EQ(frame.y() + frame.height(), buttonOnScreen.y() + 5);
    EXPECT_EQ(frame.x() + frame.width(), buttonOnScreen.x() + buttonOnScreen.width() - 2);
}

TEST_F(CalendarShowTest, OkInTimedModeReportsDayTimeAndTheReminderShown)
{
    const QDateTime due(QDate(2026, 12, 20), QTime(15, 25));
    show(due, false, true, 2);
    EXPECT_TRUE(settledAt(439));
    // The note's own time stays.
    EXPECT_EQ(calendar.baseView()->timePicker()->get24Hour(), 15);
    EXPECT_EQ(calendar.baseView()->timePicker()->getMinutes(), 25);
    EXPECT_EQ(calendar.baseView()->remindButton()->title(), QStringLiteral("15 min"));
    calendar.confirmButtonAction();
    ASSERT_EQ(result.calls, 1);
    EXPECT_FALSE(result.cleared);
    EXPECT_FALSE(result.allDay);
    EXPECT_EQ(result.date, QDateTime(QDate(2026, 12, 20), QTime(15, 25, 0)));
    EXPECT_EQ(result.index, 2);
    EXPECT_FALSE(calendar.isShown());
}

TEST_F(CalendarShowTest, SwitchingToTimedPutsInTheDefaultTime)
{
    struct Case
    {
        QDateTime date;
        int hour;
        int minutes;
    };
    // Switching from all-day to timed does not bring back the time in the given date. For today it
    // takes the next full hour, 14:10 giving 15:00; for another day it takes 10:00, though the
    // date says 8:00.
    const Case cases[] = {{kNow, 15, 0}, {QDateTime(QDate(2026, 12, 24), QTime(8, 0)), 10, 0}};
    for (const Case &c : cases) {
        show(c.date, true, false, 0);
        EXPECT_TRUE(settledAt(357));
        clickCenter(calendar.baseView()->switchButton()); // the user turns all day off
        EXPECT_TRUE(settledAt(393));
        EXPECT_EQ(calendar.baseView()->timePicker()->get24Hour(), c.hour);
        EXPECT_EQ(calendar.baseView()->timePicker()->getMinutes(), c.minutes);
        calendar.cancelButtonAction();
    }
    // Late in the evening the next full hour would be tomorrow's 0:00, so the time stops at 23:59
    // instead.
    platform::Clock::setOverride([] { return QDateTime(QDate(2026, 12, 17), QTime(23, 40)); });
    show(QDateTime(QDate(2026, 12, 17), QTime(23, 40)), true, false, 0);
    EXPECT_TRUE(settledAt(357));
    clickCenter(calendar.baseView()->switchButton());
    EXPECT_TRUE(settledAt(393));
    EXPECT_EQ(calendar.baseView()->timePicker()->get24Hour(), 23);
    EXPECT_EQ(calendar.baseView()->timePicker()->getMinutes(), 59);
}

TEST_F(CalendarShowTest, OkInAllDayModeAfterClickingADay)
{
    show(QDateTime(), true, false, 0);
    ZVCalendarBaseView *panel = calendar.baseView();
    // Shown without a date, the calendar is on the current month, where the 23rd is at column 3,
    // row 4. On a page without that day the index would be (0, 0), which is no cell to pick.
    const QPoint index = panel->getIndexFromDate(QDate(2026, 12, 23));
    panel->updatePickedDateForPoint(panel->getGridRectFromIndex(index).center());
    calendar.confirmButtonAction();
    ASSERT_EQ(result.calls, 1);
    EXPECT_TRUE(result.allDay);
    EXPECT_EQ(result.date, QDateTime(QDate(2026, 12, 23), QTime(0, 0, 1)));
    EXPECT_EQ(result.index, 0);
}

TEST_F(CalendarShowTest, ClearCancelAndASecondShow)
{
    show(kNow, true, false, 0);
    calendar.clearButtonAction();
    ASSERT_EQ(result.calls, 1);
    EXPECT_TRUE(result.cleared);
    EXPECT_FALSE(result.date.isValid());
    EXPECT_FALSE(calendar.isShown());

    show(kNow, true, false, 0);
    calendar.cancelButtonAction();
    show(kNow, true, false, 0);
    show(kNow, true, false, 0); // the same button again closes it
    EXPECT_FALSE(calendar.isShown());
    calendar.confirmButtonAction();
    // Still the one call from clearing: the cancel, the closing show and the confirm after it
    // added none.
    EXPECT_EQ(result.calls, 1);
}

TEST_F(CalendarShowTest, ClickOutsideEndsWithoutCallback)
{
    show(kNow, true, false, 0);
    ASSERT_TRUE(calendar.isShown());
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(calendar.isShown());
    calendar.confirmButtonAction();
    EXPECT_EQ(result.calls, 0);
}

TEST_F(CalendarShowTest, ReminderIndexOutsideTheListIsOptionZero)
{
    // The list has options 0 to 3. An index of 9 falls back to 0 at showing, and both the title
    // and the result follow it.
    show(kNow, false, true, 9);
    EXPECT_TRUE(settledAt(439));
    EXPECT_EQ(calendar.remindOptionIndex(), 0);
    EXPECT_EQ(calendar.baseView()->remindButton()->title(), QStringLiteral("At time"));
    calendar.confirmButtonAction();
    EXPECT_EQ(result.index, 0);
}

TEST_F(CalendarShowTest, PickedReminderOptionIsReported)
{
    show(kNow, false, true, 0);
    EXPECT_TRUE(settledAt(439));
    ZVPopupButton *popup = calendar.baseView()->remindButton();
    const qreal narrowWidth = calendar.baseView()->remindButtonRect().width();
    clickCenter(popup);
    // contentView() is there while the list is open and null once it has closed, which the wait
    // below relies on.
    ASSERT_NE(popup->contentView(), nullptr);
    ASSERT_EQ(popup->contentView()->items().size(), 4);
    EXPECT_TRUE(popup->contentView()->items().at(0)->selected());
    clickCenter(popup->contentView()->items().at(3));
    EXPECT_TRUE(testsupport::waitFor([&] { return !popup->contentView(); }));
    EXPECT_TRUE(calendar.isShown()); // picking in the list keeps the calendar open
    EXPECT_EQ(popup->title(), QStringLiteral("1 hour"));
    EXPECT_EQ(calendar.remindOptionIndex(), 3);
    // The popup fits its new title and stays flush with the remind box's right edge.
    const QRectF button = calendar.baseView()->remindButtonRect();
    const QRectF box = calendar.baseView()->remindBoxRect();
    EXPECT_NE(button.width(), narrowWidth);
    EXPECT_EQ(button.x() + button.width(), box.x() + box.width());
    // QRect::right() is x + width - 1, hence the 1. With the box at x 10 and 218 wide both sides
    // come to 228.
    EXPECT_EQ(popup->geometry().right() + 1, int(box.x() + box.width()));
    clickCenter(calendar.baseView()->confirmButton());
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.index, 3);
}

TEST_F(CalendarShowTest, StepPastMidnightMovesThePickedDayAndPage)
{
    show(QDateTime(QDate(2026, 12, 31), QTime(23, 30)), false, false, 0);
    EXPECT_TRUE(settledAt(393));
    ZVTimePicker *picker = calendar.baseView()->timePicker();
    // 23:30 plus an hour is 0:30 on 1 January 2027, so the picker's step carries over into the
    // picked day, and the page follows across the year. The step back undoes it, and OK reports
    // the date the test started with.
    picker->hourUp();
    EXPECT_EQ(calendar.baseView()->pickedDate().date(), QDate(2027, 1, 1));
    EXPECT_EQ(calendar.currentYear(), 2027);
    EXPECT_EQ(calendar.currentMonth(), 1);
    picker->hourDown();
    EXPECT_EQ(calendar.baseView()->pickedDate().date(), QDate(2026, 12, 31));
    calendar.confirmButtonAction();
    EXPECT_EQ(result.date, QDateTime(QDate(2026, 12, 31), QTime(23, 30)));
}

} // namespace
