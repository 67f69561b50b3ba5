#pragma once
// The common base of the library's drawn views. It adds one thing to a plain
// widget: a layout-debugging outline in a colour picked at random for the
// view on its first debug drawing and kept for the view's life. With the
// outline off the view draws nothing of its own.
//
// Subclasses draw in drawRect() and call the inherited drawRect() first;
// paintEvent() runs drawRect() with the area being repainted, in widget
// coordinates.

#include <QColor>
#include <QPainter>
#include <QWidget>

class ZVBaseView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVBaseView(QWidget *parent = nullptr);

    bool debugLayout() const { return m_debugLayout; }
    void setDebugLayout(bool on) { m_debugLayout = on; } // no redisplay of its own

    // The outline's colour; invalid until the first debug drawing.
    QColor debugBorderColor() const { return m_debugBorderColor; }

    virtual void drawRect(QPainter &painter, const QRectF &dirtyRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_debugLayout = false;
    QColor m_debugBorderColor;
};
