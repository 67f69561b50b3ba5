#pragma once
// The drawing the file model shares between its icons, album covers and
// preview placeholder: the resource pictures (album frames, the folder),
// loaded once and safe to read from any thread, a clear canvas, and drawing a
// picture under a drop shadow. Covers and app icons are composed on the
// framework's and the downloader's threads, so nothing here touches the
// main-thread picture cache.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

class ZVViewModelPictures
{
public:
    // The resource picture "images/<name>" (.png, else .svg); null when missing.
    static QImage sharedPicture(const QString &name);
    static QImage newTransparentImage(const QSize &size);
    // Draws the picture into the target (top-left geometry) under a shadow that
    // falls the given points downward.
    static void drawWithShadow(QPainter &painter, const QImage &picture, const QRectF &target, qreal blur,
                               const QColor &color, qreal downward);
};
