// The fixed uniPaths of the phone's virtual albums and the names that carry
// this computer's identity.

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "zorviacore/ZVGenericDevice.h"

#include <gtest/gtest.h>

namespace {

// Whole strings are compared, so a doubled slash between parts fails as surely as a missing one at
// the end.
TEST(VirtualAlbumTest, UniPathsEndInOneSlashWithOneSlashBetweenParts)
{
    // The identity differs between computers, so the expected values are built from it at run
    // time. An empty one would let paths such as "/ROOT__DIR/DCIM/Garbage_/" pass unnoticed.
    const QString mac = ZVGenericDevice::getMacUUID();
    ASSERT_FALSE(mac.isEmpty());
    struct Case
    {
        QString value;
        QString expected;
    };
    // The order of the rows matters: it is also the order that virtualAlbumUniPaths() must return.
    const QList<Case> cases{
        {ZVImageAlbumVirtualAlbum::cameraAlbumUniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/")},
        {ZVImageAlbumVirtualAlbum::fromMacAlbumUniPath(), QStringLiteral("/ROOT__DIR/DCIM/FromMac/")},
        {ZVImageAlbumVirtualAlbum::starAlbumUniPath(), QStringLiteral("/ROOT__DIR/Pictures/__starred_album__/")},
        {ZVImageAlbumVirtualAlbum::screenshotsUniPath(), QStringLiteral("/ROOT__DIR/Pictures/Screenshots/")},
        {ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath(),
         QStringLiteral("/ROOT__DIR/DCIM/Camera/SelfToken_") + mac + QLatin1Char('/')},
        {ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath(),
         QStringLiteral("/ROOT__DIR/DCIM/Camera/Panorama_") + mac + QLatin1Char('/')},
        {ZVImageAlbumVirtualAlbum::garbageAlbumUniPath(),
         QStringLiteral("/ROOT__DIR/DCIM/Garbage_") + mac + QLatin1Char('/')},
    };
    QStringList expectedOrder;
    for (const Case &c : cases) {
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(c.value.toStdString(), c.expected.toStdString());
        expectedOrder << c.expected;
    }
    // List equality checks contents, order and count together, so an eighth album or two swapped
    // ones would fail.
    EXPECT_EQ(ZVImageAlbumVirtualAlbum::virtualAlbumUniPaths(), expectedOrder);
    // The star album carries the identity in its name, while its uniPath above is the same on
    // every computer.
    EXPECT_EQ(ZVImageAlbumVirtualAlbum::starAlbumName(), QStringLiteral("Star_") + mac);
    // Membership is exact: the camera album built by path joining has no slash.
    EXPECT_FALSE(ZVImageAlbumVirtualAlbum::virtualAlbumUniPaths().contains(QStringLiteral("/ROOT__DIR/DCIM/Camera")));
}

} // namespace

namespace {

// The text is made of the type name, the id, the album's name and the children's paths, joined by
// a comma and a space inside brackets. The album's own path is not part of it.
TEST(VirtualAlbumTest, AnAlbumDescribesItselfForLogs)
{
    ZVImageAlbum album(QStringLiteral("/storage/emulated/0/DCIM/Camera"));
    album.setAlbumId(42);
    album.setName(QStringLiteral("Camera"));
    // Two children are the fewest that show the separator and that their order is kept.
    album.setChildren({ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/a.jpg")),
                       ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/b.jpg"))});
    EXPECT_EQ(ZVImageAlbumDebug::description(album),
              QStringLiteral("ZVImageAlbum 42 Camera images: (/storage/emulated/0/DCIM/Camera/a.jpg, "
                             "/storage/emulated/0/DCIM/Camera/b.jpg)"));
}

} // namespace
