/*
 * Builds silent, tagged WAV files from a length and a set of tags. writeSong() makes the folder,
 * has writeWav() write the audio, and then tagWav() reopens the finished file through TagLib; the
 * order matters because tagging needs a valid WAV file on disk.
 */
#include "zorviacore/ZVDemoSongs.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

namespace ZVDemoSongs {

namespace {

TagLib::String text(const QString &value)
{
    return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

} // namespace

bool writeWav(const QString &localPath, int milliseconds, int sampleRate)
{
    // The 64-bit product avoids overflow: 8000 Hz times 300,000 ms is 2.4 billion, past the range
    // of int. For 1500 ms this gives 12,000 samples, so 24,000 data bytes and a RIFF size of
    // 24,036.
    const quint32 samples = quint32(qint64(sampleRate) * std::max(0, milliseconds) / 1000);
    const quint32 dataBytes = samples * 2;
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Chunk names bypass the stream, since QDataStream would put a length in front of a C string.
    file.write("RIFF");
    out << quint32(36 + dataBytes);
    file.write("WAVEfmt ");
    out << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2) << quint16(2)
        << quint16(16);
    file.write("data");
    out << dataBytes;
    file.write(QByteArray(int(dataBytes), '\0'));
    return file.error() == QFile::NoError;
}

bool tagWav(const QString &localPath, const Tags &tags)
{
    TagLib::RIFF::WAV::File file(QFile::encodeName(localPath).constData());
    if (!file.isValid())
        return false;
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
    if (!tag)
        return false;
    tag->setTitle(text(tags.title));
    tag->setArtist(text(tags.artist));
    tag->setAlbum(text(tags.album));
    tag->setGenre(text(tags.genre));
    // Clamped first, because a negative int cast to uint would become a huge year.
    tag->setYear(uint(std::max(0, tags.year)));
    tag->setTrack(uint(std::max(0, tags.track)));
    if (!tags.artwork.isEmpty()) {
        auto *picture = new TagLib::ID3v2::AttachedPictureFrame();
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        // Artwork without the PNG signature is labelled as JPEG, whatever it holds.
        picture->setMimeType(tags.artwork.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
        picture->setPicture(TagLib::ByteVector(tags.artwork.constData(), uint(tags.artwork.size())));
        tag->addFrame(picture);
    }
    return file.save();
}

bool writeSong(const QString &localPath, int milliseconds, const Tags &tags)
{
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    return writeWav(localPath, milliseconds) && tagWav(localPath, tags);
}

} // namespace ZVDemoSongs
