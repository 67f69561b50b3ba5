#pragma once
// The picture of a song's album as a phone's media scanner finds it: the
// picture embedded in the song's tags (ID3v2 in MP3 and WAV, FLAC pictures,
// MP4 cover atoms), else a cover picture beside the song ("cover", "folder",
// "albumart" or "front" in JPEG or PNG). Reading never opens a file for
// writing. Any thread.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ZVAudioArtwork {

// The picture bytes embedded in the song file; empty when it has none.
QByteArray embeddedPicture(const QString &localPath);
// File names looked for beside a song, in order of preference.
const QStringList &coverFileNames();
// Pictures larger than this are not read (a cover is a few hundred KiB).
constexpr qint64 MaximumPictureBytes = 16 * 1024 * 1024;
// The picture decoded and scaled to fit maxSize, as JPEG; empty when the
// bytes are not a picture.
QByteArray thumbnailJpeg(const QByteArray &picture, const QSize &maxSize, QImage *image = nullptr);

} // namespace ZVAudioArtwork
