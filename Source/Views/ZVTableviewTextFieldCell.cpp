/*
 * Takes the base cell's text and replaces its foreground: white while highlighted, otherwise the
 * cell's own text colour. Copies are made without a parent.
 */
#include "Views/ZVTableviewTextFieldCell.h"

ZVTableviewTextFieldCell::ZVTableviewTextFieldCell(QObject *parent) : ZVVCenterTextFieldCell(parent) {}

ZVCellText ZVTableviewTextFieldCell::attributedStringValue() const
{
    ZVCellText value = ZVVCenterTextFieldCell::attributedStringValue();
    value.foreground = isHighlighted() ? QColor(Qt::white) : textColor();
    return value;
}

ZVTextFieldCell *ZVTableviewTextFieldCell::copy() const
{
    auto *cell = new ZVTableviewTextFieldCell;
    copyPaddingsTo(cell);
    return cell;
}
