// A photo sync places every file with a rename that never replaces: a file,
// a link or a fifo saved at the name in any moment of a placement (after the
// run looked, while the file was sent, after the old version was moved
// aside) stays where it is. Each case saves such an entry through the
// placement hook at the exact moment, in a real two-way run through the
// manager: the newcomer stays, nothing the sync held is lost (the library's
// version, the phone's old one in its trash or in the conflict's copy), and
// the run names the photo as not synced with the reason.

#include "SyncNotSyncedTestSupport.h"

#include "support/CaseName.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using syncharness::contentsBelow;
using syncharness::libraryFolder;
using syncharness::NotSynced;
using syncharness::notSyncedOf;
using syncharness::SyncHarness;
using syncharness::writeFile;

const QString Photo = QStringLiteral("DCIM/Camera/IMG_1.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 53) % 360, 200, 150), 8 * (5 + n), 8 * (4 + n));
}

// What the run finds in the moment: a photo saved by another program (one
// that even shares the identity hash of the phone's version: its name, size
// and first bytes), or an entry that is no photo at all.
enum class Saved { File, SameIdentityFile, Link, Fifo };

// Where the placement goes, and what the run does there.
enum class Scene {
    PhoneAdd,       // a library photo new to the phone
    PhoneReplace,   // a library edit of a synced photo, old phone version into the trash
    PhoneConflict,  // edits on both sides: the library's version takes the phone's name last
    LibraryAdd,     // a phone photo new to the library
    LibraryReplace, // a phone edit of a synced photo, old library version into the bin
    LibraryCopy,    // edits on both sides: the phone's version kept in the library under a copy's name
};

struct PlacementCase
{
    const char *name;
    Scene scene;
    ZVPlacementMoment moment;
    Saved saved;
};

bool isPhoneScene(Scene scene)
{
    return scene == Scene::PhoneAdd || scene == Scene::PhoneReplace || scene == Scene::PhoneConflict;
}

class SyncPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
protected:
    SyncPlacementTest()
    {
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
        writeFile(m_outside.path() + QStringLiteral("/elsewhere.jpg"), photo(9));
    }
    ~SyncPlacementTest() override { ZVPlacementHook::set(nullptr); }

    // The place the case's placement goes to, as the hook names it and as
    // this computer reaches it.
    bool isTheCasesPlace(const QString &hooked) const
    {
        switch (GetParam().scene) {
        case Scene::PhoneAdd:
        case Scene::PhoneReplace:
        case Scene::PhoneConflict:
            return hooked == ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + Photo;
        case Scene::LibraryAdd:
        case Scene::LibraryReplace:
            return hooked == SyncHarness::libraryFile(Photo);
        case Scene::LibraryCopy:
            return QFileInfo(hooked).absolutePath() == QFileInfo(SyncHarness::libraryFile(Photo)).absolutePath() &&
                   QFileInfo(hooked).fileName().startsWith(QStringLiteral("IMG_1_"));
        }
        return false;
    }
    QString localPlaceOf(const QString &hooked) const
    {
        return isPhoneScene(GetParam().scene) ? h.phoneFile(Photo) : hooked;
    }

    // Saves the case's entry at a free name, as another program would.
    bool save(const QString &place) const
    {
        const QByteArray bytes = QFile::encodeName(place);
        switch (GetParam().saved) {
        case Saved::File:
        case Saved::SameIdentityFile: {
            QFile out(place);
            return out.open(QIODevice::NewOnly) && out.write(newcomer()) == newcomer().size();
        }
        case Saved::Link:
            return ::symlink(QFile::encodeName(m_outside.path() + QStringLiteral("/elsewhere.jpg")).constData(),
                             bytes.constData()) == 0;
        case Saved::Fifo:
            return ::mkfifo(bytes.constData(), 0644) == 0;
        }
        return false;
    }
    QByteArray newcomer() const
    {
        if (GetParam().saved != Saved::SameIdentityFile)
            return photo(7);
        // The phone's version with its last byte changed.
        QByteArray bytes = photo(2);
        bytes[bytes.size() - 1] = char(bytes.back() ^ 0x5A);
        return bytes;
    }

    // The newcomer is where it was saved, of its kind and whole.
    void expectNewcomerAt(const QString &place) const
    {
        struct stat st = {};
        ASSERT_EQ(::lstat(QFile::encodeName(place).constData(), &st), 0) << place.toStdString();
        switch (GetParam().saved) {
        case Saved::File:
        case Saved::SameIdentityFile:
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(testsupport::readFile(place), newcomer());
            break;
        case Saved::Link:
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(QFileInfo(place).symLinkTarget(), m_outside.path() + QStringLiteral("/elsewhere.jpg"));
            EXPECT_EQ(testsupport::readFile(m_outside.path() + QStringLiteral("/elsewhere.jpg")), photo(9));
            break;
        case Saved::Fifo:
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        }
    }

    QMap<QString, QByteArray> phoneTrash() const { return contentsBelow(h.phoneFolder().trashPath()); }
    QStringList phoneNamesHolding(const QByteArray &bytes) const
    {
        QStringList names;
        const QMap<QString, QByteArray> contents = contentsBelow(h.phoneFolder().storagePath());
        for (auto it = contents.cbegin(); it != contents.cend(); ++it)
            if (it.value() == bytes && !it.key().startsWith(QLatin1Char('.')))
                names.append(it.key());
        return names;
    }
    static QStringList libraryNamesHolding(const QByteArray &bytes)
    {
        QStringList names;
        for (const QString &file : SyncHarness::libraryFiles())
            if (testsupport::readFile(libraryFolder() + QLatin1Char('/') + file) == bytes)
                names.append(file);
        return names;
    }

    void runOnce(const QByteArray &synced)
    {
        h.putOnPhone(Photo, synced);
        const syncharness::RunOutcome first = h.runTwoWay(true);
        ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
        ASSERT_EQ(SyncHarness::inLibrary(Photo), synced);
    }

    QTemporaryDir m_outside;
    SyncHarness h;
};

TEST_P(SyncPlacementTest, AnEntrySavedAtTheNameInThatMomentStaysAndThePhotoIsNamed)
{
    const PlacementCase &c = GetParam();
    const QByteArray synced = photo(1);
    const QByteArray phoneVersion = photo(2);
    const QByteArray libraryVersion = photo(3);
    switch (c.scene) {
    case Scene::PhoneAdd:
        SyncHarness::putInLibrary(Photo, libraryVersion);
        break;
    case Scene::PhoneReplace:
        runOnce(synced);
        writeFile(SyncHarness::libraryFile(Photo), libraryVersion);
        break;
    case Scene::PhoneConflict:
    case Scene::LibraryCopy:
        runOnce(synced);
        h.putOnPhone(Photo, phoneVersion);
        writeFile(SyncHarness::libraryFile(Photo), libraryVersion);
        break;
    case Scene::LibraryAdd:
        h.putOnPhone(Photo, phoneVersion);
        break;
    case Scene::LibraryReplace:
        runOnce(synced);
        h.putOnPhone(Photo, phoneVersion);
        break;
    }

    std::atomic<int> saves{0};
    QString savedAt;
    ZVPlacementHook::set([&](ZVPlacementMoment moment, const QString &path) {
        if (moment != c.moment || !isTheCasesPlace(path) || saves > 0)
            return;
        savedAt = localPlaceOf(path);
        // A phone-side moment before the set-aside finds the old file there;
        // another program replaces it by its own entry.
        if (c.moment == ZVPlacementMoment::BeforeSetAside)
            QFile::remove(savedAt);
        EXPECT_TRUE(save(savedAt)) << savedAt.toStdString() << " " << std::strerror(errno);
        ++saves;
    });
    const syncharness::RunOutcome run = h.runTwoWay(true);
    ZVPlacementHook::set(nullptr);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(saves, 1);

    expectNewcomerAt(savedAt);
    // What the sync held is whole on its side.
    if (isPhoneScene(c.scene)) {
        EXPECT_EQ(SyncHarness::inLibrary(Photo), libraryVersion);
    } else {
        EXPECT_EQ(h.onPhone(Photo), phoneVersion);
    }
    if (c.moment == ZVPlacementMoment::BeforeSetAside) {
        // What the move aside took was not the version to replace: it went
        // back, and nothing went into the trash or the bin.
        EXPECT_TRUE(phoneTrash().isEmpty()) << testing::PrintToString(phoneTrash().keys());
    } else if (c.scene == Scene::PhoneReplace) {
        EXPECT_EQ(phoneTrash().values(), QList<QByteArray>{synced}) << testing::PrintToString(phoneTrash().keys());
    }
    if (c.scene == Scene::PhoneConflict) {
        // The phone's version is kept once on each side under the copy's name.
        const QStringList kept = phoneNamesHolding(phoneVersion);
        ASSERT_EQ(kept.size(), 1) << testing::PrintToString(kept);
        EXPECT_TRUE(kept.first().startsWith(QStringLiteral("DCIM/Camera/IMG_1_")));
        EXPECT_EQ(libraryNamesHolding(phoneVersion).size(), 1);
        EXPECT_TRUE(phoneTrash().isEmpty()) << testing::PrintToString(phoneTrash().keys());
    }
    if (c.scene == Scene::LibraryCopy) {
        EXPECT_EQ(SyncHarness::inLibrary(Photo), libraryVersion);
    }
    if (c.scene == Scene::LibraryReplace && c.moment != ZVPlacementMoment::BeforeSetAside) {
        EXPECT_EQ(SyncHarness::inBin(Photo), synced);
    } else {
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    }

    // The run says which photo and why.
    const NotSynced notSynced = notSyncedOf(run);
    ASSERT_TRUE(notSynced.reasons.contains(Photo)) << notSynced.description.toStdString();
    ZVSyncNotSyncedReason expected = ZVSyncNotSyncedReason::NameTakenByOtherKind;
    if (c.saved == Saved::File || c.saved == Saved::SameIdentityFile)
        expected =
            isPhoneScene(c.scene) ? ZVSyncNotSyncedReason::NameTakenMeanwhile : ZVSyncNotSyncedReason::CopyFailed;
    EXPECT_EQ(notSynced.reasons.value(Photo), expected) << notSynced.description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SyncPlacementTest,
    ::testing::Values(
        // Saved after the run's listing, before the upload looks at the name.
        PlacementCase{"PhoneAddFileBeforeLook", Scene::PhoneAdd, ZVPlacementMoment::BeforeLook, Saved::File},
        PlacementCase{"PhoneAddFile", Scene::PhoneAdd, ZVPlacementMoment::BeforePlace, Saved::File},
        PlacementCase{"PhoneAddLink", Scene::PhoneAdd, ZVPlacementMoment::BeforePlace, Saved::Link},
        PlacementCase{"PhoneAddFifo", Scene::PhoneAdd, ZVPlacementMoment::BeforePlace, Saved::Fifo},
        PlacementCase{"PhoneReplaceFileAfterSetAside", Scene::PhoneReplace, ZVPlacementMoment::AfterSetAside,
                      Saved::File},
        PlacementCase{"PhoneReplaceFileBeforePlace", Scene::PhoneReplace, ZVPlacementMoment::BeforePlace, Saved::File},
        PlacementCase{"PhoneReplaceFifoAfterSetAside", Scene::PhoneReplace, ZVPlacementMoment::AfterSetAside,
                      Saved::Fifo},
        PlacementCase{"PhoneReplaceLinkBeforeSetAside", Scene::PhoneReplace, ZVPlacementMoment::BeforeSetAside,
                      Saved::Link},
        // Saved after the run looked, just before the old version is moved
        // aside: what the move takes is judged against the version the run
        // expected and goes back.
        PlacementCase{"PhoneReplaceFileBeforeSetAside", Scene::PhoneReplace, ZVPlacementMoment::BeforeSetAside,
                      Saved::File},
        PlacementCase{"PhoneConflictSameIdentityBeforeSetAside", Scene::PhoneConflict,
                      ZVPlacementMoment::BeforeSetAside, Saved::SameIdentityFile},
        PlacementCase{"LibraryReplaceFileBeforeSetAside", Scene::LibraryReplace, ZVPlacementMoment::BeforeSetAside,
                      Saved::File},
        PlacementCase{"LibraryReplaceFileAfterSetAside", Scene::LibraryReplace, ZVPlacementMoment::AfterSetAside,
                      Saved::File},
        PlacementCase{"PhoneReplaceFifoBeforeSetAside", Scene::PhoneReplace, ZVPlacementMoment::BeforeSetAside,
                      Saved::Fifo},
        PlacementCase{"PhoneConflictFileAfterSetAside", Scene::PhoneConflict, ZVPlacementMoment::AfterSetAside,
                      Saved::File},
        PlacementCase{"PhoneConflictLinkBeforePlace", Scene::PhoneConflict, ZVPlacementMoment::BeforePlace,
                      Saved::Link},
        PlacementCase{"LibraryAddFile", Scene::LibraryAdd, ZVPlacementMoment::BeforePlace, Saved::File},
        PlacementCase{"LibraryAddLink", Scene::LibraryAdd, ZVPlacementMoment::BeforePlace, Saved::Link},
        PlacementCase{"LibraryReplaceFile", Scene::LibraryReplace, ZVPlacementMoment::BeforePlace, Saved::File},
        PlacementCase{"LibraryReplaceFifo", Scene::LibraryReplace, ZVPlacementMoment::BeforePlace, Saved::Fifo},
        PlacementCase{"LibraryCopyFile", Scene::LibraryCopy, ZVPlacementMoment::BeforePlace, Saved::File}),
    testsupport::CaseName());

} // namespace
