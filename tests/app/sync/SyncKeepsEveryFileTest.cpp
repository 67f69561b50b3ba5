// Two-way syncs between a simulated phone and the computer library of a
// private HOME, through the shared manager, in which nothing the user did
// not delete may be deleted or moved to a trash on either side: the phone's
// videos beside its photos, videos an earlier version copied and recorded,
// photos the phone's media scan does not list, a .jfif photo, the computer's
// half-written temporaries, and a library folder that is gone or cannot be
// read, or a phone folder that cannot be read.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "support/NoAccessOverride.h"

#include "Categories/NSFileManager+MD5.h"
#include "platform/AtomicFile.h"
#include "sync/ZVSyncUnequalItem.h"
#include "zorviacore/ZVDeviceError.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

using syncharness::libraryFolder;
using syncharness::SyncHarness;
using syncharness::uniPathOf;
using syncharness::writeFile;

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 37) % 360, 200, 160), 8 * (2 + n % 40),
                                     8 * (2 + (n / 40) % 40));
}

// Not a real video: the phone and the computer tell videos by their name.
QByteArray video(int n)
{
    return QByteArray("\x00\x00\x00\x18"
                      "ftypmp42",
                      12) +
           QByteArray(500 + n, char('a' + n % 26));
}

// Where an earlier version put the phone's videos on the computer.
QString computerVideoFile(const QString &relative)
{
    auto file = syncharness::photoRecord(relative);
    file->setType(ZVSyncFile::TypeVideo);
    return SyncHarness::library()->localAbsFilePathWithFile(file);
}

class SyncKeepsEveryFileTest : public ::testing::Test
{
public:
    // Each test starts from a computer that has never synced: no library,
    // bin or record left by another test of the same process.
    SyncKeepsEveryFileTest()
    {
        for (const QString &folder :
             {libraryFolder(), SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypeVideo),
              SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypePhoto),
              ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }

    syncharness::RunOutcome run(bool realTime = false)
    {
        const syncharness::RunOutcome outcome = h.runTwoWay(realTime);
        EXPECT_TRUE(outcome.ended);
        return outcome;
    }

protected:
    // Every file of the phone (its storage, not its trash) with its bytes.
    QMap<QString, QByteArray> phoneContents() const
    {
        QMap<QString, QByteArray> contents;
        for (const QString &file : syncharness::filesBelow(h.phoneFolder().storagePath()))
            contents.insert(file, testsupport::readFile(h.phoneFile(file)));
        return contents;
    }
    static QMap<QString, QByteArray> computerContents(const QString &folder)
    {
        QMap<QString, QByteArray> contents;
        for (const QString &file : syncharness::filesBelow(folder))
            contents.insert(file, testsupport::readFile(folder + QLatin1Char('/') + file));
        return contents;
    }
    QStringList phoneTrash() const { return syncharness::filesBelow(h.phoneFolder().trashPath()); }

    // Nothing went to a trash, and every file that was on either side is
    // still there with the same bytes.
    void expectNothingLost(const QMap<QString, QByteArray> &phoneBefore, const QMap<QString, QByteArray> &libraryBefore,
                           const char *when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(phoneTrash(), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        const QMap<QString, QByteArray> phoneNow = phoneContents();
        for (auto it = phoneBefore.cbegin(); it != phoneBefore.cend(); ++it)
            EXPECT_EQ(phoneNow.value(it.key()), it.value()) << "phone " << it.key().toStdString();
        const QMap<QString, QByteArray> libraryNow = computerContents(libraryFolder());
        for (auto it = libraryBefore.cbegin(); it != libraryBefore.cend(); ++it)
            EXPECT_EQ(libraryNow.value(it.key()), it.value()) << "library " << it.key().toStdString();
    }

    SyncHarness h;
};

// ---- The phone's videos and the photo sync ----

// How the run after the first one comes about.
struct LaterRun
{
    const char *name;
    std::function<syncharness::RunOutcome(SyncKeepsEveryFileTest &, SyncHarness &)> run;
};

void PrintTo(const LaterRun &later, std::ostream *os)
{
    *os << later.name;
}

class SyncLaterRunTest : public SyncKeepsEveryFileTest, public ::testing::WithParamInterface<LaterRun>
{
public:
    // A full run in a program of its own, as after quitting and starting again.
    static syncharness::RunOutcome runInANewProcess(SyncHarness &harness)
    {
        harness.disconnectPhone();
        testsupport::TempDir signalDir;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // It stops only after more groups than the run has: it runs to its end.
        program.start(testsupport::buildDir() + QStringLiteral("/" TANDEMO_SYNC_HARNESS_PROGRAM),
                      {harness.phonePath(), QString::fromLatin1(SyncHarness::Serial), QStringLiteral("100000"),
                       signalDir.filePath(QStringLiteral("never"))});
        syncharness::RunOutcome outcome;
        outcome.ended = program.waitForStarted() && program.waitForFinished(120000) &&
                        program.exitStatus() == QProcess::NormalExit && program.exitCode() == 3;
        harness.connectPhone();
        return outcome;
    }
};

TEST_P(SyncLaterRunTest, PhotosAndVideosOnBothSidesStayWhereTheyAre)
{
    // The phone as the demo phone has it: photos and two videos, one beside
    // the camera's photos.
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_20160510_101000.jpg"), photo(1));
    h.putOnPhone(QStringLiteral("DCIM/Camera/VID_20160510_101500.mp4"), video(1));
    h.putOnPhone(QStringLiteral("Movies/Holiday.mp4"), video(2));
    h.putOnPhone(QStringLiteral("Pictures/Trip/beach.png"), photo(2));
    // The computer: a photo of its own, a video of its own in the library's
    // photo folder and one an earlier version left in its video folder.
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/Computer.jpg"), photo(3));
    writeFile(SyncHarness::libraryFile(QStringLiteral("DCIM/Camera/Computer.mp4")), video(3));
    writeFile(computerVideoFile(QStringLiteral("Movies/Old.mp4")), video(4));

    const syncharness::RunOutcome first = run(true);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    // The photos went across; the videos stayed where they were.
    EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/Computer.jpg")), photo(3));
    EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/IMG_20160510_101000.jpg")), photo(1));
    EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("Pictures/Trip/beach.png")), photo(2));
    EXPECT_TRUE(h.onPhone(QStringLiteral("DCIM/Camera/Computer.mp4")).isEmpty());
    EXPECT_FALSE(QFile::exists(computerVideoFile(QStringLiteral("DCIM/Camera/VID_20160510_101500.mp4"))));
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    for (const QString &key : record->filesDict1AfterSync()->keys() + record->filesDict2AfterSync()->keys())
        EXPECT_FALSE(key.endsWith(QStringLiteral(".mp4"))) << key.toStdString();

    const QMap<QString, QByteArray> phoneBefore = phoneContents();
    const QMap<QString, QByteArray> libraryBefore = computerContents(libraryFolder());
    const QMap<QString, QByteArray> videosBefore =
        computerContents(SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypeVideo));
    for (int round = 0; round < 2; ++round) {
        const syncharness::RunOutcome later = GetParam().run(*this, h);
        ASSERT_TRUE(later.ended);
        EXPECT_FALSE(later.error) << testing::PrintToString(later.errorCodes());
        expectNothingLost(phoneBefore, libraryBefore, round == 0 ? "second run" : "third run");
        EXPECT_EQ(phoneContents(), phoneBefore);
        EXPECT_EQ(computerContents(libraryFolder()), libraryBefore);
        EXPECT_EQ(computerContents(SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypeVideo)),
                  videosBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SyncLaterRunTest,
    ::testing::Values(
        LaterRun{"AnotherFullRun", [](SyncKeepsEveryFileTest &test, SyncHarness &) { return test.run(); }},
        LaterRun{"AfterThePhoneWasPluggedAgain",
                 [](SyncKeepsEveryFileTest &test, SyncHarness &harness) {
                     harness.unplugPhone();
                     harness.disconnectPhone();
                     harness.replugPhone();
                     harness.connectPhone();
                     return test.run(true);
                 }},
        LaterRun{"AfterARestart", [](SyncKeepsEveryFileTest &,
                                     SyncHarness &harness) { return SyncLaterRunTest::runInANewProcess(harness); }},
        LaterRun{"SyncSwitchedOffAndOn",
                 [](SyncKeepsEveryFileTest &test, SyncHarness &) {
                     // Off keeps the record and the phone's synced mark.
                     ZVSynchManager *manager = ZVSynchManager::sharedManager();
                     bool off = false;
                     manager->updateStartTypeWithItemTypeCompletion(SyncHarness::item(), 0,
                                                                    [&](bool, const platform::Error &) { off = true; });
                     EXPECT_TRUE(testsupport::waitFor([&] { return off; }));
                     bool realTimeOff = false;
                     manager->updateRealTimeSyncWithItemEnableCompletion(
                         SyncHarness::item(), false, [&](bool, const platform::Error &) { realTimeOff = true; });
                     EXPECT_TRUE(testsupport::waitFor([&] { return realTimeOff; }));
                     bool on = false;
                     manager->updateStartTypeWithItemTypeCompletion(SyncHarness::item(), 1,
                                                                    [&](bool, const platform::Error &) { on = true; });
                     EXPECT_TRUE(testsupport::waitFor([&] { return on; }));
                     return test.run(true);
                 }}),
    testsupport::CaseName());

TEST_F(SyncKeepsEveryFileTest, AVideoRecordedWhileSyncIsOnStaysAfterAPushAndTwoFullRuns)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    ASSERT_FALSE(run(true).error);
    h.putOnPhone(QStringLiteral("DCIM/Camera/VID_2.mp4"), video(2));
    // A photo imported on the computer is pushed at once while real time is on.
    ASSERT_TRUE(SyncHarness::pushNewLibraryPhoto(QStringLiteral("DCIM/Camera/pushed.jpg"), photo(5)));
    ASSERT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/pushed.jpg")), photo(5));

    const QMap<QString, QByteArray> phoneBefore = phoneContents();
    const QMap<QString, QByteArray> libraryBefore = computerContents(libraryFolder());
    for (int round = 0; round < 2; ++round) {
        const syncharness::RunOutcome later = run(true);
        EXPECT_FALSE(later.error) << testing::PrintToString(later.errorCodes());
        expectNothingLost(phoneBefore, libraryBefore, round == 0 ? "first full run" : "second full run");
    }
    EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/VID_2.mp4")), video(2));
}

// An earlier version listed the phone's videos with its photos, copied them
// into the computer's video folder and recorded them on both sides. After
// the update they are neither deleted nor copied again, on either side.
TEST_F(SyncKeepsEveryFileTest, VideosARecordOfAnEarlierVersionHoldsAreLeftAloneOnBothSides)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    h.putOnPhone(QStringLiteral("DCIM/Camera/VID_1.mp4"), video(1));
    h.putOnPhone(QStringLiteral("Movies/Holiday.mp4"), video(2));
    ASSERT_FALSE(run().error);
    // The record as the earlier version left it: the videos on both sides,
    // on the phone's side as videos, on the computer's in its video folder.
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    for (const QString &relative : {QStringLiteral("DCIM/Camera/VID_1.mp4"), QStringLiteral("Movies/Holiday.mp4")}) {
        writeFile(computerVideoFile(relative), h.onPhone(relative));
        const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(relative));
        auto onComputer = syncharness::photoRecord(relative);
        onComputer->setLocalAbsPath(computerVideoFile(relative));
        onComputer->setChecksum(NSFileManagerMD5::getMD5WithFilePath(computerVideoFile(relative)).value_or(QString()));
        onComputer->setSize(h.onPhone(relative).size());
        record->filesDict1AfterSync()->insert(key, onComputer);
        auto onPhone = onComputer->deepCopy();
        onPhone->setType(ZVSyncFile::TypeVideo);
        onPhone->setLocalAbsPath(QString());
        record->filesDict2AfterSync()->insert(key, onPhone);
    }
    const QString recordPath =
        ZVSynchManager::trackDirPathWithItem(SyncHarness::item()) + SyncHarness::recordFiles().last();
    ASSERT_TRUE(platform::AtomicFile::write(recordPath, record->archivedData()));

    const QMap<QString, QByteArray> phoneBefore = phoneContents();
    const QMap<QString, QByteArray> libraryBefore = computerContents(libraryFolder());
    for (int round = 0; round < 2; ++round) {
        const syncharness::RunOutcome later = run(true);
        EXPECT_FALSE(later.error) << testing::PrintToString(later.errorCodes());
        expectNothingLost(phoneBefore, libraryBefore, round == 0 ? "first run after the update" : "second run");
        EXPECT_EQ(phoneContents(), phoneBefore);
        EXPECT_EQ(computerContents(libraryFolder()), libraryBefore) << "no video was copied into the photo folder";
    }
    EXPECT_EQ(testsupport::readFile(computerVideoFile(QStringLiteral("Movies/Holiday.mp4"))), video(2));
}

// ---- One rule on both sides ----

TEST_F(SyncKeepsEveryFileTest, AJfifPhotoPutIntoTheLibraryByHandSurvivesTwoRuns)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    ASSERT_FALSE(run().error);
    SyncHarness::putInLibrary(QStringLiteral("Download/scan.jfif"), photo(9));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const syncharness::RunOutcome later = run();
        EXPECT_FALSE(later.error) << testing::PrintToString(later.errorCodes());
        EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("Download/scan.jfif")), photo(9));
        EXPECT_EQ(h.onPhone(QStringLiteral("Download/scan.jfif")), photo(9));
        EXPECT_EQ(phoneTrash(), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    }
}

TEST_F(SyncKeepsEveryFileTest, HiddenFilesOfEitherSideAreNeverTakenForPhotos)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    // What a write cut short leaves beside the photo it was writing, on the
    // computer, and a hidden file on the phone.
    const QString temporary =
        QFileInfo(SyncHarness::libraryFile(QStringLiteral("DCIM/Camera/IMG_2.jpg"))).absolutePath() +
        QStringLiteral("/.IMG_2.jpg.atomic-Ab12Cd");
    writeFile(temporary, photo(2).left(300));
    h.putOnPhone(QStringLiteral("DCIM/Camera/.pending-IMG_3.jpg"), photo(3));

    for (int round = 0; round < 2; ++round) {
        const syncharness::RunOutcome outcome = run();
        EXPECT_FALSE(outcome.error) << testing::PrintToString(outcome.errorCodes());
    }
    EXPECT_EQ(h.phoneFiles(), QStringList{QStringLiteral("DCIM/Camera/IMG_1.jpg")});
    EXPECT_TRUE(h.onPhone(QStringLiteral("DCIM/Camera/.IMG_2.jpg.atomic-Ab12Cd")).isEmpty());
    EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/.pending-IMG_3.jpg")), photo(3));
    EXPECT_FALSE(QFile::exists(SyncHarness::libraryFile(QStringLiteral("DCIM/Camera/.pending-IMG_3.jpg"))));
    EXPECT_EQ(phoneTrash(), QStringList());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()),
              QStringList{QStringLiteral("dcim/camera/img_1.jpg")});
}

// Photos in folders the phone's media scan passes over: once copied there,
// they must not look deleted on the phone at the next run.
struct UnscannedFolder
{
    const char *name;
    QString folder;
    QString mark; // a file that keeps the folder out of the media scan
};

void PrintTo(const UnscannedFolder &folder, std::ostream *os)
{
    *os << folder.name;
}

class SyncUnscannedFolderTest : public SyncKeepsEveryFileTest, public ::testing::WithParamInterface<UnscannedFolder>
{
};

TEST_P(SyncUnscannedFolderTest, APhotoCopiedThereIsNotTakenForDeletedByTheNextRuns)
{
    const UnscannedFolder &folder = GetParam();
    if (!folder.mark.isEmpty())
        h.putOnPhone(folder.folder + QLatin1Char('/') + folder.mark, QByteArray());
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    const QString relative = folder.folder + QStringLiteral("/kept.jpg");
    SyncHarness::putInLibrary(relative, photo(7));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const syncharness::RunOutcome outcome = run();
        EXPECT_FALSE(outcome.error) << testing::PrintToString(outcome.errorCodes());
        EXPECT_EQ(SyncHarness::inLibrary(relative), photo(7));
        EXPECT_EQ(h.onPhone(relative), photo(7));
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        EXPECT_EQ(phoneTrash(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SyncUnscannedFolderTest,
                         ::testing::Values(UnscannedFolder{"Hidden", QStringLiteral("Pictures/.private"), QString()},
                                           UnscannedFolder{"MarkedNoMedia", QStringLiteral("Pictures/Secret"),
                                                           QStringLiteral(".nomedia")}),
                         testsupport::CaseName());

TEST_F(SyncKeepsEveryFileTest, ThePhotosOfAnSDCardTakenOutAreNeitherDeletedNorForgotten)
{
    ASSERT_TRUE(h.phoneFolder().setSDCardPresent(true));
    const QString onCard = h.phoneFolder().sdcardPath() + QStringLiteral("/DCIM/Camera/card.jpg");
    writeFile(onCard, photo(4));
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    ASSERT_FALSE(run().error);
    auto cardPhoto = std::make_shared<ZVSyncFile>();
    cardPhoto->setUniPath(ZVSyncDevice::mockSDCardDirPath() + QStringLiteral("DCIM/Camera/card.jpg"));
    cardPhoto->setType(ZVSyncFile::TypePhoto);
    const QString inLibrary = SyncHarness::library()->localAbsFilePathWithFile(cardPhoto);
    ASSERT_EQ(testsupport::readFile(inLibrary), photo(4));
    const QMap<QString, QByteArray> libraryBefore = computerContents(libraryFolder());

    ASSERT_TRUE(h.phoneFolder().setSDCardPresent(false));
    const syncharness::RunOutcome without = run();
    EXPECT_FALSE(without.error) << testing::PrintToString(without.errorCodes());
    EXPECT_EQ(computerContents(libraryFolder()), libraryBefore);
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    const QString cardKey = ZVSyncFile::lowerUniPathForUniPath(cardPhoto->uniPath());
    EXPECT_TRUE(SyncHarness::newestRecord()->filesDict1AfterSync()->contains(cardKey));
    EXPECT_TRUE(SyncHarness::newestRecord()->filesDict2AfterSync()->contains(cardKey));

    // The card back, the user deletes its photo on the phone: that deletion
    // still reaches the computer.
    ASSERT_TRUE(h.phoneFolder().setSDCardPresent(true));
    ASSERT_TRUE(QFile::remove(onCard));
    const syncharness::RunOutcome back = run();
    EXPECT_FALSE(back.error) << testing::PrintToString(back.errorCodes());
    EXPECT_FALSE(QFile::exists(inLibrary));
    EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/IMG_1.jpg")), photo(1));
    EXPECT_EQ(SyncHarness::binFiles().size(), 1);
}

// The phone of a run leaves and a second phone, with photos of the same
// names, is bound while the run goes on: nothing of the run reaches the
// second phone, and no record is filed as that phone's.
TEST_F(SyncKeepsEveryFileTest, ASecondPhoneBoundDuringARunIsNeverTouchedByIt)
{
    QStringList names;
    for (int i = 1; i <= 4; ++i)
        names.append(QStringLiteral("DCIM/Camera/IMG_000%1.jpg").arg(i));
    for (const QString &name : names)
        h.putOnPhone(name, photo(names.indexOf(name)));
    ASSERT_FALSE(run().error);
    // The user deletes three of them on the computer: the next run deletes
    // them on the phone, one group each.
    for (int i = 1; i < names.size(); ++i)
        SyncHarness::deleteInLibrary(names.at(i));

    testsupport::TempDir secondDir;
    testsupport::SimulatedPhoneOptions options;
    options.serialNumber = QStringLiteral("HARNESSPHONE2");
    options.identity = syncharness::phoneIdentity();
    const QString secondPath =
        testsupport::SimulatedPhone::createFolder(secondDir.path(), QStringLiteral("second"), options);
    const ZVPhoneFolder second(secondPath);
    for (const QString &name : names) {
        writeFile(second.storagePath() + QLatin1Char('/') + name, photo(50 + names.indexOf(name)));
    }
    syncharness::OpenPhone secondPhone(secondPath, options.serialNumber);
    ASSERT_NE(secondPhone.client()->device()->phoneId(), ZVSyncPhoneDevice::sharedInstance()->deviceUUID());
    const auto secondItem =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(SyncHarness::library(), ZVSyncPhoneDevice::sharedInstance(), 1);

    bool switched = false;
    QString secondTrackDir;
    const syncharness::RunOutcome cut = h.runTwoWay(false, [&](int) {
        if (switched)
            return;
        switched = true;
        ZVSyncPhoneDevice::sharedInstance()->setClient(secondPhone.client());
        secondTrackDir = ZVSynchManager::trackDirPathWithItem(secondItem);
    });
    ASSERT_TRUE(cut.ended);
    ASSERT_TRUE(switched);
    EXPECT_TRUE(cut.hasErrorCode(ZVDeviceError::PhoneGone)) << testing::PrintToString(cut.errorCodes());
    for (const QString &name : names)
        EXPECT_EQ(testsupport::readFile(second.storagePath() + QLatin1Char('/') + name),
                  photo(50 + names.indexOf(name)))
            << name.toStdString();
    EXPECT_EQ(syncharness::filesBelow(second.trashPath()), QStringList());
    ASSERT_FALSE(secondTrackDir.isEmpty());
    EXPECT_EQ(QDir(secondTrackDir).entryList({QStringLiteral("*.db")}), QStringList());

    // With the first phone back the run finishes what it began.
    h.disconnectPhone();
    h.connectPhone();
    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.phoneFiles(), QStringList{names.first()});
}

// ---- A side that cannot be listed ----

// What keeps the computer's library from being listed, and how it comes back.
struct LibraryFault
{
    const char *name;
    std::function<void()> make;
    std::function<void()> mend;
    const char *says;               // what the message says of the folder
    std::function<QString()> named; // the folder the message names
};

void PrintTo(const LibraryFault &fault, std::ostream *os)
{
    *os << fault.name;
}

QString renamedLibrary()
{
    return libraryFolder() + QStringLiteral(".away");
}

QString albumFolder()
{
    return QFileInfo(SyncHarness::libraryFile(QStringLiteral("DCIM/Camera/IMG_1.jpg"))).absolutePath();
}

class SyncLibraryFaultTest : public SyncKeepsEveryFileTest, public ::testing::WithParamInterface<LibraryFault>
{
};

TEST_P(SyncLibraryFaultTest, EndsTheRunWithAnErrorThatSaysSoAndMovesNothing)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_2.jpg"), photo(2));
    h.putOnPhone(QStringLiteral("Movies/Holiday.mp4"), video(1));
    SyncHarness::putInLibrary(QStringLiteral("Pictures/computer.jpg"), photo(3));
    ASSERT_FALSE(run().error);
    const QMap<QString, QByteArray> phoneBefore = phoneContents();
    const QMap<QString, QByteArray> libraryBefore = computerContents(libraryFolder());
    const QStringList recordsBefore = SyncHarness::recordFiles();
    const ZVSyncSessionPtr recordBefore = SyncHarness::newestRecord();

    GetParam().make();
    syncharness::RunOutcome failed;
    {
        testsupport::NoAccessOverride asAnyUser;
        ASSERT_TRUE(asAnyUser.applied());
        failed = run();
    }
    GetParam().mend();

    ASSERT_TRUE(failed.session);
    const QList<platform::Error> errors = failed.session->preProcessErrors();
    ASSERT_EQ(errors.size(), 1) << testing::PrintToString(failed.errorCodes());
    EXPECT_EQ(errors.first().code(), ZVSyncErrorCodeLocalFiles.toLongLong());
    EXPECT_EQ(errors.first().domain(), ZVSyncErrorDomain);
    const QString message = errors.first().localizedDescription();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().says))) << message.toStdString();
    EXPECT_TRUE(message.contains(GetParam().named())) << message.toStdString();
    EXPECT_EQ(failed.completeNotifications, 1);
    // Nothing moved on either side, and the record is the last finished run's.
    EXPECT_EQ(phoneContents(), phoneBefore);
    EXPECT_EQ(computerContents(libraryFolder()), libraryBefore);
    EXPECT_EQ(phoneTrash(), QStringList());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()),
              SyncHarness::recordedPaths(recordBefore->filesDict1AfterSync()));
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()),
              SyncHarness::recordedPaths(recordBefore->filesDict2AfterSync()));

    // With the library back the next run finds everything in sync.
    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectNothingLost(phoneBefore, libraryBefore, "after the library came back");
    EXPECT_EQ(SyncHarness::recordedPaths(SyncHarness::newestRecord()->filesDict2AfterSync()),
              SyncHarness::recordedPaths(recordBefore->filesDict2AfterSync()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SyncLibraryFaultTest,
    ::testing::Values(
        LibraryFault{"RenamedAway", [] { ASSERT_TRUE(QDir().rename(libraryFolder(), renamedLibrary())); },
                     [] { ASSERT_TRUE(QDir().rename(renamedLibrary(), libraryFolder())); }, "cannot be found",
                     libraryFolder},
        // Something made an empty library folder while the real one was away
        // (the computer's photo page opened meanwhile, an empty mount point).
        LibraryFault{"RenamedAwayAndAnEmptyOneMadeInItsPlace",
                     [] {
                         ASSERT_TRUE(QDir().rename(libraryFolder(), renamedLibrary()));
                         ASSERT_TRUE(QDir().mkpath(libraryFolder() + QStringLiteral("/ROOT__DIR")));
                     },
                     [] {
                         ASSERT_TRUE(QDir(libraryFolder()).removeRecursively());
                         ASSERT_TRUE(QDir().rename(renamedLibrary(), libraryFolder()));
                     },
                     "is empty, although the last sync left photos in it. It was left alone", libraryFolder},
        LibraryFault{"OnADiskThatIsNotConnected",
                     [] {
                         // The library is a link to a disk's folder; the disk is gone.
                         ASSERT_TRUE(QDir().rename(libraryFolder(), renamedLibrary()));
                         ASSERT_TRUE(QFile::link(renamedLibrary() + QStringLiteral(".disk/Photo"), libraryFolder()));
                     },
                     [] {
                         ASSERT_TRUE(QFile::remove(libraryFolder()));
                         ASSERT_TRUE(QDir().rename(renamedLibrary(), libraryFolder()));
                     },
                     "cannot be found", libraryFolder},
        LibraryFault{"FolderWithoutReadPermission",
                     [] { ASSERT_TRUE(QFile::setPermissions(libraryFolder(), QFileDevice::Permissions())); },
                     [] {
                         ASSERT_TRUE(QFile::setPermissions(libraryFolder(), QFileDevice::ReadOwner |
                                                                                QFileDevice::WriteOwner |
                                                                                QFileDevice::ExeOwner));
                     },
                     "could not be read", [] { return QDir::cleanPath(libraryFolder()); }},
        LibraryFault{"AlbumWithoutReadPermission",
                     [] { ASSERT_TRUE(QFile::setPermissions(albumFolder(), QFileDevice::Permissions())); },
                     [] {
                         ASSERT_TRUE(QFile::setPermissions(
                             albumFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
                     },
                     "could not be read", albumFolder}),
    testsupport::CaseName());

TEST_F(SyncKeepsEveryFileTest, AMissingLibraryBeforeTheFirstRunIsAnEmptyOne)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    QDir(libraryFolder()).removeRecursively();
    const syncharness::RunOutcome first = run();
    EXPECT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/IMG_1.jpg")), photo(1));
}

TEST_F(SyncKeepsEveryFileTest, APhoneFolderThatCannotBeReadEndsTheRunAndMovesNothing)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    h.putOnPhone(QStringLiteral("Pictures/Trip/a.jpg"), photo(2));
    ASSERT_FALSE(run().error);
    const QMap<QString, QByteArray> phoneBefore = phoneContents();
    const QMap<QString, QByteArray> libraryBefore = computerContents(libraryFolder());
    const QString trip = h.phoneFile(QStringLiteral("Pictures/Trip"));

    ASSERT_TRUE(QFile::setPermissions(trip, QFileDevice::Permissions()));
    syncharness::RunOutcome failed;
    {
        testsupport::NoAccessOverride asAnyUser;
        ASSERT_TRUE(asAnyUser.applied());
        failed = run();
    }
    ASSERT_TRUE(QFile::setPermissions(trip, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    EXPECT_TRUE(failed.hasErrorCode(ZVSyncErrorCodeRemoteFiles.toLongLong()))
        << testing::PrintToString(failed.errorCodes());
    EXPECT_EQ(phoneContents(), phoneBefore);
    EXPECT_EQ(computerContents(libraryFolder()), libraryBefore);
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    EXPECT_EQ(phoneTrash(), QStringList());

    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectNothingLost(phoneBefore, libraryBefore, "after the folder could be read again");
}

} // namespace
