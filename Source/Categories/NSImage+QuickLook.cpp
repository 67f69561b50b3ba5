/*
 * Picks the picture that stands for a path: a decoded preview if the path is a regular file, the
 * size is positive and decoding succeeds, otherwise the icon for the suffix. Folders, missing
 * files and files that do not decode therefore all end at the same fallback.
 */
#include "Categories/NSImage+QuickLook.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+MetaData.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace NSImageQuickLook {

QImage imageWithPreviewOfFileAtPathOfSizeAsIcon(const QString &path, const QSizeF &size, bool asIcon)
{
    if (path.isEmpty())
        return QImage();
    const QFileInfo info(path);
    if (info.isFile() && size.width() > 0 && size.height() > 0) {
        // The shorter side is the limit, so a 200 × 120 request asks for a preview of at most 120
        // pixels.
        const QImage preview = NSImageMetaData::thumbImageWithImageUrlMaxPixelSizeTransform(
            path, std::min(size.width(), size.height()), true);
        if (!preview.isNull()) {
            if (!asIcon)
                return preview;
            QImage icon(int(std::ceil(size.width())), int(std::ceil(size.height())),
                        QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::transparent);
            QPainter painter(&icon);
            const QRectF placed(
                QPointF((icon.width() - preview.width()) / 2.0, (icon.height() - preview.height()) / 2.0),
                QSizeF(preview.size()));
            painter.drawImage(placed.topLeft(), preview);
            painter.setPen(QColor(0, 0, 0, 40));
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so
            // shrinking by one keeps the frame on the preview's own edge.
            painter.drawRect(placed.adjusted(0, 0, -1, -1));
            return icon;
        }
    }
    return NSImageFinderImage::iconForFileType(info.suffix());
}

} // namespace NSImageQuickLook
