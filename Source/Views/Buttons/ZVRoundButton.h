#pragma once
// A circular icon button with a light gradient body and a thin outline; the
// image is centred at its own size and the title is never drawn. Clicks
// reach the owner through clicked(). It never takes keyboard focus.

#include <QImage>
#include <QPushButton>

class ZVRoundButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVRoundButton(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // Whether a press is under way.
    bool isMouseDown() const { return m_mouseDown; }
    // The gradient of the body in the current state: top and bottom colours.
    QPair<QColor, QColor> bodyColors() const;
    QRectF imageRect() const;

    void drawRect(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_mouseDown = false;
    QImage m_image;
};
