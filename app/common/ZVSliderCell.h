#pragma once
// A slider whose knob is drawn as a round two-tone button over the standard
// one: a white disc, and inside it a dark disc that turns black while the knob
// is being dragged.

#include <QSlider>

class ZVSliderCell : public QSlider
{
    Q_OBJECT
public:
    explicit ZVSliderCell(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    // The knob's rectangle in widget coordinates.
    QRect knobRect() const;
    // Draws the two discs over the standard knob in the given rectangle.
    void drawKnob(QPainter &painter, const QRectF &knobRect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
