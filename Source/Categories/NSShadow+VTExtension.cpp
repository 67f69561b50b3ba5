/*
 * Computes the rectangles a shadow covers and renders a shape's shadow as an image.
 * shadowImageOfShape() copies the shape into a larger transparent image, has blurAlpha() smooth
 * the alpha channel along rows and then columns, and tints the result. The shadow offset plays no
 * part in that image, so it has to be applied when the image is placed.
 */
#include "Categories/NSShadow+VTExtension.h"

#include <QPainter>
#include <QtMath>
#include <vector>

namespace NSShadowVTExtension {

// With blur 3, offset (0, -1) and a 20 by 20 rectangle at (10, 10), the result is 26 by 26 at (7,
// 6), or at (7, 8) when flipped.
QRectF shadowedRectFlipped(const ZVShadow &shadow, const QRectF &rect, bool flipped)
{
    const qreal b = shadow.shadowBlurRadius;
    const qreal dx = shadow.shadowOffset.width();
    const qreal dy = shadow.shadowOffset.height();
    return rect.adjusted(-b, -b, b, b).translated(dx, flipped ? -dy : dy);
}

QRectF rectToCastInnerShadowFlipped(const ZVShadow &shadow, const QRectF &rect, bool flipped)
{
    const qreal b = shadow.shadowBlurRadius;
    const qreal dx = shadow.shadowOffset.width();
    const qreal dy = shadow.shadowOffset.height();
    return rect.adjusted(-b, -b, b, b).translated(-dx, flipped ? dy : -dy);
}

ZVShadow controlTextShadow()
{
    ZVShadow shadow;
    shadow.shadowOffset = QSizeF(0, -1);
    shadow.shadowBlurRadius = 0;
    shadow.shadowColor = QColor::fromRgbF(0, 0, 0, 0.1f);
    return shadow;
}

namespace {

// One box pass over a line of alpha values (running sum, edges as zero).
void boxPass(std::vector<int> &line, int radius, std::vector<int> &scratch)
{
    const int n = int(line.size());
    // The window sum must read the values from before this pass, because line is overwritten as it
    // advances.
    scratch.assign(line.begin(), line.end());
    const int window = 2 * radius + 1;
    long sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < n) ? scratch[size_t(i)] : 0;
    for (int i = 0; i < n; ++i) {
        // Dividing by the full window even at the ends lets alpha fade towards the border: radius
        // 1 turns 0 0 255 0 0 into 0 85 85 85 0.
        line[size_t(i)] = int(sum / window);
        const int out = i - radius;
        const int in = i + radius + 1;
        sum -= (out >= 0 && out < n) ? scratch[size_t(out)] : 0;
        sum += (in >= 0 && in < n) ? scratch[size_t(in)] : 0;
    }
}

} // namespace

void blurAlpha(QImage &image, qreal blurRadius)
{
    if (blurRadius <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this radius approximate a Gaussian of sigma ≈ blur / 2.
    const qreal sigma = blurRadius / 2.0;
    // Three boxes of width sqrt(4 sigma² + 1) have the variance of the Gaussian. Blur 4 gives
    // sigma 2, width 4.12 and radius 2; the minimum of 1 keeps small blurs visible.
    const int radius = std::max(1, int(std::round((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    std::vector<int> scratch;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        line.resize(size_t(w));
        for (int x = 0; x < w; ++x)
            line[size_t(x)] = qAlpha(row[x]);
        for (int pass = 0; pass < 3; ++pass)
            boxPass(line, radius, scratch);
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, line[size_t(x)]);
    }
    // Columns start from the alpha the row passes left, which makes the blur two-dimensional.
    for (int x = 0; x < w; ++x) {
        line.resize(size_t(h));
        for (int y = 0; y < h; ++y)
            line[size_t(y)] = qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
        for (int pass = 0; pass < 3; ++pass)
            boxPass(line, radius, scratch);
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(0, 0, 0, line[size_t(y)]);
    }
}

QImage shadowImageOfShape(const QImage &shape, qreal blurRadius, const QColor &color)
{
    // A fractional radius rounds up, so blur 2.5 gives a margin of 3; a negative one counts as 0.
    const int margin = int(std::ceil(std::max<qreal>(blurRadius, 0)));
    QImage shadow(shape.width() + 2 * margin, shape.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner scope ends this painter before blurAlpha() writes to the image's pixels.
        QPainter painter(&shadow);
        painter.drawImage(margin, margin, shape);
    }
    blurAlpha(shadow, blurRadius);
    QPainter painter(&shadow);
    // SourceIn scales the colour by the alpha already there, so the shape's own colours vanish
    // even when a zero radius skipped the blur.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), color);
    return shadow;
}

} // namespace NSShadowVTExtension
