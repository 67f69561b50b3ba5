// The ticket-to-token exchange against the fake cloud: the authorize call it
// makes, and its one answer for each way the service may reply.
#include "FakeCloud.h"
#include "network/ZVGetTokenWithTicket.h"
#include "network/ZVNetworkConfig.h"
#include "network/ZVNetworkUtil.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using networktest::FakeCloud;
using Answer = ZVFakeCloudServer::Answer;

// The count is kept beside the answer because an empty info alone can't tell "answered with
// nothing" from "never answered".
struct ExchangeResult
{
    int calls = 0;
    std::optional<QVariantMap> info;
};

// Runs one exchange to its end and returns a copy of what the callback recorded. The 20 second
// wait is far longer than the default transfer timeout of 1500 ms, so a stalled reply ends through
// that timeout and not through the wait.
ExchangeResult exchange(FakeCloud &cloud, int timeoutMs = 1500)
{
    // The callback holds its own reference to the result, so a late call would still write to live
    // memory after this function has returned.
    auto result = std::make_shared<ExchangeResult>();
    // Declared before the exchange, so it is destroyed after it and outlives it.
    QObject context;
    ZVGetTokenWithTicket exchange(QStringLiteral("ticket-T"), QStringLiteral("secret-S"));
    exchange.setTransferTimeoutMilliseconds(timeoutMs);
    exchange.getRedirectInfoWithBlock({&context, [result](const std::optional<QVariantMap> &info) {
                                           ++result->calls;
                                           result->info = info;
                                       }});
    EXPECT_TRUE(testsupport::waitFor([&] { return result->calls > 0; }, 20000));
    // The wait above stops at the first call; running the queued events lets a second call show up
    // in the count.
    EXPECT_TRUE(testsupport::runQueuedEvents());
    return *result;
}

struct ExchangeCase
{
    const char *name;
    Answer answer;
    // An empty optional means the exchange failed, while an empty map means an accepted redirect
    // that carried no entries.
    std::optional<QVariantMap> info;
};

class TokenExchangeTest : public ::testing::TestWithParam<ExchangeCase>
{
protected:
    // GoogleTest builds a new fixture for each case, so every row gets its own fake cloud.
    FakeCloud m_cloud;
};

TEST_P(TokenExchangeTest, ExchangeAnswersOnceWithTheFragmentOrNothing)
{
    ASSERT_TRUE(m_cloud.started()) << qPrintable(m_cloud.error());
    const ExchangeCase &c = GetParam();
    // Both answers are set before the exchange starts, since the request may be served as soon as
    // events run.
    m_cloud.server().setAnswer(QStringLiteral("/oauth/authorize"), c.answer);
    // A followed redirect would land here.
    m_cloud.server().setAnswer(QStringLiteral("/elsewhere"), Answer::json(QVariantMap()));

    const ExchangeResult result = exchange(m_cloud);

    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.info, c.info);
    // Runs what is still queued before the log is read, so that a late second request would be
    // counted.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(m_cloud.server().requestLog().size(), 1) << "the exchange follows no redirect";
}

// An https address instead of the application's own scheme, so the exchange must refuse it even
// though it comes as a redirect.
QByteArray elsewhere()
{
    return "https://127.0.0.1:1/elsewhere";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TokenExchangeTest,
    ::testing::Values(
        ExchangeCase{"RedirectToTheApplicationGivesItsThreeEntries",
                     Answer::redirect("ovapp38516294://oauth#access_token=2.00ab%2Fc&expires_in=2592000&uid=77"),
                     QVariantMap{{QStringLiteral("access_token"), QStringLiteral("2.00ab%2Fc")},
                                 {QStringLiteral("expires_in"), QStringLiteral("2592000")},
                                 {QStringLiteral("uid"), QStringLiteral("77")}}},
        ExchangeCase{"PieceWithTwoEqualsOrNoneIsLeftOut",
                     Answer::redirect("ovapp38516294://oauth#a=b=c&flag&uid=1&uid=2", 303),
                     QVariantMap{{QStringLiteral("uid"), QStringLiteral("2")}}},
        ExchangeCase{"RedirectWithoutFragmentGivesAnEmptyDictionary", Answer::redirect("ovapp38516294://oauth", 307),
                     QVariantMap()},
        ExchangeCase{"RedirectToHttpsGivesNothing", Answer::redirect(elsewhere()), std::nullopt},
        ExchangeCase{"RedirectToAnotherClientGivesNothing",
                     Answer::redirect("ovapp99999999://oauth#access_token=stolen"), std::nullopt},
        ExchangeCase{"RedirectToAnotherPathOfTheSchemeGivesNothing",
                     Answer::redirect("ovapp38516294://evil#access_token=x"), std::nullopt},
        ExchangeCase{"AnswerWithoutRedirectGivesNothing", Answer::json(QVariantMap{{QStringLiteral("errno"), 0}}),
                     std::nullopt},
        ExchangeCase{"FailureGivesNothing", Answer::json(QVariantMap{{QStringLiteral("errno"), 401}}, 401),
                     std::nullopt},
        ExchangeCase{"StalledAnswerGivesNothing", Answer::stalled(), std::nullopt}),
    testsupport::CaseName());

TEST(TokenExchangeRequestTest, AuthorizeCallCarriesTicketSecretDeviceIdAndTheGrantQuery)
{
    FakeCloud cloud;
    ASSERT_TRUE(cloud.started()) << qPrintable(cloud.error());
    cloud.server().setAnswer(QStringLiteral("/oauth/authorize"), Answer::redirect("ovapp38516294://oauth#uid=1"));
    // With a token already saved, the check that Access-Token is absent proves that the exchange
    // leaves it out on purpose, not for want of one.
    ZVNetworkUtil::saveUserDefaultsAccessToken(QStringLiteral("old-token"));
    // Fixes the device UUID so that the Device-Id header has a predictable value.
    ZVNetworkUtil::setDeviceUUIDOverride(QStringLiteral("00000000-0000-0000-0000-000000000000"));

    exchange(cloud);

    const ZVFakeCloudServer::LoggedRequest request = cloud.onlyRequest();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.host, QStringLiteral("api"));
    EXPECT_EQ(request.header("Ticket"), QByteArray("ticket-T"));
    EXPECT_EQ(request.header("Secret"), QByteArray("secret-S"));
    EXPECT_EQ(request.header("Device-Id"), QByteArray("000002169625225"));
    for (const QByteArray &absent :
         {QByteArray("Access-Token"), QByteArray("S-Ver"), QByteArray("App-Id"), QByteArray("Cookie")})
        EXPECT_FALSE(request.hasHeader(absent)) << absent.constData();
    // Compared as a map, so the order of the fields doesn't matter, but a missing, extra or
    // changed field fails.
    EXPECT_EQ(ZVFakeCloudServer::LoggedRequest::formFields(request.query),
              (QVariantMap{{QStringLiteral("client_id"), QStringLiteral("38516294")},
                           {QStringLiteral("response_type"), QStringLiteral("token")},
                           {QStringLiteral("scope"), QStringLiteral("user_info,orvello_cloud_sync")},
                           {QStringLiteral("state"), QStringLiteral("tandemoauthorize")},
                           {QStringLiteral("redirect_uri"), QStringLiteral("ovapp38516294://oauth")},
                           {QStringLiteral("auto_approve"), QStringLiteral("1")}}));
    // The override isn't tied to this test's objects, so it is removed here to keep it from later
    // tests. The header and query checks above are EXPECTs, which carry on after a failure, so
    // they can't skip this line.
    ZVNetworkUtil::resetDeviceUUIDOverride();
}

TEST(TokenExchangeRequestTest, EachExchangeStartsWithoutCookies)
{
    FakeCloud cloud;
    ASSERT_TRUE(cloud.started()) << qPrintable(cloud.error());
    Answer withCookie = Answer::redirect("ovapp38516294://oauth#uid=1");
    // The first reply hands out a session cookie; a cookie store shared between exchanges would
    // send it back with the second request.
    withCookie.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "session=abc; Secure; Path=/"));
    cloud.server().setAnswer(QStringLiteral("/oauth/authorize"), withCookie);

    exchange(cloud);
    exchange(cloud);

    // An ASSERT, because reading entry 1 below needs two logged requests.
    ASSERT_EQ(cloud.server().requestLog().size(), 2);
    EXPECT_FALSE(cloud.server().requestLog().at(1).hasHeader("Cookie"));
}

TEST(TokenExchangeRequestTest, UnconfiguredHostAnswersNothingOnce)
{
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::hostKeyForType(0), QStringLiteral(""));
    int calls = 0;
    // Starts as an empty map, not an empty optional, so the final check passes only if the
    // callback really delivered nothing.
    std::optional<QVariantMap> info = QVariantMap();
    QObject context;
    ZVGetTokenWithTicket exchange(QStringLiteral("t"), QStringLiteral("s"));
    // Calls the exchange directly instead of through the helper, which waits before returning and
    // so couldn't show whether the answer came during the call.
    exchange.getRedirectInfoWithBlock({&context, [&](const std::optional<QVariantMap> &answer) {
                                           ++calls;
                                           info = answer;
                                       }});
    // Even when no request can be made, the answer must not come from inside the call; it arrives
    // later, once events run, so callers see the same order as with a real reply.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return calls > 0; }));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(info, std::nullopt);
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::hostKeyForType(0), QVariant());
}

} // namespace
