// Photo syncs where an item of another kind than a regular file stands at a
// photo's path. First a folder under the name of a photo the other side has
// (a phone folder "DCIM/Camera/Holiday.jpg/" beside a library photo
// "Holiday.jpg", or the reverse): the folder and everything in it is not the
// sync's: it stays where it is, nothing goes to a trash or the bin, the photo
// stays on its own side, and every run names the photo as a name clash. The
// folder's own photos keep syncing as before.

#include "SyncNotSyncedTestSupport.h"
#include "SyncPushSupport.h"

#include "support/CaseName.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using syncharness::contentsBelow;
using syncharness::libraryFolder;
using syncharness::NotSynced;
using syncharness::notSyncedOf;
using syncharness::SyncHarness;
using syncharness::writeFile;

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 61) % 360, 180, 150), 8 * (3 + n), 8 * (2 + n));
}

const QString Clashing = QStringLiteral("DCIM/Camera/Holiday.jpg");

// The library, its bin and the records as a first sync finds them.
void startAfresh()
{
    for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                  ZVSynchManager::fileSyncTrackFolderPath()})
        QDir(folder).removeRecursively();
}

// The run ended with its error naming the clashing path, and only it, as a
// name clash, in a text that mentions `mentions`.
void expectNamedAsANameClash(const syncharness::RunOutcome &run, const QString &mentions)
{
    EXPECT_TRUE(run.error);
    const NotSynced notSynced = notSyncedOf(run);
    EXPECT_EQ(notSynced.reasons,
              (QMap<QString, ZVSyncNotSyncedReason>{{Clashing, ZVSyncNotSyncedReason::NameTakenByOtherKind}}))
        << notSynced.description.toStdString();
    EXPECT_TRUE(notSynced.description.contains(Clashing)) << notSynced.description.toStdString();
    EXPECT_TRUE(notSynced.description.contains(mentions)) << notSynced.description.toStdString();
}

// Which side holds the folder, and what it holds.
struct FolderAtPhotoPath
{
    const char *name;
    bool folderOnPhone;
};

class SyncOtherKindAtPhotoPathTest : public ::testing::TestWithParam<FolderAtPhotoPath>
{
protected:
    void SetUp() override { startAfresh(); }

    QMap<QString, QByteArray> phoneContents() const { return contentsBelow(h.phoneFolder().storagePath()); }
    QStringList phoneTrash() const { return syncharness::filesBelow(h.phoneFolder().trashPath()); }

    SyncHarness h;
};

class SyncOtherKindAtPhotoPathLibraryPhotoTest : public ::testing::Test
{
protected:
    void SetUp() override { startAfresh(); }

    SyncHarness h;
};

TEST_P(SyncOtherKindAtPhotoPathTest, TheFolderAndItsFilesStayAndThePhotoIsNamedAsANameClash)
{
    // A photo elsewhere, so the first run has something to sync.
    h.putOnPhone(QStringLiteral("DCIM/Camera/IMG_1.jpg"), photo(1));
    QString folder;
    if (GetParam().folderOnPhone) {
        // A note, a video and a photo in a phone folder named like a photo.
        folder = h.phoneFile(Clashing);
        writeFile(folder + QStringLiteral("/note.txt"), "a note kept with the trip's pictures");
        writeFile(folder + QStringLiteral("/clip.mp4"), QByteArray("\x00\x00\x00\x18"
                                                                   "ftypmp42",
                                                                   12) +
                                                            QByteArray(700, 'v'));
        writeFile(folder + QStringLiteral("/inner.jpg"), photo(2));
    } else {
        // A folder in the library's album folder, named like a photo (the
        // library keeps no photos in folders below an album's).
        folder = SyncHarness::libraryFile(Clashing);
        writeFile(folder + QStringLiteral("/note.txt"), "a note kept with the trip's pictures");
        writeFile(folder + QStringLiteral("/list.txt"), "what to take along");
    }
    const syncharness::RunOutcome first = h.runTwoWay(true);
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());

    // The photo of the folder's name comes on the other side.
    if (GetParam().folderOnPhone)
        writeFile(SyncHarness::libraryFile(Clashing), photo(3));
    else
        h.putOnPhone(Clashing, photo(3));
    const QMap<QString, QByteArray> phoneBefore = phoneContents();
    const QMap<QString, QByteArray> libraryBefore = contentsBelow(libraryFolder());
    const QMap<QString, QByteArray> folderBefore = contentsBelow(folder);
    ASSERT_EQ(folderBefore.size(), GetParam().folderOnPhone ? 3 : 2);

    for (int round = 2; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "run " << round);
        const syncharness::RunOutcome run = h.runTwoWay(round == 2);
        ASSERT_TRUE(run.ended);
        expectNamedAsANameClash(run, QStringLiteral("folder"));

        // The folder holds what it held, nothing went to a trash or the
        // bin, and neither side changed.
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(contentsBelow(folder), folderBefore);
        EXPECT_EQ(phoneTrash(), QStringList());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
        EXPECT_EQ(phoneContents(), phoneBefore);
        EXPECT_EQ(contentsBelow(libraryFolder()), libraryBefore);
    }

    // Once the user renames the photo, it syncs, and the folder still stays.
    const QString renamed = QStringLiteral("DCIM/Camera/Holiday 2.jpg");
    if (GetParam().folderOnPhone)
        ASSERT_TRUE(QFile::rename(SyncHarness::libraryFile(Clashing), SyncHarness::libraryFile(renamed)));
    else
        ASSERT_TRUE(QFile::rename(h.phoneFile(Clashing), h.phoneFile(renamed)));
    const syncharness::RunOutcome clean = h.runTwoWay(true);
    EXPECT_FALSE(clean.error) << testing::PrintToString(clean.errorCodes());
    EXPECT_EQ(h.onPhone(renamed), photo(3));
    EXPECT_EQ(SyncHarness::inLibrary(renamed), photo(3));
    EXPECT_EQ(contentsBelow(folder), folderBefore);
    EXPECT_EQ(phoneTrash(), QStringList());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Sides, SyncOtherKindAtPhotoPathTest,
                         ::testing::Values(FolderAtPhotoPath{"FolderOnThePhonePhotoInTheLibrary", true},
                                           FolderAtPhotoPath{"FolderInTheLibraryPhotoOnThePhone", false}),
                         testsupport::CaseName());

// A library photo inside a folder named like the phone's photo: on the phone
// a file stands where the photo's folder would go. The photo is named with
// that clash, every run, and neither side changes.
TEST_F(SyncOtherKindAtPhotoPathLibraryPhotoTest, ALibraryPhotoWhoseFolderIsAPhonePhotoIsNamedWithTheClash)
{
    const QString inner = Clashing + QStringLiteral("/inner.jpg");
    h.putOnPhone(Clashing, photo(3));
    writeFile(SyncHarness::libraryFile(Clashing) + QStringLiteral("/inner.jpg"), photo(4));
    const QMap<QString, QByteArray> phoneBefore = contentsBelow(h.phoneFolder().storagePath());
    const QMap<QString, QByteArray> libraryBefore = contentsBelow(libraryFolder());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "run " << round);
        const syncharness::RunOutcome run = h.runTwoWay(true);
        ASSERT_TRUE(run.ended);
        const NotSynced notSynced = notSyncedOf(run);
        EXPECT_EQ(notSynced.reasons.value(inner), ZVSyncNotSyncedReason::NameTakenByOtherKind)
            << notSynced.description.toStdString();
        EXPECT_TRUE(notSynced.description.contains(
            QStringLiteral("%1: a file stands where its folder would go on the phone").arg(inner)))
            << notSynced.description.toStdString();
        EXPECT_FALSE(notSynced.description.contains(QStringLiteral("No such file")))
            << notSynced.description.toStdString();
        EXPECT_EQ(contentsBelow(h.phoneFolder().storagePath()), phoneBefore);
        EXPECT_EQ(contentsBelow(libraryFolder()), libraryBefore);
        EXPECT_TRUE(syncharness::filesBelow(h.phoneFolder().trashPath()).isEmpty());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    }
}

// Then a symbolic link (to a photo outside the phone and the library, to
// another synced photo, or to nothing) or a named pipe, on the phone or in
// the library, in place of a synced photo or where the other side has a new
// photo. The sync owns regular files only: it never follows the link, reads
// through it or opens the pipe (a listing never blocks on it). The item stays
// as it is, nothing goes to the phone's trash or the bin, the photo on the
// other side stays, the record keeps the synced photo, and every run names
// the path as a name clash. The real-time push leaves the library's copy
// alone when such an item takes a synced photo's place on the phone.

// A photo synced beside it, which a link may lead to.
const QString Beside = QStringLiteral("DCIM/Camera/IMG_1.jpg");

enum class Kind { LinkToOutsidePhoto, LinkToSyncedPhoto, DanglingLink, NamedPipe };
enum class Side { Phone, Library };
enum class Moment { ReplacesSyncedPhoto, AtNewPath };

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Makes the item at path; outside is a photo in no synced folder.
void makeItem(Kind kind, const QString &path, const QString &outside)
{
    switch (kind) {
    case Kind::LinkToOutsidePhoto:
        ASSERT_EQ(::symlink(encoded(outside).constData(), encoded(path).constData()), 0);
        break;
    case Kind::LinkToSyncedPhoto:
        ASSERT_EQ(::symlink(encoded(QFileInfo(Beside).fileName()).constData(), encoded(path).constData()), 0);
        break;
    case Kind::DanglingLink:
        ASSERT_EQ(::symlink("gone.jpg", encoded(path).constData()), 0);
        break;
    case Kind::NamedPipe:
        ASSERT_EQ(::mkfifo(encoded(path).constData(), 0644), 0);
        break;
    }
}

// What the name itself holds, never read through: its type and, for a link,
// where it leads.
QString itemAt(const QString &path)
{
    struct stat st = {};
    if (::lstat(encoded(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("pipe");
    if (!S_ISLNK(st.st_mode))
        return QStringLiteral("mode %1").arg(st.st_mode, 0, 8);
    char target[4096];
    const ssize_t length = ::readlink(encoded(path).constData(), target, sizeof target);
    return QStringLiteral("link to ") + QFile::decodeName(QByteArray(target, int(std::max<ssize_t>(length, 0))));
}

struct OddItem
{
    std::string name;
    Kind kind;
    Side side;
    Moment moment;
};

std::vector<OddItem> oddItems()
{
    const std::pair<Kind, const char *> kinds[] = {{Kind::LinkToOutsidePhoto, "LinkToAPhotoOutside"},
                                                   {Kind::LinkToSyncedPhoto, "LinkToASyncedPhoto"},
                                                   {Kind::DanglingLink, "DanglingLink"},
                                                   {Kind::NamedPipe, "NamedPipe"}};
    std::vector<OddItem> items;
    for (const auto &[kind, kindName] : kinds)
        for (const Side side : {Side::Phone, Side::Library})
            for (const Moment moment : {Moment::ReplacesSyncedPhoto, Moment::AtNewPath})
                items.push_back({std::string(kindName) + (side == Side::Phone ? "OnThePhone" : "InTheLibrary") +
                                     (moment == Moment::ReplacesSyncedPhoto ? "InPlaceOfASyncedPhoto"
                                                                            : "WhereTheOtherSideHasANewPhoto"),
                                 kind, side, moment});
    return items;
}

class SyncNotAFileAtPhotoPathTest : public ::testing::TestWithParam<OddItem>
{
protected:
    void SetUp() override
    {
        startAfresh();
        outside = outsideDir.filePath(QStringLiteral("elsewhere.jpg"));
        writeFile(outside, photo(9));
    }

    QString placeOf(Side side) const
    {
        return side == Side::Phone ? h.phoneFile(Clashing) : SyncHarness::libraryFile(Clashing);
    }
    QByteArray photoOn(Side side, const QString &relative) const
    {
        return side == Side::Phone ? h.onPhone(relative) : SyncHarness::inLibrary(relative);
    }

    testsupport::TempDir outsideDir;
    QString outside;
    SyncHarness h;
};

TEST_P(SyncNotAFileAtPhotoPathTest, TheItemStaysUntouchedThePhotoStaysAndThePathIsNamedAsANameClash)
{
    const OddItem &c = GetParam();
    const Side other = c.side == Side::Phone ? Side::Library : Side::Phone;
    h.putOnPhone(Beside, photo(1));
    if (c.moment == Moment::ReplacesSyncedPhoto)
        h.putOnPhone(Clashing, photo(2));
    const syncharness::RunOutcome first = h.runTwoWay(true);
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    ASSERT_EQ(SyncHarness::inLibrary(Beside), photo(1));

    const QString place = placeOf(c.side);
    QByteArray otherPhoto;
    if (c.moment == Moment::ReplacesSyncedPhoto) {
        ASSERT_EQ(photoOn(c.side, Clashing), photo(2));
        ASSERT_TRUE(QFile::remove(place));
        otherPhoto = photo(2);
    } else {
        otherPhoto = photo(3);
        if (other == Side::Phone)
            h.putOnPhone(Clashing, otherPhoto);
        else
            writeFile(SyncHarness::libraryFile(Clashing), otherPhoto);
    }
    makeItem(c.kind, place, outside);
    ASSERT_FALSE(HasFatalFailure());
    const QString item = itemAt(place);

    for (int round = 2; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "run " << round);
        const syncharness::RunOutcome run = h.runTwoWay(round == 2);
        ASSERT_TRUE(run.ended) << "a listing never waits on the item";
        expectNamedAsANameClash(run, c.side == Side::Phone ? QStringLiteral("on the phone")
                                                           : QStringLiteral("on this computer"));

        // The item is what it was, and what it leads to too; the photo on
        // the other side and the one beside stay; nothing was binned or
        // trashed.
        EXPECT_EQ(itemAt(place), item);
        EXPECT_EQ(testsupport::readFile(outside), photo(9));
        EXPECT_EQ(photoOn(other, Clashing), otherPhoto);
        EXPECT_EQ(h.onPhone(Beside), photo(1));
        EXPECT_EQ(SyncHarness::inLibrary(Beside), photo(1));
        EXPECT_EQ(syncharness::everyFileBelow(h.phoneFolder().trashPath()), QStringList());
        EXPECT_EQ(syncharness::everyFileBelow(SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1)),
                  QStringList());

        // The record holds the synced photo on both sides still (or, at a
        // new path, nothing), so removing the item later is what tells.
        const ZVSyncSessionPtr record = SyncHarness::newestRecord();
        ASSERT_TRUE(record);
        const bool recorded = c.moment == Moment::ReplacesSyncedPhoto;
        const QString key = ZVSyncFile::lowerUniPathForUniPath(syncharness::uniPathOf(Clashing));
        EXPECT_EQ(record->filesDict1AfterSync()->contains(key), recorded);
        EXPECT_EQ(record->filesDict2AfterSync()->contains(key), recorded);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SyncNotAFileAtPhotoPathTest, ::testing::ValuesIn(oddItems()), testsupport::CaseName());

// A folder of the user's named like a photo, with nothing of that name on
// the other side: nothing to sync, nothing named.
TEST(SyncNotAFileAtPhotoPathAloneTest, AnItemOfAnotherKindWithNoPhotoOnEitherSideIsNotNamed)
{
    SyncHarness h;
    startAfresh();
    h.putOnPhone(Beside, photo(1));
    ASSERT_EQ(::symlink("IMG_1.jpg", encoded(h.phoneFile(Clashing)).constData()), 0);
    writeFile(h.phoneFile(QStringLiteral("DCIM/Camera/Trip.jpg/note.txt")), "kept with the trip");
    for (int round = 1; round <= 2; ++round) {
        const syncharness::RunOutcome run = h.runTwoWay(true);
        ASSERT_TRUE(run.ended);
        EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
    }
    EXPECT_EQ(SyncHarness::inLibrary(Beside), photo(1));
    EXPECT_FALSE(QFileInfo::exists(SyncHarness::libraryFile(Clashing)));
    EXPECT_EQ(itemAt(h.phoneFile(Clashing)), QStringLiteral("link to IMG_1.jpg"));
}

// ---- The real-time push ------------------------------------------------

// The same items, each put on the phone in place of a synced photo while the
// program runs: the push leaves the library's copy alone.
class SyncNotAFileAtPhotoPathPushTest : public SyncNotAFileAtPhotoPathTest
{
};

TEST_P(SyncNotAFileAtPhotoPathPushTest, AnItemTakingASyncedPhotosPlaceOnThePhoneLeavesTheLibrarysCopy)
{
    h.putOnPhone(Beside, photo(1));
    syncharness::syncOnceWithAutomaticSync(h, Clashing, photo(2));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SyncHarness::inLibrary(Beside), photo(1));

    syncharness::PhoneNoticePusher pusher;
    // The photo goes and the item takes its name at once, then a new photo
    // comes: once that one is pushed, every change before it was seen.
    ASSERT_TRUE(QFile::remove(h.phoneFile(Clashing)));
    makeItem(GetParam().kind, h.phoneFile(Clashing), outside);
    ASSERT_FALSE(HasFatalFailure());
    const QString item = itemAt(h.phoneFile(Clashing));
    const QString later = QStringLiteral("DCIM/Camera/later.jpg");
    h.putOnPhone(later, photo(4));
    ASSERT_TRUE(pusher.pushUntil([](const QStringList &reported) {
        return reported.contains(QStringLiteral("later.jpg"));
    })) << testing::PrintToString(pusher.reported());

    EXPECT_EQ(SyncHarness::inLibrary(later), photo(4)) << "the push ran";
    EXPECT_EQ(SyncHarness::inLibrary(Clashing), photo(2)) << "the library's copy stays";
    EXPECT_EQ(SyncHarness::inLibrary(Beside), photo(1));
    EXPECT_EQ(syncharness::everyFileBelow(SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1)), QStringList());
    EXPECT_EQ(itemAt(h.phoneFile(Clashing)), item);
    EXPECT_EQ(testsupport::readFile(outside), photo(9));
}

std::vector<OddItem> oddItemsInPlaceOfASyncedPhotoOnThePhone()
{
    std::vector<OddItem> items = oddItems();
    std::erase_if(items,
                  [](const OddItem &c) { return c.side != Side::Phone || c.moment != Moment::ReplacesSyncedPhoto; });
    return items;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SyncNotAFileAtPhotoPathPushTest,
                         ::testing::ValuesIn(oddItemsInPlaceOfASyncedPhotoOnThePhone()), testsupport::CaseName());

} // namespace
