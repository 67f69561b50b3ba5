// Moves of the simulated phone between two file systems (each a tmpfs of its
// own): into the phone's trash and from internal storage to the SD card. The
// item arrives whole (a folder with all it holds, its links as links) and
// only then leaves its place; a target without room leaves it where it was,
// with nothing half-copied behind, and says the disk is full, never that the
// item is not there.

#include "PhoneTestSupport.h"

#include "support/CaseName.h"
#include "support/SmallFileSystem.h"
#include "zorviacore/ZVDeviceError.h"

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

enum class Item { File, Folder };
enum class Target { Trash, SDCard };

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
    bool moved = false;
    QString arrived;
    if (c.target == Target::Trash) {
        moved = phone.transport()->moveToTrash(path, &error);
    } else {
        const QString to = ZVPhoneFolder::SDCardPath + QLatin1Char('/') + QFileInfo(relative).fileName();
        moved = phone.transport()->moveItem(path, to, &error);
        arrived = phone.sdLocal(QFileInfo(relative).fileName());
    }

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

} // namespace
