// The tokens that earlier versions left in the keychain (the test session's
// unlocked Secret Service): read, saved, and both deleted; a delete with no
// items reports the keychain's not-found status. The items live under the
// product's fixed service and account names in the one Secret Service of the
// test run, so the tests of this file take turns with the other tests of
// those items.
#include "Utils/ZVKeychainUtil.h"
#include "network/ZVNetworkUtil.h"
#include "network/ZorviaNetwork.h"
#include "platform/SecretStore.h"
#include "support/LegacyTokenItems.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <memory>

namespace {

class LegacyKeychainTokenTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_turn.begin()); }

    testsupport::LegacyTokenItemsTurn m_turn;
};

TEST_F(LegacyKeychainTokenTest, SavedTokensReadBackAndDeleteRemovesBoth)
{
    platform::Error error;
    EXPECT_TRUE(ZVNetworkUtil::saveAccessTokenWithError(QString::fromUtf8("ä-access"), &error));
    EXPECT_TRUE(ZVNetworkUtil::saveRefreshTokenWithError(QStringLiteral("refresh"), &error));
    EXPECT_TRUE(ZVNetworkUtil::saveAccessTokenWithError(QStringLiteral("replaced"), &error));
    EXPECT_EQ(ZVNetworkUtil::fetchAccessTokenWithError(nullptr), QStringLiteral("replaced"));
    EXPECT_EQ(ZVNetworkUtil::fetchRefreshTokenWithError(nullptr), QStringLiteral("refresh"));

    platform::Error deleteError;
    ZVNetworkUtil::deleteTokenWithError(&deleteError);
    EXPECT_TRUE(deleteError.isNull()) << qPrintable(deleteError.description());
    platform::Error fetchError;
    EXPECT_EQ(ZVNetworkUtil::fetchAccessTokenWithError(&fetchError), std::nullopt);
    EXPECT_EQ(fetchError.code(), -25300);
    EXPECT_EQ(ZVNetworkUtil::fetchRefreshTokenWithError(nullptr), std::nullopt);
}

TEST_F(LegacyKeychainTokenTest, DeleteWithoutItemsReportsNotFoundAndChangesNothing)
{
    platform::Error error;
    ZVNetworkUtil::deleteTokenWithError(&error);
    EXPECT_EQ(error.domain(), kKeychainDomain);
    EXPECT_EQ(error.code(), -25300);
    EXPECT_EQ(ZVNetworkUtil::fetchAccessTokenWithError(nullptr), std::nullopt);
}

} // namespace
