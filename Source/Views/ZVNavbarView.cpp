/*
 * Paints a bar's background, rules and path strip, and repositions its child widgets on a resize.
 * Rectangles are worked out with y counted up from the bottom edge and are turned into the
 * widget's top-left coordinates by flipped just before use. Normal painting depends on the
 * background flag, while the two methods that draw for an owner depend on the bar being visible
 * instead.
 */
#include "Views/ZVNavbarView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSShadow+VTExtension.h"
#include "Utils/ZVLogger.h"
#include "platform/Geometry.h"

#include <QResizeEvent>

using namespace NSColorTandemoTheme;
using platform::Geometry::flipped;

namespace {
constexpr int kButtonBaseline = 9;
}

ZVNavbarView::ZVNavbarView(QWidget *parent) : ZVBaseView(parent) {}

void ZVNavbarView::setHasPathView(bool has)
{
    if (has == m_hasPathView)
        return;
    m_hasPathView = has;
    update();
}

QRectF ZVNavbarView::pathviewRect() const
{
    return QRectF(0, 6, width(), 26);
}

QRectF ZVNavbarView::toolbarRect() const
{
    return QRectF(0, height() - 42, width(), 42);
}

void ZVNavbarView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    ZVBaseView::drawRect(painter, dirtyRect);
    if (!m_drawBackgroud)
        return;
    const qreal w = width(), h = height();
    // The fill starts 6 up but is as tall as the bar, so its top overruns the widget by 6. At
    // height 60 it covers y -6 to 54 from the top, the path strip 28 to 54, and the lower rule
    // sits at 54.
    painter.fillRect(flipped(QRectF(0, 6, w, h), h), TDRightTopNavBgColor());
    if (m_hasPathView) {
        painter.fillRect(flipped(pathviewRect(), h), TDTableHeaderBgColor());
        painter.fillRect(flipped(QRectF(0, 32, w, 1), h), TDTableHeaderBorderColor());
    }
    painter.fillRect(flipped(QRectF(0, 5, w, 1), h), TDTableHeaderBorderColor());
}

void ZVNavbarView::drawPathViewBg(QPainter &painter)
{
    if (!isVisible())
        return;
    painter.fillRect(flipped(toolbarRect(), height()), TDTableHeaderBgColor());
}

void ZVNavbarView::drawShadow(QPainter &painter)
{
    if (!isVisible())
        return;
    // The current system's look: a tight, even shadow around the bar.
    ZVShadow shadow;
    shadow.shadowBlurRadius = 1.6;
    shadow.shadowOffset = QSizeF(0, 0);
    shadow.shadowColor = QColor::fromRgbF(0, 0, 0, 0.54f);
    const qreal h = height();
    // The area reaches 4 past both sides, more than the 2 of blur margin, so the shadow's side
    // ends fall outside the bar's width.
    const QRectF area = flipped(QRectF(-4, m_hasPathView ? 6 : 5, width() + 8, h), h);
    QImage shape(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::white);
    const QImage cast = NSShadowVTExtension::shadowImageOfShape(shape, shadow.shadowBlurRadius, shadow.shadowColor);
    const qreal margin = std::ceil(shadow.shadowBlurRadius);
    painter.drawImage(area.topLeft() - QPointF(margin, margin), cast);
    // The shape is filled again after the shadow, which leaves the shadow showing just around its
    // edge.
    painter.fillRect(area, Qt::white);
}

void ZVNavbarView::resizeSubviewsWithOldSize(const QSize &oldSize)
{
    // Frames are kept in bottom-left terms across the resize (the subviews do
    // not follow any resizing rule of their own); then every subview but a
    // nested bar sits on the button baseline.
    const qreal oldHeight = oldSize.isValid() ? oldSize.height() : height();
    const qreal h = height();
    for (QObject *child : children()) {
        auto *view = qobject_cast<QWidget *>(child);
        // Children that are not widgets, or that are windows of their own, are not part of the
        // bar's layout.
        if (!view || view->isWindow())
            continue;
        QRectF frame = flipped(QRectF(view->geometry()), oldHeight);
        if (!qobject_cast<ZVNavbarView *>(view) && frame.y() != kButtonBaseline) {
            // In bottom-left terms the top of the rectangle is its lower edge. A button 22 high at
            // y 20 in a bar of 60 has its lower edge at 18; it moves to 9, and in a bar of 80
            // lands at 80 - 9 - 22 = 49.
            frame.moveTop(kButtonBaseline);
            ZVLogger::debug(QStringLiteral("{{%1, %2}, {%3, %4}}")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height()));
        }
        view->setGeometry(flipped(frame, h).toRect());
    }
}

void ZVNavbarView::resizeEvent(QResizeEvent *event)
{
    ZVBaseView::resizeEvent(event);
    resizeSubviewsWithOldSize(event->oldSize());
}
