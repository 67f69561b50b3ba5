// Two-way syncs after a photo was put beside a synced one under a name that
// differs from it only in letter case, on the computer or on the phone. Both
// share one key, so only one of them can take part: the one that was synced
// keeps its place whichever of the two names sorts first, the other stays
// where it is and is named once in every run's not-synced error, and nothing
// goes to a trash or is copied anew on either side, run after run. When one
// of the two cannot be read for a run, what the run says and does is of the
// synced one (runs as a user without root's override of file modes).

#include "SyncNotSyncedTestSupport.h"

#include "support/CaseName.h"
#include "support/NoAccessOverride.h"

#include "Categories/NSFileManager+MD5.h"

#include <QRegularExpression>

namespace {

using syncharness::libraryFolder;
using syncharness::NotSynced;
using syncharness::notSyncedOf;
using syncharness::SyncHarness;
using syncharness::uniPathOf;
using syncharness::writeFile;

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 53) % 360, 190, 170), 8 * (3 + n), 8 * (2 + n));
}

// Where the second photo is put, under which name.
struct Clash
{
    const char *name;
    bool onPhone;
    const char *added;
};

void PrintTo(const Clash &clash, std::ostream *os)
{
    *os << clash.name;
}

class SyncCaseClashTest : public ::testing::TestWithParam<Clash>
{
protected:
    // Each test starts from a computer that has never synced.
    void SetUp() override
    {
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }

    QMap<QString, QByteArray> phoneContents() const
    {
        QMap<QString, QByteArray> contents;
        for (const QString &file : h.phoneFiles())
            contents.insert(file, h.onPhone(file));
        return contents;
    }
    static QMap<QString, QByteArray> libraryContents()
    {
        QMap<QString, QByteArray> contents;
        for (const QString &file : SyncHarness::libraryFiles())
            contents.insert(file, testsupport::readFile(libraryFolder() + QLatin1Char('/') + file));
        return contents;
    }
    QStringList phoneTrash() const { return syncharness::filesBelow(h.phoneFolder().trashPath()); }

    SyncHarness h;
};

const QString Synced = QStringLiteral("DCIM/Camera/IMG_1.jpg");

TEST_P(SyncCaseClashTest, TheSyncedPhotoKeepsItsPlaceAndTheOtherIsNamedInEveryRun)
{
    const QString added = QString::fromUtf8(GetParam().added);
    h.putOnPhone(Synced, photo(1));
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_2.jpg"), photo(2));
    const syncharness::RunOutcome first = h.runTwoWay(true);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    ASSERT_EQ(SyncHarness::inLibrary(Synced), photo(1));

    if (GetParam().onPhone)
        h.putOnPhone(added, photo(9));
    else
        writeFile(SyncHarness::libraryFile(added), photo(9));
    QMap<QString, QByteArray> phoneBefore = phoneContents();
    QMap<QString, QByteArray> libraryBefore = libraryContents();

    const std::function<syncharness::RunOutcome()> laterRuns[] = {
        [&] { return h.runTwoWay(true); },
        [&] {
            // A photo taken meanwhile still comes across.
            h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_3.jpg"), photo(3));
            phoneBefore = phoneContents();
            h.unplugPhone();
            h.disconnectPhone();
            h.replugPhone();
            h.connectPhone();
            const syncharness::RunOutcome run = h.runTwoWay(true);
            EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/IMG_3.jpg")), photo(3));
            libraryBefore.insert(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_3.jpg"), photo(3));
            return run;
        },
        [&] { return h.runTwoWay(false); },
    };
    int round = 1;
    for (const auto &later : laterRuns) {
        SCOPED_TRACE(testing::Message() << "run " << ++round);
        const syncharness::RunOutcome run = later();
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(run.error);
        const NotSynced notSynced = notSyncedOf(run);
        EXPECT_EQ(notSynced.errors, 1) << testing::PrintToString(run.errorCodes());
        EXPECT_EQ(notSynced.count, 1) << notSynced.description.toStdString();
        EXPECT_EQ(notSynced.reasons, (QMap<QString, ZVSyncNotSyncedReason>{{added, ZVSyncNotSyncedReason::CaseClash}}))
            << notSynced.description.toStdString();
        EXPECT_TRUE(notSynced.description.contains(added)) << notSynced.description.toStdString();
        // Nothing went to a trash, was copied anew or changed, on either side.
        EXPECT_EQ(phoneTrash(), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        EXPECT_EQ(phoneContents(), phoneBefore);
        EXPECT_EQ(libraryContents(), libraryBefore);
        // The record goes on holding the synced photo on both sides.
        const ZVSyncSessionPtr record = SyncHarness::newestRecord();
        ASSERT_TRUE(record);
        const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(Synced));
        for (const ZVSyncFileMapRef &side : {record->filesDict1AfterSync(), record->filesDict2AfterSync()}) {
            ASSERT_TRUE(side->value(key));
            EXPECT_EQ(side->value(key)->uniPath(), uniPathOf(Synced));
        }
    }

    // Once the user takes the second photo away, runs are clean again.
    if (GetParam().onPhone)
        h.removeFromPhone(added);
    else
        ASSERT_TRUE(QFile::remove(SyncHarness::libraryFile(added)));
    const syncharness::RunOutcome clean = h.runTwoWay(true);
    EXPECT_FALSE(clean.error) << testing::PrintToString(clean.errorCodes());
    EXPECT_EQ(phoneTrash(), QStringList());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    EXPECT_EQ(h.onPhone(Synced), photo(1));
    EXPECT_EQ(SyncHarness::inLibrary(Synced), photo(1));
}

INSTANTIATE_TEST_SUITE_P(Clashes, SyncCaseClashTest,
                         ::testing::Values(
                             // The name sorts after the synced one.
                             Clash{"LowerCaseNameInTheLibrary", false, "DCIM/Camera/img_1.jpg"},
                             // The name sorts before the synced one.
                             Clash{"UpperCaseExtensionInTheLibrary", false, "DCIM/Camera/IMG_1.JPG"},
                             Clash{"AlbumFolderInOtherCaseInTheLibrary", false, "DCIM/CAMERA/img_1.jpg"},
                             Clash{"LowerCaseNameOnThePhone", true, "DCIM/Camera/img_1.jpg"},
                             Clash{"UpperCaseExtensionOnThePhone", true, "DCIM/Camera/IMG_1.JPG"}),
                         testsupport::CaseName());

// The user deletes the photo that was left out, in the library, while real
// time is on: the push that follows is about that photo only, and the synced
// photo of the other letter case stays on both sides.
TEST_F(SyncCaseClashTest, DeletingTheLeftOutLibraryPhotoLeavesTheSyncedOneOnBothSides)
{
    const QString added = QStringLiteral("DCIM/Camera/img_1.jpg");
    h.putOnPhone(Synced, photo(1));
    ASSERT_FALSE(h.runTwoWay(true).error);
    writeFile(SyncHarness::libraryFile(added), photo(9));
    ASSERT_TRUE(h.runTwoWay(true).error);

    const ZVSyncFilePtr deleted = ZVSyncFile::localFileWithLocalAbsPath(SyncHarness::libraryFile(added));
    ASSERT_TRUE(deleted);
    SyncHarness::deleteInLibrary(added);
    deleted->setChangedType(ZVSyncFile::ChangedDeleted);
    auto push = ZVSyncUnequalItem::itemWithDevice1Device2FileType(SyncHarness::library(),
                                                                  ZVSyncPhoneDevice::sharedInstance(), 1);
    push->setMasterDevice(SyncHarness::library());
    push->setChangedFiles({deleted});
    bool ended = false;
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
        push, true, [&](const ZVSyncSessionPtr &, const platform::Error &) { ended = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return ended; }, 60000));

    EXPECT_EQ(h.onPhone(Synced), photo(1));
    EXPECT_EQ(phoneTrash(), QStringList());
    const syncharness::RunOutcome next = h.runTwoWay(true);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.onPhone(Synced), photo(1));
    EXPECT_EQ(SyncHarness::inLibrary(Synced), photo(1));
    EXPECT_EQ(phoneTrash(), QStringList());
}

} // namespace

namespace {

// ---- A photo that cannot be read beside its case twin ----

// The synced photo's name sorts after the one put beside it, so the listing
// meets the new one first; one of the two cannot be read for a run.
const QString SyncedLower = QStringLiteral("DCIM/Camera/img_1.jpg");
const QString AddedUpper = QStringLiteral("DCIM/Camera/IMG_1.jpg");

constexpr QFileDevice::Permissions ReadWrite =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

struct UnreadableTwin
{
    const char *name;
    bool onPhone;         // both photos on the phone; else in the library
    bool syncedTheFaulty; // the synced photo cannot be read; else the one beside it
};

void PrintTo(const UnreadableTwin &twin, std::ostream *os)
{
    *os << twin.name;
}

class SyncUnreadableCaseTwinTest : public ::testing::TestWithParam<UnreadableTwin>
{
protected:
    void SetUp() override
    {
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }
    QString onClashSide(const QString &relative) const
    {
        return GetParam().onPhone ? h.phoneFile(relative) : SyncHarness::libraryFile(relative);
    }
    QByteArray onOtherSide(const QString &relative) const
    {
        return GetParam().onPhone ? SyncHarness::inLibrary(relative) : h.onPhone(relative);
    }
    void putOnOtherSide(const QString &relative, const QByteArray &bytes) const
    {
        if (GetParam().onPhone)
            SyncHarness::putInLibrary(relative, bytes);
        else
            h.putOnPhone(relative, bytes);
    }
    syncharness::RunOutcome runAsAnyUser() const
    {
        testsupport::NoAccessOverride asAnyUser;
        EXPECT_TRUE(asAnyUser.applied());
        syncharness::RunOutcome run = h.runTwoWay(false);
        EXPECT_TRUE(run.ended);
        return run;
    }
    QStringList conflictCopies() const
    {
        const QRegularExpression conflictCopy(QStringLiteral("_1_\\d+\\.jpg$"));
        return h.phoneFiles().filter(conflictCopy) + SyncHarness::libraryFiles().filter(conflictCopy);
    }

    SyncHarness h;
};

TEST_P(SyncUnreadableCaseTwinTest, IsNamedForWhatItIsAndTheSyncedPhotoGoesOnSyncing)
{
    const ZVSyncNotSyncedReason unreadable =
        GetParam().onPhone ? ZVSyncNotSyncedReason::UnreadableOnPhone : ZVSyncNotSyncedReason::UnreadableOnComputer;
    h.putOnPhone(SyncedLower, photo(1));
    ASSERT_FALSE(h.runTwoWay(false).error);
    ASSERT_EQ(SyncHarness::inLibrary(SyncedLower), photo(1));

    writeFile(onClashSide(AddedUpper), photo(9));
    const QString faulty = onClashSide(GetParam().syncedTheFaulty ? SyncedLower : AddedUpper);
    // Meanwhile the other side has a new version of the synced photo.
    putOnOtherSide(SyncedLower, photo(5));
    ASSERT_TRUE(QFile::setPermissions(faulty, QFileDevice::Permissions()));
    const syncharness::RunOutcome run = runAsAnyUser();
    ASSERT_TRUE(QFile::setPermissions(faulty, ReadWrite));

    const NotSynced notSynced = notSyncedOf(run);
    QMap<QString, ZVSyncNotSyncedReason> expected{{AddedUpper, ZVSyncNotSyncedReason::CaseClash}};
    if (GetParam().syncedTheFaulty)
        expected.insert(SyncedLower, unreadable);
    EXPECT_EQ(notSynced.reasons, expected) << notSynced.description.toStdString();
    EXPECT_EQ(notSynced.count, expected.size()) << notSynced.description.toStdString();
    if (GetParam().syncedTheFaulty) {
        // Left alone on both sides until it can be read.
        EXPECT_EQ(testsupport::readFile(onClashSide(SyncedLower)), photo(1));
        EXPECT_EQ(onOtherSide(SyncedLower), photo(5));
        EXPECT_EQ(syncharness::filesBelow(h.phoneFolder().trashPath()), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        // The record holds the synced photo as the last run left it.
        const ZVSyncSessionPtr record = SyncHarness::newestRecord();
        ASSERT_TRUE(record);
        const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(SyncedLower));
        for (const ZVSyncFileMapRef &side : {record->filesDict1AfterSync(), record->filesDict2AfterSync()}) {
            ASSERT_TRUE(side->value(key));
            EXPECT_EQ(side->value(key)->uniPath(), uniPathOf(SyncedLower));
            EXPECT_EQ(side->value(key)->checksum(),
                      NSFileManagerMD5::getMD5WithFileNameData(QStringLiteral("img_1.jpg"), photo(1)));
        }
    } else {
        // The synced photo could be read: the new version reached it.
        EXPECT_EQ(testsupport::readFile(onClashSide(SyncedLower)), photo(5));
        EXPECT_EQ(onOtherSide(SyncedLower), photo(5));
    }
    EXPECT_EQ(testsupport::readFile(onClashSide(AddedUpper)), photo(9));
    EXPECT_EQ(conflictCopies(), QStringList());

    // Readable again, the next run brings the other side's version across
    // (or finds both in sync), with no conflict: only the twin is named.
    const syncharness::RunOutcome next = h.runTwoWay(false);
    ASSERT_TRUE(next.ended);
    const NotSynced clashOnly = notSyncedOf(next);
    EXPECT_EQ(clashOnly.reasons, (QMap<QString, ZVSyncNotSyncedReason>{{AddedUpper, ZVSyncNotSyncedReason::CaseClash}}))
        << clashOnly.description.toStdString();
    EXPECT_EQ(testsupport::readFile(onClashSide(SyncedLower)), photo(5));
    EXPECT_EQ(onOtherSide(SyncedLower), photo(5));
    EXPECT_EQ(testsupport::readFile(onClashSide(AddedUpper)), photo(9));
    EXPECT_EQ(conflictCopies(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Twins, SyncUnreadableCaseTwinTest,
                         ::testing::Values(UnreadableTwin{"SyncedPhotoInTheLibrary", false, true},
                                           UnreadableTwin{"AddedPhotoInTheLibrary", false, false},
                                           UnreadableTwin{"SyncedPhotoOnThePhone", true, true},
                                           UnreadableTwin{"AddedPhotoOnThePhone", true, false}),
                         testsupport::CaseName());

} // namespace
