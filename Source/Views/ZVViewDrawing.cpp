/*
 * Gives the controls one set of drawing helpers, mostly thin calls into the path, gradient, image
 * and text extensions. The outline functions turn a missing result into an empty path, which
 * fillPathWithGradient then skips. Text is measured through ZVTextFrame but drawn through the
 * attributed-string extension, with any shadow painted beneath it. The helpers keep no state
 * between calls.
 */
#include "Views/ZVViewDrawing.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSImage+Drawing.h"

#include <QImage>
#include <QTransform>
#include <cmath>

namespace ZVViewDrawing {

void arcFromPointToPoint(QPainterPath &path, const QPointF &corner, const QPointF &toward, qreal radius)
{
    NSBezierPathVTExtension::appendArcFromPointToPointRadius(path, corner, toward, radius);
}

QPainterPath roundedRectPath(const QRectF &rect, float radius)
{
    return NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(rect, radius).value_or(QPainterPath());
}

QPainterPath leftRoundedRectPath(const QRectF &rect, float radius)
{
    return NSBezierPathVTExtension::bezierPathWithLeftRoundedRectCornerRadius(rect, radius).value_or(QPainterPath());
}

QPainterPath rightRoundedRectPath(const QRectF &rect, float radius)
{
    return NSBezierPathVTExtension::bezierPathWithRightRoundedRectCornerRadius(rect, radius).value_or(QPainterPath());
}

QPainterPath flippedPath(const QPainterPath &path, qreal height)
{
    // Maps y to height - y: in a view 30 high, the point (5, 10) becomes (5, 20). Applying it
    // twice with the same height gives the path back.
    return QTransform(1, 0, 0, -1, 0, height).map(path);
}

void strokeInside(QPainter &painter, const QPainterPath &path, const QColor &color, qreal width)
{
    painter.save();
    // The extension takes only painter and path, so colour and width reach it through the
    // painter's pen; the save and restore around it give the caller's pen back.
    painter.setPen(QPen(color, width));
    NSBezierPathVTExtension::strokeInside(painter, path);
    painter.restore();
}

void fillWithInnerShadow(QPainter &painter, const QPainterPath &path, const ZVShadow &shadow)
{
    NSBezierPathVTExtension::fillWithInnerShadow(painter, path, shadow);
}

void fillPathWithGradient(QPainter &painter, const QPainterPath &path, const QGradient &gradient, qreal screenAngle)
{
    if (path.isEmpty())
        return;
    painter.save();
    // The gradient is laid across the path's bounding rectangle, so for a rounded outline its end
    // colours fall at the edges of the box around it.
    const QRectF rect = path.boundingRect();
    painter.fillPath(path, QBrush(NSGradientTandemoTheme::linearGradientInRectAngle(gradient, rect, screenAngle)));
    painter.restore();
}

QLinearGradient twoColorGradient(const QColor &start, const QColor &end)
{
    // The end points stay at Qt's defaults, (0, 0) to (1, 1). The result is meant to be placed in
    // a rectangle first, as fillPathWithGradient does.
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
    // Works on a copy, so the caller's text keeps its own paragraph style.
    ZVAttributedString unwrapped = text;
    ZVParagraphStyle style = text.paragraphStyle();
    if (!style.isSingleLine()) {
        // Clipping replaces wrapping over the whole text, so lines end only where paragraphs do.
        // The layout width of a million points below leaves room for long lines.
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
    // Here the text keeps its own line breaking, so a narrower width can give more lines and a
    // greater height.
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
    // Only the shadow at the first character counts, and it is applied to the entire text.
    const QVariant shadowValue = text.attributesAtIndex(0).value(NSShadowAttributeName);
    if (shadowValue.canConvert<ZVShadow>()) {
        const ZVShadow shadow = shadowValue.value<ZVShadow>();
        ZVAttributedString cast = text;
        // Every character of the copy takes the shadow's colour, whatever colours the text itself
        // uses.
        cast.addAttributeValueRange(NSForegroundColorAttributeName, shadow.shadowColor, 0, text.length());
        // Shadow offsets count y upwards and the painter downwards, hence the sign: an offset of
        // (1, -2) draws the copy 1 right and 2 down.
        const QPointF offset(shadow.shadowOffset.width(), -shadow.shadowOffset.height());
        NSAttributedStringDrawing::zvDrawWithRectOptions(cast, painter, rect.translated(offset),
                                                         NSStringDrawing::kZVDrawingOptions);
    }
    // Drawn last so that the text covers its shadow.
    NSAttributedStringDrawing::zvDrawWithRectOptions(text, painter, rect, NSStringDrawing::kZVDrawingOptions);
}

QImage tintedImage(const QImage &image, const QColor &color, const QSize &size)
{
    return NSImageDrawing::tintedImageWithColorWithSize(image, color, QSizeF(size));
}

} // namespace ZVViewDrawing
