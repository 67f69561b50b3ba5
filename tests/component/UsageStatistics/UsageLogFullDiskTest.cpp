// The usage log's files on a full disk: an event that cannot be saved leaves
// the stored list as it was, and a day archive that cannot be written keeps
// the earlier one, with no temporary left beside either.

#include "component/UsageStatistics/StatisticsFixture.h"

#include "UsageStatistics/FRLogSupport.h"
#include "support/FullDisk.h"

using namespace statstest;

namespace {

constexpr qint64 kFullDiskBytes = 16;

using UsageLogFullDiskTest = StatisticsTest;

TEST_F(UsageLogFullDiskTest, AnEventThatCannotBeSavedLeavesTheStoredListAsItWas)
{
    const QString path = logsFile(QStringLiteral("events.plist"));
    {
        FRLog log;
        log.logEventEventData(QStringLiteral("A400001"));
    }
    const QByteArray before = testsupport::readFile(path);
    ASSERT_FALSE(before.isEmpty());

    testsupport::runWithFileSizeLimit(kFullDiskBytes, [] {
        FRLog log;
        log.logEventEventData(QStringLiteral("A400002"), {{QStringLiteral("page"), QStringLiteral("photos")}});
        return 0;
    });

    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

TEST_F(UsageLogFullDiskTest, AnArchiveThatCannotBeWrittenKeepsTheEarlierOneAndSaysSo)
{
    QDir().mkpath(logsFolder());
    const QString path = logsFile(QStringLiteral("20261213.gz"));
    ASSERT_TRUE(FRLogSupport::writeAtomically(path, QByteArray("the earlier archive")));

    const int told = testsupport::runWithFileSizeLimit(
        kFullDiskBytes, [&] { return FRLogSupport::writeAtomically(path, QByteArray(4096, 'z')) ? 1 : 0; });

    EXPECT_EQ(told, 0) << "the write answered success on a full disk";
    EXPECT_EQ(testsupport::readFile(path), QByteArray("the earlier archive"));
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

} // namespace
