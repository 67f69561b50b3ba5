/*
 * Measures attributed text by laying it out in a ZVTextFrame of the given width. The height
 * functions go through sizeForWidthHeightLine; lineForWidth asks a frame directly.
 */
#include "Categories/NSAttributedString+Geometrics.h"

#include "Categories/ZVTextFrame.h"

#include <cmath>
#include <limits>

namespace NSAttributedStringGeometrics {

QSizeF sizeForWidthHeightLine(const ZVAttributedString &text, float width, float /*height*/, qint32 *line)
{
    // Set before the empty check so that the early return also leaves a count of 0; line may be
    // null.
    if (line)
        *line = 0;
    if (text.isEmpty())
        return QSizeF(0, 0);
    const ZVTextFrame frame(text, width);
    if (line)
        *line = frame.lineCount();
    // Rounding follows the sum: two lines of 14.4 give 28.8 and so 29, not 30.
    return QSizeF(width, std::ceil(frame.typographicHeight()));
}

float heightForWidthLine(const ZVAttributedString &text, float width, qint32 *line)
{
    return float(sizeForWidthHeightLine(text, width, std::numeric_limits<float>::max(), line).height());
}

float heightForWidth(const ZVAttributedString &text, float width)
{
    qint32 line = 0;
    return heightForWidthLine(text, width, &line);
}

qint32 lineForWidth(const ZVAttributedString &text, float width)
{
    if (text.isEmpty())
        return 0;
    return ZVTextFrame(text, width).lineCount();
}

} // namespace NSAttributedStringGeometrics
