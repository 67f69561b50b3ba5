#pragma once
// The named gradients of the theme. A gradient here carries only its colour
// stops; where it runs is chosen when it is drawn, by an angle over a
// rectangle (linearGradientInRectAngle / drawInRectAngle), as the buttons,
// table rows and overlays need different directions.

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRectF>

namespace NSGradientTandemoTheme {

// A list gradient: the light colour at location 0, the dark one at 1.
QLinearGradient darkColorLightColor(const QColor &dark, const QColor &light);

QLinearGradient TDTableRowBlueGradient();
QLinearGradient TDTableRowBlueNonkeyGradient();
QLinearGradient TDAudioPlayerProgressBarGradient();
QLinearGradient TDAudioPlayerBackgroundGradient();
QLinearGradient TDButtonBlueBorderHighlightedGradient();
QLinearGradient TDButtonBlueBackgroundHighlightedGradient();
// Paler colours when the button is disabled.
QLinearGradient TDButtonBlueBorderGradient(bool enabled);
QLinearGradient TDButtonBlueBackgroundGradient(bool enabled);
QLinearGradient QNTableRowBlueGradient();
QLinearGradient QNTableRowRedGradient();
QLinearGradient QNTableRowYellowGradient();
QLinearGradient QNTableRowGreenGradient();
QLinearGradient QNTableRowPurpleGradient();
QLinearGradient QNSelectedTableRowBlueGradient();
QLinearGradient QNSelectedTableRowRedGradient();
QLinearGradient QNSelectedTableRowYellowGradient();
QLinearGradient QNSelectedTableRowGreenGradient();
QLinearGradient QNSelectedTableRowPurpleGradient();
QLinearGradient QNTableRowBoardBlueGradient();
QLinearGradient QNTableRowBoardRedGradient();
QLinearGradient QNTableRowBoardYellowGradient();
QLinearGradient QNTableRowBoardGreenGradient();
QLinearGradient QNTableRowBoardPurpleGradient();
QLinearGradient QNSelectedTableRowBoardBlueGradient();
QLinearGradient QNSelectedTableRowBoardRedGradient();
QLinearGradient QNSelectedTableRowBoardYellowGradient();
QLinearGradient QNSelectedTableRowBoardGreenGradient();
QLinearGradient QNSelectedTableRowBoardPurpleGradient();
QLinearGradient HUDBgGradient();
QLinearGradient HUDBorderGradient();

// The gradient's stops laid over the rectangle at an angle in degrees,
// counter-clockwise from the +x axis as seen on screen (0: left to right,
// 90: bottom to top). The end points are chosen so the whole rectangle is
// covered, the first stop at one extreme corner and the last at the other.
QLinearGradient linearGradientInRectAngle(const QGradient &gradient, const QRectF &rect, qreal angle);
void drawInRectAngle(QPainter &painter, const QGradient &gradient, const QRectF &rect, qreal angle);

} // namespace NSGradientTandemoTheme
