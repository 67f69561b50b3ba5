#pragma once
// Songs for the demo phone and for tests: silent PCM WAV files of a given
// length, tagged (ID3v2 in the RIFF file) with title, artist, album, year,
// track and genre, and optionally an embedded front-cover picture. Any
// thread.

#include <QByteArray>
#include <QString>

namespace ZVDemoSongs {

struct Tags
{
    QString title, artist, album, genre;
    int year = 0;
    int track = 0;
    // Encoded picture (JPEG or PNG) embedded as the front cover; none when empty.
    QByteArray artwork;
};

// A 16-bit mono WAV file of silence; false when it cannot be written.
bool writeWav(const QString &localPath, int milliseconds, int sampleRate = 8000);
// Writes the tags into a WAV file.
bool tagWav(const QString &localPath, const Tags &tags);
// Both, making missing folders.
bool writeSong(const QString &localPath, int milliseconds, const Tags &tags);

} // namespace ZVDemoSongs
