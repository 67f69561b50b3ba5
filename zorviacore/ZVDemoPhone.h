#pragma once
// The demo phone of the application's default run, and the generators of the
// media it holds: photos (JPEG with EXIF date, maker and orientation), songs
// (short silent MP3 files with ID3 tags), videos (short real clips with a
// poster frame for their thumbnail) and documents. Tests and the `zorvia-phone` tool
// use the same generators.

#include "platform/Error.h"

#include <QColor>
#include <QDateTime>
#include <QSize>
#include <QString>

class ZVDemoPhone
{
public:
    static inline const QString DemoFolderName = QStringLiteral("Demo Phone");

    // Creates the demo phone in the folder of simulated phones when that
    // folder holds no phone yet. Answers whether a phone is there afterwards.
    static bool createIfNeeded(QString *createdPath = nullptr, platform::Error *error = nullptr);
    // Makes a demo phone in the given folder.
    static bool create(const QString &path, platform::Error *error = nullptr);

    static bool writePhoto(const QString &localPath, const QSize &size, const QDateTime &taken, const QColor &color,
                           int exifOrientation = 1);
    // A silent MP3 of that length, tagged, with its album's cover picture.
    static bool writeSong(const QString &localPath, const QString &title, const QString &artist, const QString &album,
                          int seconds, int track = 1);
    // A real clip of that length and size (its length and pixel size read
    // back as the phone's library reports them), with its poster frame.
    static bool writeVideo(const QString &localPath, const QColor &posterColor, double seconds = 3,
                           const QSize &size = QSize(320, 180));
    static bool writeTextFile(const QString &localPath, const QString &text);
    static bool writePdf(const QString &localPath, const QString &text);
};
