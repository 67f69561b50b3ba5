// The cache of what listings read of the library's photos: it gives back
// exactly the texts it was given, however it keeps them, and a whole listing
// drops only what no listing since its start has seen.

#include "sync/ZVSyncProbeCache.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

platform::FileStamp stampOf(quint64 inode)
{
    platform::FileStamp stamp;
    stamp.inode = inode;
    stamp.size = 10;
    stamp.changedNs = 1;
    return stamp;
}

// Long after the stamps above: what is stored with it is kept.
constexpr qint64 SettledRead = 3 * platform::FileStamp::SettleNs;

struct HashCase
{
    const char *name;
    QString text;
};

class ZVSyncProbeCacheHashTest : public ::testing::TestWithParam<HashCase>
{
};

TEST_P(ZVSyncProbeCacheHashTest, AStoredHashReadsBackExactly)
{
    ZVSyncProbeCache cache;
    ZVSyncProbeCache::Probe probe;
    probe.checksum = GetParam().text;
    probe.prefixMD5 = GetParam().text;
    probe.size = 10;
    cache.store(QStringLiteral("/lib/a.jpg"), stampOf(1), SettledRead, probe);
    const std::optional<ZVSyncProbeCache::Probe> found = cache.find(QStringLiteral("/lib/a.jpg"), stampOf(1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->checksum, GetParam().text);
    EXPECT_EQ(found->prefixMD5, GetParam().text);
    EXPECT_EQ(found->checksum.isNull(), GetParam().text.isNull());
    EXPECT_EQ(found->size, 10);
}

INSTANTIATE_TEST_SUITE_P(Texts, ZVSyncProbeCacheHashTest,
                         ::testing::Values(HashCase{"lower_hex", QStringLiteral("0123456789abcdef0123456789abcdef")},
                                           HashCase{"upper_hex", QStringLiteral("0123456789ABCDEF0123456789ABCDEF")},
                                           HashCase{"digits_only", QStringLiteral("01234567890123456789012345678901")},
                                           HashCase{"mixed_case", QStringLiteral("0123456789abcdef0123456789ABCDEF")},
                                           HashCase{"not_hex", QStringLiteral("0123456789abcdef0123456789abcdeg")},
                                           HashCase{"short", QStringLiteral("abc")},
                                           HashCase{"other_text", QStringLiteral("KEPT")},
                                           HashCase{"empty", QStringLiteral("")}, HashCase{"null", QString()}),
                         testsupport::CaseName());

TEST(ZVSyncProbeCacheTest, AnEntryStandsOnlyForItsStamp)
{
    ZVSyncProbeCache cache;
    cache.store(QStringLiteral("/lib/a.jpg"), stampOf(1), SettledRead, {});
    EXPECT_TRUE(cache.find(QStringLiteral("/lib/a.jpg"), stampOf(1)));
    EXPECT_FALSE(cache.find(QStringLiteral("/lib/a.jpg"), stampOf(2)));
    EXPECT_FALSE(cache.find(QStringLiteral("/lib/b.jpg"), stampOf(1)));
    // A read in the tick of the file's last change is not kept.
    cache.store(QStringLiteral("/lib/c.jpg"), stampOf(3), 2, {});
    EXPECT_FALSE(cache.find(QStringLiteral("/lib/c.jpg"), stampOf(3)));
}

// Two listings of one folder may overlap: the one that ends first must not
// drop what the other, started later, found.
TEST(ZVSyncProbeCacheTest, AListingDropsOnlyWhatNoListingSinceItsStartSaw)
{
    ZVSyncProbeCache cache;
    const QString seenByFirst = QStringLiteral("/lib/first.jpg");
    const QString seenBySecond = QStringLiteral("/lib/second.jpg");
    const QString gone = QStringLiteral("/lib/gone.jpg");
    const QString outside = QStringLiteral("/library/other.jpg");
    for (const QString &path : {seenByFirst, seenBySecond, gone, outside})
        cache.store(path, stampOf(1), SettledRead, {});

    const quint64 first = cache.beginListing();
    const quint64 second = cache.beginListing();
    EXPECT_TRUE(cache.find(seenByFirst, stampOf(1), first));
    EXPECT_TRUE(cache.find(seenBySecond, stampOf(1), second));
    cache.keepOnlyUnder(QStringLiteral("/lib"), first);
    EXPECT_TRUE(cache.find(seenByFirst, stampOf(1)));
    EXPECT_TRUE(cache.find(seenBySecond, stampOf(1)));
    EXPECT_FALSE(cache.find(gone, stampOf(1)));
    EXPECT_TRUE(cache.find(outside, stampOf(1)));

    // The later listing did not see the first one's file: it is gone now.
    cache.keepOnlyUnder(QStringLiteral("/lib/"), second);
    EXPECT_FALSE(cache.find(seenByFirst, stampOf(1)));
    EXPECT_TRUE(cache.find(seenBySecond, stampOf(1)));
    EXPECT_EQ(cache.count(), 2);
}

} // namespace
