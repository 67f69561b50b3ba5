// Logins from credentials or a ticket to the recorded login, against the fake
// cloud in the test's home: the settings, the user's row in the user's own
// database, the profile in that row and the avatar in the user's folder, with
// the notifications and the end callback in their order. No file written
// along the way holds a ticket, secret, password or token, except the shared
// settings that keep the token.
#include "CloudAccountHarness.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "cloud/ZVCloudAccountManager.h"
#include "network/ZVNetworkUtil.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using cloudtest::CloudAccountHarness;

// The tests log in through the harness and then compare three views of the result: the requests
// the fake cloud logged, what the manager reports, and what lies in the settings, the database and
// the user's folder. A login's end callback runs before the profile has arrived, so tests that
// look at profile fields first wait for ZVFetchUserInfoSuccess. Password logins are run with a
// phone number and with a mail address, ticket logins with a ticket and secret issued by the fake
// cloud.
const QString kUid = ZVFakeCloudDemoAccount::kUid;

struct PasswordLoginCase
{
    const char *name;
    QString userName;
    bool phone;
    // The JSON key under which the ticket request must carry the user name.
    const char *accountField;
};

class CloudAccountPasswordLoginTest : public ::testing::TestWithParam<PasswordLoginCase>
{
};

// Follows one login from the request to the files on disk. The search for secrets comes last, so
// that it also covers what the profile and avatar requests wrote.
TEST_P(CloudAccountPasswordLoginTest, CredentialsBecomeARecordedLoginWithProfileAndAvatar)
{
    const PasswordLoginCase &c = GetParam();
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    platform::UserDefaults &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    // A value left from earlier, which the login has to set back to 0.
    group.setObjectForKey(1, ZVCloudAccountManager::kSyncStateKey);
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());

    // Taken in seconds before the login, to bracket the expiry, which must be 2592000 seconds (30
    // days) after some moment during the login. With a start at 1000.0 and the check at 1002.5, it
    // has to lie between 2593000 and 2593002.5.
    const double before = double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
    const CloudAccountHarness::Outcome login = h.passwordLogin(c.userName, ZVFakeCloudDemoAccount::kPassword, c.phone);
    // The end callback must not run before the login call has returned, so callers can finish
    // their own setup first.
    EXPECT_FALSE(login.calledInsideTheCall);
    EXPECT_EQ(login.calls, 1);
    EXPECT_EQ(login.result, (QVariantMap{{QStringLiteral("success"), 1}}));
    ASSERT_TRUE(h.waitForEvent(ZVFetchUserInfoSuccess));
    EXPECT_EQ(h.events(), (QStringList{ZVLoginSuccess, QStringLiteral("end"), ZVFetchUserInfoSuccess}));

    // The ticket request named the account in the field of its kind.
    const QList<ZVFakeCloudServer::LoggedRequest> log = h.server().requestLog();
    const auto ticketRequest = std::find_if(log.cbegin(), log.cend(),
                                            [](const auto &r) { return r.path == QLatin1String("/v2/oauth/ticket/"); });
    ASSERT_NE(ticketRequest, log.cend());
    const QVariantMap body = QJsonDocument::fromJson(ticketRequest->body).toVariant().toMap();
    EXPECT_EQ(body.value(QString::fromLatin1(c.accountField)).toString(), c.userName);
    // Without a captcha the key is left out altogether, not sent empty.
    EXPECT_FALSE(body.contains(QStringLiteral("captcha")));

    // Settings of the login.
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());
    EXPECT_EQ(ZVCloudAccountManager::currentUserID(), kUid);
    EXPECT_EQ(group.objectForKey(ZVCloudAccountManager::kSyncStateKey).toInt(), 0);
    EXPECT_FALSE(ZVNetworkUtil::fetchUserDefaultsAccessToken().value_or(QString()).isEmpty());
    const double expiry = platform::UserDefaults::standard().doubleForKey(ZVCloudAccountManager::kTokenExpiresInKey);
    EXPECT_GE(expiry, before + 2592000);
    EXPECT_LE(expiry, double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0 + 2592000);

    // The row: what the user typed, then the profile.
    EXPECT_TRUE(QFileInfo(CloudAccountHarness::userDir(kUid) + QStringLiteral("/100001.db")).isFile());
    const auto rows = CloudAccountHarness::storedRows(kUid);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->accountID(), kUid);
    // The account name stays as typed, in the phone case with the country code, while the cell
    // phone below comes from the profile without it.
    EXPECT_EQ(rows[0]->accountName(), c.userName);
    EXPECT_EQ(rows[0]->nickName(), ZVFakeCloudDemoAccount::kNickName);
    EXPECT_EQ(rows[0]->email(), ZVFakeCloudDemoAccount::kMail);
    EXPECT_EQ(rows[0]->cellPhone(), ZVFakeCloudDemoAccount::kCellPhone);
    EXPECT_EQ(rows[0]->avatarKey(), ZVFakeCloudDemoAccount::kAvatarKey);
    ZVAccountModelPtr current = ZVCloudAccountManager::shareInstance()->currentAccountModel();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->avatarURL(), rows[0]->avatarURL());

    // The avatar: fetched once into the user's folder, then answered from it.
    for (int round = 0; round < 2; ++round) {
        QImage avatar;
        int answers = 0;
        // The callback captures this round's variables by reference, so the wait below has to see
        // the answer before they go out of scope.
        QObject context;
        ZVCloudAccountManager::shareInstance()->requestUserAvatarWithURLKeyCompleTBlk(
            current->avatarURL(), current->avatarKey(), {&context, [&](const QImage &image) {
                                                             avatar = image;
                                                             ++answers;
                                                         }});
        ASSERT_TRUE(testsupport::waitFor([&] { return answers > 0; }, 10000)) << "round " << round;
        EXPECT_EQ(avatar.size(), QSize(64, 64));
    }
    EXPECT_EQ(testsupport::readFile(CloudAccountHarness::userDir(kUid) + QStringLiteral("/demo")),
              ZVFakeCloudDemoAccount::avatarPNG());
    // Two rounds were answered but the server saw one request, so the second image came from the
    // user's folder.
    EXPECT_EQ(h.requestCount(QStringLiteral("/avatar/demo.png")), 1);

    // Nothing secret in any file but the settings that keep the token.
    QList<QByteArray> secrets{ZVFakeCloudDemoAccount::kPassword.toUtf8()};
    // Collects the ticket and secret values that really travelled in request headers, since the
    // fake cloud issues them during the run.
    for (const ZVFakeCloudServer::LoggedRequest &request : h.server().requestLog()) {
        for (const QByteArray &field : {QByteArray("Ticket"), QByteArray("Secret")}) {
            if (request.hasHeader(field))
                secrets.append(request.header(field));
        }
    }
    const QString token = ZVNetworkUtil::fetchUserDefaultsAccessToken().value_or(QString());
    // The token is searched for in its base64 form too, because an encoded copy would give it away
    // just as well.
    secrets << token.toUtf8() << token.toUtf8().toBase64();
    // The password, the token and its base64 form make three, so at least two header values must
    // have been found. Otherwise the search below would pass without having looked for them.
    ASSERT_GE(secrets.size(), 5);
    const QString settings = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().filePath();
    bool sawLog = false;
    QDirIterator files(testsupport::homeDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path == settings)
            continue;
        // Remembers that a log was among the files read; without one, the search would prove
        // nothing about logging.
        sawLog = sawLog || path.endsWith(QStringLiteral(".log"));
        const QByteArray content = testsupport::readFile(path);
        for (const QByteArray &secret : secrets)
            EXPECT_FALSE(content.contains(secret)) << qPrintable(path) << " holds " << secret.constData();
    }
    EXPECT_TRUE(sawLog);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, CloudAccountPasswordLoginTest,
    ::testing::Values(PasswordLoginCase{"PhoneNumberWithCountryCode",
                                        ZVFakeCloudDemoAccount::kCountryCode + ZVFakeCloudDemoAccount::kCellPhone, true,
                                        "cellphone"},
                      PasswordLoginCase{"MailAddress", ZVFakeCloudDemoAccount::kMail, false, "email"}),
    testsupport::CaseName());

// Only the request matters here, so the login's result is not looked at. The ticket request is the
// first one of a login, hence log.first().
TEST(CloudAccountLoginTest, CaptchaTravelsWithTheTicketRequestWhenGiven)
{
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    h.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false, QStringLiteral("x7k2"));
    const QList<ZVFakeCloudServer::LoggedRequest> log = h.server().requestLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(log.first().body).toVariant().toMap().value(QStringLiteral("captcha")),
              QVariant(QStringLiteral("x7k2")));
}

// The empty user name passed in must end up as a null account name, while the profile still fills
// in the nickname.
TEST(CloudAccountLoginTest, WebProviderTicketRecordsARowWithoutAccountName)
{
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    const auto [ticket, secret] = h.wechatTicket();
    ASSERT_FALSE(ticket.isEmpty());

    const CloudAccountHarness::Outcome login = h.ticketLogin(ticket, secret, QString(), true);
    EXPECT_EQ(login.calls, 1);
    EXPECT_EQ(login.result, (QVariantMap{{QStringLiteral("success"), 1}}));
    ASSERT_TRUE(h.waitForEvent(ZVFetchUserInfoSuccess));
    EXPECT_EQ(h.events(), (QStringList{ZVLoginSuccess, QStringLiteral("end"), ZVFetchUserInfoSuccess}));
    const auto rows = CloudAccountHarness::storedRows(kUid);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->accountID(), kUid);
    EXPECT_TRUE(rows[0]->accountName().isNull()) << qPrintable(rows[0]->accountName());
    EXPECT_EQ(rows[0]->nickName(), ZVFakeCloudDemoAccount::kNickName);
}

// The second login happens without a logout in between, so it meets the row of the first. There
// must still be one row, with the mail address gone from its account name. Comparing with
// QString() accepts a null and an empty name alike.
TEST(CloudAccountLoginTest, WebProviderLoginOverAPasswordLoginClearsTheAccountName)
{
    CloudAccountHarness h;
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    ASSERT_EQ(h.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false).result,
              (QVariantMap{{QStringLiteral("success"), 1}}));
    const auto [ticket, secret] = h.wechatTicket();
    ASSERT_EQ(h.ticketLogin(ticket, secret, QString(), true).result, (QVariantMap{{QStringLiteral("success"), 1}}));
    const auto rows = CloudAccountHarness::storedRows(kUid);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->accountName(), QString());
}

} // namespace
