// A sync's delete removes only the file it looked at. When the phone deleted
// a photo, the run moves the library's copy into the bin and leaves the
// phone's name alone: a camera that numbers from the highest name left may
// save a new photo there in the next moment, and that photo stays. When the
// library deleted a photo, the phone's copy goes into its trash only while
// it is the file the run listed: a photo saved there since, a folder or a
// link stays, and the run names the photo. Every case runs through the
// manager on a simulated phone, the newcomer saved in the exact moment.

#include "SyncNotSyncedTestSupport.h"
#include "SyncPushSupport.h"

#include "support/CaseName.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using syncharness::contentsBelow;
using syncharness::SyncHarness;
using syncharness::writeFile;

const QString First = QStringLiteral("DCIM/Camera/IMG_0001.jpg");
const QString Deleted = QStringLiteral("DCIM/Camera/IMG_0002.jpg");
const QString Sentinel = QStringLiteral("DCIM/Camera/sentinel.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 67) % 360, 180, 160), 8 * (4 + n), 8 * (3 + n));
}

// The files of the phone's trash that hold these bytes.
int trashedCopiesOf(const SyncHarness &h, const QByteArray &bytes)
{
    const QMap<QString, QByteArray> trash = contentsBelow(h.phoneFolder().trashPath());
    return int(std::count(trash.cbegin(), trash.cend(), bytes));
}

// ---- The phone deleted the photo: a new one saved at its name stays ----

enum class Carried {
    FullRun, // a two-way run lists both sides after the phone's delete
    Push,    // the phone's change notice starts a push
};

struct MirrorCase
{
    const char *name;
    Carried carried;
};

void PrintTo(const MirrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncMirrorDeleteTest : public ::testing::TestWithParam<MirrorCase>
{
protected:
    void SetUp() override
    {
        syncharness::startWithNothingSynced();
        ZVSynchManager::waitingStartDelayMilliseconds() = 10;
        syncharness::syncOnceWithAutomaticSync(h, Deleted, photo(1));
    }
    void TearDown() override { ZVSynchManager::waitingStartDelayMilliseconds() = 10000; }

    SyncHarness h;
};

TEST_P(SyncMirrorDeleteTest, ANewPhotoSavedAtTheDeletedNameStaysOnThePhoneAndReachesTheLibrary)
{
    const QByteArray newcomer = photo(5);
    if (GetParam().carried == Carried::FullRun) {
        // The run lists the phone without the photo and a new phone photo
        // before it; the newcomer is saved once that first group is done,
        // before the library's copy goes into the bin.
        h.removeFromPhone(Deleted);
        h.putOnPhone(First, photo(2));
        bool saved = false;
        const syncharness::RunOutcome run = h.runTwoWay(true, [&](int groups) {
            if (groups == 1 && !saved) {
                h.putOnPhone(Deleted, newcomer);
                saved = true;
            }
        });
        ASSERT_TRUE(saved);
        ASSERT_TRUE(run.ended);
        EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
        EXPECT_EQ(SyncHarness::inBin(Deleted), photo(1)) << "the library's copy went into the bin";
        EXPECT_EQ(h.onPhone(Deleted), newcomer);
        const syncharness::RunOutcome next = h.runTwoWay(true);
        EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    } else {
        syncharness::PhoneNoticePusher pusher;
        h.removeFromPhone(Deleted);
        // The delete's notice has come; the newcomer is saved before it is
        // pushed.
        ASSERT_TRUE(pusher.holdUntil(
            [](const QStringList &pending) { return pending.contains(QStringLiteral("IMG_0002.jpg")); }));
        h.putOnPhone(Deleted, newcomer);
        h.putOnPhone(Sentinel, photo(3));
        ASSERT_TRUE(pusher.pushUntil([](const QStringList &reported) {
            return reported.count(QStringLiteral("IMG_0002.jpg")) >= 2 &&
                   reported.contains(QStringLiteral("sentinel.jpg"));
        })) << testing::PrintToString(pusher.reported());
        for (const QVariantMap &end : pusher.completions())
            EXPECT_TRUE(ZVSyncNotSynced::errorOfUserInfo(end).isNull())
                << ZVSyncNotSynced::errorOfUserInfo(end).localizedDescription().toStdString();
        EXPECT_EQ(SyncHarness::inBin(Deleted), photo(1)) << "the library's copy went into the bin";
    }
    EXPECT_EQ(h.onPhone(Deleted), newcomer) << "the new photo is where the camera saved it";
    EXPECT_EQ(trashedCopiesOf(h, newcomer), 0) << "nothing of it went into the phone's trash";
    EXPECT_EQ(SyncHarness::inLibrary(Deleted), newcomer) << "and the sync brought it to the library";
}

INSTANTIATE_TEST_SUITE_P(Ways, SyncMirrorDeleteTest,
                         ::testing::Values(MirrorCase{"FullRun", Carried::FullRun}, MirrorCase{"Push", Carried::Push}),
                         testsupport::CaseName());

// ---- The library deleted the photo: the phone's copy goes only as listed ----

// What stands at the photo's place on the phone when the delete looks there.
enum class Standing {
    NewPhoto,  // a photo saved in place of the listed one
    SavedOver, // a safe save: a temporary renamed over the photo
    Folder,
    Link,
    Nothing, // the user deleted it on the phone too
};

struct PhoneDeleteCase
{
    const char *name;
    Carried carried;
    Standing standing;
    // How the run names the photo; none when it ends complete.
    std::optional<ZVSyncNotSyncedReason> reason;
    // When the place changes: as the delete looks, or after the look, just
    // before the trash move takes the file aside.
    ZVPlacementMoment moment = ZVPlacementMoment::BeforeLook;
};

void PrintTo(const PhoneDeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncPhoneDeleteLooksFirstTest : public ::testing::TestWithParam<PhoneDeleteCase>
{
protected:
    void SetUp() override
    {
        syncharness::startWithNothingSynced();
        syncharness::writeFile(m_outside.path() + QStringLiteral("/elsewhere.jpg"), photo(9));
        syncharness::syncOnceWithAutomaticSync(h, Deleted, photo(1));
    }
    void TearDown() override { ZVPlacementHook::set(nullptr); }

    // Changes the phone's place as the case says, from the phone's own
    // thread, in the moment the delete is about to look.
    void changeThePlace() const
    {
        const QString place = h.phoneFile(Deleted);
        const QByteArray name = QFile::encodeName(place);
        switch (GetParam().standing) {
        case Standing::NewPhoto:
            ASSERT_EQ(::unlink(name.constData()), 0);
            writeFile(place, newcomer());
            break;
        case Standing::SavedOver:
            writeFile(place + QStringLiteral(".saving"), newcomer());
            ASSERT_EQ(::rename(QFile::encodeName(place + QStringLiteral(".saving")).constData(), name.constData()), 0);
            break;
        case Standing::Folder:
            ASSERT_EQ(::unlink(name.constData()), 0);
            ASSERT_EQ(::mkdir(name.constData(), 0755), 0);
            break;
        case Standing::Link:
            ASSERT_EQ(::unlink(name.constData()), 0);
            ASSERT_EQ(::symlink(QFile::encodeName(m_outside.path() + QStringLiteral("/elsewhere.jpg")).constData(),
                                name.constData()),
                      0);
            break;
        case Standing::Nothing:
            ASSERT_EQ(::unlink(name.constData()), 0);
            break;
        }
    }
    static QByteArray newcomer() { return photo(6); }

    void expectThePlaceAsChanged() const
    {
        const QString place = h.phoneFile(Deleted);
        struct stat st = {};
        const int found = ::lstat(QFile::encodeName(place).constData(), &st);
        switch (GetParam().standing) {
        case Standing::NewPhoto:
        case Standing::SavedOver:
            ASSERT_EQ(found, 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(h.onPhone(Deleted), newcomer());
            break;
        case Standing::Folder:
            ASSERT_EQ(found, 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            break;
        case Standing::Link:
            ASSERT_EQ(found, 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(testsupport::readFile(m_outside.path() + QStringLiteral("/elsewhere.jpg")), photo(9));
            break;
        case Standing::Nothing:
            EXPECT_NE(found, 0);
            break;
        }
    }

    QTemporaryDir m_outside;
    SyncHarness h;
};

TEST_P(SyncPhoneDeleteLooksFirstTest, WhatIsNotTheListedPhotoStaysAndIsNamed)
{
    const PhoneDeleteCase &c = GetParam();
    const QString phonePath = ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + Deleted;
    std::atomic<int> changes{0};
    ZVPlacementHook::set([&](ZVPlacementMoment moment, const QString &path) {
        if (moment == c.moment && path == phonePath && changes++ == 0)
            changeThePlace();
    });

    std::optional<ZVSyncNotSyncedReason> said;
    if (c.carried == Carried::FullRun) {
        SyncHarness::deleteInLibrary(Deleted);
        const syncharness::RunOutcome run = h.runTwoWay();
        ASSERT_TRUE(run.ended);
        const syncharness::NotSynced left = syncharness::notSyncedOf(run);
        if (left.reasons.contains(Deleted))
            said = left.reasons.value(Deleted);
        EXPECT_EQ(left.count, said ? 1 : 0) << left.description.toStdString();
    } else {
        syncharness::RunOutcome run;
        run.session = syncharness::pushLibraryChange(Deleted, ZVSyncFile::ChangedDeleted);
        ASSERT_TRUE(run.session);
        const syncharness::NotSynced left = syncharness::notSyncedOf(run);
        if (left.reasons.contains(Deleted))
            said = left.reasons.value(Deleted);
    }
    EXPECT_EQ(changes.load(), 1) << "the delete reached the moment once";
    EXPECT_EQ(said, c.reason);
    expectThePlaceAsChanged();
    EXPECT_EQ(trashedCopiesOf(h, newcomer()), 0) << "nothing saved at the place went into the phone's trash";
    EXPECT_EQ(SyncHarness::inBin(Deleted), photo(1)) << "the library's delete stands";
}

INSTANTIATE_TEST_SUITE_P(
    Places, SyncPhoneDeleteLooksFirstTest,
    ::testing::Values(
        PhoneDeleteCase{"FullRunNewPhoto", Carried::FullRun, Standing::NewPhoto,
                        ZVSyncNotSyncedReason::NameTakenMeanwhile},
        PhoneDeleteCase{"FullRunSavedOver", Carried::FullRun, Standing::SavedOver,
                        ZVSyncNotSyncedReason::NameTakenMeanwhile},
        PhoneDeleteCase{"FullRunFolder", Carried::FullRun, Standing::Folder,
                        ZVSyncNotSyncedReason::NameTakenByOtherKind},
        PhoneDeleteCase{"FullRunLink", Carried::FullRun, Standing::Link, ZVSyncNotSyncedReason::NameTakenByOtherKind},
        PhoneDeleteCase{"FullRunNothing", Carried::FullRun, Standing::Nothing, std::nullopt},
        PhoneDeleteCase{"PushNewPhoto", Carried::Push, Standing::NewPhoto, ZVSyncNotSyncedReason::NameTakenMeanwhile},
        PhoneDeleteCase{"PushLink", Carried::Push, Standing::Link, ZVSyncNotSyncedReason::NameTakenByOtherKind},
        PhoneDeleteCase{"FullRunNewPhotoAfterTheLook", Carried::FullRun, Standing::NewPhoto,
                        ZVSyncNotSyncedReason::NameTakenMeanwhile, ZVPlacementMoment::BeforeSetAside},
        PhoneDeleteCase{"FullRunSavedOverAfterTheLook", Carried::FullRun, Standing::SavedOver,
                        ZVSyncNotSyncedReason::NameTakenMeanwhile, ZVPlacementMoment::BeforeSetAside},
        PhoneDeleteCase{"FullRunFolderAfterTheLook", Carried::FullRun, Standing::Folder,
                        ZVSyncNotSyncedReason::NameTakenByOtherKind, ZVPlacementMoment::BeforeSetAside},
        PhoneDeleteCase{"FullRunNothingAfterTheLook", Carried::FullRun, Standing::Nothing, std::nullopt,
                        ZVPlacementMoment::BeforeSetAside},
        PhoneDeleteCase{"PushNewPhotoAfterTheLook", Carried::Push, Standing::NewPhoto,
                        ZVSyncNotSyncedReason::NameTakenMeanwhile, ZVPlacementMoment::BeforeSetAside}),
    testsupport::CaseName());

} // namespace
