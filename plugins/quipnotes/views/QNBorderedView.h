#pragma once
// The pressable, bordered base of the note cells' small controls (the
// attachment strip and the reminder chip): a 4-point rounded outline, white
// inside a collapsed bubble (60 % enabled, 40 % disabled, full while pressed)
// and faint black elsewhere (12 % enabled, 5 % disabled). A press and release
// inside `buttonRect` of an enabled view calls `buttonAction` once.

#include <QWidget>

class QNBorderedView : public QWidget
{
    Q_OBJECT
public:
    explicit QNBorderedView(QWidget *parent = nullptr);

    bool enable() const { return m_enable; }
    void setEnable(bool enable);
    bool mouseDownOnButton() const { return m_mouseDownOnButton; }
    bool mouseHover() const { return m_mouseHover; }
    bool mouseHoverOnButton() const { return m_mouseHoverOnButton; }
    virtual QRect buttonRect() const { return rect(); }
    virtual void buttonAction() {}
    // The outline's colour now.
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    virtual void drawBorder(QPainter &painter);

private:
    bool m_enable = true;
    bool m_mouseDownOnButton = false;
    bool m_mouseHover = false;
    bool m_mouseHoverOnButton = false;
};
