/*
 * Checks how the plug-in looks up its texts by language and how the items of the left list get
 * their title, colour and count. The fixture writes a small English table and a smaller Chinese
 * one to a temporary folder and points QNBundle at it; each test then picks the language before it
 * asks for a text. Both settings are shared by the whole process, so they are reset after each
 * test.
 */
#include "QNBundle.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"
#include "views/QNLeftOutlineViewCellItem.h"

#include <gtest/gtest.h>

namespace {

class PluginResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir.writeFile(QStringLiteral("en/Localizable.json"),
                        R"({"QNItemID_ALL": "All Quips", "QNItemID_Trash": "Trash"})");
        m_dir.writeFile(QStringLiteral("zh_CN/Localizable.json"), R"({"QNItemID_ALL": "全部"})");
        QNBundle::setResourcesPath(m_dir.path());
    }
    void TearDown() override
    {
        // This runs before m_dir is destroyed, so the bundle does not keep the path of a deleted
        // folder.
        QNBundle::setResourcesPath(QString());
        platform::Localization::setLanguage(QString());
    }

    testsupport::TempDir m_dir;
};

TEST_F(PluginResourcesTest, TextsComeFromThePluginsOwnTableInTheAppLanguage)
{
    platform::Localization::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(QNLocalized(QStringLiteral("QNItemID_ALL")), QStringLiteral("All Quips"));
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(QNLocalized(QStringLiteral("QNItemID_ALL")), QStringLiteral("全部"));
    // A key the Chinese table lacks falls back to English, one no table has shows as itself.
    EXPECT_EQ(QNLocalized(QStringLiteral("QNItemID_Trash")), QStringLiteral("Trash"));
    EXPECT_EQ(QNLocalized(QStringLiteral("NoSuchKey")), QStringLiteral("NoSuchKey"));
}

TEST_F(PluginResourcesTest, ListItemsCarryTheirTitleColourAndCount)
{
    platform::Localization::setLanguage(QStringLiteral("en"));
    const auto all = QNLeftOutlineViewCellItem::itemWithIdentifier(1);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->title(), QStringLiteral("All Quips"));
    EXPECT_EQ(all->colorTag(), -1);
    EXPECT_EQ(QNLeftOutlineViewCellItem::itemWithIdentifier(2)->colorTag(), 4);
    EXPECT_EQ(QNLeftOutlineViewCellItem::itemWithIdentifier(6)->colorTag(), 5);
    // Identifiers run from 1 to 9; the ones just outside, 0 and 10, give a null item.
    EXPECT_FALSE(QNLeftOutlineViewCellItem::itemWithIdentifier(0));
    EXPECT_FALSE(QNLeftOutlineViewCellItem::itemWithIdentifier(10));

    auto counts = std::make_shared<QNCountModel>();
    counts->count = 12;
    counts->trash_count = 3;
    all->setNumWithModel(counts);
    EXPECT_EQ(all->num(), 12);
    const auto trash = QNLeftOutlineViewCellItem::itemWithIdentifier(9);
    trash->setNumWithModel(counts);
    EXPECT_EQ(trash->num(), 3);
    auto header = QNLeftOutlineViewCellItem::rootItemWithTitle(QStringLiteral("Lists"));
    header->setNum(7);
    header->setNumWithModel(counts);
    // A header stands for no list, so the counts pass it by and it keeps the 7 set by hand.
    EXPECT_EQ(header->num(), 7);
}

} // namespace
