#include "Views/ZVViewDrawing.h"

#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSShadow+VTExtension.h"

#include <QImage>
#include <QTransform>
#include <cmath>

namespace ZVViewDrawing {

namespace {

QPointF unit(const QPointF &v)
{
    const qreal length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF();
}

// The radius actually used for a rectangle, or a negative value for "plain".
float usedRadius(const QRectF &rect, float radius)
{
    if (!(radius > 0))
        return -1;
    return std::min<float>(radius, float(std::min(rect.width(), rect.height()) / 2.0));
}

} // namespace

void arcFromPointToPoint(QPainterPath &path, const QPointF &corner, const QPointF &toward, qreal radius)
{
    const QPointF start = path.currentPosition();
    const QPointF v1 = unit(start - corner);
    const QPointF v2 = unit(toward - corner);
    const qreal cosAngle = std::clamp(v1.x() * v2.x() + v1.y() * v2.y(), -1.0, 1.0);
    const qreal angle = std::acos(cosAngle);
    if (radius <= 0 || angle <= 1e-9 || std::abs(angle - M_PI) <= 1e-9) {
        path.lineTo(corner);
        return;
    }
    const qreal distance = radius / std::tan(angle / 2);
    const QPointF t1 = corner + v1 * distance;
    const QPointF t2 = corner + v2 * distance;
    path.lineTo(t1);
    // A circular arc of (pi - angle) radians as one cubic Bézier segment.
    const qreal sweep = M_PI - angle;
    const qreal k = 4.0 / 3.0 * std::tan(sweep / 4) * radius;
    path.cubicTo(t1 - v1 * k, t2 - v2 * k, t2);
}

QPainterPath roundedRectPath(const QRectF &rect, float radius)
{
    QPainterPath path;
    if (rect.width() <= 0 || rect.height() <= 0)
        return path;
    const float r = usedRadius(rect, radius);
    if (r < 0) {
        path.addRect(rect);
        return path;
    }
    const qreal minX = rect.left(), maxX = rect.left() + rect.width();
    const qreal minY = rect.top(), maxY = rect.top() + rect.height();
    path.moveTo(minX + r, maxY);
    arcFromPointToPoint(path, {minX, maxY}, {minX, minY}, r);
    arcFromPointToPoint(path, {minX, minY}, {maxX, minY}, r);
    arcFromPointToPoint(path, {maxX, minY}, {maxX, maxY}, r);
    arcFromPointToPoint(path, {maxX, maxY}, {minX, maxY}, r);
    path.closeSubpath();
    return path;
}

QPainterPath leftRoundedRectPath(const QRectF &rect, float radius)
{
    QPainterPath path;
    if (rect.width() <= 0 || rect.height() <= 0)
        return path;
    const float r = usedRadius(rect, radius);
    if (r < 0) {
        path.addRect(rect);
        return path;
    }
    const qreal minX = rect.left(), maxX = rect.left() + rect.width(), midX = rect.center().x();
    const qreal minY = rect.top(), maxY = rect.top() + rect.height();
    path.moveTo(maxX, maxY);
    arcFromPointToPoint(path, {minX, maxY}, {minX, minY}, r);
    arcFromPointToPoint(path, {minX, minY}, {midX, minY}, r);
    path.lineTo(maxX, minY);
    path.closeSubpath();
    return path;
}

QPainterPath rightRoundedRectPath(const QRectF &rect, float radius)
{
    QPainterPath path;
    if (rect.width() <= 0 || rect.height() <= 0)
        return path;
    const float r = usedRadius(rect, radius);
    if (r < 0) {
        path.addRect(rect);
        return path;
    }
    const qreal minX = rect.left(), maxX = rect.left() + rect.width(), midX = rect.center().x();
    const qreal minY = rect.top(), maxY = rect.top() + rect.height();
    path.moveTo(minX, maxY);
    arcFromPointToPoint(path, {maxX, maxY}, {maxX, minY}, r);
    arcFromPointToPoint(path, {maxX, minY}, {midX, minY}, r);
    path.lineTo(minX, minY);
    path.closeSubpath();
    return path;
}

QPainterPath flippedPath(const QPainterPath &path, qreal height)
{
    return QTransform(1, 0, 0, -1, 0, height).map(path);
}

void strokeInside(QPainter &painter, const QPainterPath &path, const QColor &color, qreal width)
{
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    QPen pen(color, 2 * width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void fillWithInnerShadow(QPainter &painter, const QPainterPath &path, const ZVShadow &shadow)
{
    if (path.isEmpty())
        return;
    const qreal dx = shadow.shadowOffset.width();
    const qreal dy = -shadow.shadowOffset.height(); // on screen, y grows downward
    const qreal blur = std::max<qreal>(shadow.shadowBlurRadius, 0);
    const QRectF bounds = path.boundingRect().adjusted(-std::abs(dx) - blur, -std::abs(dy) - blur, std::abs(dx) + blur,
                                                       std::abs(dy) + blur);
    // The shape that casts the shadow: a frame around the outline.
    const QTransform deviceScale = painter.deviceTransform();
    const qreal scale = std::max<qreal>(1.0, std::abs(deviceScale.m11()));
    QImage frame(QSize(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter fp(&frame);
        fp.setRenderHint(QPainter::Antialiasing);
        fp.scale(scale, scale);
        fp.translate(-bounds.topLeft());
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(bounds);
        outside.addPath(path);
        fp.fillPath(outside, Qt::black);
    }
    const QImage cast = NSShadowVTExtension::shadowImageOfShape(frame, blur * scale, shadow.shadowColor);
    const qreal margin = std::ceil(blur * scale) / scale;
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    painter.drawImage(
        QRectF(bounds.left() - margin + dx, bounds.top() - margin + dy, cast.width() / scale, cast.height() / scale),
        cast);
    painter.restore();
}

void fillPathWithGradient(QPainter &painter, const QPainterPath &path, const QGradient &gradient, qreal screenAngle)
{
    if (path.isEmpty())
        return;
    painter.save();
    const QRectF rect = path.boundingRect();
    painter.fillPath(path, QBrush(NSGradientTandemoTheme::linearGradientInRectAngle(gradient, rect, screenAngle)));
    painter.restore();
}

QLinearGradient twoColorGradient(const QColor &start, const QColor &end)
{
    QLinearGradient gradient;
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    return gradient;
}

} // namespace ZVViewDrawing

#include "Categories/ZVTextFrame.h"

namespace ZVViewDrawing {

QSizeF attributedSize(const ZVAttributedString &text)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    ZVAttributedString unwrapped = text;
    ZVParagraphStyle style = text.paragraphStyle();
    if (!style.isSingleLine()) {
        style.lineBreakMode = ZVParagraphStyle::ByClipping;
        unwrapped.addAttributeValueRange(QStringLiteral("NSParagraphStyle"), QVariant::fromValue(style), 0,
                                         text.length());
    }
    const ZVTextFrame frame(unwrapped, 1e6);
    return {frame.naturalWidth(), frame.typographicHeight()};
}

QSizeF attributedBoundingSize(const ZVAttributedString &text, qreal width)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    const ZVTextFrame frame(text, width);
    return {frame.naturalWidth(), frame.typographicHeight()};
}

} // namespace ZVViewDrawing

#include "Categories/NSAttributedString+Drawing.h"
#include "Categories/NSString+Drawing.h"

namespace ZVViewDrawing {

void drawAttributedString(QPainter &painter, const ZVAttributedString &text, const QRectF &rect)
{
    if (text.isEmpty())
        return;
    const QVariant shadowValue = text.attributesAtIndex(0).value(NSShadowAttributeName);
    if (shadowValue.canConvert<ZVShadow>()) {
        const ZVShadow shadow = shadowValue.value<ZVShadow>();
        ZVAttributedString cast = text;
        cast.addAttributeValueRange(NSForegroundColorAttributeName, shadow.shadowColor, 0, text.length());
        const QPointF offset(shadow.shadowOffset.width(), -shadow.shadowOffset.height());
        NSAttributedStringDrawing::zvDrawWithRectOptions(cast, painter, rect.translated(offset),
                                                         NSStringDrawing::kZVDrawingOptions);
    }
    NSAttributedStringDrawing::zvDrawWithRectOptions(text, painter, rect, NSStringDrawing::kZVDrawingOptions);
}

QImage tintedImage(const QImage &image, const QColor &color, const QSize &size)
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

} // namespace ZVViewDrawing
