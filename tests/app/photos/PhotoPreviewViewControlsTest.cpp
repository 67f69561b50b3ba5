// The preview's small controls: the zoom slider (knob, minus and plus), the
// root view's keys and side strips, and the slide buttons over the picture's
// edges, driven by real mouse and key events.

#include "photos/preview/ZVPhotoPreviewBaseView.h"
#include "photos/preview/ZVPhotoPreviewSlideButton.h"
#include "photos/preview/ZVZoomSlider.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps the calls in order in one list, so a comparison also catches a call too many or of the
// wrong kind.
class RecordingSliderDelegate : public ZVZoomSliderDelegate
{
public:
    QStringList calls;
    void zoomInAction(ZVZoomSlider *) override { calls.append(QStringLiteral("in")); }
    void zoomOutAction(ZVZoomSlider *) override { calls.append(QStringLiteral("out")); }
    void zoomAction(ZVZoomSlider *) override { calls.append(QStringLiteral("zoom")); }
};

// Bottom-left points of the slider as widget points.
QPoint at(const ZVZoomSlider &slider, qreal x, qreal y)
{
    // Qt counts y from the top, the slider's rules from the bottom. At a height of 25 a y of 12
    // becomes 13.
    return QPoint(int(x), int(slider.height() - y));
}

void drag(ZVZoomSlider &slider, const QPoint &to)
{
    // A move as Qt sends it during a drag: no button has changed, but the left one is held. It is
    // sent straight to the slider, so the point may lie far outside the widget.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), slider.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
}

class PhotoPreviewViewSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.resize(120, 25);
        slider.setMinValue(0.25);
        slider.setMaxValue(2.0);
        slider.setCurrentValue(0.25);
        // Attached last, so that nothing from setting up the range can end up in the recorded
        // calls.
        slider.setDelegate(&delegate);
    }
    ZVZoomSlider slider;
    RecordingSliderDelegate delegate;
};

TEST_F(PhotoPreviewViewSliderTest, TheBarKnobAndSignsSitWhereTheGeometryRulesSay)
{
    // At a width of 120 the bar keeps 28 free on each side, which leaves 64. The knob is 12 wide,
    // so its left edge can travel 52.
    EXPECT_EQ(slider.barRect(), QRectF(28, 10, 64, 4));
    EXPECT_EQ(slider.dotRect(), QRectF(28, 6, 12, 12));
    slider.setCurrentValue(2.0);
    // The left edge is at 28 + 52 = 80, and the right edge, at 92, ends with the bar.
    EXPECT_EQ(slider.dotRect(), QRectF(80, 6, 12, 12));
    // The two areas mirror each other: minus covers 8 to 26, and 120 - 26 = 94 is where plus
    // begins.
    EXPECT_EQ(slider.minusClickRect(), QRectF(8, 3, 18, 18));
    EXPECT_EQ(slider.plusClickRect(), QRectF(94, 3, 18, 18));
    // The value is not clamped; equal bounds leave the knob at the left end.
    slider.setCurrentValue(3.0);
    EXPECT_DOUBLE_EQ(slider.currentValue(), 3.0);
    // Both bounds are now 0.25, so the range is zero and the knob's place cannot come from a
    // division by it.
    slider.setMaxValue(0.25);
    EXPECT_EQ(slider.dotRect().x(), 28);
}

TEST_F(PhotoPreviewViewSliderTest, DraggingTheKnobPastEitherEndGivesExactlyTheBound)
{
    // The knob covers 28 to 40, so this press holds it at its centre, 6 from its left edge.
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(slider, 34, 12));
    EXPECT_TRUE(slider.mouseDownOnDot());
    drag(slider, at(slider, 500, 12));
    // Exactly the bound, not merely close, because the controller takes the value at the minimum
    // as the wish to fit the picture.
    EXPECT_DOUBLE_EQ(slider.currentValue(), 2.0);
    drag(slider, at(slider, -300, 12));
    EXPECT_DOUBLE_EQ(slider.currentValue(), 0.25);
    // The grab offset is kept: the knob's left edge at bar x + 26 is the middle.
    drag(slider, at(slider, 28 + 26 + 6, 12));
    // The pointer at 60 less the offset of 6 puts the left edge at 54, which is 26 of the 52 it
    // can travel. That is half the range: 0.25 + 0.875 = 1.125.
    EXPECT_NEAR(slider.currentValue(), 0.25 + 1.75 * 26 / 52, 1e-9);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(slider, 60, 12));
    EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("zoom"), QStringLiteral("zoom"), QStringLiteral("zoom"),
                                           QStringLiteral("zoom")}));
    EXPECT_FALSE(slider.mouseDownOnDot());
}

TEST_F(PhotoPreviewViewSliderTest, ASignCountsOnlyWhenPressedAndReleasedInItsArea)
{
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(slider, 15, 12));
    EXPECT_TRUE(slider.mouseDownOnMinus());
    // Released over the plus area. Neither sign acts, since the press was on minus.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(slider, 100, 12));
    EXPECT_TRUE(delegate.calls.isEmpty());

    QTest::mousePress(&slider, Qt::LeftButton, {}, at(slider, 100, 12));
    // Leaving the area with the button held does not cancel the press. Only the place of the
    // release decides, and it is back on plus.
    drag(slider, at(slider, 5, 24));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(slider, 101, 13));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, at(slider, 15, 12));
    // Just one call for each completed click, which also shows that the abandoned press above left
    // no state behind.
    EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("in"), QStringLiteral("out")}));
}

TEST_F(PhotoPreviewViewSliderTest, APressBesideTheKnobAndSignsDoesNothing)
{
    // This point is on the bar, between the knob's end at 40 and the plus area at 94. The knob
    // neither jumps to the press nor follows the drag.
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(slider, 70, 12));
    drag(slider, at(slider, 90, 12));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(slider, 90, 12));
    EXPECT_DOUBLE_EQ(slider.currentValue(), 0.25);
    EXPECT_TRUE(delegate.calls.isEmpty());
}

class RecordingBaseDelegate : public ZVPhotoPreviewBaseViewDelegate
{
public:
    QStringList calls;
    void closeAction(ZVPhotoPreviewBaseView *) override { calls.append(QStringLiteral("close")); }
    void previousAction(ZVPhotoPreviewBaseView *) override { calls.append(QStringLiteral("previous")); }
    void nextAction(ZVPhotoPreviewBaseView *) override { calls.append(QStringLiteral("next")); }
    void showNextAndPreviousButton(ZVPhotoPreviewBaseView *) override { calls.append(QStringLiteral("show")); }
    void hideNextAndPreviousButton(ZVPhotoPreviewBaseView *) override { calls.append(QStringLiteral("hide")); }
    void getInfoMenuAction(ZVPhotoPreviewBaseView *) override { calls.append(QStringLiteral("info")); }
};

struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Caps Lock has no flag in Qt's modifiers. The rows CommandI and CommandIWithCapsLock differ
    // only in this number, so the view can tell them apart by nothing else.
    quint32 nativeModifiers;
    QString call; // empty: nothing
};

class PhotoPreviewViewBaseKeys : public ::testing::TestWithParam<KeyCase>
{
};

// Qt passes a key event that a widget leaves unaccepted on to its parent. The press must therefore
// come back accepted even in the rows that expect no call.
TEST_P(PhotoPreviewViewBaseKeys, KeysBecomeDelegateCallsAndNeverReachTheParent)
{
    const KeyCase &c = GetParam();
    ZVPhotoPreviewBaseView view;
    RecordingBaseDelegate delegate;
    view.setDelegate(&delegate);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, 0, 0, c.nativeModifiers, c.text);
    QApplication::sendEvent(&view, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(delegate.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call});
}

// Escape closes with or without modifiers, while the information shortcut wants Control alone:
// adding Shift, Alt or Caps Lock makes it do nothing. Left and Up share one action, as do Right
// and Down.
INSTANTIATE_TEST_SUITE_P(
    Keys, PhotoPreviewViewBaseKeys,
    ::testing::Values(KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, {}, 0, QStringLiteral("close")},
                      KeyCase{"EscapeWithModifiers",
                              Qt::Key_Escape,
                              Qt::ShiftModifier | Qt::ControlModifier,
                              {},
                              0,
                              QStringLiteral("close")},
                      KeyCase{"Left", Qt::Key_Left, Qt::NoModifier, {}, 0, QStringLiteral("previous")},
                      KeyCase{"Up", Qt::Key_Up, Qt::NoModifier, {}, 0, QStringLiteral("previous")},
                      KeyCase{"Right", Qt::Key_Right, Qt::NoModifier, {}, 0, QStringLiteral("next")},
                      KeyCase{"Down", Qt::Key_Down, Qt::NoModifier, {}, 0, QStringLiteral("next")},
                      KeyCase{"CommandI", Qt::Key_I, Qt::ControlModifier, QStringLiteral("\t"), 0x4,
                              QStringLiteral("info")},
                      KeyCase{"CommandShiftI", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, {}, 0x5, {}},
                      KeyCase{"CommandOptionI", Qt::Key_I, Qt::ControlModifier | Qt::AltModifier, {}, 0xc, {}},
                      KeyCase{"CommandIWithCapsLock", Qt::Key_I, Qt::ControlModifier, QStringLiteral("\t"), 0x6, {}},
                      KeyCase{"PlainI", Qt::Key_I, Qt::NoModifier, QStringLiteral("i"), 0, {}},
                      KeyCase{"OtherKey", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), 0, {}}),
    testsupport::CaseName());

struct StripCase
{
    const char *name;
    QPointF point; // bottom-left
    QString call;
};

class PhotoPreviewViewBaseStrips : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(PhotoPreviewViewBaseStrips, TheSideStripsBelowTheBarShowTheArrows)
{
    const StripCase &c = GetParam();
    ZVPhotoPreviewBaseView view;
    view.resize(1000, 700);
    RecordingBaseDelegate delegate;
    view.setDelegate(&delegate);
    // Turned into a point counted from the top of the 700 high view: 600 becomes 100, and 660
    // becomes 40.
    const QPointF widgetPoint(c.point.x(), 700 - c.point.y());
    // No button is held, so this is plain hovering and not a drag.
    QMouseEvent move(QEvent::MouseMove, widgetPoint, view.mapToGlobal(widgetPoint), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    // A move outside the strips is reported too, as hide, so each case expects exactly one call.
    EXPECT_EQ(delegate.calls, QStringList{c.call});
}

// At x 100 the arrows show 100 below the top but not 40 below it, so the strip begins somewhere
// between. The right strip reaches down to at least 10 above the bottom.
INSTANTIATE_TEST_SUITE_P(Points, PhotoPreviewViewBaseStrips,
                         ::testing::Values(StripCase{"LeftStrip", {100, 600}, QStringLiteral("show")},
                                           StripCase{"UnderTheBar", {100, 660}, QStringLiteral("hide")},
                                           StripCase{"RightStripBottom", {900, 10}, QStringLiteral("show")},
                                           StripCase{"Middle", {500, 300}, QStringLiteral("hide")}),
                         testsupport::CaseName());

TEST(PhotoPreviewViewBase, LeavingHidesTheArrowsAndClicksAndWheelStopThere)
{
    QWidget parent;
    parent.resize(1000, 700);
    // The parent widget owns the view and deletes it, so the test does not.
    auto *view = new ZVPhotoPreviewBaseView(&parent);
    view->resize(1000, 700);
    RecordingBaseDelegate delegate;
    view->setDelegate(&delegate);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("hide")});
    // Qt would offer an unaccepted press or wheel turn to the parent widget. The accepted flag
    // shows that the view keeps them from what lies below, the right button included.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_TRUE(press.isAccepted());
    // An angle of 120 is one notch of an ordinary mouse wheel.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(0, 0), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
}

// The button is given the action as a name, so the method must be known to Qt's meta-object
// system. That needs the Q_OBJECT macro, and with it the moc file included at the end.
class ActionTarget : public QObject
{
    Q_OBJECT
public:
    QList<QObject *> senders;
    Q_INVOKABLE void nextAction(QObject *sender) { senders.append(sender); }
};

TEST(PhotoPreviewViewSlideButton, APressSendsTheActionOnceBeforeTheRelease)
{
    ZVPhotoPreviewSlideButton button;
    button.resize(40, 80);
    ActionTarget target;
    button.setTarget(&target);
    // Only the bare method name, without its parameters. The button passes itself as the one
    // argument.
    button.setAction("nextAction");
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 40));
    // Checked while the mouse is still down: the action goes out on the press, not on the release
    // as with an ordinary button.
    EXPECT_EQ(target.senders, QList<QObject *>{&button});
    EXPECT_TRUE(button.isMouseDown());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_FALSE(button.isMouseDown());
    // Still one entry, so the release did not send the action again.
    EXPECT_EQ(target.senders.size(), 1);

    // A name the target does not have leads to no call, and the click passes without effect.
    button.setAction("noSuchAction");
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(target.senders.size(), 1);
    EXPECT_NE(ZVPhotoPreviewSlideButton::imageNameForArrowLeft(true),
              ZVPhotoPreviewSlideButton::imageNameForArrowLeft(false));
}

} // namespace

#include "PhotoPreviewViewControlsTest.moc"
