// Replacing a file's contents: a failed save (a full disk) leaves the earlier
// file byte for byte and no temporary behind, and the caller hears of it;
// a save keeps the file's permissions and links.

#include "platform/AtomicFile.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// Small enough that none of the new contents below fits.
constexpr qint64 kFullDiskBytes = 16;

QString loginEntryPath(const QString &program)
{
    const std::optional<LoginItem> item = LoginItems().findItemWithProgram(program);
    return item ? item->entryPath : QString();
}

struct FullDiskCase
{
    const char *name;
    // Makes the earlier file in the folder and answers its path.
    std::function<QString(const QString &folder)> prepare;
    // Saves new contents over it; answers the error the caller was given.
    std::function<Error(const QString &path)> save;
};

class FullDiskSaveTest : public ::testing::TestWithParam<FullDiskCase>
{
};

TEST_P(FullDiskSaveTest, KeepsTheEarlierFileAndTellsTheCaller)
{
    testsupport::TempDir folder;
    const QString path = GetParam().prepare(folder.path());
    ASSERT_TRUE(QFileInfo(path).isFile());
    const QByteArray before = testsupport::readFile(path);

    const int told = testsupport::runWithFileSizeLimit(kFullDiskBytes, [&] {
        const Error error = GetParam().save(path);
        return error.isNull() ? 1 : 0;
    });

    EXPECT_EQ(told, 0) << "the save answered success on a full disk";
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

const QString LongText = QString(4096, QLatin1Char('x'));
const QString Program = QStringLiteral("/opt/tandemo/bin/TandemoAgent");

INSTANTIATE_TEST_SUITE_P(
    Callers, FullDiskSaveTest,
    ::testing::Values(
        FullDiskCase{"AtomicFile",
                     [](const QString &folder) {
                         const QString path = folder + QStringLiteral("/notes.txt");
                         EXPECT_TRUE(AtomicFile::write(path, "the earlier contents of the file"));
                         return path;
                     },
                     [](const QString &path) {
                         Error error;
                         AtomicFile::write(path, LongText.toUtf8(), &error);
                         return error;
                     }},
        FullDiskCase{"PropertyList",
                     [](const QString &folder) {
                         const QString path = folder + QStringLiteral("/apptrack.plist");
                         EXPECT_TRUE(PropertyList::writeFile(QVariantMap{{QStringLiteral("count"), 3}}, path));
                         return path;
                     },
                     [](const QString &path) {
                         Error error;
                         PropertyList::writeFile(QVariantMap{{QStringLiteral("count"), LongText}}, path,
                                                 PropertyList::Format::Xml, &error);
                         return error;
                     }},
        FullDiskCase{"UserDefaults",
                     [](const QString &folder) {
                         const QString path = folder + QStringLiteral("/com.orvello.tandemo.plist");
                         UserDefaults(path).setObjectForKey(QStringLiteral("kept"), QStringLiteral("Setting"));
                         return path;
                     },
                     [](const QString &path) {
                         UserDefaults defaults(path);
                         defaults.setObjectForKey(LongText, QStringLiteral("Other"));
                         return defaults.lastError();
                     }},
        FullDiskCase{"LoginItem",
                     [](const QString &) {
                         EXPECT_TRUE(LoginItems().insertItem(Program, QStringLiteral("Tandemo Agent"), true));
                         return loginEntryPath(Program);
                     },
                     [](const QString &) {
                         Error error;
                         LoginItems().insertItem(Program, LongText, true, &error);
                         return error;
                     }}),
    testsupport::CaseName());

TEST(AtomicFileTest, ReplacesTheContentsAndKeepsTheFilesPermissions)
{
    testsupport::TempDir folder;
    const QString path = folder.filePath(QStringLiteral("private.txt"));
    ASSERT_TRUE(AtomicFile::write(path, "first"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    ASSERT_TRUE(AtomicFile::write(path, "second, longer"));

    EXPECT_EQ(testsupport::readFile(path), QByteArray("second, longer"));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

TEST(AtomicFileTest, ANewFileGetsTheUsersDefaultPermissions)
{
    testsupport::TempDir folder;
    const QString path = folder.filePath(QStringLiteral("new.txt"));
    const mode_t earlier = ::umask(027);
    const bool written = AtomicFile::write(path, "text");
    ::umask(earlier);
    ASSERT_TRUE(written);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFileTest, ALinkStaysALinkAndItsFileIsReplaced)
{
    testsupport::TempDir folder;
    const QString target = folder.writeFile(QStringLiteral("real/settings.plist"), "old");
    const QString link = folder.filePath(QStringLiteral("settings.plist"));
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_TRUE(AtomicFile::write(link, "new"));

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readFile(target), QByteArray("new"));
}

TEST(AtomicFileTest, AFolderInTheWayIsReportedAndLeftAlone)
{
    testsupport::TempDir folder;
    const QString path = folder.filePath(QStringLiteral("taken"));
    folder.writeFile(QStringLiteral("taken/inside.txt"), "inside");

    Error error;
    EXPECT_FALSE(AtomicFile::write(path, "text", &error));

    EXPECT_EQ(error.code(), EISDIR);
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), path);
    EXPECT_EQ(testsupport::readFile(path + QStringLiteral("/inside.txt")), QByteArray("inside"));
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

} // namespace
