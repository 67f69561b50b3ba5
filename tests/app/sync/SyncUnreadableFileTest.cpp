// Two-way runs in which one photo cannot be read for a while, on the
// computer's library or on the phone (mode 000, as a user or another
// program may leave it; root reads it all the same, so these runs drop
// root's override), and runs in which the copy a replacement fetches cannot
// be read at the moment it is fetched. Every photo stays on both sides,
// nothing goes to a trash or bin that the user did not delete, the run names
// the photo it left behind, and the record lets no later run take a copy
// this run moved for the user's deletion.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "support/NoAccessOverride.h"

#include "Categories/NSFileManager+MD5.h"
#include "sync/ZVSyncNotSyncedFiles.h"

#include <QRegularExpression>

namespace {

using syncharness::libraryFolder;
using syncharness::SyncHarness;
using syncharness::uniPathOf;

const QString PhotoA = QStringLiteral("DCIM/Camera/A.jpg");
const QString PhotoB = QStringLiteral("DCIM/Camera/B.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 53) % 360, 190, 150), 8 * (3 + n), 8 * (2 + n));
}

constexpr QFileDevice::Permissions ReadWrite =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The identity the plan compares for a photo of these bytes.
QString identityOf(const QString &relative, const QByteArray &bytes)
{
    return NSFileManagerMD5::getMD5WithFileNameData(QFileInfo(relative).fileName(), bytes);
}

// One photo of a run's not-synced error.
struct NotSyncedPhoto
{
    ZVSyncNotSyncedReason reason = ZVSyncNotSyncedReason::CopyFailed;
    QString detail;
};

// The not-synced photos of a run by the harness's names, and the error's text.
QMap<QString, NotSyncedPhoto> notSyncedOf(const syncharness::RunOutcome &run, QString *description = nullptr)
{
    QMap<QString, NotSyncedPhoto> photos;
    if (!run.session)
        return photos;
    for (const platform::Error &error : run.session->sufProcessErrors()) {
        if (!ZVSyncNotSynced::countOfError(error))
            continue;
        if (description)
            *description = error.localizedDescription();
        for (const QVariant &entry : error.userInfo().value(ZVSyncNotSynced::FilesUserInfoKey).toList()) {
            const QVariantMap file = entry.toMap();
            photos.insert(file.value(QStringLiteral("uniPath")).toString().mid(ZVSyncDevice::mockRootDirPath().size()),
                          {ZVSyncNotSyncedReason(file.value(QStringLiteral("reason")).toInt()),
                           file.value(QStringLiteral("detail")).toString()});
        }
    }
    return photos;
}

class SyncUnreadableFileTest : public ::testing::Test
{
public:
    // Each test starts from a computer that has never synced.
    SyncUnreadableFileTest()
    {
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }

protected:
    syncharness::RunOutcome run(const std::function<void(int)> &duringRun = {})
    {
        const syncharness::RunOutcome outcome = h.runTwoWay(false, duringRun);
        EXPECT_TRUE(outcome.ended);
        return outcome;
    }
    // A run as a user without root's override of file modes.
    syncharness::RunOutcome runAsAnyUser(const std::function<void(int)> &duringRun = {})
    {
        testsupport::NoAccessOverride asAnyUser;
        EXPECT_TRUE(asAnyUser.applied());
        return run(duringRun);
    }

    QStringList phoneTrash() const { return syncharness::filesBelow(h.phoneFolder().trashPath()); }

    // Both photos on both sides with these bytes, and nothing in a trash or bin.
    void expectOnBothSides(const QByteArray &a, const QByteArray &b, const char *when) const
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(h.onPhone(PhotoA), a);
        EXPECT_EQ(SyncHarness::inLibrary(PhotoA), a);
        EXPECT_EQ(h.onPhone(PhotoB), b);
        EXPECT_EQ(SyncHarness::inLibrary(PhotoB), b);
        EXPECT_EQ(phoneTrash(), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    }

    SyncHarness h;
};

// ---- A photo that cannot be read for one run ----

// What became of the synced photo B on one side.
enum class Fault {
    NoAccess, // mode 000
    Emptied,  // cut to 0 bytes, as a crashed editor or a failed save leaves it
};

struct UnreadableSide
{
    const char *name;
    bool onPhone; // else in the computer's library
    Fault fault;
    ZVSyncNotSyncedReason reason;
};

void PrintTo(const UnreadableSide &side, std::ostream *os)
{
    *os << side.name;
}

class SyncUnreadablePhotoTest : public SyncUnreadableFileTest, public ::testing::WithParamInterface<UnreadableSide>
{
protected:
    QString unreadableFile() const
    {
        return GetParam().onPhone ? h.phoneFile(PhotoB) : SyncHarness::libraryFile(PhotoB);
    }
    // B as it was synced can no longer be read where it lies.
    void spoil() const
    {
        if (GetParam().fault == Fault::NoAccess) {
            ASSERT_TRUE(QFile::setPermissions(unreadableFile(), QFileDevice::Permissions()));
        } else {
            ASSERT_TRUE(QFile::resize(unreadableFile(), 0));
        }
    }
    // The user mends it: readable again, or its bytes put back.
    void mend() const
    {
        if (GetParam().fault == Fault::NoAccess) {
            ASSERT_TRUE(QFile::setPermissions(unreadableFile(), ReadWrite));
        } else {
            QFile file(unreadableFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(photo(2)), photo(2).size());
        }
    }
};

TEST_P(SyncUnreadablePhotoTest, IsLeftAloneOnBothSidesNamedAndStillThereOnBothSidesAfterward)
{
    h.putOnPhone(PhotoA, photo(1));
    h.putOnPhone(PhotoB, photo(2));
    const syncharness::RunOutcome first = run();
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    expectOnBothSides(photo(1), photo(2), "after the first run");
    const ZVSyncSessionPtr recordBefore = SyncHarness::newestRecord();
    ASSERT_TRUE(recordBefore);
    const QString keyB = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(PhotoB));

    spoil();
    const syncharness::RunOutcome unreadable = runAsAnyUser();
    // A file of mode 000 is readable again at once; an empty one stays so
    // for one more run.
    const bool emptied = GetParam().fault == Fault::Emptied;
    if (!emptied)
        mend();

    // Named under -1220 with where and why, and nothing else went wrong.
    EXPECT_TRUE(unreadable.hasErrorCode(ZVSyncErrorCodeFilesNotSynced.toLongLong()))
        << testing::PrintToString(unreadable.errorCodes());
    QString description;
    const QMap<QString, NotSyncedPhoto> left = notSyncedOf(unreadable, &description);
    ASSERT_EQ(left.keys(), QStringList{PhotoB}) << description.toStdString();
    EXPECT_EQ(left.value(PhotoB).reason, GetParam().reason);
    EXPECT_TRUE(description.contains(PhotoB)) << description.toStdString();
    if (GetParam().fault == Fault::NoAccess) {
        EXPECT_FALSE(left.value(PhotoB).detail.isEmpty());
        EXPECT_TRUE(description.contains(left.value(PhotoB).detail)) << description.toStdString();
    } else {
        EXPECT_TRUE(description.contains(QStringLiteral("empty (0 bytes)"))) << description.toStdString();
    }
    // Nothing was copied over the good version, nor put in a trash or bin;
    // the empty file is where the user left it.
    if (emptied) {
        EXPECT_EQ(GetParam().onPhone ? SyncHarness::inLibrary(PhotoB) : h.onPhone(PhotoB), photo(2));
        EXPECT_EQ(h.onPhone(PhotoA), photo(1));
        EXPECT_EQ(SyncHarness::inLibrary(PhotoA), photo(1));
        EXPECT_EQ(phoneTrash(), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        EXPECT_TRUE(QFileInfo(unreadableFile()).isFile());
        EXPECT_EQ(QFileInfo(unreadableFile()).size(), 0);
    } else {
        expectOnBothSides(photo(1), photo(2), "after the run that could not read it");
    }

    // The record says of the photo what it said before, on both sides.
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    for (const auto &[now, before] : {std::pair{record->filesDict1AfterSync(), recordBefore->filesDict1AfterSync()},
                                      std::pair{record->filesDict2AfterSync(), recordBefore->filesDict2AfterSync()}}) {
        ASSERT_TRUE(now->value(keyB));
        EXPECT_EQ(now->value(keyB)->checksum(), before->value(keyB)->checksum());
        EXPECT_EQ(now->value(keyB)->checksum(), identityOf(PhotoB, photo(2)));
    }

    // A run that still finds it empty leaves it alone again; then the user
    // puts its bytes back.
    if (emptied) {
        const syncharness::RunOutcome again = run();
        EXPECT_EQ(notSyncedOf(again).keys(), QStringList{PhotoB});
        EXPECT_EQ(GetParam().onPhone ? SyncHarness::inLibrary(PhotoB) : h.onPhone(PhotoB), photo(2));
        EXPECT_EQ(phoneTrash(), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        mend();
    }

    // Mended: the next runs find everything in sync.
    for (const char *when : {"after the photo was mended", "after one more run"}) {
        const syncharness::RunOutcome next = run();
        EXPECT_FALSE(next.error) << when << testing::PrintToString(next.errorCodes());
        expectOnBothSides(photo(1), photo(2), when);
    }
}

TEST_P(SyncUnreadablePhotoTest, ThatTheOtherSideChangedMeanwhileIsNotReplacedUntilItCanBeRead)
{
    h.putOnPhone(PhotoA, photo(1));
    h.putOnPhone(PhotoB, photo(2));
    ASSERT_FALSE(run().error);

    // The side that can be read has a new version of B.
    if (GetParam().onPhone)
        SyncHarness::putInLibrary(PhotoB, photo(3));
    else
        h.putOnPhone(PhotoB, photo(3));
    spoil();
    const syncharness::RunOutcome unreadable = runAsAnyUser();
    mend();
    EXPECT_EQ(notSyncedOf(unreadable).keys(), QStringList{PhotoB});
    EXPECT_EQ(GetParam().onPhone ? h.onPhone(PhotoB) : SyncHarness::inLibrary(PhotoB), photo(2));
    EXPECT_EQ(GetParam().onPhone ? SyncHarness::inLibrary(PhotoB) : h.onPhone(PhotoB), photo(3));
    EXPECT_EQ(phoneTrash(), QStringList());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    // Nor was the photo taken for changed on both sides: no conflict copy.
    const QRegularExpression conflictCopy(QStringLiteral("B_\\d+\\.jpg$"));
    EXPECT_EQ(h.phoneFiles().filter(conflictCopy), QStringList());
    EXPECT_EQ(SyncHarness::libraryFiles().filter(conflictCopy), QStringList());

    // Mended, the new version reaches the other side.
    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.onPhone(PhotoB), photo(3));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoB), photo(3));
    EXPECT_EQ(h.onPhone(PhotoA), photo(1));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoA), photo(1));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SyncUnreadablePhotoTest,
    ::testing::Values(
        UnreadableSide{"InTheLibrary", false, Fault::NoAccess, ZVSyncNotSyncedReason::UnreadableOnComputer},
        UnreadableSide{"OnThePhone", true, Fault::NoAccess, ZVSyncNotSyncedReason::UnreadableOnPhone},
        UnreadableSide{"EmptiedInTheLibrary", false, Fault::Emptied, ZVSyncNotSyncedReason::EmptyOnComputer},
        UnreadableSide{"EmptiedOnThePhone", true, Fault::Emptied, ZVSyncNotSyncedReason::EmptyOnPhone}),
    testsupport::CaseName());

// A new file of 0 bytes is no photo yet: it is left out of the run, on
// either side, without a word, and the photos beside it sync.
TEST_F(SyncUnreadableFileTest, ANewEmptyFileIsLeftOutOnEitherSide)
{
    h.putOnPhone(PhotoA, photo(1));
    ASSERT_FALSE(run().error);
    const QString emptyOnPhone = QStringLiteral("DCIM/Camera/C.jpg");
    const QString emptyInLibrary = QStringLiteral("DCIM/Camera/D.jpg");
    h.putOnPhone(emptyOnPhone, QByteArray());
    h.putOnPhone(PhotoB, photo(2));
    ASSERT_TRUE(QFile(SyncHarness::libraryFile(emptyInLibrary)).open(QIODevice::WriteOnly));

    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectOnBothSides(photo(1), photo(2), "after the run with the empty files");
    EXPECT_FALSE(QFileInfo::exists(SyncHarness::libraryFile(emptyOnPhone)));
    EXPECT_FALSE(QFileInfo::exists(h.phoneFile(emptyInLibrary)));
    EXPECT_TRUE(QFileInfo::exists(h.phoneFile(emptyOnPhone)));
    EXPECT_TRUE(QFileInfo::exists(SyncHarness::libraryFile(emptyInLibrary)));
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict1AfterSync()),
              (QStringList{QStringLiteral("dcim/camera/a.jpg"), QStringLiteral("dcim/camera/b.jpg")}));
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()),
              (QStringList{QStringLiteral("dcim/camera/a.jpg"), QStringLiteral("dcim/camera/b.jpg")}));
}

// ---- A replacement whose new version cannot be fetched ----

struct FailedFetch
{
    const char *name;
    bool libraryIsReplaced; // the phone's new version goes to the library; else the reverse
};

void PrintTo(const FailedFetch &fetch, std::ostream *os)
{
    *os << fetch.name;
}

class SyncFailedFetchTest : public SyncUnreadableFileTest, public ::testing::WithParamInterface<FailedFetch>
{
};

TEST_P(SyncFailedFetchTest, LeavesTheVersionItWouldReplaceInPlace)
{
    const bool toLibrary = GetParam().libraryIsReplaced;
    h.putOnPhone(PhotoA, photo(1));
    h.putOnPhone(PhotoB, photo(2));
    ASSERT_FALSE(run().error);

    // Both photos change on one side: A's group runs first, and while it
    // runs B's new version becomes unreadable where it is fetched from.
    for (const auto &[relative, bytes] : {std::pair{PhotoA, photo(4)}, std::pair{PhotoB, photo(5)}}) {
        if (toLibrary)
            h.putOnPhone(relative, bytes);
        else
            SyncHarness::putInLibrary(relative, bytes);
    }
    const QString source = toLibrary ? h.phoneFile(PhotoB) : SyncHarness::libraryFile(PhotoB);
    const syncharness::RunOutcome failed = runAsAnyUser([&](int groups) {
        if (groups == 1) {
            ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::Permissions()));
        }
    });
    ASSERT_TRUE(QFile::setPermissions(source, ReadWrite));

    EXPECT_EQ(notSyncedOf(failed).keys(), QStringList{PhotoB}) << testing::PrintToString(failed.errorCodes());
    // A arrived; B's old version is where it was, its new one too.
    EXPECT_EQ(h.onPhone(PhotoA), photo(4));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoA), photo(4));
    EXPECT_EQ(toLibrary ? SyncHarness::inLibrary(PhotoB) : h.onPhone(PhotoB), photo(2));
    EXPECT_EQ(toLibrary ? h.onPhone(PhotoB) : SyncHarness::inLibrary(PhotoB), photo(5));
    // (A's old version may be in a trash or bin, under a folder whose name
    // can hold any letter.)
    const QRegularExpression photoB(QStringLiteral("(^|/)B\\.jpg$"));
    EXPECT_EQ(phoneTrash().filter(photoB), QStringList());
    EXPECT_EQ(SyncHarness::binFiles().filter(photoB), QStringList());

    // The next run brings B's new version across, and nothing is lost.
    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.onPhone(PhotoB), photo(5));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoB), photo(5));
    EXPECT_EQ(h.onPhone(PhotoA), photo(4));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoA), photo(4));
}

INSTANTIATE_TEST_SUITE_P(Directions, SyncFailedFetchTest,
                         ::testing::Values(FailedFetch{"PhoneVersionIntoTheLibrary", true},
                                           FailedFetch{"LibraryVersionOntoThePhone", false}),
                         testsupport::CaseName());

// ---- A replacement on the phone keeps the phone's old version ----

// A file stands where the phone's trash folder belongs: nothing can go into
// the trash while it lives.
class BlockedPhoneTrash
{
public:
    explicit BlockedPhoneTrash(const QString &trash) : m_trash(trash)
    {
        EXPECT_TRUE(!QFileInfo::exists(m_trash) || QDir().rename(m_trash, away()));
        QFile blocker(m_trash);
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ~BlockedPhoneTrash()
    {
        QFile::remove(m_trash);
        if (QFileInfo::exists(away()))
            QDir().rename(away(), m_trash);
    }
    BlockedPhoneTrash(const BlockedPhoneTrash &) = delete;
    BlockedPhoneTrash &operator=(const BlockedPhoneTrash &) = delete;

private:
    QString away() const { return m_trash + QStringLiteral(".away"); }
    QString m_trash;
};

class SyncPhoneReplaceTest : public SyncUnreadableFileTest
{
protected:
    // A and B synced, then a new version of B in the library.
    void newVersionInTheLibrary()
    {
        h.putOnPhone(PhotoA, photo(1));
        h.putOnPhone(PhotoB, photo(2));
        ASSERT_FALSE(run().error);
        SyncHarness::putInLibrary(PhotoB, photo(5));
    }
    // The phone's trash: each photo's name and bytes, and the phone path it
    // came from.
    QList<std::pair<QString, QByteArray>> trashedPhotos() const
    {
        QList<std::pair<QString, QByteArray>> photos;
        for (const QString &file : phoneTrash())
            photos.append({QFileInfo(file).fileName(),
                           testsupport::readFile(h.phoneFolder().trashPath() + QLatin1Char('/') + file)});
        return photos;
    }
    QStringList trashedFrom() const
    {
        QStringList paths;
        for (const QVariant &item : h.phoneFolder().trashItems())
            paths.append(item.toMap().value(QStringLiteral("path")).toString());
        return paths;
    }
    // Temporaries of transfers left beside the phone's photos.
    QStringList partialsOnPhone() const
    {
        return QDir(QFileInfo(h.phoneFile(PhotoB)).absolutePath())
            .entryList({ZVSimulatedPhone::TemporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    }
    void expectNewVersionInPlaceAndOldInTrash() const
    {
        EXPECT_EQ(h.onPhone(PhotoB), photo(5));
        EXPECT_EQ(SyncHarness::inLibrary(PhotoB), photo(5));
        EXPECT_EQ(h.onPhone(PhotoA), photo(1));
        EXPECT_EQ(SyncHarness::inLibrary(PhotoA), photo(1));
        EXPECT_EQ(trashedPhotos(), (QList<std::pair<QString, QByteArray>>{{QStringLiteral("B.jpg"), photo(2)}}));
        ASSERT_EQ(trashedFrom().size(), 1);
        EXPECT_TRUE(trashedFrom().first().endsWith(QStringLiteral("/") + PhotoB))
            << trashedFrom().first().toStdString();
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        EXPECT_EQ(partialsOnPhone(), QStringList());
    }
};

TEST_F(SyncPhoneReplaceTest, PutsTheNewVersionInPlaceAndTheOldOneInThePhonesTrash)
{
    newVersionInTheLibrary();
    const syncharness::RunOutcome replaced = run();
    EXPECT_FALSE(replaced.error) << testing::PrintToString(replaced.errorCodes());
    expectNewVersionInPlaceAndOldInTrash();

    // The run reported the phone's old version gone and the new one there:
    // the next run has nothing to do.
    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectNewVersionInPlaceAndOldInTrash();
}

TEST_F(SyncPhoneReplaceTest, ThatCannotKeepTheOldVersionInTheTrashLeavesItInPlace)
{
    newVersionInTheLibrary();
    syncharness::RunOutcome refused;
    {
        BlockedPhoneTrash blocked(h.phoneFolder().trashPath());
        refused = run();
    }
    EXPECT_EQ(notSyncedOf(refused).keys(), QStringList{PhotoB}) << testing::PrintToString(refused.errorCodes());
    EXPECT_EQ(h.onPhone(PhotoB), photo(2));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoB), photo(5));
    EXPECT_EQ(phoneTrash(), QStringList());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    EXPECT_EQ(partialsOnPhone(), QStringList());

    // With the trash back, the next run makes the replacement.
    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    expectNewVersionInPlaceAndOldInTrash();
}

// ---- The record of a path whose group failed after its file moved ----

// The library's star-and-rotation store cannot be opened: a file stands
// where its folder belongs.
class BlockedLibraryStore
{
public:
    BlockedLibraryStore() : m_folder(SyncHarness::library()->starDirPathWithFileType(1))
    {
        SyncHarness::library()->closeStore();
        EXPECT_TRUE(QDir().rename(m_folder, away()));
        QFile blocker(m_folder);
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ~BlockedLibraryStore()
    {
        QFile::remove(m_folder);
        QDir().rename(away(), m_folder);
        SyncHarness::library()->closeStore();
    }
    BlockedLibraryStore(const BlockedLibraryStore &) = delete;
    BlockedLibraryStore &operator=(const BlockedLibraryStore &) = delete;

private:
    QString away() const { return QDir::cleanPath(m_folder) + QStringLiteral(".away"); }
    QString m_folder;
};

TEST_F(SyncUnreadableFileTest, ARecordHoldsTheVersionAFailedGroupPutInPlace)
{
    h.putOnPhone(PhotoA, photo(1));
    h.putOnPhone(PhotoB, photo(2));
    ASSERT_FALSE(run().error);

    // New versions on the phone, B starred there: B's group replaces the
    // library's copy and then fails to write the star into the library.
    h.putOnPhone(PhotoA, photo(4));
    h.putOnPhone(PhotoB, photo(5));
    ASSERT_FALSE(h.setPhoneMetaData(PhotoB, 1, 0));
    std::unique_ptr<BlockedLibraryStore> blocked;
    const syncharness::RunOutcome failed = run([&](int groups) {
        if (groups == 1)
            blocked = std::make_unique<BlockedLibraryStore>();
    });
    blocked.reset();
    EXPECT_EQ(notSyncedOf(failed).keys(), QStringList{PhotoB}) << testing::PrintToString(failed.errorCodes());
    ASSERT_EQ(SyncHarness::inLibrary(PhotoB), photo(5));

    // The record holds the version the library holds now.
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    const ZVSyncFilePtr recorded =
        record->filesDict1AfterSync()->value(ZVSyncFile::lowerUniPathForUniPath(uniPathOf(PhotoB)));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->checksum(), identityOf(PhotoB, photo(5)));

    // So a later change on the phone is taken for what it is: it replaces
    // the library's copy, and no conflict copy is made of it.
    h.putOnPhone(PhotoB, photo(6));
    const syncharness::RunOutcome next = run();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.onPhone(PhotoB), photo(6));
    EXPECT_EQ(SyncHarness::inLibrary(PhotoB), photo(6));
    const QRegularExpression conflictCopy(QStringLiteral("B_\\d+\\.jpg$"));
    EXPECT_EQ(h.phoneFiles().filter(conflictCopy), QStringList());
    EXPECT_EQ(SyncHarness::libraryFiles().filter(conflictCopy), QStringList());
}

} // namespace
