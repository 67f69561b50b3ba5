#pragma once
// One provider icon of the login form's web-login row: the normal picture,
// the hover picture while the pointer is over it, and a click callback run
// on mouse-up (there is no pressed look).

#include <QImage>
#include <QWidget>
#include <functional>

class OAButton : public QWidget
{
    Q_OBJECT
public:
    explicit OAButton(QWidget *parent = nullptr);

    void setClickBlk(std::function<void()> block) { m_clickBlk = std::move(block); }
    QImage normalImage() const { return m_normalImage; }
    void setNormalImage(const QImage &image);
    QImage hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QImage &image);
    bool mouseIn() const { return m_mouseIn; }
    // The picture drawn now.
    QImage shownImage() const { return m_mouseIn ? m_hoverImage : m_normalImage; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_mouseIn = false;
    std::function<void()> m_clickBlk;
    QImage m_normalImage;
    QImage m_hoverImage;
};
