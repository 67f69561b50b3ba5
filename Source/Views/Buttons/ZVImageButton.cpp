/*
 * Paints one of two images centred on a flat push button, choosing the alternate one while the
 * button is down or checked, and the ordinary one when no alternate is set.
 */
#include "Views/Buttons/ZVImageButton.h"

#include <QPainter>

ZVImageButton::ZVImageButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

void ZVImageButton::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ZVImageButton::setAlternateImage(const QImage &image)
{
    m_alternateImage = image;
    update();
}

QImage ZVImageButton::shownImage() const
{
    if ((isDown() || isChecked()) && !m_alternateImage.isNull())
        return m_alternateImage;
    return m_image;
}

void ZVImageButton::paintEvent(QPaintEvent *)
{
    const QImage image = shownImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = image.size();
    // Only shrinks: a 32 x 32 image in a 24 x 20 button becomes 20 x 20 at x = 2, while a smaller
    // one keeps its size.
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}
