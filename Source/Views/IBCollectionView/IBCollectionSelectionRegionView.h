#pragma once
// The rubber band drawn over a grid while the user drags out a selection. It
// lets mouse events through to the grid below it.

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <optional>

class IBCollectionSelectionRegionView : public QWidget
{
    Q_OBJECT
public:
    explicit IBCollectionSelectionRegionView(QWidget *parent = nullptr);

    // Stores the band (in this view's coordinates) and repaints.
    void drawFrameWithRect(const QRectF &rect);
    QRectF frameRect() const { return m_frameRect; }
    // Empty means the defaults: white at alpha 0.4 and black at alpha 0.13.
    std::optional<QColor> strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const std::optional<QColor> &color) { m_strokeColor = color; }
    std::optional<QColor> fillColor() const { return m_fillColor; }
    void setFillColor(const std::optional<QColor> &color) { m_fillColor = color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF m_frameRect;
    std::optional<QColor> m_strokeColor;
    std::optional<QColor> m_fillColor;
};
