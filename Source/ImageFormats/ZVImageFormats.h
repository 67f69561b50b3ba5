#pragma once
// Registers the image formats built into Tandemo (HEIC/HEIF) with Qt's image
// plug-in loader, so QImageReader and QImageWriter handle them everywhere in
// the process like the formats of the installed plug-ins: type, size, scaled
// decoding, orientation. Registration happens once per process, however often
// it is asked for; the library also does it when it loads.

#include <QByteArray>
#include <optional>

class QIODevice;

class ZVImageFormats
{
public:
    static void registerFormats();

    // The EXIF block of a HEIF file, as the TIFF structure EXIF readers
    // parse: none when the device holds no HEIF file, empty when the file
    // has no EXIF. Read from the device's current position, which is kept.
    static std::optional<QByteArray> heifExif(QIODevice *device);
};
