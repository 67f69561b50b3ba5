#pragma once
// The data cell of every column the list tables and outlines add: a centred
// text cell whose text turns white while its row is selected.

#include "Views/ZVVCenterTextFieldCell.h"

class ZVTableviewTextFieldCell : public ZVVCenterTextFieldCell
{
    Q_OBJECT
public:
    explicit ZVTableviewTextFieldCell(QObject *parent = nullptr);

    ZVCellText attributedStringValue() const override;
    ZVTextFieldCell *copy() const override;
};
