/*
 * Paints a translucent selection rectangle from the last one stored by drawFrameWithRect(), using
 * its own colours where none are set.
 */
#include "Views/IBCollectionView/IBCollectionSelectionRegionView.h"

#include <QPainter>

IBCollectionSelectionRegionView::IBCollectionSelectionRegionView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void IBCollectionSelectionRegionView::drawFrameWithRect(const QRectF &rect)
{
    m_frameRect = rect;
    update();
}

void IBCollectionSelectionRegionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor stroke(255, 255, 255);
    stroke.setAlphaF(0.4f);
    QColor fill(0, 0, 0);
    fill.setAlphaF(0.13f);
    painter.setPen(QPen(m_strokeColor.value_or(stroke), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_frameRect);
    // The fill comes after the outline and tints the part of it that it covers. The colour setters
    // do not repaint, so a new colour shows with the next paint.
    painter.fillRect(m_frameRect, m_fillColor.value_or(fill));
}
