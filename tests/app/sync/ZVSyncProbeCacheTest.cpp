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

// The cache keeps its paths and hashes in blocks of its own and moves what
// stands into new ones once most of them is dropped: every entry left reads
// back as stored, a replaced entry reads back as replaced, and the cache
// goes on taking entries afterwards.
TEST(ZVSyncProbeCacheTest, EntriesLeftAfterMostWereDroppedReadBackAsStored)
{
    ZVSyncProbeCache cache;
    const auto pathOf = [](const char *folder, int i) {
        return QStringLiteral("/lib/%1/DCIM___Camera/a-long-enough-photo-name-%2.jpg")
            .arg(QLatin1String(folder))
            .arg(i);
    };
    const auto probeOf = [](int i) {
        ZVSyncProbeCache::Probe probe;
        probe.size = 100 + i;
        probe.checksum = QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
        probe.prefixMD5 = i % 3 == 0 ? QString() : QStringLiteral("p%1").arg(i);
        return probe;
    };
    constexpr int Dropped = 4000;
    constexpr int Kept = 400;
    for (int i = 0; i < Dropped; ++i)
        cache.store(pathOf("gone", i), stampOf(1), SettledRead, probeOf(i));
    for (int i = 0; i < Kept; ++i)
        cache.store(pathOf("kept", i), stampOf(1), SettledRead, probeOf(i));
    // Stored again with other hashes: the later one stands.
    ZVSyncProbeCache::Probe replaced = probeOf(7);
    replaced.checksum = QStringLiteral("replaced");
    cache.store(pathOf("kept", 7), stampOf(1), SettledRead, replaced);

    const quint64 listing = cache.beginListing();
    for (int i = 0; i < Kept; ++i)
        ASSERT_TRUE(cache.find(pathOf("kept", i), stampOf(1), listing));
    cache.keepOnlyUnder(QStringLiteral("/lib"), listing);
    EXPECT_EQ(cache.count(), Kept);
    EXPECT_FALSE(cache.find(pathOf("gone", 0), stampOf(1)));
    for (int i = 0; i < Kept; ++i) {
        const std::optional<ZVSyncProbeCache::Probe> found = cache.find(pathOf("kept", i), stampOf(1));
        ASSERT_TRUE(found) << i;
        const ZVSyncProbeCache::Probe expected = i == 7 ? replaced : probeOf(i);
        EXPECT_EQ(found->size, expected.size) << i;
        EXPECT_EQ(found->checksum, expected.checksum) << i;
        EXPECT_EQ(found->prefixMD5, expected.prefixMD5) << i;
        EXPECT_EQ(found->prefixMD5.isNull(), expected.prefixMD5.isNull()) << i;
    }

    cache.store(pathOf("new", 1), stampOf(1), SettledRead, probeOf(1));
    const std::optional<ZVSyncProbeCache::Probe> added = cache.find(pathOf("new", 1), stampOf(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->checksum, probeOf(1).checksum);
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_FALSE(cache.find(pathOf("kept", 1), stampOf(1)));
}

} // namespace
