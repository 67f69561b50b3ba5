#pragma once
// Real JPEG bytes for the tests of EXIF readers: a picture encoded in memory,
// with EXIF entries written into it by Exiv2, and pictures encoded in other
// formats or with long headers. Header-only, so only the test
// programs that include it link Exiv2.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <functional>
#include <map>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace testsupport {

// The picture as JPEG bytes, at the quality given (-1: the writer's default).
inline QByteArray jpegBytes(const QImage &image, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// The JPEG with its EXIF as `edit` leaves it.
inline QByteArray withExif(const QByteArray &jpeg, const std::function<void(Exiv2::ExifData &)> &edit)
{
    Exiv2::Image::AutoPtr edited =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), long(jpeg.size()));
    edited->readMetadata();
    edit(edited->exifData());
    edited->writeMetadata();
    Exiv2::BasicIo &io = edited->io();
    io.seek(0, Exiv2::BasicIo::beg);
    QByteArray out(qsizetype(io.size()), Qt::Uninitialized);
    io.read(reinterpret_cast<Exiv2::byte *>(out.data()), long(io.size()));
    return out;
}

// The JPEG with the EXIF entries given (key → value text); unchanged for none.
inline QByteArray withExifEntries(const QByteArray &jpeg, const std::map<std::string, std::string> &entries)
{
    if (entries.empty())
        return jpeg;
    return withExif(jpeg, [&](Exiv2::ExifData &data) {
        for (const auto &[key, value] : entries)
            data[key].setValue(value);
    });
}

// A picture of noise, which no encoder can make small: files of this picture
// are larger than what a reader takes in at first.
inline QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator generator(quint32(width * 31 + height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, generator.generate() | 0xFF000000u);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    return writer.write(image) ? bytes : QByteArray();
}

// The picture as HEIC, its container turning it a quarter turn clockwise to
// show it upright.
inline QByteArray turnedHeic(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "heic");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    return writer.write(image) ? bytes : QByteArray();
}

// The JPEG with comment segments of the bytes given right after its start,
// ahead of everything else in its header.
inline QByteArray withCommentsAhead(const QByteArray &jpeg, qsizetype commentBytes)
{
    QByteArray out = jpeg.left(2);
    while (commentBytes > 0) {
        const int length = int(std::min<qsizetype>(commentBytes, 0xFFFF - 2));
        out.append("\xFF\xFE", 2);
        out.append(char((length + 2) >> 8));
        out.append(char((length + 2) & 0xFF));
        out.append(QByteArray(length, 'c'));
        commentBytes -= length;
    }
    return out + jpeg.mid(2);
}

} // namespace testsupport

#pragma GCC diagnostic pop
