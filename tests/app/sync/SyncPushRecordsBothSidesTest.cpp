// The record a push leaves describes both sides as a full run's would: the
// side the change came from holds the photo the push carried, the other the
// copy it made. So a photo a push brought over is deleted by the next push
// from either side like any synced photo: a photo imported into the library
// and sent to the phone by the push, then deleted on the phone, goes into
// the bin without a word, and the full run after it does not copy it back.

#include "SyncNotSyncedTestSupport.h"
#include "SyncPushSupport.h"

#include "support/CaseName.h"
#include "zorviacore/ZVImageFile.h"

#include <algorithm>

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
const QString Carried = QStringLiteral("DCIM/Camera/photo_cyan.jpg");
const QString Sentinel = QStringLiteral("DCIM/Camera/sentinel.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 71) % 360, 160, 170), 8 * (3 + n), 8 * (5 + n));
}

// How the photo came to both sides.
enum class Came {
    FromLibrary,     // imported into the library, sent by the library's push
    FromPhone,       // taken on the phone, brought by the phone's push
    EditedInLibrary, // synced, then edited in the library and sent by its push
};
// Where the user then deletes it.
enum class DeletedOn { Phone, Library };

struct RecordCase
{
    const char *name;
    Came came;
    DeletedOn deletedOn;
    // The version the push carried, which goes into the bin or the trash.
    int carried;
};

void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncPushRecordsBothSidesTest : public ::testing::TestWithParam<RecordCase>
{
protected:
    void SetUp() override
    {
        syncharness::startWithNothingSynced();
        ZVSynchManager::waitingStartDelayMilliseconds() = 10;
        syncharness::syncOnceWithAutomaticSync(h, Keep, photo(1));
    }
    void TearDown() override { ZVSynchManager::waitingStartDelayMilliseconds() = 10000; }

    // A library change pushed as the photo page pushes it; what its end
    // says of photos not synced.
    static std::string pushFromLibrary(const QString &relative, qint64 changedType)
    {
        const ZVSyncSessionPtr push = syncharness::pushLibraryChange(relative, changedType);
        syncharness::RunOutcome run;
        run.session = push;
        return syncharness::notSyncedOf(run).description.toStdString();
    }

    // Makes the change on the phone and pushes the phone's notices until its
    // notice and that of a sentinel put after it have been pushed; the ends
    // of those pushes. A first sentinel, pushed before the change, makes
    // sure the phone has told every change before it (the sync's own writes
    // are no change of the user's).
    QList<QVariantMap> pushFromPhone(const std::function<void()> &change, int sentinel)
    {
        syncharness::PhoneNoticePusher pusher;
        const QString before = QStringLiteral("DCIM/Camera/before_%1.jpg").arg(sentinel);
        h.putOnPhone(before, photo(sentinel + 10));
        EXPECT_TRUE(pusher.pushUntil(
            [&](const QStringList &reported) { return reported.contains(QFileInfo(before).fileName()); }));
        const qsizetype ended = pusher.completions().size();
        change();
        h.putOnPhone(Sentinel, photo(sentinel));
        EXPECT_TRUE(pusher.pushUntil([](const QStringList &reported) {
            return reported.contains(QStringLiteral("photo_cyan.jpg")) &&
                   reported.contains(QStringLiteral("sentinel.jpg"));
        })) << pusher.reported().join(QLatin1Char(' ')).toStdString();
        return pusher.completions().mid(ended);
    }

    // What the end says of photos not synced; empty when it says nothing.
    // The user deletes the photo on the phone, and the phone's notice of it
    // starts a push as the main window starts it; the push's end. (The
    // notice is the phone's own: a delete in the moments after a sync wrote
    // the photo's record may reach the monitor as the sync's change.)
    QVariantMap deleteOnPhoneAndPush(const QString &relative)
    {
        h.removeFromPhone(relative);
        syncharness::PhoneNoticePusher ends;
        const ZVFilePtr gone =
            std::make_shared<ZVImageFile>(ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + relative);
        TDMasterWindowController::startRealTimePhotoSync(
            ZVFileListMap{{ZVDeviceClientFileChangedTypeDel, ZVFileList{gone}}});
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                return !ends.completions().isEmpty() &&
                       !ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item());
            },
            60000));
        testsupport::runQueuedEvents();
        return ends.completions().value(0);
    }

    static std::string notSyncedText(const QVariantMap &end)
    {
        const platform::Error left = ZVSyncNotSynced::errorOfUserInfo(end);
        return left.isNull() ? std::string() : left.localizedDescription().toStdString();
    }

    SyncHarness h;
};

TEST_P(SyncPushRecordsBothSidesTest, APhotoAPushCarriedIsDeletedByTheNextPushFromEitherSide)
{
    const RecordCase &c = GetParam();
    switch (c.came) {
    case Came::FromLibrary:
        ASSERT_TRUE(SyncHarness::pushNewLibraryPhoto(Carried, photo(c.carried)));
        break;
    case Came::FromPhone:
        for (const QVariantMap &end : pushFromPhone([&] { h.putOnPhone(Carried, photo(c.carried)); }, 4))
            ASSERT_EQ(notSyncedText(end), std::string());
        ASSERT_EQ(SyncHarness::inLibrary(Carried), photo(c.carried));
        break;
    case Came::EditedInLibrary: {
        h.putOnPhone(Carried, photo(2));
        const syncharness::RunOutcome run = h.runTwoWay(true);
        ASSERT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
        syncharness::writeFile(SyncHarness::libraryFile(Carried), photo(c.carried));
        EXPECT_EQ(pushFromLibrary(Carried, ZVSyncFile::ChangedModified), std::string());
        break;
    }
    }
    ASSERT_EQ(h.onPhone(Carried), photo(c.carried)) << "the push carried the photo";

    const QString trash = h.phoneFolder().trashPath();
    if (c.deletedOn == DeletedOn::Phone) {
        EXPECT_EQ(notSyncedText(deleteOnPhoneAndPush(Carried)), std::string())
            << "the delete went through without a word";
        EXPECT_EQ(SyncHarness::inLibrary(Carried), QByteArray());
        EXPECT_EQ(SyncHarness::inBin(Carried), photo(c.carried));
    } else {
        EXPECT_EQ(pushFromLibrary(Carried, ZVSyncFile::ChangedDeleted), std::string())
            << "the delete went through without a word";
        EXPECT_EQ(h.onPhone(Carried), QByteArray());
        const QMap<QString, QByteArray> trashed = syncharness::contentsBelow(trash);
        EXPECT_EQ(std::count(trashed.cbegin(), trashed.cend(), photo(c.carried)), 1) << "in the phone's trash";
    }

    // A full run afterwards finds the photo gone from both sides.
    const syncharness::RunOutcome full = h.runTwoWay(true);
    EXPECT_FALSE(full.error) << testing::PrintToString(full.errorCodes());
    EXPECT_EQ(SyncHarness::inLibrary(Carried), QByteArray()) << "the user's delete is not undone";
    EXPECT_EQ(h.onPhone(Carried), QByteArray()) << "the user's delete is not undone";
    EXPECT_EQ(SyncHarness::inLibrary(Keep), photo(1));
}

INSTANTIATE_TEST_SUITE_P(
    Photos, SyncPushRecordsBothSidesTest,
    ::testing::Values(RecordCase{"FromLibraryDeletedOnPhone", Came::FromLibrary, DeletedOn::Phone, 3},
                      RecordCase{"FromLibraryDeletedInLibrary", Came::FromLibrary, DeletedOn::Library, 3},
                      RecordCase{"FromPhoneDeletedInLibrary", Came::FromPhone, DeletedOn::Library, 3},
                      RecordCase{"FromPhoneDeletedOnPhone", Came::FromPhone, DeletedOn::Phone, 3},
                      RecordCase{"LibraryEditDeletedOnPhone", Came::EditedInLibrary, DeletedOn::Phone, 6}),
    testsupport::CaseName());

} // namespace
