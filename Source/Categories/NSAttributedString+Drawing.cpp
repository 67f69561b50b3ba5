/*
 * Lays the text out at the rectangle's width and draws it there; empty text returns before any
 * layout is made.
 */
#include "Categories/NSAttributedString+Drawing.h"

#include "Categories/ZVTextFrame.h"

namespace NSAttributedStringDrawing {

void zvDrawWithRectOptions(const ZVAttributedString &text, QPainter &painter, const QRectF &rect, int /*options*/)
{
    if (text.isEmpty())
        return;
    ZVTextFrame(text, rect.width()).drawInRect(painter, rect);
}

} // namespace NSAttributedStringDrawing
