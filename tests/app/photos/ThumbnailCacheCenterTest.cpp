// The shared thumbnail and icon cache: memory and disk layers, keys, the age
// limit, the missing marks, the switches and the icon files.

#include "Categories/NSImage+Drawing.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString Serial = QStringLiteral("SERIAL42");
// A fixed UTC time makes the date text in the cache key come out the same on every machine,
// whatever its time zone.
const QDateTime Date(QDate(2016, 1, 2), QTime(3, 4, 5), Qt::UTC);

// Encodes a picture of one colour. The default size is not square, so a size check on a cache hit
// also notices swapped sides. JPEG is lossy, so the tests compare sizes or whole byte arrays and
// leave pixel colours alone.
QByteArray jpegOf(const QColor &colour, const QSize &size = QSize(20, 10))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return NSImageDrawing::jpegData(image);
}

// The tests run against the process-wide cache, and nothing here empties it, so memory entries,
// files and missing marks outlive the test that made them. Tests stay apart because Path contains
// the test's name, and because TearDown puts the clock and both switches back. A new test that
// uses another fixed path, serial or app id has to keep its entries distinct by itself.
class ThumbnailCacheCenterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Clock and switches are global state. GoogleTest also runs TearDown after a failed
        // ASSERT, so a test that stops halfway does not pass a shifted clock or a disabled layer
        // on to the next one.
        platform::Clock::setOverride({});
        setSwitch(ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey, false);
        setSwitch(ZVThumbnailCacheCenter::DisableDiskThumbnailCacheKey, false);
    }
    static void setSwitch(const QString &key, bool on) { platform::UserDefaults::standard().setBoolForKey(on, key); }
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    // Each test has its own entry, so tests also hold when they share a process.
    const QString Path = QStringLiteral("/storage/emulated/0/DCIM/Camera/%1.jpg")
                             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    // Runs the asynchronous lookup to its answer.
    std::optional<QImage> asyncLookup(const QString &serial, const QString &path, const QDateTime &date,
                                      bool *answeredDuringCall = nullptr, bool *onMain = nullptr)
    {
        // The optional tells "no answer yet" from an answer with a null image, which is how the
        // cache reports a miss. If the wait ends without an answer the result stays empty, so
        // callers check has_value before they look at the image.
        std::optional<QImage> answer;
        bool returned = false;
        cache.diskCachedThumbnailWithPathWithFiledateWithCallBack(serial, path, date, [&](const QImage &image) {
            answer = image;
            // While the lookup call is still running, returned is false, so a callback made from
            // inside it records true. A callback delivered later, during the wait below, records
            // false.
            if (answeredDuringCall)
                *answeredDuringCall = !returned;
            if (onMain)
                *onMain = platform::Dispatch::isMainThread();
        });
        returned = true;
        testsupport::waitFor([&] { return answer.has_value(); });
        return answer;
    }
};

TEST_F(ThumbnailCacheCenterTest, DigestIsUpperCaseMD5AndFilesAreNamedByPathAndDateText)
{
    EXPECT_EQ(ZVThumbnailCacheCenter::MD5String(QStringLiteral("abc")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // A null string has a null digest, not the digest of empty input.
    EXPECT_TRUE(ZVThumbnailCacheCenter::MD5String(QString()).isNull());
    EXPECT_EQ(ZVThumbnailCacheCenter::dateDescription(Date), QStringLiteral("2016-01-02 03:04:05 +0000"));

    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date));
    // The path is put together by hand instead of with thumbnailFilePath, so a change of the
    // naming scheme fails here. Such a change would leave files already on disk under names that
    // no lookup asks for. Path and date text are joined without a separator before hashing.
    const QString expected = cache.rootpath() + QLatin1Char('/') + Serial + QLatin1Char('/') +
                             ZVThumbnailCacheCenter::MD5String(Path + QStringLiteral("2016-01-02 03:04:05 +0000")) +
                             QStringLiteral(".jpg");
    EXPECT_TRUE(QFileInfo::exists(expected)) << expected.toStdString();
    EXPECT_TRUE(cache.rootpath().endsWith(QStringLiteral("/Tandemo/thumbnails")));

    // One second later is another entry.
    EXPECT_TRUE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date.addSecs(1)).isNull());
    EXPECT_FALSE(QFileInfo::exists(cache.thumbnailFilePath(Serial, Path, Date.addSecs(1))));
}

TEST_F(ThumbnailCacheCenterTest, StoredDataIsServedFromMemoryAsAnImageCarryingThatData)
{
    const QByteArray data = jpegOf(Qt::blue);
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(data, Serial, Path, Date));
    const QImage hit = cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date);
    ASSERT_FALSE(hit.isNull());
    EXPECT_EQ(hit.size(), QSize(20, 10));
    // The image has to carry the very bytes that were stored. Encoding the decoded picture again
    // would not be a dependable way to get them back. If no data is attached, value_or gives an
    // empty array, which cannot equal the JPEG.
    EXPECT_EQ(NSImageDrawing::originalData(hit).value_or(QByteArray()), data);
    // The serial number is part of the key: the same path and date under another serial is a miss.
    EXPECT_TRUE(cache.memCachedThumbnailWithPathWithFiledate(QStringLiteral("OTHER"), Path, Date).isNull());
}

TEST_F(ThumbnailCacheCenterTest, DiskHitIsReadOnTheQueueAnsweredOnMainAndThenServedFromMemory)
{
    // With memory off, the store reaches the disk only. The null result while the switch is on
    // could just mean that the lookup is disabled, so it is repeated with memory enabled to show
    // that no entry was kept.
    setSwitch(ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey, true);
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::green), Serial, Path, Date));
    EXPECT_TRUE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
    setSwitch(ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey, false);
    EXPECT_TRUE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());

    // Both flags start at the opposite of the expected value, so a callback that never sets them
    // fails the test.
    bool duringCall = true;
    bool onMain = false;
    const std::optional<QImage> found = asyncLookup(Serial, Path, Date, &duringCall, &onMain);
    ASSERT_TRUE(found.has_value());
    ASSERT_FALSE(found->isNull());
    EXPECT_FALSE(duringCall);
    EXPECT_TRUE(onMain);
    // The disk hit has put the image into memory, where the same lookup found nothing before.
    EXPECT_FALSE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());

    // The synchronous lookup reads the same file on the calling thread.
    EXPECT_EQ(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).size(), QSize(20, 10));
}

TEST_F(ThumbnailCacheCenterTest, AnswersWithoutReadingAreGivenDuringTheCall)
{
    struct Case
    {
        const char *what;
        QDateTime date;
        bool diskOff;
    };
    const QList<Case> cases{{"no date", QDateTime(), false}, {"absent file", Date, false}, {"disk off", Date, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so the value from the previous round does not carry over.
        setSwitch(ZVThumbnailCacheCenter::DisableDiskThumbnailCacheKey, c.diskOff);
        bool duringCall = false;
        const std::optional<QImage> found = asyncLookup(Serial, Path, c.date, &duringCall);
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(found->isNull());
        EXPECT_TRUE(duringCall);
    }
}

TEST_F(ThumbnailCacheCenterTest, NoDateMeansNoEntry)
{
    // The picture itself is valid, so the missing date is the only reason for the refusal. No call
    // falls back to a key made from the path alone.
    EXPECT_FALSE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, QDateTime()));
    EXPECT_TRUE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, QDateTime()).isNull());
    EXPECT_TRUE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, QDateTime()).isNull());
    EXPECT_FALSE(cache.purgeCacheThumbnailWithPathWithFiledate(Serial, Path, QDateTime()));
}

TEST_F(ThumbnailCacheCenterTest, SecondStoreOfAKeyInMemoryLeavesTheDiskAloneUnlessMemoryIsOff)
{
    const QString file = cache.thumbnailFilePath(Serial, Path, Date);
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date));
    ASSERT_TRUE(QFile::remove(file));
    // The key is still in memory, so the store reports success without writing, even though the
    // bytes differ and the file is gone. True therefore does not prove that a file exists.
    EXPECT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::blue), Serial, Path, Date));
    EXPECT_FALSE(QFileInfo::exists(file));

    // Without the memory layer there is no entry to cut the store short, so each one writes: first
    // blue recreates the file, then yellow replaces it.
    setSwitch(ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey, true);
    const QByteArray blue = jpegOf(Qt::blue);
    EXPECT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(blue, Serial, Path, Date));
    EXPECT_EQ(testsupport::readFile(file), blue);
    const QByteArray yellow = jpegOf(Qt::yellow);
    EXPECT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(yellow, Serial, Path, Date));
    EXPECT_EQ(testsupport::readFile(file), yellow);
}

TEST_F(ThumbnailCacheCenterTest, DiskSwitchKeepsTheMemoryEntryAndWritesNothing)
{
    setSwitch(ZVThumbnailCacheCenter::DisableDiskThumbnailCacheKey, true);
    // The result reports the disk write, not the memory entry: it is false here although the image
    // can be looked up in memory afterwards.
    EXPECT_FALSE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date));
    EXPECT_FALSE(QFileInfo::exists(cache.thumbnailFilePath(Serial, Path, Date)));
    EXPECT_FALSE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
}

TEST_F(ThumbnailCacheCenterTest, EntriesOlderThanFourteenDaysCountAsMissingUntilStoredAgain)
{
    // Memory is off so that the lookups below have to consult the file and its age. A memory entry
    // would answer them first.
    setSwitch(ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey, true);
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date));
    const QString file = cache.thumbnailFilePath(Serial, Path, Date);
    QFileInfo info(file);
    // Some file systems record no birth time; the age is then counted from the last modification.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();

    // The limit is inclusive: at an age of 14 days, or 1,209,600 seconds, the file still counts,
    // and one second more makes it expired.
    platform::Clock::setOverride([created] { return created.addSecs(ZVThumbnailCacheCenter::MaximumDiskAgeSeconds); });
    EXPECT_FALSE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull()) << "exactly 14 days";

    platform::Clock::setOverride(
        [created] { return created.addSecs(ZVThumbnailCacheCenter::MaximumDiskAgeSeconds + 1); });
    const std::optional<QImage> old = asyncLookup(Serial, Path, Date);
    ASSERT_TRUE(old.has_value());
    EXPECT_TRUE(old->isNull());
    EXPECT_FALSE(QFileInfo::exists(file)) << "an expired entry leaves the disk";

    // By the real clock the file would be young again, but the expired lookup has deleted it, so
    // the entry stays missing until the next store.
    platform::Clock::setOverride({});
    EXPECT_TRUE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());

    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date));
    EXPECT_FALSE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
}

TEST_F(ThumbnailCacheCenterTest, AMissingMarkHoldsUntilAStoreOrAPurge)
{
    // This lookup finds no file and leaves the missing mark that the rest of the test relies on.
    EXPECT_TRUE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
    // A file that appears behind the cache's back is not seen.
    const QString file = cache.thumbnailFilePath(Serial, Path, Date);
    // QFile does not create directories, so the serial's directory has to exist by now, although
    // this test has stored nothing through the cache.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpegOf(Qt::red));
    out.close();
    EXPECT_TRUE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());

    // A purge removes the file and the mark; the next lookup asks the disk.
    EXPECT_TRUE(cache.purgeCacheThumbnailWithPathWithFiledate(Serial, Path, Date));
    out.open(QIODevice::WriteOnly);
    out.write(jpegOf(Qt::red));
    out.close();
    EXPECT_FALSE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
}

TEST_F(ThumbnailCacheCenterTest, PurgeWithoutADiskFileStillDropsTheMemoryEntry)
{
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date));
    ASSERT_TRUE(QFile::remove(cache.thumbnailFilePath(Serial, Path, Date)));
    // The result says whether a file was removed. False does not mean that nothing happened, since
    // the memory entry is dropped all the same.
    EXPECT_FALSE(cache.purgeCacheThumbnailWithPathWithFiledate(Serial, Path, Date));
    EXPECT_TRUE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
}

TEST_F(ThumbnailCacheCenterTest, UndecodableDataGivesNothingWithoutAMissingMark)
{
    const QByteArray junk("not a picture");
    // Storing does not check that the data is a picture; that only shows when a lookup tries to
    // decode it.
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(junk, Serial, Path, Date));
    EXPECT_TRUE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
    EXPECT_TRUE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
    // Not marked missing: a good file written in place is found.
    QFile out(cache.thumbnailFilePath(Serial, Path, Date));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpegOf(Qt::red));
    out.close();
    EXPECT_FALSE(cache.diskCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
}

TEST_F(ThumbnailCacheCenterTest, SerialNumbersThatAreNoPlainNameStayInsideTheCache)
{
    const QStringList serials{QStringLiteral(".."), QStringLiteral("../../escape"), QStringLiteral("a/b")};
    for (const QString &serial : serials) {
        SCOPED_TRACE(serial.toStdString());
        ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), serial, Path, Date));
        // canonicalFilePath resolves ".." and symbolic links, and is empty for a file that does
        // not exist, so a file that was never written fails as well. The root is resolved the same
        // way, and the slash after it keeps a sibling directory whose name merely begins alike
        // from matching.
        const QString file = QFileInfo(cache.thumbnailFilePath(serial, Path, Date)).canonicalFilePath();
        EXPECT_TRUE(file.startsWith(QFileInfo(cache.rootpath()).canonicalFilePath() + QLatin1Char('/')))
            << file.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(testsupport::homeDir() + QStringLiteral("/escape")));
}

TEST_F(ThumbnailCacheCenterTest, IconsKeepTheirOriginalBytesOrBecomePng)
{
    QImage withBytes(8, 8, QImage::Format_ARGB32);
    withBytes.fill(Qt::red);
    QByteArray jpeg = NSImageDrawing::jpegData(withBytes);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg));
    // Loading through Qt does not attach the source bytes, so they are set by hand. This is what
    // makes the cache write them unchanged.
    NSImageDrawing::setOriginalData(decoded, jpeg);
    ASSERT_TRUE(cache.cacheIconWithAppId(decoded, QStringLiteral("com.example.one")));
    // The file holds JPEG data although its name ends in .png, so the extension says nothing
    // certain about an icon's format.
    EXPECT_EQ(testsupport::readFile(cache.iconFilePath(QStringLiteral("com.example.one"))), jpeg);
    EXPECT_TRUE(cache.iconFilePath(QStringLiteral("com.example.one"))
                    .endsWith(QStringLiteral("/icons/") +
                              ZVThumbnailCacheCenter::MD5String(QStringLiteral("com.example.one")) +
                              QStringLiteral(".png")));

    // This image carries no original bytes, so the cache has to encode it. Naming the format in
    // the load below makes any encoding but PNG fail.
    QImage plain(6, 6, QImage::Format_ARGB32);
    plain.fill(Qt::blue);
    ASSERT_TRUE(cache.cacheIconWithAppId(plain, QStringLiteral("com.example.two")));
    QImage back;
    ASSERT_TRUE(back.loadFromData(testsupport::readFile(cache.iconFilePath(QStringLiteral("com.example.two"))), "PNG"));
    EXPECT_EQ(back.size(), QSize(6, 6));

    // With the memory layer off, lookups read the files.
    setSwitch(ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey, true);
    EXPECT_EQ(cache.cachedIconWithAppId(QStringLiteral("com.example.two")).size(), QSize(6, 6));
    EXPECT_TRUE(cache.cachedIconWithAppId(QStringLiteral("com.example.none")).isNull());
    EXPECT_TRUE(cache.cachedIconWithAppId(QString()).isNull());
    EXPECT_FALSE(cache.cacheIconWithAppId(QImage(), QStringLiteral("com.example.three")));
}

TEST_F(ThumbnailCacheCenterTest, IconAndThumbnailEntriesShareTheMemoryLimit)
{
    for (int i = 0; i < ZVThumbnailCacheCenter::MemoryCountLimit; ++i) {
        QImage icon(2, 2, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        // Icons must live in memory only. If a dropped icon could be read back from disk, the
        // count at the end would reach the full limit and hide the eviction.
        setSwitch(ZVThumbnailCacheCenter::DisableDiskThumbnailCacheKey, true);
        cache.cacheIconWithAppId(icon, QStringLiteral("app%1").arg(i));
    }
    setSwitch(ZVThumbnailCacheCenter::DisableDiskThumbnailCacheKey, true);
    cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date);
    EXPECT_FALSE(cache.memCachedThumbnailWithPathWithFiledate(Serial, Path, Date).isNull());
    int icons = 0;
    for (int i = 0; i < ZVThumbnailCacheCenter::MemoryCountLimit; ++i)
        icons += cache.cachedIconWithAppId(QStringLiteral("app%1").arg(i)).isNull() ? 0 : 1;
    // The limit's worth of icons plus one thumbnail is one entry too many, so one icon has to go.
    // Counting the survivors leaves open which icon that is.
    EXPECT_EQ(icons, ZVThumbnailCacheCenter::MemoryCountLimit - 1);
}

} // namespace

// The fixture sits in the unnamed namespace closed above, but its name stays visible to the end of
// this source file.
TEST_F(ThumbnailCacheCenterTest, TheSweepRemovesOnlyExpiredThumbnails)
{
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpegOf(Qt::red), Serial, Path, Date));
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // Path contains the test's name, which keeps this icon apart from those of other tests.
    const QString appId = QStringLiteral("sweep.icon.%1").arg(Path);
    ASSERT_TRUE(cache.cacheIconWithAppId(icon, appId));
    const QString file = cache.thumbnailFilePath(Serial, Path, Date);
    const QFileInfo info(file);
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();

    platform::Clock::setOverride([created] { return created.addSecs(ZVThumbnailCacheCenter::MaximumDiskAgeSeconds); });
    cache.purgeExpiredDiskThumbnails();
    EXPECT_TRUE(QFileInfo::exists(file)) << "exactly 14 days old is still valid";

    platform::Clock::setOverride(
        [created] { return created.addSecs(ZVThumbnailCacheCenter::MaximumDiskAgeSeconds + 60); });
    // At least one, not exactly one: the cache directory may also hold thumbnails stored by other
    // tests, and the shifted clock can make those expire too.
    EXPECT_GE(cache.purgeExpiredDiskThumbnails(), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(cache.iconFilePath(appId))) << "icons have no age limit";
}
