#pragma once
// The row view of a date-group header row: a near-white band.

#include "views/QNTableRowView.h"

class QNRightCellHeaderRowView : public QNTableRowView
{
    Q_OBJECT
public:
    explicit QNRightCellHeaderRowView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
