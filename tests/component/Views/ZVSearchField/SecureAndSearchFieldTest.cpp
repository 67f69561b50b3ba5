// The secure field's per-window editor and focus action, and the search
// field driven by typing, Return and a click on its clear icon.
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVSecureTextField.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Exercises two kinds of line edit in real windows, since editor sharing, focus actions and the
// clear icon depend on focus and visibility. The secure-field tests move focus between two fields
// of one window and compare the editors they report. The search-field test types, presses Return
// and clicks, with signal spies standing in for the owner. The last tests need no window: they
// call the search cell's static geometry and drawing functions directly.
struct SecureWindow
{
    SecureWindow()
    {
        window.resize(300, 120);
        first = new ZVSecureTextField(&window);
        first->setGeometry(10, 10, 200, 30);
        second = new ZVSecureTextField(&window);
        second->setGeometry(10, 60, 200, 30);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Runs the event loop once after the focus change, so that work posted by it is done before
    // the caller looks at the result.
    void focus(QWidget *w)
    {
        w->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    QWidget window;
    ZVSecureTextField *first = nullptr;
    ZVSecureTextField *second = nullptr;
};

} // namespace

TEST(SecureTextField, FieldsOfOneWindowShareItsEditorAndOtherWindowsHaveTheirOwn)
{
    SecureWindow a, b;
    // Building the second window activated it, so the first must be made active again before its
    // fields can take focus.
    a.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a.window));
    a.focus(a.first);
    a.focus(a.second);
    ASSERT_NE(a.first->currentEditor(), nullptr);
    EXPECT_EQ(a.first->currentEditor(), a.second->currentEditor());
    EXPECT_TRUE(a.first->currentEditor()->isFieldEditor());
    // Looking the editor up by window and cell name must give the same object the fields report,
    // not a new one.
    EXPECT_EQ(NSWindowZVSecureTextField::fieldEditorForKey(&a.window, QStringLiteral("ZVSecureTextFieldCell")),
              a.first->currentEditor());
    b.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b.window));
    b.focus(b.first);
    EXPECT_NE(b.first->currentEditor(), nullptr);
    EXPECT_NE(b.first->currentEditor(), a.first->currentEditor());
}

TEST(SecureTextField, OnlySecureFieldsGetTheEditorAndLoneFieldsGetAFreshOne)
{
    QWidget window;
    auto *plain = new QLineEdit(&window);
    EXPECT_EQ(ZVSecureTextFieldCell::fieldEditorForView(plain), nullptr);
    // A field without a parent is its own window. Two requests then give two different editors,
    // and none is listed for that window.
    ZVSecureTextField lone;
    ZVSecureTextFieldView *one = ZVSecureTextFieldCell::fieldEditorForView(&lone);
    ZVSecureTextFieldView *two = ZVSecureTextFieldCell::fieldEditorForView(&lone);
    EXPECT_NE(one, two);
    EXPECT_TRUE(NSWindowZVSecureTextField::fieldEditors(&lone).isEmpty());
}

TEST(SecureTextField, FocusActionRunsAfterTheFieldHasFocus)
{
    SecureWindow w;
    // Focus starts on the other field, so that moving it to the first is a real change and the
    // action installed below runs for that move alone.
    w.focus(w.second);
    bool hadFocus = false;
    int runs = 0;
    w.first->setBecomeFirstRespodnerBlk([&] {
        ++runs;
        hadFocus = w.first->hasFocus();
    });
    w.focus(w.first);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hadFocus);
}

TEST(SecureTextField, PastedStyledTextArrivesPlainAndHidden)
{
    SecureWindow w;
    w.focus(w.first);
    // Inserted as one piece, the tags must stay as literal characters instead of being read as
    // rich text.
    w.first->insert(QStringLiteral("<b>pw</b>"));
    EXPECT_EQ(w.first->text(), QStringLiteral("<b>pw</b>"));
    EXPECT_EQ(w.first->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(ZVSecureTextFieldCell::allowsEditingTextAttributes());
}

TEST(SearchField, TypingReturnAndTheClearIconReachTheOwner)
{
    QWidget window;
    window.resize(300, 60);
    auto *field = new ZVSearchField(&window);
    field->setGeometry(10, 10, 220, 26);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // The spies are connected before any typing, so the four letters of "memo" must give exactly
    // four change signals.
    QSignalSpy changes(field, &QLineEdit::textChanged);
    QSignalSpy searches(field, &ZVSearchField::searchFieldSearch);
    QSignalSpy cancels(field, &ZVSearchField::searchFieldCancel);

    EXPECT_FALSE(field->cancelButton()->isVisible());
    QTest::keyClicks(field, QStringLiteral("memo"));
    EXPECT_EQ(changes.size(), 4);
    EXPECT_TRUE(field->cancelButton()->isVisible());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches.first().first().toString(), QStringLiteral("memo"));

    // One click has to empty the text, send a single cancel and hide the icon again, as it was
    // before the first letter.
    QTest::mouseClick(field->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(cancels.size(), 1);
    EXPECT_FALSE(field->cancelButton()->isVisible());
}

TEST(SearchField, IconsAndTextKeepTheirShiftedPlaces)
{
    const QRectF bounds(0, 0, 200, 26);
    const QRectF search = ZVSearchFieldCell::searchButtonRectForBounds(bounds);
    const QRectF cancel = ZVSearchFieldCell::cancelButtonRectForBounds(bounds);
    const QRectF text = ZVSearchFieldCell::searchTextRectForBounds(bounds);
    EXPECT_LT(search.right(), text.left());
    EXPECT_LT(text.right(), cancel.left());
    EXPECT_LE(cancel.right(), bounds.right());
    // The capsule is inset by 1 at the sides and 0.5 at top and bottom: 200 - 2 = 198 wide and 26
    // - 1 = 25 high.
    EXPECT_EQ(ZVSearchFieldCell::capsuleRect(bounds), QRectF(1, 0.5, 198, 25));
}

TEST(SearchField, CapsuleFollowsTheControlNotTheAskedRectangle)
{
    QImage image(200, 26, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The first rectangle, 20 by 5, is the area asked for; the second is the whole control. Pixel
    // (100, 13) lies far outside the first, so white there shows that the capsule was sized from
    // the second.
    ZVSearchFieldCell::drawBackgroundInRect(painter, QRectF(0, 0, 20, 5), QRectF(0, 0, 200, 26));
    painter.end();
    EXPECT_EQ(image.pixelColor(100, 13), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner lies outside the capsule";
}
