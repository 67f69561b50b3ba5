#pragma once
// A drop shadow as the drawing code describes it: an offset (x to the right,
// y upward as in bottom-left geometry), a blur radius and a colour. A plain
// value; every copy is independent.

#include <QColor>
#include <QMetaType>
#include <QSizeF>

class ZVShadow
{
public:
    QSizeF shadowOffset;
    qreal shadowBlurRadius = 0;
    QColor shadowColor = QColor(0, 0, 0, 85); // black at a third, as a new shadow has

    bool operator==(const ZVShadow &) const = default;
};

Q_DECLARE_METATYPE(ZVShadow)
