#pragma once
// A photo album of the phone: a folder holding photos (and the videos shot
// beside them).

#include "zorviacore/ZVAlbum.h"

class ZVImageAlbum : public ZVAlbum
{
public:
    using ZVAlbum::ZVAlbum;

    QString className() const override { return QStringLiteral("ZVImageAlbum"); }
    Kind kind() const override { return Kind::ImageAlbum; }
    ZVFilePtr copy() const override { return std::make_shared<ZVImageAlbum>(*this); }

    // Names the phone gives new albums: the prefix followed by digits.
    static QString newAlbumNamePrefix() { return QStringLiteral("NewAlbum"); }
    // The empty mark file that keeps an empty album folder on the phone.
    static QString albumMarkFilename() { return QStringLiteral(".album"); }
};
using ZVImageAlbumPtr = std::shared_ptr<ZVImageAlbum>;
