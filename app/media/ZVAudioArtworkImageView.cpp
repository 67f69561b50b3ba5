/*
 * Paints one picture stretched over the whole widget and a two-stroke border on top of it;
 * setImage() stores the picture and schedules the repaint.
 */
#include "media/ZVAudioArtworkImageView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Views/ZVViewDrawing.h"

#include <QPainter>
#include <QPainterPath>

ZVAudioArtworkImageView::ZVAudioArtworkImageView(QWidget *parent) : QWidget(parent) {}

void ZVAudioArtworkImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ZVAudioArtworkImageView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A null image leaves the inside unpainted, but the border is still drawn.
    if (!m_image.isNull())
        painter.drawImage(QRectF(rect()), m_image);
    // The shadow of the border: a blurred dark line (radius 4, black at 0.4) under it.
    QPainterPath path;
    path.addRect(QRectF(rect()));
    ZVViewDrawing::strokeInside(painter, path, QColor(0, 0, 0, 102), 2.0);
    // Drawn last, so that it lies over the wider dark stroke.
    ZVViewDrawing::strokeInside(painter, path, NSColorTandemoTheme::TDAlbumArtworkBorderColor(), 1.0);
}
