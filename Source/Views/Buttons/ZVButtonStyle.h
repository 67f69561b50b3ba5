#pragma once
// Drawing shared by the self-drawn push buttons: the blue (primary) and red
// faces, the light line under the top border and the drop shadow under the
// face. Coordinates are widget coordinates (y grows downward).

#include "Categories/ZVShadow.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace ZVButtonStyle {

// Shadow under a button face: blur 1.2, black at the alpha, 1.1 below.
ZVShadow buttonShadow(float alpha);
// Fills the path black under the shadow; the face drawn afterwards covers
// the fill so only the shadow below it stays visible.
void shadowFill(QPainter &painter, const QPainterPath &path, float alpha);
void drawBlueBackground(QPainter &painter, const QRectF &bounds, qreal cornerRadius, bool pressed, bool enabled);
void drawRedBackground(QPainter &painter, const QRectF &bounds, qreal cornerRadius, bool pressed, bool enabled);
// The 1-point line in white at alpha 0.1 just under the top border.
void drawTopHighlightLine(QPainter &painter, const QRectF &bounds);
// The opacity of a button's image: 0.4 disabled, 0.9 pressed, else 1.
qreal imageOpacity(bool enabled, bool pressed);
// Draws a button's image into its rectangle, unsmoothed edges but a smooth
// scale, 2 points further left when it stands left of the title (image
// position 2); nothing for an empty rectangle.
void drawButtonImage(QPainter &painter, QRectF rect, const QImage &image, int imagePosition, qreal opacity);

} // namespace ZVButtonStyle
