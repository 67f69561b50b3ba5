#pragma once
// Draws the path bar: its background, the components, and a one-point line at
// its bottom edge.

class QPainter;
class QRectF;
class ZVPathView;

class ZVPathViewCell
{
public:
    void drawWithFrame(QPainter *painter, const QRectF &frame, ZVPathView *bar) const;
};
