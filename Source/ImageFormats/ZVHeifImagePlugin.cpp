/*
 * Tells Qt what can be done with a format name or a device's content, and makes the handlers that
 * do it.
 */
#include "ImageFormats/ZVHeifImagePlugin.h"

#include "ImageFormats/ZVHeifImageHandler.h"

QImageIOPlugin::Capabilities ZVHeifImagePlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    if (format == "heic" || format == "heif")
        return Capabilities(CanRead | CanWrite);
    // Any other named format is declined without looking at the content.
    if (!format.isEmpty() || !device || !device->isOpen())
        return {};
    // Writing is offered only when asked for by name.
    if (device->isReadable() && ZVHeifImageHandler::canRead(device))
        return CanRead;
    return {};
}

QImageIOHandler *ZVHeifImagePlugin::create(QIODevice *device, const QByteArray &format) const
{
    // The caller owns the handler.
    auto *handler = new ZVHeifImageHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArrayLiteral("heic") : format);
    return handler;
}
