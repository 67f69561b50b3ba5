#pragma once
// The geometry a turned or scaled view draws with: its bounds size, the
// anchor point (in unit coordinates of the bounds; rotations and scalings
// turn around it), the position of that anchor in the parent, and the
// transform. A plain value.

#include <QMetaType>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

class ZVLayer
{
public:
    QSizeF boundsSize;
    QPointF anchorPoint = QPointF(0.5, 0.5);
    QPointF position;
    QTransform transform;

    bool operator==(const ZVLayer &) const = default;
};

Q_DECLARE_METATYPE(ZVLayer)
