/*
 * Turns the appearance settings into geometry and uses that same geometry for painting, window
 * shaping and mouse handling. Painting, the region and the hit test all go from frame to content
 * rectangle to outline path. The arithmetic is done with y pointing up; results are flipped on the
 * way to the painter, and mouse points on the way in. A press records the starting frame and mouse
 * point, and later moves derive the new window frame from that pair until a release or another
 * press.
 */
#include "Views/ZVArrowPopover/ZVArrowPopoverWindowFrame.h"

#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

using namespace ZVArrowPopoverEdges;

// The rectangle is rounded to whole pixels and set as a plain Qt geometry, without a flip. The
// default empty rectangle gives a view of 0 by 0, for which outlineRegion() answers an empty
// region.
ZVArrowPopoverWindowFrame::ZVArrowPopoverWindowFrame(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
}

// Distance along the edge from a frame corner to the attachment point, for positions 4 to 11. With
// the defaults it is 16 / 2 + 2 * 2 + 8 = 20, or 12 when m_drawRoundCornerBesideArrow is off.
qreal ZVArrowPopoverWindowFrame::cornerArrowOffset() const
{
    return m_arrowHeight / 2 + 2 * m_borderWidth + (m_drawRoundCornerBesideArrow ? m_cornerRadius : 0);
}

// Takes off the border, then the band on the arrow's edge, then the view margin. With the defaults
// and the arrow on the bottom edge, (0, 0, 100, 80) becomes (2, 2, 96, 76), then (2, 18, 96, 60),
// then (4, 20, 92, 56). The band is taken off even when the arrow is not drawn, so switching the
// arrow off does not move the content.
QRectF ZVArrowPopoverWindowFrame::contentRectForFrameRect(const QRectF &frame) const
{
    QRectF r = frame.adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    const qreal k = arrowBand();
    const ZVArrowPopoverPosition p = m_popoverPosition;
    if (onRight(p))
        r.setWidth(r.width() - k);
    else if (onLeft(p))
        r = QRectF(r.x() + k, r.y(), r.width() - k, r.height());
    else if (onBottom(p))
        r = QRectF(r.x(), r.y() + k, r.width(), r.height() - k);
    else if (onTop(p))
        r.setHeight(r.height() - k);
    return r.adjusted(m_viewMargin, m_viewMargin, -m_viewMargin, -m_viewMargin);
}

// Inverse of contentRectForFrameRect(), undoing its steps in reverse order: (4, 20, 92, 56) goes
// back to (0, 0, 100, 80). A change to one needs the matching change in the other.
QRectF ZVArrowPopoverWindowFrame::frameRectForContentRect(const QRectF &content) const
{
    QRectF r = content.adjusted(-m_viewMargin, -m_viewMargin, m_viewMargin, m_viewMargin);
    const qreal k = arrowBand();
    const ZVArrowPopoverPosition p = m_popoverPosition;
    if (onRight(p))
        r.setWidth(r.width() + k);
    else if (onLeft(p))
        r = QRectF(r.x() - k, r.y(), r.width() + k, r.height());
    else if (onBottom(p))
        r = QRectF(r.x(), r.y() - k, r.width(), r.height() + k);
    else if (onTop(p))
        r.setHeight(r.height() + k);
    return r.adjusted(-m_borderWidth, -m_borderWidth, m_borderWidth, m_borderWidth);
}

QPointF ZVArrowPopoverWindowFrame::attachmentPoint() const
{
    return attachmentPointForRect(bounds());
}

// The point lies on the frame's edge, further out than the drawn tip by the distance plus half the
// border. Positions 0 to 3 use the middle of an edge; for a 100 by 80 rectangle with the defaults,
// position 4 gives (100, 20) and position 5 gives (100, 60).
QPointF ZVArrowPopoverWindowFrame::attachmentPointForRect(const QRectF &r) const
{
    const qreal m = cornerArrowOffset();
    const qreal minX = r.x(), maxX = r.x() + r.width(), midX = r.x() + r.width() / 2;
    const qreal minY = r.y(), maxY = r.y() + r.height(), midY = r.y() + r.height() / 2;
    switch (m_popoverPosition) {
    case 0:
        return {maxX, midY};
    case 1:
        return {midX, maxY};
    case 2:
        return {minX, midY};
    case 3:
        return {midX, minY};
    case 4:
        return {maxX, minY + m};
    case 5:
        return {maxX, maxY - m};
    case 6:
        return {minX, minY + m};
    case 7:
        return {minX, maxY - m};
    case 8:
        return {maxX - m, minY};
    case 9:
        return {minX + m, minY};
    case 10:
        return {maxX - m, maxY};
    case 11:
        return {minX + m, maxY};
    default:
        return {0, 0};
    }
}

QPainterPath ZVArrowPopoverWindowFrame::popoverFramePathForContentRect(const QRectF &content) const
{
    // The path runs along the middle of the border, so the stroke spreads half its width to either
    // side and just fills the border strip. With the defaults grow is 2 + 1 = 3, and the content
    // (4, 20, 92, 56) gives P = (1, 17, 98, 62).
    const qreal grow = m_viewMargin + m_borderWidth / 2;
    const QRectF P = content.adjusted(-grow, -grow, grow, grow);
    const qreal minX = P.x(), maxX = P.x() + P.width(), midX = P.x() + P.width() / 2;
    const qreal minY = P.y(), maxY = P.y() + P.height(), midY = P.y() + P.height() / 2;
    const qreal r = m_cornerRadius, aw = m_arrowWidth, am = m_arrowMargin;
    const ZVArrowPopoverPosition p = m_popoverPosition;
    // a and b are the two positions that put the arrow beside the corner. With
    // m_drawRoundCornerBesideArrow off and position 11, only the top left corner turns square.
    auto rounded = [&](ZVArrowPopoverPosition a, ZVArrowPopoverPosition b) {
        return r > 0 && (m_drawRoundCornerBesideArrow || (p != a && p != b));
    };
    const bool topLeft = rounded(11, 7), topRight = rounded(10, 5), bottomRight = rounded(8, 4),
               bottomLeft = rounded(9, 6);

    // The outline is traced clockwise as seen with y up. appendArrowToPath() depends on that
    // direction, because it extends the arrow's base the way the edge is travelled.
    QPainterPath path;
    path.moveTo(topLeft ? minX + r : minX, maxY);

    // Top edge, left to right.
    const qreal topEnd = topRight ? maxX - r : maxX;
    if (p == 11 || p == 1 || p == 10) {
        // With P running from x = 1 to 99 and the defaults, position 1 starts the base at 50 - 10
        // = 40. Position 10 starts at 91 - 20 - 0 = 71, so its base ends at 91, where the corner's
        // curve begins.
        const qreal start = p == 11 ? minX + am : p == 1 ? midX - aw / 2 : topEnd - aw - am;
        path.lineTo(start, maxY);
        appendArrowToPath(path);
    }
    path.lineTo(topEnd, maxY);
    if (topRight)
        ZVViewDrawing::arcFromPointToPoint(path, {maxX, maxY}, {maxX, maxY - r}, r);

    // Right edge, top to bottom.
    const qreal rightEnd = bottomRight ? minY + r : minY;
    if (p == 5 || p == 0 || p == 4) {
        const qreal start = p == 5 ? maxY - am : p == 0 ? midY + aw / 2 : rightEnd + aw + am;
        path.lineTo(maxX, start);
        appendArrowToPath(path);
    }
    path.lineTo(maxX, rightEnd);
    if (bottomRight)
        ZVViewDrawing::arcFromPointToPoint(path, {maxX, minY}, {maxX - r, minY}, r);

    // Bottom edge, right to left.
    const qreal bottomEnd = bottomLeft ? minX + r : minX;
    if (p == 8 || p == 3 || p == 9) {
        const qreal start = p == 8 ? maxX - r - am : p == 3 ? midX + aw / 2 : bottomEnd + am + aw;
        path.lineTo(start, minY);
        appendArrowToPath(path);
    }
    path.lineTo(bottomEnd, minY);
    if (bottomLeft)
        ZVViewDrawing::arcFromPointToPoint(path, {minX, minY}, {minX, minY + r}, r);

    // Left edge, bottom to top.
    const qreal leftEnd = topLeft ? maxY - r : maxY;
    if (p == 6 || p == 2 || p == 7) {
        const qreal start = p == 6 ? minY + am : p == 2 ? midY - aw / 2 : leftEnd - aw - am;
        path.lineTo(minX, start);
        appendArrowToPath(path);
    }
    path.lineTo(minX, leftEnd);
    if (topLeft)
        ZVViewDrawing::arcFromPointToPoint(path, {minX, maxY}, {minX + r, maxY}, r);
    path.closeSubpath();
    return path;
}

// The path's current point must already be the first end of the arrow's base; from there it goes
// out to the tip and back to the other end. With the arrow off nothing is added, and the caller's
// next lineTo() carries the edge straight on.
void ZVArrowPopoverWindowFrame::appendArrowToPath(QPainterPath &path) const
{
    if (!m_drawsArrow)
        return;
    const QPointF c = path.currentPosition();
    const qreal aw = m_arrowWidth, ah = m_arrowHeight;
    const ZVArrowPopoverPosition p = m_popoverPosition;
    QPointF tip = c, end = c;
    if (onTop(p)) {
        tip = {c.x() + aw / 2, c.y() + ah};
        end = {c.x() + aw, c.y()};
    } else if (onRight(p)) {
        tip = {c.x() + ah, c.y() - aw / 2};
        end = {c.x(), c.y() - aw};
    } else if (onBottom(p)) {
        tip = {c.x() - aw / 2, c.y() - ah};
        end = {c.x() - aw, c.y()};
    } else if (onLeft(p)) {
        tip = {c.x() - ah, c.y() + aw / 2};
        end = {c.x(), c.y() + aw};
    }
    path.lineTo(tip);
    path.lineTo(end);
}

QRegion ZVArrowPopoverWindowFrame::outlineRegion() const
{
    if (width() <= 0 || height() <= 0)
        return {};
    const QPainterPath outline =
        ZVViewDrawing::flippedPath(popoverFramePathForContentRect(contentRectForFrameRect(bounds())), height());
    // Painted as drawRect paints it, border included (half of it lies
    // outside the outline), into a one-bit picture whose set pixels are the region.
    QBitmap shape(size());
    // A new QBitmap has undefined contents, and stray set pixels would end up in the region.
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setBrush(Qt::color1);
    QPen pen(Qt::color1, std::max<qreal>(m_borderWidth, 1));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(outline);
    painter.end();
    return QRegion(shape);
}

void ZVArrowPopoverWindowFrame::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    painter.save();
    painter.setClipRect(dirtyRect);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline =
        ZVViewDrawing::flippedPath(popoverFramePathForContentRect(contentRectForFrameRect(bounds())), height());
    painter.fillPath(outline, m_backgroundColor);
    QPen pen(m_borderColor, m_borderWidth);
    // Round joins reach exactly half a border beyond the tip, which is all the room the frame
    // leaves there when the distance is 0.
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(outline, pen);
    painter.restore();
}

void ZVArrowPopoverWindowFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawRect(painter, QRectF(event->rect()));
}

// Same y-up screen space as the window's frame(), so the difference of two such points can be
// added to a frame. View coordinates would not do, since the view travels with the window during a
// drag.
QPointF ZVArrowPopoverWindowFrame::screenPoint(const QMouseEvent *event) const
{
    return platform::Geometry::flipped(event->globalPosition(), ZVArrowPopoverWindow::screenSpaceHeight());
}

// A left press inside the outline but outside the content (view margin, arrow, inner half of the
// border) asks for a resize; anywhere else, transparent corners included, it asks for a move. If
// the setting for that drag is off, m_drag stays None. A press of another button also ends a drag
// in progress.
void ZVArrowPopoverWindowFrame::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_drag = Drag::None;
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = platform::Geometry::flipped(event->position(), height());
    const QRectF content = contentRectForFrameRect(bounds());
    const bool onBand = popoverFramePathForContentRect(content).contains(p) && !content.contains(p);
    const Drag wanted = onBand ? Drag::Resize : Drag::Move;
    if ((wanted == Drag::Resize && !m_resizable) || (wanted == Drag::Move && !m_movable))
        return;
    auto *popoverWindow = qobject_cast<ZVArrowPopoverWindow *>(window());
    if (!popoverWindow)
        return;
    m_drag = wanted;
    // Moves are worked out from this pair and not from the previous frame, so rounding and size
    // limits do not add up over a drag.
    m_dragStartFrame = popoverWindow->frame();
    m_dragStartMouse = screenPoint(event);
}

void ZVArrowPopoverWindowFrame::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    auto *popoverWindow = qobject_cast<ZVArrowPopoverWindow *>(window());
    if (m_drag == Drag::None || !popoverWindow)
        return;
    const QPointF delta = screenPoint(event) - m_dragStartMouse;
    QRectF f = m_dragStartFrame;
    if (m_drag == Drag::Move) {
        f.translate(delta);
    } else {
        // The top-left corner stays; the bottom-right corner follows the mouse.
        f.setWidth(f.width() + delta.x());
        f.setHeight(f.height() - delta.y());
        // moveTop() sets y, which is the bottom edge in this space. Dragging 10 down (delta.y() =
        // -10) turns y 100, height 80 into y 90, height 90, and the top edge stays at 180.
        f.moveTop(f.y() + delta.y());
        // The limits apply to the content, but the correction can be made on the frame because the
        // two sizes differ by a fixed amount. Only the size matters here, hence the zero origin.
        const QRectF c = popoverWindow->contentRectForFrameRect(QRectF(QPointF(0, 0), f.size()));
        const QSizeF maximum = popoverWindow->maxSize(), minimum = popoverWindow->minSize();
        if (c.width() > maximum.width())
            f.setWidth(f.width() - (c.width() - maximum.width()));
        if (c.width() < minimum.width())
            f.setWidth(f.width() + (minimum.width() - c.width()));
        if (c.height() > maximum.height()) {
            // y rises by what the height loses, so the top edge still holds its place.
            const qreal excess = c.height() - maximum.height();
            f = QRectF(f.x(), f.y() + excess, f.width(), f.height() - excess);
        }
        if (c.height() < minimum.height()) {
            const qreal lack = minimum.height() - c.height();
            f = QRectF(f.x(), f.y() - lack, f.width(), f.height() + lack);
        }
    }
    popoverWindow->setFrameDisplayAnimate(f, true, false);
}

void ZVArrowPopoverWindowFrame::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    m_drag = Drag::None;
}
