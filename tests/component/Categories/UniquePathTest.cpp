// Free names for files stored into the photo library and the sync trash, and
// for new album folders, checked against real folders.
#include "Categories/NSFileManager+UniquePath.h"
#include "component/Categories/QtPrinters.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace NSFileManagerUniquePath;

// One folder layout and one question put to it. The test creates the listed files and folders,
// asks for a free path for the attempted name and compares the answer with the expected name.
struct UniqueCase
{
    const char *label;
    // This name list and the folder list below are relative to the case's temporary folder. The
    // same name must not be in both, since a file and a folder cannot share one path.
    QStringList existingFiles;
    QStringList existingFolders;
    QString attempt;
    // With false, an existing folder of the attempted name is an acceptable answer; with true, it
    // counts as taken. Existing files are taken either way.
    bool requireDirUnique;
    QString expected;
};

// GoogleTest builds a new fixture object for every case, so each one works in its own TempDir and
// files made for one case cannot occupy names in another.
class UniquePathTest : public ::testing::TestWithParam<UniqueCase>
{
protected:
    testsupport::TempDir dir;
};

TEST_P(UniquePathTest, FirstFreeCandidate)
{
    const UniqueCase &c = GetParam();
    for (const QString &file : c.existingFiles)
        dir.writeFile(file, "x");
    // An ASSERT, because a folder that was not created would leave its name free and make the
    // comparison below meaningless.
    for (const QString &folder : c.existingFolders)
        ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
    // Both sides are full paths below the temporary folder, so the result must stay in the folder
    // of the attempted path and not just have the right last component.
    EXPECT_EQ(uniquePathWithAttemptPathRequireDirUnique(dir.filePath(c.attempt), c.requireDirUnique),
              dir.filePath(c.expected));
}

// Numbering begins at 2 and goes before the extension: with "Photo.jpg" and "Photo 2.jpg" taken,
// the answer is "Photo 3.jpg". A number already in the name is continued, so a taken "Photo 7.jpg"
// gives "Photo 8.jpg" and not "Photo 7 2.jpg". The flag applies to later candidates too: the
// folder "a 2.txt" is passed over and "a 3.txt" is returned.
INSTANTIATE_TEST_SUITE_P(
    Names, UniquePathTest,
    ::testing::Values(
        UniqueCase{"FreeNameUnchanged", {}, {}, QStringLiteral("Photo.jpg"), false, QStringLiteral("Photo.jpg")},
        UniqueCase{"SkipsTakenNumbers",
                   {QStringLiteral("Photo.jpg"), QStringLiteral("Photo 2.jpg")},
                   {},
                   QStringLiteral("Photo.jpg"),
                   false,
                   QStringLiteral("Photo 3.jpg")},
        UniqueCase{"NumberedNameCountsOn",
                   {QStringLiteral("Photo 7.jpg")},
                   {},
                   QStringLiteral("Photo 7.jpg"),
                   false,
                   QStringLiteral("Photo 8.jpg")},
        UniqueCase{"SpaceWithoutNumberIsPartOfName",
                   {QStringLiteral("my photo.jpg")},
                   {},
                   QStringLiteral("my photo.jpg"),
                   false,
                   QStringLiteral("my photo 2.jpg")},
        UniqueCase{"ExistingFolderAcceptedWhenNotUnique",
                   {},
                   {QStringLiteral("Album")},
                   QStringLiteral("Album"),
                   false,
                   QStringLiteral("Album")},
        UniqueCase{"ExistingFolderReplacedWhenUnique",
                   {},
                   {QStringLiteral("Album")},
                   QStringLiteral("Album"),
                   true,
                   QStringLiteral("Album 2")},
        UniqueCase{"ExistingFileNeverAccepted",
                   {QStringLiteral("Album")},
                   {},
                   QStringLiteral("Album"),
                   false,
                   QStringLiteral("Album 2")},
        UniqueCase{"FolderNamedLikeCandidateIsSkippedWhenUnique",
                   {QStringLiteral("a.txt")},
                   {QStringLiteral("a 2.txt")},
                   QStringLiteral("a.txt"),
                   true,
                   QStringLiteral("a 3.txt")}),
    testsupport::CaseName());

// QFile::exists() follows links and reports false for one whose target is missing. A check built
// on that alone would hand out "Photo.jpg" although the link already holds the name.
TEST(UniquePathLinkTest, DanglingLinkOccupiesTheName)
{
    testsupport::TempDir dir;
    // The first argument is the target, which is deliberately never created, and the second is the
    // link itself.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("Photo.jpg"))));
    EXPECT_EQ(uniquePathWithAttemptPathRequireDirUnique(dir.filePath(QStringLiteral("Photo.jpg")), false),
              dir.filePath(QStringLiteral("Photo 2.jpg")));
}

// The arguments are, in order, whether the path exists, whether it is a folder, and whether
// folders must be unique. A path is usable if it does not exist, or if it is a folder and
// uniqueness is not asked for.
TEST(ReachTest, OnlyMissingOrAcceptedFolderIsReachable)
{
    EXPECT_TRUE(reachWithFileExistsIsDirRequireDirUnique(false, false, true));
    EXPECT_TRUE(reachWithFileExistsIsDirRequireDirUnique(true, true, false));
    EXPECT_FALSE(reachWithFileExistsIsDirRequireDirUnique(true, true, true));
    EXPECT_FALSE(reachWithFileExistsIsDirRequireDirUnique(true, false, false));
    EXPECT_FALSE(reachWithFileExistsIsDirRequireDirUnique(true, false, true));
}

// A path and the five values pathInfoWithPath() should report for its last component. The strings
// are read as UTF-8 before comparing.
struct PathInfoCase
{
    const char *path;
    const char *filename;
    const char *extname;
    // The name without its extension but with any number, while the next field has the number
    // removed too: "Photo 2" against "Photo".
    const char *nonExt;
    const char *orig;
    // NoIndex stands for a name that ends in no usable number.
    qint64 index;
};

class PathInfoTest : public ::testing::TestWithParam<PathInfoCase>
{
};

// A key absent from a QVariantMap reads as an empty string, so the cases that expect empty text
// also pass if the function leaves that key out.
TEST_P(PathInfoTest, SplitsLastComponent)
{
    const PathInfoCase &c = GetParam();
    const QVariantMap info = pathInfoWithPath(QString::fromUtf8(c.path));
    EXPECT_EQ(info.value(FilenameKey).toString(), QString::fromUtf8(c.filename));
    EXPECT_EQ(info.value(ExtnameKey).toString(), QString::fromUtf8(c.extname));
    EXPECT_EQ(info.value(FilenameNonExtKey).toString(), QString::fromUtf8(c.nonExt));
    EXPECT_EQ(info.value(OrigFilenameKey).toString(), QString::fromUtf8(c.orig));
    EXPECT_EQ(info.value(IndexKey).toLongLong(), c.index);
}

// A number counts only if everything after the last blank is one, with an optional sign: "Photo
// -3" gives -3, while "Photo 2a" stays whole. Twenty nines exceed the qint64 maximum of
// 9223372036854775807, so they remain part of the name. Only the last suffix is the extension, as
// "archive.tar.gz" shows, and a trailing slash is dropped before splitting.
INSTANTIATE_TEST_SUITE_P(
    Records, PathInfoTest,
    ::testing::Values(PathInfoCase{"/x/Photo 2.jpg", "Photo 2.jpg", ".jpg", "Photo 2", "Photo", 2},
                      PathInfoCase{"/x/Photo.jpg", "Photo.jpg", ".jpg", "Photo", "Photo", NoIndex},
                      PathInfoCase{"/x/archive.tar.gz", "archive.tar.gz", ".gz", "archive.tar", "archive.tar", NoIndex},
                      PathInfoCase{"/x/Album 12/", "Album 12", "", "Album 12", "Album", 12},
                      PathInfoCase{"/x/Photo -3.jpg", "Photo -3.jpg", ".jpg", "Photo -3", "Photo", -3},
                      PathInfoCase{"/x/Photo +4.jpg", "Photo +4.jpg", ".jpg", "Photo +4", "Photo", 4},
                      PathInfoCase{"/x/Photo 2a.jpg", "Photo 2a.jpg", ".jpg", "Photo 2a", "Photo 2a", NoIndex},
                      PathInfoCase{"/x/Photo .jpg", "Photo .jpg", ".jpg", "Photo ", "Photo ", NoIndex},
                      PathInfoCase{"/x/Photo 99999999999999999999.jpg", "Photo 99999999999999999999.jpg", ".jpg",
                                   "Photo 99999999999999999999", "Photo 99999999999999999999", NoIndex},
                      PathInfoCase{"/", "", "", "", "", NoIndex}),
    testsupport::CaseName());
