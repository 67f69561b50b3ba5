// Photo sync where the places it moves photos between lie on two file
// systems (two real tmpfs mounts): the phone's storage and its trash, the
// library and its bin. A move there is a copy, flushed whole before the
// original goes: the phone's old version reaches its trash and the new one
// takes its place; a trash too small for it leaves the phone's copy where it
// was, with no half copy in the trash, and the run after it has room
// succeeds. A library replace whose new version finds no room gets the old
// version back from the bin, so the library always holds one of them live.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "support/SmallFileSystem.h"
#include "sync/ZVSyncCheckFreeDiskCapacityProcess.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPlacementHook.h"

namespace {

using syncharness::everyFileBelow;
using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");

// A real JPEG followed by `padding` bytes of its own (readers stop at the
// image's end), so that versions differ in size and a size can be chosen.
QByteArray photo(int n, int padding)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 67) % 360, 210, 150), 32, 24) +
           QByteArray(padding, char('a' + n));
}

// The photo files in the phone's trash (one folder per trashed item).
QList<QByteArray> trashedBytes(const SyncHarness &h)
{
    QList<QByteArray> bytes;
    for (const QString &file : everyFileBelow(h.phoneFolder().trashPath()))
        bytes.append(testsupport::readFile(h.phoneFolder().trashPath() + QLatin1Char('/') + file));
    return bytes;
}

struct TrashCase
{
    const char *name;
    bool deleteInLibrary; // else the library's photo is edited
    qint64 trashBytes;    // the size of the trash's file system
};

void PrintTo(const TrashCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncAcrossFileSystemsTrashTest : public ::testing::TestWithParam<TrashCase>
{
};

TEST_P(SyncAcrossFileSystemsTrashTest, ThePhonesOldVersionReachesItsTrashOnAnotherFileSystemWhole)
{
    const TrashCase &c = GetParam();
    SyncHarness h;
    testsupport::SmallFileSystem trash(h.phoneFolder().trashPath(), c.trashBytes);
    if (!trash.isMounted())
        GTEST_SKIP() << "no file system of its own for the trash: " << trash.error().toStdString();
    const QByteArray old = photo(1, 200 * 1024);
    h.putOnPhone(Keep, old);
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());

    const QByteArray edited = photo(2, 100 * 1024);
    if (c.deleteInLibrary)
        SyncHarness::deleteInLibrary(Keep);
    else
        SyncHarness::putInLibrary(Keep, edited);
    const QByteArray expected = c.deleteInLibrary ? QByteArray() : edited;
    const bool roomInTrash = c.trashBytes > old.size() + 64 * 1024;

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    if (roomInTrash) {
        EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
        EXPECT_EQ(h.onPhone(Keep), expected);
        EXPECT_EQ(trashedBytes(h), QList<QByteArray>{old}) << "the phone's old version, whole, in its trash";
        EXPECT_EQ(h.phoneFolder().trashItems().size(), 1);
        return;
    }
    // No room: nothing changed on the phone and no part of a copy is left.
    EXPECT_TRUE(run.error) << "a run that left work undone does not end as complete";
    EXPECT_EQ(h.onPhone(Keep), old);
    EXPECT_EQ(everyFileBelow(h.phoneFolder().trashPath()), QStringList());
    EXPECT_TRUE(h.phoneFolder().trashItems().isEmpty());

    // The trash got room: the next run does what was left.
    ASSERT_TRUE(trash.resize(4 * 1024 * 1024));
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.onPhone(Keep), expected);
    EXPECT_EQ(trashedBytes(h), QList<QByteArray>{old});
}

INSTANTIATE_TEST_SUITE_P(Moves, SyncAcrossFileSystemsTrashTest,
                         ::testing::Values(TrashCase{"ReplaceOnThePhone", false, 4 * 1024 * 1024},
                                           TrashCase{"DeleteOnThePhone", true, 4 * 1024 * 1024},
                                           TrashCase{"ReplaceOnThePhoneTrashTooSmall", false, 64 * 1024}),
                         testsupport::CaseName());

class SyncAcrossFileSystemsLibraryTest : public ::testing::Test
{
protected:
    void TearDown() override { ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(std::nullopt); }
};

TEST_F(SyncAcrossFileSystemsLibraryTest, ALibraryReplaceWithNoRoomForTheNewVersionGetsTheOldOneBackFromTheBin)
{
    SyncHarness h;
    const QString photos = SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(1);
    testsupport::SmallFileSystem library(photos, 512 * 1024);
    if (!library.isMounted())
        GTEST_SKIP() << "no file system of its own for the library: " << library.error().toStdString();
    // The check before a run keeps a margin no small disk has; the placement
    // on this disk is what is tried.
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(1024.0 * 1024.0 * 1024.0);
    const QByteArray old = photo(1, 100 * 1024);
    h.putOnPhone(Keep, old);
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    ASSERT_EQ(SyncHarness::inLibrary(Keep), old);

    // The library's disk is nearly full: the old version's room and a
    // little more do not hold the phone's new one.
    {
        QFile filler(photos + QStringLiteral("/.filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QFile::resize(photos + QStringLiteral("/.filler"),
                  QFileInfo(photos + QStringLiteral("/.filler")).size() - 48 * 1024);
    const QByteArray edited = photo(2, 300 * 1024);
    h.putOnPhone(Keep, edited);

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.error) << "a run that left work undone does not end as complete";
    EXPECT_EQ(SyncHarness::inLibrary(Keep), old) << "the old version is live in the library again";
    EXPECT_EQ(SyncHarness::binFiles(), QStringList()) << "and not in the bin";
    EXPECT_EQ(h.onPhone(Keep), edited);

    // Room again: the next run replaces it, the old version into the bin.
    QFile::remove(photos + QStringLiteral("/.filler"));
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(SyncHarness::inLibrary(Keep), edited);
    EXPECT_EQ(SyncHarness::inBin(Keep), old);
}

// The library's copy of a photo deleted on the phone goes to the bin on
// another disk: while it is copied there, another program saves a new photo
// at its name. The bin gets the old version whole and the save stays live.
TEST_F(SyncAcrossFileSystemsLibraryTest, APhotoSavedAtTheNameWhileTheOldOneIsCopiedToTheBinStays)
{
    SyncHarness h;
    const QString photos = SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(1);
    testsupport::SmallFileSystem library(photos, 8 * 1024 * 1024);
    if (!library.isMounted())
        GTEST_SKIP() << "no file system of its own for the library: " << library.error().toStdString();
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(1024.0 * 1024.0 * 1024.0);
    const QByteArray old = photo(1, 300 * 1024);
    h.putOnPhone(Keep, old);
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    ASSERT_EQ(SyncHarness::inLibrary(Keep), old);

    h.removeFromPhone(Keep);
    const QByteArray saved = photo(3, 10 * 1024);
    int saves = 0;
    ZVPlacementHook::set([&](ZVPlacementMoment moment, const QString &path) {
        if (moment != ZVPlacementMoment::CopiedAcross || !path.endsWith(QStringLiteral("/keep.jpg")) || saves++ > 0)
            return;
        QFile out(SyncHarness::libraryFile(Keep));
        EXPECT_TRUE(out.open(QIODevice::NewOnly) && out.write(saved) == saved.size());
    });
    const syncharness::RunOutcome run = h.runTwoWay();
    ZVPlacementHook::set(nullptr);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(saves, 1) << "the library's copy went to the bin on the other disk";
    EXPECT_EQ(SyncHarness::inLibrary(Keep), saved) << "the save at the name stays live";
    EXPECT_EQ(SyncHarness::inBin(Keep), old) << "the old version is whole in the bin";
}

} // namespace
