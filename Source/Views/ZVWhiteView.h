#pragma once
// A plain view painted white: any colour set from outside is replaced by
// white at every drawing.

#include "Views/ZVColorView.h"

class ZVWhiteView : public ZVColorView
{
    Q_OBJECT
public:
    explicit ZVWhiteView(QWidget *parent = nullptr);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};
