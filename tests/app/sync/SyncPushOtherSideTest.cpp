// The real-time push carries a phone change to the library without listing
// the library. It touches the library's copy only while that copy is what
// the last run recorded: a copy the user changed since (edited, removed),
// also while the phone was away, is left as it is, nothing goes into the bin,
// the push says which photo it left, and a full run that follows settles the
// path with both sides in view (a change beats a deletion; two edits keep
// both). A safe save on the phone (a temporary renamed over the photo) is a
// new version of the photo, never a new photo. And the sync's own writes on
// the phone, a photo and its star-and-rotation record, come back as no
// change of the user's.

#include "SyncPushSupport.h"

#include "support/CaseName.h"
#include "sync/ZVSyncNotSyncedFiles.h"

#include <cstdio>

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
const QString NewPhoto = QStringLiteral("DCIM/Camera/new.jpg");
// Put on the phone after the change under test: once its notice has come,
// every notice of the change before it has come too.
const QString Sentinel = QStringLiteral("DCIM/Camera/sentinel.jpg");

// The photos of the cases, by number; 0 is none.
constexpr int None = 0;
constexpr int Synced = 1;
constexpr int LibraryEdit = 5;
constexpr int PhoneEdit = 7;

QByteArray photo(int n)
{
    return n == None ? QByteArray()
                     : syncdevicetest::jpegBytes(QColor::fromHsv((n * 41) % 360, 170, 150), 24 + 8 * n, 24);
}

enum class Library {
    AsSynced,
    Edited,          // while the phone is connected
    EditedWhileAway, // while the phone is away; it is connected again before its change
    Removed,         // by hand, outside the application
};
enum class Phone {
    Deleted,
    Edited,    // written in place
    SavedOver, // a temporary written whole and renamed over the photo
};

struct OtherSideCase
{
    const char *name;
    Library library;
    Phone phone;
    // What the push does: false when it leaves the photo for a full run.
    bool pushed;
    // Both sides once everything has run: the photo at its path, the copy a
    // conflict keeps of the phone's version, and what the bin holds of it.
    int libraryAtEnd;
    int phoneAtEnd;
    int keptCopyAtEnd;
    int binAtEnd;
};

void PrintTo(const OtherSideCase &c, std::ostream *os)
{
    *os << c.name;
}

// The reasons a complete notification gives for a photo it names as not
// synced.
QList<int> notSyncedReasonsOf(const QVariantMap &userInfo, const QString &relative)
{
    QList<int> reasons;
    const platform::Error error = ZVSyncNotSynced::errorOfUserInfo(userInfo);
    for (const QVariant &entry : error.userInfo().value(ZVSyncNotSynced::FilesUserInfoKey).toList()) {
        const QVariantMap file = entry.toMap();
        if (file.value(QStringLiteral("uniPath")).toString() == syncharness::uniPathOf(relative))
            reasons.append(file.value(QStringLiteral("reason")).toInt());
    }
    return reasons;
}

bool isFullRun(const QVariantMap &userInfo)
{
    const ZVSyncItemPtr item = userInfo.value(ZVSyncSyncItemUserInfoKey).value<ZVSyncItemPtr>();
    return item && item->kind() == ZVSyncItem::Kind::Equal;
}

// Waits, when the push left the photo, for the full run that follows it to
// end, then checks what the push said of the photo: nothing when it went
// through, else that it left it for `reason`.
void expectThePushSaid(const syncharness::PhoneNoticePusher &ends, bool pushed, ZVSyncNotSyncedReason reason)
{
    if (!pushed) {
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                const QList<QVariantMap> &done = ends.completions();
                return std::any_of(done.cbegin(), done.cend(), isFullRun) &&
                       !ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item());
            },
            60000));
    }
    ASSERT_FALSE(ends.completions().isEmpty());
    const QVariantMap &push = ends.completions().constFirst();
    ASSERT_FALSE(isFullRun(push));
    const QList<int> left = notSyncedReasonsOf(push, Keep);
    if (pushed)
        EXPECT_EQ(left, QList<int>()) << "the push went through without a word";
    else
        EXPECT_EQ(left, QList<int>{int(reason)}) << "the push says which photo it left, and why";
}

// The one photo of a folder's listing that is neither keep.jpg nor the
// sentinel: the copy a conflict keeps.
QByteArray keptCopyIn(const QMap<QString, QByteArray> &contents)
{
    QByteArray kept;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        const QString name = QFileInfo(it.key()).fileName();
        if (name.endsWith(QStringLiteral(".jpg")) && !name.startsWith(QLatin1Char('.')) &&
            name != QStringLiteral("keep.jpg") && name != QStringLiteral("sentinel.jpg"))
            kept = it.value();
    }
    return kept;
}

class SyncPushOtherSideTest : public ::testing::TestWithParam<OtherSideCase>
{
protected:
    void SetUp() override
    {
        // The full run a push asks for waits for the push to end, then
        // starts without the usual pause.
        ZVSynchManager::waitingStartDelayMilliseconds() = 10;
        syncharness::syncOnceWithAutomaticSync(h, Keep, photo(Synced));
    }
    void TearDown() override { ZVSynchManager::waitingStartDelayMilliseconds() = 10000; }

    void changeLibrary(Library change)
    {
        switch (change) {
        case Library::AsSynced:
            break;
        case Library::Edited:
            syncharness::writeFile(SyncHarness::libraryFile(Keep), photo(LibraryEdit));
            break;
        case Library::EditedWhileAway:
            h.disconnectPhone();
            syncharness::writeFile(SyncHarness::libraryFile(Keep), photo(LibraryEdit));
            h.connectPhone();
            break;
        case Library::Removed:
            ASSERT_TRUE(QFile::remove(SyncHarness::libraryFile(Keep)));
            break;
        }
    }

    void changePhone(Phone change)
    {
        switch (change) {
        case Phone::Deleted:
            h.removeFromPhone(Keep);
            break;
        case Phone::Edited:
            syncharness::writeFile(h.phoneFile(Keep), photo(PhoneEdit));
            break;
        case Phone::SavedOver: {
            const QString temporary = h.phoneFile(Keep) + QStringLiteral(".saving");
            syncharness::writeFile(temporary, photo(PhoneEdit));
            ASSERT_EQ(
                std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(h.phoneFile(Keep)).constData()),
                0);
            break;
        }
        }
    }

    SyncHarness h;
};

TEST_P(SyncPushOtherSideTest, ThePushTouchesTheLibrarysCopyOnlyWhileItIsAsRecorded)
{
    const OtherSideCase &c = GetParam();
    changeLibrary(c.library);
    syncharness::PhoneNoticePusher pusher;
    changePhone(c.phone);
    h.putOnPhone(Sentinel, photo(2));
    ASSERT_TRUE(pusher.pushUntil([](const QStringList &reported) {
        return reported.contains(QStringLiteral("keep.jpg")) && reported.contains(QStringLiteral("sentinel.jpg"));
    })) << testing::PrintToString(pusher.reported());
    // The photo the push left is settled by the full run that follows it.
    expectThePushSaid(pusher, c.pushed, ZVSyncNotSyncedReason::ChangedOnComputerSinceLastSync);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(SyncHarness::inLibrary(Sentinel), photo(2)) << "the push itself went through";

    EXPECT_EQ(SyncHarness::inLibrary(Keep), photo(c.libraryAtEnd));
    EXPECT_EQ(h.onPhone(Keep), photo(c.phoneAtEnd));
    EXPECT_EQ(keptCopyIn(syncharness::contentsBelow(syncharness::libraryFolder())), photo(c.keptCopyAtEnd));
    EXPECT_EQ(keptCopyIn(syncharness::contentsBelow(h.phoneFolder().storagePath())), photo(c.keptCopyAtEnd));
    if (c.binAtEnd != None)
        EXPECT_EQ(SyncHarness::inBin(Keep), photo(c.binAtEnd));
    else
        EXPECT_EQ(SyncHarness::binFiles(), QStringList()) << "nothing of the library's copy went into the bin";
}

INSTANTIATE_TEST_SUITE_P(Changes, SyncPushOtherSideTest,
                         ::testing::Values(
                             // The library as synced: the push carries the phone's change, the
                             // library's old version kept in the bin.
                             OtherSideCase{"PhoneDeletesLibraryAsSynced", Library::AsSynced, Phone::Deleted, true, None,
                                           None, None, Synced},
                             OtherSideCase{"PhoneEditsLibraryAsSynced", Library::AsSynced, Phone::Edited, true,
                                           PhoneEdit, PhoneEdit, None, Synced},
                             OtherSideCase{"PhoneSavesOverLibraryAsSynced", Library::AsSynced, Phone::SavedOver, true,
                                           PhoneEdit, PhoneEdit, None, Synced},
                             // The library edited: the edit beats the phone's delete, and two
                             // edits keep both.
                             OtherSideCase{"PhoneDeletesLibraryEdited", Library::Edited, Phone::Deleted, false,
                                           LibraryEdit, LibraryEdit, None, None},
                             OtherSideCase{"PhoneEditsLibraryEdited", Library::Edited, Phone::Edited, false,
                                           LibraryEdit, LibraryEdit, PhoneEdit, None},
                             OtherSideCase{"PhoneSavesOverLibraryEdited", Library::Edited, Phone::SavedOver, false,
                                           LibraryEdit, LibraryEdit, PhoneEdit, None},
                             OtherSideCase{"PhoneDeletesAtConnectLibraryEditedWhileAway", Library::EditedWhileAway,
                                           Phone::Deleted, false, LibraryEdit, LibraryEdit, None, None},
                             OtherSideCase{"PhoneEditsAtConnectLibraryEditedWhileAway", Library::EditedWhileAway,
                                           Phone::Edited, false, LibraryEdit, LibraryEdit, PhoneEdit, None},
                             // Removed from the library by hand: the phone's edit beats it.
                             OtherSideCase{"PhoneEditsLibraryRemoved", Library::Removed, Phone::Edited, false,
                                           PhoneEdit, PhoneEdit, None, None}),
                         testsupport::CaseName());

// The other direction: a push of a library change (an edit, a delete) acts
// on the phone's copy only while it is what the last run recorded. A phone
// copy changed since is left as it is, nothing goes into the phone's trash,
// the push says which photo it left, and the full run that follows settles
// it (a change beats a deletion; two edits keep both).
enum class LibraryChange {
    Deleted, // through the application, into the bin
    Edited,
};
enum class PhoneState {
    AsSynced,
    Edited,  // written in place
    Removed, // by hand, on the phone
};

struct LibraryPushCase
{
    const char *name;
    LibraryChange library;
    PhoneState phone;
    bool pushed;
    int libraryAtEnd;
    int phoneAtEnd;
    int keptCopyAtEnd;
    // What the phone's trash holds at the end.
    int phoneTrashAtEnd;
};

void PrintTo(const LibraryPushCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncLibraryPushOtherSideTest : public ::testing::TestWithParam<LibraryPushCase>
{
protected:
    void SetUp() override
    {
        ZVSynchManager::waitingStartDelayMilliseconds() = 10;
        syncharness::syncOnceWithAutomaticSync(h, Keep, photo(Synced));
    }
    void TearDown() override { ZVSynchManager::waitingStartDelayMilliseconds() = 10000; }

    // Pushes the library's change as the photo page does while sync starts
    // by itself; true once the push has ended.
    bool pushLibraryChange(LibraryChange change)
    {
        if (change == LibraryChange::Deleted)
            return bool(syncharness::pushLibraryChange(Keep, ZVSyncFile::ChangedDeleted));
        syncharness::writeFile(SyncHarness::libraryFile(Keep), photo(LibraryEdit));
        return bool(syncharness::pushLibraryChange(Keep, ZVSyncFile::ChangedModified));
    }

    SyncHarness h;
};

TEST_P(SyncLibraryPushOtherSideTest, ThePushTouchesThePhonesCopyOnlyWhileItIsAsRecorded)
{
    const LibraryPushCase &c = GetParam();
    switch (c.phone) {
    case PhoneState::AsSynced:
        break;
    case PhoneState::Edited:
        syncharness::writeFile(h.phoneFile(Keep), photo(PhoneEdit));
        break;
    case PhoneState::Removed:
        h.removeFromPhone(Keep);
        break;
    }
    const QString phoneTrash = h.phoneFolder().trashPath();
    const QMap<QString, QByteArray> trashBefore = syncharness::contentsBelow(phoneTrash);
    // Observes the ends of the push and of the full run after it.
    syncharness::PhoneNoticePusher ends;
    ASSERT_TRUE(pushLibraryChange(c.library));
    expectThePushSaid(ends, c.pushed, ZVSyncNotSyncedReason::ChangedOnPhoneSinceLastSync);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(SyncHarness::inLibrary(Keep), photo(c.libraryAtEnd));
    EXPECT_EQ(h.onPhone(Keep), photo(c.phoneAtEnd));
    EXPECT_EQ(keptCopyIn(syncharness::contentsBelow(syncharness::libraryFolder())), photo(c.keptCopyAtEnd));
    EXPECT_EQ(keptCopyIn(syncharness::contentsBelow(h.phoneFolder().storagePath())), photo(c.keptCopyAtEnd));
    QList<QByteArray> trashed;
    const QMap<QString, QByteArray> trashAfter = syncharness::contentsBelow(phoneTrash);
    for (auto it = trashAfter.cbegin(); it != trashAfter.cend(); ++it)
        if (!trashBefore.contains(it.key()) && it.key().endsWith(QStringLiteral(".jpg")))
            trashed.append(it.value());
    if (c.phoneTrashAtEnd != None)
        EXPECT_EQ(trashed, QList<QByteArray>{photo(c.phoneTrashAtEnd)});
    else
        EXPECT_TRUE(trashed.isEmpty()) << "nothing of the phone's copy went into its trash";
}

INSTANTIATE_TEST_SUITE_P(Changes, SyncLibraryPushOtherSideTest,
                         ::testing::Values(
                             // The phone as synced: the push carries the library's change, the
                             // phone's old version kept in its trash.
                             LibraryPushCase{"LibraryDeletesPhoneAsSynced", LibraryChange::Deleted,
                                             PhoneState::AsSynced, true, None, None, None, Synced},
                             LibraryPushCase{"LibraryEditsPhoneAsSynced", LibraryChange::Edited, PhoneState::AsSynced,
                                             true, LibraryEdit, LibraryEdit, None, Synced},
                             // The phone's copy edited: the edit beats the library's delete, and
                             // two edits keep both.
                             LibraryPushCase{"LibraryDeletesPhoneEdited", LibraryChange::Deleted, PhoneState::Edited,
                                             false, PhoneEdit, PhoneEdit, None, None},
                             LibraryPushCase{"LibraryEditsPhoneEdited", LibraryChange::Edited, PhoneState::Edited,
                                             false, LibraryEdit, LibraryEdit, PhoneEdit, None},
                             // Removed from the phone by hand: the library's edit beats it.
                             LibraryPushCase{"LibraryEditsPhoneRemoved", LibraryChange::Edited, PhoneState::Removed,
                                             false, LibraryEdit, LibraryEdit, None, None}),
                         testsupport::CaseName());

// The sync's own writes on the phone are no change of the user's: a photo a
// push sends, with its star-and-rotation record written right after it,
// starts no push back.
class SyncOwnWritesTest : public ::testing::Test
{
protected:
    void SetUp() override { syncharness::syncOnceWithAutomaticSync(h, Keep, photo(Synced)); }

    SyncHarness h;
};

TEST_F(SyncOwnWritesTest, APhotoAndItsRecordSentToThePhoneComeBackAsNoChange)
{
    syncharness::PhoneNoticePusher pusher;
    ASSERT_TRUE(SyncHarness::pushNewLibraryPhoto(NewPhoto, photo(3)));
    ASSERT_EQ(h.onPhone(NewPhoto), photo(3));
    ASSERT_TRUE(h.phoneMetaData(NewPhoto)) << "the photo's record was written on the phone";
    h.putOnPhone(Sentinel, photo(2));
    ASSERT_TRUE(pusher.pushUntil([](const QStringList &reported) {
        return reported.contains(QStringLiteral("sentinel.jpg"));
    })) << testing::PrintToString(pusher.reported());

    EXPECT_EQ(pusher.reported(), QStringList{QStringLiteral("sentinel.jpg")});
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
}

} // namespace
