#pragma once
// Moving the point a view turns and scales around without moving the view:
// the layer's position shifts by the difference the transform makes between
// the old and the new anchor. Views that draw turned or scaled keep a layer;
// a view without one ignores the call.

#include "Categories/ZVLayer.h"

#include <QWidget>
#include <optional>

namespace NSViewAnchorPoint {

// Gives the view a layer matching its frame (anchor at the centre).
void setWantsLayer(QWidget *view);
std::optional<ZVLayer> layer(const QWidget *view);
void setLayer(QWidget *view, const ZVLayer &layer);

void setAnchorPoint(ZVLayer &layer, const QPointF &anchor);
void setAnchorPoint(QWidget *view, const QPointF &anchor);

} // namespace NSViewAnchorPoint
