#pragma once
// A base view filled with one settable colour: its drawing runs the base
// view's drawing and then fills the area being drawn with the colour. With no
// colour set nothing is filled. Setting the colour does not redraw; an owner
// that changes the colour of a view on screen asks for the repaint itself.

#include "Views/ZVBaseView.h"

class ZVColorView : public ZVBaseView
{
    Q_OBJECT
public:
    explicit ZVColorView(QWidget *parent = nullptr);

    QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor &color) { m_bgColor = color; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    QColor m_bgColor;
};
