/*
 * Paints the captcha picture over the whole button, falling back to the plain button look while
 * there is no picture, and lays a shade and a refresh icon on it during hover. setMouseIn changes
 * the flag and the icon together and asks for the repaint.
 */
#include "cloud/login/ZVCaptchaButton.h"

#include "Categories/NSImage+FinderImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

ZVCaptchaButton::ZVCaptchaButton(const QRect &frame, QWidget *parent) : ZVButton(parent)
{
    setGeometry(frame);
    m_captchIV = new QLabel(this);
    m_captchIV->setScaledContents(true);
    m_captchIV->setPixmap(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("Login_Captcha_Refresh"))));
    m_captchIV->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Bottom-left placement from the creation size; later resizes keep it.
    const qreal x = (frame.width() - 18) / 2.0 + 12;
    const qreal y = (frame.height() - 18) / 2.0 + 4;
    // Converts to Qt's top-left origin: for an 82 x 30 frame x is 32 + 12 = 44 and y is 6 + 4 =
    // 10, so the icon's top is 30 - 10 - 18 = 2.
    m_captchIV->setGeometry(int(x), int(frame.height() - y - 18), 18, 18);
    m_captchIV->hide();
    setAttribute(Qt::WA_Hover);
}

void ZVCaptchaButton::setMouseIn(bool in)
{
    m_mouseIn = in;
    m_captchIV->setVisible(in);
    update();
}

void ZVCaptchaButton::enterEvent(QEnterEvent *event)
{
    ZVButton::enterEvent(event);
    setMouseIn(true);
}

void ZVCaptchaButton::leaveEvent(QEvent *event)
{
    ZVButton::leaveEvent(event);
    setMouseIn(false);
}

void ZVCaptchaButton::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!image().isNull())
        painter.drawImage(QRectF(rect()), image());
    else
        ZVButton::paintEvent(event);
    // The shade lies over the picture but under the icon, as Qt paints child widgets after their
    // parent.
    if (m_mouseIn) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 3.6, 3.6);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, QColor(0, 0, 0, int(0.5 * 255)));
    }
}
