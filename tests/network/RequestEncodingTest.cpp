// How values are written into URLs: the escaping of path and query values,
// and the service's error number read from a decoded reply.
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkUtil.h"
#include "support/CaseName.h"

#include <QVariantList>
#include <gtest/gtest.h>

namespace {

// One row of the escaping table: the raw value goes in, and escaped is the exact text that must
// come out, down to the upper-case hex digits.
struct EscapeCase
{
    const char *name;
    QString value;
    QString escaped;
};

class EscapingTest : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(EscapingTest, ValueIsEscapedAsAQueryValue)
{
    EXPECT_EQ(ZVNetworkAgent::percentEscapedQueryValue(GetParam().value), GetParam().escaped);
}

// Only the slash and the question mark pass through among the delimiters, so "a/b?c" is unchanged
// while "@" becomes "%40". The percent sign is itself escaped to "%25", so a value that is already
// escaped would be escaped a second time. Other characters go out one UTF-8 byte at a time: "é" is
// the two bytes C3 A9 and gives "%C3%A9".
INSTANTIATE_TEST_SUITE_P(
    Values, EscapingTest,
    ::testing::Values(
        EscapeCase{"MailWithPlusAndAt", QStringLiteral("a.b+c@x-y.com"), QStringLiteral("a.b%2Bc%40x-y.com")},
        EscapeCase{"GeneralDelimiters", QStringLiteral(":#[]@"), QStringLiteral("%3A%23%5B%5D%40")},
        EscapeCase{"SubDelimiters", QStringLiteral("!$&'()*+,;="), QStringLiteral("%21%24%26%27%28%29%2A%2B%2C%3B%3D")},
        EscapeCase{"SlashAndQuestionMarkStay", QStringLiteral("a/b?c"), QStringLiteral("a/b?c")},
        EscapeCase{"UnreservedStay", QStringLiteral("AZaz09-._~"), QStringLiteral("AZaz09-._~")},
        EscapeCase{"SpaceAndPercent", QStringLiteral("a b%"), QStringLiteral("a%20b%25")},
        EscapeCase{"NonASCIIAsUTF8Bytes", QString::fromUtf8("é中"), QStringLiteral("%C3%A9%E4%B8%AD")}),
    testsupport::CaseName());

TEST(QueryStringTest, KeysSortedValuesEscapedNestedAsBrackets)
{
    // QVariantMap keeps its keys sorted, so the b, a, c order written here is already gone before
    // the call. The boolean true is written as 1, and the nested map turns into the key "c[d]",
    // whose brackets are escaped too, giving "c%5Bd%5D=1".
    const QVariantMap parameters{{QStringLiteral("b"), QStringLiteral("x@y")},
                                 {QStringLiteral("a"), true},
                                 {QStringLiteral("c"), QVariantMap{{QStringLiteral("d"), 1}}}};
    EXPECT_EQ(ZVNetworkAgent::queryStringFromParameters(parameters), QByteArray("a=1&b=x%40y&c%5Bd%5D=1"));
}

TEST(LoggableURLTest, QueryFragmentAndUserInfoAreLeftOut)
{
    // The token sits in the query and the password in the user info, so neither may reach a log;
    // the port and the path stay.
    EXPECT_EQ(ZVNetworkAgent::loggableURL(QUrl(QStringLiteral("https://u:p@h:1/oauth/users/info?access_token=T#f"))),
              QStringLiteral("https://h:1/oauth/users/info"));
}

struct ErrnoCase
{
    const char *name;
    QVariant reply;
    // Empty when the reply reports no error; otherwise the error number as decimal text.
    std::optional<QString> status;
};

class AccountErrorStatusTest : public ::testing::TestWithParam<ErrnoCase>
{
};

TEST_P(AccountErrorStatusTest, ErrorNumberOfTheReply)
{
    EXPECT_EQ(ZVNetworkUtil::accountErrorStatus(GetParam().reply), GetParam().status);
}

// An errno of 0 counts as no error, just like a missing errno, a list or an invalid QVariant. The
// number's type must not show in the text: the double 1107.0 gives "1107", and the string "901" is
// accepted as it is.
INSTANTIATE_TEST_SUITE_P(
    Replies, AccountErrorStatusTest,
    ::testing::Values(
        ErrnoCase{"ErrnoZero", QVariantMap{{QStringLiteral("errno"), 0}}, std::nullopt},
        ErrnoCase{"NoErrno", QVariantMap{{QStringLiteral("data"), 1}}, std::nullopt},
        ErrnoCase{"Array", QVariantList{1, 2}, std::nullopt}, ErrnoCase{"Nothing", QVariant(), std::nullopt},
        ErrnoCase{"Captcha", QVariantMap{{QStringLiteral("errno"), 1502}}, QStringLiteral("1502")},
        ErrnoCase{"Negative", QVariantMap{{QStringLiteral("errno"), -3}}, QStringLiteral("-3")},
        ErrnoCase{"ParsedAsDouble", QVariantMap{{QStringLiteral("errno"), 1107.0}}, QStringLiteral("1107")},
        ErrnoCase{"TextNumber", QVariantMap{{QStringLiteral("errno"), QStringLiteral("901")}}, QStringLiteral("901")}),
    testsupport::CaseName());

} // namespace
