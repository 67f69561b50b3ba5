// Path texts: suffix renames with their error codes, path comparison,
// undoing the flattened separator, and the folder test.
#include "Categories/NSString+IsDirectory.h"
#include "Categories/NSString+Path.h"
#include "Categories/NSString+PathRename.h"
#include "Categories/NSString+ReplaceComponent.h"
#include "component/Categories/QtPrinters.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using NSStringPathRename::renameWithPathDiffError;

// One row of the success table: the suffix diff goes into path and the result must equal expected
// in full, folders included.
struct SuffixCase
{
    // Absolute in these rows, because a relative path is refused and belongs to the error table
    // further down.
    const char *path;
    // May be empty, which asks for no change.
    const char *diff;
    const char *expected;
};

class PathSuffixRenameTest : public ::testing::TestWithParam<SuffixCase>
{
};

// Runs once per row and covers both halves of success: the new path and an untouched error.
TEST_P(PathSuffixRenameTest, AddsSuffixBeforeTheLastExtension)
{
    const SuffixCase &c = GetParam();
    platform::Error error;
    // The literals are read as UTF-8, since one row has letters outside ASCII in its name.
    const auto renamed = renameWithPathDiffError(QString::fromUtf8(c.path), QString::fromUtf8(c.diff), &error);
    // Asserted rather than expected, because the next check dereferences the result and must not
    // run when the rename was refused.
    ASSERT_TRUE(renamed) << error.description().toStdString();
    EXPECT_EQ(*renamed, QString::fromUtf8(c.expected));
    EXPECT_TRUE(error.isNull());
}

// Only the last dot of the last component starts the extension: archive.tar.gz becomes
// archive.tar_1.gz, while the dot in /a.b/c belongs to the folder and the suffix lands at the end.
// A trailing slash is kept behind the suffix, so /a/album/ gives /a/album_1/.
INSTANTIATE_TEST_SUITE_P(Paths, PathSuffixRenameTest,
                         ::testing::Values(SuffixCase{"/a/photo.jpg", "_1", "/a/photo_1.jpg"},
                                           SuffixCase{"/a/archive.tar.gz", "_1", "/a/archive.tar_1.gz"},
                                           SuffixCase{"/a/album/", "_1", "/a/album_1/"},
                                           SuffixCase{"/a/README", "_1", "/a/README_1"},
                                           SuffixCase{"/a.b/c", "_2", "/a.b/c_2"},
                                           SuffixCase{"/a/photo.jpg", "", "/a/photo.jpg"},
                                           SuffixCase{"/a/Ünïcode.JPG", " (2)", "/a/Ünïcode (2).JPG"}),
                         testsupport::CaseName());

// One refusal: the input pair with the code and the text that must come back.
struct RenameErrorCase
{
    const char *path;
    const char *diff;
    // Points at the shared code text instead of copying it, so the number is read when the test
    // runs.
    const QString *codeText;
    // Expected twice, as the localized description and as the failure reason.
    const char *description;
};

class PathSuffixRenameErrorTest : public ::testing::TestWithParam<RenameErrorCase>
{
};

// Checks that a refusal returns nothing and fills in domain, code and both texts.
TEST_P(PathSuffixRenameErrorTest, ReportsDomainCodeAndText)
{
    const RenameErrorCase &c = GetParam();
    platform::Error error;
    EXPECT_FALSE(renameWithPathDiffError(QString::fromUtf8(c.path), QString::fromUtf8(c.diff), &error));
    EXPECT_EQ(error.domain(), ZVPathRenameErrorDomain);
    // The codes are kept as text, so the text is turned into a number before the comparison.
    EXPECT_EQ(error.code(), c.codeText->toLongLong());
    EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.description));
    EXPECT_EQ(error.localizedFailureReason(), QString::fromUtf8(c.description));
    // Callers that pass no error place get the same refusal.
    EXPECT_FALSE(renameWithPathDiffError(QString::fromUtf8(c.path), QString::fromUtf8(c.diff), nullptr));
}

// The rows also fix the order of the checks: photo.jpg with 1.2 is wrong in both arguments and
// reports the diff, so diff is judged before path. The root has its own code, apart from the one
// shared by an empty and a relative path.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PathSuffixRenameErrorTest,
    ::testing::Values(
        RenameErrorCase{"/a/photo.jpg", "1.2", &ZVPathRenameErrorCodeDiff, "argument diff contains illegal char"},
        RenameErrorCase{"/a/photo.jpg", "/../x", &ZVPathRenameErrorCodeDiff, "argument diff contains illegal char"},
        RenameErrorCase{"/a/photo.jpg", "..", &ZVPathRenameErrorCodeDiff, "argument diff contains illegal char"},
        RenameErrorCase{"photo.jpg", "1.2", &ZVPathRenameErrorCodeDiff, "argument diff contains illegal char"},
        RenameErrorCase{"photo.jpg", "_1", &ZVPathRenameErrorCodeInvalidPath, "argument path invalid"},
        RenameErrorCase{"", "_1", &ZVPathRenameErrorCodeInvalidPath, "argument path invalid"},
        RenameErrorCase{"/", "_1", &ZVPathRenameErrorCodeRootPath, "argument path do not expect root"}),
    testsupport::CaseName());

// Pins the numbers as literals. The refusal table takes its expected codes from the same
// constants, so it would follow a changed value without failing.
TEST(PathRenameErrorCodeTest, CodeTextsHoldTheirValues)
{
    EXPECT_EQ(ZVPathRenameErrorCodeInvalidPath.toInt(), -1000);
    EXPECT_EQ(ZVPathRenameErrorCodeRootPath.toInt(), -1010);
    EXPECT_EQ(ZVPathRenameErrorCodeDiff.toInt(), -1020);
    EXPECT_FALSE(ZVPathRenameErrorDomain.isEmpty());
}

// The comparison works on the text alone; the paths named here need not exist on disk.
TEST(SamePathTest, TrailingSlashIgnoredLetterCaseCounts)
{
    using NSStringPath::isSamePath;
    EXPECT_TRUE(isSamePath(QStringLiteral("/Users/A/Pictures/"), QStringLiteral("/Users/A/Pictures")));
    // The root without its one trailing slash is empty text, so the two match.
    EXPECT_TRUE(isSamePath(QStringLiteral("/"), QStringLiteral("")));
    EXPECT_TRUE(isSamePath(QStringLiteral("/a/b"), QStringLiteral("/a/b")));
    // Two files that differ only in case are two files here.
    EXPECT_FALSE(isSamePath(QStringLiteral("/Users/A/Pictures/"), QStringLiteral("/users/a/pictures")));
    // Just one trailing slash is dropped: /a/b// becomes /a/b/, which still differs from /a/b.
    EXPECT_FALSE(isSamePath(QStringLiteral("/a/b//"), QStringLiteral("/a/b")));
    // A null path on either side does not match a real one.
    EXPECT_FALSE(isSamePath(QString(), QStringLiteral("/a")));
    EXPECT_FALSE(isSamePath(QStringLiteral("/a"), QString()));
}

// Being inside means that something follows the folder's name and a slash, at whatever depth.
TEST(PathInFolderTest, OnlyPathsBelowTheFolderAreInIt)
{
    using NSStringPath::isPathInFolder;
    EXPECT_TRUE(isPathInFolder(QStringLiteral("/a/Trip/x.jpg"), QStringLiteral("/a/Trip")));
    // The folder may be given with its slash; a second one must not be required then.
    EXPECT_TRUE(isPathInFolder(QStringLiteral("/a/Trip/x.jpg"), QStringLiteral("/a/Trip/")));
    EXPECT_TRUE(isPathInFolder(QStringLiteral("/a/Trip/sub/x.jpg"), QStringLiteral("/a/Trip")));
    // A sibling whose name starts with the folder's is not inside it.
    EXPECT_FALSE(isPathInFolder(QStringLiteral("/a/Trip2/x.jpg"), QStringLiteral("/a/Trip")));
    // The folder is not inside itself, nor when written with a slash, since no name follows it.
    EXPECT_FALSE(isPathInFolder(QStringLiteral("/a/Trip"), QStringLiteral("/a/Trip")));
    EXPECT_FALSE(isPathInFolder(QStringLiteral("/a/Trip/"), QStringLiteral("/a/Trip")));
    EXPECT_FALSE(isPathInFolder(QStringLiteral("/a/trip/x.jpg"), QStringLiteral("/a/Trip")));
    // Without a folder the answer is no, although each text begins with the empty one.
    EXPECT_FALSE(isPathInFolder(QStringLiteral("/a/x.jpg"), QString()));
}

// One replacement: component is searched in text and exchanged for replacement.
struct ReplaceCase
{
    const char *text;
    const char *component;
    const char *replacement;
    const char *expected;
};

class ReplaceComponentTest : public ::testing::TestWithParam<ReplaceCase>
{
};

// Covers plain texts and the use that turns a flattened name back into a path.
TEST_P(ReplaceComponentTest, ReplacesUntilNoneRemains)
{
    const ReplaceCase &c = GetParam();
    EXPECT_EQ(NSStringReplaceComponent::replaceWithComponentUsingString(
                  QString::fromUtf8(c.text), QString::fromUtf8(c.component), QString::fromUtf8(c.replacement)),
              QString::fromUtf8(c.expected));
}

// Matches are taken from the left: in a___b____c the second run has four underscores, three become
// the slash and one stays before c. Letter case is ignored, so both AB and Ab become a dash.
// Removing ab from aabb leaves ab, which goes as well. An empty component changes nothing. A text
// that would gain a level named . or .. stays whole, while ..hidden is an ordinary name.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceComponentTest,
    ::testing::Values(ReplaceCase{"ROOT__DIR___DCIM___Camera", "___", "/", "ROOT__DIR/DCIM/Camera"},
                      ReplaceCase{"a___b____c", "___", "/", "a/b/_c"}, ReplaceCase{"xABcAbx", "ab", "-", "x-c-x"},
                      // A replacement can form a new occurrence, which is replaced too.
                      ReplaceCase{"aabb", "ab", "", ""},
                      // A replacement holding the component is applied once, not forever.
                      ReplaceCase{"a_b", "_", "__", "a__b"}, ReplaceCase{"abc", "", "x", "abc"},
                      // Never a "." or ".." level from the flattened separator.
                      ReplaceCase{"..___..___etc", "___", "/", "..___..___etc"},
                      ReplaceCase{"DCIM___.___x", "___", "/", "DCIM___.___x"},
                      ReplaceCase{"DCIM___..", "___", "/", "DCIM___.."},
                      ReplaceCase{"DCIM___..hidden___a.jpg", "___", "/", "DCIM/..hidden/a.jpg"}),
    testsupport::CaseName());

// Uses real entries in a temporary folder, because the answer depends on the file system.
TEST(IsDirectoryTest, FoldersAndLinksToFolders)
{
    testsupport::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("Album"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = dir.writeFile(QStringLiteral("a.jpg"), "x");
    const QString link = dir.filePath(QStringLiteral("link"));
    // The first argument is the target and the second the link to create; a failure ends the test,
    // as the link check would mean nothing.
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_TRUE(NSStringIsDirectory::isDirectoryForPath(folder));
    // The link is followed, so its target decides.
    EXPECT_TRUE(NSStringIsDirectory::isDirectoryForPath(link));
    EXPECT_FALSE(NSStringIsDirectory::isDirectoryForPath(file));
    // A missing entry and a null path answer false instead of failing.
    EXPECT_FALSE(NSStringIsDirectory::isDirectoryForPath(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(NSStringIsDirectory::isDirectoryForPath(QString()));
}
