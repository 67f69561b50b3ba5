/*
 * Lays out and paints a stretchable bubble: nine slices of a background image, an arrow, a blurred
 * shadow, a filled waveform and plain coloured layers on top. Geometry is kept with the origin at
 * the bottom-left and flipped only while painting. A change of size or background runs
 * layoutSublayers(), which places the parts and has redraw() rebuild the waveform path; new
 * samples go straight to redraw(). paint() then works from the stored frames and makes nothing but
 * the cached shadow.
 */
#include "voice/QNBubbleLayer.h"

#include "voice/QNVoiceArtwork.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A rectangle of a space of that height with the origin at the bottom-left,
// in the same space top-down.
QRectF topDown(const QRectF &r, double height)
{
    // In a space 40 high, a rectangle at y 8 with height 5 lands at 40 - 8 - 5 = 27. Applying it
    // twice gives the first rectangle back.
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

// A piece of an image, the rectangle given in the image's own points with the
// origin at the bottom-left.
QPixmap cropped(const QPixmap &image, const QRectF &piece, double imageHeight)
{
    const qreal ratio = image.devicePixelRatio();
    const QRectF r = topDown(piece, imageHeight);
    // copy() counts device pixels, so points are multiplied by the ratio; the piece gets the ratio
    // back to keep its size in points.
    QPixmap part = image.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toRect());
    part.setDevicePixelRatio(ratio);
    return part;
}

// One pass of a box blur of radius k over the alpha of a premultiplied black
// image, along rows (horizontal) or columns.
void boxBlurAlpha(QImage &image, int k, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // The line is copied first, since the loop overwrites pixels whose old alpha later windows
    // still need.
    std::vector<int> alpha(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> QRgb & {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i)
            alpha[size_t(i)] = qAlpha(at(i));
        // A running sum over 2k + 1 pixels, with those outside the image counted as transparent.
        // For k = 1 the alphas 0, 255, 0 become 85, 85, 85. Each step drops one pixel and takes in
        // one, so the cost does not grow with k.
        int sum = 0;
        for (int i = -k; i <= k; ++i)
            sum += (i >= 0 && i < length) ? alpha[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(0, 0, 0, sum / (2 * k + 1));
            const int out = i - k;
            const int in = i + k + 1;
            sum -= (out >= 0) ? alpha[size_t(out)] : 0;
            sum += (in < length) ? alpha[size_t(in)] : 0;
        }
    }
}

// The shadow of a rounded rectangle of that size, blurred by the radius
// (three box passes each way, close to a Gaussian), with the radius as margin
// on every side.
QImage blurredShadow(const QSizeF &size, double radius)
{
    const int pad = int(std::ceil(radius));
    QImage image(int(std::ceil(size.width())) + 2 * pad, int(std::ceil(size.height())) + 2 * pad,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(pad, pad), size), 16, 16);
        painter.fillPath(path, Qt::black);
    }
    // Three passes of k pixels reach about as far as the margin: radius 9 gives k = 3 and a spread
    // of 9. A small radius still blurs by one pixel.
    const int k = std::max(1, int(std::lround(radius / 3)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(image, k, true);
        boxBlurAlpha(image, k, false);
    }
    return image;
}

} // namespace

QNBubbleLayer::QNBubbleLayer() : m_points(size_t(MaximumPointCount), QPointF(0, 0))
{
    m_arrowImage = QNVoiceArtwork::image(QNVoiceArtwork::BubbleArrowImage);
    m_textLayer.setContentsScale(2.0);
    collapseBubble();
}

void QNBubbleLayer::setFrame(const QRectF &frame)
{
    const double widthChange = frame.width() - m_frame.width();
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    // Slices and sublayers are placed relative to the bubble, so a mere move needs no new layout.
    if (!resized)
        return;
    // Sublayers take on the whole change of width: from 100 to 120, one that was 30 wide becomes
    // 50. Their x stays, and a width stops at 0.
    for (QNPlainLayer *layer : std::as_const(m_sublayers))
        layer->frame.setWidth(std::max(0.0, layer->frame.width() + widthChange));
    layoutSublayers();
}

void QNBubbleLayer::collapseBubble()
{
    m_expanded = false;
    setupBgLayerWithPenddingSize(QNVoiceArtwork::image(QNVoiceArtwork::BubbleCompactImage), QSizeF(20, 5));
}

void QNBubbleLayer::expandBubble()
{
    m_expanded = true;
    setupBgLayerWithPenddingSize(QNVoiceArtwork::image(QNVoiceArtwork::BubbleTallImage), QSizeF(12, 12));
}

void QNBubbleLayer::setupBgLayerWithPenddingSize(const QPixmap &image, const QSizeF &corner)
{
    const QSizeF size = image.deviceIndependentSize();
    const double wi = std::trunc(size.width());
    const double hi = std::trunc(size.height());
    const double a = corner.width();
    const double b = corner.height();
    // Rows run from top to bottom and columns from left to right, with y counted from the bottom.
    // layoutSublayers() relies on this order, and index 4 is the middle.
    const std::array<QRectF, 9> pieces = {
        QRectF(0, hi - b, a, b),     QRectF(a, hi - b, wi - 2 * a, b),     QRectF(wi - a, hi - b, a, b),
        QRectF(0, b, a, hi - 2 * b), QRectF(a, b, wi - 2 * a, hi - 2 * b), QRectF(wi - a, b, a, hi - 2 * b),
        QRectF(0, 0, a, b),          QRectF(a, 0, wi - 2 * a, b),          QRectF(wi - a, 0, a, b),
    };
    m_corner = corner;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const QPixmap piece = image.isNull() ? QPixmap() : cropped(image, pieces[i], hi);
        m_slices[i].contents = piece;
        m_slices[i].frame = QRectF(QPointF(0, 0), pieces[i].size());
    }
    // The middle piece is drawn by the text layer, which paints it together with the string.
    m_textLayer.setImage(m_slices[4].contents);
    m_textLayer.setFrame(m_slices[4].frame);
    layoutSublayers();
}

void QNBubbleLayer::layoutSublayers()
{
    const double a = m_corner.width();
    const double b = m_corner.height();
    const double w = m_frame.width();
    const double hb = m_expanded ? m_frame.height() : 40.0;
    // What is left between the two corner rows: collapsed, with corners 5 high, 40 - 10 = 30. The
    // rows then lie at 8 to 13, 13 to 43 and 43 to 48.
    const double midH = std::trunc(std::trunc(hb) - 2 * b);
    // The strip overlaps each corner by 1 to leave no seam. At width 100 with corners of 20 it is
    // 62 wide, from 19 to 81, and the right corner starts at 80.
    const double strip = w - 2 * a + 2;
    const double rows[3][2] = {{8 + b + midH, b}, {8 + b, midH}, {8, b}}; // top, middle, bottom: y and height
    for (int row = 0; row < 3; ++row) {
        const double y = rows[row][0];
        const double h = rows[row][1];
        m_slices[size_t(row * 3)].frame = QRectF(0, y, a, h);
        m_slices[size_t(row * 3 + 1)].frame = QRectF(a - 1, y, strip, h);
        m_slices[size_t(row * 3 + 2)].frame = QRectF(a + strip - 2, y, a, h);
    }
    m_textLayer.setFrame(m_slices[4].frame);
    m_arrowFrame = QRectF((w - 18) / 2, 1, 18, 12);
    m_waveformFrame = QRectF(3, 11, w - 4, 34);
    // Up to a width of 20 the last shadow rectangle stays in use.
    if (w - 10 > 10)
        m_shadowPathRect = QRectF(5, 8, w - 10, 32);
    redraw();
}

QList<QRectF> QNBubbleLayer::bgLayerFrames() const
{
    QList<QRectF> frames;
    for (const Slice &slice : m_slices)
        frames << slice.frame;
    return frames;
}

void QNBubbleLayer::setSampleDataLength(const float *levels, int length)
{
    // Levels beyond the fixed point buffer are dropped, and a negative length counts as 0.
    const int count = std::clamp(length, 0, int(m_points.size()));
    for (int i = 0; i < count; ++i)
        m_points[size_t(i)] = QPointF(i, double(m_gain * levels[i]));
    // Both ends are put on the zero line, so the filled shape starts and closes there.
    if (count > 0) {
        m_points[0].setY(0);
        m_points[size_t(count - 1)].setY(0);
    }
    m_pointCount = quint32(count);
    redraw();
}

void QNBubbleLayer::redraw()
{
    const QPainterPath path = createPathWithPointsPointCountInRect(
        m_points.data(), m_pointCount, QRectF(0, 0, m_waveformFrame.width(), m_waveformFrame.height()));
    // An empty path does not replace the stored one: without points the last waveform stays.
    if (!path.isEmpty())
        m_waveformPath = path;
}

QPainterPath QNBubbleLayer::createPathWithPointsPointCountInRect(const QPointF *points, quint32 count,
                                                                 const QRectF &rect) const
{
    QPainterPath path;
    if (count == 0 || !points)
        return path;
    path.setFillRule(Qt::WindingFill);
    // One step per point, so the last point falls a step short of the right edge: 50 points over
    // 100 lie 2 apart and end at 98.
    const double sx = rect.width() / count;
    const double half = std::floor(rect.height() / 2);
    // Centred, a level v maps to half + half * v: at height 34, 0 gives 17 and 1 gives 34.
    // Otherwise 0 lies on the bottom edge and 1 gives 34.
    const QTransform transform =
        m_shouldCenterYAxis ? QTransform(sx, 0, 0, half, 0, half) : QTransform(sx, 0, 0, 2 * half, 0, 0);
    auto addPolyline = [&](const QTransform &t) {
        path.moveTo(t.map(points[0]));
        for (quint32 i = 1; i < count; ++i)
            path.lineTo(t.map(points[i]));
    };
    addPolyline(transform);
    // The flip is applied before the scaling, so it mirrors about the zero line: centred at height
    // 34, a level of 0.5 gives 25.5 and its mirror 8.5.
    if (m_shouldMirror)
        addPolyline(QTransform::fromScale(1, -1) * transform);
    if (m_shouldFill)
        path.closeSubpath();
    return path;
}

void QNBubbleLayer::setString(const QString &string)
{
    m_textLayer.setString(string);
}

void QNBubbleLayer::updateContentScale(double scale)
{
    m_textLayer.setContentsScale(scale);
}

void QNBubbleLayer::addSublayer(QNPlainLayer *layer)
{
    // Layers are not owned: the caller must remove one before destroying it. Adding a layer twice
    // has no effect, and the order of adding is the order of painting.
    if (!m_sublayers.contains(layer))
        m_sublayers.append(layer);
}

void QNBubbleLayer::removeSublayer(QNPlainLayer *layer)
{
    m_sublayers.removeAll(layer);
}

bool QNBubbleLayer::hasSublayer(const QNPlainLayer *layer) const
{
    return m_sublayers.contains(const_cast<QNPlainLayer *>(layer));
}

void QNBubbleLayer::setPresentation(double scale, std::optional<double> centerY)
{
    // Affects painting alone; the frame and layout stay. Without a centre, paint() uses the
    // frame's own.
    m_presentationScale = scale;
    m_presentationCenterY = centerY;
}

void QNBubbleLayer::paint(QPainter &painter, double viewHeight) const
{
    const double w = m_frame.width();
    const double h = m_frame.height();
    const double centerY = m_presentationCenterY.value_or(m_frame.center().y());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The bubble scales about its centre; from here on the origin is its
    // top-left corner and y grows downwards.
    painter.translate(m_frame.center().x(), viewHeight - centerY);
    painter.scale(m_presentationScale, m_presentationScale);
    painter.translate(-w / 2, -h / 2);

    // The shadow: black at 0.46 under the rounded path, 8 pt lower, blurred
    // by the shadow radius; made again only when its size or radius changes.
    const QRectF shadow = topDown(m_shadowPathRect, h).translated(0, 8);
    if (m_shadowImage.isNull() || m_shadowImageSize != shadow.size() || m_shadowImageRadius != m_shadowRadius) {
        m_shadowImage = blurredShadow(shadow.size(), m_shadowRadius);
        m_shadowImageSize = shadow.size();
        m_shadowImageRadius = m_shadowRadius;
    }
    // Must match the margin blurredShadow() adds, so that the shape inside the image lands on the
    // shadow rectangle.
    const double pad = std::ceil(m_shadowRadius);
    painter.save();
    painter.setOpacity(0.46);
    painter.drawImage(shadow.topLeft() - QPointF(pad, pad), m_shadowImage);
    painter.restore();

    // Painted in index order, so within a row the strip covers the edge of the left corner and the
    // right corner covers the edge of the strip.
    for (size_t i = 0; i < m_slices.size(); ++i) {
        const QRectF target = topDown(m_slices[i].frame, h);
        if (i == 4)
            m_textLayer.drawInContext(painter, target);
        else if (!m_slices[i].contents.isNull())
            painter.drawPixmap(target, m_slices[i].contents, QRectF(m_slices[i].contents.rect()));
    }
    if (!m_arrowImage.isNull())
        painter.drawPixmap(topDown(m_arrowFrame, h), m_arrowImage, QRectF(m_arrowImage.rect()));

    // The waveform, from its own bottom-left space into the bubble's top-down one.
    const QRectF wave = topDown(m_waveformFrame, h);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(wave, 16, 16);
    painter.setClipPath(clip);
    // Turns y over: 0 goes to the bottom edge of the waveform's area and its full height to the
    // top edge.
    const QTransform toBubble(1, 0, 0, -1, wave.x(), wave.bottom());
    painter.setOpacity(0.6);
    painter.setPen(QPen(Qt::white, 0.25));
    painter.setBrush(Qt::white);
    painter.drawPath(toBubble.map(m_waveformPath));
    painter.restore();

    // Drawn after the restore, so neither the waveform's clip nor its opacity applies to these
    // layers.
    for (const QNPlainLayer *layer : m_sublayers)
        painter.fillRect(topDown(layer->frame, h), layer->backgroundColor);
    painter.restore();
}
