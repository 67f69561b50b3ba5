// Two-way runs after a synced photo, or its whole folder, was renamed on one
// side in letter case only, or after the user followed the advice of a case
// clash (deleting the synced photo to keep its twin). The photo keeps its
// key, so it goes on syncing: an edit made on the renamed side reaches the
// other side with no error, the version it replaces goes to that side's
// trash or bin, each side holds the photo once, and the run after finds
// everything in sync.

#include "SyncNotSyncedTestSupport.h"

#include "support/CaseName.h"

namespace {

using syncharness::libraryFolder;
using syncharness::SyncHarness;
using syncharness::writeFile;

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 47) % 360, 180, 160), 8 * (3 + n), 8 * (2 + n));
}

// The library's folder of the phone's "DCIM/<name>".
QString libraryAlbum(const QString &name)
{
    return libraryFolder() + QStringLiteral("/ROOT__DIR/DCIM___") + name;
}

// Every file's bytes below a folder, sorted.
QList<QByteArray> contentsBelow(const QString &folder)
{
    QList<QByteArray> contents;
    for (const QString &file : syncharness::filesBelow(folder))
        contents.append(testsupport::readFile(folder + QLatin1Char('/') + file));
    std::sort(contents.begin(), contents.end());
    return contents;
}

QList<QByteArray> sorted(QList<QByteArray> contents)
{
    std::sort(contents.begin(), contents.end());
    return contents;
}

const QString Synced = QStringLiteral("DCIM/Camera/IMG_1.jpg");
const QString Other = QStringLiteral("DCIM/Camera/IMG_2.jpg");

enum class Side { Library, Phone };

struct Rename
{
    const char *name;
    Side side;
    // What the user does on that side to the synced photo.
    std::function<void(const syncharness::SyncHarness &)> rename;
    // Where the photo is on that side afterwards.
    const char *renamed;
    // The photo's bytes afterwards (the twin kept after a clash is another).
    int photo;
};

void PrintTo(const Rename &rename, std::ostream *os)
{
    *os << rename.name;
}

// The user keeps the twin of other case, as a case clash's message advises:
// the twin is put beside the synced photo, a run names the clash, and the
// synced one is deleted.
void keepTheTwin(const SyncHarness &h, Side side)
{
    const QString twin = QStringLiteral("DCIM/Camera/img_1.jpg");
    if (side == Side::Library)
        writeFile(SyncHarness::libraryFile(twin), photo(7));
    else
        h.putOnPhone(twin, photo(7));
    const syncharness::RunOutcome clash = h.runTwoWay();
    EXPECT_EQ(syncharness::notSyncedOf(clash).reasons,
              (QMap<QString, ZVSyncNotSyncedReason>{{twin, ZVSyncNotSyncedReason::CaseClash}}));
    if (side == Side::Library)
        ASSERT_TRUE(QFile::remove(SyncHarness::libraryFile(Synced)));
    else
        h.removeFromPhone(Synced);
}

class SyncCaseRenameTest : public ::testing::TestWithParam<Rename>
{
protected:
    // Each test starts from a computer that has never synced.
    void SetUp() override
    {
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }

    // A side's photos by the harness's names.
    QStringList filesOn(Side side) const
    {
        if (side == Side::Phone)
            return h.phoneFiles();
        QStringList files;
        for (const QString &file : SyncHarness::libraryFiles()) {
            const std::optional<QString> uniPath = ZVSyncFile::uniPathWithLibraryRelativePath(file);
            files.append(uniPath ? uniPath->mid(ZVSyncDevice::mockRootDirPath().size()) : file);
        }
        return files;
    }
    // The side's photos of the synced photo's key, whatever their case.
    QStringList syncedPhotoOn(Side side) const
    {
        QStringList found;
        for (const QString &file : filesOn(side))
            if (file.compare(Synced, Qt::CaseInsensitive) == 0)
                found.append(file);
        return found;
    }
    QByteArray bytesOn(Side side, const QString &file) const
    {
        return side == Side::Phone ? h.onPhone(file) : SyncHarness::inLibrary(file);
    }
    // What the side keeps of replaced versions: the phone's trash, the bin.
    QList<QByteArray> keptOn(Side side) const
    {
        return contentsBelow(side == Side::Phone ? h.phoneFolder().trashPath()
                                                 : SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1));
    }

    SyncHarness h;
};

TEST_P(SyncCaseRenameTest, AnEditOnTheRenamedSideReachesTheOtherSide)
{
    const Rename &c = GetParam();
    const Side renamedSide = c.side;
    const Side otherSide = c.side == Side::Library ? Side::Phone : Side::Library;
    const QString renamed = QString::fromUtf8(c.renamed);
    h.putOnPhone(Synced, photo(1));
    h.putOnPhone(Other, photo(2));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    ASSERT_EQ(SyncHarness::inLibrary(Synced), photo(1));

    c.rename(h);
    ASSERT_EQ(bytesOn(renamedSide, renamed), photo(c.photo));
    const syncharness::RunOutcome afterRename = h.runTwoWay();
    EXPECT_FALSE(afterRename.error) << testing::PrintToString(afterRename.errorCodes())
                                    << syncharness::notSyncedOf(afterRename).description.toStdString();
    ASSERT_EQ(syncedPhotoOn(otherSide).size(), 1) << filesOn(otherSide).join(u' ').toStdString();
    EXPECT_EQ(bytesOn(otherSide, syncedPhotoOn(otherSide).value(0)), photo(c.photo));

    // The user edits the photo where it was renamed.
    const QList<QByteArray> keptBefore = keptOn(otherSide);
    writeFile(renamedSide == Side::Phone ? h.phoneFile(renamed) : SyncHarness::libraryFile(renamed), photo(8));
    const syncharness::RunOutcome edited = h.runTwoWay();
    EXPECT_FALSE(edited.error) << testing::PrintToString(edited.errorCodes())
                               << syncharness::notSyncedOf(edited).description.toStdString();
    ASSERT_EQ(syncedPhotoOn(otherSide).size(), 1) << filesOn(otherSide).join(u' ').toStdString();
    EXPECT_EQ(bytesOn(otherSide, syncedPhotoOn(otherSide).value(0)), photo(8));
    EXPECT_EQ(syncedPhotoOn(renamedSide), QStringList{renamed});
    EXPECT_EQ(bytesOn(renamedSide, renamed), photo(8));
    // The version it replaced is kept where that side keeps replaced ones.
    EXPECT_EQ(keptOn(otherSide), sorted(keptBefore + QList<QByteArray>{photo(c.photo)}));
    // The other photo was not touched on either side.
    for (const Side side : {Side::Library, Side::Phone}) {
        QStringList others = filesOn(side);
        others.removeAll(syncedPhotoOn(side).value(0));
        ASSERT_EQ(others.size(), 1) << others.join(u' ').toStdString();
        EXPECT_EQ(bytesOn(side, others.value(0)), photo(2));
    }

    // The next run finds both sides in sync and changes nothing.
    const QStringList phoneBefore = h.phoneFiles();
    const QStringList libraryBefore = SyncHarness::libraryFiles();
    const QList<QByteArray> phoneTrashBefore = keptOn(Side::Phone);
    const QList<QByteArray> binBefore = keptOn(Side::Library);
    const syncharness::RunOutcome next = h.runTwoWay();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.phoneFiles(), phoneBefore);
    EXPECT_EQ(SyncHarness::libraryFiles(), libraryBefore);
    EXPECT_EQ(keptOn(Side::Phone), phoneTrashBefore);
    EXPECT_EQ(keptOn(Side::Library), binBefore);
    EXPECT_EQ(bytesOn(otherSide, syncedPhotoOn(otherSide).value(0)), photo(8));
    EXPECT_EQ(bytesOn(renamedSide, renamed), photo(8));
}

INSTANTIATE_TEST_SUITE_P(
    Renames, SyncCaseRenameTest,
    ::testing::Values(Rename{"PhotoInTheLibrary", Side::Library,
                             [](const SyncHarness &) {
                                 ASSERT_TRUE(
                                     QFile::rename(SyncHarness::libraryFile(Synced),
                                                   SyncHarness::libraryFile(QStringLiteral("DCIM/Camera/img_1.jpg"))));
                             },
                             "DCIM/Camera/img_1.jpg", 1},
                      Rename{"PhotoOnThePhone", Side::Phone,
                             [](const SyncHarness &h) {
                                 ASSERT_TRUE(QFile::rename(h.phoneFile(Synced),
                                                           h.phoneFile(QStringLiteral("DCIM/Camera/img_1.jpg"))));
                             },
                             "DCIM/Camera/img_1.jpg", 1},
                      Rename{"FolderInTheLibrary", Side::Library,
                             [](const SyncHarness &) {
                                 ASSERT_TRUE(QDir().rename(libraryAlbum(QStringLiteral("Camera")),
                                                           libraryAlbum(QStringLiteral("camera"))));
                             },
                             "DCIM/camera/IMG_1.jpg", 1},
                      Rename{"FolderOnThePhone", Side::Phone,
                             [](const SyncHarness &h) {
                                 ASSERT_TRUE(QDir().rename(h.phoneFile(QStringLiteral("DCIM/Camera")),
                                                           h.phoneFile(QStringLiteral("DCIM/camera"))));
                             },
                             "DCIM/camera/IMG_1.jpg", 1},
                      // Not renamed: edited once more before the edit.
                      Rename{"PhotoEditedInTheLibrary", Side::Library,
                             [](const SyncHarness &) { writeFile(SyncHarness::libraryFile(Synced), photo(7)); },
                             "DCIM/Camera/IMG_1.jpg", 7},
                      Rename{"TwinKeptInTheLibrary", Side::Library,
                             [](const SyncHarness &h) { keepTheTwin(h, Side::Library); }, "DCIM/Camera/img_1.jpg", 7},
                      Rename{"TwinKeptOnThePhone", Side::Phone,
                             [](const SyncHarness &h) { keepTheTwin(h, Side::Phone); }, "DCIM/Camera/img_1.jpg", 7}),
    testsupport::CaseName());

} // namespace
