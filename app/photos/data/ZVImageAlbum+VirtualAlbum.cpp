/*
 * Builds the uniPaths that stand for the phone's special albums, and a log text for an album. One
 * helper places each album's folder under the mock root; the self-token, panorama and garbage
 * folders are first named from a prefix and this computer's UUID. Nothing is cached, so those
 * three paths match earlier ones only while getMacUUID() answers the same.
 */
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVGenericDevice.h"

namespace ZVImageAlbumVirtualAlbum {

namespace {
// Joined with one "/" between the parts, then one final "/".
QString uniPath(const QString &part)
{
    // "/DCIM/Camera" gives "/ROOT__DIR/DCIM/Camera/". ZVPhotoAlbumViewModel compares some of these
    // paths as exact text, so a changed ending would stop the match.
    return NSStringZVPath::stringByAppendingPathComponent(mockRootDirPath(), part) + QLatin1Char('/');
}
} // namespace

QString mockRootDirPath()
{
    return QStringLiteral("/ROOT__DIR/");
}

QString mockSDCardDirPath()
{
    return QStringLiteral("/SDCARD__DIR/");
}

QString selfTokenAlbumName()
{
    return QStringLiteral("SelfToken_%1").arg(ZVGenericDevice::getMacUUID());
}

QString panoramaAlbumName()
{
    return QStringLiteral("Panorama_%1").arg(ZVGenericDevice::getMacUUID());
}

QString garbageAlbumName()
{
    return QStringLiteral("Garbage_%1").arg(ZVGenericDevice::getMacUUID());
}

QString starAlbumName()
{
    return QStringLiteral("Star_%1").arg(ZVGenericDevice::getMacUUID());
}

QString cameraAlbumUniPath()
{
    return uniPath(QStringLiteral("/DCIM/Camera"));
}

QString fromMacAlbumUniPath()
{
    return uniPath(QStringLiteral("/DCIM/FromMac"));
}

QString starAlbumUniPath()
{
    // The folder name is fixed and does not use starAlbumName(), so this path is the same on every
    // computer.
    return uniPath(QStringLiteral("/Pictures/__starred_album__"));
}

QString screenshotsUniPath()
{
    return uniPath(QStringLiteral("/Pictures/Screenshots/"));
}

QString selfTokenAlbumUniPath()
{
    return uniPath(QStringLiteral("DCIM/Camera/%1/").arg(selfTokenAlbumName()));
}

QString panoramaAlbumUniPath()
{
    return uniPath(QStringLiteral("DCIM/Camera/%1/").arg(panoramaAlbumName()));
}

QString garbageAlbumUniPath()
{
    return uniPath(QStringLiteral("DCIM/%1/").arg(garbageAlbumName()));
}

QStringList virtualAlbumUniPaths()
{
    return {cameraAlbumUniPath(),    fromMacAlbumUniPath(),  starAlbumUniPath(),   screenshotsUniPath(),
            selfTokenAlbumUniPath(), panoramaAlbumUniPath(), garbageAlbumUniPath()};
}

} // namespace ZVImageAlbumVirtualAlbum

namespace ZVImageAlbumDebug {

QString description(const ZVImageAlbum &album)
{
    QStringList children;
    for (const ZVFilePtr &child : album.children())
        children << (child ? child->path() : QStringLiteral("(null)"));
    // The name and the children go in through one arg call, so a "%3" inside an album name stays
    // as text instead of being replaced by the list.
    return QStringLiteral("ZVImageAlbum %1 %2 images: (%3)")
        .arg(album.albumId())
        .arg(album.name(), children.join(QStringLiteral(", ")));
}

bool isDirectory(const ZVImageAlbum &)
{
    return true;
}

} // namespace ZVImageAlbumDebug
