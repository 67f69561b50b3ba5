// The bordered inputs driven by real typing, Return, focus changes and
// clicks: what their delegates hear, the error badge and its clearing, the
// password's right button and echo mode, and the border cutting.
#include "Views/ZVAccountField.h"
#include "Views/ZVPasswordField.h"
#include "component/Views/ControlsTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using controlstest::PaintCounter;

namespace {

// Keeps the callbacks in the order they arrive, so a test can check both how often one fired and
// what it was given. The tests expect changes and ends to hold the inner field1() object, while
// enters holds the bordered input itself.
struct AccountDelegate : ZVAccountFieldDelegate
{
    void accountFieldTextDidChange(QObject *field) override { changes.append(field); }
    void accountFieldEnterAction(ZVAccountField *input) override { enters.append(input); }
    void accountFieldEndEditing(QObject *field) override { ends.append(field); }
    QList<QObject *> changes, ends;
    QList<ZVAccountField *> enters;
};

// Here the change callback passes the bordered input rather than its inner line edit, so both
// lists compare against the input pointer.
struct PasswordDelegate : ZVPasswordFieldDelegate
{
    void passwordFieldTextDidChange(ZVPasswordField *input) override { changes.append(input); }
    void passwordFieldEnterAction(ZVPasswordField *input) override { enters.append(input); }
    QList<ZVPasswordField *> changes, enters;
};

// Shared setup for both input types: a shown, active window with the input under test and a plain
// line edit beside it. Construction ends with the focus in the plain edit, so every test starts
// from an idle input.
template <typename Input>
struct Page
{
    Page()
    {
        window.resize(420, 160);
        input = new Input(&window);
        input->setGeometry(20, 20, 300, 40);
        other = new QLineEdit(&window);
        other->setGeometry(20, 100, 200, 30);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Parks the focus outside the input; otherwise the first checks could already see the
        // focused state. Processing events delivers the change before the test body runs.
        other->setFocus();
        QCoreApplication::processEvents();
    }
    // Focus goes to the inner line edit, which receives the typing, and not to the bordered widget
    // around it.
    void focusInput()
    {
        input->field1()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    // The window is the Qt parent of both widgets and deletes them with itself, so the two raw
    // pointers below must not be deleted by a test.
    QWidget window;
    Input *input = nullptr;
    QLineEdit *other = nullptr;
};

// Gives each column its own red value, so a single pixel tells which column it was cut from:
// column 6 is 30 and column 39 is 195. Values would wrap from column 52 on (260 becomes 4).
QImage striped(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            image.setPixelColor(x, y, QColor(x * 5 % 256, 0, 0));
    return image;
}

} // namespace

TEST(OneLineInput, BorderIsCutIntoCapCentreAndCap)
{
    // With caps of 6 on a 40 pixel wide image, 40 - 2 * 6 = 28 columns remain for the centre, and
    // the height stays 30 in all three parts.
    const QList<QImage> parts = ZVOneLineInputField::threePartsImage(striped(40, 30), 6);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].size(), QSize(6, 30));
    EXPECT_EQ(parts[1].size(), QSize(28, 30));
    EXPECT_EQ(parts[2].size(), QSize(6, 30));
    // The centre must begin at source column 6, right after the left cap; an overlap or gap of one
    // column would change the red value by 5.
    EXPECT_EQ(parts[1].pixelColor(0, 0), striped(40, 30).pixelColor(6, 0));
    EXPECT_TRUE(ZVOneLineInputField::threePartsImageWithCapWidth(QStringLiteral("no-such-border"), 6).isEmpty());
    // Two caps of 6 need 12 columns, so a 10 pixel wide image gives an empty list rather than
    // overlapping parts. An unknown image name ends the same way.
    EXPECT_TRUE(ZVOneLineInputField::threePartsImage(striped(10, 30), 6).isEmpty());
}

TEST(OneLineInput, ErrorShowsOnlyWithTheFlagAndSettingTheSameFlagDoesNotRedraw)
{
    Page<ZVAccountField> page;
    // A message alone leaves the state Normal. The red border flag decides, which is why the
    // message is set first here.
    page.input->setError(QStringLiteral("Wrong number"));
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Normal);
    page.input->setRedBorder(true);
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Error);
    page.input->setError(QString());
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Error) << "an empty message still counts";

    PaintCounter paints(page.input);
    // Uses up the repaints still pending from the changes above, so the second count covers only
    // the repeated call.
    paints.settle();
    page.input->setRedBorder(true);
    EXPECT_EQ(paints.settle(), 0);
}

TEST(AccountField, TypingReturnAndLeavingReachTheDelegate)
{
    Page<ZVAccountField> page;
    AccountDelegate delegate;
    page.input->setDelegate(&delegate);
    page.focusInput();
    EXPECT_TRUE(page.input->blueBorder());
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Focus);

    // The inner text is still empty at this point, so Return must not reach the delegate; after
    // one typed character the same key does.
    QTest::keyClick(page.input->field1(), Qt::Key_Return);
    EXPECT_TRUE(delegate.enters.isEmpty()) << "Return in an empty input does nothing";
    QTest::keyClicks(page.input->field1(), QStringLiteral("5"));
    EXPECT_EQ(delegate.changes, QList<QObject *>{page.input->field1()});
    QTest::keyClick(page.input->field1(), Qt::Key_Return);
    EXPECT_EQ(delegate.enters, QList<ZVAccountField *>{page.input});

    page.other->setFocus(Qt::TabFocusReason);
    // The delegate hears of the end of editing through the focus change, so pending events are
    // handled before the lists and the blue border are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.ends, QList<QObject *>{page.input->field1()});
    EXPECT_FALSE(page.input->blueBorder());
}

TEST(AccountField, FirstKeystrokeAfterAnErrorClearsItAndWidensTheField)
{
    Page<ZVAccountField> page;
    // Must be read before the error is set, as it is the baseline for both the narrowing and the
    // exact return to full width.
    const qreal normalWidth = page.input->field1Frame().width();
    page.input->setRedBorder(true);
    page.input->setError(QStringLiteral("This phone number is not registered"));
    EXPECT_LT(page.input->field1Frame().width(), normalWidth);
    page.focusInput();
    // One key is enough to drop the flag and the message together, and the text area gets back the
    // room the error took.
    QTest::keyClicks(page.input->field1(), QStringLiteral("1"));
    EXPECT_FALSE(page.input->redBorder());
    EXPECT_FALSE(page.input->attrError().has_value());
    EXPECT_EQ(page.input->field1Frame().width(), normalWidth);
}

TEST(AccountField, SelectorButtonIsCappedAndHiddenWhileAnErrorShows)
{
    Page<ZVAccountField> page;
    // Created without a parent: setRightSelBtn makes the input its parent, so the button is
    // destroyed along with the input.
    auto *selector = new QPushButton(QStringLiteral("+86 China mainland and a long name"));
    page.input->setRightSelBtn(selector);
    EXPECT_EQ(selector->parentWidget(), page.input);
    // The long title would ask for more room, so this checks the upper limit of 82 and not the
    // button's natural width.
    EXPECT_LE(selector->width(), 82);
    page.input->setRedBorder(true);
    page.input->setError(QStringLiteral("Invalid"));
    // repaint() draws at once instead of queueing, so the visibility is read after a complete
    // paint with the error in place. The same is done after the error is taken away.
    page.input->repaint();
    EXPECT_FALSE(selector->isVisible());
    page.input->setRedBorder(false);
    page.input->setError(QString());
    page.input->repaint();
    EXPECT_TRUE(selector->isVisible());
}

TEST(AccountField, AccessoryLabelSitsBetweenIconAreaAndText)
{
    Page<ZVAccountField> page;
    QImage icon(20, 20, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    page.input->setLeftIcon(icon);
    page.input->displayAccessoryTF();
    page.input->leftAccessoryTF()->setText(QStringLiteral("+86"));
    // Runs the layout by hand once the label has its text, so the positions below belong to "+86"
    // and not to an empty label.
    page.input->resizeSubviewsWithOldSize(page.input->size());
    const QRectF left = page.input->leftButtonRect();
    const QRectF label = QRectF(page.input->leftAccessoryTF()->geometry());
    // From left to right: icon area, a gap of 10, the label, a gap of 3, then the text field.
    EXPECT_EQ(label.x(), left.x() + left.width() + 10);
    EXPECT_EQ(page.input->field1Frame().x(), label.x() + label.width() + 3);
}

TEST(AccountField, EmptyIdleInputIsDimmedUntilEditedOrFilled)
{
    Page<ZVAccountField> page;
    // Dimming needs both conditions, no text and no focus. Focus alone lifts it to 1.0, and the
    // typed "a" keeps it there after the focus has gone.
    EXPECT_DOUBLE_EQ(page.input->drawnOpacity(), 0.6);
    page.focusInput();
    EXPECT_DOUBLE_EQ(page.input->drawnOpacity(), 1.0);
    QTest::keyClicks(page.input->field1(), QStringLiteral("a"));
    page.other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(page.input->drawnOpacity(), 1.0);
}

TEST(AccountField, TakesFocusOnArrivalWhenAsked)
{
    // Built without Page, because Page moves the focus to its own second edit and would hide
    // whether the input takes it by itself. The request is made before the window is shown.
    QWidget window;
    auto *first = new QLineEdit(&window); // would take the focus by default
    first->setGeometry(0, 50, 100, 30);
    auto *input = new ZVAccountField(&window);
    input->setGeometry(0, 0, 300, 40);
    input->setWillBecomeFirstResponder(true);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Waits for the focus instead of checking once, since window activation can arrive some time
    // after the call.
    EXPECT_TRUE(testsupport::waitFor([&] { return input->field1()->hasFocus(); }));
}

TEST(PasswordField, ReturnAndTheRightButtonSubmitTheFieldOnlyWithText)
{
    Page<ZVPasswordField> page;
    PasswordDelegate delegate;
    page.input->setDelegate(&delegate);
    QImage arrow(12, 12, QImage::Format_ARGB32);
    arrow.fill(Qt::white);
    page.input->setRightButtonIcon(arrow);
    const QRectF button = page.input->rightButtonRect();
    // Only x is taken from the button's rectangle; half the widget's height is the same point
    // whether y is counted from the top or the bottom.
    const QPoint onButton(int(button.center().x()), page.input->height() / 2);

    QTest::mouseClick(page.input, Qt::LeftButton, {}, onButton);
    EXPECT_TRUE(delegate.enters.isEmpty());
    page.focusInput();
    QTest::keyClick(page.input->field1(), Qt::Key_Return);
    EXPECT_TRUE(delegate.enters.isEmpty());

    QTest::keyClicks(page.input->field1(), QStringLiteral("s3cret"));
    // Six typed characters give six separate change calls, one per key.
    EXPECT_EQ(delegate.changes.size(), 6);
    EXPECT_EQ(delegate.changes.first(), page.input) << "the change names its input";
    QTest::keyClick(page.input->field1(), Qt::Key_Return);
    QTest::mouseClick(page.input, Qt::LeftButton, {}, onButton);
    // One entry comes from Return and one from the click. The outer parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(delegate.enters, (QList<ZVPasswordField *>{page.input, page.input}));
}

TEST(PasswordField, PressOnTheButtonThenReleaseOutsideCallsNothing)
{
    Page<ZVPasswordField> page;
    PasswordDelegate delegate;
    page.input->setDelegate(&delegate);
    QImage arrow(12, 12, QImage::Format_ARGB32);
    arrow.fill(Qt::white);
    page.input->setRightButtonIcon(arrow);
    // The input is given text first, so an empty enters list at the end can only come from the
    // release point and not from the rule that empty inputs don't submit.
    page.input->field1()->setText(QStringLiteral("pw"));
    const QPoint onButton(int(page.input->rightButtonRect().center().x()), page.input->height() / 2);
    // Press and release are sent separately to look at the state between them: the button counts
    // as held, and the input already shows Focus.
    QTest::mousePress(page.input, Qt::LeftButton, {}, onButton);
    EXPECT_TRUE(page.input->mouseDownOnRightButton());
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Focus);
    QTest::mouseRelease(page.input, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(page.input->mouseDownOnRightButton());
    EXPECT_TRUE(delegate.enters.isEmpty());
}

TEST(PasswordField, NeverLeavesPasswordEchoMode)
{
    Page<ZVPasswordField> page;
    // setEchoMode is not virtual, so a call through a plain QLineEdit pointer runs Qt's own
    // version. The field has to be back in Password mode by the time the keys have been typed.
    QLineEdit *asPlain = page.input->field1();
    asPlain->setEchoMode(QLineEdit::Normal);
    page.focusInput();
    QTest::keyClicks(page.input->field1(), QStringLiteral("abc"));
    EXPECT_EQ(page.input->field1()->echoMode(), QLineEdit::Password);
    // Compares with three copies of the first shown character, so the test does not depend on
    // which mask character the style uses.
    EXPECT_EQ(page.input->field1()->displayText(), QString(3, page.input->field1()->displayText().at(0)));
    EXPECT_NE(page.input->field1()->displayText(), QStringLiteral("abc"));
}

TEST(PasswordField, KeystrokeClearsTheErrorAndFocusFollowsEditing)
{
    Page<ZVPasswordField> page;
    page.input->setRedBorder(true);
    page.input->setError(QStringLiteral("Wrong password"));
    page.focusInput();
    // Focus alone does not clear the error, and Error wins over Focus while both apply. The
    // keystroke removes the error and uncovers Focus.
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Error);
    QTest::keyClicks(page.input->field1(), QStringLiteral("x"));
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Focus);
    page.other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.input->visualState(), ZVOneLineInputField::VisualState::Normal);
}
