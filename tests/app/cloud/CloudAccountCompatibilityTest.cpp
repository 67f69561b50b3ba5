// The compatibility step at start, with the legacy keychain items in the test
// run's real Secret Service: a login whose token earlier versions kept in the
// keychain gets it moved into the shared settings and both items cleared; a
// login with no usable token, or with a stored user id that names no valid
// user, is ended silently, touching nothing outside the user's folder; a
// login that has its token, or no login at all, is left alone. The items live
// under the product's fixed names in the one Secret Service of the run, so
// these tests take turns with every other test of those items.
#include "CloudAccountHarness.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "cloud/ZVCloudAccountManager.h"
#include "network/ZVNetworkUtil.h"
#include "network/ZorviaNetwork.h"
#include "platform/SecretStore.h"
#include "support/CaseName.h"
#include "support/LegacyTokenItems.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QHash>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using cloudtest::CloudAccountHarness;
using cloudtest::PlantedFiles;

struct CompatibilityCase
{
    const char *name;
    QString storedUid;                       // "" for nobody
    std::optional<QString> sharedToken;      // in the app-group settings
    std::optional<QByteArray> keychainToken; // the legacy access-token item
    bool staysLoggedIn;
    std::optional<QString> tokenAfter;
    bool keychainAfter; // the legacy items still there
};

class CloudAccountCompatibilityTest : public ::testing::TestWithParam<CompatibilityCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_turn.begin()); }

    testsupport::LegacyTokenItemsTurn m_turn;
};

TEST_P(CloudAccountCompatibilityTest, StartUpKeepsMovesOrEndsTheLogin)
{
    const CompatibilityCase &c = GetParam();
    CloudAccountHarness h;
    platform::UserDefaults &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    if (!c.storedUid.isEmpty())
        group.setObjectForKey(c.storedUid, ZVCloudAccountManager::kUserIDKey);
    if (c.sharedToken)
        ZVNetworkUtil::saveUserDefaultsAccessToken(*c.sharedToken);
    if (c.keychainToken) {
        ASSERT_EQ(platform::SecretStore::add(kTokenService, kAccessTokenAccount, *c.keychainToken), 0);
        ASSERT_EQ(platform::SecretStore::add(kTokenService, kRefreshTokenAccount, "legacy-refresh"), 0);
    }
    PlantedFiles planted;
    const QString support = CloudAccountHarness::supportDir();
    planted.plant(CloudAccountHarness::userDir(QStringLiteral("100001")) + QStringLiteral("/demo"), "picture");
    planted.plant(support + QStringLiteral("/x/keep"), "above");
    planted.plant(CloudAccountHarness::cloudDir() + QStringLiteral("/keep"), "beside");
    planted.plant(testsupport::homeDir() + QStringLiteral("/.profile"), "home");

    ZVCloudAccountManager::shareInstance()->excuteCompatibilityLogic();

    EXPECT_EQ(ZVCloudAccountManager::hasLogin(), c.staysLoggedIn);
    EXPECT_EQ(ZVNetworkUtil::fetchUserDefaultsAccessToken(), c.tokenAfter);
    const bool keychainLeft =
        platform::SecretStore::read(kTokenService, kAccessTokenAccount).status != platform::SecretStore::ItemNotFound ||
        platform::SecretStore::read(kTokenService, kRefreshTokenAccount).status != platform::SecretStore::ItemNotFound;
    EXPECT_EQ(keychainLeft, c.keychainAfter);
    EXPECT_TRUE(h.events().isEmpty()) << qPrintable(h.events().join(QLatin1Char(',')));
    const bool endedValidUser = !c.staysLoggedIn && c.storedUid == QLatin1String("100001");
    EXPECT_EQ(QFileInfo::exists(CloudAccountHarness::userDir(QStringLiteral("100001"))), !endedValidUser);
    QStringList changed = planted.changed();
    if (endedValidUser)
        changed.removeAll(CloudAccountHarness::userDir(QStringLiteral("100001")) + QStringLiteral("/demo"));
    EXPECT_EQ(changed, QStringList());
    if (!c.staysLoggedIn) {
        EXPECT_EQ(CloudAccountHarness::storedLoginKeys(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    StartUps, CloudAccountCompatibilityTest,
    ::testing::Values(
        CompatibilityCase{"NobodyLoggedIn", QString(), std::nullopt, QByteArray("legacy"), false, std::nullopt, true},
        CompatibilityCase{"TokenAlreadyShared", QStringLiteral("100001"), QStringLiteral("shared"),
                          QByteArray("legacy"), true, QStringLiteral("shared"), true},
        CompatibilityCase{"LegacyTokenMovesToTheSharedSettings", QStringLiteral("100001"), std::nullopt,
                          QByteArray("legacy-\xc3\xa4"), true, QString::fromUtf8("legacy-\xc3\xa4"), false},
        CompatibilityCase{"EmptySharedTokenTakesTheLegacyOne", QStringLiteral("100001"), QString(),
                          QByteArray("legacy"), true, QStringLiteral("legacy"), false},
        CompatibilityCase{"NoTokenAnywhereEndsTheLogin", QStringLiteral("100001"), std::nullopt, std::nullopt, false,
                          std::nullopt, false},
        CompatibilityCase{"EmptyLegacyTokenEndsTheLogin", QStringLiteral("100001"), std::nullopt, QByteArray(""), false,
                          std::nullopt, true},
        CompatibilityCase{"InvalidStoredUserIdEndsTheLogin", QStringLiteral("../x"), QStringLiteral("shared"),
                          std::nullopt, false, std::nullopt, false},
        CompatibilityCase{"StoredUserIdThatIsNoNumberEndsTheLogin", QStringLiteral("user-1"), QStringLiteral("shared"),
                          std::nullopt, false, std::nullopt, false}),
    testsupport::CaseName());

} // namespace
