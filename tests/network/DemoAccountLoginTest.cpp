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
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using networktest::FakeCloud;

// Each test gets its own FakeCloud, since GoogleTest builds a new fixture object for every test.
// SetUp installs the demo account on that cloud and sends the log into the test's home, the folder
// the leak scan later walks.
class DemoAccountLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once and GoogleTest then skips the test body, so
        // the demo account is not installed on a server that did not start.
        ASSERT_TRUE(m_cloud.started()) << qPrintable(m_cloud.error());
        ZVFakeCloudDemoAccount::installOn(m_cloud.server());
        // The level is set to DEBUG so that the leak scan has detailed request logging to search,
        // not just warnings.
        ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("network.log"),
                                          QDir(testsupport::homeDir()).filePath(QStringLiteral("logs")));
    }
    // Replaces the name and folder given in SetUp, so the logger is not left pointing into this
    // test's home.
    void TearDown() override { ZVLogger::setFilenameAtFolderPath(QString(), QString()); }

    // Turns the callback interface into a plain call by waiting up to ten seconds for the answer.
    // A refused ticket and a missing answer both return nullopt, but the missing answer also
    // records a test failure.
    std::optional<QVariantMap> exchangeTicket(const QString &ticket, const QString &secret)
    {
        std::optional<QVariantMap> info;
        // Kept apart from info because nullopt is itself a valid answer, the one a used ticket
        // gets.
        bool answered = false;
        // The lambda writes to info and answered by reference. The context and the exchange are
        // declared after them, and so are destroyed before them.
        QObject context;
        ZVGetTokenWithTicket exchange(ticket, secret);
        exchange.getRedirectInfoWithBlock({&context, [&](const std::optional<QVariantMap> &answer) {
                                               info = answer;
                                               answered = true;
                                           }});
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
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
    // A request that succeeded is not yet a login: refusals also arrive as successful answers with
    // a number in the body, so both checks are needed.
    EXPECT_EQ(ZVNetworkUtil::accountErrorStatus(ticket.response), std::nullopt);
    const QVariantMap data = ticket.response.toMap().value(QStringLiteral("data")).toMap();
    const QString ticketText = data.value(QStringLiteral("ticket")).toString();
    const QString secretText = data.value(QStringLiteral("secret")).toString();

    const std::optional<QVariantMap> token = exchangeTicket(ticketText, secretText);
    // Must be fatal, as the lines below dereference the optional.
    ASSERT_TRUE(token.has_value());
    const QString accessToken = token->value(QStringLiteral("access_token")).toString();
    EXPECT_FALSE(accessToken.isEmpty());
    EXPECT_EQ(token->value(QStringLiteral("uid")).toString(), ZVFakeCloudDemoAccount::kUid);
    // Both tokens are stored before the scan so that it has something to find. The refresh token
    // is a fixed text, which lets the scan search for exactly those bytes.
    ZVNetworkUtil::saveUserDefaultsAccessToken(accessToken);
    ZVNetworkUtil::saveUserDefaultsRefreshToken(QStringLiteral("refresh-that-must-not-leak"));

    const FakeCloud::Outcome profile = m_cloud.send(ZVFetchUserInfoRequest(accessToken));
    ASSERT_TRUE(profile.succeeded) << qPrintable(profile.error.description());
    EXPECT_EQ(profile.response.toMap().value(QStringLiteral("nick_name")).toString(),
              ZVFakeCloudDemoAccount::kNickName);
    // The picture's address is taken from the profile just fetched, so this step also proves that
    // the address in the profile can be served.
    const FakeCloud::Outcome picture =
        m_cloud.send(ZVFetchAvatarRequest(profile.response.toMap().value(QStringLiteral("avatar_url")).toString()));
    ASSERT_TRUE(picture.succeeded) << qPrintable(picture.error.description());
    // Decoding the bytes shows that the answer is a real image and not merely a non-empty body.
    EXPECT_FALSE(QImage::fromData(picture.response.toByteArray()).isNull());
    EXPECT_TRUE(m_cloud.send(ZVRefreshTokenRequest()).succeeded);

    // A ticket is good for one exchange only.
    EXPECT_EQ(exchangeTicket(ticketText, secretText), std::nullopt);

    // The one file exempt from the scan. It is recognised by comparing path text, so this path
    // must be spelled as the directory iterator spells it.
    const QString settings = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().filePath();
    // The access token is listed in Base64 as well, so that an encoded copy is caught too. An
    // empty ticket or secret would count as contained in every file, and so fail the scan instead
    // of weakening it.
    const QList<QByteArray> secrets{accessToken.toUtf8(),
                                    accessToken.toUtf8().toBase64(),
                                    ticketText.toUtf8(),
                                    secretText.toUtf8(),
                                    ZVFakeCloudDemoAccount::kPassword.toUtf8(),
                                    QByteArray("refresh-that-must-not-leak")};
    // These two guard against an empty scan: with no files, or no log among them, the loop would
    // find no leak and prove nothing.
    int filesRead = 0;
    bool sawLog = false;
    // Hidden entries are left out by default, and settings often live in dot folders, so they are
    // asked for explicitly.
    QDirIterator files(testsupport::homeDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path == settings)
            continue;
        // Matches anywhere in the path, so a name such as network.log.1 would count as well.
        sawLog = sawLog || path.contains(QStringLiteral(".log"));
        const QByteArray content = testsupport::readFile(path);
        ++filesRead;
        for (const QByteArray &secret : secrets)
            EXPECT_FALSE(content.contains(secret)) << qPrintable(path) << " holds " << secret.constData();
    }
    EXPECT_GT(filesRead, 0);
    EXPECT_TRUE(sawLog) << "the requests were expected to write the log";
}

// Each refusal carries the service's own number, the one the login sheet
// turns into its hint or alert.
struct RefusalCase
{
    const char *name;
    // Chooses the request: true signs in by cell phone number, false by mail address, and account
    // must hold the matching kind.
    bool phone;
    QString account;
    QString password;
    QString expected;
};

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class DemoAccountRefusalTest : public DemoAccountLoginTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(DemoAccountRefusalTest, RefusalCarriesTheServiceNumberAndNoTicket)
{
    const RefusalCase &c = GetParam();
    const auto request = c.phone ? ZVFetchTicketRequest::initWithCellPhoneAndPassword(c.account, c.password)
                                 : ZVFetchTicketRequest::initWithMailAndPassword(c.account, c.password);
    const FakeCloud::Outcome outcome = m_cloud.send(*request);
    ASSERT_TRUE(outcome.succeeded);
    // An answer without a number gives nullopt, which equals no expected text, so an accepted
    // login fails here.
    EXPECT_EQ(ZVNetworkUtil::accountErrorStatus(outcome.response), c.expected);
    EXPECT_FALSE(outcome.response.toMap().value(QStringLiteral("data")).toMap().contains(QStringLiteral("ticket")));
}

// The prefixed phone number expects 1107 and not 1205, so it must be recognised as a known
// account. Unknown accounts are refused even with the demo password, with 1205 by phone and 1208
// by mail.
INSTANTIATE_TEST_SUITE_P(
    Accounts, DemoAccountRefusalTest,
    ::testing::Values(RefusalCase{"WrongPasswordByPhone", true, ZVFakeCloudDemoAccount::kCellPhone,
                                  QStringLiteral("nope"), QStringLiteral("1107")},
                      RefusalCase{"WrongPasswordByPhoneWithPrefix", true, QStringLiteral("+86 13800000000"),
                                  QStringLiteral("nope"), QStringLiteral("1107")},
                      RefusalCase{"WrongPasswordByMail", false, ZVFakeCloudDemoAccount::kMail, QStringLiteral("nope"),
                                  QStringLiteral("1107")},
                      RefusalCase{"UnknownPhone", true, QStringLiteral("+86 13912345678"),
                                  ZVFakeCloudDemoAccount::kPassword, QStringLiteral("1205")},
                      RefusalCase{"UnknownMail", false, QStringLiteral("someone@example.com"),
                                  ZVFakeCloudDemoAccount::kPassword, QStringLiteral("1208")},
                      RefusalCase{"MaintenanceByMail", false, ZVFakeCloudDemoAccount::kMaintenanceMail,
                                  ZVFakeCloudDemoAccount::kPassword, QStringLiteral("901")},
                      RefusalCase{"MaintenanceByPhone", true, QStringLiteral("+86 13800000901"), QStringLiteral("any"),
                                  QStringLiteral("901")}),
    testsupport::CaseName());

// The order of attempts matters, as each one depends on the failures and successes the cloud has
// counted before it.
TEST_F(DemoAccountLoginTest, WrongPasswordsInARowMakeTheAccountAskForTheCaptchaUntilALoginSucceeds)
{
    // Builds a new request each time, so a captcha set for one attempt does not carry over to the
    // next.
    auto attempt = [&](const QString &password, const QString &captcha = QString()) {
        auto request = ZVFetchTicketRequest::initWithMailAndPassword(ZVFakeCloudDemoAccount::kMail, password);
        if (!captcha.isEmpty())
            request->setCaptcha(captcha);
        return m_cloud.send(*request).response.toMap();
    };
    // An answer without an error number becomes "none", so accepted and refused attempts compare
    // as plain text.
    auto number = [](const QVariantMap &response) {
        return ZVNetworkUtil::accountErrorStatus(response).value_or(QStringLiteral("none"));
    };
    // The last failure of the run still answers 1107; only the attempt after it is asked for the
    // captcha.
    for (int i = 0; i < ZVFakeCloudDemoAccount::kFailuresBeforeCaptcha; ++i)
        EXPECT_EQ(number(attempt(QStringLiteral("nope"))), QStringLiteral("1107")) << i;

    // Even the right password now needs the captcha, whose picture is served.
    const QVariantMap asked = attempt(ZVFakeCloudDemoAccount::kPassword);
    EXPECT_EQ(number(asked), QStringLiteral("1502"));
    const QUrl captchaURL(asked.value(QStringLiteral("data")).toMap().value(QStringLiteral("captcha")).toString());
    ASSERT_EQ(captchaURL.scheme(), QStringLiteral("https"));
    // The authority includes the port, so this checks the full address of the fake static host.
    EXPECT_EQ(captchaURL.authority(), m_cloud.server().hostName(QStringLiteral("static")));
    const FakeCloud::Outcome picture = m_cloud.send(ZVFetchAvatarRequest(captchaURL.toString()));
    ASSERT_TRUE(picture.succeeded) << qPrintable(picture.error.description());
    EXPECT_FALSE(QImage::fromData(picture.response.toByteArray()).isNull());

    // The password is right in both attempts, so 1301 and 1302 concern the captcha alone. The next
    // attempt reverses this: a right captcha with a wrong password gives 1107, and the one after
    // it still gets 1502, so solving the captcha does not lift the demand without a login.
    EXPECT_EQ(number(attempt(ZVFakeCloudDemoAccount::kPassword, QStringLiteral("42x"))), QStringLiteral("1301"));
    EXPECT_EQ(number(attempt(ZVFakeCloudDemoAccount::kPassword, QStringLiteral("1111"))), QStringLiteral("1302"));
    EXPECT_EQ(number(attempt(QStringLiteral("nope"), ZVFakeCloudDemoAccount::kCaptcha)), QStringLiteral("1107"));
    EXPECT_EQ(number(attempt(QStringLiteral("nope"))), QStringLiteral("1502"));
    const QVariantMap ticket = attempt(ZVFakeCloudDemoAccount::kPassword, ZVFakeCloudDemoAccount::kCaptcha);
    EXPECT_FALSE(ticket.value(QStringLiteral("data")).toMap().value(QStringLiteral("ticket")).toString().isEmpty());

    // A login that succeeded starts the count again.
    EXPECT_EQ(number(attempt(QStringLiteral("nope"))), QStringLiteral("1107"));
    // One failure has been counted since the login, so no captcha is asked for as long as the
    // limit is above one.
    EXPECT_EQ(number(attempt(ZVFakeCloudDemoAccount::kPassword)), QStringLiteral("none"));
}

} // namespace
