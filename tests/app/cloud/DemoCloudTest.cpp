// The demo run's cloud: the default run starts the fake cloud program and
// points the cloud requests at it, so a demo login works (also after a
// closing phone emptied the temporary folder); a run with arguments or with
// configured hosts starts nothing.
#include "Categories/NSApplication+Zorvia.h"
#include "cloud/ZVDemoCloud.h"
#include "content/ZVRightViewController.h"
#include "network/ZVFetchTicketRequest.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkConfig.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QFileInfo>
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

// The default run's fake cloud, started and ready; false when it is not.
bool startedDefaultRunCloud(QObject *owner)
{
    ZVDemoCloud *cloud = ZVDemoCloud::startIfDefaultRun({QStringLiteral("Tandemo")}, owner);
    return cloud && testsupport::waitFor([&] { return cloud->isReady(); }, 30000);
}

// The ticket of the demo account, or an empty text when the login failed.
QString demoTicket()
{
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
    EXPECT_TRUE(testsupport::waitFor([&] { return answered; }, 10000));
    return response.toMap().value(QStringLiteral("data")).toMap().value(QStringLiteral("ticket")).toString();
}

TEST(DemoCloudTest, DefaultRunPointsTheRequestsAtTheLocalFakeCloudAndADemoLoginWorks)
{
    testsupport::EnvironmentOverride environment;
    QObject owner;
    ASSERT_TRUE(startedDefaultRunCloud(&owner));

    for (quint64 kind = 0; kind < ZVNetworkConfig::kHostKindCount; ++kind) {
        const QString host = ZVNetworkConfig::sharedConfig().hostNameWithType(kind).value_or(QString());
        EXPECT_TRUE(host.startsWith(QStringLiteral("127.0.0.1:"))) << kind << " " << qPrintable(host);
    }
    EXPECT_FALSE(demoTicket().isEmpty());
}

// A phone that closes empties the application's temporary folder; the demo
// cloud's certificate is not in it, so signing in still works afterwards.
TEST(DemoCloudTest, ADemoLoginStillWorksAfterAClosingPageEmptiedTheTemporaryFolder)
{
    testsupport::EnvironmentOverride environment;
    QObject owner;
    ASSERT_TRUE(startedDefaultRunCloud(&owner));
    const QString certificate = ZVNetworkConfig::configValue(ZVNetworkConfig::kTrustedCertificateKey);
    ASSERT_TRUE(QFileInfo::exists(certificate)) << qPrintable(certificate);

    ZVRightViewController page;
    page.cleanUp();
    ASSERT_FALSE(QFileInfo::exists(NSApplicationZorvia::applicationTemporaryFolder()));

    EXPECT_TRUE(QFileInfo::exists(certificate)) << qPrintable(certificate);
    EXPECT_FALSE(demoTicket().isEmpty());
}

} // namespace
