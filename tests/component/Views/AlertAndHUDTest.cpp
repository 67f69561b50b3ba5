// The alert's check box (placement in the button row, widening the window,
// replacement, its state after a run through the prompter) and the toast
// overlay (placement, going away by itself, on a press and on request).
#include "Views/ZVAlert.h"
#include "Views/ZVProgressHUD/ZVProgressHUD.h"
#include "Views/ZVProgressHUD/ZVToastView.h"
#include "component/Views/ControlsTestSupport.h"
#include "platform/Prompter.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;
using testsupport::waitFor;

namespace {

// Polls until the guarded object has been destroyed. The QPointer becomes null by itself at
// destruction, so the result is true once the object is really gone, not merely hidden, and false
// when timeoutMs runs out first.
bool waitGone(const QPointer<QObject> &object, int timeoutMs)
{
    return waitFor(
        [&] {
            // An object released with deleteLater lives until its DeferredDelete event is
            // delivered, and plain event processing may leave that event queued. The null receiver
            // delivers it for every object waiting in this thread.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return object.isNull();
        },
        timeoutMs);
}

} // namespace

// Buttons are laid out from the right: the second one added has the smaller x. The check box is
// then placed relative to that leftmost button.
TEST(Alert, CheckBoxStandsInTheButtonRow)
{
    ZVAlert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    QPushButton *cancel = alert.addButtonWithTitle(QStringLiteral("Cancel"));
    EXPECT_LT(alert.frameOfView(cancel).x(), alert.frameOfView(alert.buttons().first()).x());
    const QSize before = alert.window()->size();
    alert.addCheckboxButton(QStringLiteral("Apply to All"));
    QCheckBox *box = alert.checkboxButton();
    ASSERT_NE(box, nullptr);
    const QRectF frame = alert.frameOfView(box);
    EXPECT_EQ(frame.x(), 20);
    // The box does not share the button's y. It sits 8 further along so that the two controls,
    // which differ in height, line up in the row.
    EXPECT_EQ(frame.y(), alert.frameOfView(cancel).y() + 8);
    EXPECT_EQ(box->text(), QStringLiteral("Apply to All"));
    EXPECT_EQ(alert.window()->size(), before); // the default row leaves room
}

// The box must end at least 50 points before the last button. If it reaches further, the window
// grows by the overshoot. Both branches are forced by moving the last button before the box is
// added, because the width is worked out in addCheckboxButton.
TEST(Alert, WindowWidensToKeepFiftyPointsBeforeTheLeftmostButton)
{
    struct Case
    {
        qreal lastButtonX;
        bool grows;
    };
    // With the button at 300 the box may reach x = 250, which this title fits. With the button at
    // 100 the limit is 50, which a box starting at 20 with this title passes.
    const Case cases[] = {{300, false}, {100, true}};
    for (const Case &c : cases) {
        ZVAlert alert;
        alert.addButtonWithTitle(QStringLiteral("OK"));
        QPushButton *last = alert.addButtonWithTitle(QStringLiteral("Skip"));
        QRectF lastFrame = alert.frameOfView(last);
        // moveLeft shifts the rectangle and keeps its size, so only the button's position differs
        // between the cases.
        lastFrame.moveLeft(c.lastButtonX);
        alert.setFrameOfView(last, lastFrame);
        const int width = alert.window()->width();
        alert.addCheckboxButton(QStringLiteral("Do not remind again"));
        const QRectF box = alert.frameOfView(alert.checkboxButton());
        const qreal right = box.x() + box.width();
        // The box's width depends on the font. This check stops the test if a case no longer falls
        // on the side of the limit it was written for, since the width check below would then
        // prove nothing.
        ASSERT_EQ(right > c.lastButtonX - 50, c.grows) << "last button at " << c.lastButtonX;
        // The growth is the distance by which the box passes the limit, rounded up to whole
        // pixels. With a right edge of 180 and a button at 100 it is 180 - 100 + 50 = 130.
        const int expected = c.grows ? int(std::ceil(width + right - c.lastButtonX + 50)) : width;
        EXPECT_EQ(alert.window()->width(), expected) << "last button at " << c.lastButtonX;
    }
}

// With no button to align to, the box falls back to a fixed position and the window keeps its
// size, since there is no gap to protect.
TEST(Alert, WithoutButtonsTheCheckBoxKeepsItsPlace)
{
    ZVAlert alert;
    const QSize before = alert.window()->size();
    alert.addCheckboxButton(QStringLiteral("Apply to All"));
    EXPECT_EQ(alert.frameOfView(alert.checkboxButton()).topLeft(), QPointF(20, 19));
    EXPECT_EQ(alert.window()->size(), before);
}

TEST(Alert, SecondCheckBoxReplacesTheFirst)
{
    ZVAlert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.addCheckboxButton(QStringLiteral("First"));
    alert.addCheckboxButton(QStringLiteral("Second"));
    // The search runs straight after the second call with no event loop in between, so the first
    // box must have left the window's child tree by then. A box still waiting there for deletion
    // would be counted.
    const QList<QCheckBox *> boxes = alert.window()->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->text(), QStringLiteral("Second"));
    EXPECT_EQ(alert.checkboxButton(), boxes.first());
}

TEST(Alert, RunAsksThePrompterAndKeepsTheCheckBoxState)
{
    // The scripted prompter stands in for a real dialog, so runModal returns without a user. It
    // must be current before the alert runs.
    platform::ScriptedPrompter prompter;
    platform::Prompter::setCurrent(&prompter);
    // The answer is a zero-based button index and the box's final state. Index 1 is the second
    // button, Skip, which runModal reports as NSAlertFirstButtonReturn + 1.
    prompter.queueAlertAnswer(1, true);
    ZVAlert alert;
    alert.setMessageText(QStringLiteral("photo.jpg already exists"));
    alert.setInformativeText(QStringLiteral("Replace it?"));
    alert.addButtonWithTitle(QStringLiteral("Replace"));
    alert.addButtonWithTitle(QStringLiteral("Skip"));
    alert.addCheckboxButton(QStringLiteral("Apply to All"));
    EXPECT_EQ(alert.runModal(), ZVAlert::NSAlertFirstButtonReturn + 1);
    // The answer's check mark is written back to the real check box, so callers can read it after
    // the run.
    EXPECT_TRUE(alert.checkboxButton()->isChecked());
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    const platform::AlertRequest asked = prompter.askedAlerts().first();
    EXPECT_EQ(asked.title, QStringLiteral("photo.jpg already exists"));
    EXPECT_EQ(asked.informative, QStringLiteral("Replace it?"));
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Replace"), QStringLiteral("Skip")}));
    EXPECT_EQ(asked.checkboxTitle, QStringLiteral("Apply to All"));
    // The current prompter is held as a plain pointer to a local object, so it is cleared before
    // that object goes out of scope.
    platform::Prompter::setCurrent(nullptr);
}

TEST(ProgressHUD, ToastSitsItsMarginAboveTheHostsBottom)
{
    // The first case calls the overload without a margin and so pins the default at 20. The second
    // passes its own.
    const struct
    {
        double margin;
        bool defaulted;
    } cases[] = {{20, true}, {35, false}};
    for (const auto &c : cases) {
        QWidget host;
        host.resize(400, 300);
        host.show();
        ZVProgressHUD *hud =
            c.defaulted ? ZVProgressHUD::showHUDAddedToWithMsgAnimated(&host, QStringLiteral("Done"), false)
                        : ZVProgressHUD::showHUDAddedToWithMsgBottomMarginAnimated(&host, QStringLiteral("Done"),
                                                                                   c.margin, false);
        auto *toast = qobject_cast<ZVToastView *>(hud->customView());
        ASSERT_NE(toast, nullptr);
        // The toast view covers the whole host. The margin only moves what it draws inside that
        // area, which is why the position is checked from pixels below.
        EXPECT_EQ(toast->geometry(), host.rect());
        EXPECT_EQ(toast->bottomMargin(), c.margin);
        EXPECT_EQ(toast->message(), QStringLiteral("Done"));
        EXPECT_EQ(hud->mode(), ZVHUDOverlay::ModeCustomView);
        // The overlay's own backdrop is fully transparent, so the toast is all that shows.
        EXPECT_EQ(hud->color().alpha(), 0);
        EXPECT_TRUE(hud->dismissible());
        EXPECT_TRUE(hud->isVisible());
        const QImage image = render(host);
        // Column 200 is the middle of the 400-wide host. For a margin of 20 the rows read are 38,
        // inside the toast, and 12, below it.
        EXPECT_GT(pixelBL(image, 200, int(c.margin) + 18).alpha(), 200) << c.margin;
        EXPECT_LT(pixelBL(image, 200, int(c.margin) - 8).alpha(), 60) << c.margin; // only the soft shadow
    }
}

TEST(ProgressHUD, ToastGoesAwayByItself)
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    QPointer<QObject> hud = ZVProgressHUD::showHUDAddedToWithMsgAnimated(&host, QStringLiteral("Saved"), true);
    // The limit is the toast's display time plus three seconds for the fade and a slow machine.
    EXPECT_TRUE(waitGone(hud, int(ZVProgressHUD::kToastSeconds * 1000) + 3000));
    EXPECT_EQ(ZVHUDOverlay::HUDForView(&host), nullptr);
}

TEST(ProgressHUD, PressOrRequestTakesItAwaySooner)
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    QPointer<ZVProgressHUD> pressed = ZVProgressHUD::showHUDAddedToWithMsgAnimated(&host, QStringLiteral("A"), false);
    // The point is the centre of the 300 by 200 host. The click goes to the overlay itself, which
    // covers the host.
    QTest::mouseClick(pressed.data(), Qt::LeftButton, {}, QPoint(150, 100));
    // If the overlay has already been destroyed, data() is null and the wait succeeds at once.
    EXPECT_TRUE(waitGone(pressed.data(), 1000));

    QPointer<ZVProgressHUD> asked = ZVProgressHUD::showHUDAddedToWithMsgAnimated(&host, QStringLiteral("B"), false);
    // The lookup must find the second overlay, so nothing of the first may remain attached to the
    // host.
    EXPECT_EQ(ZVHUDOverlay::HUDForView(&host), asked.data());
    EXPECT_TRUE(ZVHUDOverlay::hideHUDForViewAnimated(&host, false));
    EXPECT_TRUE(waitGone(asked.data(), 1000));
    // The return value tells whether there was an overlay to hide: true for the call above, false
    // now that the host has none.
    EXPECT_FALSE(ZVHUDOverlay::hideHUDForViewAnimated(&host, false));
}

TEST(ProgressHUD, OverlayFollowsTheHostsSize)
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    ZVHUDOverlay *hud = ZVHUDOverlay::showHUDAddedToAnimated<ZVHUDOverlay>(&host, false);
    hud->setLabelText(QStringLiteral("Loading"));
    // The resize comes after the overlay is shown, and the geometry is read without running the
    // event loop, so the overlay has to follow within the resize itself.
    host.resize(500, 400);
    EXPECT_EQ(hud->geometry(), host.rect());
}
