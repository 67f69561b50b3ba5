#pragma once
// Pieces the account and password inputs share: the three border sets, the
// left icon area, the error badge and the opacity rule.

#include "Views/ZVOneLineInputField.h"

#include <QLineEdit>

namespace ZVLoginInputSupport {

void loadBorders(ZVOneLineInputField &input);
void styleInnerField(QLineEdit &field);
// The size of the left area's background picture (a stand-in size when the picture is missing).
QSizeF leftBackgroundSize();
QRectF leftButtonRect(const QImage &leftIcon, const QRectF &bounds);
QRectF leftButtonIconRect(const QImage &leftIcon, const QRectF &bounds);
// The badge before any subclass adjustment.
QRectF baseErrorRect(const ZVOneLineInputField &input);
// 1.0 with text, while editing or while hovered; 0.6 otherwise.
qreal opacityFor(const QLineEdit &field, bool hovered);
void drawLeftArea(QPainter &painter, const QImage &leftIcon, const QRectF &leftRect, const QRectF &iconRect,
                  qreal height);
// The border of the state and, in the error state, the badge with its message.
void drawState(QPainter &painter, const ZVOneLineInputField &input, ZVOneLineInputField::VisualState state,
               const QRectF &errorRect);
// A bottom-left rectangle of a widget of the given height as a widget rectangle.
QRectF toWidget(const QRectF &rect, qreal height);

} // namespace ZVLoginInputSupport
