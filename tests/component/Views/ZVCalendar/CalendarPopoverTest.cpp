// The calendar panel in its arrow popover: where the popover stands, how it
// closes and tells its listener, how the panel survives the single-use
// popover, and the calendar's results through real clicks in the popover.
#include "Views/Buttons/ZVBlueButton.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVGrayButton.h"
#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVCalendar/ZVCalendar.h"
#include "Views/ZVCalendar/ZVCalendarBaseView.h"
#include "Views/ZVCalendar/ZVCalendarPopoverHost.h"
#include "Views/ZVCalendar/ZVTimePicker.h"
#include "component/Views/ZVCalendar/CalendarResult.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Waits until the condition holds, letting deferred deletions run as well.
bool settles(const std::function<bool()> &condition)
{
    // Qt can leave deleteLater() requests pending while events are pumped outside an event loop,
    // so each poll delivers them first, for every receiver, and then evaluates the condition.
    // Without that, a wait for a QPointer to turn null could run out although the window was
    // already scheduled for deletion.
    return testsupport::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return condition();
    });
}

// The anchor's window, with the anchor point in its top-left coordinates.
class PopoverHostTest : public ::testing::Test
{
protected:
    // The panel starts as a parentless widget of the all-day size, 238 by 357, and stays owned by
    // the fixture. The parent window must be exposed first, since the tests map its coordinates to
    // the screen and show the popover over it.
    void SetUp() override
    {
        parent.setGeometry(100, 80, 600, 600);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        content = new QWidget;
        content->resize(238, 357);
        host = std::make_unique<ZVCalendarPopoverHost>();
        host->didClose = [this] { ++closes; };
    }
    void TearDown() override
    {
        // The host goes first, so that a popover still open is dismissed; the wait then gives its
        // window time to let go of the panel before the panel is deleted. If the panel was already
        // destroyed, the QPointer is null and the delete does nothing.
        host.reset();
        settles([&] { return !content || !content->parentWidget(); });
        delete content.data();
    }

    void show() { host->showContentInWindowAtPoint(content, &parent, kAnchor); }
    ZVArrowPopoverWindow *popoverWindow() const { return qobject_cast<ZVArrowPopoverWindow *>(host->window()); }

    // The calendar tests use a button 80 wide at (400, 500) and expect the popover to end 2 points
    // before its right edge and 5 below its top. This anchor gives the same place: 472 + 6 = 478
    // and 505.
    static constexpr QPoint kAnchor{472, 505};
    QWidget parent;
    // Turns null if the widget is destroyed, which is how a test notices that a dying popover
    // window took its child along.
    QPointer<QWidget> content;
    std::unique_ptr<ZVCalendarPopoverHost> host;
    int closes = 0;
};

// With the parent at y 80 the anchor lies at screen y 120, so a panel 357 high standing on it
// would start at -237. The frame has to fit the available area and keep its full height: moving
// the panel passes, shrinking it does not.
TEST_F(PopoverHostTest, AnAnchorNearTheTopOfTheScreenKeepsThePanelOnScreen)
{
    // The anchor 40 points below the top of the window: above it there is no room for the panel.
    host->showContentInWindowAtPoint(content, &parent, QPoint(300, 40));
    ASSERT_TRUE(host->isShown());
    const QRect free = parent.screen()->availableGeometry();
    EXPECT_TRUE(free.contains(host->frame())) << host->frame().y() << " " << free.y();
    EXPECT_EQ(host->frame().height(), content->height());
}

TEST_F(PopoverHostTest, PanelStandsAboveTheAnchorInAnArrowlessWhitePopover)
{
    show();
    ASSERT_TRUE(host->isShown());
    ZVArrowPopoverWindow *window = popoverWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(content->window(), window);
    EXPECT_TRUE(content->isVisible());

    // Bottom edge on the anchor, right edge 6 points to its right, nothing around the panel.
    const QPoint anchor = parent.mapToGlobal(kAnchor);
    // Edges are computed as origin plus size because QRect::bottom() and right() give one less.
    // With the parent at (100, 80) the anchor is (572, 585) on screen, so the frame runs from
    // (340, 228) to the edges 578 and 585.
    const QRect frame = host->frame();
    EXPECT_EQ(frame.y() + frame.height(), anchor.y());
    EXPECT_EQ(frame.x() + frame.width(), anchor.x() + 6);
    EXPECT_EQ(frame.size(), QSize(238, 357));
    EXPECT_EQ(content->mapToGlobal(QPoint(0, 0)), frame.topLeft());

    ZVArrowPopover *popover = host->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->position(), ZVArrowPopoverPositionAboveLeftward);
    EXPECT_EQ(popover->arrowWidth(), 0);
    EXPECT_EQ(popover->arrowHeight(), 0);
    EXPECT_EQ(popover->borderWidth(), 0);
    EXPECT_EQ(popover->viewMargin(), 0);
    EXPECT_EQ(popover->cornerRadius(), 6);
    EXPECT_EQ(popover->backgroundColor(), QColor(Qt::white));
    EXPECT_TRUE(popover->isResizable());

    // The popover is the active window, so the panel can take keys.
    EXPECT_TRUE(settles([&] { return QApplication::activeWindow() == window; }));
}

TEST_F(PopoverHostTest, NewFrameKeepsTheBottomEdgeAndThePanelFollows)
{
    show();
    const QRect before = host->frame();
    // 82 is the difference between the panel heights 439 and 357. Moving the top up by what the
    // height gains leaves y + height, the bottom edge, unchanged, and the panel has to fill the
    // new frame right after setFrame(), without a wait.
    const QRect taller(before.x(), before.y() - 82, before.width(), before.height() + 82);
    host->setFrame(taller);
    EXPECT_EQ(host->frame(), taller);
    EXPECT_EQ(content->size(), QSize(238, 439));
    EXPECT_EQ(content->mapToGlobal(QPoint(0, 0)), taller.topLeft());
    EXPECT_EQ(host->frame().y() + host->frame().height(), before.y() + before.height());
}

struct OutsideCase
{
    const char *name;
    std::function<void(QWidget *parent, QWidget *content)> act;
    bool closes;
};

void press(QWidget *widget, Qt::MouseButton button)
{
    // The point is in the widget's own coordinates. In the 600 by 600 parent it lies near the
    // top-left corner, clear of a popover standing at kAnchor; in the panel it lies inside.
    QTest::mouseClick(widget, button, Qt::NoModifier, QPoint(20, 20));
}

void scroll(QWidget *widget)
{
    const QPointF at(20, 20);
    // An angle delta of -120 is one notch down on a common mouse wheel. sendEvent() delivers the
    // event straight to the widget and returns when it is handled, so the event can live on the
    // stack.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

TEST_F(PopoverHostTest, PressesAndScrollsElsewhereCloseItOnceWithoutLosingThePanel)
{
    const OutsideCase cases[] = {
        {"left click in the anchor's window", [](QWidget *p, QWidget *) { press(p, Qt::LeftButton); }, true},
        {"right click in the anchor's window", [](QWidget *p, QWidget *) { press(p, Qt::RightButton); }, true},
        {"scroll in the anchor's window", [](QWidget *p, QWidget *) { scroll(p); }, true},
        {"click on the panel", [](QWidget *, QWidget *c) { press(c, Qt::LeftButton); }, false},
        {"scroll on the panel", [](QWidget *, QWidget *c) { scroll(c); }, false},
    };
    for (const OutsideCase &c : cases) {
        SCOPED_TRACE(c.name);
        closes = 0;
        show();
        ASSERT_TRUE(host->isShown());
        QPointer<ZVArrowPopoverWindow> window = popoverWindow();
        c.act(&parent, content);
        // Checked without waiting: the host reports the close within the click or scroll itself,
        // while its window may still be fading.
        EXPECT_EQ(host->isShown(), !c.closes);
        EXPECT_EQ(closes, c.closes ? 1 : 0);
        if (!c.closes) {
            host->close();
            EXPECT_EQ(closes, 1);
        }
        // Once the popover has faded out and its window is gone, the panel is
        // free for the next showing and no second close was reported.
        EXPECT_TRUE(settles([&] { return !window; }));
        ASSERT_TRUE(content);
        EXPECT_EQ(content->parentWidget(), nullptr);
        EXPECT_EQ(closes, 1);
        host->close();
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(PopoverHostTest, ParentWindowClosingClosesThePopover)
{
    show();
    // The checks follow directly, so the popover has to close within the parent's close(), not at
    // some later event.
    parent.close();
    EXPECT_FALSE(host->isShown());
    EXPECT_EQ(closes, 1);
}

TEST_F(PopoverHostTest, NextShowTakesThePanelWhileTheLastPopoverStillFades)
{
    show();
    QPointer<ZVArrowPopoverWindow> first = popoverWindow();
    host->close();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible()); // still fading out

    ZVCalendarPopoverHost next;
    int nextCloses = 0;
    next.didClose = [&] { ++nextCloses; };
    // The second host takes the panel over while the first window still exists. Qt deletes a
    // widget's children with it, so the panel must not be left in the first window when that one
    // goes.
    next.showContentInWindowAtPoint(content, &parent, kAnchor);
    ASSERT_TRUE(next.isShown());
    EXPECT_EQ(content->window(), next.window());

    // The faded window goes without taking the panel along.
    EXPECT_TRUE(settles([&] { return !first; }));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->window(), next.window());
    EXPECT_TRUE(content->isVisible());
    // The handover counts as a close for neither host: the first keeps the single report from its
    // own close(), the second has none until it is closed below.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nextCloses, 0);
    next.close();
    EXPECT_EQ(nextCloses, 1);
}

TEST_F(PopoverHostTest, HostGoingAwayWhileShownClosesSilentlyAndKeepsThePanel)
{
    show();
    QPointer<ZVArrowPopoverWindow> window = popoverWindow();
    QPointer<ZVArrowPopover> popover = host->popover();
    host.reset();
    // Destroying the host dismisses the popover without calling didClose, so the listener is not
    // called back by an object that is going away. An explicit close() does report.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(settles([&] { return !window && !popover; }));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->parentWidget(), nullptr);
}

// The calendar with its usual host.

const QDateTime kNow(QDate(2026, 12, 17), QTime(14, 10));

using Result = CalendarResult;

class CalendarPopoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        platform::Clock::setOverride([] { return kNow; });
        window.setGeometry(50, 40, 600, 600);
        button = new QPushButton(QStringLiteral("Due"), &window);
        button->setGeometry(400, 500, 80, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        calendar.setRemindOptions(
            {QStringLiteral("At time"), QStringLiteral("5 min"), QStringLiteral("15 min"), QStringLiteral("1 hour")});
    }
    // An empty function takes the place of the fixed clock, so kNow does not leak into tests that
    // run afterwards.
    void TearDown() override { platform::Clock::setOverride({}); }

    void show(const QDateTime &date, bool allDay, bool remind, qint64 index)
    {
        // The callback holds a reference to result, so a test that shows repeatedly resets the
        // object by assignment and the next show writes into the same one.
        showRecording(calendar, button, date, allDay, remind, index, result);
    }

    ZVArrowPopoverWindow *popoverWindow() const
    {
        return calendar.host() ? qobject_cast<ZVArrowPopoverWindow *>(calendar.host()->window()) : nullptr;
    }

    bool settledAt(int height)
    {
        return settles([&] { return calendar.host() && calendar.host()->frame().height() == height; });
    }

    void click(QWidget *widget) { clickCenter(widget); }

    QWidget window;
    QPushButton *button = nullptr;
    ZVCalendar calendar;
    Result result;
};

TEST_F(CalendarPopoverTest, ShowsThePanelInAPopoverAboveTheButtonAndGrowsUpwards)
{
    show(QDateTime(), true, true, 0);
    ASSERT_NE(dynamic_cast<ZVCalendarPopoverHost *>(calendar.host()), nullptr);
    ZVArrowPopoverWindow *popover = popoverWindow();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(calendar.baseView()->window(), popover);
    ASSERT_TRUE(settledAt(357));

    // With the window at (50, 40) the button starts at (450, 540) on screen. The popover then ends
    // at y 545 and x 528; its top is at 188 for the height 357 and moves to 106 for 439.
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    const int bottom = buttonOnScreen.y() + 5;
    const int right = buttonOnScreen.x() + buttonOnScreen.width() - 2;
    QRect frame = calendar.host()->frame();
    EXPECT_EQ(frame.y() + frame.height(), bottom);
    EXPECT_EQ(frame.x() + frame.width(), right);

    // Turning all day off grows the popover above the button; the panel fills it.
    click(calendar.baseView()->switchButton());
    // The gain of 82 includes the reminder row, which was asked for in show() but takes no room in
    // all-day mode.
    ASSERT_TRUE(settledAt(439));
    frame = calendar.host()->frame();
    EXPECT_EQ(frame.y() + frame.height(), bottom);
    EXPECT_EQ(frame.x() + frame.width(), right);
    EXPECT_EQ(calendar.baseView()->size(), QSize(238, 439));
    EXPECT_EQ(calendar.baseView()->mapToGlobal(QPoint(0, 0)), frame.topLeft());
    EXPECT_TRUE(calendar.baseView()->timePicker()->isVisible());
    EXPECT_TRUE(settles([&] { return QApplication::activeWindow() == popover; }));
    // hasFocus() needs an active window, so this check has to come after the wait for activation.
    EXPECT_TRUE(calendar.baseView()->timePicker()->hasFocus());
}

TEST_F(CalendarPopoverTest, ButtonsInThePopoverReportToTheCaller)
{
    struct Case
    {
        const char *name;
        std::function<QPushButton *(ZVCalendarBaseView *)> button;
        // With 0 calls the remaining columns are not compared; the Cancel row fills them with the
        // defaults of CalendarResult.
        int calls;
        bool cleared;
        QDateTime date;
        qint64 index;
    };
    const QDateTime due(QDate(2026, 12, 20), QTime(15, 25));
    const Case cases[] = {
        {"OK", [](ZVCalendarBaseView *v) { return v->confirmButton(); }, 1, false, due, 2},
        {"Clear Up", [](ZVCalendarBaseView *v) { return v->clearButton(); }, 1, true, QDateTime(), 0},
        {"Cancel", [](ZVCalendarBaseView *v) { return v->cancelButton(); }, 0, false, QDateTime(), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result = Result();
        show(due, false, true, 2);
        ASSERT_TRUE(settledAt(439));
        QPointer<ZVArrowPopoverWindow> popover = popoverWindow();
        click(c.button(calendar.baseView()));
        EXPECT_EQ(result.calls, c.calls);
        if (c.calls) {
            EXPECT_EQ(result.cleared, c.cleared);
            EXPECT_EQ(result.date, c.date);
            EXPECT_FALSE(result.allDay);
            EXPECT_EQ(result.index, c.index);
        }
        EXPECT_FALSE(calendar.isShown());
        EXPECT_TRUE(settles([&] { return !popover; }));
        // Asked again after the window is gone, to catch a second callback that comes late.
        EXPECT_EQ(result.calls, c.calls);
    }
}

TEST_F(CalendarPopoverTest, SwitchClicksToggleAllDayAndOkReportsTheMode)
{
    // Height and mode are those expected after the last click. One click flips the start mode and
    // two restore it: a timed start with two clicks goes 393, 357, 393. Without a reminder the
    // timed height is 393 rather than 439.
    struct Case
    {
        bool startAllDay;
        int clicks;
        int height;
        bool allDay;
    };
    const Case cases[] = {
        {true, 1, 393, false},
        {true, 2, 357, true},
        {false, 1, 357, true},
        {false, 2, 393, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "start all day " << c.startAllDay << ", clicks " << c.clicks);
        result = Result();
        show(kNow, c.startAllDay, false, 0);
        ASSERT_TRUE(settledAt(c.startAllDay ? 357 : 393));
        ZVSwitchButton *allDaySwitch = calendar.baseView()->switchButton();
        for (int i = 0; i < c.clicks; ++i) {
            const int before = calendar.host()->frame().height();
            click(allDaySwitch);
            // The height must settle before the next click, because the next expected height is
            // derived from the one read before it.
            ASSERT_TRUE(settledAt(before == 357 ? 393 : 357));
        }
        EXPECT_EQ(allDaySwitch->state(), c.allDay ? 1 : 0);
        EXPECT_EQ(calendar.host()->frame().height(), c.height);
        EXPECT_EQ(calendar.baseView()->timePicker()->isVisible(), !c.allDay);
        click(calendar.baseView()->confirmButton());
        ASSERT_EQ(result.calls, 1);
        EXPECT_EQ(result.allDay, c.allDay);
    }
}

TEST_F(CalendarPopoverTest, MonthArrowsTurnThePage)
{
    show(QDateTime(QDate(2026, 12, 20), QTime(9, 0)), true, false, 0);
    ZVCalendarBaseView *panel = calendar.baseView();
    EXPECT_EQ(panel->titleText(), QStringLiteral("2026 Dec"));
    click(panel->nextMonthButton());
    EXPECT_EQ(panel->titleText(), QStringLiteral("2027 Jan"));
    EXPECT_EQ(calendar.currentYear(), 2027);
    click(panel->prevMonthButton());
    click(panel->prevMonthButton());
    EXPECT_EQ(panel->titleText(), QStringLiteral("2026 Nov"));
    EXPECT_EQ(calendar.currentMonth(), 11);
    EXPECT_TRUE(calendar.isShown());
}

TEST_F(CalendarPopoverTest, ClickOutsideEndsWithoutResultAndTheNextShowWorks)
{
    show(kNow, true, false, 0);
    ASSERT_TRUE(calendar.isShown());
    QPointer<ZVArrowPopoverWindow> popover = popoverWindow();
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(calendar.isShown());
    EXPECT_TRUE(settles([&] { return !popover && !calendar.host(); }));
    // Confirming directly, without the button, shows that closing has dropped the callback as well
    // as the popover.
    calendar.confirmButtonAction();
    EXPECT_EQ(result.calls, 0);

    // The panel outlived the popover and shows again.
    ASSERT_NE(calendar.baseView(), nullptr);
    show(kNow, true, false, 0);
    ASSERT_TRUE(calendar.isShown());
    EXPECT_EQ(calendar.baseView()->window(), popoverWindow());
    click(calendar.baseView()->confirmButton());
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.allDay);
}

TEST_F(CalendarPopoverTest, SecondShowOnlyClosesAndDropsTheCallback)
{
    show(kNow, false, true, 1);
    ASSERT_TRUE(settledAt(439));
    QPointer<ZVArrowPopoverWindow> popover = popoverWindow();
    // While the calendar is open, another show acts as a toggle: its date, mode and callback are
    // not taken up. Both callbacks count into the same result, so 0 calls after the confirm below
    // rules out the first and the second alike.
    show(kNow, true, false, 0);
    EXPECT_FALSE(calendar.isShown());
    EXPECT_EQ(calendar.host(), nullptr);
    EXPECT_TRUE(settles([&] { return !popover; }));
    EXPECT_EQ(result.calls, 0);
    calendar.confirmButtonAction();
    EXPECT_EQ(result.calls, 0);

    // A third show opens it again, in a new popover.
    show(kNow, true, false, 0);
    EXPECT_TRUE(calendar.isShown());
    EXPECT_NE(popoverWindow(), nullptr);
}

} // namespace
