#pragma once
// QR codes (error correction level M, the text's UTF-8 bytes) drawn without
// interpolation, so every module stays a hard-edged block at any size.

#include <QImage>
#include <QString>

namespace NSImageQRCode {

// The code at one pixel per module with a one-module white border
// (greyscale, 0 dark, 255 light); null when the text cannot be encoded.
QImage createQRForString(const QString &text);
// The module image scaled by the largest factor that fits size × size, the
// pixel size truncated (never rounded up), without interpolation.
QImage createNonInterpolatedUIImageFormCIImage(const QImage &modules, qreal size);
QImage codeImageWithStringSize(const QString &text, qreal size);
// The same with the icon drawn at iconSize in the middle.
QImage codeImageWithStringSizeIconIconSize(const QString &text, qreal size, const QImage &icon, qreal iconSize);

} // namespace NSImageQRCode
