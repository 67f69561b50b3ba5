#pragma once
// A photo or a video: pixel size, the phone's media-library id, the dates
// taken and trashed, and the star and rotation that the phone keeps for it.

#include "zorviacore/ZVFile.h"

class ZVVisualFile : public ZVFile
{
public:
    using ZVFile::ZVFile;

    QString className() const override { return QStringLiteral("ZVVisualFile"); }
    Kind kind() const override { return Kind::Visual; }
    ZVFilePtr copy() const override { return std::make_shared<ZVVisualFile>(*this); }

    ZV_PROPERTY(qint64, mediaId, setMediaId)
    ZV_PROPERTY(qint64, albumId, setAlbumId)
    ZV_PROPERTY(qint64, width, setWidth)
    ZV_PROPERTY(qint64, height, setHeight)
    // Clockwise rotation in degrees that turns the stored picture upright (0,
    // 90, 180, 270): the turn the phone records for the photo, or else the one
    // its file's orientation tag asks for. One value under two names.
    ZV_PROPERTY(qint64, rotateAngle, setRotateAngle)
    ZV_PROPERTY(bool, starred, setStarred)
    // Milliseconds since 1970; 0 when unknown.
    ZV_PROPERTY(qint64, dateTaken, setDateTaken)
    // Seconds since 1970; 0 when not in the recycle bin.
    ZV_PROPERTY(qint64, dateTrashed, setDateTrashed)
    // Seconds; 0 for photos.
    ZV_PROPERTY(double, duration, setDuration)

public:
    // The rotation under its other name: reads and writes `rotateAngle`.
    qint64 orientation() const { return rotateAngle(); }
    void setOrientation(qint64 degrees) { setRotateAngle(degrees); }
};
using ZVVisualFilePtr = std::shared_ptr<ZVVisualFile>;
