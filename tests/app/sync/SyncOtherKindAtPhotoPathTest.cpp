// Two-way syncs where one side holds a folder under the name of a photo the
// other side has (a phone folder "DCIM/Camera/Holiday.jpg/" beside a
// library photo "Holiday.jpg", or the reverse). The folder and everything
// in it is not the sync's: it stays where it is, nothing goes to a trash or
// the bin, the photo stays on its own side, and every run names the photo
// as a name clash. The folder's own photos keep syncing as before.

#include "SyncNotSyncedTestSupport.h"

#include "support/CaseName.h"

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

// Which side holds the folder, and what it holds.
struct FolderAtPhotoPath
{
    const char *name;
    bool folderOnPhone;
};

class SyncOtherKindAtPhotoPathTest : public ::testing::TestWithParam<FolderAtPhotoPath>
{
protected:
    void SetUp() override
    {
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }

    QMap<QString, QByteArray> phoneContents() const { return contentsBelow(h.phoneFolder().storagePath()); }
    QStringList phoneTrash() const { return syncharness::filesBelow(h.phoneFolder().trashPath()); }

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
        EXPECT_TRUE(run.error);
        const NotSynced notSynced = notSyncedOf(run);
        EXPECT_EQ(notSynced.reasons,
                  (QMap<QString, ZVSyncNotSyncedReason>{{Clashing, ZVSyncNotSyncedReason::NameTakenByOtherKind}}))
            << notSynced.description.toStdString();
        EXPECT_TRUE(notSynced.description.contains(Clashing)) << notSynced.description.toStdString();
        EXPECT_TRUE(notSynced.description.contains(QStringLiteral("folder"))) << notSynced.description.toStdString();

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

} // namespace
