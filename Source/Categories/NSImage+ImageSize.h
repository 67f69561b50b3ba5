#pragma once
// The pixel size stored in an image file's header, read without decoding the
// pixels. The orientation tag is not applied: a portrait photo stored
// sideways reports its stored width and height.

#include <QSizeF>
#include <QVariant>

namespace NSImageImageSize {

// A file URL (QUrl) or a path (QString); anything else, or a file that is no
// image, gives the zero size.
QSizeF getImageSizeWithURL(const QVariant &urlOrPath);

} // namespace NSImageImageSize
