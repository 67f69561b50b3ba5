// The arrow popover: where it goes (the best position for a point and for a
// rectangle, the placement of its attachment point), what closes it (outside
// clicks and scrolls that still reach their target, the parent closing,
// sleep, losing key status), the fade, and the delegate message.
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "component/Views/ControlsTestSupport.h"
#include "platform/Compositor.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace controlstest;
using testsupport::waitFor;

class PopoverDelegate : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void popoverDidClose(ZVArrowPopover *popover)
    {
        ++closes;
        visibleWhenTold = popover->isVisible();
    }
    int closes = 0;
    bool visibleWhenTold = false;
};

class WheelCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int wheels = 0;
    int presses = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

namespace {

QWidget *newClient(int w, int h)
{
    auto *client = new QWidget;
    client->resize(w, h);
    return client;
}

// Screen space is bottom-left over the primary screen.
QRectF screenSpace()
{
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    return QRectF(g.x(), ZVArrowPopoverWindow::screenSpaceHeight() - g.y() - g.height(), g.width(), g.height());
}

struct ParentFixture : ::testing::Test
{
    ParentFixture()
    {
        parent.setGeometry(100, 100, 400, 300);
        target = new WheelCounter(&parent);
        target->setGeometry(0, 0, 400, 300);
        parent.show();
        parent.activateWindow();
        waitFor([&] { return parent.isActiveWindow(); }, 2000);
    }
    // A popover that keeps living after it is spent, for inspection.
    ZVArrowPopover *popover(int w = 100, int h = 50, QObject *delegate = nullptr)
    {
        auto *p = new ZVArrowPopover(newClient(w, h), delegate, &owner);
        p->setAnimates(false);
        return p;
    }
    QObject owner;
    QWidget parent;
    WheelCounter *target;
};

} // namespace

TEST(ArrowPopoverPlacement, BestPositionForAPointNearTheBottom)
{
    const QRectF S = screenSpace();
    ASSERT_GT(S.width(), 700);
    struct Case
    {
        QSize client;
        QPointF point;
        ZVArrowPopoverPosition expected;
    };
    const qreal bottom = S.y() + 50;
    const Case cases[] = {
        {{100, 50}, {S.x() + 400, bottom}, 2},                               // room to the right
        {{100, 50}, {S.x() + S.width() - 50, bottom}, 0},                    // only to the left
        {{500, 100}, {S.x() + 400, bottom}, 3},                              // neither side: above
        {{500, int(S.height())}, {S.x() + 400, bottom}, 1},                  // nowhere: below stays
        {{100, 50}, {S.x() + 20, S.y() + S.height() - 200}, 11},             // room below, at the left edge
        {{100, 50}, {S.x() + S.width() - 20, S.y() + S.height() - 200}, 10}, // at the right edge
        {{100, 50}, {S.x() + 400, S.y() + S.height() - 200}, 1},             // room below, centred
    };
    for (const Case &c : cases) {
        QObject owner;
        ZVArrowPopover popover(newClient(c.client.width(), c.client.height()), nullptr, &owner);
        EXPECT_EQ(popover.bestPositionInWindowAtPoint(nullptr, c.point), c.expected)
            << "client " << c.client.width() << "x" << c.client.height() << " at " << c.point.x() << ", "
            << c.point.y();
    }
}

TEST_F(ParentFixture, BestPositionSlidesAlongTheParentWindowsEdge)
{
    ZVArrowPopover *p = popover();
    // 10 points in from the parent's left edge, in the middle of the screen's height.
    const QPointF point(10, 150);
    EXPECT_EQ(p->bestPositionInWindowAtPoint(&parent, point), 11);
    EXPECT_EQ(p->bestPositionInWindowAtPoint(&parent, QPointF(200, 150)), 1);
}

TEST_F(ParentFixture, BestPositionForARectangleTakesTheFirstCandidateThatFits)
{
    ZVArrowPopover *p = popover();
    // Room below (and everywhere else): below wins.
    EXPECT_EQ(p->bestPositionInWindowInRect(&parent, QRectF(150, 150, 50, 20)), 1);
    EXPECT_EQ(p->bestPositionInWindowInRect(nullptr, QRectF(screenSpace().x() + 300, screenSpace().y() + 300, 40, 20)),
              1);
}

TEST_F(ParentFixture, PointDisplayPutsTheAttachmentPointOnTheAnchor)
{
    ZVArrowPopover *p = popover();
    const QPointF anchor(200, 100);
    p->displayPopoverInWindowAtPoint(&parent, anchor);
    ASSERT_TRUE(p->isVisible());
    ZVArrowPopoverWindow *window = p->popoverWindow();
    const QPointF attached = window->frame().topLeft() + window->popoverWindowFrame()->attachmentPoint();
    EXPECT_EQ(attached, ZVArrowPopover::windowPointToScreen(&parent, anchor));
    // Showing again while visible changes nothing.
    const QRectF frame = window->frame();
    p->displayPopoverInWindowAtPoint(&parent, QPointF(10, 10));
    EXPECT_EQ(window->frame(), frame);
    p->movePopoverToPoint(QPointF(220, 110));
    EXPECT_EQ(window->frame().topLeft(), frame.topLeft() + QPointF(20, 10));
}

// A popover shown at a point: by default where its position puts it, inside
// its window or not. Asked to stay inside, it keeps the position when it fits
// there, else takes the first that does: along the same side, then the
// opposite side, then the others. The arrow stays on the point either way.
struct InsideCase
{
    const char *name;
    QPointF point;
    ZVArrowPopoverPosition asked;
    bool staysInside;
    ZVArrowPopoverPosition shown;
};

class ArrowPopoverInsideWindowTest : public ParentFixture, public ::testing::WithParamInterface<InsideCase>
{
};

TEST_P(ArrowPopoverInsideWindowTest, ThePopoverTakesThePositionThatFitsItsWindow)
{
    ZVArrowPopover *p = popover(120, 80);
    p->setStaysInsideWindow(GetParam().staysInside);
    p->setPosition(GetParam().asked);
    p->displayPopoverInWindowAtPoint(&parent, GetParam().point);
    ASSERT_TRUE(p->isVisible());
    ZVArrowPopoverWindow *window = p->popoverWindow();
    const QRect frame = window->geometry();
    EXPECT_EQ(QRectF(parent.geometry()).contains(QRectF(frame)), GetParam().staysInside)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(p->position(), GetParam().shown);
    const QPointF attached = window->frame().topLeft() + window->popoverWindowFrame()->attachmentPoint();
    EXPECT_EQ(attached, ZVArrowPopover::windowPointToScreen(&parent, GetParam().point));
}

// The parent is 400 by 300; points are bottom-left in it.
INSTANTIATE_TEST_SUITE_P(
    Sides, ArrowPopoverInsideWindowTest,
    ::testing::Values(InsideCase{"RightWithRoom", QPointF(100, 150), ZVArrowPopoverPositionRightCentred, true,
                                 ZVArrowPopoverPositionRightCentred},
                      InsideCase{"RightNearTheBottomSlidesUp", QPointF(100, 20), ZVArrowPopoverPositionRightCentred,
                                 true, ZVArrowPopoverPositionRightUpward},
                      InsideCase{"RightAtTheRightEdgeGoesLeft", QPointF(384, 150), ZVArrowPopoverPositionRightCentred,
                                 true, ZVArrowPopoverPositionLeftCentred},
                      InsideCase{"BelowAtTheBottomGoesAbove", QPointF(200, 20), ZVArrowPopoverPositionBelowLeftward,
                                 true, ZVArrowPopoverPositionAboveCentred},
                      InsideCase{"LeftAtTheLeftEdgeGoesRight", QPointF(16, 150), ZVArrowPopoverPositionLeftCentred,
                                 true, ZVArrowPopoverPositionRightCentred},
                      InsideCase{"ByDefaultItSticksOut", QPointF(384, 150), ZVArrowPopoverPositionRightCentred, false,
                                 ZVArrowPopoverPositionRightCentred}),
    testsupport::CaseName());

// The information popover hangs from a point just below its button's right
// end. Kept inside a window too short for it below or above, it opens beside
// the button: its arrow then points at the middle of the button's edge on
// that side, as far from it as the point was, and the popover leaves the
// button uncovered. Without the button's rectangle the arrow stays on the point.
struct AimCase
{
    const char *name;
    QSize client;
    bool withButton;
    ZVArrowPopoverPosition shown;
    QPointF aim;
};

class ArrowPopoverAimTest : public ParentFixture, public ::testing::WithParamInterface<AimCase>
{
};

TEST_P(ArrowPopoverAimTest, TheArrowPointsAtTheButtonFromTheSideItOpensOn)
{
    // Bottom-left in the 400 by 300 parent: a button by the top right corner.
    const QRectF button(340, 262, 40, 27);
    const QPointF belowItsRightEnd(380, 258);
    ZVArrowPopover *p = popover(GetParam().client.width(), GetParam().client.height());
    p->setStaysInsideWindow(true);
    p->setPosition(ZVArrowPopoverPositionBelowLeftward);
    if (GetParam().withButton)
        p->setAnchorRect(button);
    p->displayPopoverInWindowAtPoint(&parent, belowItsRightEnd);
    ASSERT_TRUE(p->isVisible());
    ZVArrowPopoverWindow *window = p->popoverWindow();
    EXPECT_EQ(p->position(), GetParam().shown);
    const QPointF attached = window->frame().topLeft() + window->popoverWindowFrame()->attachmentPoint();
    EXPECT_EQ(attached, ZVArrowPopover::windowPointToScreen(&parent, GetParam().aim));
    const QRect frame = window->geometry();
    EXPECT_TRUE(QRectF(parent.geometry()).contains(QRectF(frame)));
    if (GetParam().withButton) {
        const QRectF onScreen = ZVArrowPopover::windowRectToScreen(&parent, button);
        EXPECT_FALSE(window->frame().intersects(onScreen))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, ArrowPopoverAimTest,
                         ::testing::Values(AimCase{"RoomBelowHangsFromThePoint", QSize(120, 80), true,
                                                   ZVArrowPopoverPositionBelowLeftward, QPointF(380, 258)},
                                           AimCase{"TooTallOpensLeftAimingAtTheButtonsMiddle", QSize(120, 250), true,
                                                   ZVArrowPopoverPositionLeftDownward, QPointF(336, 275.5)},
                                           AimCase{"WithoutTheButtonTheArrowKeepsThePoint", QSize(120, 250), false,
                                                   ZVArrowPopoverPositionLeftDownward, QPointF(380, 258)}),
                         testsupport::CaseName());

// Without a compositor the transparent parts of the popover's window show
// black: the window is then cut to the drawn outline, body, border and arrow,
// whatever side the arrow is on. With one, the window keeps its rectangle.
struct ShapeCase
{
    const char *name;
    bool compositor;
    ZVArrowPopoverPosition position;
};

class ArrowPopoverShapeTest : public ParentFixture, public ::testing::WithParamInterface<ShapeCase>
{
protected:
    void TearDown() override { platform::Compositor::setOverride(std::nullopt); }
};

TEST_P(ArrowPopoverShapeTest, TheWindowIsCutToItsOutlineOnlyWithoutACompositor)
{
    platform::Compositor::setOverride(GetParam().compositor);
    ZVArrowPopover *p = popover(120, 80);
    p->setPosition(GetParam().position);
    p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 150));
    ASSERT_TRUE(p->isVisible());
    ZVArrowPopoverWindow *window = p->popoverWindow();
    const QRegion mask = window->mask();
    EXPECT_EQ(window->isShapedToOutline(), !GetParam().compositor);
    if (GetParam().compositor) {
        EXPECT_TRUE(mask.isEmpty());
        return;
    }
    const QRect all = window->rect();
    ASSERT_FALSE(mask.isEmpty());
    // Body and arrow reach every edge; the rounded corners are cut off.
    EXPECT_LE(std::abs(mask.boundingRect().left() - all.left()), 1);
    EXPECT_LE(std::abs(mask.boundingRect().right() - all.right()), 1);
    EXPECT_LE(std::abs(mask.boundingRect().top() - all.top()), 1);
    EXPECT_LE(std::abs(mask.boundingRect().bottom() - all.bottom()), 1);
    EXPECT_TRUE(mask.contains(all.center()));
    for (const QPoint corner : {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    // The middle of the edge away from the arrow is in; the arrow's band, by its ends, is out.
    const QPointF attachment = window->popoverWindowFrame()->attachmentPoint();
    const bool sideways = attachment.x() <= 1 || attachment.x() >= all.width() - 1;
    const QPoint bandEnd = sideways ? QPoint(attachment.x() <= 1 ? 3 : all.width() - 4,
                                             attachment.y() > all.height() / 2 ? all.height() - 12 : 12)
                                    : QPoint(attachment.x() > all.width() / 2 ? 12 : all.width() - 12,
                                             attachment.y() <= 1 ? all.height() - 4 : 3);
    EXPECT_FALSE(mask.contains(bandEnd)) << bandEnd.x() << "," << bandEnd.y();
    // A popover moved to another side is cut to its new outline.
    p->setPosition(GetParam().position == ZVArrowPopoverPositionBelowCentred ? ZVArrowPopoverPositionRightCentred
                                                                             : ZVArrowPopoverPositionBelowCentred);
    EXPECT_NE(window->mask(), mask);
    EXPECT_TRUE(window->mask().contains(window->rect().center()));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ArrowPopoverShapeTest,
    ::testing::Values(ShapeCase{"NoCompositorArrowOnTop", false, ZVArrowPopoverPositionBelowCentred},
                      ShapeCase{"NoCompositorArrowOnTheRight", false, ZVArrowPopoverPositionLeftDownward},
                      ShapeCase{"NoCompositorArrowOnTheLeft", false, ZVArrowPopoverPositionRightCentred},
                      ShapeCase{"NoCompositorArrowBelow", false, ZVArrowPopoverPositionAboveLeftward},
                      ShapeCase{"CompositorKeepsTheRectangle", true, ZVArrowPopoverPositionBelowCentred}),
    testsupport::CaseName());

TEST_F(ParentFixture, PopoverMovesWithItsParent)
{
    ZVArrowPopover *p = popover();
    p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
    const QRectF frame = p->popoverWindow()->frame();
    parent.move(parent.pos() + QPoint(30, 40));
    EXPECT_TRUE(waitFor([&] { return p->popoverWindow()->frame() != frame; }, 2000));
    EXPECT_EQ(p->popoverWindow()->frame().topLeft(), frame.topLeft() + QPointF(30, -40));
}

TEST(ArrowPopoverPlacement, RectangleDisplayPlacesEveryCodeTheRuleCanAnswer)
{
    const QRectF S = screenSpace();
    QObject owner;
    // A big popover near the top right: nothing fits, the rule answers 10.
    auto *p = new ZVArrowPopover(newClient(300, 300), nullptr, &owner);
    p->setAnimates(false);
    const QRectF R(S.x() + S.width() - 100, S.y() + S.height() - 100, 50, 50);
    ASSERT_EQ(p->bestPositionInWindowInRect(nullptr, R), 10);
    const QRectF before = p->popoverWindow()->frame();
    p->displayPopoverInWindowInRect(nullptr, R);
    ASSERT_TRUE(p->isVisible());
    const QRectF frame = p->popoverWindow()->frame();
    EXPECT_NE(frame.topLeft(), before.topLeft());
    const QPointF attached = frame.topLeft() + p->popoverWindow()->popoverWindowFrame()->attachmentPoint();
    EXPECT_DOUBLE_EQ(attached.x(), R.x() + R.width() / 2);
    EXPECT_LE(frame.y() + frame.height(), R.y()); // hangs below the rectangle
    p->closePopover();
}

TEST_F(ParentFixture, OutsideClicksAndScrollsCloseAndStillArrive)
{
    struct Case
    {
        const char *what;
        std::function<void(QWidget *)> act;
        int presses, wheels;
    };
    const Case cases[] = {
        {"left click", [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 20)); }, 1, 0},
        {"right click", [](QWidget *w) { QTest::mouseClick(w, Qt::RightButton, {}, QPoint(20, 20)); }, 1, 0},
        {"scroll",
         [](QWidget *w) {
             QWheelEvent wheel(QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(w, &wheel);
         },
         0, 1},
    };
    for (const Case &c : cases) {
        PopoverDelegate delegate;
        ZVArrowPopover *p = popover(100, 50, &delegate);
        p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
        ASSERT_TRUE(p->isVisible()) << c.what;
        target->presses = target->wheels = 0;
        c.act(target);
        EXPECT_FALSE(p->isVisible()) << c.what;
        EXPECT_EQ(p->popoverWindow(), nullptr) << c.what;
        EXPECT_FALSE(p->hasOutsideClickMonitor()) << c.what;
        EXPECT_EQ(delegate.closes, 1) << c.what;
        EXPECT_EQ(target->presses, c.presses) << c.what;
        EXPECT_EQ(target->wheels, c.wheels) << c.what;
    }
}

TEST_F(ParentFixture, ClickInsideThePopoverKeepsItOpen)
{
    ZVArrowPopover *p = popover();
    p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
    QTest::mouseClick(p->popoverWindow()->contentView(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->hasOutsideClickMonitor());
}

TEST_F(ParentFixture, LaterPointPopoverKeepsTheEarlierOneOpen)
{
    ZVArrowPopover *first = popover();
    first->displayPopoverInWindowAtPoint(&parent, QPointF(100, 100));
    ZVArrowPopover *second = popover();
    second->displayPopoverInWindowAtPoint(&parent, QPointF(300, 100));
    QTest::mouseClick(second->popoverWindow()->contentView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    QTest::mouseClick(first->popoverWindow()->contentView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
}

TEST_F(ParentFixture, RectanglePopoverClosesOnAClickInAnyOtherWindow)
{
    ZVArrowPopover *rectPopover = popover();
    rectPopover->displayPopoverInWindowInRect(&parent, QRectF(150, 150, 40, 20));
    ZVArrowPopover *later = popover();
    later->displayPopoverInWindowAtPoint(&parent, QPointF(300, 100));
    QTest::mouseClick(later->popoverWindow()->contentView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(rectPopover->isVisible());
    EXPECT_TRUE(later->isVisible());
}

TEST_F(ParentFixture, FadeTellsTheDelegateFirstAndEmptiesTheWindowAfterwards)
{
    PopoverDelegate delegate;
    auto *p = new ZVArrowPopover(newClient(100, 50), &delegate, &owner);
    ASSERT_TRUE(p->animates());
    p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
    ASSERT_TRUE(waitFor([&] { return p->popoverWindow()->windowOpacity() > 0.99; }, 3000));
    p->closePopover();
    EXPECT_EQ(delegate.closes, 1);
    EXPECT_TRUE(delegate.visibleWhenTold);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(waitFor([&] { return !p->isVisible(); }, 3000));
    EXPECT_TRUE(waitFor([&] { return p->popoverWindow() == nullptr; }, 3000));
    p->closePopover(); // not visible: nothing more
    EXPECT_EQ(delegate.closes, 1);
}

TEST_F(ParentFixture, ClosingTheParentClosesThePopoverOnce)
{
    PopoverDelegate delegate;
    ZVArrowPopover *p = popover(100, 50, &delegate);
    p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
    parent.close();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(delegate.closes, 1);
}

TEST_F(ParentFixture, SleepClosesThePopover)
{
    for (const QString &name : {NSWorkspaceWillSleepNotification, NSWorkspaceScreensDidSleepNotification}) {
        PopoverDelegate delegate;
        ZVArrowPopover *p = popover(100, 50, &delegate);
        p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
        platform::NotificationCenter::defaultCenter().post(name);
        EXPECT_FALSE(p->isVisible()) << name.toStdString();
        EXPECT_EQ(delegate.closes, 1) << name.toStdString();
    }
}

TEST_F(ParentFixture, AlertFlagPostsOnceBeforeTheOutsideClickCloses)
{
    int posted = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, PopoverWillCloseNotification, nullptr,
                                                              [&](const platform::Notification &) { ++posted; });
    ZVArrowPopover *p = popover();
    p->setShowAlertBeforeCloseAlert(true);
    p->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(p->showAlertBeforeCloseAlert());
    EXPECT_FALSE(p->isVisible());
}

TEST_F(ParentFixture, ClosesWhenItStopsBeingKeyOnlyWhenAsked)
{
    ZVArrowPopover *kept = popover();
    kept->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
    ASSERT_TRUE(waitFor([&] { return kept->popoverWindow()->isActiveWindow(); }, 2000));
    parent.activateWindow();
    ASSERT_TRUE(waitFor([&] { return parent.isActiveWindow(); }, 2000));
    EXPECT_TRUE(kept->isVisible());
    kept->closePopover();

    ZVArrowPopover *closing = popover();
    closing->setClosesWhenPopoverResignsKey(true);
    closing->displayPopoverInWindowAtPoint(&parent, QPointF(200, 100));
    ASSERT_TRUE(waitFor([&] { return closing->popoverWindow()->isActiveWindow(); }, 2000));
    parent.activateWindow();
    EXPECT_TRUE(waitFor([&] { return !closing->isVisible(); }, 2000));
}

TEST(ArrowPopoverLifetime, UnownedPopoverDeletesItselfOnceSpent)
{
    QPointer<ZVArrowPopover> p = new ZVArrowPopover(newClient(80, 40));
    p->setAnimates(false);
    p->displayPopoverInWindowAtPoint(nullptr, QPointF(300, 300));
    ASSERT_TRUE(p->isVisible());
    p->closePopover();
    EXPECT_TRUE(waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return p.isNull();
        },
        2000));
}

#include "ArrowPopoverTest.moc"
