/*
 * Draws one of two arrow pictures, chosen at each paint from the side flag, and sends the target
 * action from the press handler, while the release handler merely resets the pressed flag.
 */
#include "photos/preview/ZVPhotoPreviewSlideButton.h"

#include "Categories/NSImage+FinderImage.h"

#include <QMouseEvent>
#include <QPainter>

ZVPhotoPreviewSlideButton::ZVPhotoPreviewSlideButton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ZVPhotoPreviewSlideButton::setArrowLeft(bool left)
{
    m_arrowLeft = left;
    update();
}

QString ZVPhotoPreviewSlideButton::imageNameForArrowLeft(bool left)
{
    return left ? QStringLiteral("Tandemo_照片_相册预览_左切换icon_normal_")
                : QStringLiteral("Tandemo_照片_相册预览_右切换icon_normal_");
}

void ZVPhotoPreviewSlideButton::paintEvent(QPaintEvent *)
{
    const QImage image = NSImageFinderImage::imageNamed(imageNameForArrowLeft(m_arrowLeft));
    // A picture that can't be loaded leaves the button unpainted, yet it still takes presses.
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), image);
}

void ZVPhotoPreviewSlideButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_mouseDown = true;
    update();
    // Sent after the flag is set, so a receiver that asks isMouseDown() during the call gets true.
    m_targetAction.sendFrom(this);
}

void ZVPhotoPreviewSlideButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    m_mouseDown = false;
    update();
}
