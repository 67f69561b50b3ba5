// A whole login against the fake cloud's demo account, as the account
// manager will make it: password ticket, ticket exchange, tokens stored,
// profile and picture fetched. Afterwards no token, ticket, secret or
// password is found in any file of the test's home but the app-group
// settings, which hold the tokens as they must.
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "FakeCloud.h"
#include "Utils/ZVLogger.h"
#include "cloudserver/ZVFakeCloudDemoAccount.h"
#include "network/ZVFetchAvatarRequest.h"
#include "network/ZVFetchTicketRequest.h"
#include "network/ZVFetchUserInfoRequest.h"
#include "network/ZVGetTokenWithTicket.h"
#include "network/ZVNetworkUtil.h"
#include "network/ZVRefreshTokenRequest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using networktest::FakeCloud;

class DemoAccountLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cloud.started()) << qPrintable(m_cloud.error());
        ZVFakeCloudDemoAccount::installOn(m_cloud.server());
        ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("network.log"),
                                          QDir(testsupport::homeDir()).filePath(QStringLiteral("logs")));
    }
    void TearDown() override { ZVLogger::setFilenameAtFolderPath(QString(), QString()); }

    std::optional<QVariantMap> exchangeTicket(const QString &ticket, const QString &secret)
    {
        std::optional<QVariantMap> info;
        bool answered = false;
        QObject context;
        ZVGetTokenWithTicket exchange(ticket, secret);
        exchange.getRedirectInfoWithBlock({&context, [&](const std::optional<QVariantMap> &answer) {
                                               info = answer;
                                               answered = true;
                                           }});
        EXPECT_TRUE(testsupport::waitFor([&] { return answered; }, 10000));
        return info;
    }

    FakeCloud m_cloud;
};

TEST_F(DemoAccountLoginTest, PasswordLoginYieldsTokenProfileAndPictureAndLeaksNothing)
{
    const auto ticketRequest =
        ZVFetchTicketRequest::initWithMailAndPassword(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword);
    const FakeCloud::Outcome ticket = m_cloud.send(*ticketRequest);
    ASSERT_TRUE(ticket.succeeded) << qPrintable(ticket.error.description());
    EXPECT_EQ(ZVNetworkUtil::accountErrorStatus(ticket.response), std::nullopt);
    const QVariantMap data = ticket.response.toMap().value(QStringLiteral("data")).toMap();
    const QString ticketText = data.value(QStringLiteral("ticket")).toString();
    const QString secretText = data.value(QStringLiteral("secret")).toString();

    const std::optional<QVariantMap> token = exchangeTicket(ticketText, secretText);
    ASSERT_TRUE(token.has_value());
    const QString accessToken = token->value(QStringLiteral("access_token")).toString();
    EXPECT_FALSE(accessToken.isEmpty());
    EXPECT_EQ(token->value(QStringLiteral("uid")).toString(), ZVFakeCloudDemoAccount::kUid);
    ZVNetworkUtil::saveUserDefaultsAccessToken(accessToken);
    ZVNetworkUtil::saveUserDefaultsRefreshToken(QStringLiteral("refresh-that-must-not-leak"));

    const FakeCloud::Outcome profile = m_cloud.send(ZVFetchUserInfoRequest(accessToken));
    ASSERT_TRUE(profile.succeeded) << qPrintable(profile.error.description());
    EXPECT_EQ(profile.response.toMap().value(QStringLiteral("nick_name")).toString(),
              ZVFakeCloudDemoAccount::kNickName);
    const FakeCloud::Outcome picture =
        m_cloud.send(ZVFetchAvatarRequest(profile.response.toMap().value(QStringLiteral("avatar_url")).toString()));
    ASSERT_TRUE(picture.succeeded) << qPrintable(picture.error.description());
    EXPECT_FALSE(QImage::fromData(picture.response.toByteArray()).isNull());
    EXPECT_TRUE(m_cloud.send(ZVRefreshTokenRequest()).succeeded);

    // A ticket is good for one exchange only.
    EXPECT_EQ(exchangeTicket(ticketText, secretText), std::nullopt);

    const QString settings = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().filePath();
    const QList<QByteArray> secrets{accessToken.toUtf8(),
                                    accessToken.toUtf8().toBase64(),
                                    ticketText.toUtf8(),
                                    secretText.toUtf8(),
                                    ZVFakeCloudDemoAccount::kPassword.toUtf8(),
                                    QByteArray("refresh-that-must-not-leak")};
    int filesRead = 0;
    bool sawLog = false;
    QDirIterator files(testsupport::homeDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path == settings)
            continue;
        sawLog = sawLog || path.contains(QStringLiteral(".log"));
        const QByteArray content = testsupport::readFile(path);
        ++filesRead;
        for (const QByteArray &secret : secrets)
            EXPECT_FALSE(content.contains(secret)) << qPrintable(path) << " holds " << secret.constData();
    }
    EXPECT_GT(filesRead, 0);
    EXPECT_TRUE(sawLog) << "the requests were expected to write the log";
}

TEST_F(DemoAccountLoginTest, WrongPasswordIsAServiceErrorNotATicket)
{
    const auto request =
        ZVFetchTicketRequest::initWithCellPhoneAndPassword(ZVFakeCloudDemoAccount::kCellPhone, QStringLiteral("nope"));
    const FakeCloud::Outcome outcome = m_cloud.send(*request);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(ZVNetworkUtil::accountErrorStatus(outcome.response), QStringLiteral("1101"));
}

} // namespace
