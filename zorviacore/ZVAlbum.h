#pragma once
// A folder that the phone's media library shows as an album: a name, an album
// id and the media files it holds, as children.

#include "zorviacore/ZVDirectoryFile.h"

class ZVAlbum : public ZVDirectoryFile
{
public:
    using ZVDirectoryFile::ZVDirectoryFile;

    QString className() const override { return QStringLiteral("ZVAlbum"); }
    Kind kind() const override { return Kind::Album; }
    ZVFilePtr copy() const override { return std::make_shared<ZVAlbum>(*this); }

    ZV_PROPERTY(qint64, albumId, setAlbumId)
};
using ZVAlbumPtr = std::shared_ptr<ZVAlbum>;
