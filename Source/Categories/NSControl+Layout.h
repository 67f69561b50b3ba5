#pragma once
// Moving a control by an offset (width along x, height along y).

#include <QSizeF>
#include <QWidget>

namespace NSControlLayout {

void addOffset(QWidget *control, const QSizeF &offset);

} // namespace NSControlLayout
