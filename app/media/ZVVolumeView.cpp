/*
 * Draws a horizontal volume bar between two speaker images and turns presses and drags into values
 * from 0 to 100. Mouse positions are flipped to bottom-left coordinates, then pass through
 * pressAt() or dragTo() to changeByUser(), which stores the value and tells the delegate. The
 * filled look of the bar is rendered into m_barImage on resize, and painting copies just the left
 * part that the volume covers.
 */
#include "media/ZVVolumeView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSImage+FinderImage.h"
#include "platform/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

ZVVolumeView::ZVVolumeView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
}

void ZVVolumeView::setVolume(double volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    update();
}

QRectF ZVVolumeView::barRect() const
{
    return QRectF(20, 4, std::trunc(width() - 40.0), 8);
}

double ZVVolumeView::volumeAtX(double x) const
{
    const QRectF bar = barRect();
    // A view narrower than 40 points would give std::clamp a lower bound above its upper one, and
    // one of exactly 40 would divide by zero.
    if (bar.width() <= 0)
        return 0;
    const double clamped = std::clamp(x, bar.left(), bar.right());
    // In a view 140 wide the bar runs from 20 to 120, so x = 45 gives 25 and x = 10 is held at 20,
    // which gives 0.
    return (clamped - bar.left()) / bar.width() * 100.0;
}

void ZVVolumeView::changeByUser(double volume)
{
    // setVolume() returns early on an equal value, but the delegate is still called.
    setVolume(volume);
    if (m_delegate)
        m_delegate->volumeViewValueChanged(volume);
}

void ZVVolumeView::pressAt(const QPointF &point)
{
    // Set before the bar test, so a press beside the bar changes nothing yet still lets the
    // following drag do so.
    m_mouseDown = true;
    const QRectF bar = barRect();
    if (point.x() >= bar.left() && point.x() <= bar.right() && point.y() >= bar.top() && point.y() <= bar.bottom())
        changeByUser(volumeAtX(point.x()));
}

void ZVVolumeView::dragTo(const QPointF &point)
{
    if (m_mouseDown)
        changeByUser(volumeAtX(point.x()));
}

void ZVVolumeView::release()
{
    m_mouseDown = false;
    update();
}

QPointF ZVVolumeView::bottomLeft(const QPointF &topLeft) const
{
    return platform::Geometry::flipped(topLeft, height());
}

void ZVVolumeView::mousePressEvent(QMouseEvent *event)
{
    pressAt(bottomLeft(event->position()));
}

void ZVVolumeView::mouseMoveEvent(QMouseEvent *event)
{
    dragTo(bottomLeft(event->position()));
}

void ZVVolumeView::mouseReleaseEvent(QMouseEvent *event)
{
    (void)event;
    release();
}

void ZVVolumeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRectF bar = barRect();
    // Dropped first, so a view too narrow for a bar keeps a null image, which paintEvent() skips.
    m_barImage = QImage();
    if (bar.width() <= 0)
        return;
    m_barImage = QImage(QSize(int(bar.width()), int(bar.height())), QImage::Format_ARGB32_Premultiplied);
    m_barImage.fill(Qt::transparent);
    QPainter painter(&m_barImage);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), bar.size()), 4, 4);
    painter.fillPath(path, NSColorTandemoTheme::TDLeftSideBatteryColor());
}

void ZVVolumeView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto flip = [this](const QRectF &r) { return platform::Geometry::flipped(r, height()); };
    painter.setOpacity(0.4);
    painter.drawImage(flip(QRectF(3, 0, 17, 17)), NSImageFinderImage::imageNamed(QStringLiteral("volumeNoneTemplate")));
    painter.drawImage(flip(QRectF(width() - 17.0, 0, 17, 17)),
                      NSImageFinderImage::imageNamed(QStringLiteral("volumeHighTemplate")));
    painter.setOpacity(1.0);
    const QRectF bar = barRect();
    QPainterPath track;
    track.addRoundedRect(flip(bar), 4, 4);
    QLinearGradient gradient;
    gradient.setColorAt(0, QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.1f));
    gradient.setColorAt(1, QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.18f));
    painter.fillPath(track, NSGradientTandemoTheme::linearGradientInRectAngle(gradient, flip(bar), 90));
    // Whole points only: volume 33 on a bar 110 wide gives trunc(36.3) = 36. setVolume() does not
    // limit its value, so the minimum keeps the fill inside the bar.
    const double filled = std::min(bar.width(), std::trunc(m_volume / 100.0 * bar.width()));
    if (filled > 0 && !m_barImage.isNull()) {
        const QRectF part(bar.left(), bar.top(), filled, bar.height());
        painter.drawImage(flip(part), m_barImage, QRectF(0, 0, filled, bar.height()));
    }
}
