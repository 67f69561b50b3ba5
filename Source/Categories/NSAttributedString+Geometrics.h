#pragma once
// How much room an attributed text needs at a given width: the sum of its
// lines' typographic heights (ascent + descent + leading), rounded up once,
// and the number of lines. The height argument does not limit the layout and
// the width reported is the width given. Alerts and guidance screens size
// their texts with these.

#include "Categories/ZVAttributedString.h"

#include <QSizeF>

namespace NSAttributedStringGeometrics {

QSizeF sizeForWidthHeightLine(const ZVAttributedString &text, float width, float height, qint32 *line);
float heightForWidthLine(const ZVAttributedString &text, float width, qint32 *line);
float heightForWidth(const ZVAttributedString &text, float width);
qint32 lineForWidth(const ZVAttributedString &text, float width);

} // namespace NSAttributedStringGeometrics
