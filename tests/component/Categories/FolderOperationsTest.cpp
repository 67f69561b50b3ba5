// Creating, removing and renaming items on disk: nothing is ever created over,
// moved onto or removed in place of an item the caller did not name.
#include "Categories/NSFileManager+Rename.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "component/Categories/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace NSFileManagerVTExtension;
using NSFileManagerRename::renameWithSourcePathNewName;

namespace {

bool exists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, so isSymLink() is needed
    // to notice a dangling link that still takes up the name.
    return info.exists() || info.isSymLink();
}

} // namespace

TEST(LazyCreateFolderTest, CreatesIntermediateFoldersAndAcceptsExistingFolder)
{
    testsupport::TempDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    // None of the three levels exists yet, and the trailing slash must not count as another, empty
    // one.
    EXPECT_TRUE(lazyCreateFolder(deep + QStringLiteral("/")));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(lazyCreateFolder(deep));
    // With the dots resolved this is a/b/c again, so it counts as an existing folder.
    EXPECT_TRUE(lazyCreateFolder(dir.filePath(QStringLiteral("a/./b/../b/c"))));
}

TEST(LazyCreateFolderTest, ExistingFileIsLeftAlone)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile(QStringLiteral("photo.jpg"), "content");
    EXPECT_FALSE(lazyCreateFolder(file));
    // A file cannot hold a folder, so creation must fail and must not replace the file to make
    // room.
    EXPECT_FALSE(lazyCreateFolder(file + QStringLiteral("/inner")));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(testsupport::readFile(file), QByteArray("content"));
}

TEST(LazyCreateFolderTest, TildeIsTheHomeFolder)
{
    // This folder is made under the home folder and not in a TempDir. Without expansion a folder
    // literally named "~" would appear in the working directory.
    EXPECT_TRUE(lazyCreateFolder(QStringLiteral("~/Pictures/Tandemo")));
    EXPECT_TRUE(QFileInfo(QDir::homePath() + QStringLiteral("/Pictures/Tandemo")).isDir());
    EXPECT_FALSE(lazyCreateFolder(QString()));
}

TEST(DeleteFileOrDirectoryTest, RemovesFilesAndWholeFolders)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile(QStringLiteral("a.jpg"), "x");
    dir.writeFile(QStringLiteral("Album/sub/b.jpg"), "y");
    // A folder can only be removed once it is empty, so hidden entries must be found and deleted
    // too.
    dir.writeFile(QStringLiteral("Album/.hidden"), "z");
    EXPECT_TRUE(deleteFileOrDirectory(file));
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(deleteFileOrDirectory(dir.filePath(QStringLiteral("Album"))));
    EXPECT_FALSE(exists(dir.filePath(QStringLiteral("Album"))));
    // The call promises that the item is gone, so one that never existed counts as success.
    EXPECT_TRUE(deleteFileOrDirectory(dir.filePath(QStringLiteral("never-there"))));
}

TEST(DeleteFileOrDirectoryTest, LinkIsRemovedNotItsTarget)
{
    testsupport::TempDir dir;
    const QString kept = dir.writeFile(QStringLiteral("Library/keep.jpg"), "keep");
    const QString link = dir.filePath(QStringLiteral("link"));
    // The link points to a folder with content: a removal that followed it would empty Library.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Library")), link));
    EXPECT_TRUE(deleteFileOrDirectory(link));
    EXPECT_FALSE(exists(link));
    EXPECT_EQ(testsupport::readFile(kept), QByteArray("keep"));
}

TEST(DeleteFileOrDirectoryTest, RefusedRemovalIsReported)
{
    // The kernel refuses to unlink its process files, even for the superuser.
    const QString path = QStringLiteral("/proc/self/status");
    // The refusal can only be tested where /proc exists, so the test stops here on a system
    // without it.
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(deleteFileOrDirectory(path));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(RenameItemTest, FileGetsNewNameInSameFolder)
{
    testsupport::TempDir dir;
    const QString source = dir.writeFile(QStringLiteral("a/photo.jpg"), "picture");
    // The second argument is a bare name and not a path; the target folder is taken from the
    // source.
    EXPECT_TRUE(renameWithSourcePathNewName(source, QStringLiteral("Holiday.jpg")));
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("a/Holiday.jpg"))), QByteArray("picture"));
}

TEST(RenameItemTest, FolderMovesWithAllContents)
{
    testsupport::TempDir dir;
    dir.writeFile(QStringLiteral("Old/one.jpg"), "1");
    dir.writeFile(QStringLiteral("Old/sub/two.jpg"), "2");
    // A move that lists only visible entries would leave this file behind, or lose it along with
    // the old folder.
    dir.writeFile(QStringLiteral("Old/.hidden"), "3");
    EXPECT_TRUE(renameWithSourcePathNewName(dir.filePath(QStringLiteral("Old")), QStringLiteral("New")));
    EXPECT_FALSE(exists(dir.filePath(QStringLiteral("Old"))));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("New/one.jpg"))), QByteArray("1"));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("New/sub/two.jpg"))), QByteArray("2"));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("New/.hidden"))), QByteArray("3"));
}

TEST(RenameItemTest, NeverReplacesAnExistingItem)
{
    testsupport::TempDir dir;
    const QString source = dir.writeFile(QStringLiteral("a.jpg"), "mine");
    const QString other = dir.writeFile(QStringLiteral("b.jpg"), "theirs");
    EXPECT_FALSE(renameWithSourcePathNewName(source, QStringLiteral("b.jpg")));
    // Both files are read back, because a refused rename must leave the source in place as well as
    // the target.
    EXPECT_EQ(testsupport::readFile(source), QByteArray("mine"));
    EXPECT_EQ(testsupport::readFile(other), QByteArray("theirs"));

    // A clash inside a folder keeps the source folder and what did not move.
    dir.writeFile(QStringLiteral("Old/same.jpg"), "old");
    dir.writeFile(QStringLiteral("Old/free.jpg"), "free");
    dir.writeFile(QStringLiteral("New/same.jpg"), "new");
    // A folder renamed to an existing folder's name is merged into it item by item, and a single
    // clash makes the whole result false.
    EXPECT_FALSE(renameWithSourcePathNewName(dir.filePath(QStringLiteral("Old")), QStringLiteral("New")));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("Old/same.jpg"))), QByteArray("old"));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("New/same.jpg"))), QByteArray("new"));
    // The item without a clash has moved although the call failed, so false does not mean that
    // nothing changed on disk.
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("New/free.jpg"))), QByteArray("free"));
}

TEST(RenameItemTest, FolderRenamedToItsOwnNameIsKept)
{
    testsupport::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("Empty"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // An empty folder has no clashing item that could stop a merge into itself, so going ahead
    // would end with removing the very folder that should stay.
    EXPECT_FALSE(renameWithSourcePathNewName(folder, QStringLiteral("Empty")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(RenameItemTest, NameMustBeOnePlainComponent)
{
    testsupport::TempDir dir;
    const QString source = dir.writeFile(QStringLiteral("inner/a.jpg"), "x");
    // A name with a slash would leave the folder or enter another, "." and ".." name folders
    // themselves, and an empty name leaves only the folder path.
    for (const QString &name : {QStringLiteral("../escaped.jpg"), QStringLiteral(".."), QStringLiteral("."),
                                QStringLiteral("sub/b.jpg"), QString()}) {
        EXPECT_FALSE(renameWithSourcePathNewName(source, name)) << name.toStdString();
        // The source must survive every refusal, since the next name is tried on the same file.
        EXPECT_TRUE(exists(source));
    }
    // From inner, "../escaped.jpg" would have landed directly in the temporary folder.
    EXPECT_FALSE(exists(dir.filePath(QStringLiteral("escaped.jpg"))));
    // Dots inside a name are ordinary.
    EXPECT_TRUE(renameWithSourcePathNewName(source, QStringLiteral("a..b.jpg")));
}

TEST(RenameItemTest, MissingSourceFails)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(renameWithSourcePathNewName(dir.filePath(QStringLiteral("none.jpg")), QStringLiteral("x.jpg")));
}

TEST(RenameDirTest, MovesNestedContentsAndRemovesOldFolder)
{
    testsupport::TempDir dir;
    dir.writeFile(QStringLiteral("Album/a.jpg"), "a");
    dir.writeFile(QStringLiteral("Album/Trip/b.jpg"), "b");
    dir.writeFile(QStringLiteral("Album/Trip/Day 1/c.jpg"), "c");
    // Both names are single components inside the parent folder given last. The old folder goes
    // only after its content has moved, subfolders included.
    EXPECT_TRUE(renameDirToNewDirWithParDir(QStringLiteral("Album"), QStringLiteral("Renamed"), dir.path()));
    EXPECT_FALSE(exists(dir.filePath(QStringLiteral("Album"))));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("Renamed/a.jpg"))), QByteArray("a"));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("Renamed/Trip/b.jpg"))), QByteArray("b"));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("Renamed/Trip/Day 1/c.jpg"))), QByteArray("c"));
}

TEST(RenameDirTest, ClashStopsAndKeepsRemainingItems)
{
    testsupport::TempDir dir;
    dir.writeFile(QStringLiteral("Album/a.jpg"), "old");
    dir.writeFile(QStringLiteral("Renamed/a.jpg"), "new");
    EXPECT_FALSE(renameDirToNewDirWithParDir(QStringLiteral("Album"), QStringLiteral("Renamed"), dir.path()));
    // The old folder must stay as long as something is left in it, or the clashing file would be
    // lost.
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("Album/a.jpg"))), QByteArray("old"));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("Renamed/a.jpg"))), QByteArray("new"));
}

TEST(RenameDirTest, RefusesUnsafeNamesAndFiles)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile(QStringLiteral("parent/Album"), "a file, not a folder");
    const QString parent = dir.filePath(QStringLiteral("parent"));
    // This call takes folders only, whereas renameWithSourcePathNewName also renames files.
    EXPECT_FALSE(renameDirToNewDirWithParDir(QStringLiteral("Album"), QStringLiteral("New"), parent));
    EXPECT_EQ(testsupport::readFile(file), QByteArray("a file, not a folder"));

    dir.writeFile(QStringLiteral("parent/Real/x.jpg"), "x");
    // Both names are checked: "../Out" as the new name would move the folder out of parent, and
    // ".." as the old name would mean the folder above parent.
    EXPECT_FALSE(renameDirToNewDirWithParDir(QStringLiteral("Real"), QStringLiteral("../Out"), parent));
    EXPECT_FALSE(renameDirToNewDirWithParDir(QStringLiteral(".."), QStringLiteral("Out"), parent));
    // This is where either of the two calls would have put its result.
    EXPECT_FALSE(exists(dir.filePath(QStringLiteral("Out"))));
    EXPECT_TRUE(exists(dir.filePath(QStringLiteral("parent/Real/x.jpg"))));
}
