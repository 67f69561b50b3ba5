#pragma once
// The vertical scroll bar of the country list: only the knob is drawn, no
// track and no arrows, so the list's white shows through beside it.

#include <QScrollBar>

class ZVCountryScoller : public QScrollBar
{
    Q_OBJECT
public:
    explicit ZVCountryScoller(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
