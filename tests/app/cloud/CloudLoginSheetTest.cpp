// The login sheet on a window, against the fake cloud: a phone or e-mail
// login ends the sheet with the login recorded; each error number of the
// service (and a transport failure and a time-out) becomes the field hint or
// alert the user sees; a cloud that never answers is said to be unreachable;
// no network means no request; switching between phone and e-mail login;
// validation of the login button; the Tab order; Cancel.
#include "CloudLoginTestSheet.h"

#include "cloud/ZVCloudAccountManager.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkConfig.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Answer = ZVFakeCloudServer::Answer;
using cloudtest::LoginSheet;
using testsupport::waitFor;

// LoginSheet::answerTicket spells the same path out for itself. The two must stay equal, or a
// scripted answer would go to one path while the tests inspect another.
const QString kTicketPath = QStringLiteral("/v2/oauth/ticket/");

// Walks the request log from its start and decodes the JSON body of the first ticket request. With
// no such request the map is empty, so a caller sees empty values in its comparisons and not a
// crash.
QVariantMap ticketBody(ZVFakeCloudServer &server)
{
    // The first match wins, so in a test that logs in twice this would show the earlier attempt.
    for (const auto &request : server.requestLog())
        if (request.path == kTicketPath)
            return QJsonDocument::fromJson(request.body).toVariant().toMap();
    return {};
}

// The plain phone login from the open sheet to the recorded account. The window's modality and
// parent are checked first, while the sheet is still open.
TEST(CloudLoginSheetTest, PhoneNumberUnderTheDefaultPrefixLogsInAndEndsTheSheet)
{
    LoginSheet s;
    // The fake cloud must be running before anything is clicked; the error text is printed because
    // a failed start would otherwise look like a failed login.
    ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
    ASSERT_TRUE(s.sheetOpen());
    EXPECT_EQ(s.controller().loginWindow()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(s.controller().loginWindow()->parentWidget(), &s.mainWindow());
    // Both inputs are still empty here, so the button has to start out disabled.
    EXPECT_FALSE(s.view().loginBtn()->isEnabled());

    s.type(s.view().phoneTF(), ZVFakeCloudDemoAccount::kCellPhone);
    s.type(s.view().passwordTF(), ZVFakeCloudDemoAccount::kPassword);
    // clickLoginAndWait returns false at once on a disabled button, so this check tells a
    // validation failure from a login that never finished.
    ASSERT_TRUE(s.view().loginBtn()->isEnabled());
    ASSERT_TRUE(s.clickLoginAndWait());

    // A true result of clickLoginAndWait also covers a button that was merely enabled again after
    // an error. Only the closed sheet shows that the login succeeded.
    EXPECT_FALSE(s.sheetOpen());
    // The number is typed without a country code, yet the request carries one: the prefix, a
    // single space, then the digits as typed.
    EXPECT_EQ(ticketBody(s.server()).value(QStringLiteral("cellphone")).toString(),
              QStringLiteral("+86 ") + ZVFakeCloudDemoAccount::kCellPhone);
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());
    EXPECT_TRUE(s.prompter().askedAlerts().isEmpty());
}

TEST(CloudLoginSheetTest, MailAddressLogsInAfterSwitchingToMailLogin)
{
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());
    // The switch empties the inputs, so it has to come before the typing.
    s.view().switchLoginWayBtn()->click();
    s.type(s.view().emailTF(), ZVFakeCloudDemoAccount::kMail);
    s.type(s.view().passwordTF(), ZVFakeCloudDemoAccount::kPassword);
    ASSERT_TRUE(s.clickLoginAndWait());
    EXPECT_FALSE(s.sheetOpen());
    const QVariantMap body = ticketBody(s.server());
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), ZVFakeCloudDemoAccount::kMail);
    // An empty map would pass this check too; the comparison of the address just above is what
    // proves that a request was found.
    EXPECT_FALSE(body.contains(QStringLiteral("cellphone")));
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());
}

// One row per error number: the input that shows the hint, or the alert.
struct ErrorCase
{
    // Handed to testsupport::CaseName for the test's name, so it must be unique within the table
    // and made of letters and digits only, as GoogleTest demands.
    const char *name;
    // A function, so that the answer is built inside the running test and not while the table is
    // put together.
    std::function<Answer()> answer;
    bool mail;           // log in with the e-mail address
    // Compared with the keys of the inputs map in the test body. The empty string equals none of
    // them, which makes the test demand that all four inputs stay unmarked.
    const char *field;   // "phone", "mail", "password", "captcha" or "" for none
    const char *hint;    // the hint's key
    // Filled in while GoogleTest registers the rows, before a test body runs, so the localized
    // texts are looked up at that time.
    QString informative; // the alert's informative text; empty: no such alert
    // Needed as a flag of its own, because an empty informative text already means that no alert
    // is expected.
    bool maintenance = false;
};

// An answer whose body holds nothing but the error number, which is all that the rows built with
// it differ in.
Answer refusal(int number)
{
    return Answer::json(QVariantMap{{QStringLiteral("errno"), number}});
}

// Builds the expected alert text from localized parts. For 42 it is the bad-request text, a space,
// the error-code label, a colon and 42. The first arg call fills %1 and %2 in one pass, and the
// second puts the number in the %3 that is left.
QString badRequest(int number)
{
    return QStringLiteral("%1 %2:%3")
        .arg(platform::L(QStringLiteral("Preference.Cloud.VKHint.BadRequest")),
             platform::L(QStringLiteral("Preference.Cloud.ErrorCode")))
        .arg(number);
}

// Carries only the row. The sheet is a local of the test body, so each row begins with a fresh
// window, prompter and fake cloud.
class CloudLoginErrorTableTest : public ::testing::TestWithParam<ErrorCase>
{
};

// Runs one failed login per row, then looks at all four inputs and at the list of alerts, so a
// hint on the wrong input or an extra alert fails the row as well.
TEST_P(CloudLoginErrorTableTest, ServiceAnswerBecomesTheHintOrAlertOfItsRow)
{
    const ErrorCase &c = GetParam();
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());
    // Half a second lets the row with the stalled answer run into its time-out well within the 15
    // seconds that clickLoginAndWait allows.
    ZVNetworkAgent::sharedNetworkAgent().setTransferTimeoutMilliseconds(500);
    // The answer has to be in place before the click, since the click is what sends the request.
    s.answerTicket(c.answer());
    if (c.mail) {
        s.view().switchLoginWayBtn()->click();
        s.type(s.view().emailTF(), QStringLiteral("someone@example.com"));
    } else {
        s.type(s.view().phoneTF(), QStringLiteral("13912345678"));
    }
    // Eight characters, inside the accepted length; otherwise the button would stay disabled and
    // no request would go out.
    s.type(s.view().passwordTF(), QStringLiteral("secret-1"));
    ASSERT_TRUE(s.clickLoginAndWait());

    EXPECT_TRUE(s.sheetOpen()) << "the sheet never closes on an error";
    EXPECT_TRUE(s.view().loginBtn()->isEnabled());
    // The keys are the words a row may use in its field member. A word missing here would match
    // nothing, and the row's hint would go unchecked.
    const QMap<QString, ZVOneLineInputField *> inputs{{QStringLiteral("phone"), s.view().phoneTF()},
                                                      {QStringLiteral("mail"), s.view().emailTF()},
                                                      {QStringLiteral("password"), s.view().passwordTF()},
                                                      {QStringLiteral("captcha"), s.view().captchaTF()}};
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        // True for at most one input; in the rows with an empty field it is false for all of them.
        const bool marked = it.key() == QLatin1String(c.field);
        EXPECT_EQ(it.value()->redBorder(), marked) << qPrintable(it.key());
        // An unmarked input must have no text at all, so a hint that lands beside the wrong input
        // is caught here.
        EXPECT_EQ(it.value()->error(), marked ? platform::L(QString::fromLatin1(c.hint)) : QString())
            << qPrintable(it.key());
    }
    const QList<platform::AlertRequest> alerts = s.prompter().askedAlerts();
    // The maintenance row has no informative text either, so the flag keeps it from being taken
    // for a row without an alert.
    if (c.informative.isEmpty() && !c.maintenance) {
        EXPECT_TRUE(alerts.isEmpty());
    } else {
        // An assertion that ends the test, because the checks below index the first alert.
        ASSERT_EQ(alerts.size(), 1);
        if (c.maintenance) {
            // The account host's maintenance alert, not the sheet's own.
            EXPECT_EQ(alerts[0].informative, platform::L(QStringLiteral("系统维护")));
        } else {
            EXPECT_EQ(alerts[0].style, QStringLiteral("warning"));
            EXPECT_EQ(alerts[0].title, platform::L(QStringLiteral("Preference.Cloud.VKHint.LoginFailed")));
            EXPECT_EQ(alerts[0].informative, c.informative);
            EXPECT_EQ(alerts[0].buttons, QStringList{QStringLiteral("OK")});
        }
    }
    // The texts the user entered stay.
    EXPECT_EQ(s.view().passwordTF()->field1()->text(), QStringLiteral("secret-1"));
}

// Rows 1205 to 1302 each mark one input. 1502 leaves neither hint nor alert, and 901 brings the
// maintenance alert. 42 stands for a number without a text of its own and is shown as it is, while
// the last three rows cover answers that carry no usable number.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CloudLoginErrorTableTest,
    ::testing::Values(ErrorCase{"UnregisteredPhone",
                                [] { return refusal(1205); },
                                false,
                                "phone",
                                "Preference.Cloud.VKHint.UnregisterPhone",
                                {}},
                      ErrorCase{"UnregisteredMail",
                                [] { return refusal(1208); },
                                true,
                                "mail",
                                "Preference.Cloud.VKHint.UnregisterMail",
                                {}},
                      ErrorCase{"WrongPassword",
                                [] { return refusal(1107); },
                                false,
                                "password",
                                "Preference.Cloud.VKHint.InvalidPassword",
                                {}},
                      ErrorCase{"CaptchaBadFormat",
                                [] { return refusal(1301); },
                                false,
                                "captcha",
                                "Preference.Cloud.VKHint.CaptchaBadFormat",
                                {}},
                      ErrorCase{"WrongCaptcha",
                                [] { return refusal(1302); },
                                false,
                                "captcha",
                                "Preference.Cloud.VKHint.InvalidCaptcha",
                                {}},
                      ErrorCase{"CaptchaAskedWithoutAddress", [] { return refusal(1502); }, false, "", "", {}},
                      ErrorCase{"Maintenance", [] { return refusal(901); }, false, "", "", {}, true},
                      ErrorCase{"AnyOtherNumber", [] { return refusal(42); }, false, "", "", badRequest(42)},
                      ErrorCase{"AnswerWithoutNumber",
                                [] {
                                    // Without an errno the answer does not count as a login, even
                                    // though it has data; the alert shows number 0.
                                    return Answer::json(QVariantMap{{QStringLiteral("data"), 1}});
                                },
                                false, "", "", badRequest(0)},
                      ErrorCase{"TransportFailure",
                                [] {
                                    // The body's errno of 500 does not reach the user: the row
                                    // expects number 0, unlike the row for 42, whose errno is
                                    // shown.
                                    return Answer::json(QVariantMap{{QStringLiteral("errno"), 500}}, 500);
                                },
                                false, "", "", badRequest(0)},
                      ErrorCase{"TimeOut", [] { return Answer::stalled(); }, false, "", "",
                                platform::L(QStringLiteral("Preference.Cloud.VKHint.CloudUnreachable"))}),
    testsupport::CaseName());

// Offline, the click is turned down before a request is made, and the same sheet can still log in
// once the network is back.
TEST(CloudLoginSheetTest, UnreachableNetworkMarksThePasswordAndSendsNothing)
{
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());
    s.type(s.view().phoneTF(), ZVFakeCloudDemoAccount::kCellPhone);
    s.type(s.view().passwordTF(), ZVFakeCloudDemoAccount::kPassword);
    // The reachability source reads this member through the sheet's pointer each time it is asked,
    // so a change takes effect at the next click.
    s.reachable = false;
    // Clicked directly, with no wait: the hint must be there as soon as click returns, and the
    // button never leaves its enabled state.
    s.view().loginBtn()->click();

    EXPECT_TRUE(s.view().passwordTF()->redBorder());
    EXPECT_EQ(s.view().passwordTF()->error(), platform::L(QStringLiteral("Preference.Cloud.NoNetwork")));
    EXPECT_TRUE(s.view().loginBtn()->isEnabled()) << "the button keeps its state";
    // The whole log is checked, not just the ticket path, so no other request may slip out either.
    EXPECT_TRUE(s.server().requestLog().isEmpty());
    EXPECT_TRUE(s.sheetOpen());

    // Reachable again, the same click logs in.
    s.reachable = true;
    // Neither input is typed again, so this also shows that the refused click kept both texts.
    ASSERT_TRUE(s.clickLoginAndWait());
    EXPECT_FALSE(s.sheetOpen());
}

// A refused connection has to give the unreachable text, as the time-out row of the table does,
// and not the text with an error number.
TEST(CloudLoginSheetTest, ACloudThatCannotBeReachedIsSaidSoNotGivenAnErrorNumber)
{
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());
    // A port nobody listens on: the connection is refused.
    QTcpServer closed;
    // No port is given, so the system picks a free one.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Read while the server still listens, because serverPort returns 0 after close.
    const QString nowhere = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // Host type 1 is the account host, the one the ticket request goes to.
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::hostKeyForType(1), nowhere);

    s.type(s.view().phoneTF(), ZVFakeCloudDemoAccount::kCellPhone);
    s.type(s.view().passwordTF(), ZVFakeCloudDemoAccount::kPassword);
    ASSERT_TRUE(s.clickLoginAndWait());

    EXPECT_TRUE(s.sheetOpen());
    const QList<platform::AlertRequest> alerts = s.prompter().askedAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, platform::L(QStringLiteral("Preference.Cloud.VKHint.LoginFailed")));
    EXPECT_EQ(alerts[0].informative, platform::L(QStringLiteral("Preference.Cloud.VKHint.CloudUnreachable")));
    // badRequest puts this label in front of its number, so its absence proves that the other
    // wording was not used.
    EXPECT_FALSE(alerts[0].informative.contains(platform::L(QStringLiteral("Preference.Cloud.ErrorCode"))));
    EXPECT_TRUE(s.view().loginBtn()->isEnabled());
}

// Switches there and back, with something to clear in both directions. No request is made, so the
// fake cloud's start is not asserted.
TEST(CloudLoginSheetTest, SwitchingEmptiesTheTextsAndTogglesTheInputsAndLinkTitle)
{
    LoginSheet s;
    s.type(s.view().phoneTF(), QStringLiteral("139"));
    s.type(s.view().passwordTF(), QStringLiteral("secret-1"));
    // The e-mail input is hidden at this point; the border and text are set by hand to give the
    // switch an old error to remove.
    s.view().emailTF()->setRedBorder(true);
    s.view().emailTF()->setError(QStringLiteral("old"));

    s.view().switchLoginWayBtn()->click();
    EXPECT_FALSE(s.view().isPhoneLoginWay());
    EXPECT_TRUE(s.view().phoneTF()->isHidden());
    EXPECT_FALSE(s.view().emailTF()->isHidden());
    EXPECT_TRUE(s.view().phoneTF()->field1()->text().isEmpty());
    EXPECT_TRUE(s.view().passwordTF()->field1()->text().isEmpty());
    EXPECT_FALSE(s.view().emailTF()->redBorder());
    EXPECT_TRUE(s.view().emailTF()->error().isEmpty());
    // The link names the way it leads to, not the one in use: during e-mail login it offers the
    // phone.
    EXPECT_EQ(s.view().switchLoginWayBtn()->text(), platform::L(QStringLiteral("Preference.Cloud.ChangeToPhoneLogin")));

    // Text in the e-mail input, so that the second switch has something to empty as well.
    s.type(s.view().emailTF(), QStringLiteral("a@b.cn"));
    s.view().switchLoginWayBtn()->click();
    EXPECT_TRUE(s.view().isPhoneLoginWay());
    EXPECT_FALSE(s.view().phoneTF()->isHidden());
    EXPECT_TRUE(s.view().emailTF()->isHidden());
    EXPECT_TRUE(s.view().phoneTF()->field1()->text().isEmpty());
    EXPECT_TRUE(s.view().emailTF()->field1()->text().isEmpty());
    EXPECT_EQ(s.view().switchLoginWayBtn()->text(), platform::L(QStringLiteral("Preference.Cloud.ChangeToMailLogin")));
}

struct ValidationCase
{
    const char *name;
    bool mail;
    QString account;
    QString password;
    // The state expected of the login button once both texts are typed.
    bool enabled;
};

class CloudLoginValidationTest : public ::testing::TestWithParam<ValidationCase>
{
};

// Only the button's state is examined; nothing is clicked, so no request is involved.
TEST_P(CloudLoginValidationTest, LoginButtonFollowsTheAccountAndPasswordRules)
{
    const ValidationCase &c = GetParam();
    LoginSheet s;
    if (c.mail)
        s.view().switchLoginWayBtn()->click();
    // The account goes into the input that is visible for the row's login way, since the button is
    // judged by that one.
    s.type(c.mail ? s.view().emailTF() : s.view().phoneTF(), c.account);
    s.type(s.view().passwordTF(), c.password);
    EXPECT_EQ(s.view().loginBtn()->isEnabled(), c.enabled);
}

// The password rows sit at the limits: 5 characters fail, 6 pass, 16 pass and 17 fail. A mainland
// number of 11 digits passes, but not one of 10 digits or one starting with 129. The address
// a.b@example fails because its host part has no dot.
INSTANTIATE_TEST_SUITE_P(
    Rules, CloudLoginValidationTest,
    ::testing::Values(
        ValidationCase{"MainlandNumber", false, QStringLiteral("13912345678"), QStringLiteral("123456"), true},
        ValidationCase{"MainlandNumberTooShort", false, QStringLiteral("1391234567"), QStringLiteral("123456"), false},
        ValidationCase{"NotAMainlandPrefix", false, QStringLiteral("12912345678"), QStringLiteral("123456"), false},
        ValidationCase{"PasswordTooShort", false, QStringLiteral("13912345678"), QStringLiteral("12345"), false},
        ValidationCase{"PasswordTooLong", false, QStringLiteral("13912345678"), QStringLiteral("12345678901234567"),
                       false},
        ValidationCase{"PasswordOfSixteen", false, QStringLiteral("13912345678"), QStringLiteral("1234567890123456"),
                       true},
        ValidationCase{"MailAddress", true, QStringLiteral("a.b@example.com"), QStringLiteral("123456"), true},
        ValidationCase{"NotAMailAddress", true, QStringLiteral("a.b@example"), QStringLiteral("123456"), false}),
    testsupport::CaseName());

// The format hint appears when editing ends, not through the login button, which stays disabled
// for such a number.
TEST(CloudLoginSheetTest, EndOfEditingMarksAMalformedNumberAndAnEmptyOneClears)
{
    LoginSheet s;
    s.type(s.view().phoneTF(), QStringLiteral("12345"));
    // Called directly in place of moving the focus away, so the result does not depend on how the
    // offscreen platform handles focus.
    s.controller().accountFieldEndEditing(s.view().phoneTF()->field1());
    EXPECT_TRUE(s.view().phoneTF()->redBorder());
    EXPECT_EQ(s.view().phoneTF()->error(), platform::L(QStringLiteral("Preference.Cloud.VKHint.PhoneFormatWrong")));
    s.view().phoneTF()->field1()->clear();
    // An empty input counts as not filled in rather than malformed, so the second end of editing
    // must take the old hint away.
    s.controller().accountFieldEndEditing(s.view().phoneTF()->field1());
    EXPECT_FALSE(s.view().phoneTF()->redBorder());
    EXPECT_TRUE(s.view().phoneTF()->error().isEmpty());
}

// The same login as by the button, started from the keyboard.
TEST(CloudLoginSheetTest, ReturnInThePasswordInputLogsIn)
{
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());
    s.type(s.view().phoneTF(), ZVFakeCloudDemoAccount::kCellPhone);
    s.type(s.view().passwordTF(), ZVFakeCloudDemoAccount::kPassword);
    QTest::keyClick(s.view().passwordTF()->field1(), Qt::Key_Return);
    // Waits on its own, because clickLoginAndWait would press the button and send a second login.
    ASSERT_TRUE(waitFor([&] { return !s.sheetOpen(); }, 15000));
    // Return in a dialog can also reach a default button, so one key press could start two logins;
    // the count rules that out.
    EXPECT_EQ(s.requests(kTicketPath), 1) << "one login per Return";
}

// Both effects of Cancel are checked right after the click, with no wait in between.
TEST(CloudLoginSheetTest, CancelEndsTheSheetAndPostsTheCancelNotice)
{
    LoginSheet s;
    QObject observer;
    int cancels = 0;
    // The block counts through a reference to a local variable, so the observer has to be removed
    // before the test returns.
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVCloudCancelLogin, nullptr,
                                                              [&](const platform::Notification &) { ++cancels; });
    s.view().cancelBtn()->click();
    EXPECT_FALSE(s.sheetOpen());
    EXPECT_EQ(cancels, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

// The opener installed by LoginSheet records the address, so no browser is started.
TEST(CloudLoginSheetTest, ForgotPasswordOpensTheAccountWebPageInTheBrowser)
{
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());
    s.view().forgetPasswordBtn()->click();
    ASSERT_EQ(s.openedInBrowser().size(), 1);
    EXPECT_EQ(s.openedInBrowser()[0].toString(), s.url(QStringLiteral("web"), QStringLiteral("/#/forgotPassword")));
}

} // namespace
