// The switch (fixed size, one queued action per real change, silent changes),
// the round button's body by state and the blue button's fitting and title
// placement.
#include "Categories/NSColor+VTExtension.h"
#include "Views/Buttons/ZVBlueButton.h"
#include "Views/Buttons/ZVRoundButton.h"
#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The tests cover three small buttons, each built afresh and read back through its accessors after
// a change of state, a click or a resize. The switch delivers its action through the event loop,
// so SwitchTarget stores the state found when the call arrives, and tests run settle() before
// reading that list. The round and blue button tests use no such target and check colours,
// rectangles and sizes directly.
class SwitchTarget : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void toggled(QObject *sender) { states.append(static_cast<ZVSwitchButton *>(sender)->state()); }
    QList<qint64> states;
};

// Handles what is already queued and does not wait for a condition. Further passes pick up events
// posted while earlier ones were handled, so an unwanted extra call has a chance to show up.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SwitchButton, IsAlways41By30AtTheRequestedOrigin)
{
    // One frame is larger than the switch, one smaller and one exact. Only the top left corner is
    // used, both by the constructor and by setFrame().
    const QRect frames[] = {{10, 20, 100, 100}, {0, 0, 1, 1}, {5, 6, 41, 30}};
    for (const QRect &frame : frames) {
        ZVSwitchButton fromFrame(frame);
        EXPECT_EQ(fromFrame.geometry(), QRect(frame.topLeft(), QSize(41, 30)));
        ZVSwitchButton framed;
        framed.setFrame(frame);
        EXPECT_EQ(framed.geometry(), QRect(frame.topLeft(), QSize(41, 30)));
    }
}

TEST(SwitchButton, ChangesFromCodeReachTheTargetLaterAndOnlyWhenReal)
{
    ZVSwitchButton button;
    SwitchTarget target;
    button.setTarget(&target);
    button.setAction("toggled");
    button.setState(1);
    EXPECT_TRUE(target.states.isEmpty()) << "the target runs after the caller has returned";
    settle();
    EXPECT_EQ(target.states, QList<qint64>{1});
    button.setState(1);
    // Passing false changes the state without notifying. After this the state is 0 while the
    // target's list still ends in 1.
    button.setStateCallTarget(0, false);
    settle();
    EXPECT_EQ(target.states, QList<qint64>{1});
    EXPECT_EQ(button.state(), 0);
}

TEST(SwitchButton, ATargetWithoutTheActionChangesNothingButTheState)
{
    ZVSwitchButton button;
    SwitchTarget target;
    button.setTarget(&target);
    // SwitchTarget has no method of this name. The state must change all the same, and settle()
    // gives any queued call time to arrive.
    button.setAction("missing");
    button.setState(1);
    settle();
    EXPECT_EQ(button.state(), 1);
    EXPECT_TRUE(target.states.isEmpty());
}

TEST(SwitchButton, EachClickFlipsItAndNotifiesOnce)
{
    struct Case
    {
        qint64 before, after;
    };
    // Only 1 counts as on and flips to 0. Any other starting value here, including 2 and -1, goes
    // to 1.
    const Case cases[] = {{0, 1}, {1, 0}, {2, 1}, {-1, 1}};
    for (const Case &c : cases) {
        QWidget host;
        host.resize(100, 60);
        auto *button = new ZVSwitchButton(QRect(10, 10, 41, 30), &host);
        // The starting value is set silently and before the target is attached, so the list holds
        // nothing but the click's result.
        button->setStateCallTarget(c.before, false);
        SwitchTarget target;
        button->setTarget(&target);
        button->setAction("toggled");
        host.show();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(button->state(), c.after);
        ASSERT_TRUE(testsupport::waitFor([&] { return !target.states.isEmpty(); }));
        // The wait ends at the first notification; the extra passes would reveal a second one for
        // the same click.
        settle();
        EXPECT_EQ(target.states, QList<qint64>{c.after});
    }
}

TEST(SwitchButton, DrawsADifferentPictureForOnAndOff)
{
    ZVSwitchButton button;
    button.setStateCallTarget(1, false);
    const QImage on = button.currentImage();
    button.setStateCallTarget(0, false);
    EXPECT_NE(button.currentImage(), on);
    EXPECT_EQ(on.size(), QSize(41, 30));
}

TEST(RoundButton, BodyGradientFollowsTheState)
{
    using NSColorVTExtension::colorWithHex;
    QWidget host;
    auto *button = new ZVRoundButton(&host);
    button->setGeometry(10, 10, 30, 30);
    host.show();
    EXPECT_EQ(button->bodyColors().first, colorWithHex(QStringLiteral("ffffff")));
    EXPECT_EQ(button->bodyColors().second, colorWithHex(QStringLiteral("fcfcfc")));
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->isMouseDown());
    // HSV value is 1.0 for white, so this asks only that the pressed body is darker and fixes no
    // exact shade.
    EXPECT_LT(button->bodyColors().first.valueF(), 1.0);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_FALSE(button->isMouseDown());
    // Disabled after the release, so the flat f0f0f0 pair comes from the disabled state and not
    // from a press still held.
    button->setEnabled(false);
    EXPECT_EQ(button->bodyColors().first, colorWithHex(QStringLiteral("f0f0f0")));
    EXPECT_EQ(button->bodyColors().second, colorWithHex(QStringLiteral("f0f0f0")));
}

TEST(RoundButton, ClickReachesTheOwnerAndTheImageIsCentred)
{
    QWidget host;
    auto *button = new ZVRoundButton(&host);
    button->setGeometry(0, 0, 31, 31);
    QImage icon(10, 10, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    button->setImage(icon);
    host.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The space left is 31 - 10 = 21, and half of that, 10.5, becomes 10, so the image starts on a
    // whole pixel.
    EXPECT_EQ(button->imageRect(), QRectF(10, 10, 10, 10));
    EXPECT_FALSE(button->hasFocus());
}

TEST(BlueButton, WithoutImageGrowsByTwentyAndKeepsHeightWithNoMinimum)
{
    ZVBlueButton button;
    button.setTitle(QStringLiteral("OK"));
    button.setImagePosition(0);
    button.setGeometry(4, 5, 300, 28);
    button.sizeToFit();
    const int titleWidth = int(std::ceil(QFontMetricsF(button.font()).horizontalAdvance(QStringLiteral("OK"))));
    // The width is the title rounded up, plus 24, plus the extra 20; a title measuring 17 would
    // give 61. Origin and height are kept, and the starting width of 300 shows that fitting also
    // shrinks.
    EXPECT_EQ(button.geometry(), QRect(4, 5, titleWidth + 24 + 20, 28));
    EXPECT_LT(button.width(), 300);
}

TEST(BlueButton, TitleStaysCentredInTheWholeButtonBesideAnImage)
{
    ZVBlueButton button;
    button.resize(160, 30);
    button.setTitle(QStringLiteral("Confirm"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    button.setImage(icon);
    button.setImagePosition(2);
    const QRectF title = button.drawnTitleRect();
    // Half of 160 is 80. The title is centred in the full width, not in the space beside the
    // image; one pixel is allowed for rounding.
    EXPECT_NEAR(title.x() + title.width() / 2, 80, 1);
    EXPECT_EQ(button.imageRectForBounds(QRectF(button.rect())).x(), 13);
}

#include "SmallButtonsTest.moc"
