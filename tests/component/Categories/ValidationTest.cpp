// The login form's account and password checks.
#include "Categories/NSString+RegularExpression.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace NSStringRegularExpression;

// One input and the verdict expected for it, shared by the phone, global phone and email suites.
struct ValidityCase
{
    // UTF-8 text, converted before the call, so the cases can hold digits and letters outside
    // ASCII. It is also printed when a check fails.
    const char *text;
    bool valid;
};

// Empty, but needed as a type of its own: GoogleTest ties a parameter list to its tests through
// the fixture class, so sharing one class would run every validator on every list.
class PhoneNumberTest : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(PhoneNumberTest, MainlandMobileNumbers)
{
    EXPECT_EQ(isValidPhoneNumber(QString::fromUtf8(GetParam().text)), GetParam().valid) << GetParam().text;
}

// Eleven digits are required, starting with 1; a second digit of 3 or 9 passes and 2 does not. The
// case ending in a newline matters because "$" in a regular expression also matches just before a
// final newline, so a pattern anchored that way would accept it.
INSTANTIATE_TEST_SUITE_P(Numbers, PhoneNumberTest,
                         ::testing::Values(ValidityCase{"13812345678", true}, ValidityCase{"19912345678", true},
                                           ValidityCase{"12812345678", false}, ValidityCase{"1381234567", false},
                                           ValidityCase{"138123456789", false}, ValidityCase{"23812345678", false},
                                           ValidityCase{"1381234567a", false}, ValidityCase{"13812345678\n", false},
                                           ValidityCase{" 13812345678", false}, ValidityCase{"", false},
                                           // As in the server's expressions, any Unicode decimal digit counts.
                                           ValidityCase{"138١٢٣٤٥٦٧٨", true},
                                           ValidityCase{"138１２３４５６７８", true}),
                         testsupport::CaseName());

class GlobalPhoneNumberTest : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(GlobalPhoneNumberTest, FiveToElevenDigits)
{
    EXPECT_EQ(isValidGlobalPhoneNumber(QString::fromUtf8(GetParam().text)), GetParam().valid) << GetParam().text;
}

// Both limits are tested from each side: 4 and 12 digits fail, 5 and 11 pass. A plus sign or a
// blank is not stripped but makes the number invalid.
INSTANTIATE_TEST_SUITE_P(Numbers, GlobalPhoneNumberTest,
                         ::testing::Values(ValidityCase{"1234", false}, ValidityCase{"12345", true},
                                           ValidityCase{"12345678901", true}, ValidityCase{"123456789012", false},
                                           ValidityCase{"+12345", false}, ValidityCase{"12 345", false},
                                           ValidityCase{"١٢٣٤٥", true}),
                         testsupport::CaseName());

class EmailTest : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(EmailTest, AccountAtDomain)
{
    EXPECT_EQ(isValidEmail(QString::fromUtf8(GetParam().text)), GetParam().valid) << GetParam().text;
}

// The part before the "@" is looser than the domain: an underscore passes in the first and fails
// in the second. The last label has a length limit at both ends, since one letter and twenty-six
// letters are refused while the six of "museum" pass.
INSTANTIATE_TEST_SUITE_P(
    Addresses, EmailTest,
    ::testing::Values(ValidityCase{"user@example.com", true}, ValidityCase{"first.last+tag@mail.example.org", true},
                      ValidityCase{"a_b%c-d@x-y.museum", true},
                      // The class "+-." is a range from "+" to ".", which holds ",".
                      ValidityCase{"a,b@example.com", true}, ValidityCase{"用户@example.com", true},
                      ValidityCase{"user@example", false}, ValidityCase{"user@example.c", false},
                      ValidityCase{"user@exa_mple.com", false}, ValidityCase{"user example@x.com", false},
                      ValidityCase{"@example.com", false}, ValidityCase{"user@example.com\n", false},
                      ValidityCase{"user@example.abcdefghijklmnopqrstuvwxyz", false}),
    testsupport::CaseName());

// Tests both ends of the range from each side: 5 and 17 units fail, 6 and 16 pass.
TEST(PasswordTest, SixToSixteenUnits)
{
    EXPECT_FALSE(isValidPassword(QStringLiteral("12345")));
    EXPECT_TRUE(isValidPassword(QStringLiteral("123456")));
    EXPECT_TRUE(isValidPassword(QString(16, QLatin1Char('x'))));
    EXPECT_FALSE(isValidPassword(QString(17, QLatin1Char('x'))));
    // Counted in UTF-16 units: three emoji are six units.
    EXPECT_TRUE(isValidPassword(QStringLiteral("😀😀😀")));
    // A null string has length zero and so falls below the minimum.
    EXPECT_FALSE(isValidPassword(QString()));
}

// QString() is a null string, unlike the empty text in the phone cases, and must give false rather
// than count as a missing check.
TEST(MissingTextTest, EveryCheckRejectsIt)
{
    EXPECT_FALSE(isValidPhoneNumber(QString()));
    EXPECT_FALSE(isValidGlobalPhoneNumber(QString()));
    EXPECT_FALSE(isValidEmail(QString()));
}
