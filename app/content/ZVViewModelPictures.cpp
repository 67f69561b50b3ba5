/*
 * Loads the resource pictures, makes clear canvases and draws a picture over its own shadow. The
 * loaded pictures sit in one table guarded by a mutex, and callers get implicitly shared copies of
 * them.
 */
#include "content/ZVViewModelPictures.h"

#include "Categories/NSShadow+VTExtension.h"
#include "platform/AppInfo.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSvgRenderer>

void ZVViewModelPictures::drawWithShadow(QPainter &painter, const QImage &picture, const QRectF &target, qreal blur,
                                         const QColor &color, qreal downward)
{
    if (picture.isNull() || target.isEmpty())
        return;
    // The picture is scaled before the shadow is made, so the blur is applied at the drawn size.
    const QImage scaled = picture.size() == target.size().toSize()
                              ? picture
                              : picture.scaled(target.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shadow = NSShadowVTExtension::shadowImageOfShape(scaled, blur, color);
    // The shadow image is larger than the picture by the same margin on both sides. Widths of 120
    // and 100 give 10, so with a target at (20, 20) and 2 downward the shadow starts at (10, 12).
    const qreal grow = (shadow.width() - scaled.width()) / 2.0;
    painter.drawImage(QPointF(target.x() - grow, target.y() - grow + downward), shadow);
    painter.drawImage(target, scaled);
}

QImage ZVViewModelPictures::sharedPicture(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, QImage> frames;
    // Held during loading too, so two threads asking for the same picture load it once.
    QMutexLocker lock(&mutex);
    const auto it = frames.constFind(name);
    if (it != frames.cend())
        return *it;
    QImage frame;
    const QString base = platform::AppInfo::resourcePath(QStringLiteral("images/") + name);
    if (QFileInfo::exists(base + QStringLiteral(".png"))) {
        frame = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        QSvgRenderer renderer(base + QStringLiteral(".svg"));
        if (renderer.isValid()) {
            frame = QImage(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            renderer.render(&painter);
        }
    }
    // A null frame is stored as well, so a missing picture is not searched for again.
    frames.insert(name, frame);
    return frame;
}

QImage ZVViewModelPictures::newTransparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    return image;
}
