#pragma once
// The borderless "Connect to This Phone" button of a phone's bubble: its
// title followed by its image, centred as one group 5 points apart. While it
// is pressed, title and image turn white and the bubble window that holds it
// shows its highlighted look; leaving the button ends the press look, and
// coming back during the same press does not bring it back. Main thread.

#include <QAbstractButton>
#include <QImage>

class ZVIntroBubbleButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZVIntroBubbleButton(QWidget *parent = nullptr);

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    QImage image() const { return m_image; }
    // A template image: drawn in the title's colour.
    void setImage(const QImage &image);
    // Whether the white press look is shown now.
    bool showsPressLook() const { return m_pressLook; }

    QSizeF titleSize() const;
    QSizeF imageSize() const;
    // Width = title width + 5 + image width + 6; height and origin unchanged.
    void sizeToFit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setBubbleHighlight(bool on);
    void setPressLook(bool on);

    QColor m_titleColor = Qt::black;
    QImage m_image;
    bool m_mouseDown = false;
    bool m_pressLook = false;
};
