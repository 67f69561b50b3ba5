#pragma once
// Real JPEG bytes for the tests of EXIF readers: a picture encoded in memory,
// with EXIF entries written into it by Exiv2. Header-only, so only the test
// programs that include it link Exiv2.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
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

} // namespace testsupport

#pragma GCC diagnostic pop
