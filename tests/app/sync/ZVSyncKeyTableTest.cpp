// The keys of a run's lists shared through one table: equal keys from any
// thread come back as one text, a record read and a library listing made
// while a run holds the table share their keys, and the table goes with the
// last holder while the keys it handed out stay.

#include "sync/ZVSyncKeyTable.h"
#include "support/ExifJpeg.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncSession.h"

#include "SyncRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <thread>
#include <vector>

using namespace syncrecordtest;

namespace {

QString keyText(int i)
{
    // Made anew each time, never shared with an earlier text.
    return QStringLiteral("/ROOT__DIR/dcim/camera/img_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
}

// A run that ended just before lets go of its table on a worker: waits for
// it, so the tests below start with no table held whatever ran before them.
bool noTableHeld()
{
    return testsupport::waitFor([] { return ZVSyncKeyTable::current() == nullptr; });
}

} // namespace

TEST(ZVSyncKeyTable, EqualKeysFromManyThreadsComeBackAsOneTextOfTheSameValue)
{
    ASSERT_TRUE(noTableHeld());
    const std::shared_ptr<ZVSyncKeyTable> table = ZVSyncKeyTable::hold();
    constexpr int Keys = 2000;
    constexpr int Threads = 6;
    std::vector<std::vector<QString>> got(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the keys from another starting point.
            for (int n = 0; n < Keys; ++n)
                got[size_t(t)].push_back(table->shared(keyText((n + t * 331) % Keys)));
        });
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(table->count(), Keys);
    for (int t = 0; t < Threads; ++t)
        for (int n = 0; n < Keys; ++n) {
            const int i = (n + t * 331) % Keys;
            const QString &key = got[size_t(t)][size_t(n)];
            ASSERT_EQ(key, keyText(i));
            // Thread 0 took key i at its step i.
            ASSERT_TRUE(key.isSharedWith(got[0][size_t(i)])) << "key " << i << " of thread " << t;
        }
}

TEST(ZVSyncKeyTable, WithoutAHolderThereIsNoTableAndKeysPassAsTheyAre)
{
    ASSERT_TRUE(noTableHeld());
    const QString key = keyText(7);
    const QString passed = ZVSyncKeyTable::sharedIn(ZVSyncKeyTable::current().get(), key);
    EXPECT_TRUE(passed.isSharedWith(key));
}

TEST(ZVSyncKeyTable, TheTableGoesWithItsLastHolderAndTheKeysItGaveStay)
{
    ASSERT_TRUE(noTableHeld());
    QString kept;
    {
        const std::shared_ptr<ZVSyncKeyTable> first = ZVSyncKeyTable::hold();
        {
            const std::shared_ptr<ZVSyncKeyTable> second = ZVSyncKeyTable::hold();
            EXPECT_EQ(first, second) << "runs at once share one table";
            kept = second->shared(keyText(1));
        }
        EXPECT_EQ(ZVSyncKeyTable::current(), first) << "held while one run still holds it";
    }
    EXPECT_EQ(ZVSyncKeyTable::current(), nullptr);
    EXPECT_EQ(kept, keyText(1));
    const std::shared_ptr<ZVSyncKeyTable> next = ZVSyncKeyTable::hold();
    EXPECT_EQ(next->count(), 0) << "the next run starts an empty table";
    EXPECT_FALSE(next->shared(keyText(1)).isSharedWith(kept));
}

TEST(ZVSyncKeyTable, ARecordAndALibraryListingReadWhileATableIsHeldShareTheirKeys)
{
    testsupport::TempDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QByteArray photo = testsupport::jpegBytes(image, 80);
    ZVSyncFileList files;
    for (const char *name : {"IMG_1.jpg", "Img_2.JPG", "b.png"}) {
        files.append(file(QStringLiteral("/ROOT__DIR/DCIM/Camera/") + QString::fromLatin1(name)));
        dir.writeFile(QStringLiteral("Photo/ROOT__DIR/DCIM___Camera/") + QString::fromLatin1(name), photo);
    }
    const QByteArray bytes = recordBytes(QDateTime::fromSecsSinceEpoch(100, Qt::UTC), {}, files, files);

    const std::shared_ptr<ZVSyncKeyTable> table = ZVSyncKeyTable::hold();
    const ZVSyncSessionPtr record = ZVSyncSession::sessionWithArchivedData(bytes);
    ASSERT_TRUE(record);
    const std::optional<ZVSyncFileMap> listed =
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
            dir.path() + QStringLiteral("/Photo"), true, true);
    ASSERT_TRUE(listed);
    const QStringList keys = record->filesDict1AfterSync()->keys();
    ASSERT_EQ(keys, texts({"/ROOT__DIR/dcim/camera/b.png", "/ROOT__DIR/dcim/camera/img_1.jpg",
                           "/ROOT__DIR/dcim/camera/img_2.jpg"}));
    ASSERT_EQ(record->filesDict2AfterSync()->keys(), keys);
    ASSERT_EQ(listed->keys(), keys);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(record->filesDict2AfterSync()->keys().at(i).isSharedWith(keys.at(i))) << "record sides";
        EXPECT_TRUE(listed->keys().at(i).isSharedWith(keys.at(i))) << "record and listing";
    }
    // The files themselves are what each side holds.
    EXPECT_EQ(listed->value(keys.at(1))->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg"));
    EXPECT_EQ(record->filesDict1AfterSync()->value(keys.at(2))->uniPath(),
              QStringLiteral("/ROOT__DIR/DCIM/Camera/Img_2.JPG"));
}
