#pragma once
// One part of a view's frame at a time, as pages lay their views out. The
// frame is the widget's geometry in its parent; top is y + height and right
// is x + width in whatever way the parent's y runs. Every setter changes the
// geometry exactly once, so layouts and repaints follow as for any move.

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace NSViewVTExtension {

qreal x(const QWidget *view);
qreal y(const QWidget *view);
qreal width(const QWidget *view);
qreal height(const QWidget *view);
qreal top(const QWidget *view);
qreal right(const QWidget *view);
QPointF origin(const QWidget *view);
QSizeF size(const QWidget *view);
void setX(QWidget *view, qreal x);
void setY(QWidget *view, qreal y);
void setWidth(QWidget *view, qreal width);
void setHeight(QWidget *view, qreal height);
void setOrigin(QWidget *view, const QPointF &origin);
void setSize(QWidget *view, const QSizeF &size);

// The desktop has no translucent behind-window material to blend with, so
// these answer none and callers keep their own background.
QWidget *tryInsertVibrancyViewBlendingModeBehindWindow(QWidget *view);
QWidget *tryInsertVibrancyViewBlendingModeWithinWindow(QWidget *view);

// The view rendered at its size, also while hidden; its visibility is unchanged.
QImage imageRepresentation(QWidget *view);

} // namespace NSViewVTExtension
