#pragma once
// A preview picture of a file on this computer: the picture itself, decoded
// at the requested size, when the file is an image; otherwise the type icon
// of its extension (the shared icon, at its own size).

#include <QImage>
#include <QSizeF>
#include <QString>

namespace NSImageQuickLook {

// In icon mode the preview sits centred on a transparent square of the size
// with a thin frame, as file icons do. Null for an empty path.
QImage imageWithPreviewOfFileAtPathOfSizeAsIcon(const QString &path, const QSizeF &size, bool asIcon);

} // namespace NSImageQuickLook
