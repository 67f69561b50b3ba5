#pragma once
// The beginning of an image file, read into memory once and never beyond a
// bound, and the picture facts read from it: the stored pixel size, the
// format and the EXIF. Every fact is read from these bytes where they hold
// what a reader needs (the whole file, or a JPEG's whole header): a listing
// of thousands of photos then reads each one once instead of opening it again
// for every reader, and a reader that runs off the end of a damaged file
// (which goes on asking the file for more, two bytes a call, for as long as
// the damaged segment says it runs) reads nothing of the file at all. Only a
// large file whose facts may lie anywhere (a big PNG, HEIF or WebP) is read
// through its path as well.
//
// A head is used on one thread. Its bytes live in a buffer that the thread
// keeps from one head to the next, sized to the file: a listing reads a head
// per photo, and a fresh 64 KiB buffer for each would be a block of memory
// mapped and unmapped per photo.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace Exiv2 {
class ExifData;
}

class ZVImageHead
{
public:
    // The head of the file at path; only a regular file is read.
    explicit ZVImageHead(const QString &path);
    // The head of a regular file already open for reading, of fileSize bytes;
    // the descriptor stays the caller's. path names the same file for the
    // readers that need more than the head (/proc/self/fd/… does).
    ZVImageHead(int fd, qint64 fileSize, const QString &path);
    // Encoded image data already in memory: the head is all of it.
    explicit ZVImageHead(const QByteArray &data);
    ZVImageHead(const ZVImageHead &) = delete;
    ZVImageHead &operator=(const ZVImageHead &) = delete;
    ~ZVImageHead();

    bool isReadable() const;

    struct Picture
    {
        QSize size;
        QByteArray format; // the image reader's name for it: "jpeg", "png", "heic" …
    };
    // The stored pixel size and format; none when nothing there opens as an
    // image, a JPEG whose header runs past the end of the file among them.
    std::optional<Picture> picture();
    // The EXIF of the image: false when no EXIF can be read from it, true
    // with exif holding what the image has otherwise. HEIF photos get theirs
    // through the HEIF reader, which finds the EXIF item wherever the file's
    // item locations put it.
    bool readExif(Exiv2::ExifData &exif);

    // Reads on until the head holds `size` bytes, the whole file or the
    // bound (1 MiB). The bytes read so far, and whether they are the file
    // whole (a file or data that is empty is whole).
    void readUpTo(qint64 size);
    QByteArray bytes() const;
    bool isWhole() const { return m_whole; }

private:
    enum class JpegHeader;
    JpegHeader jpegHeader();

    int m_fd = -1;
    bool m_ownsFd = false;
    QString m_path;
    qint64 m_fileSize = 0;
    // The head's bytes: the thread's buffer, or a buffer of its own when the
    // thread's is taken by another head.
    struct Buffer;
    Buffer *m_buffer = nullptr;
    std::unique_ptr<Buffer> m_ownBuffer;
    QByteArray m_data; // the data of a head made from memory
    qint64 m_size = 0;
    bool m_whole = false;
    std::optional<JpegHeader> m_jpeg;
    // The size a JPEG's frame header gives, where the JPEG decoder reads that
    // frame as it stands; empty otherwise.
    QSize m_jpegFrameSize;
    // Whether a JPEG's header holds an EXIF block (an APP1 segment that
    // opens with "Exif"), the only place a JPEG keeps its EXIF.
    bool m_jpegHasExif = false;
};
