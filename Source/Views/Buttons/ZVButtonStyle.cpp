#include "Views/Buttons/ZVButtonStyle.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Views/ZVViewDrawing.h"

#include <QPainterPath>

using namespace ZVViewDrawing;
using NSColorVTExtension::darkenBy;

namespace ZVButtonStyle {

namespace {

// "down": start colour at the top edge; "up": at the bottom edge.
void fillDown(QPainter &painter, const QPainterPath &path, const QColor &top, const QColor &bottom)
{
    fillPathWithGradient(painter, path, twoColorGradient(top, bottom), -90);
}

void fillUp(QPainter &painter, const QPainterPath &path, const QColor &bottom, const QColor &top)
{
    fillPathWithGradient(painter, path, twoColorGradient(bottom, top), 90);
}

QColor dimmed(const QColor &color, bool enabled)
{
    if (enabled)
        return color;
    QColor c = color;
    c.setAlphaF(c.alphaF() * 0.5);
    return c;
}

} // namespace

ZVShadow buttonShadow(float alpha)
{
    ZVShadow shadow;
    shadow.shadowBlurRadius = 1.2;
    shadow.shadowColor = NSColorVTExtension::colorWithWhiteAlpha(0, alpha);
    shadow.shadowOffset = QSizeF(0, -1.1);
    return shadow;
}

void shadowFill(QPainter &painter, const QPainterPath &path, float alpha)
{
    painter.save();
    // A soft offset copy of the face stands in for the blurred shadow.
    painter.translate(0, 1.1);
    painter.fillPath(path, NSColorVTExtension::colorWithWhiteAlpha(0, alpha));
    painter.restore();
}

void drawBlueBackground(QPainter &painter, const QRectF &bounds, qreal cornerRadius, bool pressed, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = roundedRectPath(bounds, float(cornerRadius));
    const QPainterPath inner = roundedRectPath(bounds.adjusted(1, 1, -1, -1), float(cornerRadius));
    const QColor border = NSColorTandemoTheme::TDBlueButtonBorderColor();
    const QColor top = NSColorTandemoTheme::TDBlueButtonTopColor();
    const QColor bottom = NSColorTandemoTheme::TDBlueButtonBottomColor();
    if (pressed) {
        shadowFill(painter, inner, 0.06f);
        fillUp(painter, outer, darkenBy(border, 0.1), darkenBy(border, 0.2));
        fillUp(painter, inner, darkenBy(top, 0.1), darkenBy(bottom, 0.1));
    } else {
        shadowFill(painter, inner, 0.1f);
        fillDown(painter, outer, dimmed(border, enabled), dimmed(darkenBy(border, 0.1), enabled));
        fillDown(painter, inner, dimmed(top, enabled), dimmed(bottom, enabled));
    }
    painter.restore();
    drawTopHighlightLine(painter, bounds);
}

void drawRedBackground(QPainter &painter, const QRectF &bounds, qreal cornerRadius, bool pressed, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = roundedRectPath(bounds, float(cornerRadius));
    const QColor border = NSColorTandemoTheme::TDRedButtonBorderColor();
    const QColor top = NSColorTandemoTheme::TDRedButtonTopColor();
    const QColor bottom = NSColorTandemoTheme::TDRedButtonBottomColor();
    if (pressed) {
        const QPainterPath inner = roundedRectPath(bounds.adjusted(1, 1, -1, -1), float(cornerRadius));
        shadowFill(painter, inner, 0.06f);
        fillUp(painter, outer, darkenBy(border, 0.2), darkenBy(border, 0.35));
        fillUp(painter, inner, darkenBy(top, 0.1), darkenBy(bottom, 0.12));
    } else {
        QPainterPath square;
        square.addRect(bounds.adjusted(2, 2, -2, -2));
        shadowFill(painter, square, 0.1f);
        const QPainterPath inner = roundedRectPath(bounds.adjusted(1, 1, -1, -1), 3.0f);
        if (enabled)
            fillDown(painter, outer, border, darkenBy(border, 0.1));
        else
            fillDown(painter, outer, darkenBy(border, 0.1), darkenBy(border, 0.15));
        fillDown(painter, inner, top, bottom);
    }
    painter.restore();
    drawTopHighlightLine(painter, bounds);
}

void drawTopHighlightLine(QPainter &painter, const QRectF &bounds)
{
    QRectF line = bounds.adjusted(1, 1, -1, -1);
    line.setHeight(1);
    painter.fillRect(line, NSColorVTExtension::colorWithWhiteAlpha(1.0, 0.1));
}

} // namespace ZVButtonStyle
