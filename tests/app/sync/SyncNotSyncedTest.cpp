// Two-way runs that cannot bring every photo across: a computer library or a
// phone on a small file system of its own (full before the run, or filling
// up during it), names the library cannot hold, names that differ only in
// letter case. Each such run ends with an error that says how many photos
// did not arrive and why; the photos that fit arrive whole, the others are
// not recorded as synced, and the next run with room brings them.

#include "SyncNotSyncedTestSupport.h"
#include "support/SmallFileSystem.h"

#include "support/CaseName.h"

#include "Categories/NSApplication+Zorvia.h"
#include "zorviacore/NSString+ZVPath.h"

#include <sys/statvfs.h>

namespace {

using syncharness::NotSynced;
using syncharness::notSyncedOf;
using syncharness::SyncHarness;
using syncharness::uniPathOf;
using testsupport::SmallFileSystem;

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * 1024;
constexpr int PhotoCount = 12;
constexpr qint64 PhotoBytes = 400 * KiB;

// A real JPEG of 400 KiB, its own for each n (trailing bytes after the
// image are kept by every reader).
QByteArray bigPhoto(int n)
{
    QByteArray bytes = syncdevicetest::jpegBytes(QColor::fromHsv((n * 29) % 360, 180, 150), 16, 16);
    bytes.append(QByteArray(PhotoBytes - bytes.size(), char('a' + n % 26)));
    return bytes;
}

QString cameraPhoto(int n)
{
    return QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
}

// Bytes the file system of a folder holds now.
qint64 usedBytes(const QString &folder)
{
    struct statvfs fs = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_blocks - fs.f_bfree) * qint64(fs.f_frsize);
}

class SyncNotSyncedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from an empty library, bin and record, whatever
        // earlier tests of this process left.
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::trackDirPathWithItem(SyncHarness::item())})
            QDir(folder).removeRecursively();
    }

    static QString libraryFolder() { return SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(1); }

    QStringList takePhotosOnPhone()
    {
        QStringList photos;
        for (int n = 0; n < PhotoCount; ++n) {
            photos << cameraPhoto(n);
            h.putOnPhone(photos.last(), bigPhoto(n));
        }
        return photos;
    }
    static QStringList putPhotosInLibrary()
    {
        QStringList photos;
        for (int n = 0; n < PhotoCount; ++n) {
            photos << cameraPhoto(n);
            SyncHarness::putInLibrary(photos.last(), bigPhoto(n));
        }
        return photos;
    }

    // A small file system over the phone's storage: the phone is opened
    // afresh on it, with its usual folders.
    std::unique_ptr<SmallFileSystem> smallPhoneStorage(qint64 bytes)
    {
        h.disconnectPhone();
        auto disk = std::make_unique<SmallFileSystem>(h.phoneFolder().storagePath(), bytes);
        QDir().mkpath(h.phoneFolder().storagePath() + QStringLiteral("/DCIM/Camera"));
        h.connectPhone();
        return disk;
    }

    // The keys a record files the photos under: lower case, in order.
    static QStringList recordKeysOf(const QStringList &photos)
    {
        QStringList keys;
        for (const QString &photo : photos)
            keys << photo.toLower();
        keys.sort();
        return keys;
    }

    // Every photo is on both sides with the same content, and the record
    // lists them on both sides.
    void expectAllArrived(const QStringList &photos)
    {
        for (const QString &photo : photos) {
            EXPECT_FALSE(h.onPhone(photo).isEmpty()) << photo.toStdString();
            EXPECT_EQ(SyncHarness::inLibrary(photo), h.onPhone(photo)) << photo.toStdString();
        }
        const ZVSyncSessionPtr record = SyncHarness::newestRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()), recordKeysOf(photos));
        EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()), recordKeysOf(photos));
    }

    SyncHarness h;
};

#define SKIP_UNLESS_MOUNTED(disk)                                                                                      \
    if (!(disk).isMounted())                                                                                           \
    GTEST_SKIP() << "no small file system can be mounted here: " << (disk).error().toStdString()

// ---------------------------------------------------------------- full before the run

TEST_F(SyncNotSyncedTest, AComputerLibraryWithoutRoomRefusesTheRunAndTheNextRunWithRoomBringsEveryPhoto)
{
    SmallFileSystem disk(libraryFolder(), 1536 * KiB);
    SKIP_UNLESS_MOUNTED(disk);
    const QStringList photos = takePhotosOnPhone();

    const syncharness::RunOutcome refused = h.runTwoWay();
    ASSERT_TRUE(refused.ended);
    // The free space of the file system that holds the library is what counts.
    EXPECT_TRUE(refused.hasErrorCode(ZVSyncErrorCodeDevice1DiskSpace.toLongLong()))
        << testing::PrintToString(refused.errorCodes());
    EXPECT_TRUE(SyncHarness::libraryFiles().isEmpty());
    EXPECT_EQ(h.phoneFiles().size(), PhotoCount);

    ASSERT_TRUE(disk.resize(64 * MiB));
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectAllArrived(photos);
}

TEST_F(SyncNotSyncedTest, APhoneWithoutRoomRefusesTheRunAndTheNextRunWithRoomBringsEveryPhoto)
{
    const auto disk = smallPhoneStorage(1536 * KiB);
    SKIP_UNLESS_MOUNTED(*disk);
    const QStringList photos = putPhotosInLibrary();

    const syncharness::RunOutcome refused = h.runTwoWay();
    ASSERT_TRUE(refused.ended);
    // The phone answers the free space its storage really has, not the
    // figure of its identity.
    EXPECT_TRUE(refused.hasErrorCode(ZVSyncErrorCodeDevice2DiskSpace.toLongLong()))
        << testing::PrintToString(refused.errorCodes());
    EXPECT_TRUE(h.phoneFiles().isEmpty());

    ASSERT_TRUE(disk->resize(64 * MiB));
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectAllArrived(photos);
}

// ---------------------------------------------------------------- filling up during the run

// The receiving side has room when the run is checked; after the first
// photo has arrived something else takes all but 1.5 MiB of it.
struct FillCase
{
    const char *name;
    bool towardComputer;
    ZVSyncNotSyncedReason reason;
};

void PrintTo(const FillCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncDiskFillsTest : public SyncNotSyncedTest, public ::testing::WithParamInterface<FillCase>
{
};

TEST_P(SyncDiskFillsTest, TheRunEndsWithTheCountOfPhotosThatDidNotFitAndTheNextRunBringsThem)
{
    const FillCase &c = GetParam();
    std::unique_ptr<SmallFileSystem> disk =
        c.towardComputer ? std::make_unique<SmallFileSystem>(libraryFolder(), 64 * MiB) : smallPhoneStorage(64 * MiB);
    SKIP_UNLESS_MOUNTED(*disk);
    const QStringList photos = c.towardComputer ? takePhotosOnPhone() : putPhotosInLibrary();
    const auto arrived = [&] {
        QStringList whole;
        for (const QString &photo : photos) {
            const QByteArray received = c.towardComputer ? SyncHarness::inLibrary(photo) : h.onPhone(photo);
            if (!received.isEmpty()) {
                EXPECT_EQ(received, bigPhoto(int(photos.indexOf(photo)))) << "half-written: " << photo.toStdString();
                whole << photo;
            }
        }
        return whole;
    };

    bool filled = false;
    const syncharness::RunOutcome run = h.runTwoWay(false, [&](int) {
        if (filled)
            return;
        filled = true;
        ASSERT_TRUE(disk->resize(usedBytes(disk->folder()) + 1536 * KiB));
    });
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(filled);
    const QStringList whole = arrived();
    const NotSynced notSynced = notSyncedOf(run);
    EXPECT_TRUE(run.error);
    EXPECT_GE(whole.size(), 2);
    EXPECT_LT(whole.size(), PhotoCount);
    // Every photo either arrived whole or is named with the full disk.
    EXPECT_EQ(notSynced.count, PhotoCount - whole.size()) << notSynced.description.toStdString();
    for (const QString &photo : photos)
        if (!whole.contains(photo)) {
            EXPECT_EQ(notSynced.reasons.value(photo), c.reason) << photo.toStdString();
        }
    EXPECT_TRUE(notSynced.description.contains(QString::number(PhotoCount - whole.size())))
        << notSynced.description.toStdString();
    EXPECT_EQ(run.completeNotifications, 1);
    // Nothing stray beside the photos.
    const QString receiving = c.towardComputer ? libraryFolder() : h.phoneFolder().storagePath();
    QDirIterator stray(receiving, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int files = 0;
    while (stray.hasNext()) {
        stray.next();
        ++files;
    }
    EXPECT_EQ(files, whole.size());
    // The photos that did not arrive are not recorded as synced.
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(
        SyncHarness::recordedPaths(c.towardComputer ? record->filesDict1AfterSync() : record->filesDict2AfterSync()),
        recordKeysOf(whole));

    ASSERT_TRUE(disk->resize(64 * MiB));
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectAllArrived(photos);
}

INSTANTIATE_TEST_SUITE_P(Sides, SyncDiskFillsTest,
                         ::testing::Values(FillCase{"ComputerLibrary", true, ZVSyncNotSyncedReason::ComputerDiskFull},
                                           FillCase{"Phone", false, ZVSyncNotSyncedReason::PhoneStorageFull}),
                         testsupport::CaseName());

// ---------------------------------------------------------------- names

TEST_F(SyncNotSyncedTest, NamesTheLibraryCannotHoldAreReportedOncePerRunAndNothingLeavesTheLibrary)
{
    const QString longName = QStringLiteral("DCIM/Camera/") + QString(246, QLatin1Char('p')) + QStringLiteral(".jpg");
    QStringList deepFolders;
    for (int i = 0; i < 30; ++i)
        deepFolders << QStringLiteral("folder%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString deep = deepFolders.join(QLatin1Char('/')) + QStringLiteral("/deep.jpg");
    const QString separator = QStringLiteral("Pictures/x___y/sep.jpg");
    const QString climbing = QStringLiteral("Pictures/..___..___x/up.jpg");
    const QString plain = QStringLiteral("DCIM/Camera/plain.jpg");
    int n = 0;
    for (const QString &photo : {longName, deep, separator, climbing, plain})
        h.putOnPhone(photo, bigPhoto(++n));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first run" : "second run");
        const syncharness::RunOutcome run = h.runTwoWay();
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(run.error);
        const NotSynced notSynced = notSyncedOf(run);
        // A folder whose name starts with a dot is hidden on the phone and
        // may not be listed at all; every other one is named, once.
        QStringList named = notSynced.reasons.keys();
        named.removeAll(climbing);
        named.sort();
        QStringList expected{longName, deep, separator};
        expected.sort();
        EXPECT_EQ(named, expected) << notSynced.description.toStdString();
        EXPECT_EQ(notSynced.count, notSynced.reasons.size()) << notSynced.description.toStdString();
        for (const ZVSyncNotSyncedReason reason : notSynced.reasons)
            EXPECT_EQ(reason, ZVSyncNotSyncedReason::NameNotHeld);
        EXPECT_EQ(SyncHarness::inLibrary(plain), bigPhoto(5));
        EXPECT_EQ(SyncHarness::libraryFiles(), QStringList{QStringLiteral("ROOT__DIR/DCIM___Camera/plain.jpg")});
        // The phone keeps every photo.
        n = 0;
        for (const QString &photo : {longName, deep, separator, climbing, plain})
            EXPECT_EQ(h.onPhone(photo), bigPhoto(++n)) << photo.toStdString();
    }
    // None of them was written anywhere on the computer, in the library or
    // beside it.
    const QStringList refusedNames{NSStringZVPath::lastPathComponent(longName), QStringLiteral("deep.jpg"),
                                   QStringLiteral("sep.jpg"), QStringLiteral("up.jpg")};
    const QString support = NSApplicationZorvia::applicationSupportFolder();
    QDirIterator all(support, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString file = all.next();
        if (!file.startsWith(h.phonePath())) {
            EXPECT_FALSE(refusedNames.contains(QFileInfo(file).fileName())) << file.toStdString();
        }
    }
}

TEST_F(SyncNotSyncedTest, PhotosWhoseNamesDifferOnlyInCaseKeepOneAndNameTheOther)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/Case.jpg"), bigPhoto(1));
    h.putOnPhone(QStringLiteral("DCIM/Camera/case.jpg"), bigPhoto(2));
    h.putOnPhone(QStringLiteral("DCIM/Camera/other.jpg"), bigPhoto(3));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first run" : "second run");
        const syncharness::RunOutcome run = h.runTwoWay();
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(run.error);
        const NotSynced notSynced = notSyncedOf(run);
        EXPECT_EQ(notSynced.count, 1);
        EXPECT_EQ(notSynced.reasons.value(QStringLiteral("DCIM/Camera/case.jpg")), ZVSyncNotSyncedReason::CaseClash)
            << notSynced.description.toStdString();
        EXPECT_TRUE(notSynced.description.contains(QStringLiteral("DCIM/Camera/case.jpg")));
        // The same one is kept every run, and both stay on the phone.
        EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/Case.jpg")), bigPhoto(1));
        EXPECT_EQ(SyncHarness::libraryFiles().size(), 2);
        EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/case.jpg")), bigPhoto(2));
        EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/Case.jpg")), bigPhoto(1));
    }
}

} // namespace
