#pragma once
// What the phone's media library knows of a video file, read with
// libavformat: its length in seconds and its pixel size. A file that cannot
// be read as a video (not a container the library takes, damaged, missing)
// answers zeros, never an error. Only local files are opened: other
// protocols are refused, and only plain video containers are parsed, so a
// file from the phone that is really a play list or a reference never makes
// the reader open anything else.
//
// The writer makes short, real video files (a single colour, MPEG-4 part 2
// in the container the extension names) for the demo phone and the tests.
// Both may run on any thread.

#include <QColor>
#include <QSize>
#include <QString>

class ZVVideoMedia
{
public:
    struct Info
    {
        double duration = 0; // seconds
        qint64 width = 0;
        qint64 height = 0;
    };

    static Info info(const QString &localPath);
    // Writes a clip of `seconds` (at 5 frames a second) and the given pixel
    // size (made even) to the path; the container follows the extension
    // ("mp4", "mkv", "3gp", "mov", "avi", "ts"). Answers whether the file
    // was written completely; a failed write leaves no file behind.
    static bool writeClip(const QString &localPath, double seconds, const QSize &size, const QColor &color);
};
