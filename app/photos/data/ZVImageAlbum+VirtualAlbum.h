#pragma once
// The phone albums known by a fixed uniPath whether or not a folder of that
// name exists: camera, from Mac, starred, screenshots, self-taken, panorama
// and recycle bin. The self-taken, panorama, recycle-bin and star album names
// embed this computer's identity, so each computer keeps its own albums on a
// phone. Every value is computed on each call and ends in exactly one "/".
//
// `ZVImageAlbumDebug` gives an album a readable description for logs and says
// that an album counts as a folder wherever a file model asks.

#include "zorviacore/ZVImageAlbum.h"

#include <QString>
#include <QStringList>

namespace ZVImageAlbumVirtualAlbum {

// "/ROOT__DIR/" and "/SDCARD__DIR/": the storage roots of uniPaths.
QString mockRootDirPath();
QString mockSDCardDirPath();

QString selfTokenAlbumName();
QString panoramaAlbumName();
QString garbageAlbumName();
QString starAlbumName();

QString cameraAlbumUniPath();
QString fromMacAlbumUniPath();
QString starAlbumUniPath();
QString screenshotsUniPath();
QString selfTokenAlbumUniPath();
QString panoramaAlbumUniPath();
QString garbageAlbumUniPath();

// The seven uniPaths above in the order camera, from Mac, star, screenshots,
// self-taken, panorama, recycle bin.
QStringList virtualAlbumUniPaths();

} // namespace ZVImageAlbumVirtualAlbum

namespace ZVImageAlbumDebug {

// "ZVImageAlbum <albumId> <name> images: (<child path>, …)".
QString description(const ZVImageAlbum &album);
// Always true: an album is a folder to the file models.
bool isDirectory(const ZVImageAlbum &album);

} // namespace ZVImageAlbumDebug
