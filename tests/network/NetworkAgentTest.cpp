// What the agent hands its caller for each kind of answer of the fake cloud:
// exactly one callback, success only for a 2xx reply that decodes as asked
// (a non-zero "errno" included), failure otherwise, also for a reply that
// never comes, a method the agent does not know and an address that is not
// https. Error texts never carry the query of the URL.
#include "FakeCloud.h"
#include "network/ZVNetworkConfig.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using networktest::FakeCloud;
using Answer = ZVFakeCloudServer::Answer;

// A request whose method and serial types are free to choose, including values the agent does not
// know. It always sets both GET and POST parameters, whichever method is used.
class ProbeRequest : public ZVBaseRequest
{
public:
    ProbeRequest(qint64 method, qint64 requestSerial, qint64 responseSerial, QString url)
        : m_method(method), m_requestSerial(requestSerial), m_responseSerial(responseSerial)
    {
        setUrl(url);
        // The value is a marker: the failure tests search error texts for it to see whether the
        // query leaked.
        setGetParam({{QStringLiteral("access_token"), QStringLiteral("query-secret")}});
        setPostParam({{QStringLiteral("k"), QStringLiteral("v")}});
    }
    qint64 requestMethod() const override { return m_method; }
    qint64 requestSerialType() const override { return m_requestSerial; }
    qint64 responseSerialType() const override { return m_responseSerial; }

private:
    qint64 m_method, m_requestSerial, m_responseSerial;
};

// One server answer and what the agent must make of it. Either errorCode or response counts,
// depending on succeeds.
struct OutcomeCase
{
    const char *name;
    Answer answer;
    // With 0 the caller gets the reply's raw bytes, with 1 the decoded JSON value.
    qint64 responseSerial;
    bool succeeds;
    qint64 errorCode;  // when it fails
    QVariant response; // when it succeeds
};

// gtest builds a new fixture for each case, so each one has its own server, answers and log.
class NetworkAgentOutcomeTest : public ::testing::TestWithParam<OutcomeCase>
{
protected:
    FakeCloud m_cloud;
};

// Sets the answer for /probe, sends one GET and compares the outcome. The count of callbacks is
// checked first, since both a lost and a doubled answer would break callers.
TEST_P(NetworkAgentOutcomeTest, AnswerReachesExactlyOneCallback)
{
    ASSERT_TRUE(m_cloud.started()) << qPrintable(m_cloud.error());
    const OutcomeCase &c = GetParam();
    m_cloud.server().setAnswer(QStringLiteral("/probe"), c.answer);
    ZVNetworkAgent agent;
    // Shorter than the 20 seconds that send() waits, so a stalled reply ends as the agent's own
    // timeout and not as a failed wait. The agent is local to the test, which keeps the short
    // limit away from the shared one.
    agent.setTransferTimeoutMilliseconds(1500);
    const QString url = QStringLiteral("https://%1/probe").arg(m_cloud.server().hostName(QStringLiteral("api")));

    const FakeCloud::Outcome outcome =
        m_cloud.send(ProbeRequest(ZVBaseRequest::kMethodGET, 0, c.responseSerial, url), agent, 20000);

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.succeeded, c.succeeds) << qPrintable(outcome.error.description());
    if (c.succeeds) {
        EXPECT_EQ(outcome.response, c.response);
    } else {
        EXPECT_EQ(outcome.error.domain(), ZVNetworkAgent::kErrorDomain);
        EXPECT_EQ(outcome.error.code(), c.errorCode);
        EXPECT_FALSE(outcome.error.description().contains(QStringLiteral("query-secret")));
        // The failing URL is checked for the parameter's name and not its value, so a query that
        // is merely masked would fail as well.
        EXPECT_FALSE(outcome.error.userInfo()
                         .value(ZVNetworkAgent::kFailingURLKey)
                         .toString()
                         .contains(QStringLiteral("access_token")));
    }
}

// Builds answers whose content type and body need not agree, such as JSON text labelled as HTML.
Answer withType(QByteArray type, QByteArray body, int status = 200)
{
    Answer answer;
    answer.status = status;
    answer.contentType = std::move(type);
    answer.body = std::move(body);
    return answer;
}

// The cases separate the checks the agent makes. The 404 has a valid JSON body and still fails on
// its status; the HTML reply has status 200 and a valid JSON body and fails on its type; the
// cut-off body fails in parsing. A charset after the type does no harm, so "text/javascript;
// charset=utf-8" with "[1,2]" gives a list. In "\x89PNG" the escape ends at P, which is no hex
// digit, so the body is four bytes that must arrive unchanged.
INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkAgentOutcomeTest,
    ::testing::Values(
        OutcomeCase{"JSON200", Answer::json(QVariantMap{{QStringLiteral("errno"), 0}}), 1, true, 0,
                    QVariantMap{{QStringLiteral("errno"), 0}}},
        OutcomeCase{"NonZeroErrnoIsStillASuccess", Answer::json(QVariantMap{{QStringLiteral("errno"), 1107}}), 1, true,
                    0, QVariantMap{{QStringLiteral("errno"), 1107}}},
        OutcomeCase{"TextJavascriptIsJSON", withType("text/javascript; charset=utf-8", "[1,2]"), 1, true, 0,
                    QVariantList{1, 2}},
        OutcomeCase{"Status201", withType("text/json", "{}", 201), 1, true, 0, QVariantMap()},
        OutcomeCase{"RawBytesForPlainReplies", withType("image/png", "\x89PNG"), 0, true, 0, QByteArray("\x89PNG")},
        OutcomeCase{"Status404WithJSONBodyFails",
                    Answer::json(QVariantMap{{QStringLiteral("errno"), 404}}, 404),
                    1,
                    false,
                    ZVNetworkAgent::UnacceptableStatus,
                    {}},
        OutcomeCase{"Status500ForRawFails",
                    withType("text/plain", "down", 500),
                    0,
                    false,
                    ZVNetworkAgent::UnacceptableStatus,
                    {}},
        OutcomeCase{"WrongContentTypeFails",
                    withType("text/html", "{\"errno\":0}"),
                    1,
                    false,
                    ZVNetworkAgent::UnacceptableContentType,
                    {}},
        OutcomeCase{"UnparsableJSONFails",
                    withType("application/json", "{\"errno\":"),
                    1,
                    false,
                    ZVNetworkAgent::UnparsableJSON,
                    {}},
        OutcomeCase{"StalledReplyTimesOut", Answer::stalled(), 1, false, ZVNetworkAgent::TimedOut, {}}),
    testsupport::CaseName());

// A failed reply still hands over its status and unparsed body, so a caller can read the service's
// errno from a 404.
TEST(NetworkAgentStatusTest, FailureCarriesTheStatusAndTheBody)
{
    FakeCloud cloud;
    ASSERT_TRUE(cloud.started()) << qPrintable(cloud.error());
    cloud.server().setAnswer(QStringLiteral("/probe"), Answer::json(QVariantMap{{QStringLiteral("errno"), 7}}, 404));
    const FakeCloud::Outcome outcome = cloud.send(
        ProbeRequest(0, 0, 1, QStringLiteral("https://%1/probe").arg(cloud.server().hostName(QStringLiteral("api")))));
    EXPECT_EQ(outcome.error.userInfo().value(ZVNetworkAgent::kStatusCodeKey).toInt(), 404);
    EXPECT_EQ(outcome.error.userInfo().value(ZVNetworkAgent::kResponseDataKey).toByteArray(),
              QByteArray("{\"errno\":7}"));
}

// One request that the agent must turn down, described by the values that vary, and the error code
// expected for it.
struct RefusedCase
{
    const char *name;
    qint64 method;
    qint64 requestSerial;
    qint64 responseSerial;
    QString scheme;
    qint64 errorCode;
};

// Carries the parameter type alone; the server is created in the test body.
class NetworkAgentRefusalTest : public ::testing::TestWithParam<RefusedCase>
{
};

// Passes the request to the agent directly instead of through FakeCloud::send(), because it must
// look at the moment between the call's return and the first run of the event loop.
TEST_P(NetworkAgentRefusalTest, RefusedRequestSendsNothingAndFailsOnce)
{
    FakeCloud cloud;
    ASSERT_TRUE(cloud.started()) << qPrintable(cloud.error());
    const RefusedCase &c = GetParam();
    const QString url =
        c.scheme + QStringLiteral("://") + cloud.server().hostName(QStringLiteral("api")) + QStringLiteral("/probe");
    bool answeredBeforeReturn = false;
    int calls = 0;
    platform::Error error;
    ZVNetworkAgent agent;
    // The callbacks capture locals by reference, so they may run only while this function is still
    // active.
    agent.addRequestWithCompletionBlockSuccessFailure(
        ProbeRequest(c.method, c.requestSerial, c.responseSerial, url),
        [&](QNetworkReply *, const QVariant &) { ++calls; },
        [&](QNetworkReply *, const platform::Error &e) {
            ++calls;
            error = e;
        });
    // Taken before the event loop runs again. A refusal has to arrive later through the loop and
    // never from inside the call, just like the answer to a request that was sent.
    answeredBeforeReturn = calls > 0;

    ASSERT_TRUE(testsupport::waitFor([&] { return calls > 0; }));
    // Gives a second callback the chance to run before the count is compared with 1.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_FALSE(answeredBeforeReturn);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error.code(), c.errorCode);
    // An empty log shows that the refusal happened before any HTTP request reached the server.
    EXPECT_TRUE(cloud.server().requestLog().isEmpty());
}

// Each case changes one value of a request the agent would accept (method 0, serials 0 and 1,
// https), so the error can be traced to that value.
INSTANTIATE_TEST_SUITE_P(
    Refusals, NetworkAgentRefusalTest,
    ::testing::Values(
        RefusedCase{"MethodFour", 4, 0, 1, QStringLiteral("https"), ZVNetworkAgent::UnsupportedRequest},
        RefusedCase{"RequestSerialTwo", 0, 2, 1, QStringLiteral("https"), ZVNetworkAgent::UnsupportedRequest},
        RefusedCase{"ResponseSerialTwo", 0, 0, 2, QStringLiteral("https"), ZVNetworkAgent::UnsupportedRequest},
        RefusedCase{"PlainHttp", 0, 0, 1, QStringLiteral("http"), ZVNetworkAgent::SchemeNotAllowed}),
    testsupport::CaseName());

TEST(NetworkAgentTrustTest, UntrustedCertificateFailsWithoutTheSetting)
{
    FakeCloud cloud;
    ASSERT_TRUE(cloud.started()) << qPrintable(cloud.error());
    // Must follow the FakeCloud constructor, which has just set this certificate. The hosts still
    // point at the server, so the connection is made and fails on the certificate.
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kTrustedCertificateKey, QVariant());
    const FakeCloud::Outcome outcome = cloud.send(
        ProbeRequest(0, 0, 1, QStringLiteral("https://%1/probe").arg(cloud.server().hostName(QStringLiteral("api")))));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.code(), ZVNetworkAgent::TransportFailure);
    // The handshake fails before any HTTP is exchanged, so the server has nothing to log.
    EXPECT_TRUE(cloud.server().requestLog().isEmpty());
}

// Two requests are under way on one agent for the same path, one asking for raw bytes and one for
// JSON. If the agent kept the decoding choice as its own state, the second call would change the
// result of the first.
TEST(NetworkAgentParallelTest, EachRequestIsDecodedAsItAsked)
{
    FakeCloud cloud;
    ASSERT_TRUE(cloud.started()) << qPrintable(cloud.error());
    cloud.server().setAnswer(QStringLiteral("/probe"), Answer::json(QVariantMap{{QStringLiteral("a"), 1}}));
    const QString url = QStringLiteral("https://%1/probe").arg(cloud.server().hostName(QStringLiteral("api")));
    QVariant raw, json;
    int calls = 0;
    ZVNetworkAgent &agent = ZVNetworkAgent::sharedNetworkAgent();
    agent.addRequestWithCompletionBlockSuccessFailure(
        ProbeRequest(0, 0, 0, url),
        [&](QNetworkReply *, const QVariant &r) {
            raw = r;
            ++calls;
        },
        [&](QNetworkReply *, const platform::Error &) { ++calls; });
    agent.addRequestWithCompletionBlockSuccessFailure(
        ProbeRequest(1, 1, 1, url),
        [&](QNetworkReply *, const QVariant &r) {
            json = r;
            ++calls;
        },
        [&](QNetworkReply *, const platform::Error &) { ++calls; });
    ASSERT_TRUE(testsupport::waitFor([&] { return calls == 2; }, 10000));
    // Both variants stem from the same body: the first keeps its seven bytes, the second is the
    // parsed map.
    EXPECT_EQ(raw, QVariant(QByteArray("{\"a\":1}")));
    EXPECT_EQ(json, QVariant(QVariantMap{{QStringLiteral("a"), 1}}));
    // Parallel requests may be logged in either order, so the POST is found by its method and not
    // by its position.
    for (const ZVFakeCloudServer::LoggedRequest &request : cloud.server().requestLog()) {
        if (request.method == "POST") {
            EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        }
    }
}

} // namespace
