// The recycle bin of the computer-side library on real folders: what it shows
// for 30 days, the daily clean that then removes an entry's file, record and
// thumbnail (never anything outside the bin), the date an entry without a
// record gets once and keeps across a restart, and the restore that brings a
// photo back with its star and rotation. Time is the injectable clock.

#include "LocalPhotoLibraryTestSupport.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"

#include <gtest/gtest.h>

using namespace localphototest;

namespace {

// Fixture for the bin tests. A test lays files and records into the shared bin device, sets the
// clock, and fetches through a provider, which drops dead entries from its own map at once while
// the removal on disk follows later; that is why disk checks are mostly wrapped in a wait. Making
// a new provider stands for a restart, as only files and records carry over.
class LocalPhotoGarbageTest : public ::testing::Test
{
protected:
    // The override is global, so an empty one is set to keep a test's time from leaking into the
    // next.
    void TearDown() override { platform::Clock::setOverride({}); }

    // The clock stands at the given local time until set again.
    void setNow(const QDateTime &now)
    {
        *m_now = now;
        // The lambda holds the shared pointer itself and not the fixture, so it stays valid for
        // any caller that still has a copy, and a later change of the pointed-to time is seen
        // through it.
        platform::Clock::setOverride([current = m_now] { return *current; });
    }

    // A photo lying in the bin, with a record dated `trashed` unless invalid.
    QString putTrashed(const QString &uniPath, const QDateTime &trashed)
    {
        const QString path =
            putBinFile(ZVSyncFile::libraryRelativePathWithUniPath(uniPath).value_or(QString()), jpeg(16, 16));
        if (trashed.isValid()) {
            auto dated = record(uniPath, 1, 90);
            // The record stores the deletion time as seconds since the epoch in a double, which
            // the tests compare with whole seconds.
            dated->setRelatedFileDelTime(double(trashed.toSecsSinceEpoch()));
            // EXPECT is used because the ASSERT macros return without a value and can't be used in
            // a function that returns a QString.
            EXPECT_TRUE(writeMetaData(bin, {dated}).isNull());
        }
        return path;
    }

    static QStringList shownUniPaths(const Fetched &fetched)
    {
        QStringList uniPaths;
        for (const ZVFilePtr &photo : fetched.photos())
            uniPaths << photo->uniPath();
        uniPaths.sort();
        return uniPaths;
    }

    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    // No time zone is given, so this is local time. Thirty days later is 4 February 2026, 10:00.
    const QDateTime t0 = QDateTime(QDate(2026, 1, 5), QTime(10, 0));

private:
    std::shared_ptr<QDateTime> m_now = std::make_shared<QDateTime>();
};

TEST_F(LocalPhotoGarbageTest, AnEntryIsShownFor30DaysAndThenLosesItsFileRecordAndThumbnail)
{
    const QString oldUniPath = QStringLiteral("/ROOT__DIR/Trip/old.jpg");
    const QString youngUniPath = QStringLiteral("/ROOT__DIR/Trip/young.jpg");
    const QString oldPath = putTrashed(oldUniPath, t0);
    // Trashed two days after the other photo, this one is 28 days old when the first reaches 30,
    // so it has to survive the same clean.
    const QString youngPath = putTrashed(youngUniPath, t0.addDays(2));
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    const QDateTime oldModified = QFileInfo(oldPath).lastModified();
    // The thumbnail is looked up by serial number, uniPath and file date together, so the
    // modification time is read while the file still exists and the same value is used for storing
    // and finding it.
    ASSERT_TRUE(cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(jpeg(8, 8), QStringLiteral("Garbage"),
                                                                         oldUniPath, oldModified));
    const QString thumbnail = cache.thumbnailFilePath(QStringLiteral("Garbage"), oldUniPath, oldModified);
    ASSERT_TRUE(QFileInfo::exists(thumbnail));

    // At 29 days and 23 hours both entries are still alive.
    setNow(t0.addDays(30).addSecs(-3600));
    {
        ZVPhotoLocalDataProvider provider;
        const Fetched fetched = fetchBin(provider);
        EXPECT_TRUE(fetched.onMainThread);
        EXPECT_EQ(shownUniPaths(fetched), QStringList({oldUniPath, youngUniPath}));
        ASSERT_EQ(fetched.albums().size(), 1);
        EXPECT_EQ(fetched.albums().first()->uniPath(), ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
        const auto old = photoWithUniPath(fetched.photos(), oldUniPath);
        EXPECT_EQ(old->dateTrashed(), t0.toSecsSinceEpoch());
        EXPECT_EQ(old->width(), 16);
        EXPECT_TRUE(QFileInfo::exists(oldPath));
    }

    // Exactly 30 days already counts as dead: the limit is inclusive.
    setNow(t0.addDays(30));
    // A new provider is needed here. The one above was used only an hour earlier on this clock,
    // and the once-a-day limit would hold back its clean.
    ZVPhotoLocalDataProvider provider;
    const Fetched fetched = fetchBin(provider);
    EXPECT_EQ(shownUniPaths(fetched), QStringList({youngUniPath}));
    // The bin's map and its records are keyed by the lowered uniPath, so a lookup has to lower the
    // path first.
    EXPECT_FALSE(provider.storedGarbageFiles().contains(ZVSyncFile::lowerUniPathForUniPath(oldUniPath)));
    EXPECT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(oldPath); }));
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return !readRecords(bin).contains(ZVSyncFile::lowerUniPathForUniPath(oldUniPath)); }));
    // There is no wait here, so the test relies on the thumbnail being gone by the time the record
    // is.
    EXPECT_FALSE(QFileInfo::exists(thumbnail));
    EXPECT_TRUE(QFileInfo::exists(youngPath));
    EXPECT_TRUE(readRecords(bin).contains(ZVSyncFile::lowerUniPathForUniPath(youngUniPath)));
}

TEST_F(LocalPhotoGarbageTest, AnEntryWithoutRecordIsDatedOnceAndKeepsThatDateAcrossARestart)
{
    const QString uniPath = QStringLiteral("/SDCARD__DIR/Holidays/sea.jpg");
    // An invalid date makes the helper write the file alone, without a record.
    const QString path = putTrashed(uniPath, QDateTime());

    setNow(t0);
    {
        ZVPhotoLocalDataProvider provider;
        const auto photo = photoWithUniPath(fetchBin(provider).photos(), uniPath);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->dateTrashed(), t0.toSecsSinceEpoch());
        // The date must have reached the record before this provider goes away, because the next
        // one can learn it only from disk.
        ASSERT_TRUE(testsupport::waitFor([&] {
            const auto row = readRecords(bin).value(ZVSyncFile::lowerUniPathForUniPath(uniPath));
            return row && row->relatedFileDelTime() == double(t0.toSecsSinceEpoch());
        }));
    }

    // A restart 20 days later finds the date it gave.
    setNow(t0.addDays(20));
    {
        ZVPhotoLocalDataProvider provider;
        const auto photo = photoWithUniPath(fetchBin(provider).photos(), uniPath);
        ASSERT_TRUE(photo);
        // Had the entry been dated again, this would be t0 plus 20 days.
        EXPECT_EQ(photo->dateTrashed(), t0.toSecsSinceEpoch());
    }

    // The 30 days run from the first date given, so the photo dies now and not 20 days later.
    setNow(t0.addDays(30));
    ZVPhotoLocalDataProvider provider;
    EXPECT_TRUE(fetchBin(provider).photos().isEmpty());
    EXPECT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(path); }));
}

TEST_F(LocalPhotoGarbageTest, TheBinIsCleanedAtMostOnceADay)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/Trip/a.jpg");
    // 29 days and 13 hours old at t0: dead 11 hours later.
    const QString path = putTrashed(uniPath, t0.addDays(-30).addSecs(11 * 3600));
    setNow(t0);
    // One provider is used for the whole test, since the date of the last clean that limits the
    // next one is kept in it.
    ZVPhotoLocalDataProvider provider;
    EXPECT_EQ(fetchBin(provider, false).photos().size(), 1);
    EXPECT_EQ(provider.lastDateForCleanDeadGarbageFiles(), t0);

    // Dead by now, but the day's clean has run: still shown, still there.
    setNow(t0.addSecs(12 * 3600));
    EXPECT_EQ(fetchBin(provider, false).photos().size(), 1);
    EXPECT_EQ(provider.lastDateForCleanDeadGarbageFiles(), t0);
    EXPECT_TRUE(QFileInfo::exists(path));

    // A full day after the last clean is enough for the next. The photo passed its limit at t0
    // plus 11 hours, so it is taken now and the stored date moves on.
    setNow(t0.addDays(1));
    EXPECT_TRUE(fetchBin(provider, false).photos().isEmpty());
    EXPECT_EQ(provider.lastDateForCleanDeadGarbageFiles(), t0.addDays(1));
    EXPECT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(path); }));
}

TEST_F(LocalPhotoGarbageTest, AnEmptyBinOrOneOfMarkFilesOnlyShowsNothingAndRunsNoClean)
{
    setNow(t0);
    {
        ZVPhotoLocalDataProvider provider;
        const Fetched fetched = fetchBin(provider);
        EXPECT_TRUE(fetched.photos().isEmpty());
        EXPECT_TRUE(fetched.albums().isEmpty());
        // An empty bin leaves the date unset, so it does not use up the day's clean for photos
        // that arrive later.
        EXPECT_FALSE(provider.lastDateForCleanDeadGarbageFiles().isValid());
    }
    putBinFile(QStringLiteral("ROOT__DIR/Trip/.album"), QByteArray());
    ZVPhotoLocalDataProvider provider;
    const Fetched fetched = fetchBin(provider);
    EXPECT_TRUE(fetched.photos().isEmpty());
    EXPECT_TRUE(fetched.albums().isEmpty());
}

TEST_F(LocalPhotoGarbageTest, TheCleanNeverRemovesAFileOutsideTheBin)
{
    setNow(t0);
    const QString libraryPath = putLibraryFile(QStringLiteral("ROOT__DIR/Trip/kept.jpg"), jpeg(8, 8));
    const testsupport::TempDir elsewhere;
    const QString homePath = elsewhere.writeFile(QStringLiteral("x.jpg"), jpeg(8, 8));
    const QString binFolder = ZVPhotoLocalDataProvider::garbagePhotoDirPath() + QStringLiteral("/ROOT__DIR/Trip");
    ASSERT_TRUE(QDir().mkpath(binFolder));
    // Entries dead for 40 days that name places outside the bin, a folder of
    // the bin, or nothing; and one real bin photo, removed by the same clean.
    struct Forged
    {
        const char *uniPath;
        QString path;
    };
    // The last row begins with the bin's own folder and then climbs four levels out of it and down
    // to kept.jpg. Comparing the start of the path would accept it, so the path has to be resolved
    // before it is judged.
    const Forged cases[] = {
        {"/ROOT__DIR/Trip/library.jpg", libraryPath},
        {"/ROOT__DIR/Trip/home.jpg", homePath},
        {"/ROOT__DIR/Trip/none.jpg", QString()},
        {"/ROOT__DIR/Trip/folder.jpg", binFolder},
        {"/ROOT__DIR/Trip/up.jpg", binFolder + QStringLiteral("/../../../../Mac/Photo/ROOT__DIR/Trip/kept.jpg")},
    };
    QList<ZVSyncFilePtr> entries;
    for (const Forged &c : cases) {
        auto entry = std::make_shared<ZVSyncFile>();
        entry->setUniPath(QString::fromUtf8(c.uniPath));
        entry->setLocalAbsPath(c.path);
        entry->setTrashedDate(t0.addDays(-40));
        entries << entry;
    }
    // The zz_ prefix puts this name after the forged ones in key order, which the wait below
    // depends on.
    const QString sentinelPath = putTrashed(QStringLiteral("/ROOT__DIR/Trip/zz_sentinel.jpg"), QDateTime());
    const ZVSyncFilePtr sentinel = ZVSyncFile::localFileWithLocalAbsPath(sentinelPath);
    ASSERT_TRUE(sentinel);
    sentinel->setTrashedDate(t0.addDays(-40));
    entries << sentinel;

    ZVPhotoLocalDataProvider provider;
    // The entries are handed straight to the provider, so their forged paths reach the clean
    // without a fetch that would build them from real files.
    provider.deleteFilesToGarbage(entries, true);
    provider.cleanDeadGarbageFilesIfNeeded();
    // Dead entries leave the map whether or not their path may be deleted; only the removal on
    // disk is refused.
    EXPECT_TRUE(provider.storedGarbageFiles().isEmpty());
    // Removals run one after the other in key order, the bin's own photo
    // last: once it is gone, any removal of the others has run too.
    EXPECT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(sentinelPath); }));
    EXPECT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(QFileInfo::exists(libraryPath));
    EXPECT_TRUE(QFileInfo::exists(homePath));
    EXPECT_TRUE(QFileInfo(binFolder).isDir());
}

TEST_F(LocalPhotoGarbageTest, ARestoredPhotoComesBackWithItsStarAndRotationAndIsAnnounced)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg");
    // On disk the album DCIM/Camera is a single folder, with the inner slash written as three
    // underscores. The restore has to map the uniPath back to this same place.
    const QString libraryPath = putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_1.jpg"), jpeg(20, 10));
    // The record is written before the photo goes into the bin. Its values 1 and 90 are the star
    // and the rotation, and they have to survive the way there and back.
    ASSERT_TRUE(writeMetaData(library, {record(uniPath, 1, 90)}).isNull());
    bool takenIn = false;
    bin->uploadFileWithFileSuccessFailure(
        ZVSyncFile::localFileWithLocalAbsPath(libraryPath), [&](const ZVSyncFilePtr &) { takenIn = true; },
        [&](const platform::Error &) { ADD_FAILURE() << "take-in failed"; });
    ASSERT_TRUE(testsupport::waitFor([&] { return takenIn; }));
    ASSERT_FALSE(QFileInfo::exists(libraryPath));

    ZVPhotoLocalDataProvider provider;
    ASSERT_EQ(fetchBin(provider).photos().size(), 1);
    QObject observer;
    QList<ZVSyncFilePtr> announced;
    // Only notifications sent by this provider are taken, so another sender could not fill the
    // list.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, ZVPhotoLocalDataProviderImportSuccessNotification, &provider,
        [&](const platform::Notification &note) {
            announced = note.userInfo.value(ZVPhotoLocalDataProviderRelatedFilesUserInfoKey).value<ZVSyncFileList>();
        });

    bool done = false;
    QList<ZVSyncFilePtr> restored;
    provider.resumeGarbageFilesCompletion(provider.activeStoredGarbageFiles().values(),
                                          [&](const QList<ZVSyncFilePtr> &files) {
                                              restored = files;
                                              done = true;
                                          });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }));
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(restored.first()->changedType(), ZVSyncFile::ChangedAdded);
    EXPECT_EQ(restored.first()->type(), ZVSyncFile::TypePhoto);
    // The pointers are compared, so the announcement must carry the very objects that the
    // completion received.
    EXPECT_EQ(announced, restored);
    EXPECT_TRUE(QFileInfo::exists(libraryPath));
    EXPECT_TRUE(provider.activeStoredGarbageFiles().isEmpty());
    EXPECT_TRUE(provider.storedGarbageFiles().isEmpty());
    // The library's map is asked with the uniPath in its original case, unlike the bin's map with
    // its lowered keys.
    EXPECT_TRUE(provider.storedFiles().contains(uniPath));

    // The library is fetched again so that star and rotation are checked on what a page would be
    // shown, and not on the objects the restore returned.
    const auto photo = photoWithUniPath(fetchLibrary(provider).photos(), uniPath);
    ASSERT_TRUE(photo);
    EXPECT_TRUE(photo->starred());
    EXPECT_EQ(photo->rotateAngle(), 90);
    EXPECT_TRUE(fetchBin(provider).photos().isEmpty());
}

} // namespace
