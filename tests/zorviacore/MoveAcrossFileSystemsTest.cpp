// Moves of the simulated phone between two file systems (each a tmpfs of its
// own): into the phone's trash and from internal storage to the SD card. The
// item arrives whole (a folder with all it holds, its links as links) and
// only then leaves its place; a target without room leaves it where it was,
// with nothing half-copied behind, and says the disk is full, never that the
// item is not there.

#include "PhoneTestSupport.h"

#include "platform/FilePlacement.h"
#include "support/CaseName.h"
#include "support/SmallFileSystem.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QDirIterator>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Every entry below a folder (hidden ones too) with the bytes of its files
// and the target of its links, so two trees compare by what they hold.
QMap<QString, QByteArray> contentsBelow(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            char target[PATH_MAX] = {};
            const ssize_t length = ::readlink(QFile::encodeName(info.filePath()).constData(), target, sizeof target);
            contents.insert(relative, "-> " + QByteArray(target, int(std::max<ssize_t>(length, 0))));
        } else if (info.isDir()) {
            contents.insert(relative, "folder");
        } else {
            contents.insert(relative, testsupport::readFile(info.filePath()));
        }
    }
    return contents;
}

// The hidden names a move aside left in the folder of the item at local.
QStringList asidesBeside(const QString &local)
{
    QStringList asides;
    for (const QString &name : QDir(QFileInfo(local).absolutePath())
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (platform::FilePlacement::isAsideName(QFile::encodeName(name)))
            asides.append(name);
    return asides;
}

enum class Item { File, Folder };
enum class Target { Trash, SDCard };

// Moves the phone's item into its trash or onto its SD card, as the user's
// delete or move does; where it arrived is told on the SD card (the trash's
// place is known from its record once the move is done).
bool moveOnPhone(const zvtest::TestPhone &phone, Target target, const QString &relative, platform::Error *error,
                 QString *arrived)
{
    const QString path = testsupport::SimulatedPhone::phonePath(relative);
    if (target == Target::Trash)
        return phone.transport()->moveToTrash(path, error);
    const QString to = ZVPhoneFolder::SDCardPath + QLatin1Char('/') + QFileInfo(relative).fileName();
    *arrived = phone.sdLocal(QFileInfo(relative).fileName());
    return phone.transport()->moveItem(path, to, error);
}

struct MoveCase
{
    const char *name;
    Item item;
    Target target;
    qint64 targetBytes; // the size of the target's file system
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class MoveAcrossFileSystemsTest : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(MoveAcrossFileSystemsTest, TheItemArrivesWholeBeforeItLeavesOrStaysWhereItWas)
{
    const MoveCase &c = GetParam();
    zvtest::TestPhone phone({}, c.target == Target::SDCard);
    const QString targetFolder = c.target == Target::Trash ? phone.folder().trashPath() : phone.folder().sdcardPath();
    testsupport::SmallFileSystem target(targetFolder, c.targetBytes);
    if (!target.isMounted())
        GTEST_SKIP() << "no file system of its own for the target: " << target.error().toStdString();

    const QByteArray big(200 * 1024, 'p');
    QString relative;
    if (c.item == Item::File) {
        relative = QStringLiteral("DCIM/Camera/a.jpg");
        phone.write(relative, big);
    } else {
        relative = QStringLiteral("DCIM/Trip");
        phone.write(QStringLiteral("DCIM/Trip/a.jpg"), big);
        phone.write(QStringLiteral("DCIM/Trip/notes/.hidden"), "hidden note");
        phone.write(QStringLiteral("DCIM/Trip/notes/b.txt"), "note");
        ASSERT_TRUE(QDir().mkpath(phone.local(QStringLiteral("DCIM/Trip/empty"))));
        ASSERT_TRUE(QFile::link(QStringLiteral("a.jpg"), phone.local(QStringLiteral("DCIM/Trip/link.jpg"))));
    }
    const QString local = phone.local(relative);
    const QMap<QString, QByteArray> before =
        c.item == Item::File ? QMap<QString, QByteArray>{{QStringLiteral("a.jpg"), big}} : contentsBelow(local);
    const QString path = testsupport::SimulatedPhone::phonePath(relative);

    platform::Error error;
    QString arrived;
    const bool moved = moveOnPhone(phone, c.target, relative, &error, &arrived);

    const bool room = c.targetBytes > 1024 * 1024;
    if (!room) {
        EXPECT_FALSE(moved);
        EXPECT_EQ(error.code(), ZVDeviceError::StorageFull) << error.description().toStdString();
        QMap<QString, QByteArray> after;
        if (c.item == Item::File)
            after.insert(QStringLiteral("a.jpg"), testsupport::readFile(local));
        else
            after = contentsBelow(local);
        EXPECT_EQ(after, before) << "the item is where it was, whole";
        EXPECT_EQ(asidesBeside(local), QStringList()) << "nothing is left aside beside it";
        EXPECT_EQ(contentsBelow(targetFolder), (QMap<QString, QByteArray>())) << "no part of a copy is left";
        EXPECT_TRUE(phone.folder().trashItems().isEmpty());
        return;
    }
    ASSERT_TRUE(moved) << error.description().toStdString();
    EXPECT_FALSE(QFileInfo::exists(local)) << "the original went once the copy was whole";
    if (c.target == Target::Trash) {
        const QVariantMap items = phone.folder().trashItems();
        ASSERT_EQ(items.size(), 1);
        arrived =
            targetFolder + QLatin1Char('/') + items.firstKey() + QLatin1Char('/') + QFileInfo(relative).fileName();
        EXPECT_EQ(items.first().toMap().value(QStringLiteral("path")).toString(), path);
    }
    if (c.item == Item::File) {
        EXPECT_EQ(testsupport::readFile(arrived), big);
    } else {
        EXPECT_EQ(contentsBelow(arrived), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveAcrossFileSystemsTest,
                         ::testing::Values(MoveCase{"FileIntoTheTrash", Item::File, Target::Trash, 4 * 1024 * 1024},
                                           MoveCase{"FolderIntoTheTrash", Item::Folder, Target::Trash, 4 * 1024 * 1024},
                                           MoveCase{"FileOntoTheSDCard", Item::File, Target::SDCard, 4 * 1024 * 1024},
                                           MoveCase{"FolderOntoTheSDCard", Item::Folder, Target::SDCard,
                                                    4 * 1024 * 1024},
                                           MoveCase{"FileIntoAFullTrash", Item::File, Target::Trash, 64 * 1024},
                                           MoveCase{"FolderIntoAFullTrash", Item::Folder, Target::Trash, 64 * 1024}),
                         testsupport::CaseName());

// A save at the item's name while its copy goes to the other disk: the whole
// copy is the window (seconds for a video). The move carries what it took
// and nothing else; the save stays at the name, whole, also on a file system
// that cannot refuse a replacing rename.
struct SaveCase
{
    const char *name;
    Item item;
    Target target;
    bool noReplaceRefused;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveDuringCrossDiskMoveTest : public ::testing::TestWithParam<SaveCase>
{
protected:
    ~SaveDuringCrossDiskMoveTest() override
    {
        ZVPlacementHook::set(nullptr);
        platform::FilePlacement::setNoReplaceRefused(false);
    }
};

TEST_P(SaveDuringCrossDiskMoveTest, TheSaveStaysAndTheMovedItemArrivesWhole)
{
    const SaveCase &c = GetParam();
    zvtest::TestPhone phone({}, c.target == Target::SDCard);
    const QString targetFolder = c.target == Target::Trash ? phone.folder().trashPath() : phone.folder().sdcardPath();
    testsupport::SmallFileSystem target(targetFolder, 8 * 1024 * 1024);
    if (!target.isMounted())
        GTEST_SKIP() << "no file system of its own for the target: " << target.error().toStdString();
    platform::FilePlacement::setNoReplaceRefused(c.noReplaceRefused);

    const QByteArray old(300 * 1024, 'o');
    const QByteArray saved("the photo saved while the old one was copied");
    const QString relative = c.item == Item::File ? QStringLiteral("DCIM/Camera/a.jpg") : QStringLiteral("DCIM/Trip");
    const QString local = phone.local(relative);
    QMap<QString, QByteArray> before;
    if (c.item == Item::File) {
        phone.write(relative, old);
        before.insert(QStringLiteral("a.jpg"), old);
    } else {
        phone.write(QStringLiteral("DCIM/Trip/a.jpg"), old);
        phone.write(QStringLiteral("DCIM/Trip/notes/b.txt"), "note");
        before = contentsBelow(local);
    }

    int saves = 0;
    ZVPlacementHook::set([&](ZVPlacementMoment moment, const QString &path) {
        if (moment != ZVPlacementMoment::CopiedAcross || !path.endsWith(QLatin1Char('/') + relative) || saves++ > 0)
            return;
        // Another program saves at the name: a new file, or into a new
        // folder of the same name.
        if (c.item == Item::File) {
            QFile out(local);
            EXPECT_TRUE(out.open(QIODevice::NewOnly) && out.write(saved) == saved.size());
        } else {
            EXPECT_TRUE(QDir().mkpath(local));
            QFile out(local + QStringLiteral("/new.jpg"));
            EXPECT_TRUE(out.open(QIODevice::NewOnly) && out.write(saved) == saved.size());
        }
    });

    platform::Error error;
    QString arrived;
    const bool moved = moveOnPhone(phone, c.target, relative, &error, &arrived);
    if (c.target == Target::Trash && phone.folder().trashItems().size() == 1)
        arrived = targetFolder + QLatin1Char('/') + phone.folder().trashItems().firstKey() + QLatin1Char('/') +
                  QFileInfo(relative).fileName();
    ZVPlacementHook::set(nullptr);
    ASSERT_EQ(saves, 1) << "the copy went to the other disk";
    ASSERT_TRUE(moved) << error.description().toStdString();

    if (c.item == Item::File) {
        EXPECT_EQ(testsupport::readFile(local), saved) << "the save at the name stays";
        EXPECT_EQ(testsupport::readFile(arrived), old);
    } else {
        EXPECT_EQ(contentsBelow(local), (QMap<QString, QByteArray>{{QStringLiteral("new.jpg"), saved}}));
        EXPECT_EQ(contentsBelow(arrived), before);
    }
    // Nothing is left aside, hidden, on the item's own disk.
    EXPECT_EQ(asidesBeside(local), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveDuringCrossDiskMoveTest,
    ::testing::Values(SaveCase{"FileIntoTheTrash", Item::File, Target::Trash, false},
                      SaveCase{"FileOntoTheSDCard", Item::File, Target::SDCard, false},
                      SaveCase{"FolderIntoTheTrash", Item::Folder, Target::Trash, false},
                      SaveCase{"FileIntoTheTrashWithoutNoReplace", Item::File, Target::Trash, true},
                      SaveCase{"FolderOntoTheSDCardWithoutNoReplace", Item::Folder, Target::SDCard, true}),
    testsupport::CaseName());

} // namespace
