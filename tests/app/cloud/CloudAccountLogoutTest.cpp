// Logout, asked for by the notification ZVCloudLogout, and forced logout
// leave nothing of the user behind: no setting, token or expiry, no folder,
// no open database; only logout announces itself. A later login of the same
// user starts with a new, empty database.
#include "CloudAccountHarness.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "cloud/ZVCloudAccountManager.h"
#include "network/ZVNetworkUtil.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using cloudtest::CloudAccountHarness;

// Each test logs in completely, adds something the login itself did not leave, logs out and checks
// what remains. The two parameterised tests run once for each way of logging out, and the last
// test starts with nobody logged in. The checks follow the logout directly, without waiting, so
// both ways have to finish their work before they return.
const QString kUid = ZVFakeCloudDemoAccount::kUid;

struct LogoutCase
{
    const char *name;
    // True calls forceLogout() directly, false posts ZVCloudLogout and leaves the rest to the
    // manager's observer.
    bool forced;
};

class CloudAccountLogoutTest : public ::testing::TestWithParam<LogoutCase>
{
protected:
    // Waits for the profile as well, so that the row is complete and the logout does not run into
    // a login still fetching it.
    void logIn(CloudAccountHarness &h)
    {
        ASSERT_EQ(h.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false).result,
                  (QVariantMap{{QStringLiteral("success"), 1}}));
        ASSERT_TRUE(h.waitForEvent(ZVFetchUserInfoSuccess));
    }
    void logOut()
    {
        if (GetParam().forced)
            ZVCloudAccountManager::shareInstance()->forceLogout();
        else
            platform::NotificationCenter::defaultCenter().post(ZVCloudLogout);
    }
};

TEST_P(CloudAccountLogoutTest, LeavesNoKeyTokenOrFolderOfTheUser)
{
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    logIn(h);
    // What the voice-note helper and the refresh add while logged in.
    platform::UserDefaults &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    group.setObjectForKey(12, ZVCloudAccountManager::kSyncCountKey);
    group.setObjectForKey(1700000000.0, ZVCloudAccountManager::kSyncTimeKey);
    group.setObjectForKey(4, ZVCloudAccountManager::kSyncErrorCodeKey);
    ZVNetworkUtil::saveUserDefaultsRefreshToken(QStringLiteral("refresh"));
    ASSERT_TRUE(QFileInfo(CloudAccountHarness::userDir(kUid)).isDir());
    // Drops the events of the login, so that the list compared below holds only what the logout
    // posted.
    h.clearEvents();

    logOut();

    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
    EXPECT_EQ(CloudAccountHarness::storedLoginKeys(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(CloudAccountHarness::userDir(kUid)));
    EXPECT_FALSE(ZVCloudAccountManager::shareInstance()->accountModelManager().isDBConnectionExist());
    EXPECT_EQ(ZVCloudAccountManager::shareInstance()->currentAccountModel(), nullptr);
    EXPECT_EQ(h.events(), GetParam().forced ? QStringList() : QStringList{ZVLogoutSuccess});
}

TEST_P(CloudAccountLogoutTest, NextLoginOfTheSameUserStartsWithANewEmptyDatabase)
{
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    logIn(h);
    {
        // A row the first database held besides the user's own.
        ZVDBModelConvertor db(QStringLiteral("%1/%2.db").arg(CloudAccountHarness::userDir(kUid), kUid));
        // A second id keeps this row apart from the user's own, so a surviving database would show
        // two rows after the next login.
        ZVAccountModel other;
        other.setAccountID(QStringLiteral("7"));
        ASSERT_TRUE(db.zvdb_insertModel(&other));
    }
    // Confirms that the extra row reached the file; otherwise the single row found at the end
    // would say nothing about a new database.
    ASSERT_EQ(CloudAccountHarness::storedRows(kUid).size(), 2);
    logOut();
    h.clearEvents();

    logIn(h);
    const auto rows = CloudAccountHarness::storedRows(kUid);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->accountID(), kUid);
    EXPECT_EQ(rows[0]->nickName(), ZVFakeCloudDemoAccount::kNickName);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloudAccountLogoutTest,
                         ::testing::Values(LogoutCase{"AskedByNotification", false}, LogoutCase{"Forced", true}),
                         testsupport::CaseName());

// Clearing with nothing stored counts as success and posts nothing: after both calls the list
// holds one ZVLogoutSuccess, the one from the notification.
TEST(CloudAccountLogoutWithoutLoginTest, LogoutWithNobodyLoggedInStillAnnouncesItself)
{
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    EXPECT_TRUE(ZVCloudAccountManager::shareInstance()->clearLoginInfo());
    platform::NotificationCenter::defaultCenter().post(ZVCloudLogout);
    EXPECT_EQ(h.events(), QStringList{ZVLogoutSuccess});
    EXPECT_EQ(CloudAccountHarness::storedLoginKeys(), QStringList());
}

} // namespace
