#pragma once
// Reads what the phone's media library knows about a local file: pixel size,
// EXIF orientation and date taken of photos (from the photo's head), tags and audio properties
// of songs (TagLib), and the EXIF table shown in the info popover. Reading
// never opens a file for writing.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace ZVMediaProbe {

struct ImageInfo
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 orientation = 0; // clockwise degrees from the EXIF orientation
    qint64 dateTakenMs = 0; // from DateTimeOriginal; 0 when missing
};

struct AudioInfo
{
    QString title, artist, album, genre, comment, codec;
    qint64 year = 0, track = 0, bitRate = 0, sampleRate = 0, channels = 0;
    double duration = 0;
};

// The facts of the photo open at fd (a regular file of fileSize bytes, the
// descriptor stays the caller's), read from one read of its first bytes where
// they hold them; localPath names the same file for what lies beyond them.
ImageInfo imageInfo(int fd, qint64 fileSize, const QString &localPath);
AudioInfo audioInfo(const QString &localPath);
// EXIF tag name ("ExposureTime", "Model" …) to its value as text; includes
// "ImageWidth"/"ImageLength" from the pixel size when the tags are missing.
QVariantMap exif(const QString &localPath);
// Degrees for an EXIF orientation value (6 → 90, 3 → 180, 8 → 270).
qint64 degreesForExifOrientation(int orientation);

// Writes EXIF tags ("Exif.Photo.DateTimeOriginal" → "2016:01:01 12:00:00" …)
// into an existing image file.
bool writeExif(const QString &localPath, const QMap<QString, QString> &tags);
// The encoded image with those EXIF tags set; empty when it cannot carry
// them. Lets a writer put a photo on disk complete, in one write.
QByteArray withExif(const QByteArray &encoded, const QMap<QString, QString> &tags);

} // namespace ZVMediaProbe
