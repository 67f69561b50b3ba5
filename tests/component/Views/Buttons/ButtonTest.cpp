// The self-drawn push button: what a click counts in the usage log, where the
// normal and the disabled click go, the size it fits to, the title colour
// rule and the state images of the full-image mode.
#include "Views/Buttons/ZVButton.h"
#include "component/Views/ControlsTestSupport.h"

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using controlstest::RecordingUsageSink;

namespace {

// Records who sent each action. The button finds these methods by name at run time, so they must
// be Q_INVOKABLE and the class needs Q_OBJECT, with the moc file included at the end of this
// source. The class name also shows up in the usage log, so renaming it breaks the subTag check.
class ClickTarget : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void save(QObject *sender) { saved.append(sender); }
    Q_INVOKABLE void refuse(QObject *sender) { refused.append(sender); }
    QList<QObject *> saved, refused;
};

// A shown host with one button in it. The button is a child of the host and is deleted with it.
// The title looks like personal data on purpose, so that a test can prove it stays out of the
// usage log.
struct Window
{
    Window()
    {
        host.resize(300, 200);
        button = new ZVButton(&host);
        button->setGeometry(20, 20, 120, 32);
        button->setTitle(QStringLiteral("alice@example.com"));
        host.show();
        // ASSERT macros cannot be used in a constructor because they return from it, so a window
        // that never appears is reported with EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QWidget host;
    ZVButton *button = nullptr;
};

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(Button, EnabledPressIsCountedOnceByActionNameNotByTitle)
{
    // The sink is handed to nothing. It collects entries while it exists, so it must be created
    // before the click.
    RecordingUsageSink sink;
    Window w;
    ClickTarget target;
    w.button->setTarget(&target);
    w.button->setAction("save");
    QTest::mouseClick(w.button, Qt::LeftButton);
    ASSERT_EQ(sink.entries.size(), 1);
    const auto &entry = sink.entries.first();
    EXPECT_EQ(entry.tag, QStringLiteral("BUTTON_EVENT"));
    // The sub-tag is built from the target's class name, the word Click and the action name. None
    // of these depends on the title the user sees.
    EXPECT_EQ(entry.subTag, QStringLiteral("ClickTarget Click save"));
    EXPECT_FALSE(entry.subTag.contains(QStringLiteral("alice")));
    EXPECT_EQ(entry.action, QStringLiteral("save"));
    EXPECT_EQ(entry.number.toInt(), 1);
    EXPECT_EQ(entry.type, 1);
    EXPECT_EQ(target.saved, QList<QObject *>{w.button});
}

// Counting happens on the press, while the action needs a release on the button. The button covers
// x 20 to 140 and y 20 to 52 of the host, so a release at (280, 180) lies well outside.
TEST(Button, PressReleasedOutsideIsCountedButSendsNoAction)
{
    RecordingUsageSink sink;
    Window w;
    ClickTarget target;
    w.button->setTarget(&target);
    w.button->setAction("save");
    QTest::mousePress(w.button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&w.host, Qt::LeftButton, {}, QPoint(280, 180));
    EXPECT_EQ(sink.entries.size(), 1);
    EXPECT_TRUE(target.saved.isEmpty());
}

// A disabled button still reacts to a click, but sends it to a separate action on the same target.
// The normal action stays set throughout, to show that it is not used as a fallback.
TEST(Button, DisabledClickGoesToTheDisableActionOnlyAndIsNotCounted)
{
    struct Case
    {
        QByteArray disableAction;
        bool reaches;
    };
    // A name the target does not have and an empty name are both ignored quietly: nothing is
    // called and nothing is counted.
    const Case cases[] = {{"refuse", true}, {"noSuchMember", false}, {QByteArray(), false}};
    for (const Case &c : cases) {
        RecordingUsageSink sink;
        Window w;
        ClickTarget target;
        w.button->setTarget(&target);
        w.button->setAction("save");
        w.button->setDisableAction(c.disableAction);
        w.button->setEnabled(false);
        QTest::mouseClick(w.button, Qt::LeftButton);
        EXPECT_TRUE(sink.entries.isEmpty()) << c.disableAction.constData();
        EXPECT_TRUE(target.saved.isEmpty());
        EXPECT_EQ(target.refused.size(), c.reaches ? 1 : 0) << c.disableAction.constData();
        if (c.reaches) {
            EXPECT_EQ(target.refused.first(), w.button);
        }
    }
}

TEST(Button, NeverTakesKeyboardFocus)
{
    Window w;
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_FALSE(w.button->hasFocus());
    EXPECT_EQ(w.button->focusPolicy(), Qt::NoFocus);
}

// The new width is what the content needs, but at least the button's height. The image alone needs
// 47, which holds at height 30, while at height 60 the width becomes 60. The starting width of 10
// plays no part.
TEST(Button, SizeToFitKeepsOriginAndHeightAndIsNeverNarrowerThanHigh)
{
    struct Case
    {
        const char *name;
        QString title;
        QImage image;
        int position;
        int height;
        int expectedWidth; // -1: title width + 38
    };
    const Case cases[] = {
        {"image only", QString(), solid(12, 12, Qt::red), 1, 30, 47},
        {"image only, tall", QString(), solid(12, 12, Qt::red), 1, 60, 60},
        {"title only", QStringLiteral("Cancel"), QImage(), 2, 30, -1},
        {"short title, tall", QStringLiteral("a"), QImage(), 2, 90, 90},
    };
    for (const Case &c : cases) {
        ZVButton button;
        button.setGeometry(5, 7, 10, c.height);
        button.setTitle(c.title);
        button.setImage(c.image);
        button.setImagePosition(c.position);
        button.sizeToFit();
        int expected = c.expectedWidth;
        // The title's width depends on the font, so it is measured here in the same way: the
        // advance is rounded up and 38 is added. An advance of 41.3 gives 42 + 38 = 80.
        if (expected < 0)
            expected = int(std::ceil(std::ceil(QFontMetricsF(button.font()).horizontalAdvance(c.title)) + 38));
        EXPECT_EQ(button.geometry(), QRect(5, 7, expected, c.height)) << c.name;
    }
}

// The button takes the image's size unless one side is tiny. An image only 2 points wide or 2
// points high leaves the button at 50 by 30, so a degenerate image cannot shrink it to a sliver.
TEST(Button, FullImageModeFitsTheImageUnlessItIsTiny)
{
    struct Case
    {
        QSize image;
        QSize expected;
    };
    const Case cases[] = {{{24, 20}, {24, 20}}, {{2, 20}, {50, 30}}, {{20, 2}, {50, 30}}};
    for (const Case &c : cases) {
        ZVButton button;
        button.setFullImageButton(true);
        button.setGeometry(3, 4, 50, 30);
        button.setImage(solid(c.image.width(), c.image.height(), Qt::blue));
        button.sizeToFit();
        EXPECT_EQ(button.geometry(), QRect(QPoint(3, 4), c.expected)) << c.image.width() << "x" << c.image.height();
    }
}

// A state without an image of its own falls back to the normal one. The steps add the images one
// at a time, so each fallback is seen before the image that replaces it.
TEST(Button, FullImageModePicksTheStateImage)
{
    Window w;
    const QImage normal = solid(10, 10, Qt::red), pressed = solid(10, 10, Qt::green),
                 disabled = solid(10, 10, Qt::blue);
    w.button->setFullImageButton(true);
    w.button->setImagePosition(1);
    w.button->setImage(normal);
    // The opacity is an output: the call returns the image and writes how strongly it is to be
    // drawn.
    qreal opacity = 0;
    EXPECT_EQ(w.button->fullImageForState(&opacity), normal);
    w.button->setDown(true);
    EXPECT_EQ(w.button->fullImageForState(&opacity), normal) << "no pressed image keeps the normal one";
    w.button->setAlternateImage(pressed);
    EXPECT_EQ(w.button->fullImageForState(&opacity), pressed);
    w.button->setDown(false);
    w.button->setEnabled(false);
    EXPECT_EQ(w.button->fullImageForState(&opacity), normal);
    // The normal image standing in for a missing disabled one is faded to 0.4. A real disabled
    // image, set next, is drawn at full strength because it already looks disabled.
    EXPECT_DOUBLE_EQ(opacity, 0.4);
    w.button->setDisableImage(disabled);
    EXPECT_EQ(w.button->fullImageForState(&opacity), disabled);
    EXPECT_DOUBLE_EQ(opacity, 1.0);
}

TEST(Button, TitleColourIsLighterWhenDisabledAndDarkerWhenPressed)
{
    const QColor custom(40, 80, 160);
    // The two flags are enabled and pressed, in that order. Enabled and not pressed returns the
    // colour unchanged.
    const QColor plain = ZVButton::textColorFor(custom, true, false);
    EXPECT_EQ(plain, custom);
    EXPECT_GT(ZVButton::textColorFor(custom, false, false).valueF(), custom.valueF());
    EXPECT_LT(ZVButton::textColorFor(custom, true, true).valueF(), custom.valueF());
}

TEST(Button, ImageOpacityFollowsStyleStateAndWindow)
{
    struct Case
    {
        bool coloured, enabled, pressed, key;
        qreal expected;
    };
    // The columns are coloured, enabled, pressed and key window. A coloured button dims when
    // pressed, from 1.0 to 0.9. A plain one does the opposite and gets stronger, from 0.94 to 1.0
    // in a key window and from 0.8 to 0.9 elsewhere. Both disabled rows give 0.4, whatever their
    // style.
    const Case cases[] = {{true, true, true, true, 0.9},    {true, true, false, false, 1.0},
                          {false, true, true, true, 1.0},   {false, true, false, true, 0.94},
                          {false, true, true, false, 0.9},  {false, true, false, false, 0.8},
                          {false, false, false, true, 0.4}, {true, false, true, true, 0.4}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ZVButton::imageFraction(c.coloured, c.enabled, c.pressed, c.key), c.expected);
}

TEST(Button, ImageLeftPutsTheTitleRightAfterTheImage)
{
    ZVButton button;
    button.resize(140, 30);
    button.setTitle(QStringLiteral("Back"));
    button.setImage(solid(16, 16, Qt::black));
    button.setImagePosition(2);
    const QRectF image = button.imageRectForBounds(QRectF(button.rect()));
    // The image keeps a left inset of 8 and is centred vertically: (30 - 16) / 2 = 7. The title
    // starts at 8 + 16 = 24, with no gap of its own.
    EXPECT_EQ(image, QRectF(8, 7, 16, 16));
    EXPECT_EQ(button.titleRectForBounds(QRectF(button.rect())).x(), 24);
    button.setImagePosition(1);
    EXPECT_TRUE(button.titleRectForBounds(QRectF(button.rect())).isEmpty());
    // Position 1 shows the image alone, centred at (140 - 16) / 2 = 62, and the title gets an
    // empty rectangle.
    EXPECT_EQ(button.imageRectForBounds(QRectF(button.rect())).x(), 62);
}

// Drawing depends on the button's window being shown. Called directly on a button that never was,
// drawRect must leave the transparent image untouched.
TEST(Button, DrawsNothingWithoutAShownWindowAndItsStylesWhenShown)
{
    ZVButton hidden;
    hidden.resize(80, 30);
    QImage image(80, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    hidden.drawRect(painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(40, 15).alpha(), 0);

    Window w;
    // Both styles are switched on together to show which one wins. Turning blue off then reveals
    // red without setting it again, so the flags are kept independently.
    w.button->setBlue(true);
    w.button->setRed(true);
    const QImage blue = w.button->grab().toImage();
    w.button->setBlue(false);
    const QImage red = w.button->grab().toImage();
    // Both samples are taken near the left edge at mid-height, on the face. The channels are
    // compared rather than exact colours, so changes of shade in the theme do not break the test.
    const QColor b = blue.pixelColor(6, blue.height() / 2), r = red.pixelColor(6, red.height() / 2);
    EXPECT_GT(b.blue(), b.red()) << "blue wins over red";
    EXPECT_GT(r.red(), r.blue());
}

#include "ButtonTest.moc"
