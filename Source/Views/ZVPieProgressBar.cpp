/*
 * Keeps a value and a maximum and paints their ratio as a sector on a disc. The setters repaint on
 * a change, and drawRect() asks sectorPath() for the shape and flips it from bottom-left to widget
 * coordinates. Set the maximum before the value: it starts at 0, and a positive value set before
 * it is stored as 0.
 */
#include "Views/ZVPieProgressBar.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

ZVPieProgressBar::ZVPieProgressBar(QWidget *parent) : QWidget(parent) {}

void ZVPieProgressBar::setMaxValue(double value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    update();
}

void ZVPieProgressBar::setDoubleValue(double value)
{
    if (value == m_doubleValue)
        return;
    m_doubleValue = std::min(value, m_maxValue);
    update();
}

QPainterPath ZVPieProgressBar::sectorPath() const
{
    QPainterPath sector;
    // Written as a negated test so that a NaN, which fails each comparison, also gives an empty
    // path.
    if (!(m_maxValue > 0 && m_doubleValue > 0 && m_doubleValue <= m_maxValue))
        return sector;
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    // A full circle is added as an ellipse, which avoids the seam a closed 360 degree sector would
    // have along its radius.
    if (m_doubleValue >= m_maxValue) {
        sector.addEllipse(ring.adjusted(3, 3, -3, -3));
        return sector;
    }
    const QPointF centre = ring.center();
    const qreal radius = ring.width() / 2 - 3;
    const qreal sweep = 360.0 * m_doubleValue / m_maxValue;
    // Bottom-left space: angles counter-clockwise from +x; a clockwise sweep
    // from 12 o'clock is a negative sweep from 90°.
    sector.moveTo(centre);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // QPainterPath's arcs turn counter-clockwise on a y-down screen, which is
    // clockwise in y-up space; mirror the angle to stay in y-up terms.
    sector.arcTo(box, -90.0, sweep);
    sector.closeSubpath();
    return sector;
}

void ZVPieProgressBar::drawRect(QPainter &painter)
{
    ZVLogger::debug(QStringLiteral("ZVPieProgressBar drawRect"));
    const qreal h = height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath oval;
    oval.addEllipse(ring);
    painter.fillPath(oval, QColor::fromRgbF(0, 0, 0, 0.6f));
    // The pen reaches 1.5 points to each side of the ring's edge: outwards within the 2 point
    // margin, inwards short of the sector, which starts 3 points in.
    painter.strokePath(oval, QPen(Qt::white, 3));
    const QPainterPath sector = sectorPath();
    if (!sector.isEmpty())
        painter.fillPath(ZVViewDrawing::flippedPath(sector, h), QColor::fromRgbF(0.314f, 0.733f, 1.0f, 1.0f));
    painter.restore();
}

void ZVPieProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}
