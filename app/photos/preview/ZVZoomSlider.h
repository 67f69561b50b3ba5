#pragma once
// The preview's zoom slider: a self-drawn horizontal bar with a round knob, a
// minus sign at its left end and a plus sign at its right end. It keeps a
// value between a minimum and a maximum (the value itself is not clamped when
// set) and tells its delegate about knob drags and releases and about clicks
// on minus and plus; a press elsewhere never makes the value jump. A sign
// counts as clicked only when both press and release land in its area.
// Geometry (barRect and friends) is in the slider's bottom-left space, as the
// drawing rules state it. Main thread.

#include "photos/preview/ZVZoomSliderDelegate.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

class ZVZoomSlider : public QWidget
{
    Q_OBJECT
public:
    explicit ZVZoomSlider(QWidget *parent = nullptr);

    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double currentValue() const { return m_currentValue; }
    // Redraws only when the value changes.
    void setCurrentValue(double value);

    // Unretained: the owner outlives the slider.
    ZVZoomSliderDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZVZoomSliderDelegate *delegate) { m_delegate = delegate; }

    // Bottom-left rectangles in the slider's own space.
    QRectF barRect() const;
    QRectF dotRect() const;
    QRectF minusClickRect() const;
    QRectF plusClickRect() const;
    static QColor iconColor();

    bool mouseDownOnMinus() const { return m_mouseDownOnMinus; }
    bool mouseDownOnPlus() const { return m_mouseDownOnPlus; }
    bool mouseDownOnDot() const { return m_mouseDownOnDot; }
    double mouseDownOnDotPointX() const { return m_mouseDownOnDotPointX; }

    // Mouse handling at bottom-left points of the slider (the event handlers
    // convert and call these).
    void mouseDownAt(const QPointF &point);
    void mouseDraggedAt(const QPointF &point);
    void mouseUpAt(const QPointF &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF bottomLeft(const QPointF &widgetPoint) const;
    void drawMinus(QPainter &painter);
    void drawPlus(QPainter &painter);

    double m_minValue = 0;
    double m_maxValue = 1;
    double m_currentValue = 0;
    ZVZoomSliderDelegate *m_delegate = nullptr;
    bool m_mouseDownOnMinus = false;
    bool m_mouseDownOnPlus = false;
    bool m_mouseDownOnDot = false;
    double m_mouseDownOnDotPointX = 0;
};
