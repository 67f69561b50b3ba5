#pragma once
// A round progress indicator: a grey disc with a white ring in which a blue
// sector grows clockwise from 12 o'clock in proportion to the value. The
// value is never stored above the maximum; nothing is drawn inside the disc
// while the value lies outside (0, maximum].

#include <QWidget>

class ZVPieProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit ZVPieProgressBar(QWidget *parent = nullptr);

    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double doubleValue() const { return m_doubleValue; }
    void setDoubleValue(double value);

    // The sector drawn for the current values, in bottom-left coordinates;
    // empty when none is drawn.
    QPainterPath sectorPath() const;

    void drawRect(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_maxValue = 0;
    double m_doubleValue = 0;
};
