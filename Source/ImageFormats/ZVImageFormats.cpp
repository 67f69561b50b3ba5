#include "ImageFormats/ZVImageFormats.h"

#include "ImageFormats/ZVHeifImageHandler.h"

#include <QtPlugin>
#include <mutex>

// Made by moc for the plug-in class, as for any static Qt plug-in.
extern const QStaticPlugin qt_static_plugin_ZVHeifImagePlugin();

void ZVImageFormats::registerFormats()
{
    static std::once_flag once;
    std::call_once(once, [] { qRegisterStaticPluginFunction(qt_static_plugin_ZVHeifImagePlugin()); });
}

std::optional<QByteArray> ZVImageFormats::heifExif(QIODevice *device)
{
    return ZVHeifImageHandler::exifOf(device);
}

namespace {
// Loading the library is enough to read the formats.
const bool registeredOnLoad = (ZVImageFormats::registerFormats(), true);
} // namespace
