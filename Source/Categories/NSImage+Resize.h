#pragma once
// Square images, crop-to-fill and scale-to-fit with an optional gravity
// rectangle (a detected face, say), and cut-outs. Rectangles given by callers
// (gravity, cut-out) are in the image's bottom-left geometry. Every result is
// a new image; the receiver is never changed.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace NSImageResize {

enum ResizeMethod {
    ResizeCrop = 0,      // crop to fill, centred (or centred on the gravity rectangle)
    ResizeCropStart = 1, // crop to fill keeping the top band (tall) or the left band (wide)
    ResizeCropEnd = 2,   // crop to fill keeping the bottom band (tall) or the right band (wide)
    ResizeScale = 3,     // scale to fit, whole image, centred
};

// Draws the image into the destination by the method. A zero gravity
// rectangle means none. An empty image or destination draws nothing.
void drawInRectWithGravityRectOperationFractionMethod(QPainter &painter, const QImage &image, const QRectF &dest,
                                                      const QRectF &gravity, QPainter::CompositionMode operation,
                                                      float fraction, int method);
QImage imageToFitSizeMethod(const QImage &image, const QSizeF &size, int method);
QImage imageCroppedToFitSize(const QImage &image, const QSizeF &size);
QImage imageScaledToFitSize(const QImage &image, const QSizeF &size);
// Side: the shorter of width and height.
QImage squareImage(const QImage &image);
QImage squareImageWithCenterRect(const QImage &image, const QRectF &gravity);
QImage croppedImageFromRect(const QImage &image, const QRectF &rect);

} // namespace NSImageResize
