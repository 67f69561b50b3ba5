#pragma once
// A photo or a video: pixel size, the phone's media-library id, the dates
// taken and trashed, and the star and rotation that the phone keeps for it.

#include "zorviacore/ZVFile.h"

class ZVVisualFile : public ZVFile
{
public:
    using ZVFile::ZVFile;

    QString className() const override { return QStringLiteral("ZVVisualFile"); }
    ZVFilePtr copy() const override { return std::make_shared<ZVVisualFile>(*this); }

    ZV_PROPERTY(qint64, mediaId, setMediaId)
    ZV_PROPERTY(qint64, albumId, setAlbumId)
    ZV_PROPERTY(qint64, width, setWidth)
    ZV_PROPERTY(qint64, height, setHeight)
    // Clockwise rotation in degrees as the phone stores it (0, 90, 180, 270).
    ZV_PROPERTY(qint64, orientation, setOrientation)
    ZV_PROPERTY(qint64, rotateAngle, setRotateAngle)
    ZV_PROPERTY(bool, starred, setStarred)
    // Milliseconds since 1970; 0 when unknown.
    ZV_PROPERTY(qint64, dateTaken, setDateTaken)
    // Seconds since 1970; 0 when not in the recycle bin.
    ZV_PROPERTY(qint64, dateTrashed, setDateTrashed)
    // Seconds; 0 for photos.
    ZV_PROPERTY(double, duration, setDuration)
};
using ZVVisualFilePtr = std::shared_ptr<ZVVisualFile>;
