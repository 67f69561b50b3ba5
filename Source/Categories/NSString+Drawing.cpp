/*
 * Draws plain text by pairing it with its attributes as a ZVAttributedString and handing it to the
 * attributed-text drawing function.
 */
#include "Categories/NSString+Drawing.h"

#include "Categories/NSAttributedString+Drawing.h"

namespace NSStringDrawing {

void zvDrawWithRectOptionsAttributes(const QString &text, QPainter &painter, const QRectF &rect, int options,
                                     const QVariantMap &attributes)
{
    NSAttributedStringDrawing::zvDrawWithRectOptions(ZVAttributedString(text, attributes), painter, rect, options);
}

} // namespace NSStringDrawing
