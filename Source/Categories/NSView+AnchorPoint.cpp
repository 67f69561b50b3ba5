/*
 * Keeps a ZVLayer value in a dynamic property of the widget, so reading gives a copy and a change
 * counts only once setLayer writes it back. Moving the anchor also corrects the position, so that
 * the drawn content stays where it is.
 */
#include "Categories/NSView+AnchorPoint.h"

namespace NSViewAnchorPoint {

namespace {
constexpr const char *kLayerProperty = "ZVLayer";
} // namespace

void setWantsLayer(QWidget *view)
{
    // An existing layer is kept, so a second call does not reset its anchor or transform.
    if (!view || layer(view))
        return;
    ZVLayer created;
    const QRectF frame = view->geometry();
    created.boundsSize = frame.size();
    created.position = frame.center();
    setLayer(view, created);
}

std::optional<ZVLayer> layer(const QWidget *view)
{
    if (!view)
        return std::nullopt;
    const QVariant stored = view->property(kLayerProperty);
    // A view that never got a layer yields an invalid variant, which fails this test too.
    if (stored.metaType() != QMetaType::fromType<ZVLayer>())
        return std::nullopt;
    return stored.value<ZVLayer>();
}

void setLayer(QWidget *view, const ZVLayer &value)
{
    if (view)
        view->setProperty(kLayerProperty, QVariant::fromValue(value));
}

void setAnchorPoint(ZVLayer &layer, const QPointF &anchor)
{
    const qreal w = layer.boundsSize.width();
    const qreal h = layer.boundsSize.height();
    // With bounds 100 x 40, no transform and the anchor going from (0.5, 0.5) to (0, 0), the old
    // point is (50, 20) and the new one (0, 0), so position moves by (-50, -20).
    const QPointF newPoint = layer.transform.map(QPointF(w * anchor.x(), h * anchor.y()));
    const QPointF oldPoint = layer.transform.map(QPointF(w * layer.anchorPoint.x(), h * layer.anchorPoint.y()));
    layer.position = layer.position - oldPoint + newPoint;
    layer.anchorPoint = anchor;
}

void setAnchorPoint(QWidget *view, const QPointF &anchor)
{
    std::optional<ZVLayer> current = layer(view);
    if (!current)
        return;
    setAnchorPoint(*current, anchor);
    setLayer(view, *current);
}

} // namespace NSViewAnchorPoint
