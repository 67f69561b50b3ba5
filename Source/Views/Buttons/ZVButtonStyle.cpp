/*
 * Holds the drawing shared by the coloured buttons: the blue and red faces, their highlight line,
 * and the image with its opacity. Each face is built from back to front, as a shadow copy, an
 * outer shape and an inner shape inset by 1, so the outer one stays visible as a thin border. The
 * functions keep no state, and those that change the painter's settings restore them before
 * returning.
 */
#include "Views/Buttons/ZVButtonStyle.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "Views/ZVViewDrawing.h"

#include <QPainterPath>

using namespace ZVViewDrawing;
using NSColorVTExtension::darkenBy;

namespace ZVButtonStyle {

namespace {

// Screen angles of the two directions: "down" puts a gradient's start
// colour at the top edge, "up" at the bottom edge.
constexpr qreal kDown = -90;
constexpr qreal kUp = 90;

void fillDown(QPainter &painter, const QPainterPath &path, const QColor &top, const QColor &bottom)
{
    fillPathWithGradient(painter, path, twoColorGradient(top, bottom), kDown);
}

// The first colour goes to the bottom edge here and to the top edge in fillDown, so swapping the
// two calls also means swapping the arguments.
void fillUp(QPainter &painter, const QPainterPath &path, const QColor &bottom, const QColor &top)
{
    fillPathWithGradient(painter, path, twoColorGradient(bottom, top), kUp);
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
    // The shift must not outlive this call, or the face drawn next would move down with the
    // shadow.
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
    // For bounds of 100 by 24 the inner shape is 98 by 22, with the same corner radius as the
    // outer one.
    const QPainterPath inner = roundedRectPath(bounds.adjusted(1, 1, -1, -1), float(cornerRadius));
    // The theme's four blue gradients, each opaque: a disabled button gets
    // its own paler pair rather than a see-through copy of the enabled one.
    if (pressed) {
        shadowFill(painter, inner, 0.06f);
        fillPathWithGradient(painter, outer, NSGradientTandemoTheme::TDButtonBlueBorderHighlightedGradient(), kUp);
        fillPathWithGradient(painter, inner, NSGradientTandemoTheme::TDButtonBlueBackgroundHighlightedGradient(), kUp);
    } else {
        shadowFill(painter, inner, 0.1f);
        fillPathWithGradient(painter, outer, NSGradientTandemoTheme::TDButtonBlueBorderGradient(enabled), kDown);
        fillPathWithGradient(painter, inner, NSGradientTandemoTheme::TDButtonBlueBackgroundGradient(enabled), kDown);
    }
    painter.restore();
    // Comes after both fills, which would otherwise cover it.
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
        // The normal top colour, darkened, goes to the bottom edge and the bottom colour to the
        // top, so a press turns the gradient over as well as darkening it.
        fillUp(painter, inner, darkenBy(top, 0.1), darkenBy(bottom, 0.12));
    } else {
        // The unpressed shadow starts from a square-cornered shape inset by 2, and the inner face
        // below has a fixed radius of 3, so cornerRadius affects only the outer shape in this
        // state.
        QPainterPath square;
        square.addRect(bounds.adjusted(2, 2, -2, -2));
        shadowFill(painter, square, 0.1f);
        const QPainterPath inner = roundedRectPath(bounds.adjusted(1, 1, -1, -1), 3.0f);
        // Disabling darkens only the border; the inner face keeps its colours.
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
    // For bounds of 100 by 24 at the origin this is a strip 98 wide and 1 high at (1, 1), just
    // inside the border.
    QRectF line = bounds.adjusted(1, 1, -1, -1);
    line.setHeight(1);
    painter.fillRect(line, NSColorVTExtension::colorWithWhiteAlpha(1.0, 0.1));
}

qreal imageOpacity(bool enabled, bool pressed)
{
    if (!enabled)
        return 0.4;
    return pressed ? 0.9 : 1.0;
}

void drawButtonImage(QPainter &painter, QRectF rect, const QImage &image, int imagePosition, qreal opacity)
{
    if (rect.isEmpty())
        return;
    // The rectangle is passed by value, so the shift stays local. An image that ZVBlueButton
    // places at x 13 is drawn at 11, while its title geometry still counts from 13.
    if (imagePosition == 2)
        rect.moveLeft(rect.x() - 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    painter.drawImage(rect, image);
    painter.restore();
}

} // namespace ZVButtonStyle
