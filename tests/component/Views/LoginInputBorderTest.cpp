// The account and password inputs as a user sees them: a border around the
// whole input in the colour of its state (grey at rest, blue while edited,
// red with an error), stretched to the input's width; the grey left area
// behind the icon and the password's right button, lighter at rest and
// darker while pressed.
#include "Views/ZVAccountField.h"
#include "Views/ZVPasswordField.h"
#include "component/Views/ControlsTestSupport.h"
#include "support/CaseName.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using controlstest::near;

namespace {

enum class Kind { Account, Password };
enum class State { Normal, Focus, Error };

struct BorderCase
{
    const char *name;
    Kind kind;
    State state;
    QColor border;
};

constexpr int kWidth = 300;
constexpr int kHeight = 40;

// An input in a shown window whose focus rests on another field, with text
// in it so it is drawn fully opaque.
struct InputPage
{
    explicit InputPage(Kind kind)
    {
        window.resize(kWidth + 40, 120);
        if (kind == Kind::Account)
            input = new ZVAccountField(&window);
        else
            input = new ZVPasswordField(&window);
        input->setGeometry(20, 20, kWidth, kHeight);
        other = new QLineEdit(&window);
        other->setGeometry(20, 80, 100, 30);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        QCoreApplication::processEvents();
        inner()->setText(QStringLiteral("x"));
        input->setBlueBorder(false);
    }
    QLineEdit *inner() const
    {
        if (auto *account = qobject_cast<ZVAccountField *>(input))
            return account->field1();
        return static_cast<ZVPasswordField *>(input)->field1();
    }
    void enter(State state)
    {
        if (state == State::Focus)
            input->setBlueBorder(true);
        if (state == State::Error) {
            input->setRedBorder(true);
            input->setError(QStringLiteral("Wrong code"));
        }
    }
    QWidget window;
    ZVOneLineInputField *input = nullptr;
    QLineEdit *other = nullptr;
};

class LoginInputBorderTest : public ::testing::TestWithParam<BorderCase>
{
};

const QColor kGrey(0xd6, 0xd6, 0xd6);
const QColor kBlue(0x54, 0x85, 0xf4);
const QColor kRed(0xe8, 0x5c, 0x57);

} // namespace

TEST_P(LoginInputBorderTest, BorderRunsRoundTheWholeInputInTheStateColour)
{
    const BorderCase &c = GetParam();
    InputPage page(c.kind);
    page.enter(c.state);
    const QImage image = controlstest::render(*page.input);
    const struct
    {
        const char *edge;
        QPoint at;
    } edges[] = {{"left", {0, kHeight / 2}},
                 {"right", {kWidth - 1, kHeight / 2}},
                 {"top", {kWidth / 2, 0}},
                 {"bottom", {kWidth / 3, kHeight - 1}}};
    for (const auto &e : edges) {
        const QColor seen = image.pixelColor(e.at);
        EXPECT_TRUE(near(seen, c.border, 3)) << e.edge << " edge: " << seen.name(QColor::HexArgb).toStdString()
                                             << " wanted " << c.border.name().toStdString();
    }
    // Only the border: the middle of the input stays clear.
    EXPECT_EQ(image.pixelColor(kWidth / 2, kHeight / 2).alpha(), 0);
}

INSTANTIATE_TEST_SUITE_P(States, LoginInputBorderTest,
                         ::testing::Values(BorderCase{"account_normal", Kind::Account, State::Normal, kGrey},
                                           BorderCase{"account_focus", Kind::Account, State::Focus, kBlue},
                                           BorderCase{"account_error", Kind::Account, State::Error, kRed},
                                           BorderCase{"password_normal", Kind::Password, State::Normal, kGrey},
                                           BorderCase{"password_focus", Kind::Password, State::Focus, kBlue},
                                           BorderCase{"password_error", Kind::Password, State::Error, kRed}),
                         testsupport::CaseName());

TEST(LoginInputPictures, LeftAreaAndRightButtonShowTheirPictures)
{
    QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);

    InputPage account(Kind::Account);
    static_cast<ZVAccountField *>(account.input)->setLeftIcon(icon);
    account.input->update();
    const QRectF left = static_cast<ZVAccountField *>(account.input)->leftButtonRect();
    ASSERT_FALSE(left.isEmpty());
    const QImage withLeft = controlstest::render(*account.input);
    // The left area is grey behind the (clear) icon, with a line at its right end.
    EXPECT_TRUE(near(withLeft.pixelColor(int(left.width()) / 2, kHeight / 2), QColor(0xf5, 0xf5, 0xf5), 3));
    EXPECT_LT(withLeft.pixelColor(int(left.width()) - 1, kHeight / 2).lightness(),
              withLeft.pixelColor(int(left.width()) / 2, kHeight / 2).lightness());

    InputPage password(Kind::Password);
    auto *field = static_cast<ZVPasswordField *>(password.input);
    field->setRightButtonIcon(icon);
    field->resizeSubviewsWithOldSize(field->size());
    const QRectF right = field->rightButtonRect();
    ASSERT_FALSE(right.isEmpty());
    const QPoint inButton(int(right.center().x()), kHeight / 2);
    EXPECT_TRUE(near(controlstest::render(*field).pixelColor(inButton), QColor(0xf5, 0xf5, 0xf5), 3));
    QTest::mousePress(field, Qt::LeftButton, {}, inButton);
    EXPECT_TRUE(near(controlstest::render(*field).pixelColor(inButton), QColor(0xe4, 0xe4, 0xe4), 3))
        << "darker while pressed";
    QTest::mouseRelease(field, Qt::LeftButton, {}, inButton);
}
