// The thumbnail cache's files on a full disk: a thumbnail or icon that cannot
// be written leaves the earlier file as it was, no temporary beside it, and
// the caller is told it was not cached on disk.

#include "Categories/NSImage+Drawing.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/UserDefaults.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Small enough that no encoded picture fits: the start marker and JFIF header of a JPEG already
// take 20 bytes, so a write under this limit cannot finish.
constexpr qint64 kFullDiskBytes = 16;
// Serial, Path and Date go unchanged to both caching calls and to thumbnailFilePath(), so the
// second write aims at the very file whose bytes were read before.
const QString Serial = QStringLiteral("FULLDISK1");
const QString Path = QStringLiteral("/storage/emulated/0/DCIM/Camera/full.jpg");
const QDateTime Date(QDate(2016, 1, 2), QTime(3, 4, 5), Qt::UTC);

// The colour is what makes the second picture's bytes differ from the first, so an overwritten
// file cannot pass for the earlier one.
QImage pictureOf(const QColor &colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ThumbnailSaveFullDiskTest : public ::testing::Test
{
protected:
    // A stored entry is answered from memory before the disk is tried.
    void SetUp() override { setMemoryCache(false); }
    // The setting lives in the shared user defaults, so it is switched back for the tests that run
    // later in this process.
    void TearDown() override { setMemoryCache(true); }
    // The stored flag means "disabled", hence the inversion: on == false writes true.
    static void setMemoryCache(bool on)
    {
        platform::UserDefaults::standard().setBoolForKey(!on, ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
    }
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
};

TEST_F(ThumbnailSaveFullDiskTest, AThumbnailThatCannotBeWrittenKeepsTheEarlierFile)
{
    // Written without the limit, and asserted, because the rest of the test needs an earlier file
    // to keep.
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(NSImageDrawing::jpegData(pictureOf(Qt::red)),
                                                                         Serial, Path, Date));
    const QString file = cache.thumbnailFilePath(Serial, Path, Date);
    const QByteArray before = testsupport::readFile(file);
    ASSERT_FALSE(before.isEmpty());

    // The cache's bool leaves the limited run as a number: 1 for cached, 0 for refused.
    const int told = testsupport::runWithFileSizeLimit(kFullDiskBytes, [&] {
        return cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(NSImageDrawing::jpegData(pictureOf(Qt::blue)),
                                                                        Serial, Path, Date)
                   ? 1
                   : 0;
    });

    EXPECT_EQ(told, 0) << "the cache answered success on a full disk";
    // The whole contents are compared, so an emptied, cut short or blue file fails here alike.
    EXPECT_EQ(testsupport::readFile(file), before);
    EXPECT_EQ(testsupport::temporariesBeside(file), QStringList());
}

TEST_F(ThumbnailSaveFullDiskTest, AnIconThatCannotBeWrittenKeepsTheEarlierFile)
{
    const QString appId = QStringLiteral("com.example.fulldisk");
    ASSERT_TRUE(cache.cacheIconWithAppId(pictureOf(Qt::green), appId));
    const QString file = cache.iconFilePath(appId);
    const QByteArray before = testsupport::readFile(file);
    ASSERT_FALSE(before.isEmpty());

    // Unlike the thumbnail call, this one takes a picture and not finished JPEG bytes, so the
    // encoding also happens under the limit.
    const int told = testsupport::runWithFileSizeLimit(
        kFullDiskBytes, [&] { return cache.cacheIconWithAppId(pictureOf(Qt::yellow), appId) ? 1 : 0; });

    EXPECT_EQ(told, 0) << "the cache answered success on a full disk";
    EXPECT_EQ(testsupport::readFile(file), before);
    EXPECT_EQ(testsupport::temporariesBeside(file), QStringList());
}

} // namespace
