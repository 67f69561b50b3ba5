// The real-time push of the phone's changes replaces the library's copy of a
// photo only when the photo's bytes changed. A new mode, owner or time on
// the phone's photo is no change the sync monitor reports at all; the same
// bytes written again are reported, and the push then finds the library
// holding them already: nothing is copied again and nothing goes into the
// bin. A real edit is pushed as before, the library's old version kept in
// the bin.

#include "SyncPushSupport.h"

#include "support/CaseName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
// Put on the phone after the change under test: once its notice has come,
// every notice of the change before it has come too.
const QString Sentinel = QStringLiteral("DCIM/Camera/sentinel.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 47) % 360, 190, 160), 24 + 8 * n, 24);
}

struct PushCase
{
    const char *name;
    // What the user does to the phone's keep.jpg (its local path).
    std::function<void(const QString &)> change;
    bool reported;  // whether the sync monitor tells of it
    bool newBytes;  // whether the library's copy is replaced (the old one into the bin)
    bool needsRoot; // giving a file away takes root
};

void PrintTo(const PushCase &c, std::ostream *os)
{
    *os << c.name;
}

// Automatic sync on, keep.jpg synced once.
class SyncedKeepTest : public ::testing::Test
{
protected:
    void SetUp() override { syncharness::syncOnceWithAutomaticSync(h, Keep, photo(1)); }

    SyncHarness h;
};

class SyncSameBytesPushTest : public SyncedKeepTest, public ::testing::WithParamInterface<PushCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().needsRoot && ::geteuid() != 0)
            GTEST_SKIP() << "giving a file to another owner takes root";
        SyncedKeepTest::SetUp();
    }
};

using SyncEmptiedPushTest = SyncedKeepTest;

TEST_P(SyncSameBytesPushTest, ThePushReplacesTheLibrarysCopyOnlyWhenThePhotosBytesChanged)
{
    const PushCase &c = GetParam();
    syncharness::PhoneNoticePusher pusher;
    c.change(h.phoneFile(Keep));
    h.putOnPhone(Sentinel, photo(2));
    ASSERT_TRUE(pusher.pushUntil([](const QStringList &reported) {
        return reported.contains(QStringLiteral("sentinel.jpg"));
    })) << testing::PrintToString(pusher.reported());

    const QStringList &reported = pusher.reported();
    EXPECT_EQ(reported.contains(QStringLiteral("keep.jpg")), c.reported) << testing::PrintToString(reported);
    EXPECT_EQ(SyncHarness::inLibrary(Sentinel), photo(2)) << "the push itself went through";
    const QByteArray onPhone = h.onPhone(Keep);
    EXPECT_EQ(onPhone, c.newBytes ? photo(9) : photo(1));
    EXPECT_EQ(SyncHarness::inLibrary(Keep), onPhone);
    if (c.newBytes) {
        EXPECT_EQ(SyncHarness::binFiles().size(), 1);
        EXPECT_EQ(SyncHarness::inBin(Keep), photo(1)) << "the old version is kept in the bin";
    } else {
        EXPECT_EQ(SyncHarness::binFiles(), QStringList()) << "no copy of the same bytes in the bin";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SyncSameBytesPushTest,
    ::testing::Values(
        PushCase{"ModeChanged",
                 [](const QString &path) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0); }, false,
                 false, false},
        PushCase{"OwnerChanged",
                 [](const QString &path) { ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0); },
                 false, false, true},
        PushCase{"TimesChanged",
                 [](const QString &path) {
                     const timespec times[2] = {{1451703845, 0}, {1451703845, 0}};
                     ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
                 },
                 false, false, false},
        PushCase{"SameBytesWrittenAgain", [](const QString &path) { syncharness::writeFile(path, photo(1)); }, true,
                 false, false},
        PushCase{"NewBytes", [](const QString &path) { syncharness::writeFile(path, photo(9)); }, true, true, false}),
    testsupport::CaseName());

// A photo cut to nothing on the phone (a failed save) is no new version: the
// push keeps the library's copy live and puts nothing into the bin, and the
// phone's empty file is left as the user has it.
TEST_F(SyncEmptiedPushTest, APhotoCutToZeroBytesOnThePhoneLeavesTheLibrarysCopyLive)
{
    syncharness::PhoneNoticePusher pusher;
    syncharness::writeFile(h.phoneFile(Keep), QByteArray());
    h.putOnPhone(Sentinel, photo(2));
    ASSERT_TRUE(pusher.pushUntil([](const QStringList &reported) {
        return reported.contains(QStringLiteral("sentinel.jpg"));
    })) << testing::PrintToString(pusher.reported());

    EXPECT_TRUE(pusher.reported().contains(QStringLiteral("keep.jpg"))) << testing::PrintToString(pusher.reported());
    EXPECT_EQ(SyncHarness::inLibrary(Sentinel), photo(2)) << "the push itself went through";
    EXPECT_EQ(SyncHarness::inLibrary(Keep), photo(1));
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(h.phoneFile(Keep)));
    EXPECT_EQ(h.onPhone(Keep), QByteArray());
}

} // namespace
