/*
 * Builds the theme's two-stop gradients and lays them over rectangles. The named functions choose
 * only the colours, from literal HSB or hex values or from the theme's colour functions, and
 * funnel them through startEnd. The result has no useful geometry until linearGradientInRectAngle
 * copies its stops onto a line computed for a rectangle and an angle; drawInRectAngle does that
 * and fills in one step. Nothing is cached or shared, so each call returns an independent
 * gradient.
 */
#include "Categories/NSGradient+TandemoTheme.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"

#include <QtMath>

namespace NSGradientTandemoTheme {

namespace {

// QColor wants the hue as a fraction of the circle, so degrees are divided by 360: 225 becomes
// 0.625. Saturation, brightness and alpha must already lie in 0 to 1, or Qt returns an invalid
// colour.
QColor hsb(qreal hueDegrees, qreal saturation, qreal brightness, qreal alpha)
{
    return QColor::fromHsvF(float(hueDegrees / 360.0), float(saturation), float(brightness), float(alpha));
}

// The end points stay at Qt's default, (0,0) to (1,1). Used directly as a brush, the gradient
// would run its whole course within one unit and pad the rest with the end colour, so draw it
// through drawInRectAngle.
QLinearGradient startEnd(const QColor &start, const QColor &end)
{
    QLinearGradient gradient;
    gradient.setColorAt(0.0, start);
    gradient.setColorAt(1.0, end);
    return gradient;
}

} // namespace

// The parameters come dark first but the stops run light first. Drawn at 270 degrees, which runs
// from top to bottom, the light colour is therefore at the top.
QLinearGradient darkColorLightColor(const QColor &dark, const QColor &light)
{
    return startEnd(light, dark);
}

// Both stops hold the same colour, so the row is a flat fill that callers can still draw like the
// other row gradients.
QLinearGradient TDTableRowBlueGradient()
{
    const QColor color = NSColorTandemoTheme::TDHighlightBlueBgColor();
    return startEnd(color, color);
}

QLinearGradient TDTableRowBlueNonkeyGradient()
{
    const QColor color = NSColorTandemoTheme::TDNonKeyHighlightBlueBgColor();
    return startEnd(color, color);
}

// Only the disabled look is derived from the theme's border colour. The enabled stops are
// literals, so changing TDBlueButtonBorderColor leaves the enabled border as it is.
QLinearGradient TDButtonBlueBorderGradient(bool enabled)
{
    if (enabled)
        return startEnd(hsb(225, 0.74, 0.93, 1), hsb(229, 0.83, 0.89, 1));
    const QColor border = NSColorTandemoTheme::TDBlueButtonBorderColor();
    return startEnd(NSColorVTExtension::saturateByDarkenBy(border, 0.38, -0.1),
                    NSColorVTExtension::saturateByDarkenBy(border, 0.385, -0.1));
}

// As with the border, the theme colours feed only the disabled branch, here with separate top and
// bottom colours for the first and last stop.
QLinearGradient TDButtonBlueBackgroundGradient(bool enabled)
{
    if (enabled)
        return startEnd(hsb(222, 0.56, 0.96, 1), hsb(224, 0.67, 0.94, 1));
    return startEnd(
        NSColorVTExtension::saturateByDarkenBy(NSColorTandemoTheme::TDBlueButtonTopColor(), 0.21, -0.09),
        NSColorVTExtension::saturateByDarkenBy(NSColorTandemoTheme::TDBlueButtonBottomColor(), 0.212, -0.09));
}

QLinearGradient TDAudioPlayerProgressBarGradient()
{
    return startEnd(NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("6f94e0"), 1),
                    NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("6287d9"), 1));
}

QLinearGradient TDAudioPlayerBackgroundGradient()
{
    return startEnd(NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("d9d9db"), 1),
                    NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("f5f5f5"), 1));
}

QLinearGradient TDButtonBlueBorderHighlightedGradient()
{
    return startEnd(hsb(229, 0.87, 0.87, 1), hsb(229, 0.82, 0.9, 1));
}

QLinearGradient TDButtonBlueBackgroundHighlightedGradient()
{
    return startEnd(hsb(225, 0.72, 0.93, 1), hsb(224, 0.66, 0.94, 1));
}

QLinearGradient QNTableRowBlueGradient()
{
    return darkColorLightColor(hsb(223, 0.56, 0.92, 1), hsb(222, 0.48, 0.94, 1));
}

QLinearGradient QNTableRowRedGradient()
{
    return darkColorLightColor(hsb(0, 0.6, 0.96, 1), hsb(0, 0.52, 0.97, 1));
}

QLinearGradient QNTableRowYellowGradient()
{
    return darkColorLightColor(hsb(26, 0.71, 0.99, 1), hsb(29, 0.62, 0.99, 1));
}

QLinearGradient QNTableRowGreenGradient()
{
    return darkColorLightColor(hsb(111, 0.65, 0.73, 1), hsb(110, 0.57, 0.79, 1));
}

QLinearGradient QNTableRowPurpleGradient()
{
    return darkColorLightColor(hsb(271, 0.52, 0.85, 1), hsb(272, 0.44, 0.88, 1));
}

// Selection keeps nearly the same hue and lowers the brightness: 0.82 to 0.78 here against 0.94 to
// 0.92 for the unselected blue row.
QLinearGradient QNSelectedTableRowBlueGradient()
{
    return darkColorLightColor(hsb(223, 0.59, 0.78, 1), hsb(221, 0.5, 0.82, 1));
}

// Hue 359 is one degree from the 0 of the unselected red row, as hue is circular; it is not the
// far end of a range.
QLinearGradient QNSelectedTableRowRedGradient()
{
    return darkColorLightColor(hsb(359, 0.65, 0.82, 1), hsb(359, 0.57, 0.86, 1));
}

QLinearGradient QNSelectedTableRowYellowGradient()
{
    return darkColorLightColor(hsb(26, 0.7, 0.85, 1), hsb(29, 0.62, 0.88, 1));
}

QLinearGradient QNSelectedTableRowGreenGradient()
{
    return darkColorLightColor(hsb(112, 0.67, 0.62, 1), hsb(111, 0.59, 0.69, 1));
}

QLinearGradient QNSelectedTableRowPurpleGradient()
{
    return darkColorLightColor(hsb(270, 0.57, 0.72, 1), hsb(272, 0.48, 0.78, 1));
}

// The board variant is more saturated and darker than the row's own blue, 0.62 to 0.71 saturation
// against 0.48 to 0.56, so it stands out against that fill.
QLinearGradient QNTableRowBoardBlueGradient()
{
    return darkColorLightColor(hsb(226, 0.71, 0.87, 1), hsb(224, 0.62, 0.9, 1));
}

QLinearGradient QNTableRowBoardRedGradient()
{
    return darkColorLightColor(hsb(0, 0.74, 0.94, 1), hsb(0, 0.66, 0.96, 1));
}

QLinearGradient QNTableRowBoardYellowGradient()
{
    return darkColorLightColor(hsb(21, 0.83, 0.99, 1), hsb(24, 0.76, 0.99, 1));
}

QLinearGradient QNTableRowBoardGreenGradient()
{
    return darkColorLightColor(hsb(113, 0.78, 0.62, 1), hsb(112, 0.7, 0.69, 1));
}

QLinearGradient QNTableRowBoardPurpleGradient()
{
    return darkColorLightColor(hsb(268, 0.67, 0.77, 1), hsb(269, 0.58, 0.82, 1));
}

QLinearGradient QNSelectedTableRowBoardBlueGradient()
{
    return darkColorLightColor(hsb(226, 0.72, 0.67, 1), hsb(224, 0.64, 0.74, 1));
}

QLinearGradient QNSelectedTableRowBoardRedGradient()
{
    return darkColorLightColor(hsb(359, 0.78, 0.73, 1), hsb(359, 0.71, 0.78, 1));
}

QLinearGradient QNSelectedTableRowBoardYellowGradient()
{
    return darkColorLightColor(hsb(22, 0.82, 0.77, 1), hsb(24, 0.75, 0.82, 1));
}

QLinearGradient QNSelectedTableRowBoardGreenGradient()
{
    return darkColorLightColor(hsb(114, 0.72, 0.68, 1), hsb(113, 0.79, 0.6, 1));
}

QLinearGradient QNSelectedTableRowBoardPurpleGradient()
{
    return darkColorLightColor(hsb(267, 0.7, 0.6, 1), hsb(268, 0.62, 0.67, 1));
}

QLinearGradient HUDBgGradient()
{
    return darkColorLightColor(hsb(45, 0.13, 1, 1), hsb(43, 0.18, 1, 1));
}

QLinearGradient HUDBorderGradient()
{
    return darkColorLightColor(hsb(26, 0.34, 0.78, 1), hsb(26, 0.35, 0.74, 1));
}

QLinearGradient linearGradientInRectAngle(const QGradient &gradient, const QRectF &rect, qreal angle)
{
    const qreal radians = qDegreesToRadians(angle);
    // Screen y grows downward, so a counter-clockwise angle turns toward −y.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // Half the rectangle's extent along the direction, found by projecting both sides onto it. The
    // absolute values make it hold in every quadrant. For 100 × 40, an angle of 270 gives 20, so
    // the line runs from top edge to bottom edge; 45 gives about 49.5, which reaches the corners.
    const qreal half = (std::abs(direction.x()) * rect.width() + std::abs(direction.y()) * rect.height()) / 2.0;
    const QPointF centre = rect.center();
    QLinearGradient linear(centre - direction * half, centre + direction * half);
    // Only the stops are taken over. The source's own end points, spread and coordinate mode are
    // dropped, which is why any kind of QGradient can be passed.
    linear.setStops(gradient.stops());
    return linear;
}

// The rectangle and the gradient line share the painter's logical coordinates, so a caller drawing
// into an offscreen layer must pass the rectangle in that layer's frame.
void drawInRectAngle(QPainter &painter, const QGradient &gradient, const QRectF &rect, qreal angle)
{
    painter.fillRect(rect, QBrush(linearGradientInRectAngle(gradient, rect, angle)));
}

} // namespace NSGradientTandemoTheme
