/*
 * Serves theme colours and images to drawing code, converting between QPixmap and the QImage the
 * helpers use.
 */
#include "Views/ZVListStyle.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"

namespace ZVListStyle {

QColor alternatingRowColor(int row)
{
    const QList<QColor> colors = NSColorTandemoTheme::controlAlternatingRowBackgroundColors();
    // Rows cycle through the colours: with two, row 3 takes index 1. The empty check also prevents
    // a modulo by zero. The row must not be negative.
    return colors.isEmpty() ? QColor(Qt::white) : colors.at(row % colors.size());
}

QPixmap namedImage(const QString &name)
{
    return QPixmap::fromImage(NSImageFinderImage::imageNamed(name));
}

QPixmap tintedImage(const QPixmap &source, const QColor &color, const QSizeF &size)
{
    return QPixmap::fromImage(NSImageDrawing::tintedImageWithColorWithSize(source.toImage(), color, size));
}

} // namespace ZVListStyle
