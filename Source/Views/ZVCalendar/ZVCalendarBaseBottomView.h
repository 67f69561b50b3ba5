#pragma once
// The bar at the bottom of the calendar panel that carries Cancel, Clear Up and
// OK: white with rounded bottom corners and a line along its top edge.

#include <QWidget>

class ZVCalendarBaseBottomView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCalendarBaseBottomView(QWidget *parent = nullptr);
    static QColor gridColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};
