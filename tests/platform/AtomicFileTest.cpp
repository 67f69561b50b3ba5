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
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
        FullDiskCase{"AtomicFileStreamed",
                     [](const QString &folder) {
                         const QString path = folder + QStringLiteral("/record.db");
                         EXPECT_TRUE(AtomicFile::write(path, "the earlier record"));
                         return path;
                     },
                     [](const QString &path) {
                         Error error;
                         const QByteArray piece = LongText.toUtf8().left(512);
                         AtomicFile::writeStreamed(
                             path,
                             [&piece](const AtomicFile::Sink &sink) {
                                 for (int i = 0; i < 8; ++i)
                                     if (!sink(piece))
                                         return false;
                                 return true;
                             },
                             &error);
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

// Contents made while they are written: the file is replaced only when the
// maker made them all.
TEST(AtomicFileTest, StreamedContentsReplaceTheFileOnlyWhenAllWereMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.db"));
    ASSERT_TRUE(AtomicFile::write(path, "earlier"));

    Error error;
    EXPECT_FALSE(AtomicFile::writeStreamed(
        path, [](const AtomicFile::Sink &sink) { return sink("half of a") && false; }, &error));
    EXPECT_EQ(error.code(), EIO);
    EXPECT_EQ(testsupport::readFile(path), QByteArray("earlier"));
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());

    EXPECT_TRUE(AtomicFile::writeStreamed(
        path, [](const AtomicFile::Sink &sink) { return sink("one, ") && sink("") && sink("two"); }));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("one, two"));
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

// What a killed save leaves (a temporary that nobody holds) goes; a save
// under way, and every file that is not certainly a temporary of this
// writer, stays.
TEST(AtomicFileTest, StaleTemporariesGoAndEverythingElseStays)
{
    testsupport::TempDir folder;
    const QString stale = folder.writeFile(QStringLiteral("album/.a.jpg.atomic-1z141z3"), "half a photo");
    const QString deeper = folder.writeFile(QStringLiteral("album/deeper/.b.jpg.atomic-0"), "half");
    const QString held = folder.writeFile(QStringLiteral("album/.c.jpg.atomic-abc"), "being written");
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const QStringList usersFiles{
        folder.writeFile(QStringLiteral("album/a.jpg"), "photo"),
        folder.writeFile(QStringLiteral("album/a.jpg.atomic-abc"), "not hidden"),
        folder.writeFile(QStringLiteral("album/.a.jpg.atomic-ABC"), "upper case"),
        folder.writeFile(QStringLiteral("album/.a.jpg.atomic-12345678"), "too long a number"),
        folder.writeFile(QStringLiteral("album/.a.jpg.atomic-"), "no number"),
        folder.writeFile(QStringLiteral("album/.atomic-abc"), "no name"),
    };
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("album/.d.jpg.atomic-abc"))));
    const QString link = folder.filePath(QStringLiteral("album/.e.jpg.atomic-abc"));
    ASSERT_TRUE(QFile::link(usersFiles.first(), link));

    EXPECT_EQ(AtomicFile::removeStaleTemporaries(folder.path()), 2);

    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(deeper));
    EXPECT_EQ(testsupport::readFile(held), QByteArray("being written"));
    for (const QString &file : usersFiles)
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("album/.d.jpg.atomic-abc"))).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readFile(usersFiles.first()), QByteArray("photo"));

    ::close(holder);
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(folder.path()), 1) << "let go of, it is stale too";
    EXPECT_FALSE(QFileInfo::exists(held));
}

// The library folder may be a link to another disk: what lies in it is swept.
// A link to a folder below it is not entered, so a sweep never reaches past
// the folder it was given.
TEST(AtomicFileTest, ASweepFollowsTheFolderItIsGivenButNoLinkBelowIt)
{
    testsupport::TempDir elsewhere;
    const QString outside = elsewhere.writeFile(QStringLiteral("other/.x.jpg.atomic-abc"), "someone else's");
    const QString inLinkedLibrary = elsewhere.writeFile(QStringLiteral("library/.y.jpg.atomic-abc"), "stale");
    testsupport::TempDir folder;
    const QString library = folder.filePath(QStringLiteral("library"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("library")), library));
    ASSERT_TRUE(
        QFile::link(elsewhere.filePath(QStringLiteral("other")), elsewhere.filePath(QStringLiteral("library/other"))));

    EXPECT_EQ(AtomicFile::removeStaleTemporaries(library), 1);

    EXPECT_FALSE(QFileInfo::exists(inLinkedLibrary));
    EXPECT_EQ(testsupport::readFile(outside), QByteArray("someone else's"));
}

TEST(AtomicFileTest, TemporaryNamesAreToldFromOtherNames)
{
    EXPECT_TRUE(AtomicFile::isTemporaryName(AtomicFile::temporaryNamePrefix(QStringLiteral("IMG 1.JPG")) +
                                            QStringLiteral("k3x9")));
    for (const char *name : {"IMG_1.JPG", ".IMG_1.JPG", "IMG_1.JPG.atomic-k3x9", ".IMG_1.JPG.atomic-K3X9",
                             ".IMG_1.JPG.atomic-k3x9.jpg", ".IMG_1.JPG.atomic-"})
        EXPECT_FALSE(AtomicFile::isTemporaryName(QString::fromUtf8(name))) << name;
}

} // namespace
