// Every request of the catalogue sent through the shared agent to the fake
// cloud over TLS: the log shows the method, host, path, encoding, fields and
// header family that each request is defined with.
#include "FakeCloud.h"
#include "UsageStatistics/SystemProfile+MacAddress.h"
#include "UsageStatistics/SystemProfile.h"
#include "network/ZVCheckPasswordRequest.h"
#include "network/ZVClearCloudDataRequest.h"
#include "network/ZVFetchAvatarRequest.h"
#include "network/ZVFetchTicketRequest.h"
#include "network/ZVFetchUserInfoRequest.h"
#include "network/ZVFirstLoginCheckRequest.h"
#include "network/ZVFlySoundRquest.h"
#include "network/ZVGetVerifyCode.h"
#include "network/ZVLoginRequest.h"
#include "network/ZVNetworkConfig.h"
#include "network/ZVNetworkUtil.h"
#include "network/ZVRefreshTokenRequest.h"
#include "network/ZVRegisterCheckMail.h"
#include "network/ZVRegisterCheckPhone.h"
#include "network/ZVRegisterDeviceRequest.h"
#include "network/ZVRegisterPushRequest.h"
#include "network/ZVRegisterRequest.h"
#include "network/ZVThirdOAuthRequest.h"
#include "network/ZVVKCheckEMKRequest.h"
#include "network/ZVVKDeleteAllItemsRequest.h"
#include "network/ZVVKDestoryCloudRequest.h"
#include "network/ZVVKFetchEMKRequest.h"
#include "network/ZVVKFetchItemRequest.h"
#include "network/ZVVKPostItemRequest.h"
#include "network/ZVVKUpdateEMKRequest.h"
#include "platform/SystemInfo.h"
#include "support/CaseName.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using networktest::FakeCloud;
using Logged = ZVFakeCloudServer::LoggedRequest;

// Where a request carries its fields: nowhere, in the URL's query, in a form body or in a JSON
// body. fieldsOf() picks the decoder by it, and the test derives the checks on query, body and
// content type from it.
enum class Encoding { None, Query, Form, JSON };
// The set of header fields a request must carry, as checked by expectFamily(). SyncWithDateGiven
// is the sync set for requests whose caller supplies the Date and a further field.
enum class Family { OAuth, Account, Sync, SyncWithDateGiven, Speech };

// Turns up in the sync paths as "/v2/u42/...", which shows that the constructor's user id reaches
// the URL.
const QString kUid = QStringLiteral("u42");
const QString kStoredToken = QStringLiteral("stored-access-token");
// A made-up key of the test. SetUp() installs it as an override, and expectFamily() uses the same
// value to recompute the checksum.
const QString kSpeechKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// One row of the catalogue: how to build a request, and what the server must have seen after it
// was sent.
struct CatalogueCase
{
    const char *name;
    // A factory and not a finished request, because gtest creates the parameter values before any
    // fixture exists. A request built that early could see neither the server's port nor the
    // tokens that SetUp() stores.
    std::function<std::unique_ptr<ZVBaseRequest>(FakeCloud &)> make;
    QByteArray method;
    // The fake server's label, such as "api", not a network name; the test turns it into address
    // and port through hostName().
    QString host;
    QString path;
    Encoding encoding;
    // Also a function, so that values read from the machine, like its model or host name, are
    // fetched while the test runs.
    std::function<QVariantMap()> fields;
    Family family;
};

// Returns the output of "uname -sr" as printed, with its line break, because the push registration
// is expected to send it in just that form. If the program cannot be started the result is empty.
QString unamePrinted()
{
    QProcess uname;
    uname.start(QStringLiteral("uname"), {QStringLiteral("-sr")});
    uname.waitForFinished();
    return QString::fromUtf8(uname.readAllStandardOutput());
}

// Brings the three encodings into one form, a map of names to decoded values, so that a single
// comparison serves the whole catalogue.
QVariantMap fieldsOf(const Logged &request, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Query:
        return Logged::formFields(request.query);
    case Encoding::Form:
        return Logged::formFields(request.body);
    case Encoding::JSON:
        // A body that is no JSON object ends up as an empty map, which then differs from any
        // expected fields.
        return QJsonDocument::fromJson(request.body).toVariant().toMap();
    case Encoding::None:
        break;
    }
    return {};
}

// Covers the requests that can be built from fixed constructor arguments. Those that need the
// running server, a static factory function or a later setter write their own lambda instead.
template <class Request, class... Args>
std::function<std::unique_ptr<ZVBaseRequest>(FakeCloud &)> make(Args... args)
{
    // The arguments are captured by value, so the factory does not depend on the temporaries of
    // the table. The returned pointer owns the new request.
    return [args...](FakeCloud &) { return std::unique_ptr<ZVBaseRequest>(new Request(args...)); };
}

// Expected fields of requests without parameters; compared with the decoded map, it means that no
// field at all may be sent.
QVariantMap none()
{
    return {};
}

// m_cloud is built before SetUp() and destroyed after TearDown(), so the host overrides are in
// place throughout a case.
class RequestCatalogueTest : public ::testing::TestWithParam<CatalogueCase>
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so nothing is sent to the product's
        // configured hosts when the server did not start.
        ASSERT_TRUE(m_cloud.started()) << qPrintable(m_cloud.error());
        // Gives each path the same JSON answer, so the test needs no entry per request and the
        // agent reports success for the whole catalogue.
        m_cloud.server().setFallback([](const Logged &) {
            return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 0}});
        });
        // Stored for each case, also for the families that must not send a token; their checks
        // would prove nothing without one.
        ZVNetworkUtil::saveUserDefaultsAccessToken(kStoredToken);
        // The refresh request takes no arguments and has to find this value by itself.
        ZVNetworkUtil::saveUserDefaultsRefreshToken(QStringLiteral("stored-refresh"));
        ZVNetworkUtil::setDeviceUUIDOverride(QStringLiteral("00000000-0000-0000-0000-000000000000"));
        // Without the override the speech key reads as empty.
        ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kSpeechAPIKeyKey, kSpeechKey);
    }
    void TearDown() override
    {
        ZVNetworkUtil::resetDeviceUUIDOverride();
        ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kSpeechAPIKeyKey, QVariant());
    }

    FakeCloud m_cloud;
};

// Checks the headers as the server received them, which covers what the HTTP stack adds or changes
// after the request has built its fields.
void expectFamily(const Logged &request, Family family)
{
    // Compared by exact spelling with the names from headerNames(), so the case of the letters
    // matters in these lists.
    const QStringList common{QStringLiteral("device-id"), QStringLiteral("s-ver"), QStringLiteral("app-id")};
    const QStringList names = request.headerNames();
    switch (family) {
    case Family::OAuth:
        EXPECT_EQ(request.header("User-Agent"), ZVBaseRequest::userAgent().toUtf8());
        // A token is stored at this point, so its absence shows that the family leaves it out, not
        // that there was none to send.
        for (const QString &absent : common + QStringList{QStringLiteral("access-token"), QStringLiteral("date")})
            EXPECT_FALSE(names.contains(absent)) << qPrintable(absent);
        return;
    // The three families share these fields and differ in Date, Features and X-Vault, which the
    // branch below tells apart.
    case Family::Account:
    case Family::Sync:
    case Family::SyncWithDateGiven:
        EXPECT_EQ(request.header("User-Agent"), ZVBaseRequest::userAgent().toUtf8());
        EXPECT_EQ(request.header("Device-Id"), QByteArray("000002169625225"));
        EXPECT_EQ(request.header("S-Ver"), QByteArray("20140716.00"));
        EXPECT_EQ(request.header("App-Id"), QByteArray("11"));
        EXPECT_EQ(request.header("Access-Token"), kStoredToken.toUtf8());
        // Account requests carry Features and no Date; plain sync requests are the other way
        // round.
        if (family == Family::Account) {
            EXPECT_EQ(request.header("Features"), QByteArray("1"));
            EXPECT_FALSE(request.hasHeader("Date"));
        } else if (family == Family::Sync) {
            // The date comes from the running clock, so its ending is checked and not a fixed
            // value.
            EXPECT_TRUE(request.header("Date").endsWith(" GMT")) << request.header("Date").constData();
            EXPECT_FALSE(request.hasHeader("Features"));
        } else {
            // The caller's Date has to win over the generated one, and the additional X-Vault
            // field has to pass through unchanged.
            EXPECT_EQ(request.header("Date"), QByteArray("Mon, 01 Jan 2024 00:00:00 GMT"));
            EXPECT_EQ(request.header("X-Vault"), QByteArray("v1"));
        }
        return;
    case Family::Speech: {
        for (const QString &absent : common + QStringList{QStringLiteral("access-token"), QStringLiteral("date")})
            EXPECT_FALSE(names.contains(absent)) << qPrintable(absent);
        // Qt's HTTP stack always names itself; the account service's agent text stays out.
        EXPECT_NE(request.header("User-Agent"), ZVBaseRequest::userAgent().toUtf8());
        EXPECT_EQ(request.header("X-Appid"), QByteArray("b41c7a93"));
        const QByteArray param = request.header("X-Param");
        // X-Param is Base64 of a JSON object. Comparing the decoded maps keeps the test
        // independent of the order of the keys.
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromBase64(param)).toVariant().toMap(),
                  (QVariantMap{{QStringLiteral("auf"), QStringLiteral("8k")},
                               {QStringLiteral("aue"), QStringLiteral("raw")},
                               {QStringLiteral("scene"), QStringLiteral("main")}}));
        // Recomputes the checksum as the hex MD5 of key, time, X-Param and "data=" plus the Base64
        // audio, joined in this order without separators. Time and X-Param are taken from the
        // received headers, so the sum must match what was really sent. The audio enters in plain
        // Base64: its last three bytes, 73 01 FF, become "cwH/", and that slash is hashed as it
        // is, not percent-escaped.
        const QByteArray expectedSum =
            QCryptographicHash::hash(QByteArray(kSpeechKey.toUtf8() + request.header("X-CurTime") + param +
                                                "data=" + QByteArray("RIFF-audio-bytes\x01\xff").toBase64()),
                                     QCryptographicHash::Md5)
                .toHex();
        EXPECT_EQ(request.header("X-CheckSum"), expectedSum);
        // The field counts seconds since the epoch; a minute of tolerance allows for a slow run.
        EXPECT_NEAR(request.header("X-CurTime").toLongLong(), QDateTime::currentSecsSinceEpoch(), 60);
        return;
    }
    }
}

// Builds the request, sends it through the shared agent and compares the server's one log entry
// with the row: first the target, then the encoding, the fields and the headers.
TEST_P(RequestCatalogueTest, ServerSeesTheDefinedRequest)
{
    const CatalogueCase &c = GetParam();
    // Built here, after SetUp(), so the request sees the stored tokens and the overrides.
    const std::unique_ptr<ZVBaseRequest> request = c.make(m_cloud);

    const FakeCloud::Outcome outcome = m_cloud.send(*request);

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.succeeded) << qPrintable(outcome.error.description());
    // Fails unless exactly one request was logged, which also catches a repeated send.
    const Logged logged = m_cloud.onlyRequest();
    EXPECT_EQ(logged.method, c.method);
    EXPECT_EQ(logged.host, c.host);
    EXPECT_EQ(logged.hostHeader, m_cloud.server().hostName(c.host).toUtf8());
    EXPECT_EQ(logged.path, c.path);
    // For the other encodings a query would mean that fields went into the URL as well as, or
    // instead of, the body.
    if (c.encoding != Encoding::Query) {
        EXPECT_TRUE(logged.query.isEmpty()) << logged.query.constData();
    }
    if (c.encoding == Encoding::Form) {
        EXPECT_EQ(logged.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }
    if (c.encoding == Encoding::JSON) {
        EXPECT_EQ(logged.header("Content-Type"), QByteArray("application/json"));
    }
    // Holds for DELETE too: ClearCloudData is listed with the query encoding and may send no body.
    if (c.encoding == Encoding::None || c.encoding == Encoding::Query) {
        EXPECT_TRUE(logged.body.isEmpty());
    }
    // Compares whole maps, so an additional field fails just like one that was left out or has
    // another value.
    EXPECT_EQ(fieldsOf(logged, c.encoding), c.fields());
    expectFamily(logged, c.family);
}

// Used both for the URL given to the request and for the expected path, so the two cannot drift
// apart.
const QString kDemoAvatarPath = QStringLiteral("/avatar/demo.png");

INSTANTIATE_TEST_SUITE_P(
    Catalogue, RequestCatalogueTest,
    ::testing::Values(
        CatalogueCase{"Login", make<ZVLoginRequest>(QStringLiteral("me@x.com"), QStringLiteral("p+w")), "POST",
                      QStringLiteral("api"), QStringLiteral("/oauth/token"), Encoding::Form,
                      [] {
                          // In a form body a bare plus stands for a space, so "p+w" survives only
                          // if the request escapes the plus as %2B.
                          return QVariantMap{{QStringLiteral("client_id"), QStringLiteral("38516294")},
                                             {QStringLiteral("grant_type"), QStringLiteral("password")},
                                             {QStringLiteral("username"), QStringLiteral("me@x.com")},
                                             {QStringLiteral("password"), QStringLiteral("p+w")}};
                      },
                      Family::OAuth},
        CatalogueCase{"LoginWithoutUserNameLeavesItOut", make<ZVLoginRequest>(QString(), QStringLiteral("pw")),
                      "POST", QStringLiteral("api"), QStringLiteral("/oauth/token"), Encoding::Form,
                      [] {
                          // A null user name drops the field altogether; an empty "username" entry
                          // would fail the comparison.
                          return QVariantMap{{QStringLiteral("client_id"), QStringLiteral("38516294")},
                                             {QStringLiteral("grant_type"), QStringLiteral("password")},
                                             {QStringLiteral("password"), QStringLiteral("pw")}};
                      },
                      Family::OAuth},
        CatalogueCase{"RefreshToken", make<ZVRefreshTokenRequest>(), "POST", QStringLiteral("api"),
                      QStringLiteral("/oauth/token"), Encoding::Form,
                      [] {
                          // The refresh token is the one SetUp() stored, while the client id is
                          // the same constant as for a login.
                          return QVariantMap{{QStringLiteral("client_id"), QStringLiteral("38516294")},
                                             {QStringLiteral("refresh_token"), QStringLiteral("stored-refresh")},
                                             {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
                      },
                      Family::OAuth},
        CatalogueCase{"FetchUserInfo", make<ZVFetchUserInfoRequest>(QStringLiteral("tok/en+1")), "GET",
                      QStringLiteral("api"), QStringLiteral("/oauth/users/info"), Encoding::Query,
                      [] { return QVariantMap{{QStringLiteral("access_token"), QStringLiteral("tok/en+1")}}; },
                      Family::OAuth},
        CatalogueCase{"FetchUserInfoWithEmptyTokenSendsNoParameter", make<ZVFetchUserInfoRequest>(QString()), "GET",
                      QStringLiteral("api"), QStringLiteral("/oauth/users/info"), Encoding::Query, none,
                      Family::OAuth},
        CatalogueCase{"FetchAvatar",
                      [](FakeCloud &cloud) {
                          // This request takes a complete URL, not a path on a configured host.
                          // The port is known once the server runs, so the factory uses its cloud
                          // argument here.
                          return std::unique_ptr<ZVBaseRequest>(new ZVFetchAvatarRequest(
                              QStringLiteral("https://%1%2").arg(cloud.server().hostName(QStringLiteral("static")),
                                                                 kDemoAvatarPath)));
                      },
                      "GET", QStringLiteral("static"), kDemoAvatarPath, Encoding::None, none, Family::OAuth},
        CatalogueCase{"FetchTicketByPhone",
                      [](FakeCloud &) {
                          // Created by a static function and not by a constructor, so the make
                          // template does not fit.
                          return std::unique_ptr<ZVBaseRequest>(ZVFetchTicketRequest::initWithCellPhoneAndPassword(
                              QStringLiteral("13812345678"), QStringLiteral("pw")));
                      },
                      "POST", QStringLiteral("account"), QStringLiteral("/v2/oauth/ticket/"), Encoding::JSON,
                      [] {
                          // The phone variant sends "cellphone" where the mail variant sends
                          // "email"; neither may send both.
                          return QVariantMap{{QStringLiteral("cellphone"), QStringLiteral("13812345678")},
                                             {QStringLiteral("password"), QStringLiteral("pw")}};
                      },
                      Family::Account},
        CatalogueCase{"FetchTicketByMailWithoutCaptchaSendsMailAndPasswordOnly",
                      [](FakeCloud &) {
                          return std::unique_ptr<ZVBaseRequest>(
                              ZVFetchTicketRequest::initWithMailAndPassword(QStringLiteral("a@b.c"), QStringLiteral("pw")));
                      },
                      "POST", QStringLiteral("account"), QStringLiteral("/v2/oauth/ticket/"), Encoding::JSON,
                      [] {
                          // No "captcha" entry appears while none has been set, not even an empty
                          // one.
                          return QVariantMap{{QStringLiteral("email"), QStringLiteral("a@b.c")},
                                             {QStringLiteral("password"), QStringLiteral("pw")}};
                      },
                      Family::Account},
        CatalogueCase{"FetchTicketWithCaptcha",
                      [](FakeCloud &) {
                          auto request =
                              ZVFetchTicketRequest::initWithMailAndPassword(QStringLiteral("a@b.c"), QStringLiteral("pw"));
                          // Set after creation and before sending; the body has to include it even
                          // though the request object already exists by then.
                          request->setCaptcha(QStringLiteral("x7k"));
                          return std::unique_ptr<ZVBaseRequest>(std::move(request));
                      },
                      "POST", QStringLiteral("account"), QStringLiteral("/v2/oauth/ticket/"), Encoding::JSON,
                      [] {
                          // The same fields as without a captcha, plus the one that was set.
                          return QVariantMap{{QStringLiteral("email"), QStringLiteral("a@b.c")},
                                             {QStringLiteral("password"), QStringLiteral("pw")},
                                             {QStringLiteral("captcha"), QStringLiteral("x7k")}};
                      },
                      Family::Account},
        CatalogueCase{"ThirdOAuth",
                      make<ZVThirdOAuthRequest>(QStringLiteral("weibo"), QStringLiteral("wb-client"),
                                                QStringLiteral("auth-code")),
                      "POST", QStringLiteral("account"), QStringLiteral("/v2/oauth/weibo/ticket"), Encoding::JSON,
                      [] {
                          // The platform name is used twice, in the body here and as part of the
                          // path, "/v2/oauth/weibo/ticket".
                          return QVariantMap{{QStringLiteral("platform"), QStringLiteral("weibo")},
                                             {QStringLiteral("client_id"), QStringLiteral("wb-client")},
                                             {QStringLiteral("code"), QStringLiteral("auth-code")}};
                      },
                      Family::OAuth},
        CatalogueCase{"CheckPassword", make<ZVCheckPasswordRequest>(QStringLiteral("138"), QStringLiteral("pw")),
                      "POST", QStringLiteral("account"), QStringLiteral("/v2/password/"), Encoding::JSON,
                      [] {
                          // The first constructor argument is sent as the phone number, under the
                          // same field names as the ticket request by phone.
                          return QVariantMap{{QStringLiteral("cellphone"), QStringLiteral("138")},
                                             {QStringLiteral("password"), QStringLiteral("pw")}};
                      },
                      Family::Account},
        CatalogueCase{"RegisterCheckMailEscapesPlusAndAt", make<ZVRegisterCheckMail>(QStringLiteral("a+b@c.com")),
                      "GET", QStringLiteral("account"), QStringLiteral("/v2/email/a%2Bb%40c.com/"), Encoding::Query,
                      none, Family::OAuth},
        CatalogueCase{"RegisterCheckPhone", make<ZVRegisterCheckPhone>(QStringLiteral("+86 138")), "GET",
                      QStringLiteral("account"), QStringLiteral("/v2/cellphone/%2B86%20138/"), Encoding::Query, none,
                      Family::OAuth},
        CatalogueCase{"GetVerifyCode", make<ZVGetVerifyCode>(QStringLiteral("13812345678")), "POST",
                      QStringLiteral("account"), QStringLiteral("/v2/cellphone/"), Encoding::JSON,
                      [] {
                          // The caller passes just the number; the action is a constant that the
                          // request adds.
                          return QVariantMap{{QStringLiteral("action"), QStringLiteral("make")},
                                             {QStringLiteral("cellphone"), QStringLiteral("13812345678")}};
                      },
                      Family::OAuth},
        CatalogueCase{"Register",
                      make<ZVRegisterRequest>(QVariantMap{{QStringLiteral("cellphone"), QStringLiteral("138")},
                                                          {QStringLiteral("password"), QStringLiteral("pw")},
                                                          {QStringLiteral("cellphone_code"), QStringLiteral("1234")},
                                                          {QStringLiteral("ignored"), QStringLiteral("x")}}),
                      "POST", QStringLiteral("account"), QStringLiteral("/v2/users/"), Encoding::JSON,
                      [] {
                          // The flat dictionary is split in two: phone and password go under
                          // "user", the code under "ext". The request itself adds action, login
                          // and durable, and the unknown key "ignored" must not reach the server.
                          // The two flags are JSON booleans, not text.
                          return QVariantMap{
                              {QStringLiteral("user"), QVariantMap{{QStringLiteral("cellphone"), QStringLiteral("138")},
                                                                   {QStringLiteral("password"), QStringLiteral("pw")},
                                                                   {QStringLiteral("action"), QStringLiteral("make")}}},
                              {QStringLiteral("ext"), QVariantMap{{QStringLiteral("cellphone_code"), QStringLiteral("1234")},
                                                                  {QStringLiteral("login"), true},
                                                                  {QStringLiteral("durable"), true}}}};
                      },
                      Family::OAuth},
        CatalogueCase{"FirstLoginCheck", make<ZVFirstLoginCheckRequest>(kUid), "GET", QStringLiteral("sync"),
                      QStringLiteral("/v2/u42/u/first-login/"), Encoding::Query, none, Family::Sync},
        CatalogueCase{"RegisterDevice", make<ZVRegisterDeviceRequest>(kUid), "POST", QStringLiteral("sync"),
                      QStringLiteral("/v2/u42/u/device/"), Encoding::Form,
                      [] {
                          // Asks the same functions as the request, so the case holds on any
                          // machine. Where one of them gives no value, the field is still
                          // expected, with an empty text.
                          return QVariantMap{
                              {QStringLiteral("name"), SystemProfile::machinemodel().value_or(QString())},
                              {QStringLiteral("mac"), SystemProfileMacAddress::getMacAddress().value_or(QString())}};
                      },
                      Family::Sync},
        CatalogueCase{"RegisterPush", make<ZVRegisterPushRequest>(kUid), "POST", QStringLiteral("sync"),
                      QStringLiteral("/v2/u42/u/device-tandemo/"), Encoding::JSON,
                      [] {
                          // The token is a constant that the caller does not supply. The platform
                          // text keeps the line break printed by uname, so trimming it on one side
                          // alone would break the comparison.
                          return QVariantMap{{QStringLiteral("device_token"),
                                              QStringLiteral("9f89c84a559f573636a47ff8daed0d33")},
                                             {QStringLiteral("platform"), unamePrinted()},
                                             {QStringLiteral("name"), platform::SystemInfo::hostName()}};
                      },
                      Family::Sync},
        CatalogueCase{"ClearCloudData", make<ZVClearCloudDataRequest>(kUid), "DELETE", QStringLiteral("sync"),
                      QStringLiteral("/v2/u42/u/"), Encoding::Query, none, Family::Sync},
        CatalogueCase{"VKFetchItemWithGivenDateAndField",
                      make<ZVVKFetchItemRequest>(kUid, true,
                                                 QVariantMap{{QStringLiteral("Date"),
                                                              QStringLiteral("Mon, 01 Jan 2024 00:00:00 GMT")},
                                                             {QStringLiteral("X-Vault"), QStringLiteral("v1")}}),
                      "GET", QStringLiteral("sync"), QStringLiteral("/v2/u42/r/vaultpass/list"), Encoding::Query,
                      [] { return QVariantMap{{QStringLiteral("showDiff"), QStringLiteral("1")}}; },
                      Family::SyncWithDateGiven},
        CatalogueCase{"VKPostItem",
                      make<ZVVKPostItemRequest>(kUid,
                                                QVariantMap{{QStringLiteral("items"),
                                                             QVariantList{QVariantMap{{QStringLiteral("id"), 7}}}}},
                                                QVariantMap{{QStringLiteral("Date"),
                                                             QStringLiteral("Mon, 01 Jan 2024 00:00:00 GMT")},
                                                            {QStringLiteral("X-Vault"), QStringLiteral("v1")}}),
                      "POST", QStringLiteral("sync"), QStringLiteral("/v2/u42/r/vaultpass/"), Encoding::JSON,
                      [] {
                          // The caller's dictionary becomes the body without changes, nested list
                          // included. The second dictionary of this request goes into the headers,
                          // which the family check covers.
                          return QVariantMap{
                              {QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("id"), 7}}}}};
                      },
                      Family::SyncWithDateGiven},
        CatalogueCase{"VKDeleteAllItems", make<ZVVKDeleteAllItemsRequest>(kUid), "POST", QStringLiteral("sync"),
                      QStringLiteral("/v2/u42/r/vaultpass/destroy"), Encoding::Form, none, Family::Sync},
        CatalogueCase{"VKFetchEMK", make<ZVVKFetchEMKRequest>(), "GET", QStringLiteral("vault"),
                      QStringLiteral("/v1/user/fetch-info"), Encoding::Query, none, Family::Sync},
        CatalogueCase{"VKCheckEMK", make<ZVVKCheckEMKRequest>(QString::fromUtf8("emk-ü")), "POST",
                      QStringLiteral("vault"), QStringLiteral("/v1/user/check-emk"), Encoding::JSON,
                      [] {
                          // The constructor gets the text itself, but the body may hold nothing
                          // except its hash. The text contains "ü", so the result also depends on
                          // the character encoding used before hashing.
                          return QVariantMap{{QStringLiteral("emk_hash"),
                                              QStringLiteral("3dc5238a286042de913999de411fbf868517fceb346f5eb7465f6087453930bc")}};
                      },
                      Family::Sync},
        CatalogueCase{"VKUpdateEMK",
                      make<ZVVKUpdateEMKRequest>(QVariantMap{{QStringLiteral("emk"), QStringLiteral("e")},
                                                             {QStringLiteral("version"), 2}}),
                      "POST", QStringLiteral("vault"), QStringLiteral("/v1/user/update-info"), Encoding::JSON,
                      [] {
                          // The dictionary is sent as given, and the version stays a number.
                          return QVariantMap{{QStringLiteral("emk"), QStringLiteral("e")},
                                             {QStringLiteral("version"), 2}};
                      },
                      Family::Sync},
        CatalogueCase{"VKDestoryCloud", make<ZVVKDestoryCloudRequest>(QString::fromUtf8("emk-ü")), "POST",
                      QStringLiteral("vault"), QStringLiteral("/v1/user/destroy"), Encoding::JSON,
                      [] {
                          // The same input as for VKCheckEMK must give the same hash, so a change
                          // to the hashing has to reach both requests.
                          return QVariantMap{{QStringLiteral("emk_hash"),
                                              QStringLiteral("3dc5238a286042de913999de411fbf868517fceb346f5eb7465f6087453930bc")}};
                      },
                      Family::Sync},
        CatalogueCase{"FlySound", make<ZVFlySoundRquest>(QByteArray("RIFF-audio-bytes\x01\xff"), qint64(1)), "POST",
                      QStringLiteral("speech"), QStringLiteral("/v1/aiui/v1/iat"), Encoding::Form,
                      [] {
                          // The audio travels as Base64 in one form field. Its text ends in
                          // "cwH/", so the comparison also shows that the slash survives the form
                          // encoding.
                          return QVariantMap{{QStringLiteral("data"),
                                              QString::fromLatin1(QByteArray("RIFF-audio-bytes\x01\xff").toBase64())}};
                      },
                      Family::Speech}),
    testsupport::CaseName());

} // namespace
