#pragma once
// The button that shows the captcha picture of the login form. While the
// pointer is over it, the picture is darkened inside a rounded inset and a
// refresh icon appears, offering a new picture on click. The icon is placed
// once, from the size the button is made with.

#include "Views/Buttons/ZVButton.h"

#include <QLabel>
#include <QPointer>

class ZVCaptchaButton : public ZVButton
{
    Q_OBJECT
public:
    explicit ZVCaptchaButton(const QRect &frame, QWidget *parent = nullptr);

    bool mouseIn() const { return m_mouseIn; }
    QLabel *captchIV() const { return m_captchIV; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setMouseIn(bool in);

    bool m_mouseIn = false;
    QPointer<QLabel> m_captchIV;
};
