// Durations, sizes, speeds and calendar words exactly as the pages show them,
// with the C library's printf as the reference for the numeric layouts.
#include "Categories/NSString+Format.h"
#include "component/Categories/QtPrinters.h"
#include "platform/AppInfo.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace NSStringFormat;

// Shared by the two duration suites below, which both turn a number of seconds into text.
struct DoubleCase
{
    // Seconds; fractions and negative values are allowed.
    double value;
    const char *expected;
};

class IntervalFormatTest : public ::testing::TestWithParam<DoubleCase>
{
};

// Both functions are held to the same table, so a change to one layout must be made in the other
// too.
TEST_P(IntervalFormatTest, HoursMinutesSeconds)
{
    EXPECT_EQ(formatFromInterval(GetParam().value), QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(formatAudioDuration(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// Fractions are cut, not rounded: 59.9 shows 0:59. Minutes get a leading zero only behind hours,
// as 65 against 3605 shows. The largest 32-bit value checks for overflow: 596523 hours are
// 2147482800 seconds, and the 847 left are 14 minutes and 7 seconds. Negative input counts as
// zero.
INSTANTIATE_TEST_SUITE_P(Durations, IntervalFormatTest,
                         ::testing::Values(DoubleCase{0, "0:00"}, DoubleCase{59.9, "0:59"}, DoubleCase{65, "1:05"},
                                           DoubleCase{600, "10:00"}, DoubleCase{3599, "59:59"},
                                           DoubleCase{3605, "1:00:05"}, DoubleCase{36000, "10:00:00"},
                                           DoubleCase{2147483647, "596523:14:07"}, DoubleCase{-5, "0:00"}),
                         testsupport::CaseName());

class VideoDurationTest : public ::testing::TestWithParam<DoubleCase>
{
};

// Very short clips would otherwise all read 0:00, so they get three more digits.
TEST_P(VideoDurationTest, MillisecondsUpToOneSecond)
{
    EXPECT_EQ(formatVideoDuration(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// Milliseconds appear above 0 and up to 1 inclusive. Zero itself stays 0:00, and 1.5 is back to
// whole seconds, cut to 0:01.
INSTANTIATE_TEST_SUITE_P(Durations, VideoDurationTest,
                         ::testing::Values(DoubleCase{0, "0:00"}, DoubleCase{0.25, "0:00.250"},
                                           DoubleCase{0.5, "0:00.500"}, DoubleCase{1, "0:01.000"},
                                           DoubleCase{1.5, "0:01"}, DoubleCase{61, "1:01"}),
                         testsupport::CaseName());

// The reverse direction: a typed or stored text and the seconds it stands for.
struct TimeTextCase
{
    const char *text;
    double seconds;
};

class TimeFromStringTest : public ::testing::TestWithParam<TimeTextCase>
{
};

// Unreadable text has no error result; it gives 0, the same as a real zero time.
TEST_P(TimeFromStringTest, ReadsMinutesAndHours)
{
    EXPECT_DOUBLE_EQ(timeFromString(QString::fromUtf8(GetParam().text)), GetParam().seconds);
}

// Two or three parts are read, so 42 and 1:2:3:4 give 0. A bad first part spoils the whole text,
// but a bad last part only counts as 0: 2:x is 120. The last part may have a fraction, so
// 1:00:05.5 is 3600 + 5.5.
INSTANTIATE_TEST_SUITE_P(Texts, TimeFromStringTest,
                         ::testing::Values(TimeTextCase{"1:05", 65}, TimeTextCase{"1:00:05.5", 3605.5},
                                           TimeTextCase{"42", 0}, TimeTextCase{"", 0}, TimeTextCase{"1:2:3:4", 0},
                                           TimeTextCase{"x:30", 0}, TimeTextCase{"2:x", 120},
                                           TimeTextCase{"0:07.25", 7.25}),
                         testsupport::CaseName());

// The clock comes before the date, with each clock field padded to two digits.
TEST(FormatDateTest, TwelveHourClockThenDate)
{
    const QDateTime evening(QDate(2018, 3, 5), QTime(21, 5, 3), Qt::LocalTime);
    EXPECT_EQ(formatDate(evening), QStringLiteral("09:05:03 PM 2018-03-05"));
    // Hour 0 must read 12 AM, not 00.
    const QDateTime morning(QDate(2020, 12, 31), QTime(0, 0, 9), Qt::LocalTime);
    EXPECT_EQ(formatDate(morning), QStringLiteral("12:00:09 AM 2020-12-31"));
}

// One byte count with its two layouts.
struct SizeCase
{
    qint64 bytes;
    // One decimal in each unit, plain bytes included.
    const char *size;
    // No decimals up to MB, two from GB on.
    const char *speedSize;
};

class ByteSizeFormatTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(ByteSizeFormatTest, UnitsStepByThousand)
{
    EXPECT_EQ(formatFromByteSize(GetParam().bytes), QString::fromUtf8(GetParam().size));
    EXPECT_EQ(formatFromByteSpeedSize(GetParam().bytes), QString::fromUtf8(GetParam().speedSize));
}

// The unit changes only above 1000, so 1000 is still bytes and 1500 is 1.5 KB. It is chosen before
// rounding, which is why 999999999999 reads 1000.0 GB and not 1.0 TB. Halves go to the even digit
// as in printf: 1.5 and 2.5 both become 2 KB.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ByteSizeFormatTest,
    ::testing::Values(SizeCase{0, "0.0 bytes", "0 bytes"}, SizeCase{999, "999.0 bytes", "999 bytes"},
                      SizeCase{1000, "1000.0 bytes", "1000 bytes"}, SizeCase{1500, "1.5 KB", "2 KB"},
                      SizeCase{2500, "2.5 KB", "2 KB"}, SizeCase{1000000, "1000.0 KB", "1000 KB"},
                      SizeCase{1048576, "1.0 MB", "1 MB"}, SizeCase{2500000000, "2.5 GB", "2.50 GB"},
                      SizeCase{999999999999, "1000.0 GB", "1000.00 GB"},
                      SizeCase{1000000000000000, "1000.0 TB", "1000.00 TB"}),
    testsupport::CaseName());

// One speed with its precise and its coarse text.
struct SpeedCase
{
    qint64 bytesPerSecond;
    const char *exact;
    // Rounded up to a whole number, so a speed just above a step shows the next one.
    const char *fuzzy;
};

class ByteSpeedFormatTest : public ::testing::TestWithParam<SpeedCase>
{
};

TEST_P(ByteSpeedFormatTest, ExactAndRoundedUp)
{
    EXPECT_EQ(formatFromByteSpeed(GetParam().bytesPerSecond), QString::fromUtf8(GetParam().exact));
    EXPECT_EQ(formatFromFuzzyByteSpeed(GetParam().bytesPerSecond), QString::fromUtf8(GetParam().fuzzy));
}

// Speeds change unit already at 999, unlike sizes: 998 stays in bytes and 999 is 0.999 KB, shown
// as 1.00. Likewise 998999 is 998.999 KB, but 999000 moves on to MB. For the coarse text 1001 is
// 1.001 KB and becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Speeds, ByteSpeedFormatTest,
    ::testing::Values(SpeedCase{0, "0 Byte/s", "0 Byte/s"}, SpeedCase{998, "998 Byte/s", "998 Byte/s"},
                      SpeedCase{999, "1.00 KB/s", "1 KB/s"}, SpeedCase{1001, "1.00 KB/s", "2 KB/s"},
                      SpeedCase{1500, "1.50 KB/s", "2 KB/s"}, SpeedCase{998999, "999.00 KB/s", "999 KB/s"},
                      SpeedCase{999000, "1.00 MB/s", "1 MB/s"}, SpeedCase{2500000, "2.50 MB/s", "3 MB/s"},
                      SpeedCase{3200000000, "3.20 GB/s", "4 GB/s"}),
    testsupport::CaseName());

TEST(CalendarWordsTest, EnglishMonthsAndOrdinals)
{
    // Set explicitly, since the language is shared state that another test may have changed.
    platform::Localization::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(formatMonth(1), QStringLiteral("January"));
    EXPECT_EQ(formatMonth(12), QStringLiteral("December"));
    // Months count from 1 to 12; a number outside gives empty text.
    EXPECT_EQ(formatMonth(0), QString());
    EXPECT_EQ(formatMonth(13), QString());

    // The last digit picks the ending, except that 11, 12 and 13 take th. The exception looks at
    // the last two digits, so 111 and 112 follow it while 102 does not.
    const std::vector<std::pair<quint64, const char *>> ordinals = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
        {13, "13th"}, {21, "21st"}, {22, "22nd"}, {102, "102nd"}, {111, "111th"}, {112, "112th"}};
    for (const auto &[number, text] : ordinals)
        EXPECT_EQ(formatOrdinalNumber(number), QString::fromUtf8(text)) << number;
}

TEST(CalendarWordsTest, LocalizedMonthsAndOrdinals)
{
    // Holds the string table and must live until the last lookup below.
    testsupport::TempDir resources;
    // February is left out on purpose for the fallback check further down.
    resources.writeFile(QStringLiteral("strings/zh_CN/Categories.json"),
                        R"({"January": "一月", "March": "三月", "number_th": "第"})");
    // Directory and language are both in place before the reset and the first lookup.
    platform::AppInfo::setResourcesDirectory(resources.path());
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    platform::Localization::reset();
    EXPECT_EQ(formatMonth(1), QStringLiteral("一月"));
    EXPECT_EQ(formatMonth(3), QStringLiteral("三月"));
    // A month without a text of its own stands for itself.
    EXPECT_EQ(formatMonth(2), QStringLiteral("February"));
    // Here the word goes in front with a space, and the English ending is not used.
    EXPECT_EQ(formatOrdinalNumber(21), QStringLiteral("第 21"));
}

// Each test file has its own case type; the name alone would clash.
namespace {

struct NameCase
{
    const char *name;
    bool valid;
};

} // namespace

class FileNameValidityTest : public ::testing::TestWithParam<NameCase>
{
};

// Checks a single file name, not a path, so a slash is refused too.
TEST_P(FileNameValidityTest, RejectsLeadingDotAndNineCharacters)
{
    EXPECT_EQ(isValidFileNameString(QString::fromUtf8(GetParam().name)), GetParam().valid) << GetParam().name;
}

// Only a leading dot is refused; dots inside or at the end pass, and so do a colon, a space and
// letters outside ASCII. Empty text counts as valid, so a caller that needs a name must test for
// that itself.
INSTANTIATE_TEST_SUITE_P(Names, FileNameValidityTest,
                         ::testing::Values(NameCase{"Holiday.jpg", true}, NameCase{"a:b", true}, NameCase{"", true},
                                           NameCase{"照片 2", true}, NameCase{"a.b.", true}, NameCase{".hidden", false},
                                           NameCase{"a/b", false}, NameCase{"a\\b", false}, NameCase{"what?", false},
                                           NameCase{"100%", false}, NameCase{"a*", false}, NameCase{"a|b", false},
                                           NameCase{"say \"hi\"", false}, NameCase{"<a", false}, NameCase{"a>", false}),
                         testsupport::CaseName());
