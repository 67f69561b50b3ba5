// The check every maker of a private folder goes through: a missing folder
// is made closed to others, a folder of the user's own that is open to
// others is closed, and a link, a file or another user's folder in its place
// is refused and left as it is.
#include "platform/FolderMaker.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

struct PrivateFolderCase
{
    const char *name;
    // Puts something at the path (or nothing); false when the case cannot be
    // set up here.
    bool (*plant)(const QString &path, const QString &elsewhere);
    int error;           // what the check answers
    bool privateFolder;  // a real folder of the user's, mode 0700, stands there afterwards
    bool elsewhereEmpty; // a link's target stays untouched
};

class PrivateFolderTest : public ::testing::TestWithParam<PrivateFolderCase>
{
};

TEST_P(PrivateFolderTest, IsMadeOrMendedPrivateOrRefused)
{
    const PrivateFolderCase &c = GetParam();
    testsupport::TempDir dir;
    testsupport::TempDir elsewhere;
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755);
    const QString path = dir.filePath(QStringLiteral("com.example.app"));
    if (!c.plant(path, elsewhere.path()))
        GTEST_SKIP() << "needs to give a folder to another user";

    EXPECT_EQ(platform::FolderMaker::makePrivateFolder(path), c.error);
    const QFileInfo after(path);
    EXPECT_EQ(after.isDir() && !after.isSymLink() && after.ownerId() == ::getuid() && modeOf(path) == 0700u,
              c.privateFolder)
        << modeOf(path);
    if (c.elsewhereEmpty) {
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        EXPECT_EQ(modeOf(elsewhere.path()), 0755u) << "the link's target keeps its mode";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolderTest,
    ::testing::Values(
        PrivateFolderCase{"Missing", [](const QString &, const QString &) { return true; }, 0, true, false},
        PrivateFolderCase{
            "MissingWithItsParent",
            [](const QString &path, const QString &) { return QDir().rmdir(QFileInfo(path).absolutePath()); }, 0, true,
            false},
        PrivateFolderCase{"OwnFolderOpenToOthers",
                          [](const QString &path, const QString &) {
                              return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
                          },
                          0, true, false},
        PrivateFolderCase{"LinkToAFolder",
                          [](const QString &path, const QString &elsewhere) { return QFile::link(elsewhere, path); },
                          EPERM, false, true},
        PrivateFolderCase{"File",
                          [](const QString &path, const QString &) {
                              QFile file(path);
                              return file.open(QIODevice::WriteOnly);
                          },
                          ENOTDIR, false, false},
        PrivateFolderCase{"AnotherUsersFolder",
                          [](const QString &path, const QString &) {
                              // Only root can give a folder away.
                              return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0 &&
                                     ::chown(QFile::encodeName(path).constData(), ::getuid() + 1, ::getgid()) == 0;
                          },
                          EPERM, false, false}),
    testsupport::CaseName());

// The folder a copy goes into: inside the application's temporary folder
// (its own name there or the private folder made beside it) every level goes
// through the check; a folder the user chose elsewhere is only made when
// missing and otherwise kept as the user has it.
TEST(FolderForCopyTest, EveryLevelInsideTheApplicationsTemporaryFolderIsChecked)
{
    for (const QString &rootName :
         {QStringLiteral("com.orvello.tandemo"), QStringLiteral("com.orvello.tandemo-Ab12Cd")}) {
        const QString root = QDir::tempPath() + QLatin1Char('/') + rootName;
        testsupport::TempDir elsewhere;
        ASSERT_EQ(platform::FolderMaker::applicationTemporaryRootOf(root + QStringLiteral("/a/b")), root);
        ASSERT_EQ(platform::FolderMaker::makePrivateFolder(root), 0);
        // A link one level down, where only the user could have put it.
        ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("/a")));
        EXPECT_EQ(platform::FolderMaker::makeFolderForCopy(root + QStringLiteral("/a/b")), EPERM);
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        QFile::remove(root + QStringLiteral("/a"));

        // Missing levels are made private; one left open to others is closed.
        ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("/a")));
        ::chmod(QFile::encodeName(root + QStringLiteral("/a")).constData(), 0777);
        EXPECT_EQ(platform::FolderMaker::makeFolderForCopy(root + QStringLiteral("/a/b/c")), 0);
        for (const QString &level : QStringList{root, root + QStringLiteral("/a"), root + QStringLiteral("/a/b"),
                                                root + QStringLiteral("/a/b/c")})
            EXPECT_EQ(modeOf(level), 0700u) << level.toStdString();
        QDir(root).removeRecursively();
    }
}

TEST(FolderForCopyTest, AFolderTheUserChoseIsMadeWhenMissingAndOtherwiseLeftAsItIs)
{
    testsupport::TempDir dir;
    testsupport::TempDir elsewhere;
    // Names that only look like the application's folder are the user's.
    for (const QString &name : {QStringLiteral("Exports"), QStringLiteral("com.orvello.tandemo-old"),
                                QStringLiteral("com.orvello.tandemo.quipnotes")}) {
        const QString inTemporary = QDir::tempPath() + QLatin1Char('/') + name;
        EXPECT_TRUE(platform::FolderMaker::applicationTemporaryRootOf(inTemporary).isEmpty()) << name.toStdString();
    }
    const QString open = dir.filePath(QStringLiteral("Shared"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0775);
    EXPECT_EQ(platform::FolderMaker::makeFolderForCopy(open), 0);
    EXPECT_EQ(modeOf(open), 0775u);
    // A link the user made to a folder is the folder the user chose.
    const QString link = dir.filePath(QStringLiteral("Photos"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    EXPECT_EQ(platform::FolderMaker::makeFolderForCopy(link), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(platform::FolderMaker::makeFolderForCopy(dir.filePath(QStringLiteral("New/Trip"))), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("New/Trip"))).isDir());
}

} // namespace
