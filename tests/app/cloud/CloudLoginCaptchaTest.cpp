// The captcha round of the login sheet against the fake cloud: the first
// request for a captcha fetches the picture (with the "Device-Id" header, on
// https only), grows the sheet by 55 points and shows the row; later answers
// mark the captcha input, refresh the picture, and a captcha typed is sent.
// A first fetch that failed is retried by the next request for a captcha.
#include "CloudLoginTestSheet.h"

#include "network/ZVNetworkUtil.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QHttpServer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Answer = ZVFakeCloudServer::Answer;
using cloudtest::LoginSheet;
using testsupport::waitFor;

const QString kCaptchaPath = QStringLiteral("/captcha.png");

Answer askForCaptcha(const QString &url, int number = 1502)
{
    QVariantMap answer{{QStringLiteral("errno"), number}};
    if (!url.isNull())
        answer.insert(QStringLiteral("data"), QVariantMap{{QStringLiteral("captcha"), url}});
    return Answer::json(answer);
}

class CloudLoginCaptchaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s.harness().started()) << qPrintable(s.harness().error());
        s.server().setHandler(kCaptchaPath, [this](const ZVFakeCloudServer::LoggedRequest &) {
            return captchaAvailable ? Answer{200, "image/png", cloudtest::captchaPNG(), {}, false}
                                    : Answer::json(QVariantMap{{QStringLiteral("errno"), 404}}, 404);
        });
        captchaURL = s.url(QStringLiteral("static"), kCaptchaPath);
        s.type(s.view().phoneTF(), QStringLiteral("13912345678"));
        s.type(s.view().passwordTF(), QStringLiteral("secret-1"));
    }
    int captchaFetches() { return s.requests(kCaptchaPath); }

    LoginSheet s;
    QString captchaURL;
    bool captchaAvailable = true;
};

TEST_F(CloudLoginCaptchaTest, FirstRequestShowsThePictureAndGrowsTheSheetWithoutAlert)
{
    const int heightBefore = s.controller().loginWindow()->height();
    s.answerTicket(askForCaptcha(captchaURL));
    ASSERT_TRUE(s.clickLoginAndWait());
    ASSERT_TRUE(waitFor([&] { return s.view().showCaptcha(); }));

    EXPECT_EQ(s.controller().captchaURL(), captchaURL);
    EXPECT_EQ(s.controller().loginWindow()->height(), heightBefore + 55);
    EXPECT_EQ(s.view().height(), 595);
    EXPECT_FALSE(s.view().captchaTF()->isHidden());
    EXPECT_FALSE(s.view().captchaBtn()->isHidden());
    EXPECT_EQ(s.view().captchaBtn()->image().size(), QSize(82, 30));
    EXPECT_TRUE(s.prompter().askedAlerts().isEmpty());
    EXPECT_FALSE(s.view().captchaTF()->redBorder());

    // The picture came on the sheet's own session, with the device's identifier.
    for (const auto &request : s.server().requestLog()) {
        if (request.path == kCaptchaPath) {
            EXPECT_EQ(request.header("Device-Id"), ZVNetworkUtil::getDeviceID().toUtf8());
        }
    }
    EXPECT_EQ(captchaFetches(), 1);
}

TEST_F(CloudLoginCaptchaTest, SecondRequestMarksTheCaptchaInputAndTheTypedCaptchaIsSent)
{
    s.answerTicket(askForCaptcha(captchaURL));
    ASSERT_TRUE(s.clickLoginAndWait());
    ASSERT_TRUE(waitFor([&] { return s.view().showCaptcha(); }));

    ASSERT_TRUE(s.clickLoginAndWait());
    EXPECT_TRUE(s.view().captchaTF()->redBorder());
    EXPECT_EQ(s.view().captchaTF()->error(), platform::L(QStringLiteral("Preference.Cloud.VKHint.PlsInputCaptcha")));
    EXPECT_EQ(captchaFetches(), 1) << "a known captcha is not fetched again";
    EXPECT_EQ(s.controller().loginWindow()->height(), 595) << "the sheet grows once";

    // Return in the captcha input with text clicks the login button, and the captcha goes along.
    s.answerTicket(Answer::json(QVariantMap{{QStringLiteral("errno"), 1302}}));
    s.type(s.view().captchaTF(), QStringLiteral("x7k2"));
    EXPECT_FALSE(s.view().captchaTF()->redBorder()) << "typing clears the mark";
    s.server().clearRequestLog();
    QTest::keyClick(s.view().captchaTF()->field1(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return s.view().captchaTF()->redBorder(); }, 15000));
    EXPECT_EQ(s.view().captchaTF()->error(), platform::L(QStringLiteral("Preference.Cloud.VKHint.InvalidCaptcha")));
    int sent = 0;
    for (const auto &request : s.server().requestLog()) {
        if (request.path != QLatin1String("/v2/oauth/ticket/"))
            continue;
        ++sent;
        EXPECT_EQ(QJsonDocument::fromJson(request.body).toVariant().toMap().value(QStringLiteral("captcha")).toString(),
                  QStringLiteral("x7k2"));
    }
    EXPECT_EQ(sent, 1);
}

TEST_F(CloudLoginCaptchaTest, ExpiredCaptchaRefreshesThePictureAndMarksTheInput)
{
    s.answerTicket(askForCaptcha(captchaURL));
    ASSERT_TRUE(s.clickLoginAndWait());
    ASSERT_TRUE(waitFor([&] { return s.view().showCaptcha(); }));

    s.answerTicket(Answer::json(QVariantMap{{QStringLiteral("errno"), 1303}}));
    ASSERT_TRUE(s.clickLoginAndWait());
    EXPECT_EQ(s.view().captchaTF()->error(), platform::L(QStringLiteral("Preference.Cloud.VKHint.RefreshCaptcha")));
    ASSERT_TRUE(waitFor([&] { return captchaFetches() == 2; }));

    // A refresh that fails leaves the button without a picture.
    captchaAvailable = false;
    s.view().captchaBtn()->click();
    ASSERT_TRUE(waitFor([&] { return s.view().captchaBtn()->image().isNull(); }));
    EXPECT_EQ(captchaFetches(), 3);
    EXPECT_EQ(s.controller().loginWindow()->height(), 595);
}

TEST_F(CloudLoginCaptchaTest, FailedFirstFetchIsRetriedByTheNextRequestInsteadOfMarkingAHiddenInput)
{
    captchaAvailable = false;
    s.answerTicket(askForCaptcha(captchaURL));
    ASSERT_TRUE(s.clickLoginAndWait());
    ASSERT_TRUE(waitFor([&] { return captchaFetches() == 1; }));
    // The failed fetch has been handled once the next answer is: the row stays hidden.
    captchaAvailable = true;
    s.answerTicket(askForCaptcha(QString()));
    ASSERT_TRUE(s.clickLoginAndWait());
    ASSERT_TRUE(waitFor([&] { return s.view().showCaptcha(); }));
    EXPECT_EQ(captchaFetches(), 2);
    EXPECT_FALSE(s.view().captchaTF()->redBorder()) << "nothing was marked while the row was hidden";
    EXPECT_EQ(s.controller().loginWindow()->height(), 595);
}

TEST_F(CloudLoginCaptchaTest, PlainHttpCaptchaAddressIsNeverFetched)
{
    QHttpServer plain;
    int fetched = 0;
    plain.route(kCaptchaPath, [&fetched] {
        ++fetched;
        return QHttpServerResponse("image/png", cloudtest::captchaPNG());
    });
    const quint16 port = plain.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    s.answerTicket(askForCaptcha(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(kCaptchaPath)));
    ASSERT_TRUE(s.clickLoginAndWait());
    // The refusal happens before any connection: nothing is pending.
    EXPECT_EQ(fetched, 0);
    EXPECT_FALSE(s.view().showCaptcha());
    EXPECT_EQ(s.controller().loginWindow()->height(), 540);
}

} // namespace
