// The time picker: the 12-hour clock, stepping across noon and midnight (and
// telling the delegate about the day change), digit entry, field selection.
#include "Views/ZVCalendar/ZVTimePicker.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives a time picker through its public calls and through synthetic key and mouse events, then
// reads the result back as text, selection, or day-change counts. The fixture wires the picker to
// a counting delegate, so a test can tell a step that crosses midnight from one that only changes
// the clock face. Digit entry depends on the time between keystrokes, so the fixture replaces the
// platform clock while typing and restores it in teardown. State carries over within a test: later
// expectations build on the time, selection and counts left by earlier steps.
struct DayCounter : public ZVTimePickerDelegate
{
    int next = 0;
    int previous = 0;
    void didTimeGoesToNextDay() override { ++next; }
    void didTimeGoesToPreviousDay() override { ++previous; }
};

// Pads hour and minute to two digits so that one string comparison covers hour, minute and half of
// day: hour 9, minute 30, morning gives "09:30 AM".
QString shown(const ZVTimePicker &picker)
{
    return QStringLiteral("%1:%2 %3")
        .arg(picker.hour(), 2, 10, QLatin1Char('0'))
        .arg(picker.minues(), 2, 10, QLatin1Char('0'))
        .arg(picker.isAM() ? QStringLiteral("AM") : QStringLiteral("PM"));
}

class TimePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        picker.setDelegate(&days);
        picker.resize(186, 35);
    }
    // The clock override is static and outlives the fixture, so it is cleared here; otherwise the
    // frozen time set by typeAt would reach the next test.
    void TearDown() override { platform::Clock::setOverride({}); }

    // sendEvent delivers the event before it returns, so the expectations can follow a key
    // directly without running the event loop.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(&picker, &event);
    }

    // Types digits into the selected field at the given times (milliseconds).
    void typeAt(std::initializer_list<std::pair<qint64, int>> digits)
    {
        for (const auto &[ms, digit] : digits) {
            // The init-capture copies the structured binding, which C++17 does not allow a lambda
            // to capture by name. Each digit gets its own frozen time, so {0, 1}, {300, 2} means
            // digit 1, then digit 2 exactly 300 ms later, however slowly the test runs.
            platform::Clock::setOverride([ms = ms] { return QDateTime::fromMSecsSinceEpoch(1'000'000 + ms); });
            picker.pushDigit(digit);
        }
    }

    // Declared before the picker, which receives its address in SetUp: members are destroyed in
    // reverse order, so the delegate outlives the picker.
    DayCounter days;
    ZVTimePicker picker;
};

TEST_F(TimePickerTest, StartsAtTenAmWithNothingSelected)
{
    EXPECT_EQ(shown(picker), QStringLiteral("10:00 AM"));
    EXPECT_EQ(picker.selection(), ZVTimePicker::None);
}

// One 24-hour input, the 12-hour text it must show, and the hour that get24Hour must give back.
// The last differs from the input only where clamping applies: 30 comes back as 23.
struct ClockCase
{
    qint64 hour24;
    qint64 minutes;
    const char *shown;
    qint64 back;
};

class TwentyFourHourTest : public TimePickerTest, public ::testing::WithParamInterface<ClockCase>
{
};

TEST_P(TwentyFourHourTest, ConvertsBothWays)
{
    picker.setHour24AndMinutes(GetParam().hour24, GetParam().minutes);
    EXPECT_EQ(shown(picker), QString::fromLatin1(GetParam().shown));
    EXPECT_EQ(picker.get24Hour(), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(Hours, TwentyFourHourTest,
                         ::testing::Values(ClockCase{0, 30, "12:30 AM", 0}, ClockCase{12, 0, "12:00 PM", 12},
                                           ClockCase{23, 5, "11:05 PM", 23}, ClockCase{1, 0, "01:00 AM", 1},
                                           ClockCase{13, 59, "01:59 PM", 13},
                                           // Out of range values are clamped, never shown as they come.
                                           ClockCase{30, 99, "11:59 PM", 23}, ClockCase{-4, -1, "12:00 AM", 0}),
                         testsupport::CaseName());

// Stepping back undoes the step forward on the clock but not in the counters: each crossing adds
// to its own count, so next stays 1 after the return to 11:59 PM.
TEST_F(TimePickerTest, MinuteStepAcrossMidnightMovesTheDayBothWays)
{
    picker.setHour24AndMinutes(23, 59);
    picker.minueUp();
    EXPECT_EQ(shown(picker), QStringLiteral("12:00 AM"));
    EXPECT_EQ(days.next, 1);
    picker.minueDown();
    EXPECT_EQ(shown(picker), QStringLiteral("11:59 PM"));
    EXPECT_EQ(days.previous, 1);
    EXPECT_EQ(days.next, 1);
}

// The change of half day at noon is no day change, and neither is 01:00 AM stepping down to 12:00
// AM, which is still the same date. Setting the time from 01:00 PM back to 01:00 AM in between
// must not notify either.
TEST_F(TimePickerTest, NoonAndOtherHoursDoNotMoveTheDay)
{
    picker.setHour24AndMinutes(11, 59);
    picker.minueUp();
    EXPECT_EQ(shown(picker), QStringLiteral("12:00 PM"));
    picker.hourUp();
    EXPECT_EQ(shown(picker), QStringLiteral("01:00 PM"));
    picker.setHour24AndMinutes(1, 0);
    picker.hourDown();
    EXPECT_EQ(shown(picker), QStringLiteral("12:00 AM"));
    EXPECT_EQ(days.next + days.previous, 0);
}

TEST_F(TimePickerTest, ArrowKeysStepTheSelectedFieldAndAmPmNeverMovesTheDay)
{
    picker.setHour24AndMinutes(23, 0);
    key(Qt::Key_Up); // nothing selected: the hour is selected and stepped
    EXPECT_EQ(picker.selection(), ZVTimePicker::Hour);
    EXPECT_EQ(shown(picker), QStringLiteral("12:00 AM"));
    EXPECT_EQ(days.next, 1);
    key(Qt::Key_Left); // hour -> AM/PM
    EXPECT_EQ(picker.selection(), ZVTimePicker::AmPm);
    // Three presses toggle AM to PM to AM to PM. The sum of both counters stays at the 1 left by
    // the hour step, so no toggle reported a day.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(shown(picker), QStringLiteral("12:00 PM"));
    EXPECT_EQ(days.next + days.previous, 1);
}

TEST_F(TimePickerTest, TabAndArrowsMoveBetweenFields)
{
    struct Move
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // The rows form one walk: each starts from the field the row before it selected, so reordering
    // them changes the expected values. The walk covers wrapping at both ends, AM/PM to hour with
    // Tab and hour to AM/PM with Backtab.
    const Move moves[] = {
        {Qt::Key_Right, Qt::NoModifier, ZVTimePicker::Hour},      {Qt::Key_Tab, Qt::NoModifier, ZVTimePicker::Minute},
        {Qt::Key_Tab, Qt::NoModifier, ZVTimePicker::AmPm},        {Qt::Key_Tab, Qt::NoModifier, ZVTimePicker::Hour},
        {Qt::Key_Backtab, Qt::ShiftModifier, ZVTimePicker::AmPm}, {Qt::Key_Left, Qt::NoModifier, ZVTimePicker::Minute},
        {Qt::Key_Left, Qt::NoModifier, ZVTimePicker::Hour}};
    for (const Move &move : moves) {
        key(move.key, move.modifiers);
        EXPECT_EQ(picker.selection(), move.expected);
    }
}

TEST_F(TimePickerTest, TypedHourDigits)
{
    key(Qt::Key_Right); // the hour field
    typeAt({{0, 1}, {300, 2}});
    EXPECT_EQ(picker.hour(), 12);
    EXPECT_TRUE(picker.isAM());
    // The jump to 5000 ms separates this entry from the one before. 1 and 5 do not make an hour on
    // a 12-hour clock, and 1 is what remains; with 3 and 4 below, the later digit remains.
    typeAt({{5000, 1}, {5300, 5}});
    EXPECT_EQ(picker.hour(), 1);
    typeAt({{9000, 3}, {9300, 4}});
    EXPECT_EQ(picker.hour(), 4);
    typeAt({{20000, 7}, {20800, 1}}); // too slow for a pair
    EXPECT_EQ(picker.hour(), 1);
    EXPECT_EQ(days.next + days.previous, 0);
}

// A typed zero is shown as hour 0 for a while, then the earlier hour comes back: 15:00 reads as 3.
// The overridden clock stands still meanwhile, so the test waits for the event loop to bring the
// hour back.
TEST_F(TimePickerTest, ALoneZeroHourReturnsToThePreviousHour)
{
    picker.setHour24AndMinutes(15, 0);
    key(Qt::Key_Right);
    typeAt({{0, 0}});
    EXPECT_EQ(picker.hour(), 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return picker.hour() == 3; }));
}

TEST_F(TimePickerTest, TypedMinuteDigits)
{
    key(Qt::Key_Right);
    key(Qt::Key_Right); // the minute field
    typeAt({{0, 4}, {300, 5}});
    EXPECT_EQ(picker.minues(), 45);
    // 75 is no minute, so the second digit stands alone as 5. The last entry also ends at 5, but
    // because its digits are a full second apart: the same 4 and 5 gave 45 at 300 ms.
    typeAt({{5000, 7}, {5300, 5}});
    EXPECT_EQ(picker.minues(), 5);
    typeAt({{9000, 4}, {10000, 5}});
    EXPECT_EQ(picker.minues(), 5);
}

TEST_F(TimePickerTest, KeysWithoutTextTypeNothing)
{
    picker.setHour24AndMinutes(9, 30);
    key(Qt::Key_Right);
    key(Qt::Key_Shift);
    key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(shown(picker), QStringLiteral("09:30 AM"));
}

TEST_F(TimePickerTest, HeldStepperRepeatsFromTheThirdTick)
{
    picker.setHour24AndMinutes(10, 0);
    picker._clickRightButtonAction();
    picker._clickRightButtonAction(); // minute
    // A held press steps once at once, from 0 to 1, and starts the repeat timer. The ticks are
    // then called by hand, so the count does not depend on real time: ticks one and two change
    // nothing, three and four take the minute to 3.
    picker._clickUpButtonAction(true);
    EXPECT_EQ(picker.minues(), 1);
    ASSERT_NE(picker.repeatTimer(), nullptr);
    EXPECT_EQ(picker.repeatTimer()->interval(), 150);
    picker.repeatTick(true);
    picker.repeatTick(true);
    EXPECT_EQ(picker.minues(), 1);
    picker.repeatTick(true);
    picker.repeatTick(true);
    EXPECT_EQ(picker.minues(), 3);
    QTest::mouseRelease(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.repeatTimer(), nullptr);
}

TEST_F(TimePickerTest, ClicksSelectFieldsAndPressSteppers)
{
    picker.show();
    // The picker's rectangles measure y upwards from the bottom edge, while Qt widgets measure
    // downwards from the top. In a picker 35 high, the lower button's centre at y 8.5 becomes
    // widget row 26.
    const auto at = [this](const QRectF &bottomLeft) {
        return QPoint(int(bottomLeft.center().x()), int(picker.height() - bottomLeft.center().y()));
    };
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, at(picker.minuteRect()));
    EXPECT_EQ(picker.selection(), ZVTimePicker::Minute);
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, at(picker.minuteRect()));
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, at(picker.colonRect()));
    EXPECT_EQ(picker.selection(), ZVTimePicker::None);
    QTest::mouseRelease(&picker, Qt::LeftButton);
    // The press on the colon has cleared the selection, so the stepper falls back to the hour, as
    // the Up key does, and takes the initial 10 down to 9.
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, at(picker.bottomBtnRect()));
    EXPECT_EQ(picker.pressedButton(), ZVTimePicker::DownButton);
    EXPECT_EQ(picker.selection(), ZVTimePicker::Hour);
    EXPECT_EQ(picker.hour(), 9);
    QTest::mouseRelease(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.pressedButton(), ZVTimePicker::NoButton);
}

// These numbers hold for the 186 by 35 size set in SetUp. The steppers end at the right edge, 161
// + 25 = 186, and with y counted from the bottom the upper one covers 18 to 35, the lower one 0 to
// 17.
TEST_F(TimePickerTest, GeometryOfTheFields)
{
    EXPECT_EQ(picker.hourRect(), QRectF(5, 7, 21, 21));
    EXPECT_EQ(picker.colonRect().x(), 28);
    EXPECT_EQ(picker.minuteRect().x(), 37);
    EXPECT_EQ(picker.amRect().x(), 69); // minute x + minute width + 11
    EXPECT_EQ(picker.topBtnRect(), QRectF(161, 18, 25, 17));
    EXPECT_EQ(picker.bottomBtnRect(), QRectF(161, 0, 25, 17));
}

} // namespace
