// The photos a run placed in the library reach the disk they went to before
// the record says they arrived, whatever became of the folder they were
// placed in by the time of the flush: removed, replaced by a file, or closed
// to reading. The disk is kept from the placement on, not the folder: it is
// flushed, and the record is written.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "support/FolderFate.h"
#include "support/NoAccessOverride.h"

#include "zorviacore/ZVDiskFlushes.h"

#include <sys/stat.h>

namespace {

using syncharness::SyncHarness;
using testsupport::FolderFateCase;

const QString Placed = QStringLiteral("DCIM/Trip/A.jpg");
const QString Sent = QStringLiteral("DCIM/Camera/B.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 53) % 360, 180, 160), 40 + 8 * n, 32);
}

class SyncLibraryFlushTest : public ::testing::TestWithParam<FolderFateCase>
{
protected:
    SyncLibraryFlushTest()
    {
        for (const QString &folder :
             {syncharness::libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
              ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }
    ~SyncLibraryFlushTest() override { ZVDiskFlushes::flushHook() = nullptr; }

    SyncHarness h;
};

TEST_P(SyncLibraryFlushTest, TheLibraryDiskIsFlushedWhateverBecameOfTheFolderAndTheRecordIsWritten)
{
    const FolderFateCase &c = GetParam();
    h.putOnPhone(Placed, photo(1));
    // The run also sends a photo to the phone: the phone's disk is flushed
    // first, after every placement, and the folder meets its fate then.
    SyncHarness::putInLibrary(Sent, photo(2));
    const QString folder = QFileInfo(SyncHarness::libraryFile(Placed)).absolutePath();
    struct stat library = {};
    ASSERT_EQ(::stat(QFile::encodeName(syncharness::libraryFolder()).constData(), &library), 0);

    QList<quint64> flushed;
    bool befallen = false;
    ZVDiskFlushes::flushHook() = [&](int descriptor) {
        if (!befallen && QFileInfo::exists(SyncHarness::libraryFile(Placed))) {
            befallen = testsupport::befall(folder, c.fate);
        }
        struct stat st = {};
        flushed.append(::fstat(descriptor, &st) == 0 ? quint64(st.st_dev) : 0);
        return 0;
    };
    syncharness::RunOutcome run;
    {
        testsupport::NoAccessOverride asAnyUser;
        EXPECT_TRUE(asAnyUser.applied());
        run = h.runTwoWay();
    }
    testsupport::reopen(folder, c.fate);

    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(befallen);
    EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
    // The phone's disk, then the library's, each once.
    ASSERT_EQ(flushed.size(), 2) << testing::PrintToString(flushed);
    EXPECT_EQ(flushed.last(), quint64(library.st_dev));
    EXPECT_FALSE(ZVSyncMacDevice::sharedInstance()->hasUnflushedPlacedFiles());
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    const QStringList recorded = SyncHarness::recordedPaths(record->filesDict2AfterSync());
    EXPECT_TRUE(recorded.contains(Placed.toLower())) << testing::PrintToString(recorded);
    EXPECT_TRUE(recorded.contains(Sent.toLower())) << testing::PrintToString(recorded);
}

INSTANTIATE_TEST_SUITE_P(Fates, SyncLibraryFlushTest, testsupport::everyFolderFate(), testsupport::CaseName());

} // namespace
