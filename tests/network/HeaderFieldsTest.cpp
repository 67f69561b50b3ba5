// The common header fields of the three families, with and without a stored
// token, read under a German locale in the Shanghai time zone: the fields a
// family carries, their values, and the English GMT date.
#include "network/ZVBaseRequest.h"
#include "network/ZVNetworkUtil.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

namespace {

// Overrides the family number alone, so the header fields come from the base class as they do for
// a real request.
class FamilyRequest : public ZVBaseRequest
{
public:
    explicit FamilyRequest(qint64 family) : m_family(family) {}
    qint64 requestHeaderType() const override { return m_family; }

private:
    qint64 m_family;
};

// One family with or without a stored token, and the field names it must send. Their order does
// not matter, because the test sorts both lists.
struct HeaderCase
{
    const char *name;
    qint64 family;
    bool tokenStored;
    QStringList fields;
};

// Holds characters outside ASCII, so a lossy conversion between saving the token and building the
// field would show up.
const QString kToken = QStringLiteral("tøken-Ω-42");

class HeaderFieldsTest : public ::testing::TestWithParam<HeaderCase>
{
protected:
    void SetUp() override
    {
        // tzset() makes the C library read TZ again; without it, local times could still be
        // computed for the zone of the process start.
        m_environment.set("TZ", QStringLiteral("Asia/Shanghai"));
        tzset();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Returns the moment as local time, 16:09:10 in Shanghai for 08:09:10 UTC. A Date field
        // that printed the local time, or used German day and month names, would therefore differ
        // from the expected text.
        platform::Clock::setOverride(
            [] { return QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), QTimeZone::utc()).toLocalTime(); });
        ZVNetworkUtil::setDeviceUUIDOverride(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    }
    void TearDown() override
    {
        // The clock, locale, device id and token are process-wide, so they are reset here; a token
        // left behind would break the next case that expects none.
        platform::Clock::setOverride({});
        QLocale::setDefault(QLocale::c());
        ZVNetworkUtil::resetDeviceUUIDOverride();
        ZVNetworkUtil::deleteUserDefaultsToken();
    }

    testsupport::EnvironmentOverride m_environment;
};

TEST_P(HeaderFieldsTest, FamilyCarriesExactlyItsFieldsWithTheirValues)
{
    const HeaderCase &c = GetParam();
    if (c.tokenStored)
        ZVNetworkUtil::saveUserDefaultsAccessToken(kToken);

    const QVariantMap fields = FamilyRequest(c.family).requestHeaderFieldValueDictionary();

    QStringList names = fields.keys();
    QStringList expected = c.fields;
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    // Holds the values for the fields of each family together. The loop below walks the fields
    // that were really sent, so entries a family does not use are not looked up.
    const QVariantMap values{
        {QStringLiteral("User-Agent"), ZVBaseRequest::userAgent()},
        {QStringLiteral("Device-Id"), QStringLiteral("000002169625225")},
        {QStringLiteral("S-Ver"), QStringLiteral("20140716.00")},
        {QStringLiteral("App-Id"), QStringLiteral("11")},
        {QStringLiteral("Access-Token"), kToken},
        {QStringLiteral("Features"), QStringLiteral("1")},
        {QStringLiteral("Date"), QStringLiteral("Tue, 05 Mar 2024 08:09:10 GMT")},
    };
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        EXPECT_EQ(it.value().toString(), values.value(it.key()).toString()) << qPrintable(it.key());
}

const QStringList kCommon{QStringLiteral("User-Agent"), QStringLiteral("Device-Id"), QStringLiteral("S-Ver"),
                          QStringLiteral("App-Id")};

// Families 0 and 3 also run with a stored token, to show that it adds nothing there: family 0
// keeps its single field and the unknown family 3 stays empty.
INSTANTIATE_TEST_SUITE_P(
    Families, HeaderFieldsTest,
    ::testing::Values(HeaderCase{"OAuthWithoutToken", 0, false, {QStringLiteral("User-Agent")}},
                      HeaderCase{"OAuthWithTokenStillOnlyUserAgent", 0, true, {QStringLiteral("User-Agent")}},
                      HeaderCase{"AccountWithoutToken", 1, false, kCommon + QStringList{QStringLiteral("Features")}},
                      HeaderCase{"AccountWithToken", 1, true,
                                 kCommon + QStringList{QStringLiteral("Features"), QStringLiteral("Access-Token")}},
                      HeaderCase{"SyncWithoutToken", 2, false, kCommon + QStringList{QStringLiteral("Date")}},
                      HeaderCase{"SyncWithToken", 2, true,
                                 kCommon + QStringList{QStringLiteral("Date"), QStringLiteral("Access-Token")}},
                      HeaderCase{"UnknownFamilyNoFieldsAtAll", 3, true, {}}),
    testsupport::CaseName());

TEST(HeaderFieldsValuesTest, UserAgentNamesTheProductItsVersionAndTheMachine)
{
    const QString agent = ZVBaseRequest::userAgent();
    EXPECT_TRUE(agent.startsWith(QStringLiteral("Tandemo Client/100 (macOS "))) << qPrintable(agent);
    EXPECT_TRUE(agent.endsWith(QLatin1Char(')'))) << qPrintable(agent);
    EXPECT_TRUE(agent.contains(QLatin1Char(','))) << qPrintable(agent);
}

// Family 1 sends Access-Token when a token is stored, so its absence here comes from the token
// being empty.
TEST(HeaderFieldsValuesTest, EmptyStoredTokenLeavesAccessTokenOut)
{
    ZVNetworkUtil::saveUserDefaultsAccessToken(QString());
    FamilyRequest request(1);
    EXPECT_FALSE(request.requestHeaderFieldValueDictionary().contains(QStringLiteral("Access-Token")));
}

// A device without a UUID still sends the field. Its presence is asserted first, because value()
// on an absent key would also read as an empty string.
TEST(HeaderFieldsValuesTest, MissingPlatformUUIDSendsAnEmptyDeviceId)
{
    ZVNetworkUtil::setDeviceUUIDOverride(std::nullopt);
    const QVariantMap fields = FamilyRequest(2).requestHeaderFieldValueDictionary();
    ASSERT_TRUE(fields.contains(QStringLiteral("Device-Id")));
    EXPECT_EQ(fields.value(QStringLiteral("Device-Id")).toString(), QString());
    ZVNetworkUtil::resetDeviceUUIDOverride();
}

} // namespace
