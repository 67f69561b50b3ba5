#pragma once
// A plain view whose background is a settable colour, a settable drawing
// function, or both: the colour fills the whole view first, then the function
// draws with the area being repainted and the view's bounds (both in widget
// coordinates). With neither the view is transparent. Setters do not redraw.
// The function is dropped first when the view goes, so whatever it holds is
// released while the view is still whole.

#include <QColor>
#include <QPainter>
#include <QWidget>
#include <functional>

class ZVCustomDrawBGView : public QWidget
{
    Q_OBJECT
public:
    using DrawBackgroundBlock = std::function<void(QPainter &painter, const QRectF &dirtyRect, const QRectF &bounds)>;

    explicit ZVCustomDrawBGView(QWidget *parent = nullptr);
    ~ZVCustomDrawBGView() override;

    DrawBackgroundBlock drawBackgroundBlock() const { return m_block; }
    void setDrawBackgroundBlock(DrawBackgroundBlock block) { m_block = std::move(block); }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    virtual void drawRect(QPainter &painter, const QRectF &dirtyRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DrawBackgroundBlock m_block;
    QColor m_backgroundColor;
};
