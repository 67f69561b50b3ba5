/*
 * Checks how a language tag is judged to be Simplified Chinese or not, and how the list of
 * preferred languages is used. A table of tags goes through isSimplifiedChinese() directly. A
 * separate test replaces the preferred list, asks about its first entry and finally hands back to
 * the system's list, so that the replacement does not stay behind for other tests.
 */
#include "Utils/ZVPreferredLanguage.h"

#include "support/CaseName.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct LanguageCase
{
    const char *name;
    const char *language;
    // A script decides where there is one, as in zh-Hans without a region. Otherwise the region
    // does: CN and SG give true, TW and HK false.
    bool simplified;
};

class PreferredLanguageTest : public ::testing::TestWithParam<LanguageCase>
{
};

TEST_P(PreferredLanguageTest, SimplifiedChineseIsToldByScriptOrElseByRegion)
{
    EXPECT_EQ(ZVPreferredLanguage::isSimplifiedChinese(QString::fromLatin1(GetParam().language)),
              GetParam().simplified);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, PreferredLanguageTest,
    ::testing::Values(LanguageCase{"script and region", "zh-Hans-CN", true},
                      LanguageCase{"script only", "zh-Hans", true}, LanguageCase{"posix mainland", "zh_CN", true},
                      LanguageCase{"posix with encoding", "zh_CN.UTF-8", true},
                      LanguageCase{"singapore", "zh-SG", true}, LanguageCase{"traditional script", "zh-Hant-TW", false},
                      LanguageCase{"taiwan", "zh_TW", false}, LanguageCase{"hong kong", "zh-HK", false},
                      LanguageCase{"english", "en-US", false}, LanguageCase{"empty", "", false}),
    testsupport::CaseName());

TEST(PreferredLanguageListTest, OnlyTheFirstPreferredLanguageCountsAndAnEmptyListRestoresTheSystems)
{
    ZVPreferredLanguage::setPreferredLanguages({QStringLiteral("en-GB"), QStringLiteral("zh-Hans-CN")});
    EXPECT_FALSE(ZVPreferredLanguage::firstIsSimplifiedChinese());
    ZVPreferredLanguage::setPreferredLanguages({QStringLiteral("zh-Hans-CN"), QStringLiteral("en-GB")});
    EXPECT_TRUE(ZVPreferredLanguage::firstIsSimplifiedChinese());
    ZVPreferredLanguage::setPreferredLanguages({});
    EXPECT_EQ(ZVPreferredLanguage::preferredLanguages(), QLocale::system().uiLanguages());
}

} // namespace
