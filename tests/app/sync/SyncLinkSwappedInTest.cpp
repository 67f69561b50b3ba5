// A photo sync reads only the photos it listed: a photo replaced by a link
// after the run's listing (to a file outside the library, or to a private
// file elsewhere on the phone) is never read through, so the other side
// never gets the link's target under the photo's name. The link is swapped
// in through the placement hook at the moment the copy looks at its target,
// after the run checked the photo and before the transfer opens it; the run
// names the photo and leaves the link as it is.

#include "SyncNotSyncedTestSupport.h"

#include "support/CaseName.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using syncharness::notSyncedOf;
using syncharness::SyncHarness;
using syncharness::writeFile;

const QString Photo = QStringLiteral("DCIM/Camera/IMG_1.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 41) % 360, 180, 140), 8 * (6 + n), 8 * (3 + n));
}

// Which side the photo is sent from, and where its link leads.
struct SwapCase
{
    const char *name;
    bool fromLibrary; // a library photo new to the phone; else a phone photo new to the library
};

class SyncLinkSwappedInTest : public ::testing::TestWithParam<SwapCase>
{
protected:
    ~SyncLinkSwappedInTest() override { ZVPlacementHook::set(nullptr); }

    QTemporaryDir m_outside;
    SyncHarness h;
};

TEST_P(SyncLinkSwappedInTest, ALinkSwappedInBeforeTheTransferOpensThePhotoIsNotFollowed)
{
    const bool fromLibrary = GetParam().fromLibrary;
    const QByteArray own = photo(1);
    const QByteArray secret = photo(2);
    // The file the link leads to: outside the library, or a private file of
    // the phone's outside its photo folders.
    const QString target = fromLibrary ? m_outside.path() + QStringLiteral("/secret.jpg")
                                       : h.phoneFile(QStringLiteral("Android/data/app/secret.jpg"));
    writeFile(target, secret);
    const QString source = fromLibrary ? SyncHarness::libraryFile(Photo) : h.phoneFile(Photo);
    if (fromLibrary)
        SyncHarness::putInLibrary(Photo, own);
    else
        h.putOnPhone(Photo, own);

    std::atomic<int> swaps{0};
    ZVPlacementHook::set([&](ZVPlacementMoment moment, const QString &path) {
        if (moment != ZVPlacementMoment::BeforeLook || QFileInfo(path).fileName() != QStringLiteral("IMG_1.jpg") ||
            swaps > 0)
            return;
        const QByteArray bytes = QFile::encodeName(source);
        EXPECT_EQ(::unlink(bytes.constData()), 0) << std::strerror(errno);
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), bytes.constData()), 0) << std::strerror(errno);
        ++swaps;
    });
    const syncharness::RunOutcome run = h.runTwoWay();
    ZVPlacementHook::set(nullptr);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(swaps, 1);

    // The other side holds nothing of the link's target, and the link and
    // its target are as they were.
    const QString otherSide = fromLibrary ? h.phoneFile(Photo) : SyncHarness::libraryFile(Photo);
    struct stat st = {};
    if (::lstat(QFile::encodeName(otherSide).constData(), &st) == 0) {
        EXPECT_NE(testsupport::readFile(otherSide), secret);
    }
    EXPECT_TRUE(QFileInfo(source).isSymLink());
    EXPECT_EQ(QFileInfo(source).symLinkTarget(), target);
    EXPECT_EQ(testsupport::readFile(target), secret);

    // The run does not end as complete: it names the photo.
    const syncharness::NotSynced notSynced = notSyncedOf(run);
    EXPECT_TRUE(notSynced.reasons.contains(Photo)) << notSynced.description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sides, SyncLinkSwappedInTest,
                         ::testing::Values(SwapCase{"LibraryPhotoToThePhone", true},
                                           SwapCase{"PhonePhotoToTheLibrary", false}),
                         testsupport::CaseName());

// The look before an upload opens the photo as itself: a link at its name
// is named as a clash, not read.
TEST(SyncLinkCheckTest, TheCheckBeforeAnUploadNamesALinkAtThePhotosName)
{
    QTemporaryDir outside;
    writeFile(outside.path() + QStringLiteral("/secret.jpg"), photo(2));
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    const ZVSyncFilePtr listed = syncdevicetest::putPhoto(library, syncharness::uniPathOf(Photo), photo(1));
    ASSERT_TRUE(listed);
    const QByteArray place = QFile::encodeName(listed->localAbsPath());
    ASSERT_EQ(::unlink(place.constData()), 0);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside.path() + QStringLiteral("/secret.jpg")).constData(), place.constData()), 0);

    syncdevicetest::Outcome outcome;
    library->checkFileWithFileSuccessFailure(
        listed, [&] { outcome.succeeded = outcome.done = true; }, outcome.failure());
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain(), ZVSyncLocalDevice::ErrorDomain);
    EXPECT_EQ(outcome.error.code(), ZVSyncLocalDevice::ErrorNameTakenByOtherKind)
        << outcome.error.description().toStdString();
}

} // namespace
