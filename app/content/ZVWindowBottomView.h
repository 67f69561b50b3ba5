#pragma once
// The bar along the bottom of a page: the sidebar's background colour with a
// 1-point line in the bottom-bar line colour across its top edge. Pages put
// their status text or buttons on it. Main thread.

#include <QWidget>

class ZVWindowBottomView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVWindowBottomView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
