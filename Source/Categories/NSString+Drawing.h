#pragma once
// Text drawn into a rectangle with one fixed layout: wrapped from the top of
// the rectangle, as many lines as fit, the last visible line truncated with an
// ellipsis. Text fields, the toast, popover cells and note views draw through
// it. The options argument is accepted for callers' sake and not used.

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QVariantMap>

namespace NSStringDrawing {

// The option set always used: line-fragment origin | font leading | truncate last line.
constexpr int kZVDrawingOptions = 35;

void zvDrawWithRectOptionsAttributes(const QString &text, QPainter &painter, const QRectF &rect, int options,
                                     const QVariantMap &attributes);

} // namespace NSStringDrawing
