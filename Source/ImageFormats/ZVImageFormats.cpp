#include "ImageFormats/ZVImageFormats.h"

#include "ImageFormats/ZVHeifImageHandler.h"

#include <QtPlugin>
#include <mutex>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

// Made by moc for the plug-in class, as for any static Qt plug-in.
extern const QStaticPlugin qt_static_plugin_ZVHeifImagePlugin();

void ZVImageFormats::registerFormats()
{
    static std::once_flag once;
    std::call_once(once, [] { qRegisterStaticPluginFunction(qt_static_plugin_ZVHeifImagePlugin()); });
}

bool ZVImageFormats::readHeifExif(QIODevice *device, Exiv2::ExifData &exif)
{
    const std::optional<QByteArray> block = ZVHeifImageHandler::exifOf(device);
    if (!block)
        return false;
    exif.clear();
    try {
        if (!block->isEmpty())
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(block->constData()),
                                      uint32_t(block->size()));
    } catch (const std::exception &) {
        exif.clear();
    }
    return true;
}

namespace {
// Loading the library is enough to read the formats.
const bool registeredOnLoad = (ZVImageFormats::registerFormats(), true);
} // namespace
