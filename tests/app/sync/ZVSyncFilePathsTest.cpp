// Path mapping of sync files: uniPath ↔ Mac library place, uniPath ↔ phone
// path over a simulated phone's storage roots, and what the mapping refuses.

#include "sync/ZVSyncFile.h"

#include "Categories/NSApplication+Zorvia.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Expected prefix of local paths in these tests. It holds the device name Mac, so it matches only
// while the shared Mac device carries that name. The path is cleaned because the tests compare
// whole strings, where a doubled slash would count as a difference.
QString macPhotoFolder()
{
    return QDir::cleanPath(NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/DeviceCache/Mac/Photo"));
}

// A phone with an SD card, the Mac device named as the library names it.
struct PhoneFixture
{
    // The Mac device is one object shared by the whole process. Setting its name here for each
    // fixture undoes whatever name an earlier test left behind.
    PhoneFixture() { ZVSyncMacDevice::sharedInstance()->setDeviceUUID(QStringLiteral("Mac")); }

    // The pointer comes from the simulated phone held by this fixture, so it must not be used
    // after the fixture is gone.
    ZVDeviceClient *client() const { return phone.client(); }
    QString internalRoot() const { return client()->rootDir()->path(); }
    QString sdRoot() const { return client()->sdcardRootDir()->path(); }

    // Static because it runs in the initializer of the phone member, before the fixture is fully
    // built, and so must not touch other members.
    static testsupport::SimulatedPhoneOptions withCard()
    {
        testsupport::SimulatedPhoneOptions options;
        options.sdcard = true;
        return options;
    }

    // Built before the constructor body runs, so a client and both storage roots are there from
    // the start.
    testsupport::SimulatedPhone phone{withCard()};
};

// Stores the path just as given, with no check here. That lets tests hand in paths the mapping
// must refuse, and even plain phone paths in place of a uniPath.
ZVSyncFilePtr fileWithUniPath(const QString &uniPath)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    return file;
}

} // namespace

// ---- uniPath ↔ Mac library place ----

struct PlaceCase
{
    const char *name;
    const char *uniPath;
    const char *relative; // empty: refused
};

class SyncFileLibraryPlace : public ::testing::TestWithParam<PlaceCase>
{
};

// Checks the way from a uniPath to its library place and, for accepted rows, the way back as well.
// A place that could not be turned back into its uniPath would let two different phone folders
// meet in one Mac folder.
TEST_P(SyncFileLibraryPlace, FlattensThePhoneFoldersAndRefusesWhatWouldNotComeBack)
{
    const PlaceCase c = GetParam();
    const std::optional<QString> relative = ZVSyncFile::libraryRelativePathWithUniPath(text(c.uniPath));
    // Wrapping the pointer in a byte array tests the text, not the address. The early return keeps
    // a refused row away from the dereference below.
    if (QByteArray(c.relative).isEmpty()) {
        EXPECT_FALSE(relative.has_value()) << relative.value_or(QString()).toStdString();
        return;
    }
    // Must be an ASSERT: going on with an empty optional would dereference nothing, which is
    // undefined behaviour.
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(*relative, text(c.relative));
    // Every accepted place leads back to the uniPath it came from.
    EXPECT_EQ(ZVSyncFile::uniPathWithLibraryRelativePath(*relative), QDir::cleanPath(text(c.uniPath)));
}

// The folders below the root are joined with three underscores, while the file name stays apart
// and so may hold the separator itself. My___Album is refused because it would come back as
// My/Album. The folders a_ and __b would join to an a and a b with six underscores between them,
// which no longer tells where the first folder ended.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncFileLibraryPlace,
    ::testing::Values(
        PlaceCase{"camera photo", "/ROOT__DIR/DCIM/Camera/IMG_0001.jpg", "ROOT__DIR/DCIM___Camera/IMG_0001.jpg"},
        PlaceCase{"sd card photo", "/SDCARD__DIR/DCIM/Camera/b.JPG", "SDCARD__DIR/DCIM___Camera/b.JPG"},
        PlaceCase{"deep album", "/ROOT__DIR/Pictures/Trips/2016/x.png", "ROOT__DIR/Pictures___Trips___2016/x.png"},
        PlaceCase{"file at the storage root", "/ROOT__DIR/top.jpg", "ROOT__DIR/top.jpg"},
        PlaceCase{"name holding the separator", "/ROOT__DIR/DCIM/a___b.jpg", "ROOT__DIR/DCIM/a___b.jpg"},
        PlaceCase{"folder holding the separator", "/ROOT__DIR/My___Album/a.jpg", ""},
        PlaceCase{"folder ending in underscores", "/ROOT__DIR/a_/__b/c.jpg", ""},
        PlaceCase{"step up", "/ROOT__DIR/DCIM/../../../etc/passwd", ""},
        PlaceCase{"step up at the top", "/ROOT__DIR/../x.jpg", ""}, PlaceCase{"dot folder", "/ROOT__DIR/./x.jpg", ""},
        PlaceCase{"file named dot dot", "/ROOT__DIR/DCIM/..", ""}, PlaceCase{"only the root", "/ROOT__DIR/", ""},
        PlaceCase{"no mock root", "/DCIM/Camera/a.jpg", ""}, PlaceCase{"lower-case root", "/root__dir/DCIM/a.jpg", ""},
        PlaceCase{"empty", "", ""}),
    testsupport::CaseName());

struct BackCase
{
    const char *name;
    const char *relative;
    const char *uniPath; // empty: refused
};

class SyncFileLibraryWayBack : public ::testing::TestWithParam<BackCase>
{
};

// Checks the opposite direction on its own, with folder names that the forward mapping would not
// produce.
TEST_P(SyncFileLibraryWayBack, TurnsFolderNamesBackIntoPhoneFoldersOrRefuses)
{
    const BackCase c = GetParam();
    const std::optional<QString> uniPath = ZVSyncFile::uniPathWithLibraryRelativePath(text(c.relative));
    // The refused branch looks for an empty optional. The other branch compares two optionals, so
    // an unexpected refusal is reported as a mismatch without dereferencing anything.
    if (QByteArray(c.uniPath).isEmpty())
        EXPECT_FALSE(uniPath.has_value()) << uniPath.value_or(QString()).toStdString();
    else
        EXPECT_EQ(uniPath, std::optional<QString>(text(c.uniPath)));
}

// Separators are taken from the left: a____b splits after the first three underscores into a and
// _b. Six underscores in a row leave an empty folder between two separators and are refused. A
// mock root is not required in this direction, so DCIM___Camera/a.jpg is accepted, although the
// forward table refuses /DCIM/Camera/a.jpg.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncFileLibraryWayBack,
    ::testing::Values(BackCase{"camera", "ROOT__DIR/DCIM___Camera/IMG_0001.JPG", "/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"},
                      BackCase{"sd card", "SDCARD__DIR/DCIM___Camera/a.jpg", "/SDCARD__DIR/DCIM/Camera/a.jpg"},
                      BackCase{"four underscores", "ROOT__DIR/a____b/c.jpg", "/ROOT__DIR/a/_b/c.jpg"},
                      BackCase{"outside a type folder", "DCIM___Camera/a.jpg", "/DCIM/Camera/a.jpg"},
                      BackCase{"empty folder between", "ROOT__DIR/DCIM______Camera/a.jpg", ""},
                      BackCase{"empty folder at the end", "ROOT__DIR/DCIM___/a.jpg", ""},
                      BackCase{"empty folder at the start", "ROOT__DIR/___DCIM/a.jpg", ""},
                      BackCase{"step up in a folder name", "ROOT__DIR/..___etc/passwd", ""},
                      BackCase{"dot in a folder name", "ROOT__DIR/DCIM___./a.jpg", ""},
                      BackCase{"step up as a folder", "ROOT__DIR/../a.jpg", ""}, BackCase{"empty", "", ""}),
    testsupport::CaseName());

TEST(SyncFileLibraryPath, AMacLibraryPathGivesItsUniPathOnlyBelowTheInternalRoot)
{
    const QString photo = macPhotoFolder();
    // The part up to Photo comes off, and the remaining place goes back to a uniPath:
    // DCIM___Camera becomes DCIM/Camera.
    EXPECT_EQ(ZVSyncFile::mockPathWithLocalAbsFilePath(photo + QStringLiteral("/ROOT__DIR/DCIM___Camera/IMG_1.JPG")),
              std::optional<QString>(QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.JPG")));
    // Refused even though the place itself is well formed and the table above turns SD card places
    // back. This function answers for the internal root alone.
    EXPECT_FALSE(ZVSyncFile::mockPathWithLocalAbsFilePath(photo + QStringLiteral("/SDCARD__DIR/DCIM/a.jpg")));
    // The folder name splits into a step up and x, so the path is refused although no folder on
    // disk is named with two dots alone.
    EXPECT_FALSE(ZVSyncFile::mockPathWithLocalAbsFilePath(photo + QStringLiteral("/ROOT__DIR/..___x/a.jpg")));
    EXPECT_FALSE(ZVSyncFile::mockPathWithLocalAbsFilePath(QStringLiteral("/home/user/a.jpg")));
}

TEST(SyncFileLibraryPath, TheMockRootComesOffOnlyAtTheFront)
{
    // In the third row the first ROOT__DIR goes and the second stays, giving /x/ROOT__DIR/a.jpg.
    // The leading slash is kept in each result that is not empty, and a path with no mock root in
    // front comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {{"/ROOT__DIR/DCIM/a.jpg", "/DCIM/a.jpg"},
                                                           {"/SDCARD__DIR/DCIM/a.jpg", "/DCIM/a.jpg"},
                                                           {"/ROOT__DIR/x/ROOT__DIR/a.jpg", "/x/ROOT__DIR/a.jpg"},
                                                           {"/DCIM/ROOT__DIR/a.jpg", "/DCIM/ROOT__DIR/a.jpg"},
                                                           {"", ""}};
    for (const auto &[path, expected] : cases) {
        // The static function and the method on a file must agree, so both run over the same rows.
        EXPECT_EQ(ZVSyncFile::pathByDeletingMockFirstPathComponentWithPathOfMockPrefix(text(path)), text(expected));
        EXPECT_EQ(fileWithUniPath(text(path))->pathByDeletingMockFirstPathComponent(), text(expected));
    }
    // No client is needed here: the mock root in the uniPath alone decides.
    EXPECT_TRUE(fileWithUniPath(QStringLiteral("/SDCARD__DIR/a.jpg"))->isInMockSDCard());
    EXPECT_FALSE(fileWithUniPath(QStringLiteral("/ROOT__DIR/a.jpg"))->isInMockSDCard());
}

// ---- Phone paths over a client's storage roots ----

TEST(SyncFilePhonePaths, PhoneRootsEndInASlashAndRebaseBothWays)
{
    PhoneFixture f;
    // The paths below are built by plain appending. Without the closing slash, the root's last
    // folder and DCIM would run together into one name, so the test stops here if it is missing.
    ASSERT_TRUE(f.internalRoot().endsWith(QLatin1Char('/')));
    ASSERT_TRUE(f.sdRoot().endsWith(QLatin1Char('/')));
    const QString internal = f.internalRoot() + QStringLiteral("DCIM/Camera/a.jpg");
    const QString onCard = f.sdRoot() + QStringLiteral("DCIM/b.jpg");
    ZVDeviceClient *client = f.client();

    EXPECT_EQ(ZVSyncFile::pathByDeletingFirstPathComponentWithClientPath(client, internal),
              QStringLiteral("/DCIM/Camera/a.jpg"));
    EXPECT_EQ(ZVSyncFile::pathByDeletingFirstPathComponentWithClientPath(client, onCard),
              QStringLiteral("/DCIM/b.jpg"));
    // A path under neither storage root is handed back untouched, not emptied.
    EXPECT_EQ(ZVSyncFile::pathByDeletingFirstPathComponentWithClientPath(client, QStringLiteral("/elsewhere/c.jpg")),
              QStringLiteral("/elsewhere/c.jpg"));
    // The mock root comes with a slash on both sides, and a path outside both roots gives an empty
    // string instead.
    EXPECT_EQ(ZVSyncFile::mockFirstPathComponentWithClientPath(client, internal), QStringLiteral("/ROOT__DIR/"));
    EXPECT_EQ(ZVSyncFile::mockFirstPathComponentWithClientPath(client, onCard), QStringLiteral("/SDCARD__DIR/"));
    EXPECT_EQ(ZVSyncFile::mockFirstPathComponentWithClientPath(client, QStringLiteral("/elsewhere/c.jpg")), QString());
    // Swaps the real root for the mock one, which turns a phone path into a uniPath.
    EXPECT_EQ(ZVSyncFile::pathByAwesomeReplaceFirstPathComponentWithClientPath(client, internal),
              QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"));
    EXPECT_EQ(ZVSyncFile::pathByAwesomeReplaceFirstPathComponentWithClientPath(client, onCard),
              QStringLiteral("/SDCARD__DIR/DCIM/b.jpg"));
    EXPECT_EQ(ZVSyncFile::pathByAwesomeReplaceFirstPathComponentWithClientPath(client, QStringLiteral("/x/y")),
              QStringLiteral("/x/y"));
    // Given a path that already starts with a mock root, the same function takes that root off
    // instead of putting a phone root in its place.
    EXPECT_EQ(ZVSyncFile::pathByAwesomeReplaceFirstPathComponentWithClientPath(client, QStringLiteral("/ROOT__DIR/a")),
              QStringLiteral("/a"));
    // Exactly one of the two roots must apply.
    EXPECT_EQ(ZVSyncFile::pathByAwesomeDeletingFirstPathComponentWithClientPath(client, QStringLiteral("/ROOT__DIR/x")),
              QStringLiteral("/x"));
    // The deleting variant accepts either kind of root, the mock one above or the phone's real one
    // here.
    EXPECT_EQ(ZVSyncFile::pathByAwesomeDeletingFirstPathComponentWithClientPath(client, internal),
              QStringLiteral("/DCIM/Camera/a.jpg"));
    EXPECT_EQ(ZVSyncFile::pathByAwesomeDeletingFirstPathComponentWithClientPath(client, QStringLiteral("/x/y")),
              QStringLiteral("/x/y"));

    // The file holds a real phone path as its uniPath here, because this check measures it against
    // the client's card root. With no client the answer is false.
    const auto onCardFile = fileWithUniPath(onCard);
    EXPECT_TRUE(onCardFile->isInSDCardWithClient(client));
    EXPECT_FALSE(fileWithUniPath(internal)->isInSDCardWithClient(client));
    EXPECT_FALSE(onCardFile->isInSDCardWithClient(nullptr));
}

TEST(SyncFilePhonePaths, TheRemotePathComesFromTheMatchingRootOrIsLeftAlone)
{
    PhoneFixture f;
    const auto internal = fileWithUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"));
    // Replaces the mock root with the phone's own root and keeps the rest, so
    // /ROOT__DIR/DCIM/Camera/a.jpg ends up below the internal root.
    ASSERT_TRUE(internal->updateRemoteAbsPathWithClient(f.client()));
    EXPECT_EQ(internal->remoteAbsPath(), f.internalRoot() + QStringLiteral("DCIM/Camera/a.jpg"));

    const auto onCard = fileWithUniPath(QStringLiteral("/SDCARD__DIR/DCIM/b.jpg"));
    ASSERT_TRUE(onCard->updateRemoteAbsPathWithClient(f.client()));
    EXPECT_EQ(onCard->remoteAbsPath(), f.sdRoot() + QStringLiteral("DCIM/b.jpg"));

    // This phone is built without the card option, so the SD card path has no root to go under.
    // The marker /before shows that a failed update neither clears nor overwrites the earlier
    // remote path.
    testsupport::SimulatedPhone noCard;
    const auto kept = fileWithUniPath(QStringLiteral("/SDCARD__DIR/DCIM/b.jpg"));
    kept->setRemoteAbsPath(QStringLiteral("/before"));
    EXPECT_FALSE(kept->updateRemoteAbsPathWithClient(noCard.client()));
    EXPECT_EQ(kept->remoteAbsPath(), QStringLiteral("/before"));

    // One path without a mock root, one that steps up out of the storage, and one that names only
    // the root. Each must report failure and leave the remote path as it was.
    for (const char *refused : {"/DCIM/a.jpg", "/ROOT__DIR/../../data/x", "/ROOT__DIR/"}) {
        const auto file = fileWithUniPath(text(refused));
        file->setRemoteAbsPath(QStringLiteral("/before"));
        EXPECT_FALSE(file->updateRemoteAbsPathWithClient(f.client())) << refused;
        EXPECT_EQ(file->remoteAbsPath(), QStringLiteral("/before"));
    }
    EXPECT_FALSE(internal->updateRemoteAbsPathWithClient(nullptr));
}

// ---- Framework files → sync files with a client ----

TEST(SyncFileTransform, APhoneFileGetsItsUniPathAndItsPlaceInTheMacLibrary)
{
    PhoneFixture f;
    // The framework file knows only its phone path. The uniPath, the type and the Mac path all
    // have to come out of the transform.
    const auto photo = std::make_shared<ZVImageFile>(f.internalRoot() + QStringLiteral("DCIM/Camera/IMG_0001.jpg"));
    const ZVSyncFilePtr sync = ZVSyncFile::transformFromFileClient(photo, f.client());
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.jpg"));
    EXPECT_EQ(sync->remoteAbsPath(), photo->path());
    EXPECT_EQ(sync->localAbsPath(), macPhotoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera/IMG_0001.jpg"));
    EXPECT_EQ(sync->type(), ZVSyncFile::TypePhoto);

    // The card's root has to be recognised as well, otherwise the file would land among those of
    // the internal storage or get no place at all.
    const auto onCard = std::make_shared<ZVImageFile>(f.sdRoot() + QStringLiteral("Pictures/Trips/b.png"));
    const ZVSyncFilePtr cardSync = ZVSyncFile::transformFromFileClient(onCard, f.client());
    EXPECT_EQ(cardSync->uniPath(), QStringLiteral("/SDCARD__DIR/Pictures/Trips/b.png"));
    EXPECT_EQ(cardSync->localAbsPath(), macPhotoFolder() + QStringLiteral("/SDCARD__DIR/Pictures___Trips/b.png"));
}

TEST(SyncFileTransform, APhonePathThatWouldLeaveTheLibraryGetsNoMacPathAndNoUniPath)
{
    PhoneFixture f;
    // These cover steps up, a single dot, a folder holding the separator and underscores that run
    // into it. The transform still returns a record, so a caller must look at the empty paths, not
    // for a null pointer, to notice the refusal.
    for (const char *relative :
         {"DCIM/../../../../../../etc/passwd", "../../x.jpg", "My___Album/a.jpg", "DCIM/./a.jpg", "a_/__b/c.jpg"}) {
        const auto file = std::make_shared<ZVImageFile>(f.internalRoot() + text(relative));
        const ZVSyncFilePtr sync = ZVSyncFile::transformFromFileClient(file, f.client());
        ASSERT_NE(sync, nullptr);
        EXPECT_TRUE(sync->uniPath().isEmpty()) << relative << " → " << sync->uniPath().toStdString();
        EXPECT_TRUE(sync->localAbsPath().isEmpty()) << relative << " → " << sync->localAbsPath().toStdString();
    }
    // A Mac device without a usable name makes no Mac path at all.
    for (const char *uuid : {"", "..", "a/b"}) {
        // Set after the fixture, so it replaces the name Mac, and it stays until the next fixture
        // sets Mac again. The name is one folder of the library path: two dots would climb out of
        // it and a/b would make two folders. The uniPath does not depend on this name and must
        // still be filled in.
        ZVSyncMacDevice::sharedInstance()->setDeviceUUID(text(uuid));
        const auto file = std::make_shared<ZVImageFile>(f.internalRoot() + QStringLiteral("DCIM/a.jpg"));
        const ZVSyncFilePtr sync = ZVSyncFile::transformFromFileClient(file, f.client());
        EXPECT_EQ(sync->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/a.jpg"));
        EXPECT_TRUE(sync->localAbsPath().isEmpty()) << uuid << " → " << sync->localAbsPath().toStdString();
    }
}

TEST(SyncFileTransform, AMacLibraryFileWrappedAsAFrameworkFileGetsItsPhonePath)
{
    PhoneFixture f;
    // Starts from the other side: the file has a uniPath and a Mac path but no phone path, and the
    // transform supplies the phone path from the client's roots.
    const auto internal = std::make_shared<ZVImageFile>();
    internal->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"));
    internal->setLocalAbsPath(macPhotoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera/a.jpg"));
    EXPECT_EQ(ZVSyncFile::transformFromFileClient(internal, f.client())->remoteAbsPath(),
              f.internalRoot() + QStringLiteral("DCIM/Camera/a.jpg"));

    const auto onCard = std::make_shared<ZVImageFile>();
    onCard->setUniPath(QStringLiteral("/SDCARD__DIR/DCIM/b.jpg"));
    onCard->setLocalAbsPath(macPhotoFolder() + QStringLiteral("/SDCARD__DIR/DCIM/b.jpg"));
    EXPECT_EQ(ZVSyncFile::transformFromFileClient(onCard, f.client())->remoteAbsPath(),
              f.sdRoot() + QStringLiteral("DCIM/b.jpg"));

    // The uniPath is valid, but the local file lies outside the library, and that alone must keep
    // the remote path empty.
    const auto elsewhere = std::make_shared<ZVImageFile>();
    elsewhere->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/c.jpg"));
    elsewhere->setLocalAbsPath(QStringLiteral("/home/user/Pictures/c.jpg"));
    EXPECT_TRUE(ZVSyncFile::transformFromFileClient(elsewhere, f.client())->remoteAbsPath().isEmpty());
}
