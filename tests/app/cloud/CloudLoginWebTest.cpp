// The WeChat, Weibo and QQ logins of the sheet in the real web engine
// (offscreen) against the fake cloud's provider pages: the authorize address
// is exact; a redirect to the callback with a code and the attempt's state
// logs in (ticket request, exchange, a row without account name, the window
// closed, the sheet ended); a wrong state, a callback in a subframe, a
// callback without a code and Weibo's refusal log in nobody; offline opens
// no window; an account without a bound phone gets the unbinding alert.
#include "CloudLoginTestSheet.h"

#include "cloud/ZVCloudAccountManager.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkConfig.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Answer = ZVFakeCloudServer::Answer;
using Controller = ZVPreferenceCloudLoginViewController;
using cloudtest::CloudAccountHarness;
using cloudtest::LoginSheet;
using testsupport::waitFor;

// Configuration keys of the three providers' authorize hosts. WebLoginSheet points them at the
// fake cloud in its constructor and drops them in its destructor, so both loops must run over the
// same list.
const char *const kHostKeys[] = {"ZVWechatAuthorizeHost", "ZVWeiboAuthorizeHost", "ZVQQAuthorizeHost"};
// Milliseconds. Far longer than the other waits, because the web engine has to start and load real
// pages first.
constexpr int kWebTimeout = 60000;

// The sheet with the providers' pages on the fake cloud's static host.
class WebLoginSheet : public LoginSheet
{
public:
    // The base class is built first, so the server is there to be asked for its host name. The
    // overrides only have to be in place before an icon is clicked, which is when a test opens an
    // authorize page.
    WebLoginSheet()
    {
        for (const char *key : kHostKeys)
            ZVNetworkConfig::setConfigValueOverride(QString::fromLatin1(key),
                                                    server().hostName(QStringLiteral("static")));
    }
    // Runs before the base destructor. The invalid QVariant takes the place of the host name, so
    // later tests do not get this server's address.
    ~WebLoginSheet()
    {
        for (const char *key : kHostKeys)
            ZVNetworkConfig::setConfigValueOverride(QString::fromLatin1(key), QVariant());
    }
    // The provider page answers with what the attempt's query makes of it.
    void answerAuthorize(Controller::OAuthType type,
                         const std::function<Answer(const QString &callback, const QString &state)> &answer)
    {
        // The handler is called later, when the page is requested, and therefore keeps its own
        // copy of the answer function.
        server().setHandler(Controller::provider(type).authorizePath,
                            [answer](const ZVFakeCloudServer::LoggedRequest &request) {
                                // Callback and state are read from the request that arrived, so a
                                // reply is built from what the login window really sent and not
                                // from what the test expects.
                                const QVariantMap query = ZVFakeCloudServer::LoggedRequest::formFields(request.query);
                                return answer(query.value(QStringLiteral("redirect_uri")).toString(),
                                              query.value(QStringLiteral("state")).toString());
                            });
    }
    // Clicks the provider's icon. The event is delivered before the call returns, so a test may
    // look for the window or an alert right afterwards.
    void start(Controller::OAuthType type)
    {
        // Anything but WeChat and Weibo falls through to the QQ icon.
        OAButton *icon = type == Controller::OAuthWechat  ? view().loginOAuthView()->wechatBtn()
                         : type == Controller::OAuthWeibo ? view().loginOAuthView()->weiboBtn()
                                                          : view().loginOAuthView()->qqBtn();
        // The release alone is sent, without a press before it. It names the left button as the
        // one released and no button as still held, as a real release does.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(8, 8), QPointF(8, 8), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(icon, &release);
    }
    // The middle part of the path is the provider's platform name, the same text that the ticket
    // request must carry in its body.
    QString ticketPath(Controller::OAuthType type)
    {
        return QStringLiteral("/v2/oauth/%1/ticket").arg(Controller::provider(type).platform);
    }
    // A request of our own to the account host, logged after whatever was sent before it.
    bool sentinel()
    {
        // Compared with the earlier count and not with zero, so the method also works when it is
        // called again.
        const int before = requests(QStringLiteral("/sentinel"));
        // Both callbacks are empty, because only the request's arrival in the log matters,
        // whatever the answer is.
        ZVNetworkAgent::sharedNetworkAgent().addRequestWithCompletionBlockSuccessFailure(
            SentinelRequest(), [](QNetworkReply *, const QVariant &) {},
            [](QNetworkReply *, const platform::Error &) {});
        return waitFor([&] { return requests(QStringLiteral("/sentinel")) > before; }, 10000);
    }

private:
    class SentinelRequest : public ZVBaseRequest
    {
    public:
        // Uses host type 1, the account host, so the request goes the same way as a ticket request
        // would.
        QString url() const override { return urlWithHostTypeAndPath(1, QStringLiteral("/sentinel")); }
    };
};

// Appends the query with a question mark, so the callback must not have a query yet. With the
// query code=abc&state=x the browser is sent to the callback followed by ?code=abc&state=x.
Answer redirectTo(const QString &callback, const QString &query)
{
    return Answer::redirect((callback + QLatin1Char('?') + query).toUtf8());
}

struct ProviderCase
{
    const char *name;
    Controller::OAuthType type;
    // Expected in the body of the ticket request; the same value also stands in the query text
    // that the row builds.
    QString clientID;
    // The authorize query with the callback and state put in.
    std::function<QString(const QString &callback, const QString &state)> query;
};

class CloudLoginWebProviderTest : public ::testing::TestWithParam<ProviderCase>
{
};

// Follows one provider login from the icon to the stored account: authorize page, redirect, ticket
// request, then the closed window and the ended sheet.
TEST_P(CloudLoginWebProviderTest, CallbackWithCodeAndStateLogsInAndClosesEverything)
{
    const ProviderCase &c = GetParam();
    WebLoginSheet s;
    ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
    s.answerAuthorize(c.type, [](const QString &callback, const QString &state) {
        return redirectTo(callback, QStringLiteral("code=abc&state=") + state);
    });
    s.start(c.type);
    // Needs no wait, because start delivers the click before it returns. It ends the test on null,
    // since the next line uses the pointer.
    ASSERT_NE(s.controller().oauthWindow(c.type), nullptr);
    EXPECT_EQ(s.controller().oauthWindow(c.type)->size(), QSize(800, 800));
    // Taken from the controller while the attempt is running; the expected address is built with
    // it further down.
    const QString state = s.controller().oauthState();
    EXPECT_EQ(state.size(), 32) << "a random state of its own";
    // The ticket request is sent only after the redirect with the code was followed, so its
    // arrival shows that the page part is done.
    ASSERT_TRUE(waitFor([&] { return s.requests(s.ticketPath(c.type)) == 1; }, kWebTimeout));

    // The authorize address, exact.
    const QString callback = s.url(QStringLiteral("web"), Controller::provider(c.type).callbackPath);
    // The row writes the query out by hand, so the order of the parameters and their escaping are
    // checked along with the values.
    const QString expected = c.query(callback, state);
    // Checks the address that the controller builds, while the loop below checks the query that
    // reached the server. Together they show that the web engine did not change the escaping on
    // the way.
    EXPECT_EQ(Controller::authorizeURL(c.type, state).toString(QUrl::FullyEncoded),
              s.url(QStringLiteral("static"), Controller::provider(c.type).authorizePath) + QLatin1Char('?') +
                  expected);
    for (const auto &request : s.server().requestLog()) {
        // No match would pass unnoticed, but the code came from this very page, so the ticket
        // request seen above proves that it was asked for.
        if (request.path == Controller::provider(c.type).authorizePath) {
            EXPECT_EQ(QString::fromUtf8(request.query), expected);
        }
    }

    // The ticket request, then the login with the ticket.
    for (const auto &request : s.server().requestLog()) {
        if (request.path != s.ticketPath(c.type))
            continue;
        // The code must be the one from the redirect, while platform and client id come from the
        // provider.
        const QVariantMap body = QJsonDocument::fromJson(request.body).toVariant().toMap();
        EXPECT_EQ(body.value(QStringLiteral("platform")).toString(), Controller::provider(c.type).platform);
        EXPECT_EQ(body.value(QStringLiteral("client_id")).toString(), c.clientID);
        EXPECT_EQ(body.value(QStringLiteral("code")).toString(), QStringLiteral("abc"));
    }
    // The provider's window has to be gone by the time the ticket request is logged, hence no wait
    // here.
    EXPECT_EQ(s.controller().oauthWindow(c.type), nullptr);
    // The sheet ends later than the window, after the login with the ticket has been answered.
    ASSERT_TRUE(waitFor([&] { return !s.sheetOpen(); }, 15000));
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());
    const auto rows = CloudAccountHarness::storedRows(ZVFakeCloudDemoAccount::kUid);
    // Exactly one row, so the login must not store the account twice; the assertion also guards
    // the index below.
    ASSERT_EQ(rows.size(), 1);
    // A provider login has no typed phone number or address that could be stored as the account
    // name.
    EXPECT_TRUE(rows[0]->accountName().isEmpty());
    EXPECT_TRUE(s.prompter().askedAlerts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Providers, CloudLoginWebProviderTest,
    ::testing::Values(
        ProviderCase{"WeChat", Controller::OAuthWechat, QStringLiteral("wx2d6b1e5a07c3f8b9"),
                     [](const QString &callback, const QString &state) {
                         QString escaped = callback;
                         escaped.replace(QLatin1Char(':'), QStringLiteral("%3A"));
                         // Both values go in with a single arg call, which does not search
                         // inserted text for markers, so the %3 of an escaped colon is not taken
                         // for a placeholder.
                         return QStringLiteral("appid=wx2d6b1e5a07c3f8b9&redirect_uri=%1&response_type=code"
                                               "&scope=snsapi_login&state=%2")
                             .arg(escaped, state);
                     }},
        ProviderCase{"Weibo", Controller::OAuthWeibo, QStringLiteral("4703826150"),
                     [](const QString &callback, const QString &state) {
                         // Here the callback stands in the query unescaped, colon included, as it
                         // does in the QQ row.
                         return QStringLiteral("client_id=4703826150&redirect_uri=%1&response_type=code&state=%2")
                             .arg(callback, state);
                     }},
        ProviderCase{"QQ", Controller::OAuthQQ, QStringLiteral("536870942"),
                     [](const QString &callback, const QString &state) {
                         return QStringLiteral("client_id=536870942&redirect_uri=%1&response_type=code&state=%2")
                             .arg(callback, state);
                     }}),
    testsupport::CaseName());

struct RefusedCase
{
    const char *name;
    Controller::OAuthType type;
    // The provider page's answer.
    std::function<Answer(const QString &callback, const QString &state)> answer;
    // Also decides what the test waits for: the window's end, or proof that the page in the
    // subframe was loaded.
    bool windowCloses;
};

class CloudLoginWebRefusalTest : public ::testing::TestWithParam<RefusedCase>
{
};

// Checks that something does not happen, which needs a definite end point: first the page has to
// have had its effect, then the sentinel has to reach the log, and only then are the ticket
// requests counted.
TEST_P(CloudLoginWebRefusalTest, NobodyIsLoggedIn)
{
    const RefusedCase &c = GetParam();
    WebLoginSheet s;
    ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
    s.answerAuthorize(c.type, c.answer);
    const QString callbackPath = Controller::provider(c.type).callbackPath;
    // The picture is requested only after the callback page itself was loaded, so its request
    // marks the moment when the subframe has been dealt with.
    s.server().setAnswer(callbackPath,
                         {200, "text/html", "<html><body><img src=\"/after-callback.png\"></body></html>", {}, false});
    s.start(c.type);
    ASSERT_NE(s.controller().oauthWindow(c.type), nullptr);
    if (c.windowCloses) {
        // A closing window is the visible sign that the controller saw the callback and turned it
        // down.
        ASSERT_TRUE(waitFor([&] { return s.controller().oauthWindow(c.type) == nullptr; }, kWebTimeout));
    } else {
        // The subframe's callback page and the picture it asks for after it have been served.
        ASSERT_TRUE(waitFor([&] { return s.requests(QStringLiteral("/after-callback.png")) > 0; }, kWebTimeout));
        // Shows that the callback was really fetched, so the open window is not just the result of
        // a frame that never loaded.
        EXPECT_GT(s.requests(callbackPath), 0);
        EXPECT_NE(s.controller().oauthWindow(c.type), nullptr);
    }
    // Counting straight away could miss a ticket request still on its way. The sentinel is sent
    // later to the same host, so once it is logged the count below can be relied on.
    ASSERT_TRUE(s.sentinel());
    EXPECT_EQ(s.requests(s.ticketPath(c.type)), 0);
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
    EXPECT_TRUE(s.sheetOpen());
    // These refusals are silent: the user gets the sheet back without an alert.
    EXPECT_TRUE(s.prompter().askedAlerts().isEmpty());
}

// Each row spoils one thing. The first has a code but a foreign state, the second the right state
// but no code, the third an error in place of the code. The last has both values right, and only
// the subframe stands in the way.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, CloudLoginWebRefusalTest,
    ::testing::Values(
        RefusedCase{"WrongState", Controller::OAuthWechat,
                    [](const QString &callback, const QString &) {
                        // Six characters, while the attempt's own state has 32, so the two can
                        // never be equal by chance.
                        return redirectTo(callback, QStringLiteral("code=abc&state=d05b47"));
                    },
                    true},
        RefusedCase{"NoCode", Controller::OAuthQQ,
                    [](const QString &callback, const QString &state) {
                        return redirectTo(callback, QStringLiteral("state=") + state);
                    },
                    true},
        RefusedCase{"WeiboAccessDenied", Controller::OAuthWeibo,
                    [](const QString &callback, const QString &state) {
                        // The state is the right one, so the refusal rests on the missing code and
                        // not on a state mismatch.
                        const QString target = callback + QStringLiteral("?error=access_denied&state=") + state;
                        // Leaves the page by script and not by an HTTP redirect, so the callback
                        // is also seen when the page itself navigates to it.
                        return Answer{
                            200,
                            "text/html",
                            QStringLiteral("<html><script>location.href='%1';</script></html>").arg(target).toUtf8(),
                            {},
                            false};
                    },
                    true},
        RefusedCase{
            "CallbackInASubframe", Controller::OAuthWechat,
            [](const QString &callback, const QString &state) {
                // In the main frame this very address would log in, which makes the subframe the
                // only difference.
                const QString target = callback + QStringLiteral("?code=abc&state=") + state;
                return Answer{
                    200,
                    "text/html",
                    QStringLiteral("<html><body><iframe src=\"%1\"></iframe></body></html>").arg(target).toUtf8(),
                    {},
                    false};
            },
            false}),
    testsupport::CaseName());

// The offline check comes before the web view is made, so neither a window nor a view may exist
// afterwards. No page is asked for, and the start of the fake cloud is not asserted.
TEST(CloudLoginWebTest, OfflineShowsTheNoNetworkAlertAndOpensNoWindow)
{
    WebLoginSheet s;
    // Set before the click, as the reachability source is asked while the click is being handled.
    s.reachable = false;
    s.start(Controller::OAuthWechat);
    EXPECT_EQ(s.controller().oauthWindow(Controller::OAuthWechat), nullptr);
    EXPECT_EQ(s.controller().webview(), nullptr);
    const QList<platform::AlertRequest> alerts = s.prompter().askedAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, platform::L(QStringLiteral("Preference.Cloud.NoNetwork")));
    EXPECT_EQ(alerts[0].buttons, QStringList{platform::L(QStringLiteral("OK"))});
}

// Run by root, the web engine ends the whole process unless its sandbox was
// turned off on purpose; the login refuses instead, with a text that says why.
struct SandboxCase
{
    const char *name;
    // Passed to the web view as an override, so the rows do not depend on the user who runs the
    // tests.
    bool root;
    const char *variable; // set to value, or null
    const char *value;
    // True where an alert must take the place of the login window.
    bool refused;
};

class CloudLoginWebSandboxTest : public ::testing::TestWithParam<SandboxCase>
{
};

// The refusal has to come before a web view is created, since creating one is what would end the
// process. Both halves therefore look at webview() as well as at the window.
TEST_P(CloudLoginWebSandboxTest, WebLoginStartsOnlyWhereTheEngineCanRun)
{
    const SandboxCase &c = GetParam();
    testsupport::EnvironmentOverride environment;
    // Both variables leave this loop unset, so the environment of the machine cannot decide a row.
    // The unset call is there because a variable with an empty value may still count as set.
    for (const char *name : {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS"}) {
        environment.set(name, QString());
        qunsetenv(name);
    }
    if (c.variable)
        environment.set(c.variable, QString::fromLatin1(c.value));
    // Has to precede start, which is where the login decides whether the engine may run.
    ZVLoginWebView::setRunsAsRootOverride(c.root);
    WebLoginSheet s;
    ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
    s.start(Controller::OAuthWechat);
    // The decision was made inside start, so the override can go before the results are checked.
    ZVLoginWebView::setRunsAsRootOverride(std::nullopt);

    const QList<platform::AlertRequest> alerts = s.prompter().askedAlerts();
    // A refused row keeps the sheet open, so the user can still log in by phone or e-mail.
    if (c.refused) {
        EXPECT_EQ(s.controller().oauthWindow(Controller::OAuthWechat), nullptr);
        EXPECT_EQ(s.controller().webview(), nullptr);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].informative, platform::L(QStringLiteral("Preference.Cloud.VKHint.WebLoginAsRoot")));
        EXPECT_TRUE(s.sheetOpen());
    } else {
        EXPECT_NE(s.controller().webview(), nullptr);
        ASSERT_NE(s.controller().oauthWindow(Controller::OAuthWechat), nullptr);
        EXPECT_TRUE(alerts.isEmpty());
    }
}

// Other engine flags alone do not lift the refusal, but --no-sandbox does, even when it follows
// another flag. All three accepted rows turn the sandbox off, the ordinary user's included, so the
// tests do not need a machine on which it works.
INSTANTIATE_TEST_SUITE_P(
    Processes, CloudLoginWebSandboxTest,
    ::testing::Values(
        SandboxCase{"RootWithTheSandboxOn", true, nullptr, nullptr, true},
        SandboxCase{"RootWithOtherEngineFlags", true, "QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", true},
        SandboxCase{"RootWithTheSandboxTurnedOff", true, "QTWEBENGINE_DISABLE_SANDBOX", "1", false},
        SandboxCase{"RootWithNoSandboxFlag", true, "QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", false},
        SandboxCase{"OrdinaryUser", false, "QTWEBENGINE_DISABLE_SANDBOX", "1", false}),
    testsupport::CaseName());

// The provider accepts the user and the code is exchanged, but the ticket answer reports an
// account that cannot log in yet.
TEST(CloudLoginWebTest, AccountWithoutBoundPhoneGetsTheUnbindingAlertWhoseFirstButtonOpensTheWebLogin)
{
    WebLoginSheet s;
    ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
    s.answerAuthorize(Controller::OAuthQQ, [](const QString &callback, const QString &state) {
        return redirectTo(callback, QStringLiteral("code=abc&state=") + state);
    });
    // The errno is 0, so this is no refusal by number. It is the state_code of 7, a string inside
    // data, that leads to the unbinding alert.
    s.server().setAnswer(s.ticketPath(Controller::OAuthQQ),
                         Answer::json(QVariantMap{{QStringLiteral("errno"), 0},
                                                  {QStringLiteral("data"),
                                                   QVariantMap{{QStringLiteral("state_code"), QStringLiteral("7")}}}}),
                         "POST");
    s.start(Controller::OAuthQQ);
    ASSERT_TRUE(waitFor([&] { return !s.prompter().askedAlerts().isEmpty(); }, kWebTimeout));
    // Copied out, because askedAlerts may hand back a temporary list.
    const platform::AlertRequest alert = s.prompter().askedAlerts().first();
    EXPECT_EQ(alert.title, platform::L(QStringLiteral("Preference.Cloud.VKHint.LoginFailed")));
    EXPECT_EQ(alert.informative, platform::L(QStringLiteral("Preference.Cloud.VKHint.UnbindPhone")));
    // The scripted prompter has already answered the alert, and its button opened exactly one
    // page.
    ASSERT_EQ(s.openedInBrowser().size(), 1);
    EXPECT_EQ(s.openedInBrowser()[0].toString(), s.url(QStringLiteral("web"), QStringLiteral("/#/v2/login")));
    // The sheet stays, so the user can try again after binding a phone on the web page.
    EXPECT_TRUE(s.sheetOpen());
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
}

struct QueryCase
{
    const char *name;
    QString query;
    // The complete result: a pair too many fails the comparison just as a missing one does.
    QVariantMap parsed;
};

class CloudLoginQueryTest : public ::testing::TestWithParam<QueryCase>
{
};

// A static function of the controller, so neither a sheet nor the fake cloud is needed.
TEST_P(CloudLoginQueryTest, QueryTextBecomesItsPairs)
{
    EXPECT_EQ(Controller::parseQueryString(GetParam().query), GetParam().parsed);
}

// The splitting is literal: a%2Bb is not decoded to a+b, and of two codes 1 and 2 the later one
// stays. A piece without an equals sign, such as flag, gives no pair, while code= gives the key
// with an empty text. A caller must therefore tell a missing code from an empty one.
INSTANTIATE_TEST_SUITE_P(
    Queries, CloudLoginQueryTest,
    ::testing::Values(
        QueryCase{"Empty", QString(), {}},
        QueryCase{"Pairs",
                  QStringLiteral("code=abc&state=x1"),
                  {{QStringLiteral("code"), QStringLiteral("abc")}, {QStringLiteral("state"), QStringLiteral("x1")}}},
        QueryCase{
            "ValuesStayEscaped", QStringLiteral("code=a%2Bb"), {{QStringLiteral("code"), QStringLiteral("a%2Bb")}}},
        QueryCase{
            "LaterDuplicateWins", QStringLiteral("code=1&code=2"), {{QStringLiteral("code"), QStringLiteral("2")}}},
        QueryCase{"PieceWithoutValueIsLeftOut",
                  QStringLiteral("flag&code=abc"),
                  {{QStringLiteral("code"), QStringLiteral("abc")}}},
        QueryCase{"EmptyValue", QStringLiteral("code="), {{QStringLiteral("code"), QString()}}}),
    testsupport::CaseName());

} // namespace
