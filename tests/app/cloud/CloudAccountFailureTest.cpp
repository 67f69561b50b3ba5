// Every way a login can fail ends it with exactly one end callback holding the
// result of the failure and stores nothing: no setting, token or expiry, no
// account folder, no notification. A refusal of the service is handed on
// with its error number and the whole answer.
#include "CloudAccountHarness.h"

#include "cloud/ZVCloudAccountManager.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using cloudtest::CloudAccountHarness;
using Answer = ZVFakeCloudServer::Answer;

const QString kTicketPath = QStringLiteral("/v2/oauth/ticket/");
const QString kAuthorizePath = QStringLiteral("/oauth/authorize");

// One way for a login to fail, with what the caller, the server's request log and the log file
// must show afterwards. A case changes the answer of either the ticket request or the token
// exchange that follows it.
struct FailureCase
{
    const char *name;
    std::function<void(ZVFakeCloudServer &)> arrange; // none: a wrong password
    // Compared as a whole map, so a missing key fails the case just as an extra one does.
    QVariantMap expected;
    // False where the login must stop at the ticket step and never reach the authorize path.
    bool exchangeAsked;
    const char *logLine; // a line the log must hold, or null
};

// Builds the map an end callback must get: the given entries plus success 0. Without an argument
// it is just that one entry. Since success is inserted last, it replaces an entry of the same name
// in the argument.
QVariantMap fail(const QVariantMap &more = {})
{
    QVariantMap result = more;
    result.insert(QStringLiteral("success"), 0);
    return result;
}

// Serves both as the server's answer and as the expected response entry, so a dropped msg would
// fail the case.
const QVariantMap kRefusal{{QStringLiteral("errno"), 1107}, {QStringLiteral("msg"), QStringLiteral("frozen")}};
const QVariantMap kNoErrno{{QStringLiteral("msg"), QStringLiteral("odd")}};
// Only an expectation: the demo account itself produces this answer, so the two must stay equal.
const QVariantMap kWrongPassword{{QStringLiteral("errno"), 1107}};

// Replaces the demo account's answer to the ticket request, for POST only.
void answerTicket(ZVFakeCloudServer &server, const Answer &answer)
{
    server.setAnswer(kTicketPath, answer, "POST");
}

// Makes the exchange answer with a redirect. The login result travels in the fragment of the
// location, as in #access_token=...&expires_in=60&uid=100001, and not in a body.
void answerAuthorize(ZVFakeCloudServer &server, const QByteArray &location)
{
    server.setAnswer(kAuthorizePath, Answer::redirect(location));
}

class CloudAccountFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(CloudAccountFailureTest, LoginEndsOnceWithTheFailureAndStoresNothing)
{
    const FailureCase &c = GetParam();
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    // Has to come after the harness is built, because its constructor installs the demo account's
    // answers, and before the login sends its first request.
    if (c.arrange)
        c.arrange(h.server());

    // The demo account knows this password; the cases change what it answers.
    const QString password =
        c.arrange ? ZVFakeCloudDemoAccount::kPassword : ZVFakeCloudDemoAccount::kPassword + QStringLiteral("-wrong");
    const CloudAccountHarness::Outcome login = h.passwordLogin(ZVFakeCloudDemoAccount::kMail, password, false);
    EXPECT_EQ(login.calls, 1);
    // The end callback has to wait for the event loop; a caller must not be called back before its
    // own login call has returned.
    EXPECT_FALSE(login.calledInsideTheCall);
    EXPECT_EQ(login.result, c.expected);
    // The count is reduced to asked or not asked, so this does not limit how many exchange
    // requests are made.
    EXPECT_EQ(h.requestCount(kAuthorizePath) > 0, c.exchangeAsked);
    // Notifications go into the same list as the end callback, so this one comparison also rules
    // out a login or user info notification before or after it.
    EXPECT_EQ(h.events(), QStringList{QStringLiteral("end")});

    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
    EXPECT_EQ(CloudAccountHarness::storedLoginKeys(), QStringList());
    // Hidden entries are listed as well, since a leftover dot file would otherwise go unnoticed. A
    // folder that was never created counts as empty.
    EXPECT_TRUE(QDir(CloudAccountHarness::cloudDir()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    if (c.logLine) {
        // The harness constructor directs the log to this file in the test run's home.
        QFile log(QDir(testsupport::homeDir()).filePath(QStringLiteral("logs/cloud.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(c.logLine)) << c.logLine;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloudAccountFailureTest,
    ::testing::Values(
        FailureCase{"ServiceRefusesWithAnErrorNumber",
                    [](ZVFakeCloudServer &s) { answerTicket(s, Answer::json(kRefusal)); },
                    fail({{QStringLiteral("errcode"), 1107}, {QStringLiteral("response"), kRefusal}}), false, nullptr},
        FailureCase{"DemoAccountRefusesAWrongPassword", nullptr,
                    fail({{QStringLiteral("errcode"), 1107}, {QStringLiteral("response"), kWrongPassword}}), false,
                    nullptr},
        FailureCase{"AnswerWithoutErrorNumber", [](ZVFakeCloudServer &s) { answerTicket(s, Answer::json(kNoErrno)); },
                    fail({{QStringLiteral("response"), kNoErrno}}), false, nullptr},
        FailureCase{"ErrorNumberThatIsNoNumber",
                    [](ZVFakeCloudServer &s) {
                        // The value is handed on as it came: errcode is expected to be the text
                        // ok, not a number converted from it.
                        answerTicket(s, Answer::json(QVariantMap{{QStringLiteral("errno"), QStringLiteral("ok")}}));
                    },
                    fail({{QStringLiteral("errcode"), QStringLiteral("ok")},
                          {QStringLiteral("response"), QVariantMap{{QStringLiteral("errno"), QStringLiteral("ok")}}}}),
                    false, nullptr},
        FailureCase{"SuccessWithoutTicketAndSecret",
                    [](ZVFakeCloudServer &s) {
                        // With errno 0 the answer is no refusal, so the result carries neither
                        // errcode nor response. Only the log line tells what was missing.
                        answerTicket(s, Answer::json(QVariantMap{{QStringLiteral("errno"), 0}}));
                    },
                    fail(), false, "wrong ticket = (missing) and secret = (missing)"},
        FailureCase{"SuccessWithoutSecret",
                    [](ZVFakeCloudServer &s) {
                        // The ticket is there and the secret is not. The log is expected to say
                        // only (given), without the ticket's value t-1.
                        answerTicket(s, Answer::json(QVariantMap{
                                            {QStringLiteral("errno"), 0},
                                            {QStringLiteral("data"),
                                             QVariantMap{{QStringLiteral("ticket"), QStringLiteral("t-1")}}}}));
                    },
                    fail(), false, "wrong ticket = (given) and secret = (missing)"},
        FailureCase{"AnswerIsNoDictionary",
                    [](ZVFakeCloudServer &s) {
                        answerTicket(s, Answer::json(QVariantList{1, 2}));
                    },
                    fail(), false, "Fetch ticket bad response"},
        FailureCase{"TicketRequestFails",
                    [](ZVFakeCloudServer &s) {
                        // The body alone would read as a success without a ticket and log the
                        // wrong ticket line. Expecting the bad response line instead shows that
                        // the HTTP status 500 decides first.
                        answerTicket(s, Answer::json(QVariantMap{{QStringLiteral("errno"), 0}}, 500));
                    },
                    fail(), false, "Fetch ticket bad response"},
        FailureCase{"ExchangeGivesAnEmptyAccessToken",
                    [](ZVFakeCloudServer &s) {
                        // The key is present with an empty value, while the next case leaves the
                        // key out; both must end the login.
                        answerAuthorize(s, "ovapp38516294://oauth#access_token=&expires_in=60&uid=100001");
                    },
                    fail(), true, nullptr},
        FailureCase{"ExchangeGivesNoAccessToken",
                    [](ZVFakeCloudServer &s) { answerAuthorize(s, "ovapp38516294://oauth#expires_in=60&uid=100001"); },
                    fail(), true, nullptr},
        FailureCase{"ExchangeRedirectsElsewhere",
                    [](ZVFakeCloudServer &s) {
                        // The fragment holds a complete token, abc, but the address is not the
                        // app's own scheme. The null token in the log shows that it was not picked
                        // up.
                        answerAuthorize(s, "https://example.com/#access_token=abc&expires_in=60&uid=100001");
                    },
                    fail(), true, "bad token = (null)"},
        FailureCase{"ExchangeRefusesTheTicket",
                    [](ZVFakeCloudServer &s) {
                        // A plain 401 answer has no location, so there is no fragment to read a
                        // token from.
                        s.setAnswer(kAuthorizePath, Answer::json(QVariantMap{{QStringLiteral("errno"), 401}}, 401));
                    },
                    fail(), true, "bad token = (null)"}),
    testsupport::CaseName());

// Here the ticket is empty and the secret is given. The empty request log shows that the arguments
// are checked before anything is sent, and the callback still comes after the call has returned,
// as it does for failures found by the server.
TEST(CloudAccountTicketLoginTest, MissingTicketOrSecretEndsOnALaterTurnWithoutAnyRequest)
{
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    const CloudAccountHarness::Outcome login = h.ticketLogin(QString(), QStringLiteral("s"), QString(), true);
    EXPECT_FALSE(login.calledInsideTheCall);
    EXPECT_EQ(login.calls, 1);
    EXPECT_EQ(login.result, fail());
    EXPECT_TRUE(h.server().requestLog().isEmpty());
    EXPECT_EQ(CloudAccountHarness::storedLoginKeys(), QStringList());
}

} // namespace
