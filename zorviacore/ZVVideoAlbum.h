#pragma once
// A folder of videos that the video page lists as an album.

#include "zorviacore/ZVAlbum.h"

class ZVVideoAlbum : public ZVAlbum
{
public:
    using ZVAlbum::ZVAlbum;

    QString className() const override { return QStringLiteral("ZVVideoAlbum"); }
    Kind kind() const override { return Kind::VideoAlbum; }
    ZVFilePtr copy() const override { return std::make_shared<ZVVideoAlbum>(*this); }
};
using ZVVideoAlbumPtr = std::shared_ptr<ZVVideoAlbum>;
