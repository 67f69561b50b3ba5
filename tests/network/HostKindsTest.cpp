// The host table: each kind's host comes from "Info.plist", the environment
// overrides it for whole-program runs, and kinds above 5 have none. The
// trusted-certificate setting only adds a certificate; checks stay on.
#include "cloudserver/ZVFakeCloudCertificate.h"
#include "network/ZVBaseRequest.h"
#include "network/ZVNetworkConfig.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QSslSocket>
#include <gtest/gtest.h>

namespace {

// One kind with its expected host; std::nullopt means that the kind has no host at all, which
// differs from an empty name.
struct HostCase
{
    const char *name;
    quint64 kind;
    std::optional<QString> host;
};

// Adds nothing of its own; TEST_P needs a fixture class that carries the parameter type.
class HostKindsTest : public ::testing::TestWithParam<HostCase>
{
};

TEST_P(HostKindsTest, KindMapsToItsConfiguredHost)
{
    const HostCase &c = GetParam();
    EXPECT_EQ(ZVNetworkConfig::sharedConfig().hostNameWithType(c.kind), c.host);
}

// Kinds 0 to 5 have a host and 6 is the first without one. The kind 1 << 40 guards against
// narrowing: its low 32 bits are zero, so cut to 32 bits it would wrongly give the host of kind 0.
INSTANTIATE_TEST_SUITE_P(Kinds, HostKindsTest,
                         ::testing::Values(HostCase{"GeneralAPI", 0, QStringLiteral("api.orvello.com")},
                                           HostCase{"AccountAPI", 1, QStringLiteral("account.orvello.com")},
                                           HostCase{"AccountWeb", 2, QStringLiteral("i.orvello.com")},
                                           HostCase{"SyncCloud", 3, QStringLiteral("cloud.orvello.com")},
                                           HostCase{"VaultAPI", 4, QStringLiteral("vault.orvello.com")},
                                           HostCase{"Sixth", 5, QStringLiteral("push.orvello.com")},
                                           HostCase{"SixIsNoKind", 6, std::nullopt},
                                           HostCase{"LargeKindIsNoKind", quint64(1) << 40, std::nullopt}),
                         testsupport::CaseName());

// The first check needs a test run whose own environment configures no hosts. After that, kind 3
// takes the environment's value while kind 0 keeps its configured one, so one variable does not
// displace the other hosts.
TEST(HostConfigurationTest, EnvironmentOverridesTheInformationFileAndMarksTheRunAsConfigured)
{
    EXPECT_FALSE(ZVNetworkConfig::hostsConfiguredByEnvironment());
    testsupport::EnvironmentOverride environment;
    environment.set("TANDEMO_ZVSyncCloudHost", QStringLiteral("127.0.0.1:4443"));
    EXPECT_EQ(ZVNetworkConfig::sharedConfig().hostNameWithType(3), QStringLiteral("127.0.0.1:4443"));
    EXPECT_EQ(ZVNetworkConfig::sharedConfig().hostNameWithType(0), QStringLiteral("api.orvello.com"));
    EXPECT_TRUE(ZVNetworkConfig::hostsConfiguredByEnvironment());
}

TEST(HostConfigurationTest, ProtocolIsHttpsAndURLsJoinWithoutSeparator)
{
    EXPECT_EQ(ZVNetworkConfig::sharedConfig().protocol(), QStringLiteral("https://"));
    ZVNetworkConfig::setConfigValueOverride(QStringLiteral("ZVGeneralAPIHost"), QStringLiteral("h.example:1"));
    class Probe : public ZVBaseRequest
    {
    public:
        QString url() const override { return urlWithHostTypeAndPath(0, QStringLiteral("/oauth/token")); }
    };
    EXPECT_EQ(Probe().url(), QStringLiteral("https://h.example:1/oauth/token"));
    // A null variant removes the override; otherwise later tests in this process would still see
    // h.example:1.
    ZVNetworkConfig::setConfigValueOverride(QStringLiteral("ZVGeneralAPIHost"), QVariant());
}

// The speech key reads back empty while the app id has a value, so a test that needs a key must
// set an override for it.
TEST(HostConfigurationTest, SpeechKeyHasNoValueInTheRepository)
{
    EXPECT_EQ(ZVNetworkConfig::configValue(ZVNetworkConfig::kSpeechAPIKeyKey), QString());
    EXPECT_EQ(ZVNetworkConfig::configValue(ZVNetworkConfig::kSpeechAppIdKey), QStringLiteral("b41c7a93"));
}

TEST(TrustedCertificateTest, SettingAddsOneAuthorityAndKeepsPeerChecks)
{
    // Read before the override is set, as the baseline for the comparisons below.
    const QSslConfiguration plain = ZVNetworkConfig::sslConfiguration();
    EXPECT_EQ(plain.peerVerifyMode(), QSslSocket::VerifyPeer);

    testsupport::TempDir folder;
    QString error;
    ASSERT_TRUE(ZVFakeCloudCertificate::makeInFolder(folder.path(), &error)) << qPrintable(error);
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kTrustedCertificateKey,
                                            ZVFakeCloudCertificate::certificatePath(folder.path()));
    const QSslConfiguration added = ZVNetworkConfig::sslConfiguration();
    // Cleared as soon as the second configuration has been built, since the setting is shared by
    // the whole process.
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kTrustedCertificateKey, QVariant());

    EXPECT_EQ(added.peerVerifyMode(), QSslSocket::VerifyPeer);
    // One certificate more, with each of the earlier ones still present, shows that the setting
    // extends the system's authorities and does not replace them.
    EXPECT_EQ(added.caCertificates().size(), plain.caCertificates().size() + 1);
    for (const QSslCertificate &certificate : plain.caCertificates())
        EXPECT_TRUE(added.caCertificates().contains(certificate));
}

} // namespace
