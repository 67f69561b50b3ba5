#pragma once
// Small drawing helpers of the list views, the path bar and the calendar on top
// of the theme: the alternating row colours by row, named images as pixmaps,
// and a flat-coloured copy of an icon.

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>

namespace ZVListStyle {

// The background of a row band: the theme's alternating row colours.
QColor alternatingRowColor(int row);
// An image of the resources folder by name; null when absent (callers draw a plain shape).
QPixmap namedImage(const QString &name);
// A new image of the size, in the flat colour where the source is opaque and clear elsewhere.
QPixmap tintedImage(const QPixmap &source, const QColor &color, const QSizeF &size);

} // namespace ZVListStyle
