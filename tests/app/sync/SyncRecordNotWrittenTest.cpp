// A run whose record cannot be written says which file or which disk, and
// why, in the system's own words: the record's disk is full, the phone's
// disk that holds what the run sent there fails its flush, or the library's
// disk that holds the photos the run placed there fails its flush. The photos the run brought across stay on both
// sides, and the next run with a working disk stores the record.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "support/SmallFileSystem.h"

#include "platform/Localization.h"
#include "zorviacore/ZVDiskFlushes.h"

#include <cerrno>
#include <cstring>

namespace {

using syncharness::SyncHarness;
using testsupport::SmallFileSystem;

const QString PhotoA = QStringLiteral("DCIM/Camera/A.jpg");
const QString PhotoB = QStringLiteral("DCIM/Camera/B.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 71) % 360, 160, 170), 8 * (3 + n), 8 * (2 + n));
}

enum class Fault {
    RecordDiskFull,        // the record's folder lies on a full disk
    PhoneDiskFailsFlush,   // the run sent a photo to the phone
    LibraryDiskFailsFlush, // the run placed a photo in the library
};

struct RecordCase
{
    const char *name;
    Fault fault;
    const char *text; // the message key: "%1" the file or a folder of the disk, "%2" the system's reason
    int errorNumber;
};

void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncRecordNotWrittenTest : public ::testing::TestWithParam<RecordCase>
{
protected:
    SyncRecordNotWrittenTest()
    {
        platform::Localization::setLanguage(QStringLiteral("en"));
        ZVSynchManager::forgetErrorMessages();
        for (const QString &folder :
             {syncharness::libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
              ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }
    ~SyncRecordNotWrittenTest() override
    {
        ZVDiskFlushes::flushHook() = nullptr;
        platform::Localization::setLanguage(QString());
        ZVSynchManager::forgetErrorMessages();
    }

    SyncHarness h;
};

// Fills the file system of the folder to its last byte.
void fill(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

TEST_P(SyncRecordNotWrittenTest, SaysWhichFileOrDiskAndWhyAndTheNextRunStoresTheRecord)
{
    const RecordCase &c = GetParam();
    h.putOnPhone(PhotoA, photo(1));
    ASSERT_FALSE(h.runTwoWay().error);

    std::unique_ptr<SmallFileSystem> disk;
    QString place;
    switch (c.fault) {
    case Fault::RecordDiskFull: {
        h.putOnPhone(PhotoB, photo(2));
        const QString records = ZVSynchManager::trackDirPathWithItem(SyncHarness::item());
        disk = std::make_unique<SmallFileSystem>(records, 256 * 1024);
        if (!disk->isMounted())
            GTEST_SKIP() << "no small file system can be mounted here: " << disk->error().toStdString();
        fill(records);
        place = QDir::cleanPath(records) + QLatin1Char('/');
        break;
    }
    case Fault::PhoneDiskFailsFlush:
        SyncHarness::putInLibrary(PhotoB, photo(2));
        ZVDiskFlushes::flushHook() = [&c](int) { return c.errorNumber; };
        place = QFileInfo(h.phoneFile(PhotoB)).absolutePath();
        break;
    case Fault::LibraryDiskFailsFlush:
        h.putOnPhone(PhotoB, photo(2));
        ZVDiskFlushes::flushHook() = [&c](int) { return c.errorNumber; };
        place = QFileInfo(SyncHarness::libraryFile(PhotoB)).absolutePath();
        break;
    }

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(run.session);
    const QList<platform::Error> &errors = run.session->sufProcessErrors();
    const auto record = std::find_if(errors.cbegin(), errors.cend(), [](const platform::Error &e) {
        return e.code() == ZVSyncErrorCodeUpdateRecord.toLongLong();
    });
    ASSERT_NE(record, errors.cend()) << testing::PrintToString(run.errorCodes());
    const QString message = record->localizedDescription();
    const QString named = record->userInfo().value(platform::Error::FilePathKey).toString();
    EXPECT_TRUE(named.startsWith(place)) << named.toStdString();
    EXPECT_EQ(message,
              platform::L(QString::fromUtf8(c.text)).arg(named, QString::fromLocal8Bit(std::strerror(c.errorNumber))));
    // What the run brought across stays on both sides.
    EXPECT_EQ(h.onPhone(PhotoB), photo(2));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoB), photo(2));

    // The disk works again: the next run stores its record.
    ZVDiskFlushes::flushHook() = nullptr;
    if (disk) {
        ASSERT_TRUE(
            QFile::remove(ZVSynchManager::trackDirPathWithItem(SyncHarness::item()) + QStringLiteral("/filler")));
    }
    const syncharness::RunOutcome next = h.runTwoWay();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    const ZVSyncSessionPtr stored = SyncHarness::newestRecord();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(SyncHarness::recordedPaths(stored->filesDict2AfterSync()).contains(PhotoB.toLower()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SyncRecordNotWrittenTest,
    ::testing::Values(RecordCase{"RecordOnAFullDisk", Fault::RecordDiskFull,
                                 "The sync record “%1” could not be written: %2.", ENOSPC},
                      RecordCase{"PhoneDiskFailsItsFlush", Fault::PhoneDiskFailsFlush,
                                 "The sync record was not written: what the sync sent to the phone could not be saved "
                                 "on the phone's disk that holds “%1”: %2.",
                                 EIO},
                      RecordCase{"LibraryDiskFailsItsFlush", Fault::LibraryDiskFailsFlush,
                                 "The sync record was not written: the photos the sync placed on this computer could "
                                 "not be saved on the disk that holds “%1”: %2.",
                                 EIO}),
    testsupport::CaseName());

} // namespace
