/*
 * Draws a light panel whose upper edge rises to an arrow at m_arrowX. outline() builds the shape
 * from the current size, and painting fills it and strokes its border.
 */
#include "Views/IBCollectionView/IBCollectionExtensionView.h"

#include "Categories/NSColor+VTExtension.h"
#include "platform/Geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

IBCollectionExtensionView::IBCollectionExtensionView(QWidget *parent) : QWidget(parent) {}

void IBCollectionExtensionView::setArrowX(double x)
{
    if (m_arrowX == x)
        return;
    m_arrowX = x;
    update();
}

QLabel *IBCollectionExtensionView::tempImageView() const
{
    // The label has no parent, so the caller owns it. grab() is not const, hence the cast.
    auto *label = new QLabel;
    label->setGeometry(geometry());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setScaledContents(false);
    label->setFrameShape(QFrame::NoFrame);
    label->setPixmap(const_cast<IBCollectionExtensionView *>(this)->grab());
    return label;
}

QPolygonF IBCollectionExtensionView::outline() const
{
    const double w = width();
    const double ht = height();
    // With width 200, height 100 and arrowX 50.7, x is 50 and t is 91. After the flip the tip is
    // at (50, 0), the arrow's base runs from (40, 9) to (60, 9), and the body fills the rest
    // below. A NaN or infinite arrowX counts as 0.
    const double x = std::isfinite(m_arrowX) ? std::trunc(m_arrowX) : 0;
    const double t = std::trunc(ht - 9);
    const QList<QPointF> bottomLeftSpace{{0, 0}, {w, 0}, {w, t}, {x + 10, t}, {x, ht}, {x - 10, t}, {0, t}};
    QPolygonF polygon;
    for (const QPointF &p : bottomLeftSpace)
        polygon << platform::Geometry::flipped(p, ht);
    return polygon;
}

void IBCollectionExtensionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPainterPath path;
    path.addPolygon(outline());
    path.closeSubpath();
    painter.fillPath(path, NSColorVTExtension::colorWithHex(QStringLiteral("f5f5f5")));
    // The border stays inside the shape: a doubled line clipped to the path.
    painter.setClipPath(path);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(NSColorVTExtension::colorWithHex(QStringLiteral("e0e0e0")), 2));
}
