/*
 * Turns text or ready-made rows into a square grid of modules, one byte each with 1 for dark, and
 * paints that grid into an image. Modules are whole pixels wide, so what the division leaves over
 * becomes a transparent margin. An icon, when given, goes over the middle on a white square.
 */
#include "connect/ZVQRCodeRenderer.h"

#include <QPainter>
#include <QtEndian>
#include <qrencode.h>

#include <cmath>
#include <cstring>

std::optional<ZVQRCodeMatrix> ZVQRCodeMatrix::encode(const QString &text, Level level)
{
    // Indexed by the integer value of Level, so this order must match the enumeration.
    static constexpr QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the encoder choose the smallest version that holds the data.
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     levels[int(level)]);
    if (!code)
        return std::nullopt;
    ZVQRCodeMatrix matrix;
    matrix.m_count = code->width;
    matrix.m_modules.resize(qsizetype(code->width) * code->width);
    // libqrencode keeps other flags in the higher bits of each byte; only the lowest says dark or
    // light.
    for (qsizetype i = 0; i < matrix.m_modules.size(); ++i)
        matrix.m_modules[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return matrix;
}

ZVQRCodeMatrix ZVQRCodeMatrix::fromRows(const QList<QByteArray> &rows)
{
    ZVQRCodeMatrix matrix;
    matrix.m_count = int(rows.size());
    matrix.m_modules.fill('\0', qsizetype(matrix.m_count) * matrix.m_count);
    for (int y = 0; y < matrix.m_count; ++y) {
        // The rows must form a square; this check exists only in builds with assertions. A
        // character other than '1' gives a light module.
        Q_ASSERT(rows.at(y).size() == matrix.m_count);
        for (int x = 0; x < matrix.m_count; ++x)
            matrix.m_modules[y * matrix.m_count + x] = char(rows.at(y).at(x) == '1');
    }
    return matrix;
}

namespace {

// The colour value's bytes as they lie in memory (R, G, B, A), which is the
// RGBA8888 pixel format whatever the host's byte order.
QRgb toArgb(quint32 value)
{
    // For 0x80112233 the bytes are 33, 22, 11, 80: red 0x33, green 0x22, blue 0x11, alpha 0x80.
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    return qRgba(bytes[0], bytes[1], bytes[2], bytes[3]);
}

} // namespace

QImage ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColorWithIcon(const ZVQRCodeMatrix &matrix,
                                                                                        int dimension, quint32 bgColor,
                                                                                        quint32 codeColor,
                                                                                        const QImage &icon)
{
    const int count = matrix.moduleCount();
    if (dimension <= 0 || count <= 0)
        return QImage();
    // 200 pixels for 21 modules give 9 pixels a module and 11 left over, 5 before the code and 6
    // after. With fewer pixels than modules, module is 0 and the image stays fully transparent.
    const int module = dimension / count;
    const int rest = dimension % count;
    const int lead = rest / 2;
    const int trail = rest - lead;
    // Not premultiplied, as the colours are given: a translucent code colour
    // keeps its own red, green and blue.
    QImage image(dimension, dimension, QImage::Format_ARGB32);
    const QRgb margin = qRgba(0xFF, 0xFF, 0xFF, 0x00);
    const QRgb background = toArgb(bgColor);
    const QRgb code = toArgb(codeColor);
    image.fill(margin);
    if (module > 0) {
        for (int y = 0; y < count; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(lead + y * module));
            for (int x = 0; x < count; ++x) {
                const QRgb colour = matrix.isDark(x, y) ? code : background;
                for (int i = 0; i < module; ++i)
                    line[lead + x * module + i] = colour;
            }
            // The first pixel row of these modules is finished, so the others are copies of it,
            // margins included.
            for (int repeat = 1; repeat < module; ++repeat)
                std::memcpy(image.scanLine(lead + y * module + repeat), line, size_t(image.bytesPerLine()));
        }
    }
    if (!icon.isNull() && module > 0) {
        // For 25 modules at 200 pixels the square is 8 modules wide and 8.5 truncates to 8, so it
        // starts at x 64 and y 72, on module boundaries. It hides 64 of 625 modules, which a
        // reader must recover through error correction.
        const int modules = count / 3;
        const int offset = int(std::trunc((count - modules) * 0.5)) * module;
        const int side = modules * module;
        // The square's place is measured from the bottom-left corner: its
        // bottom edge lies trail + offset pixels above the image's bottom.
        const QRect square(lead + offset, dimension - (trail + offset) - side, side, side);
        QPainter painter(&image);
        painter.fillRect(square, Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // One module of white stays around the icon, which is stretched to fit whatever its
        // proportions.
        painter.drawImage(square.adjusted(module, module, -module, -module), icon);
    }
    return image;
}

QImage ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColor(const ZVQRCodeMatrix &matrix,
                                                                                int dimension, quint32 bgColor,
                                                                                quint32 codeColor)
{
    // A null icon skips the white square as well, so no module is covered.
    return renderDataMatrixImageDimensionWithBgColorWithCodeColorWithIcon(matrix, dimension, bgColor, codeColor,
                                                                          QImage());
}
