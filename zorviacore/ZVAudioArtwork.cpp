/*
 * Pulls cover art out of a song's tags and turns picture bytes into a small JPEG. embeddedPicture
 * chooses a TagLib reader by the file's first bytes and returns the stored picture still encoded;
 * thumbnailJpeg decodes, shrinks and encodes again whatever picture bytes it is given. Failures
 * come back as an empty array, so a caller cannot tell an unreadable song from one without a
 * picture.
 */
#include "zorviacore/ZVAudioArtwork.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>

namespace ZVAudioArtwork {

namespace {

QByteArray bytesOf(const TagLib::ByteVector &vector)
{
    // A deep copy, because the vector's memory may go away with the TagLib file object, which does
    // not outlive embeddedPicture.
    return QByteArray(vector.data(), int(vector.size()));
}

// The front cover among the tag's pictures, else its first picture.
QByteArray pictureOfId3v2(TagLib::ID3v2::Tag *tag)
{
    if (!tag)
        return {};
    QByteArray first;
    for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"]) {
        auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (!picture)
            continue;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return bytesOf(picture->picture());
        // An empty picture does not count as the first, so a later one can still take its place.
        if (first.isEmpty())
            first = bytesOf(picture->picture());
    }
    return first;
}

} // namespace

QByteArray embeddedPicture(const QString &localPath)
{
    // The kind is told by the file's first bytes: a descriptor path
    // (/proc/self/fd/N) has no extension, and an extension may lie.
    QByteArray head;
    {
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Twelve bytes reach just past "WAVE" at offset 8, the furthest mark checked below.
        head = file.read(12);
    }
    // Read-only: TagLib opens files for writing when it may.
    TagLib::FileStream stream(QFile::encodeName(localPath).constData(), true);
    if (!stream.isOpen())
        return {};
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") {
        TagLib::RIFF::WAV::File file(&stream, false);
        return file.isValid() ? pictureOfId3v2(file.ID3v2Tag()) : QByteArray();
    }
    // An ID3v2 tag can stand before FLAC data and hides its mark. Only the extension tells the two
    // apart then; without it such a file goes to the MPEG branch.
    if (head.startsWith("fLaC") ||
        (head.startsWith("ID3") && QFileInfo(localPath).suffix().toLower() == QStringLiteral("flac"))) {
        TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid())
            return {};
        QByteArray first;
        for (TagLib::FLAC::Picture *picture : file.pictureList()) {
            if (picture->type() == TagLib::FLAC::Picture::FrontCover)
                return bytesOf(picture->data());
            if (first.isEmpty())
                first = bytesOf(picture->data());
        }
        return first;
    }
    if (head.mid(4, 4) == "ftyp") {
        TagLib::MP4::File file(&stream, false);
        if (!file.isValid() || !file.tag() || !file.tag()->contains("covr"))
            return {};
        const TagLib::MP4::CoverArtList covers = file.tag()->item("covr").toCoverArtList();
        return covers.isEmpty() ? QByteArray() : bytesOf(covers.front().data());
    }
    // A bare MPEG frame starts with eleven set bits: 0xFF 0xFB passes, since 0xFB & 0xE0 is 0xE0.
    if (head.startsWith("ID3") ||
        (head.size() > 1 && quint8(head.at(0)) == 0xFF && (quint8(head.at(1)) & 0xE0) == 0xE0)) {
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        return file.isValid() ? pictureOfId3v2(file.ID3v2Tag()) : QByteArray();
    }
    return {};
}

const QStringList &coverFileNames()
{
    // Built once, on first use. The extension changes fastest, so all five "cover" names come
    // before "Cover.jpg".
    static const QStringList names = [] {
        QStringList list;
        for (const char *base : {"cover", "Cover", "folder", "Folder", "AlbumArt", "albumart", "front", "Front"})
            for (const char *ext : {".jpg", ".jpeg", ".png", ".JPG", ".PNG"})
                list << QLatin1String(base) + QLatin1String(ext);
        return list;
    }();
    return names;
}

QByteArray thumbnailJpeg(const QByteArray &picture, const QSize &maxSize, QImage *image)
{
    if (picture.isEmpty() || picture.size() > MaximumPictureBytes)
        return {};
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Set before read(), so the picture is delivered already scaled: 3000x2000 into 300x300 gives
    // 300x200. Smaller pictures keep their size.
    if (size.isValid() && (size.width() > maxSize.width() || size.height() > maxSize.height()))
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio));
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return {};
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!decoded.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", 90))
        return {};
    // Decoded from the new JPEG, so the image shows exactly what the returned bytes hold. It is
    // left untouched on the failures above.
    if (image)
        *image = QImage::fromData(jpeg, "JPEG");
    return jpeg;
}

} // namespace ZVAudioArtwork
