/*
 * Asks Qt's image reader for the size of a local image file and turns unusable input into the zero
 * size.
 */
#include "Categories/NSImage+ImageSize.h"

#include <QImageReader>
#include <QUrl>

namespace NSImageImageSize {

QSizeF getImageSizeWithURL(const QVariant &urlOrPath)
{
    QString path;
    // The exact type is compared, so a variant holding anything else is not converted and leaves
    // the path empty.
    if (urlOrPath.metaType() == QMetaType::fromType<QUrl>())
        path = urlOrPath.toUrl().toLocalFile();
    else if (urlOrPath.metaType() == QMetaType::fromType<QString>())
        path = urlOrPath.toString();
    if (path.isEmpty())
        return QSizeF(0, 0);
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    return size.isValid() ? QSizeF(size) : QSizeF(0, 0);
}

} // namespace NSImageImageSize
