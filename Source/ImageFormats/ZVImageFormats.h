#pragma once
// Registers the image formats built into Tandemo (HEIC/HEIF) with Qt's image
// plug-in loader, so QImageReader and QImageWriter handle them everywhere in
// the process like the formats of the installed plug-ins: type, size, scaled
// decoding, orientation. Registration happens once per process, however often
// it is asked for; the library also does it when it loads.

class QIODevice;
namespace Exiv2 {
class ExifData;
}

class ZVImageFormats
{
public:
    static void registerFormats();

    // Reads the EXIF of a HEIF file through the HEIF reader, which finds the
    // EXIF item wherever the file's item locations put it. False when the
    // device holds no HEIF file; otherwise true, with exif holding what the
    // file has (nothing when it has no EXIF). Read from the device's current
    // position, which is kept.
    static bool readHeifExif(QIODevice *device, Exiv2::ExifData &exif);
};
