#include "Views/ZVTableviewTextFieldCell.h"

ZVTableviewTextFieldCell::ZVTableviewTextFieldCell(QObject *parent) : ZVVCenterTextFieldCell(parent) {}

ZVAttributedString ZVTableviewTextFieldCell::attributedStringValue() const
{
    ZVAttributedString value = ZVVCenterTextFieldCell::attributedStringValue();
    value.foreground = isHighlighted() ? QColor(Qt::white) : textColor();
    return value;
}

ZVTextFieldCell *ZVTableviewTextFieldCell::copy() const
{
    auto *cell = new ZVTableviewTextFieldCell;
    copyPaddingsTo(cell);
    return cell;
}
