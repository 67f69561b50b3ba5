// The sync device family's identity and folders: where each device keeps its
// files and its store, how devices sort for item ids, and how a uniPath or a
// phone path becomes a place on this computer, never one outside the
// device's folder.

#include "Categories/NSApplication+Zorvia.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncRemoteDevice.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// cleanPath drops a trailing slash and doubled separators, so the expected paths below can be
// built by appending "/DeviceCache/..." with exactly one slash in between.
QString support()
{
    return QDir::cleanPath(NSApplicationZorvia::applicationSupportFolder());
}

// Only the uniPath and the type are set; everything else keeps the defaults of a new ZVSyncFile.
// Type 1 is the one whose folder the tests expect to be called Photo.
ZVSyncFilePtr photo(const QString &uniPath, qint64 type = 1)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setType(type);
    return file;
}

// Every file and folder below the folder.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Without the Hidden flag, entries whose names start with a dot would be skipped and a stray
    // one would go unnoticed. NoDotAndDotDot keeps the folder itself and its parent out of the
    // list.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    return entries;
}

// Type 1 maps to Photo and 3 to Video, while 7 falls to Default. The metadata store lies in
// PhotoMetaData, beside the Photo folder and not in it.
TEST(ZVSyncDeviceFoldersTest, TheLibraryAndTheBinLieInTheirOwnFoldersBelowDeviceCache)
{
    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    EXPECT_EQ(mac->deviceUUID(), QStringLiteral("Mac"));
    EXPECT_EQ(bin->deviceUUID(), QStringLiteral("Garbage"));
    EXPECT_EQ(mac->deviceLocalDirPath(), support() + QStringLiteral("/DeviceCache/Mac/"));
    EXPECT_EQ(mac->rootDirPathWithFileType(1), support() + QStringLiteral("/DeviceCache/Mac/Photo/ROOT__DIR"));
    EXPECT_EQ(mac->SDCardDirPathWithFileType(1), support() + QStringLiteral("/DeviceCache/Mac/Photo/SDCARD__DIR"));
    EXPECT_EQ(mac->starDBPathWithFileType(1),
              support() + QStringLiteral("/DeviceCache/Mac/PhotoMetaData/metaDatas.db"));
    EXPECT_EQ(bin->deviceWorkspacePath(), support() + QStringLiteral("/DeviceCache/Garbage/"));
    EXPECT_EQ(bin->dirPathWithFileTypeInSDCard(1, true),
              support() + QStringLiteral("/DeviceCache/Garbage/Photo/SDCARD__DIR"));
    EXPECT_EQ(mac->fileTypeLocalDirPathWithWithFileType(3), support() + QStringLiteral("/DeviceCache/Mac/Video"));
    EXPECT_EQ(mac->fileTypeLocalDirPathWithWithFileType(7), support() + QStringLiteral("/DeviceCache/Mac/Default"));

    // Asking for the paths above must not have made any folder. This has to come before the
    // creating call, and it needs a home in which the library's photo root does not exist yet.
    EXPECT_FALSE(mac->rootDirExistsWithFileType(1));
    // The second argument picks the storage, false for ROOT__DIR and true for SDCARD__DIR; the
    // third asks for the folder to be made. The path is the same one the plain getter returns.
    EXPECT_EQ(mac->dirPathWithFileTypeInSDCardCreateIfNotExists(1, false, true), mac->rootDirPathWithFileType(1));
    EXPECT_TRUE(mac->rootDirExistsWithFileType(1));
    // Making the internal storage folder must leave the card's folder unmade, since each is
    // created on its own.
    EXPECT_FALSE(mac->SDCardDirExistsWithFileType(1));
    EXPECT_TRUE(mac->createSDCardDirWithFileType(1));
    EXPECT_TRUE(mac->SDCardDirExistsWithFileType(1));
}

TEST(ZVSyncDeviceFoldersTest, AnIdentityThatIsNoPlainNameHasNoFolder)
{
    struct Case
    {
        QString uuid;
        QString deviceFolder;
    };
    // Joined to DeviceCache unchecked, "." would name DeviceCache itself, ".." its parent, and
    // "a/../../x" a sibling x of DeviceCache. Such identities yield an empty path instead of a
    // cleaned-up one.
    const QList<Case> cases = {
        {QString(), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral("a/../../x"), QString()},
        {QStringLiteral("R58M12345"), support() + QStringLiteral("/DeviceCache/R58M12345/")},
    };
    for (const Case &c : cases) {
        ZVSyncDevice device(c.uuid);
        EXPECT_EQ(device.deviceLocalDirPath(), c.deviceFolder) << c.uuid.toStdString();
    }
    // Without a folder the type folder is the bare title, and nothing is made.
    ZVSyncLocalDevice nameless(QStringLiteral("../.."));
    // The bare title is a relative path, so creating it would put a Photo folder in the working
    // directory. That is why the create call next must return false.
    EXPECT_EQ(nameless.fileTypeLocalDirPathWithWithFileType(1), QStringLiteral("Photo"));
    EXPECT_FALSE(nameless.createRootDirWithFileType(1));
    EXPECT_EQ(nameless.localAbsFilePathWithFile(photo(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"))), QString());
    EXPECT_EQ(nameless.getConvertor(), nullptr);
}

TEST(ZVSyncDeviceFoldersTest, DevicesSortByIdentityAndAreEqualAcrossKinds)
{
    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    ZVSyncRemoteDevice lowerPhone(QStringLiteral("a1b2"));
    ZVSyncRemoteDevice digitPhone(QStringLiteral("0a1b"));
    // Braces are needed here: with round ones around QString() the line would declare a function,
    // not a device.
    ZVSyncRemoteDevice nameless{QString()};
    struct Case
    {
        QList<ZVSyncDevice *> devices;
        QString sep;
        QString joined;
    };
    // The order goes by character code, not by alphabet: "0" (0x30) comes before "M" (0x4D), which
    // comes before "a" (0x61). Both input orders of the same pair give the same joined text, which
    // an item id relies on. One empty identity or null device voids the whole result, while an
    // empty separator is allowed.
    const QList<Case> cases = {
        {{mac, &lowerPhone}, QStringLiteral("::"), QStringLiteral("Mac::a1b2")},
        {{&lowerPhone, mac}, QStringLiteral("::"), QStringLiteral("Mac::a1b2")},
        {{mac, &digitPhone}, QStringLiteral("::"), QStringLiteral("0a1b::Mac")},
        {{mac, &nameless}, QStringLiteral("::"), QString()},
        {{mac, nullptr}, QStringLiteral("::"), QString()},
        {{mac, &lowerPhone}, QString(), QStringLiteral("Maca1b2")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZVSyncDevice::sortedDeviceUUIDsWithDevicesSep(c.devices, c.sep), c.joined) << c.joined.toStdString();
    // The empty optional tells a refused list apart from a valid one with no devices in it.
    EXPECT_FALSE(ZVSyncDevice::sortedDevicesWithDevices({mac, &nameless}).has_value());

    ZVSyncLocalDevice otherMac(QStringLiteral("Mac"));
    // Equality is by UUID and is checked in both directions, because the two objects are of
    // different classes and each could bring its own comparison.
    EXPECT_TRUE(mac->isEqual(&otherMac));
    EXPECT_TRUE(otherMac.isEqual(mac));
    EXPECT_FALSE(mac->isEqual(&lowerPhone));
    EXPECT_FALSE(mac->isEqual(nullptr));
    EXPECT_EQ(mac->description(), QStringLiteral("{class=ZVSyncMacDevice, UUID=Mac}"));
}

TEST(ZVSyncDeviceFoldersTest, APhotosPlaceIsItsAlbumFolderInsideTheStorageOfItsCard)
{
    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    const QString photos = support() + QStringLiteral("/DeviceCache/Mac/Photo/");
    struct Case
    {
        QString uniPath;
        QString place; // relative to the photo type folder; empty: refused
    };
    // The folders between the storage name and the file are joined with "___" into one album
    // folder, so DCIM/Camera becomes DCIM___Camera; a file with no such folder lies directly in
    // the storage. Dot segments are refused, not resolved: even "/ROOT__DIR/DCIM/./a.jpg", which
    // would stay inside, gives an empty path. So does a path without a storage name in front or
    // without a file name.
    const QList<Case> cases = {
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.jpg"), QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_0001.jpg")},
        {QStringLiteral("/SDCARD__DIR/Pictures/Trip/a b.JPG"), QStringLiteral("SDCARD__DIR/Pictures___Trip/a b.JPG")},
        {QStringLiteral("/ROOT__DIR/loose.png"), QStringLiteral("ROOT__DIR/loose.png")},
        {QStringLiteral("/ROOT__DIR/DCIM/../../../../etc/passwd"), QString()},
        {QStringLiteral("/ROOT__DIR/DCIM/./a.jpg"), QString()},
        {QStringLiteral("/ROOT__DIR/DCIM/.."), QString()},
        {QStringLiteral("/ROOT__DIR/"), QString()},
        {QStringLiteral("/DCIM/Camera/a.jpg"), QString()},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        const QString place = mac->localAbsFilePathWithFile(photo(c.uniPath));
        if (c.place.isEmpty()) {
            EXPECT_EQ(place, QString()) << c.uniPath.toStdString();
        } else {
            EXPECT_EQ(place, photos + c.place) << c.uniPath.toStdString();
        }
    }
    // Nothing was made anywhere but in the library's storage folders.
    const QString storage = support() + QStringLiteral("/DeviceCache/Mac/Photo");
    for (const QString &entry : entriesBelow(testsupport::homeDir())) {
        // An entry passes if it is a parent of the storage folder, lies under it, or has nothing
        // to do with DeviceCache. For example DeviceCache/Mac passes as a parent, but
        // DeviceCache/etc fails all three. Another device's folder, such as DeviceCache/Garbage,
        // would fail too, so none may exist in this home yet.
        EXPECT_TRUE(storage.startsWith(entry) || entry.startsWith(storage) ||
                    !entry.contains(QStringLiteral("/DeviceCache")))
            << entry.toStdString();
        // The last clause above lets through whatever lies outside DeviceCache, so a file that
        // climbed out needs this check of its own.
        EXPECT_FALSE(entry.endsWith(QStringLiteral("/passwd"))) << entry.toStdString();
    }
    EXPECT_EQ(mac->localAbsFilePathWithFile(nullptr), QString());
}

TEST(ZVSyncDeviceFoldersTest, APhonePathWithoutAClientIsTakenAsInternalStorage)
{
    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    const QString photos = support() + QStringLiteral("/DeviceCache/Mac/Photo/");
    struct Case
    {
        QString remotePath;
        QString place;
    };
    // With no client to tell the storages apart, ROOT__DIR is assumed unless the path already
    // starts with it, so the first two cases end in the same place.
    const QList<Case> cases = {
        {QStringLiteral("/DCIM/Camera/a.jpg"), photos + QStringLiteral("ROOT__DIR/DCIM___Camera/a.jpg")},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), photos + QStringLiteral("ROOT__DIR/DCIM___Camera/a.jpg")},
        {QStringLiteral("/DCIM/../../../a.jpg"), QString()},
        {QStringLiteral("/"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mac->localAbsFilePathWithRemotePathClientType(c.remotePath, nullptr, 1), c.place)
            << c.remotePath.toStdString();
}

TEST(ZVSyncDeviceFoldersTest, APhonePathOfAnOpenPhoneLandsInTheStorageOfItsCardOrNowhere)
{
    testsupport::SimulatedPhoneOptions options;
    options.sdcard = true;
    const testsupport::SimulatedPhone phone(options);
    ZVDeviceClient *client = phone.client();
    const QString internal = client->rootDir()->path();
    const QString card = client->sdcardRootDir()->path();
    // An empty root would turn the cases below into plain "/DCIM/..." paths and test something
    // else, so the test stops here.
    ASSERT_FALSE(internal.isEmpty());
    ASSERT_FALSE(card.isEmpty());

    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    const QString photos = support() + QStringLiteral("/DeviceCache/Garbage/Photo/");
    struct Case
    {
        QString remotePath;
        QString place;
    };
    // The phone's own root is replaced by the matching storage name. With a client, a path below
    // neither root is refused rather than taken as internal storage.
    const QList<Case> cases = {
        {internal + QStringLiteral("/DCIM/Camera/a.jpg"), photos + QStringLiteral("ROOT__DIR/DCIM___Camera/a.jpg")},
        {card + QStringLiteral("/Pictures/b.jpg"), photos + QStringLiteral("SDCARD__DIR/Pictures/b.jpg")},
        {internal + QStringLiteral("/DCIM/../../../../../etc/passwd"), QString()},
        {card + QStringLiteral("/../x.jpg"), QString()},
        {QStringLiteral("/somewhere/else/c.jpg"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bin->localAbsFilePathWithRemotePathClientType(c.remotePath, client, 1), c.place)
            << c.remotePath.toStdString();
}

TEST(ZVSyncDeviceFoldersTest, TheBaseDeviceDoesNothingAndCallsNothing)
{
    ZVSyncRemoteDevice device(QStringLiteral("phone"));
    int calls = 0;
    device.getMetaDataWithFileTypeCompletion(1, [&](auto) { ++calls; });
    device.getMetaDataWithFileTypeUniPathCompletion(1, QStringLiteral("/ROOT__DIR/a.jpg"), [&](auto) { ++calls; });
    device.updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(1, {}, true, [&](auto) { ++calls; });
    device.downloadFileWithFileSuccessFailure(
        photo(QStringLiteral("/ROOT__DIR/a.jpg")), [&](auto) { ++calls; }, [&](auto) { ++calls; });
    device.deleteFileWithFileSuccessFailure(
        photo(QStringLiteral("/ROOT__DIR/a.jpg")), [&](auto) { ++calls; }, [&](auto) { ++calls; });
    // A callback could also be posted to the event loop, so the queue is run before counting;
    // otherwise zero would only show that none was called at once.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(calls, 0);
}

} // namespace
