// The login sheet against the demo account as it stands, without scripted
// answers: what a user trying the demo sign-in sees for a wrong password,
// an unknown phone number or e-mail address, the maintenance account, and
// the captcha the account asks for after wrong passwords in a row.
#include "CloudLoginTestSheet.h"

#include "cloud/ZVCloudAccountManager.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

using cloudtest::LoginSheet;
using testsupport::waitFor;

// Types credentials into a login sheet, submits them and reads the outcome from the error text on
// the inputs, the alerts recorded by the prompter and the shared login state. The table-driven
// test makes one attempt per case, each on a new sheet. The last test keeps a single sheet through
// a run of attempts, because the captcha depends on failures adding up in order.
struct DemoRefusalCase
{
    const char *name;
    bool mail;
    QString account;
    QString password;
    const char *field; // "phone", "mail", "password" or "" for the maintenance alert
    // Passed through platform::L() before comparing. Most cases give a localization key, while the
    // maintenance case gives the message text itself.
    const char *hint;
};

class CloudLoginDemoRefusalTest : public ::testing::TestWithParam<DemoRefusalCase>
{
};

TEST_P(CloudLoginDemoRefusalTest, RefusalShowsItsOwnHintOnItsInput)
{
    const DemoRefusalCase &c = GetParam();
    LoginSheet s;
    ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
    if (c.mail) {
        // The sheet starts with the phone input, so it must be switched to mail before the address
        // is typed.
        s.view().switchLoginWayBtn()->click();
        s.type(s.view().emailTF(), c.account);
    } else {
        s.type(s.view().phoneTF(), c.account);
    }
    s.type(s.view().passwordTF(), c.password);
    ASSERT_TRUE(s.clickLoginAndWait());

    EXPECT_TRUE(s.sheetOpen());
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
    const QMap<QString, ZVOneLineInputField *> inputs{{QStringLiteral("phone"), s.view().phoneTF()},
                                                      {QStringLiteral("mail"), s.view().emailTF()},
                                                      {QStringLiteral("password"), s.view().passwordTF()}};
    // Every input is checked, not just the marked one: a wrong password must leave the phone and
    // mail inputs without an error. With an empty field name no key matches, so all three must be
    // clear.
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        const bool marked = it.key() == QLatin1String(c.field);
        EXPECT_EQ(it.value()->error(), marked ? platform::L(QString::fromUtf8(c.hint)) : QString())
            << qPrintable(it.key());
    }
    const QList<platform::AlertRequest> alerts = s.prompter().askedAlerts();
    // An empty field name starts with the terminating null, which selects the alert branch. The
    // size is asserted there before the first alert is read.
    if (*c.field) {
        EXPECT_TRUE(alerts.isEmpty()) << "a refusal with a hint of its own raises no alert";
    } else {
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].informative, platform::L(QString::fromUtf8(c.hint)));
    }
}

// Each case has one thing wrong: the wrong passwords go with known accounts, and the unknown
// accounts with the demo password, so the hint can be traced to a single cause.
INSTANTIATE_TEST_SUITE_P(
    Accounts, CloudLoginDemoRefusalTest,
    ::testing::Values(DemoRefusalCase{"WrongPasswordForThePhone", false, ZVFakeCloudDemoAccount::kCellPhone,
                                      QStringLiteral("wrong-1"), "password", "Preference.Cloud.VKHint.InvalidPassword"},
                      DemoRefusalCase{"WrongPasswordForTheMail", true, ZVFakeCloudDemoAccount::kMail,
                                      QStringLiteral("wrong-1"), "password", "Preference.Cloud.VKHint.InvalidPassword"},
                      DemoRefusalCase{"UnknownPhone", false, QStringLiteral("13912345678"),
                                      ZVFakeCloudDemoAccount::kPassword, "phone",
                                      "Preference.Cloud.VKHint.UnregisterPhone"},
                      DemoRefusalCase{"UnknownMail", true, QStringLiteral("someone@example.com"),
                                      ZVFakeCloudDemoAccount::kPassword, "mail",
                                      "Preference.Cloud.VKHint.UnregisterMail"},
                      DemoRefusalCase{"MaintenanceAccount", true, ZVFakeCloudDemoAccount::kMaintenanceMail,
                                      ZVFakeCloudDemoAccount::kPassword, "", "系统维护"}),
    testsupport::CaseName());

TEST(CloudLoginDemoAccountTest, WrongPasswordsInARowShowTheCaptchaAndTheCaptchaLetsTheUserIn)
{
    LoginSheet s;
    ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
    s.type(s.view().phoneTF(), ZVFakeCloudDemoAccount::kCellPhone);
    // Each counted failure still gets the ordinary password hint, and the captcha row must stay
    // hidden even after the last of them. The request for a captcha comes with the attempt that
    // follows.
    for (int i = 0; i < ZVFakeCloudDemoAccount::kFailuresBeforeCaptcha; ++i) {
        s.type(s.view().passwordTF(), QStringLiteral("wrong-%1").arg(i));
        ASSERT_TRUE(s.clickLoginAndWait());
        EXPECT_EQ(s.view().passwordTF()->error(),
                  platform::L(QStringLiteral("Preference.Cloud.VKHint.InvalidPassword")));
    }
    EXPECT_FALSE(s.view().showCaptcha());

    // The password is right this time, which shows that the captcha is demanded because of the
    // earlier failures and not because of this attempt.
    s.type(s.view().passwordTF(), ZVFakeCloudDemoAccount::kPassword);
    ASSERT_TRUE(s.clickLoginAndWait());
    // The row appears after the picture has been fetched, which can finish later than the answer
    // to the login, hence the separate wait.
    ASSERT_TRUE(waitFor([&] { return s.view().showCaptcha(); }));
    EXPECT_TRUE(s.view().captchaTF()->isVisible());
    EXPECT_TRUE(s.sheetOpen());
    EXPECT_TRUE(s.prompter().askedAlerts().isEmpty());

    s.type(s.view().captchaTF(), QStringLiteral("1111"));
    ASSERT_TRUE(s.clickLoginAndWait());
    EXPECT_EQ(s.view().captchaTF()->error(), platform::L(QStringLiteral("Preference.Cloud.VKHint.InvalidCaptcha")));

    // The password is not typed again: the right one from the earlier attempt has to survive both
    // the captcha request and the refused captcha for this login to succeed.
    s.type(s.view().captchaTF(), ZVFakeCloudDemoAccount::kCaptcha);
    ASSERT_TRUE(s.clickLoginAndWait());
    EXPECT_FALSE(s.sheetOpen());
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());
}

} // namespace
