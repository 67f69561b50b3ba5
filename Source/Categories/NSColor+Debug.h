#pragma once
// Outline colours for layout debugging: a random pick from a fixed table of
// named colours, so neighbouring debug outlines are told apart at a glance.

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

namespace NSColorDebug {

// The table: 101 (name, "#rrggbb") pairs, built once.
const QList<QPair<QString, QString>> &debugColors();
// colorWithHex of a uniformly drawn table value ("#f0eed7" is listed twice).
QColor randomDebugColor();

} // namespace NSColorDebug
