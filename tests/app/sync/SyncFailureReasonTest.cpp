// What a run tells the user when a folder's permissions stop it, on either
// side, as a user without root's override of file modes: a phone folder that
// cannot be read stops the listing, and the error names the folder and why
// instead of asking for a reconnection that cannot help; a photo that cannot
// be copied is named in the not-synced error with the system's reason, as
// the other reasons of that error are told.

#include "SyncNotSyncedTestSupport.h"

#include "support/CaseName.h"
#include "support/NoAccessOverride.h"

#include "platform/Localization.h"
#include "zorviacore/ZVDeviceError.h"

#include <cerrno>
#include <cstring>

namespace {

using syncharness::libraryFolder;
using syncharness::SyncHarness;

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 61) % 360, 170, 150), 8 * (3 + n), 8 * (2 + n));
}

constexpr QFileDevice::Permissions FolderOpen = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions FolderReadOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;

class SyncFailureReasonTest : public ::testing::Test
{
protected:
    // Each test starts from a computer that has never synced, in English.
    SyncFailureReasonTest()
    {
        platform::Localization::setLanguage(QStringLiteral("en"));
        ZVSynchManager::forgetErrorMessages();
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }
    ~SyncFailureReasonTest() override
    {
        for (const QString &folder : m_closed)
            QFile::setPermissions(folder, FolderOpen);
        platform::Localization::setLanguage(QString());
        ZVSynchManager::forgetErrorMessages();
    }

    // The folder gets these permissions until the test ends.
    void close(const QString &folder, QFileDevice::Permissions permissions)
    {
        m_closed.append(folder);
        ASSERT_TRUE(QFile::setPermissions(folder, permissions));
    }

    syncharness::RunOutcome runAsAnyUser(const std::function<void(int)> &duringRun = {})
    {
        testsupport::NoAccessOverride asAnyUser;
        EXPECT_TRUE(asAnyUser.applied());
        const syncharness::RunOutcome run = h.runTwoWay(false, duringRun);
        EXPECT_TRUE(run.ended);
        return run;
    }

    SyncHarness h;
    QStringList m_closed;
};

TEST_F(SyncFailureReasonTest, APhoneFolderThatCannotBeReadIsNamedWithWhyAndNothingIsSynced)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    h.putOnPhone(QStringLiteral("Pictures/Private/IMG_2.jpg"), photo(2));
    ASSERT_FALSE(h.runTwoWay().error);
    SyncHarness::putInLibrary(QStringLiteral("DCIM/Camera/IMG_3.jpg"), photo(3));
    const QStringList libraryBefore = SyncHarness::libraryFiles();
    const QStringList phoneBefore = h.phoneFiles();

    close(h.phoneFile(QStringLiteral("Pictures/Private")), QFileDevice::Permissions());
    const syncharness::RunOutcome run = runAsAnyUser();

    ASSERT_TRUE(run.session);
    const auto listing = std::find_if(run.session->preProcessErrors().cbegin(), run.session->preProcessErrors().cend(),
                                      [](const platform::Error &e) { return e.code() == -1130; });
    ASSERT_NE(listing, run.session->preProcessErrors().cend()) << testing::PrintToString(run.errorCodes());
    const QString message = listing->localizedDescription();
    // The very folder, as the phone names it, and the permissions as the
    // reason; a reconnection would change nothing.
    const QString folder = listing->userInfo().value(platform::Error::FilePathKey).toString();
    EXPECT_EQ(folder, ZVPhoneFolder::InternalStoragePath + QStringLiteral("/Pictures/Private"));
    EXPECT_TRUE(message.contains(QStringLiteral("“%1”").arg(folder))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("permissions"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Reconnect"), Qt::CaseInsensitive)) << message.toStdString();
    // Nothing moved on either side.
    EXPECT_EQ(SyncHarness::libraryFiles(), libraryBefore);
    EXPECT_EQ(h.phoneFiles(), phoneBefore);
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
}

TEST_F(SyncFailureReasonTest, APhoneThatCannotBeListedForAnotherReasonStillAsksForAReconnection)
{
    const platform::Error gone = ZVSynchManager::remoteFilesErrorWithListingError(
        ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected, ZVPhoneFolder::InternalStoragePath));
    EXPECT_EQ(gone.code(), -1130);
    EXPECT_EQ(gone.localizedDescription(), ZVSynchManager::errorMessageWithCode(QStringLiteral("-1130")));
    EXPECT_TRUE(gone.localizedDescription().contains(QStringLiteral("reconnect"), Qt::CaseInsensitive))
        << gone.localizedDescription().toStdString();
}

// Where the copy fails: the library's album or the phone's folder cannot be
// written to, and the photo to copy is new on the other side.
struct Unwritable
{
    const char *name;
    bool onPhone;
    // What the system says, as the run's not-synced error gives it.
    std::function<QString()> said;
};

void PrintTo(const Unwritable &c, std::ostream *os)
{
    *os << c.name;
}

class SyncCopyFailureReasonTest : public SyncFailureReasonTest, public ::testing::WithParamInterface<Unwritable>
{
};

TEST_P(SyncCopyFailureReasonTest, ThePhotoIsNamedWithTheReason)
{
    const QString synced = QStringLiteral("DCIM/Camera/IMG_1.jpg");
    const QString added = QStringLiteral("DCIM/Camera/IMG_2.jpg");
    h.putOnPhone(synced, photo(1));
    ASSERT_FALSE(h.runTwoWay().error);
    if (GetParam().onPhone) {
        SyncHarness::putInLibrary(added, photo(2));
        close(QFileInfo(h.phoneFile(synced)).absolutePath(), FolderReadOnly);
    } else {
        h.putOnPhone(added, photo(2));
        close(QFileInfo(SyncHarness::libraryFile(synced)).absolutePath(), FolderReadOnly);
    }

    const syncharness::RunOutcome run = runAsAnyUser();

    const syncharness::NotSynced notSynced = syncharness::notSyncedOf(run);
    EXPECT_EQ(notSynced.reasons, (QMap<QString, ZVSyncNotSyncedReason>{{added, ZVSyncNotSyncedReason::CopyFailed}}))
        << notSynced.description.toStdString();
    EXPECT_TRUE(
        notSynced.description.contains(QStringLiteral("1 could not be copied. (%1: %2)").arg(added, GetParam().said())))
        << notSynced.description.toStdString();
    // The photo stays where it was, and nothing else moved.
    EXPECT_EQ(GetParam().onPhone ? SyncHarness::inLibrary(added) : h.onPhone(added), photo(2));
    EXPECT_EQ(h.onPhone(synced), photo(1));
    EXPECT_EQ(SyncHarness::inLibrary(synced), photo(1));
}

INSTANTIATE_TEST_SUITE_P(Sides, SyncCopyFailureReasonTest,
                         ::testing::Values(Unwritable{"LibraryAlbumReadOnly", false,
                                                      [] { return QString::fromLocal8Bit(std::strerror(EACCES)); }},
                                           Unwritable{"PhoneFolderReadOnly", true,
                                                      [] {
                                                          QString said = ZVDeviceError::errorWithCode(
                                                                             ZVDeviceError::PermissionDenied)
                                                                             .localizedDescription();
                                                          if (said.endsWith(QLatin1Char('.')))
                                                              said.chop(1);
                                                          return said;
                                                      }}),
                         testsupport::CaseName());

TEST(SyncNotSyncedFailureTest, OnlyAFailureToCopyCarriesWhatTheSystemSaid)
{
    const QString path = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg");
    const ZVSyncNotSyncedFile refused = ZVSyncNotSynced::fileOfFailure(
        path, platform::Error::withDescription(QStringLiteral("NSPOSIXErrorDomain"), EACCES,
                                               QStringLiteral("Permission denied")));
    EXPECT_EQ(refused.reason, ZVSyncNotSyncedReason::CopyFailed);
    EXPECT_EQ(refused.detail, QStringLiteral("Permission denied"));
    // A full disk says why in its own line; an error without a text has
    // nothing to add.
    const ZVSyncNotSyncedFile full = ZVSyncNotSynced::fileOfFailure(
        path, platform::Error::withDescription(QStringLiteral("NSPOSIXErrorDomain"), ENOSPC,
                                               QStringLiteral("No space left on device")));
    EXPECT_EQ(full.reason, ZVSyncNotSyncedReason::ComputerDiskFull);
    EXPECT_TRUE(full.detail.isEmpty());
    EXPECT_TRUE(ZVSyncNotSynced::fileOfFailure(path, platform::Error(QStringLiteral("Other"), 5)).detail.isEmpty());
    // Told within the line, without a full stop of its own.
    EXPECT_EQ(ZVSyncNotSynced::fileOfFailure(
                  path, platform::Error::withDescription(ZVDeviceError::Domain, ZVDeviceError::NotFound,
                                                         QStringLiteral("The file does not exist on the phone.")))
                  .detail,
              QStringLiteral("The file does not exist on the phone"));
}

// What stood in a photo's way, other than a folder it is copied into: the
// library's file cannot be read when it is sent, the bin's folder cannot be
// made, the phone's trash takes nothing. The photo is named with the place
// and the system's own reason, under a line that says what was left undone.
enum class Obstacle { LibraryPhotoUnreadable, BinFolderNotMade, PhoneTrashIsAFile, PhoneTrashReadOnly };

struct ObstacleCase
{
    const char *name;
    Obstacle obstacle;
    ZVSyncNotSyncedReason reason;
    const char *line;  // the reason's line for one photo
    const char *place; // how the detail names the place ("%1" the place, "%2" the system's reason)
    int errorNumber;
};

void PrintTo(const ObstacleCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncObstacleReasonTest : public SyncFailureReasonTest, public ::testing::WithParamInterface<ObstacleCase>
{
protected:
    ~SyncObstacleReasonTest() override
    {
        if (!m_blockedTrash.isEmpty())
            QFile::remove(m_blockedTrash);
    }
    QString m_blockedTrash;
};

TEST_P(SyncObstacleReasonTest, ThePhotoIsNamedWithThePlaceAndTheSystemsReason)
{
    const ObstacleCase &c = GetParam();
    const QString photoA = QStringLiteral("DCIM/Camera/A.jpg");
    const QString photoB = QStringLiteral("DCIM/Camera/B.jpg");
    h.putOnPhone(photoA, photo(1));
    h.putOnPhone(photoB, photo(2));
    ASSERT_FALSE(h.runTwoWay().error);

    std::function<void(int)> duringRun;
    QString place;
    const QString trash = h.phoneFolder().trashPath();
    switch (c.obstacle) {
    case Obstacle::LibraryPhotoUnreadable:
        // Both change in the library; B cannot be read once A was sent.
        SyncHarness::putInLibrary(photoA, photo(3));
        SyncHarness::putInLibrary(photoB, photo(4));
        duringRun = [&](int groups) {
            if (groups == 1)
                close(SyncHarness::libraryFile(photoB), QFileDevice::Permissions());
        };
        break;
    case Obstacle::BinFolderNotMade: {
        // Deleted on the phone: the library's copy goes to the bin, where
        // the folder above its album's folder takes no new folders.
        ASSERT_TRUE(QFile::remove(h.phoneFile(photoB)));
        place = QFileInfo(SyncHarness::binFile(photoB)).absolutePath();
        QDir(place).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(place).absolutePath()));
        close(QFileInfo(place).absolutePath(), FolderReadOnly);
        break;
    }
    case Obstacle::PhoneTrashIsAFile:
        // A new version from the library: the phone's old one goes to a
        // trash that a file stands in the place of.
        SyncHarness::putInLibrary(photoB, photo(4));
        ASSERT_TRUE(!QFileInfo::exists(trash) || QDir().rmdir(trash));
        m_blockedTrash = trash;
        ASSERT_TRUE(QFile(trash).open(QIODevice::WriteOnly));
        place = trash;
        break;
    case Obstacle::PhoneTrashReadOnly:
        SyncHarness::putInLibrary(photoB, photo(4));
        ASSERT_TRUE(QDir().mkpath(trash));
        close(trash, FolderReadOnly);
        place = trash;
        break;
    }

    const syncharness::RunOutcome run = runAsAnyUser(duringRun);

    const syncharness::NotSynced notSynced = syncharness::notSyncedOf(run);
    EXPECT_EQ(notSynced.reasons, (QMap<QString, ZVSyncNotSyncedReason>{{photoB, c.reason}}))
        << notSynced.description.toStdString();
    const QString said = QString::fromUtf8(c.place)
                             .replace(QStringLiteral("%1"), place)
                             .replace(QStringLiteral("%2"), QString::fromLocal8Bit(std::strerror(c.errorNumber)));
    EXPECT_TRUE(notSynced.description.contains(
        QStringLiteral("%1 (%2: %3)").arg(platform::L(QString::fromUtf8(c.line)), photoB, said)))
        << notSynced.description.toStdString();
    // B stays as it was where it could not be changed.
    if (c.obstacle == Obstacle::BinFolderNotMade)
        EXPECT_EQ(SyncHarness::inLibrary(photoB), photo(2));
    else
        EXPECT_EQ(h.onPhone(photoB), photo(2));
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SyncObstacleReasonTest,
    ::testing::Values(
        ObstacleCase{"LibraryPhotoUnreadableWhenSent", Obstacle::LibraryPhotoUnreadable,
                     ZVSyncNotSyncedReason::CopyFailed, "1 could not be copied.", "%2", EACCES},
        ObstacleCase{"BinFolderCannotBeMade", Obstacle::BinFolderNotMade, ZVSyncNotSyncedReason::BinRefused,
                     "1 stayed on this computer as it was: it could not be moved into the bin.",
                     "The bin's folder “%1” could not be made: %2", EACCES},
        ObstacleCase{"PhoneTrashIsAFile", Obstacle::PhoneTrashIsAFile, ZVSyncNotSyncedReason::PhoneTrashRefused,
                     "1 stayed on the phone as it was: its old version could not be moved into the "
                     "phone's trash.",
                     "The phone's trash “%1” could not be written: %2", ENOTDIR},
        ObstacleCase{"PhoneTrashReadOnly", Obstacle::PhoneTrashReadOnly, ZVSyncNotSyncedReason::PhoneTrashRefused,
                     "1 stayed on the phone as it was: its old version could not be moved into the "
                     "phone's trash.",
                     "The phone's trash “%1” could not be written: %2", EACCES}),
    testsupport::CaseName());

} // namespace
