// The demo run's cloud: the default run starts the fake cloud program and
// points the cloud requests at it, so a demo login works; a run with
// arguments or with configured hosts starts nothing.
#include "cloud/ZVDemoCloud.h"
#include "network/ZVFetchTicketRequest.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkConfig.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct QuietRunCase
{
    const char *name;
    QStringList arguments;
    const char *variable;
};

class DemoCloudQuietRunTest : public ::testing::TestWithParam<QuietRunCase>
{
};

TEST_P(DemoCloudQuietRunTest, RunStartsNoFakeCloud)
{
    const QuietRunCase &c = GetParam();
    testsupport::EnvironmentOverride environment;
    if (c.variable)
        environment.set(c.variable, QStringLiteral("cloud.example.com"));
    QObject owner;
    EXPECT_EQ(ZVDemoCloud::startIfDefaultRun(c.arguments, &owner), nullptr);
    EXPECT_EQ(
        ZVNetworkConfig::sharedConfig().hostNameWithType(1).value_or(QString()).startsWith(QStringLiteral("127.0.0.1")),
        false);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DemoCloudQuietRunTest,
    ::testing::Values(QuietRunCase{"WithArguments", {QStringLiteral("Tandemo"), QStringLiteral("-s")}, nullptr},
                      QuietRunCase{
                          "WithConfiguredAccountHost", {QStringLiteral("Tandemo")}, "TANDEMO_ZVAccountAPIHost"},
                      QuietRunCase{"WithConfiguredSixthHost", {QStringLiteral("Tandemo")}, "TANDEMO_ZVSixthHost"},
                      QuietRunCase{"WithoutDemoPhone", {QStringLiteral("Tandemo")}, "TANDEMO_NO_DEMO_PHONE"}),
    testsupport::CaseName());

TEST(DemoCloudTest, DefaultRunPointsTheRequestsAtTheLocalFakeCloudAndADemoLoginWorks)
{
    testsupport::EnvironmentOverride environment;
    QObject owner;
    ZVDemoCloud *cloud = ZVDemoCloud::startIfDefaultRun({QStringLiteral("Tandemo")}, &owner);
    ASSERT_NE(cloud, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return cloud->isReady(); }, 30000));

    for (quint64 kind = 0; kind < ZVNetworkConfig::kHostKindCount; ++kind) {
        const QString host = ZVNetworkConfig::sharedConfig().hostNameWithType(kind).value_or(QString());
        EXPECT_TRUE(host.startsWith(QStringLiteral("127.0.0.1:"))) << kind << " " << qPrintable(host);
    }
    const auto request = ZVFetchTicketRequest::initWithMailAndPassword(QStringLiteral("demo@orvello.com"),
                                                                       QStringLiteral("tandemo-demo"));
    QVariant response;
    bool answered = false;
    ZVNetworkAgent::sharedNetworkAgent().addRequestWithCompletionBlockSuccessFailure(
        *request,
        [&](QNetworkReply *, const QVariant &reply) {
            response = reply;
            answered = true;
        },
        [&](QNetworkReply *, const platform::Error &error) {
            ADD_FAILURE() << qPrintable(error.description());
            answered = true;
        });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered; }, 10000));
    EXPECT_FALSE(
        response.toMap().value(QStringLiteral("data")).toMap().value(QStringLiteral("ticket")).toString().isEmpty());
}

} // namespace
