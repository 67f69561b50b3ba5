#pragma once
// Fixed-size JPEG thumbnail files cut from the centre of an image, the crop
// rectangle behind them, and re-encoding an image as JPEG until it fits a
// size. Inputs are never changed; every result is a new image.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace NSImageThumbnail {

// Width given, height from the image's aspect; false for an empty image or
// when the file cannot be written.
bool generateThumbnailWithImageWidthAtPath(const QImage &image, qreal width, const QString &path);
// The centre crop of the attempted aspect drawn at width × height, re-encoded
// under 1 KB and written as JPEG.
bool generateThumbnailWithImageWidthHeightAtPath(const QImage &image, qreal width, qreal height, const QString &path);
// The largest rectangle of the attempted aspect centred in the image, in
// bottom-left geometry. Degenerate sizes give the whole image.
QRectF croppedRectWithOrigSizeAttemptSize(const QSizeF &originalSize, const QSizeF &attemptSize);

// JPEG at factors 1.0, 0.9, 0.81 … until the data fits megaBytes
// (1 MB = 1,048,576 bytes) or the factor falls to 0.4 or below: at most ten
// passes. passes, when given, receives the number of encodings made.
QByteArray compressedJPEGDataUnderMegaBytes(const QImage &image, double megaBytes, int *passes = nullptr);
// The image decoded from that data.
QImage compressUnderMegaBytes(const QImage &image, double megaBytes);

} // namespace NSImageThumbnail
