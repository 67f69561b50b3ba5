/*
 * Draws a picture centred in its bounds, darkens it while pressed and strokes a rounded border on
 * top. The setters and mouse handlers only change state and ask for a repaint; drawRect reads that
 * state.
 */
#include "cloud/ZVAvatarView.h"

#include "Categories/NSImage+FinderImage.h"

#include <QMouseEvent>
#include <QPainterPath>

ZVAvatarView::ZVAvatarView(QWidget *parent) : ZVBaseView(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ZVAvatarView::setImage(const QImage &image)
{
    m_image = image;
    // The name goes with the picture it described, so imageName() is empty for a picture given
    // directly.
    m_imageName.clear();
    update();
}

void ZVAvatarView::setImageNamed(const QString &name)
{
    m_image = NSImageFinderImage::imageNamed(name);
    m_imageName = name;
    update();
}

void ZVAvatarView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    ZVBaseView::drawRect(painter, dirtyRect);
    const QRectF bounds = rect();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // Scaled down to fit, kept in proportion and centred, as an image view does.
        QSizeF size = m_image.size();
        // In a 64x64 view a 200x100 picture becomes 64x32, while a 40x40 one keeps its size.
        if (size.width() > bounds.width() || size.height() > bounds.height())
            size.scale(bounds.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(bounds.center());
        painter.drawImage(target, m_image);
    }
    if (m_down)
        painter.fillRect(bounds, QColor(0, 0, 0, 128));
    // The layer's border is drawn over the content, inside the bounds.
    const qreal inset = kBorderWidth / 2;
    painter.setPen(QPen(kBorderColor, kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path: moved in by 1, the 2-point line stays inside the bounds,
    // and radius 31 gives its outer edge 32.
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                            kCornerRadius - inset);
}

void ZVAvatarView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        ZVBaseView::mousePressEvent(event);
        return;
    }
    // Set before the callback runs, so down() is already true inside it.
    m_down = true;
    update();
    if (m_avatarClickBlk)
        m_avatarClickBlk();
}

void ZVAvatarView::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    m_down = false;
    update();
}
