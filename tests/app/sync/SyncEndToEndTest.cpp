// Whole two-way syncs between a simulated phone and the computer library of a
// private HOME, started through the shared manager as the application starts
// them. After each run the test reads what a user would find: the photos on
// both sides, the recycle bin, the star-and-rotation rows and the phone's
// records, and the stored sync record the next run starts from. Runs that do
// not finish (stopped, the phone pulled out, a full disk, a killed process)
// are each followed by a clean run that must neither lose a photo nor bring
// back one the user deleted.

#include "SyncHarness.h"

#include "support/CaseName.h"

#include "sync/ZVSyncCheckFreeDiskCapacityProcess.h"
#include "sync/ZVSyncNotSyncedFiles.h"
#include "sync/ZVSyncUnequalItem.h"
#include "zorviacore/ZVDeviceError.h"

namespace {

using syncharness::SyncHarness;
using syncharness::uniPathOf;

// A real JPEG of its own size for each n: the identity of a photo is its
// name, its size and its first bytes, so two versions of one photo must
// differ in size to count as changed.
QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 37) % 360, 200, 160), 8 * (2 + n % 40),
                                     8 * (2 + (n / 40) % 40));
}

class SyncEndToEndTest : public ::testing::Test
{
protected:
    void TearDown() override { ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(std::nullopt); }

    // Both sides hold exactly these photos with the same content, and the
    // newest record lists exactly them on both sides.
    void expectInSync(const QStringList &relatives)
    {
        QStringList sorted = relatives;
        sorted.sort();
        EXPECT_EQ(h.phoneFiles(), sorted);
        EXPECT_EQ(SyncHarness::libraryFiles().size(), sorted.size());
        for (const QString &relative : sorted) {
            EXPECT_FALSE(h.onPhone(relative).isEmpty()) << relative.toStdString();
            EXPECT_EQ(SyncHarness::inLibrary(relative), h.onPhone(relative)) << relative.toStdString();
        }
        const ZVSyncSessionPtr record = SyncHarness::newestRecord();
        ASSERT_TRUE(record);
        QStringList lowered;
        for (const QString &relative : sorted)
            lowered.append(relative.toLower());
        lowered.sort();
        EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()), lowered);
        EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()), lowered);
    }

    // A first run that leaves both sides with these photos.
    void syncFirst(const QStringList &onPhone, const QStringList &inLibrary)
    {
        int n = 100;
        for (const QString &relative : onPhone)
            h.putOnPhone(relative, photo(++n));
        for (const QString &relative : inLibrary)
            SyncHarness::putInLibrary(relative, photo(++n));
        const syncharness::RunOutcome first = h.runTwoWay();
        ASSERT_TRUE(first.ended);
        ASSERT_FALSE(first.error) << first.error.description().toStdString();
        expectInSync(onPhone + inLibrary);
    }

    // After a first run with keep.jpg and deleted.jpg, the user deletes
    // deleted.jpg on the phone and takes six new photos there; answers them.
    QStringList deleteOneAndTakeSixOnThePhone()
    {
        syncFirst({QStringLiteral("DCIM/Camera/keep.jpg"), QStringLiteral("DCIM/Camera/deleted.jpg")}, {});
        h.removeFromPhone(QStringLiteral("DCIM/Camera/deleted.jpg"));
        QStringList added;
        for (int i = 0; i < 6; ++i) {
            added.append(QStringLiteral("DCIM/Camera/new%1.jpg").arg(i));
            h.putOnPhone(added.last(), photo(200 + i));
        }
        return added;
    }

    SyncHarness h;
};

TEST_F(SyncEndToEndTest, FirstSyncCopiesEachSidesPhotosToTheOtherAndRecordsThem)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_0001.jpg"), photo(1));
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_0002.jpg"), photo(2));
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/Computer.jpg"), photo(3));

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << run.error.description().toStdString();
    EXPECT_EQ(run.completeNotifications, 1);
    expectInSync({QStringLiteral("DCIM/Camera/IMG_0001.jpg"), QStringLiteral("DCIM/Camera/IMG_0002.jpg"),
                  QStringLiteral("DCIM/Camera/Computer.jpg")});
    EXPECT_EQ(SyncHarness::recordFiles().size(), 1);
    EXPECT_FALSE(ZVSyncMacDevice::sharedInstance()->hasUnflushedPlacedFiles())
        << "the record says the phone's photos arrived only once they are flushed";
    EXPECT_TRUE(SyncHarness::binFiles().isEmpty());
    EXPECT_FALSE(ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()));
}

TEST_F(SyncEndToEndTest, APhotoAddedOnEachSideArrivesOnTheOther)
{
    syncFirst({QStringLiteral("DCIM/Camera/a.jpg")}, {});
    h.putOnPhone(QStringLiteral("DCIM/Camera/fromPhone.jpg"), photo(10));
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/fromComputer.jpg"), photo(11));

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << run.error.description().toStdString();
    expectInSync({QStringLiteral("DCIM/Camera/a.jpg"), QStringLiteral("DCIM/Camera/fromPhone.jpg"),
                  QStringLiteral("DCIM/Camera/fromComputer.jpg")});
}

TEST_F(SyncEndToEndTest, APhotoDeletedOnTheComputerGoesFromThePhoneAndStaysInTheBin)
{
    syncFirst({QStringLiteral("DCIM/Camera/keep.jpg"), QStringLiteral("DCIM/Camera/gone.jpg")}, {});
    const QByteArray goneBytes = h.onPhone(QStringLiteral("DCIM/Camera/gone.jpg"));
    SyncHarness::deleteInLibrary(QStringLiteral("DCIM/Camera/gone.jpg"));

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << run.error.description().toStdString();
    expectInSync({QStringLiteral("DCIM/Camera/keep.jpg")});
    EXPECT_EQ(SyncHarness::inBin(QStringLiteral("DCIM/Camera/gone.jpg")), goneBytes);
}

TEST_F(SyncEndToEndTest, APhotoDeletedOnThePhoneGoesToTheBinOnTheComputer)
{
    syncFirst({QStringLiteral("DCIM/Camera/keep.jpg")}, {QStringLiteral("DCIM/Camera/gone.jpg")});
    const QByteArray goneBytes = SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/gone.jpg"));
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(QStringLiteral("DCIM/Camera/gone.jpg"), 1, 90).isNull());
    h.removeFromPhone(QStringLiteral("DCIM/Camera/gone.jpg"));

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << run.error.description().toStdString();
    expectInSync({QStringLiteral("DCIM/Camera/keep.jpg")});
    EXPECT_EQ(SyncHarness::inBin(QStringLiteral("DCIM/Camera/gone.jpg")), goneBytes);
    // The photo's star and rotation went into the bin with it.
    const ZVSyncFileMetaDataPtr row = SyncHarness::binMetaData(QStringLiteral("DCIM/Camera/gone.jpg"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->starred(), 1);
    EXPECT_EQ(row->rotation(), 90u);
    EXPECT_FALSE(SyncHarness::libraryMetaData(QStringLiteral("DCIM/Camera/gone.jpg")));
}

TEST_F(SyncEndToEndTest, APhotoChangedOnBothSidesKeepsBothContents)
{
    syncFirst({QStringLiteral("DCIM/Camera/both.jpg")}, {});
    const QByteArray computerVersion = photo(50);
    const QByteArray phoneVersion = photo(51);
    ASSERT_NE(computerVersion, phoneVersion);
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/both.jpg"), computerVersion);
    h.putOnPhone(QStringLiteral("DCIM/Camera/both.jpg"), phoneVersion);

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << run.error.description().toStdString();
    // The computer's content keeps the name; the phone's is kept beside it
    // under a time-suffixed name, on both sides.
    EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/both.jpg")), computerVersion);
    EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/both.jpg")), computerVersion);
    const QStringList phoneFiles = h.phoneFiles();
    ASSERT_EQ(phoneFiles.size(), 2);
    const QString kept = phoneFiles.filter(QStringLiteral("both_")).value(0);
    ASSERT_FALSE(kept.isEmpty()) << phoneFiles.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(h.onPhone(kept), phoneVersion);
    EXPECT_EQ(SyncHarness::inLibrary(kept), phoneVersion);

    // The next run finds both sides alike and changes nothing.
    const syncharness::RunOutcome again = h.runTwoWay();
    ASSERT_TRUE(again.ended);
    expectInSync({QStringLiteral("DCIM/Camera/both.jpg"), kept});
}

TEST_F(SyncEndToEndTest, StarAndRotationTravelBothWays)
{
    syncFirst({QStringLiteral("DCIM/Camera/phoneStar.jpg")}, {QStringLiteral("DCIM/Camera/computerStar.jpg")});
    ASSERT_TRUE(SyncHarness::setLibraryMetaData(QStringLiteral("DCIM/Camera/computerStar.jpg"), 1, 90).isNull());
    ASSERT_TRUE(h.setPhoneMetaData(QStringLiteral("DCIM/Camera/phoneStar.jpg"), 1, 180).isNull());

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << run.error.description().toStdString();

    const ZVSyncFileMetaDataPtr onPhone = h.phoneMetaData(QStringLiteral("DCIM/Camera/computerStar.jpg"));
    ASSERT_TRUE(onPhone);
    EXPECT_EQ(onPhone->starred(), 1);
    EXPECT_EQ(onPhone->rotation(), 90u);
    const ZVSyncFileMetaDataPtr inLibrary = SyncHarness::libraryMetaData(QStringLiteral("DCIM/Camera/phoneStar.jpg"));
    ASSERT_TRUE(inLibrary);
    EXPECT_EQ(inLibrary->starred(), 1);
    EXPECT_EQ(inLibrary->rotation(), 180u);
}

// A library store cut short by a crash: the next run keeps it aside, makes
// it anew and fills it from the phone; the photos synced long before are not
// told as copies that failed.
TEST_F(SyncEndToEndTest, ADamagedLibraryStoreIsMadeAnewAndFilledFromThePhone)
{
    syncFirst({QStringLiteral("DCIM/Camera/IMG_1.jpg"), QStringLiteral("DCIM/Camera/IMG_2.jpg")}, {});
    ASSERT_TRUE(h.setPhoneMetaData(QStringLiteral("DCIM/Camera/IMG_1.jpg"), 1, 90).isNull());
    const QString store = SyncHarness::library()->starDBPathWithFileType(1);
    // As the next start of the program finds the store.
    SyncHarness::library()->closeStore();
    const QByteArray whole = testsupport::readFile(store);
    ASSERT_GT(whole.size(), 100);
    {
        QFile cut(store);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(cut.write(whole.left(60)), 60);
    }

    for (int run = 0; run < 2; ++run) {
        const syncharness::RunOutcome again = h.runTwoWay();
        ASSERT_TRUE(again.ended);
        EXPECT_FALSE(again.error) << "run " << run << ": " << again.error.description().toStdString();
    }
    const ZVSyncFileMetaDataPtr inLibrary = SyncHarness::libraryMetaData(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    ASSERT_TRUE(inLibrary);
    EXPECT_EQ(inLibrary->starred(), 1);
    EXPECT_EQ(inLibrary->rotation(), 90u);
    const QStringList aside =
        QDir(QFileInfo(store).absolutePath()).entryList({QStringLiteral("metaDatas.db.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::readFile(QFileInfo(store).absolutePath() + QLatin1Char('/') + aside.first()),
              whole.left(60));
    expectInSync({QStringLiteral("DCIM/Camera/IMG_1.jpg"), QStringLiteral("DCIM/Camera/IMG_2.jpg")});
}

// Photos neither side keeps a star or turn for need no metadata: a run
// after the first has nothing to do, and a star set on the phone later still
// reaches the library.
TEST_F(SyncEndToEndTest, ARunWithNothingChangedPlansNoWorkAndALaterStarStillArrives)
{
    // Both sides already hold the same photos: the first run copies nothing
    // and writes no record of its own for them.
    const QStringList both{QStringLiteral("DCIM/Camera/phone1.jpg"), QStringLiteral("DCIM/Camera/phone2.jpg")};
    for (int n = 0; n < both.size(); ++n) {
        h.putOnPhone(both[n], photo(n));
        SyncHarness::putInLibrary(both[n], photo(n));
    }
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/computer1.jpg"), photo(7));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << first.error.description().toStdString();
    for (int run = 0; run < 2; ++run) {
        const syncharness::RunOutcome again = h.runTwoWay();
        ASSERT_TRUE(again.ended);
        EXPECT_FALSE(again.error) << again.error.description().toStdString();
        ASSERT_TRUE(again.session);
        EXPECT_EQ(again.session->stepGroupDict().size(), 0) << "run " << run;
    }

    ASSERT_TRUE(h.setPhoneMetaData(QStringLiteral("DCIM/Camera/phone2.jpg"), 1, 0).isNull());
    const syncharness::RunOutcome starred = h.runTwoWay();
    ASSERT_TRUE(starred.ended);
    EXPECT_FALSE(starred.error) << starred.error.description().toStdString();
    const ZVSyncFileMetaDataPtr inLibrary = SyncHarness::libraryMetaData(QStringLiteral("DCIM/Camera/phone2.jpg"));
    ASSERT_TRUE(inLibrary);
    EXPECT_EQ(inLibrary->starred(), 1);
    expectInSync(both + QStringList{QStringLiteral("DCIM/Camera/computer1.jpg")});
}

// A rerun lets go of the record it started from before it writes its own,
// and the record it writes still names every photo on both sides.
TEST_F(SyncEndToEndTest, ARerunLetsGoOfTheRecordItStartedFromAndStillRecordsEveryPhoto)
{
    QStringList photos{QStringLiteral("DCIM/Camera/phone1.jpg"), QStringLiteral("DCIM/Camera/phone2.jpg")};
    h.putOnPhone(photos[0], photo(1));
    h.putOnPhone(photos[1], photo(2));
    photos.append(QStringLiteral("DCIM/Camera/computer1.jpg"));
    SyncHarness::putInLibrary(photos.last(), photo(3));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << first.error.description().toStdString();

    photos.append(QStringLiteral("DCIM/Camera/phone3.jpg"));
    h.putOnPhone(photos.last(), photo(4));
    const syncharness::RunOutcome again = h.runTwoWay();
    ASSERT_TRUE(again.ended);
    EXPECT_FALSE(again.error) << again.error.description().toStdString();
    ASSERT_TRUE(again.session && again.session->lastSession());
    EXPECT_TRUE(again.session->lastSession()->filesDict1AfterSync()->isEmpty());
    EXPECT_TRUE(again.session->lastSession()->filesDict2AfterSync()->isEmpty());
    expectInSync(photos);
}

// A run cut short at its first completed group, by the way given; the
// deletion made on the phone before it must neither be undone by the next
// run nor lost, and every new photo must arrive.
struct CutCase
{
    const char *name;
    std::function<void(SyncHarness &)> cut;
    std::function<void(SyncHarness &)> mend;
    qint64 errorCode;
};

void PrintTo(const CutCase &cutCase, std::ostream *os)
{
    *os << cutCase.name;
}

class SyncCutShortTest : public SyncEndToEndTest, public ::testing::WithParamInterface<CutCase>
{
};

TEST_P(SyncCutShortTest, TheNextRunNeitherResurrectsNorLosesAPhoto)
{
    const QStringList added = deleteOneAndTakeSixOnThePhone();

    bool cut = false;
    const syncharness::RunOutcome stopped = h.runTwoWay(false, [&](int) {
        if (!cut) {
            cut = true;
            GetParam().cut(h);
        }
    });
    ASSERT_TRUE(stopped.ended);
    EXPECT_TRUE(cut);
    EXPECT_EQ(stopped.completeNotifications, 1);
    EXPECT_TRUE(stopped.error);
    EXPECT_TRUE(stopped.hasErrorCode(GetParam().errorCode)) << testing::PrintToString(stopped.errorCodes());
    EXPECT_FALSE(ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()));
    // Not every group ran, and the deleted photo did not come back to the phone.
    EXPECT_LT(SyncHarness::libraryFiles().size() + SyncHarness::binFiles().size(), 8);
    EXPECT_TRUE(h.onPhone(QStringLiteral("DCIM/Camera/deleted.jpg")).isEmpty());
    // The record still knows the deleted photo unless its deletion was done.
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    const QString deletedKey = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(QStringLiteral("DCIM/Camera/deleted.jpg")));
    const bool deletionDone = !SyncHarness::inBin(QStringLiteral("DCIM/Camera/deleted.jpg")).isEmpty();
    EXPECT_EQ(record->filesDict1AfterSync()->contains(deletedKey), !deletionDone);
    EXPECT_EQ(record->filesDict2AfterSync()->contains(deletedKey), !deletionDone);

    GetParam().mend(h);
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectInSync(QStringList{QStringLiteral("DCIM/Camera/keep.jpg")} + added);
    EXPECT_FALSE(SyncHarness::inBin(QStringLiteral("DCIM/Camera/deleted.jpg")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, SyncCutShortTest,
    ::testing::Values(CutCase{"StoppedByTheUser",
                              [](SyncHarness &) {
                                  ZVSynchManager::sharedManager()->suspendSyncWithItemCompletion(SyncHarness::item(),
                                                                                                 {});
                              },
                              [](SyncHarness &) {}, ZVSyncErrorCodeStopped.toLongLong()},
                      CutCase{"PhoneUnplugged", [](SyncHarness &harness) { harness.unplugPhone(); },
                              [](SyncHarness &harness) { harness.replugPhone(); }, ZVDeviceError::PhoneGone}),
    testsupport::CaseName());

TEST_F(SyncEndToEndTest, ASingleFailingPhotoFailsAloneAndArrivesOnceItCan)
{
    syncFirst({QStringLiteral("DCIM/Camera/first.jpg")}, {});
    h.putOnPhone(QStringLiteral("DCIM/Camera/good.jpg"), photo(30));
    h.putOnPhone(QStringLiteral("DCIM/Camera/blocked.jpg"), photo(31));
    // A folder in the library where the photo would go: its copy cannot be
    // written.
    const QString blocker = SyncHarness::libraryFile(QStringLiteral("DCIM/Camera/blocked.jpg"));
    ASSERT_TRUE(QDir().mkpath(blocker));

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    // The run says that one photo did not arrive, and which.
    EXPECT_TRUE(run.error);
    ASSERT_EQ(run.errorCodes(), QList<qint64>{ZVSyncErrorCodeFilesNotSynced.toLongLong()});
    const platform::Error notSynced = run.session->sufProcessErrors().constFirst();
    EXPECT_EQ(ZVSyncNotSynced::countOfError(notSynced), 1);
    EXPECT_TRUE(notSynced.localizedDescription().contains(QStringLiteral("DCIM/Camera/blocked.jpg")))
        << notSynced.localizedDescription().toStdString();
    EXPECT_FALSE(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/good.jpg")).isEmpty());
    EXPECT_FALSE(QFileInfo(blocker).isFile());
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    const QString blockedKey = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(QStringLiteral("DCIM/Camera/blocked.jpg")));
    EXPECT_FALSE(record->filesDict1AfterSync()->contains(blockedKey));
    EXPECT_FALSE(record->filesDict2AfterSync()->contains(blockedKey));

    ASSERT_TRUE(QDir(blocker).removeRecursively());
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectInSync({QStringLiteral("DCIM/Camera/first.jpg"), QStringLiteral("DCIM/Camera/good.jpg"),
                  QStringLiteral("DCIM/Camera/blocked.jpg")});
}

TEST_F(SyncEndToEndTest, LowDiskOnTheComputerRefusesTheRunAndTouchesNothing)
{
    syncFirst({QStringLiteral("DCIM/Camera/a.jpg")}, {});
    h.putOnPhone(QStringLiteral("DCIM/Camera/big.jpg"), photo(40));
    h.removeFromPhone(QStringLiteral("DCIM/Camera/a.jpg"));
    const QStringList libraryBefore = SyncHarness::libraryFiles();
    const QStringList recordsBefore = SyncHarness::recordFiles();
    const ZVSyncSessionPtr recordBefore = SyncHarness::newestRecord();
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(1024.0 * 1024.0);

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.hasErrorCode(ZVSyncErrorCodeDevice1DiskSpace.toLongLong()))
        << testing::PrintToString(run.errorCodes());
    EXPECT_EQ(run.completeNotifications, 1);
    EXPECT_EQ(SyncHarness::libraryFiles(), libraryBefore);
    EXPECT_TRUE(SyncHarness::binFiles().isEmpty());
    EXPECT_EQ(h.phoneFiles(), QStringList{QStringLiteral("DCIM/Camera/big.jpg")});
    // The record the next run starts from says what the last finished run
    // left, not what this one listed.
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()),
              SyncHarness::recordedPaths(recordBefore->filesDict1AfterSync()));
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()),
              SyncHarness::recordedPaths(recordBefore->filesDict2AfterSync()));

    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(std::nullopt);
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectInSync({QStringLiteral("DCIM/Camera/big.jpg")});
    EXPECT_FALSE(SyncHarness::inBin(QStringLiteral("DCIM/Camera/a.jpg")).isEmpty());
}

TEST_F(SyncEndToEndTest, APhoneThatCannotBeListedEndsTheRunWithItsErrorAndKeepsTheRecord)
{
    syncFirst({QStringLiteral("DCIM/Camera/a.jpg")}, {QStringLiteral("DCIM/Camera/b.jpg")});
    const ZVSyncSessionPtr recordBefore = SyncHarness::newestRecord();
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/new.jpg"), photo(80));
    h.unplugPhone();

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.hasErrorCode(ZVSyncErrorCodeRemoteFiles.toLongLong())) << testing::PrintToString(run.errorCodes());
    EXPECT_EQ(run.completeNotifications, 1);
    EXPECT_FALSE(ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()));
    // Nothing ran, and the record the next run starts from is the last
    // finished run's: the computer's new photo is not taken for synced.
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()),
              SyncHarness::recordedPaths(recordBefore->filesDict1AfterSync()));
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()),
              SyncHarness::recordedPaths(recordBefore->filesDict2AfterSync()));

    h.replugPhone();
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    expectInSync({QStringLiteral("DCIM/Camera/a.jpg"), QStringLiteral("DCIM/Camera/b.jpg"),
                  QStringLiteral("DCIM/Camera/new.jpg")});
}

TEST_F(SyncEndToEndTest, ARecordThatCannotBeWrittenStillEndsTheRunWithItsError)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/a.jpg"), photo(60));
    // A plain file where the item's record folder would be made.
    const QString trackDir = QDir::cleanPath(ZVSynchManager::trackDirPathWithItem(SyncHarness::item()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(trackDir).absolutePath()));
    QDir(trackDir).removeRecursively();
    {
        QFile blocker(trackDir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.hasErrorCode(ZVSyncErrorCodeUpdateRecord.toLongLong())) << testing::PrintToString(run.errorCodes());
    EXPECT_EQ(run.completeNotifications, 1);
    EXPECT_FALSE(ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()));
    EXPECT_FALSE(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/a.jpg")).isEmpty());
}

TEST_F(SyncEndToEndTest, AnEmptyOneWayPushAddsNoRecord)
{
    syncFirst({QStringLiteral("DCIM/Camera/a.jpg")}, {});
    const QStringList recordsBefore = SyncHarness::recordFiles();
    auto push = ZVSyncUnequalItem::itemWithDevice1Device2FileType(SyncHarness::library(),
                                                                  ZVSyncPhoneDevice::sharedInstance(), 1);
    push->setMasterDevice(SyncHarness::library());
    bool ended = false;
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
        push, true, [&](const ZVSyncSessionPtr &, const platform::Error &) { ended = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return ended; }, 60000));
    EXPECT_EQ(SyncHarness::recordFiles(), recordsBefore);
}

TEST_F(SyncEndToEndTest, AOneWayPushOfANewPhotoSendsItAndExtendsTheRecord)
{
    syncFirst({QStringLiteral("DCIM/Camera/a.jpg")}, {});
    ASSERT_TRUE(SyncHarness::pushNewLibraryPhoto(QStringLiteral("DCIM/Camera/pushed.jpg"), photo(70)));

    EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/pushed.jpg")), photo(70));
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    // The previous record with the push: the phone side now lists the photo.
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()),
              (QStringList{QStringLiteral("dcim/camera/a.jpg"), QStringLiteral("dcim/camera/pushed.jpg")}));
}

// The program of the kill test runs a two-way sync in its own process on the
// same phone folder and library and stops at the group it is told, saying
// so in a file; the test then kills it.
TEST_F(SyncEndToEndTest, AProcessKilledMidRunIsFollowedByACleanRun)
{
    const QStringList added = deleteOneAndTakeSixOnThePhone();
    h.runAndKillAt(QStringLiteral("2"));
    ASSERT_FALSE(HasFatalFailure());

    // Killed after two groups: some photos have come, no record of the run.
    EXPECT_EQ(SyncHarness::recordFiles().size(), 1);
    EXPECT_TRUE(h.onPhone(QStringLiteral("DCIM/Camera/deleted.jpg")).isEmpty());

    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectInSync(QStringList{QStringLiteral("DCIM/Camera/keep.jpg")} + added);
    EXPECT_FALSE(SyncHarness::inBin(QStringLiteral("DCIM/Camera/deleted.jpg")).isEmpty());
}

} // namespace
