#pragma once
// Attributed text drawn into a rectangle with the fixed layout of
// NSStringDrawing: from the top, as many lines as fit, the last visible line
// truncated. The options argument is not used.

#include "Categories/ZVAttributedString.h"

#include <QPainter>
#include <QRectF>

namespace NSAttributedStringDrawing {

void zvDrawWithRectOptions(const ZVAttributedString &text, QPainter &painter, const QRectF &rect, int options);

} // namespace NSAttributedStringDrawing
