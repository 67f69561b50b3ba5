/*
 * Keeps the last image and rectangle it was given and paints the one scaled into the other,
 * letting mouse events through to what lies beneath.
 */
#include "voice/QNWaveImageView.h"

#include <QPainter>

QNWaveImageView::QNWaveImageView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QNWaveImageView::drawImageFrame(const QImage &image, const QRectF &frame)
{
    m_image = image;
    m_totalFrame = frame;
    update();
}

void QNWaveImageView::paintEvent(QPaintEvent *)
{
    // Nothing is painted until both are set.
    if (m_image.isNull() || m_totalFrame.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_totalFrame, m_image);
}
