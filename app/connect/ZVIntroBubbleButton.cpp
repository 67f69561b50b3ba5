/*
 * Paints a title and a tinted image as one group and keeps a press look of its own beside
 * QAbstractButton's state. The mouse handlers track the press in m_mouseDown, switch the look and
 * pass it on to the enclosing bubble window, while the base class handles the clicking. Painting
 * picks its colour from the stored look, so a change to it has to end in update().
 */
#include "connect/ZVIntroBubbleButton.h"

#include "Utils/ZVLogger.h"
#include "connect/ZVIntroBubbleWindow.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ZVIntroBubbleButton::ZVIntroBubbleButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ZVIntroBubbleButton::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void ZVIntroBubbleButton::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QSizeF ZVIntroBubbleButton::titleSize() const
{
    const QFontMetricsF metrics(font());
    return QSizeF(metrics.horizontalAdvance(text()), metrics.height());
}

QSizeF ZVIntroBubbleButton::imageSize() const
{
    // Pixels to points: an image 32 pixels wide with ratio 2 counts as 16.
    return m_image.isNull() ? QSizeF() : QSizeF(m_image.size()) / m_image.devicePixelRatio();
}

void ZVIntroBubbleButton::sizeToFit()
{
    // A title 100.3 wide and an image 16 wide give 127.3, rounded up to 128 so that nothing is
    // cut.
    resize(int(std::ceil(titleSize().width() + 5 + imageSize().width() + 6)), height());
}

void ZVIntroBubbleButton::paintEvent(QPaintEvent *)
{
    // Only a title with an image is drawn; never a bezel.
    if (text().isEmpty() || m_image.isNull())
        return;
    QPainter painter(this);
    const QSizeF title = titleSize();
    const QSizeF picture = imageSize();
    const double W = width();
    const double H = height();
    // With width 128, title 100.3 and image 16, 6.7 is left over, cut to 6 and halved, so x is 3.
    const double x = double(qint64(W - (title.width() + 5 + picture.width()))) * 0.5;
    const QColor colour = m_pressLook ? QColor(Qt::white) : m_titleColor;
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(QRectF(x, double(qint64((H - title.height()) * 0.5)), title.width() + 1, title.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    // The template image takes the title's colour.
    QImage tinted = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // SourceIn keeps the image's alpha and replaces its colour. The inner block ends this
        // painter before the image is drawn; m_image itself stays as it was.
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
    }
    painter.drawImage(QRectF(double(qint64(title.width() + x + 5)), double(qint64((H - picture.height()) * 0.5)),
                             picture.width(), picture.height()),
                      tinted);
}

void ZVIntroBubbleButton::setBubbleHighlight(bool on)
{
    // Null when the button sits in another kind of window, and then nothing is highlighted.
    if (auto *bubble = qobject_cast<ZVIntroBubbleWindow *>(window()))
        bubble->setHighlight(on);
}

void ZVIntroBubbleButton::setPressLook(bool on)
{
    m_pressLook = on;
    update();
}

void ZVIntroBubbleButton::mousePressEvent(QMouseEvent *event)
{
    m_mouseDown = true;
    ZVLogger::debug(QStringLiteral("bubble button mouse down"));
    setBubbleHighlight(true);
    setPressLook(true);
    QAbstractButton::mousePressEvent(event);
}

void ZVIntroBubbleButton::enterEvent(QEnterEvent *event)
{
    ZVLogger::debug(QStringLiteral("bubble button mouse entered"));
    if (m_mouseDown) {
        setBubbleHighlight(true);
        setPressLook(true);
    }
    QAbstractButton::enterEvent(event);
}

void ZVIntroBubbleButton::leaveEvent(QEvent *event)
{
    ZVLogger::debug(QStringLiteral("bubble button mouse exited"));
    setBubbleHighlight(false);
    setPressLook(false);
    // Cleared so that enterEvent does not restore the look.
    m_mouseDown = false;
    QAbstractButton::leaveEvent(event);
}

void ZVIntroBubbleButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class emits clicked() in here, so handlers run with the press look still on, and
    // the button has to outlive them for the lines below.
    QAbstractButton::mouseReleaseEvent(event);
    setBubbleHighlight(false);
    setPressLook(false);
    m_mouseDown = false;
    ZVLogger::debug(QStringLiteral("bubble button mouse up"));
}
