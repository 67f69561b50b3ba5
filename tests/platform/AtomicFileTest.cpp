// Replacing a file's contents: a failed save (a full disk) leaves the earlier
// file byte for byte and no temporary behind, and the caller hears of it;
// a save keeps the file's permissions and links.

#include "platform/AtomicFile.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/FullDisk.h"
#include "support/NoAccessOverride.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Small enough that none of the new contents below fits.
constexpr qint64 kFullDiskBytes = 16;

// Looks the entry up by its program, since the login items choose where it is kept. Empty when the
// program has no entry.
QString loginEntryPath(const QString &program)
{
    const std::optional<LoginItem> item = LoginItems().findItemWithProgram(program);
    return item ? item->entryPath : QString();
}

// One way of saving a file: prepare runs with room on the disk, save runs under the size limit on
// the path that prepare answered.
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
    // Without a real earlier file the comparison below would hold for nothing, so a prepare that
    // failed stops the test here.
    ASSERT_TRUE(QFileInfo(path).isFile());
    const QByteArray before = testsupport::readFile(path);

    // The outcome travels as a number: 1 when the save reported no error, 0 when it did. The check
    // below wants 0.
    const int told = testsupport::runWithFileSizeLimit(kFullDiskBytes, [&] {
        const Error error = GetParam().save(path);
        return error.isNull() ? 1 : 0;
    });

    EXPECT_EQ(told, 0) << "the save answered success on a full disk";
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

// 4096 one-byte characters, far beyond the 16 bytes the disk is given, so a save holding this text
// can't be completed.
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
                         // The answer of write is left aside here; the test judges the error it
                         // fills in.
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
                                 // Eight pieces of 512 bytes make the same 4096 bytes as the plain
                                 // case. The maker stops at the first piece the sink refuses and
                                 // passes the failure on by answering false.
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
                         // The same key as before, now with the long text in place of the number
                         // 3, so the new list can't fit.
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
                         // Setting a value hands back no error here, so it is asked for
                         // afterwards, while the object that met it still exists.
                         return defaults.lastError();
                     }},
        FullDiskCase{"LoginItem",
                     [](const QString &) {
                         // The folder goes unused: the entry lies where the login items keep
                         // theirs, and its path is looked up once it has been inserted.
                         EXPECT_TRUE(LoginItems().insertItem(Program, QStringLiteral("Tandemo Agent"), true));
                         return loginEntryPath(Program);
                     },
                     [](const QString &) {
                         Error error;
                         // Inserts the same program again, with the long text as its name. This is
                         // the save that must fail and leave the earlier entry as it was.
                         LoginItems().insertItem(Program, LongText, true, &error);
                         return error;
                     }}),
    testsupport::CaseName());

TEST(AtomicFileTest, ReplacesTheContentsAndKeepsTheFilesPermissions)
{
    testsupport::TempDir folder;
    const QString path = folder.filePath(QStringLiteral("private.txt"));
    ASSERT_TRUE(AtomicFile::write(path, "first"));
    // 0640 is neither the 0644 a new file gets under the common umask 022 nor the 0600 usual for
    // private temporaries, so finding it after the save shows that the mode was carried over.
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
    // The maker hands over real bytes and then answers false whatever the sink said, so the save
    // is given up with part of the contents already passed on.
    EXPECT_FALSE(AtomicFile::writeStreamed(
        path, [](const AtomicFile::Sink &sink) { return sink("half of a") && false; }, &error));
    // No system call failed here, only the maker gave up, and the caller is still given a code:
    // EIO.
    EXPECT_EQ(error.code(), EIO);
    EXPECT_EQ(testsupport::readFile(path), QByteArray("earlier"));
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());

    // An empty piece has to count as accepted; were the sink to answer false for it, the chain
    // would stop before "two".
    EXPECT_TRUE(AtomicFile::writeStreamed(
        path, [](const AtomicFile::Sink &sink) { return sink("one, ") && sink("") && sink("two"); }));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("one, two"));
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

TEST(AtomicFileTest, ANewFileGetsTheUsersDefaultPermissions)
{
    testsupport::TempDir folder;
    const QString path = folder.filePath(QStringLiteral("new.txt"));
    // A new file starts from 0666, and the umask 027 takes away group write and all access for
    // others: 0666 without 027 is 0640.
    const mode_t earlier = ::umask(027);
    const bool written = AtomicFile::write(path, "text");
    ::umask(earlier);
    // Checked only after the umask is back: a failed ASSERT leaves the function at once, and later
    // tests would inherit 027.
    ASSERT_TRUE(written);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Renaming a temporary over the link's own path would put a plain file in the link's place and
// leave the target old. The save has to find the target and replace that.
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
    // A file inside makes the folder more than a name in the way: it must still be there,
    // unchanged, after the refused save.
    folder.writeFile(QStringLiteral("taken/inside.txt"), "inside");

    Error error;
    EXPECT_FALSE(AtomicFile::write(path, "text", &error));

    EXPECT_EQ(error.code(), EISDIR);
    // The error names the path the caller gave, not that of a temporary.
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), path);
    EXPECT_EQ(testsupport::readFile(path + QStringLiteral("/inside.txt")), QByteArray("inside"));
    EXPECT_EQ(testsupport::temporariesBeside(path), QStringList());
}

// ---- Leftovers of saves that were cut short ---------------------------------

// Saves the file in a child process that is killed in the middle of the save,
// and answers the path of the temporary the kill left beside it.
QString killedSaveLeftover(const QString &path)
{
    // Output still in the buffers would be copied into the child, which could then write it a
    // second time.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    // The alarm ends a child that hangs, and _exit is reached only if the kill did not happen.
    // Neither ends in SIGKILL, so the parent's check below tells both from the wanted end.
    if (child == 0) {
        ::alarm(60);
        // The kill comes from inside the maker, when the temporary holds its first bytes and the
        // file has not been replaced yet. SIGKILL can't be caught, so no clean-up runs in the
        // child.
        AtomicFile::writeStreamed(path, [](const AtomicFile::Sink &sink) {
            sink("the first half of the contents");
            ::raise(SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then begun again. If the fork failed there is
    // nothing to wait for; the status stays 0, and the check below reports it.
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";
    const QStringList left = testsupport::temporariesBeside(path);
    EXPECT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    // The names found beside the file come without their folder, so it is put in front. Empty when
    // nothing was left.
    return left.isEmpty() ? QString() : QFileInfo(path).absolutePath() + QLatin1Char('/') + left.first();
}

// The name a save of the file gives its temporary, seen while the save runs
// (which is then given up, so nothing stays).
QString temporaryNameOfASave(const QString &fileName)
{
    // A folder of its own, so that the only temporary to be found there is the one of this save.
    testsupport::TempDir folder;
    const QString path = folder.filePath(fileName);
    QString seen;
    AtomicFile::writeStreamed(path, [&](const AtomicFile::Sink &) {
        const QStringList names = testsupport::temporariesBeside(path);
        // Stays empty unless exactly one temporary is seen, so an unexpected count can't pass for
        // a name.
        seen = names.size() == 1 ? names.first() : QString();
        return false;
    });
    return seen;
}

// lstat looks at the entry itself, so a link counts as present even when its target is gone.
bool entryExists(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Sets the group to the same number as the user, and changes a link itself, not its target. Giving
// a file away takes root.
bool chownTo(const QString &path, uid_t user)
{
    return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
}

// Moves a file into a new folder below its own and answers its new path.
QString moveDown(const QString &path, const QString &folderName, mode_t folderMode = 0755)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + QLatin1Char('/') + folderName;
    EXPECT_TRUE(QDir().mkpath(folder));
    // The mode is set by chmod because the umask would narrow the one given at creation; the
    // sticky, open-to-all 01777 would not come out whole.
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);
    // The file name is kept, so what was moved still bears a name that the writer gave.
    const QString moved = folder + QLatin1Char('/') + info.fileName();
    EXPECT_TRUE(QFile::rename(path, moved));
    return moved;
}

// The leftover of a cut save of notes.txt after the user gave it the mode:
// the writer gives its temporary the mode of the file it replaces.
QString killedSaveLeftoverOfMode(const QString &folder, mode_t mode)
{
    const QString path = folder + QStringLiteral("/notes.txt");
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return killedSaveLeftover(path);
}

// The failure value lies outside 07777 and can't be mistaken for a real mode; 0 could, since some
// cases below use files of mode 0000. A link is judged by its own mode, not its target's.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

struct LeftoverCase
{
    const char *name;
    // Places the entry in the folder (a save's file is "notes.txt") and
    // answers its path; empty when the case cannot be made here.
    std::function<QString(const QString &folder)> place;
    // Also fixes the count that the sweep must answer: 1 when the entry goes, 0 when it stays.
    bool gone; // swept from the folder
};

class LeftoverSweepTest : public ::testing::TestWithParam<LeftoverCase>
{
};

// Only the leftover of a save of this user's, not held by a save under way,
// goes; what is someone else's, or only looks like a leftover, stays.
TEST_P(LeftoverSweepTest, RemovesOnlyWhatACutSaveOfThisUserLeft)
{
    testsupport::TempDir folder;
    const QString save = folder.writeFile(QStringLiteral("notes.txt"), "the saved notes");
    const QString entry = GetParam().place(folder.path());
    if (entry.isEmpty())
        GTEST_SKIP() << "other users' files can only be made as root";
    ASSERT_TRUE(entryExists(entry));
    // Contents and mode are noted before the sweep, so that a kept entry can be shown to be
    // untouched and not merely present.
    const QByteArray contents = testsupport::readFile(entry);
    const mode_t mode = modeOf(entry);

    // Declared outside the block so that the count outlives the override, which ends with the
    // block. The checks after it read the files with the test's usual rights again.
    int removed = 0;
    {
        // The sweep meets the permission bits as the user does, root too.
        const testsupport::NoAccessOverride asTheUser;
        // Without this, a run as root could pass the unreadable cases by root's power alone.
        ASSERT_TRUE(asTheUser.applied());
        removed = AtomicFile::removeStaleTemporariesIn(folder.path());
    }

    EXPECT_EQ(entryExists(entry), !GetParam().gone) << entry.toStdString();
    EXPECT_EQ(removed, GetParam().gone ? 1 : 0);
    if (!GetParam().gone) {
        EXPECT_EQ(testsupport::readFile(entry), contents);
        EXPECT_EQ(modeOf(entry), mode) << "the sweep changed what it kept";
    }
    // The saved file shares its name with the leftover and lies beside it, yet no sweep may touch
    // it, whatever becomes of the entry.
    EXPECT_EQ(testsupport::readFile(save), QByteArray("the saved notes"));
}

// The three entries that go are leftovers of the user's own cut saves, two of them with modes that
// forbid reading: a sweep that needed to read a file first would miss those. In the other cases
// one thing speaks against removal: a lock, a folder below, another owner, the name or the kind of
// entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, LeftoverSweepTest,
    ::testing::Values(
        LeftoverCase{"ACutSave",
                     [](const QString &folder) { return killedSaveLeftover(folder + QStringLiteral("/notes.txt")); },
                     true},
        LeftoverCase{"ACutSaveOfAFileNobodyMayRead",
                     [](const QString &folder) { return killedSaveLeftoverOfMode(folder, 0000); }, true},
        LeftoverCase{"ACutSaveOfAWriteOnlyFile",
                     [](const QString &folder) { return killedSaveLeftoverOfMode(folder, 0200); }, true},
        LeftoverCase{"ACutSaveOfAFileNobodyMayReadHeldBySaveUnderWay",
                     [](const QString &folder) {
                         const QString left = killedSaveLeftoverOfMode(folder, 0000);
                         // Held for the rest of the test process, as a save holds it.
                         const int holder = ::open(QFile::encodeName(left).constData(), O_RDONLY | O_CLOEXEC);
                         EXPECT_EQ(::flock(holder, LOCK_EX), 0);
                         return left;
                     },
                     false},
        LeftoverCase{"ACutSaveInAFolderBelow",
                     [](const QString &folder) {
                         // A genuine leftover, moved one folder down. It stays because the sweep
                         // looks only at what lies directly in the folder it is given.
                         return moveDown(killedSaveLeftover(folder + QStringLiteral("/notes.txt")),
                                         QStringLiteral("album"));
                     },
                     false},
        LeftoverCase{"ACutSaveHeldBySaveUnderWay",
                     [](const QString &folder) {
                         const QString left = killedSaveLeftover(folder + QStringLiteral("/notes.txt"));
                         // Held for the rest of the test process, as a save holds it.
                         const int holder = ::open(QFile::encodeName(left).constData(), O_RDONLY | O_CLOEXEC);
                         // The descriptor is left open on purpose, since closing it would drop the
                         // lock. A flock belongs to the open file, not to the process, so the
                         // sweep is refused it even though it runs in this same process.
                         EXPECT_EQ(::flock(holder, LOCK_EX), 0);
                         return left;
                     },
                     false},
        LeftoverCase{"ACutSaveOfAnotherUser",
                     [](const QString &folder) {
                         const QString left = killedSaveLeftover(folder + QStringLiteral("/notes.txt"));
                         // The user is checked first, so without root no change of owner is tried,
                         // and the empty path makes the test skip itself.
                         return ::geteuid() == 0 && chownTo(left, 1000) ? left : QString();
                     },
                     false},
        LeftoverCase{"ACutSaveOfNobody",
                     [](const QString &folder) {
                         const QString left = killedSaveLeftover(folder + QStringLiteral("/notes.txt"));
                         return ::geteuid() == 0 && chownTo(left, 65534) ? left : QString();
                     },
                     false},
        LeftoverCase{"AnotherUsersCutSaveInAFolderOpenToAll",
                     [](const QString &folder) {
                         // A sticky folder that everyone may write to is where other users' files
                         // can turn up beside one's own. The leftover there lies below the swept
                         // folder and has another owner as well.
                         const QString left = moveDown(killedSaveLeftover(folder + QStringLiteral("/notes.txt")),
                                                       QStringLiteral("shared"), 01777);
                         return ::geteuid() == 0 && chownTo(left, 65534) ? left : QString();
                     },
                     false},
        LeftoverCase{"AUsersFileNamedLikeAnOldLeftover",
                     [](const QString &folder) {
                         // Has the leading dot and the ".atomic-" of a temporary, but six
                         // characters after it where the writer puts sixteen.
                         const QString path = folder + QStringLiteral("/.mynotes.txt.atomic-abc123");
                         QFile file(path);
                         EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("my own notes") > 0);
                         return path;
                     },
                     false},
        LeftoverCase{"ALinkNamedAsALeftover",
                     [](const QString &folder) {
                         const QString left = killedSaveLeftover(folder + QStringLiteral("/notes.txt"));
                         const QString target = folder + QStringLiteral("/kept.txt");
                         // The real leftover moves to kept.txt and a link takes over its name. The
                         // name alone would qualify for removal, so the kind of entry has to
                         // decide. Reading through the link afterwards also shows that kept.txt
                         // survived.
                         EXPECT_TRUE(QFile::rename(left, target));
                         EXPECT_TRUE(QFile::link(target, left));
                         return left;
                     },
                     false},
        LeftoverCase{"AFolderNamedAsALeftover",
                     [](const QString &folder) {
                         const QString left = killedSaveLeftover(folder + QStringLiteral("/notes.txt"));
                         // The name stays one the writer really gave, but a folder now bears it.
                         EXPECT_TRUE(QFile::remove(left));
                         EXPECT_TRUE(QDir().mkpath(left));
                         return left;
                     },
                     false}),
    testsupport::CaseName());

// The folder given may be a link (a library kept on another disk): what lies
// in it is swept. Nothing below it is entered, a link to a folder least of
// all, so a sweep never reaches past the folder it was given.
TEST(AtomicFileTest, ASweepFollowsTheFolderItIsGivenButNoLinkBelowIt)
{
    testsupport::TempDir elsewhere;
    QDir().mkpath(elsewhere.filePath(QStringLiteral("other")));
    QDir().mkpath(elsewhere.filePath(QStringLiteral("library")));
    // Two real leftovers: x.jpg's in "other" and y.jpg's in "library". The sweep is given a link
    // to "library", and inside that lies another link, to "other".
    const QString outside = killedSaveLeftover(elsewhere.filePath(QStringLiteral("other/x.jpg")));
    const QString inLinkedLibrary = killedSaveLeftover(elsewhere.filePath(QStringLiteral("library/y.jpg")));
    testsupport::TempDir folder;
    const QString library = folder.filePath(QStringLiteral("library"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("library")), library));
    ASSERT_TRUE(
        QFile::link(elsewhere.filePath(QStringLiteral("other")), elsewhere.filePath(QStringLiteral("library/other"))));

    // Exactly one: the leftover of y.jpg, reached through the given link. A count of 2 would mean
    // that the inner link was followed to the one of x.jpg.
    EXPECT_EQ(AtomicFile::removeStaleTemporariesIn(library), 1);

    EXPECT_FALSE(QFileInfo::exists(inLinkedLibrary));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

struct NameCase
{
    const char *name;
    // Makes the name from the one a save of "IMG 1.JPG" gives its temporary.
    std::function<QString(const QString &written)> make;
    // What isTemporaryName must answer for the name that make returns.
    bool isTemporary;
};

class TemporaryNameTest : public ::testing::TestWithParam<NameCase>
{
};

// Only the very names the writer gives its temporaries count; look-alikes a
// person or another program may have chosen do not.
TEST_P(TemporaryNameTest, OnlyTheWritersOwnNamesAreTemporaries)
{
    // Taken from a real save each time, so the cases start from a name that the writer vouches for
    // and the test needs no copy of how the check is worked out.
    const QString written = temporaryNameOfASave(QStringLiteral("IMG 1.JPG"));
    // The cases that swap the prefix or cut the suffix rely on this shape. If it did not hold,
    // they could be turned down for the wrong reason.
    ASSERT_TRUE(written.startsWith(AtomicFile::temporaryNamePrefix(QStringLiteral("IMG 1.JPG"))))
        << written.toStdString();
    const QString name = GetParam().make(written);
    EXPECT_EQ(AtomicFile::isTemporaryName(name), GetParam().isTemporary) << name.toStdString();
}

// The random part and its check.
QString suffixOf(const QString &written)
{
    // Counts from the last ".atomic-", so a file whose own name holds that text would still yield
    // only the part the writer added.
    return written.section(QStringLiteral(".atomic-"), -1);
}

QString withCharacterChanged(QString text, qsizetype at)
{
    // Puts "a" there, or "b" where an "a" stood already, so the result differs from the given text
    // at exactly that place. The place must lie inside the text.
    text[at] = text.at(at) == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    return text;
}

// Two names come straight from a save and must be known. The others are fixed look-alikes or a
// real name altered in one respect, such as its prefix, one character, its length or its leading
// dot, so a failing case points to the rule that was lost.
INSTANTIATE_TEST_SUITE_P(
    Names, TemporaryNameTest,
    ::testing::Values(
        NameCase{"TheNameASaveGives", [](const QString &written) -> QString { return written; }, true},
        NameCase{"TheNameOfASaveOfAnotherFile",
                 [](const QString &) -> QString { return temporaryNameOfASave(QStringLiteral(".hidden notes.txt")); },
                 true},
        NameCase{"AnEarlierVersionsForm",
                 [](const QString &) -> QString { return QStringLiteral(".IMG 1.JPG.atomic-1z141z3"); }, false},
        NameCase{"AUsersLookAlike",
                 [](const QString &) -> QString { return QStringLiteral(".mynotes.txt.atomic-abc123"); }, false},
        NameCase{"SixteenCharactersWithoutTheCheck",
                 [](const QString &) -> QString { return QStringLiteral(".IMG 1.JPG.atomic-0000000000000000"); },
                 false},
        NameCase{"ASavesSuffixMovedToAnotherName",
                 [](const QString &written) -> QString {
                     // The suffix is genuine but was made for "IMG 1.JPG". Turning it down under
                     // "IMG 2.JPG" shows that the check covers the file's name and not just the
                     // random part.
                     return AtomicFile::temporaryNamePrefix(QStringLiteral("IMG 2.JPG")) + suffixOf(written);
                 },
                 false},
        NameCase{"ARandomCharacterChanged",
                 [](const QString &written) -> QString { return withCharacterChanged(written, -16 + written.size()); },
                 false},
        NameCase{"ACheckCharacterChanged",
                 [](const QString &written) -> QString { return withCharacterChanged(written, written.size() - 1); },
                 false},
        NameCase{"UpperCase",
                 [](const QString &written) -> QString {
                     // Only the suffix is put in upper case; the prefix stays right, so the
                     // refusal must come from the suffix.
                     return AtomicFile::temporaryNamePrefix(QStringLiteral("IMG 1.JPG")) + suffixOf(written).toUpper();
                 },
                 false},
        NameCase{"OneCharacterMore", [](const QString &written) -> QString { return written + QLatin1Char('0'); },
                 false},
        NameCase{"OneCharacterLess", [](const QString &written) -> QString { return written.chopped(1); }, false},
        NameCase{"NotHidden", [](const QString &written) -> QString { return written.mid(1); }, false},
        NameCase{"AnExtensionAfter", [](const QString &written) -> QString { return written + QStringLiteral(".jpg"); },
                 false},
        NameCase{"NoFileName",
                 [](const QString &written) -> QString { return QStringLiteral(".atomic-") + suffixOf(written); },
                 false}),
    testsupport::CaseName());

// A name whose temporary's name would pass the file system's limit is told
// apart, and a save of it fails without harm.
TEST(AtomicFileTest, ANameWithoutRoomForItsTemporaryIsToldApart)
{
    // A temporary's name adds a leading dot, the 8 characters of ".atomic-" and a suffix of 16 to
    // the file's own. That leaves 255 - 1 - 8 - 16 = 230 characters, whose temporary is exactly
    // 255 long; with one more it would be 256.
    const QString longest = QString(255 - 1 - 8 - 16, QLatin1Char('n'));
    EXPECT_TRUE(AtomicFile::hasRoomForTemporary(longest));
    EXPECT_FALSE(AtomicFile::hasRoomForTemporary(longest + QLatin1Char('n')));
    testsupport::TempDir folder;
    EXPECT_TRUE(AtomicFile::write(folder.filePath(longest), "fits"));
    Error error;
    // The name of 231 characters is itself within the limit of 255. What doesn't fit is its
    // temporary, and the caller learns that as ENAMETOOLONG.
    EXPECT_FALSE(AtomicFile::write(folder.filePath(longest + QLatin1Char('n')), "does not fit", &error));
    EXPECT_EQ(error.code(), ENAMETOOLONG);
}

} // namespace
