/*
 * Paints one of two images in the middle of the button, choosing by the pressed state that
 * QAbstractButton keeps.
 */
#include "media/ZVPlayButton.h"

#include <QPainter>

ZVPlayButton::ZVPlayButton(const QRectF &frame, const QImage &normal, const QImage &highlight, QWidget *parent)
    : QAbstractButton(parent), m_normal(normal), m_highlight(highlight)
{
    setGeometry(frame.toRect());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void ZVPlayButton::setImages(const QImage &normal, const QImage &highlight)
{
    m_normal = normal;
    m_highlight = highlight;
    update();
}

QSize ZVPlayButton::sizeHint() const
{
    return size();
}

void ZVPlayButton::paintEvent(QPaintEvent *event)
{
    (void)event;
    const QImage image = shownImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image at its own size, centred in the button.
    QSizeF size = image.deviceIndependentSize();
    // An image that fits isn't enlarged; a larger one shrinks with its proportions kept. In a 25
    // by 14 button, 50 by 14 becomes 25 by 7, drawn 3.5 down.
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2.0, (height() - size.height()) / 2.0, size.width(), size.height());
    painter.drawImage(target, image);
}
