/*
 * Sizes a window around a content view, places it over a point and paints a bubble with an arrow
 * behind the view. updateGeometry derives m_viewFrame and the window's rectangle from the view's
 * size, the margin and the arrow height; backgroundPath builds the outline from m_viewFrame, and
 * both the mask and the painting use that outline. Size limits are chained: setViewMargin
 * reapplies the corner radius, which reapplies the arrow base, which ends in redisplay. The
 * outline is computed with y upwards, so it has to be flipped wherever Qt expects y downwards.
 */
#include "connect/ZVIntroBubbleWindow.h"

#include "platform/Geometry.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace {

// A quarter circle from the current point to end, tangent to both edges
// that meet at corner (the radius is the distance from corner to either end).
void cornerArc(QPainterPath &path, const QPointF &corner, const QPointF &end)
{
    // For a corner at (198, 114) with radius 8, going from (190, 114) to (198, 106), the controls
    // are about (194.4, 114) and (198, 110.4).
    constexpr qreal k = 0.5522847498; // control distance of a quarter circle, per radius
    const QPointF start = path.currentPosition();
    path.cubicTo(start + (corner - start) * k, end + (corner - end) * k, end);
}

} // namespace

ZVIntroBubbleWindow::ZVIntroBubbleWindow(QWidget *view, const QPointF &point, QWidget *attachWindow, float distance)
    : QWidget(attachWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_view(view),
      m_attachWindow(attachWindow), m_point(point), m_distance(distance)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("ZVIntroBubbleWindow"));
    if (!view)
        return;
    // Must come first: it sets m_viewFrame and the height that the placement below uses. setParent
    // hides a widget, hence the show() after it.
    updateGeometry();
    view->setParent(this);
    view->setGeometry(platform::Geometry::flipped(m_viewFrame, height()).toRect());
    view->show();
    if (attachWindow)
        attachWindow->installEventFilter(this);
}

ZVIntroBubbleWindow::~ZVIntroBubbleWindow() = default;

void ZVIntroBubbleWindow::setPoint(const QPointF &point)
{
    m_point = point;
    updateGeometry();
    update();
}

void ZVIntroBubbleWindow::setBorderWidth(float width)
{
    if (width == m_borderWidth)
        return;
    m_borderWidth = std::min(width, m_viewMargin);
    updateBackground();
}

void ZVIntroBubbleWindow::setViewMargin(float margin)
{
    if (margin == m_viewMargin)
        return;
    m_viewMargin = std::max(margin, 0.0f);
    setCornerRadius(m_cornerRadius);
}

void ZVIntroBubbleWindow::setCornerRadius(float radius)
{
    const float smallerSide = float(std::min(m_viewFrame.width(), m_viewFrame.height()));
    const float limit = (2 * m_viewMargin + smallerSide - m_arrowBaseWidth) / 2;
    // With a 200 by 100 view, margin 2 and arrow base 20, the limit is (4 + 100 - 20) / 2 = 42.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    m_cornerRadius = std::clamp(radius, 0.0f, std::max(limit, 0.0f));
    setArrowBaseWidth(m_arrowBaseWidth);
}

void ZVIntroBubbleWindow::setArrowBaseWidth(float width)
{
    const float smallerSide = float(std::min(m_viewFrame.width(), m_viewFrame.height()));
    float limit = 2 * m_viewMargin + smallerSide - m_cornerRadius;
    if (m_drawsRoundCornerBesideArrow)
        limit -= m_cornerRadius;
    m_arrowBaseWidth = std::min(width, limit);
    redisplay();
}

void ZVIntroBubbleWindow::setArrowHeight(float height)
{
    if (height == m_arrowHeight)
        return;
    m_arrowHeight = height;
    redisplay();
}

void ZVIntroBubbleWindow::setHasArrow(double on)
{
    // Truncation decides: 0.9 counts as off, 1.5 and -1 as on.
    const bool flag = qint64(on) != 0;
    if (flag == m_hasArrow)
        return;
    m_hasArrow = flag;
    // The window keeps the arrow's space either way, so no new geometry is needed.
    updateBackground();
}

void ZVIntroBubbleWindow::setDrawsRoundCornerBesideArrow(double on)
{
    const bool flag = qint64(on) != 0;
    if (flag == m_drawsRoundCornerBesideArrow)
        return;
    m_drawsRoundCornerBesideArrow = flag;
    redisplay();
}

void ZVIntroBubbleWindow::setHighlight(bool on)
{
    if (on == m_highlight)
        return;
    m_highlight = on;
    redisplay();
}

float ZVIntroBubbleWindow::arrowInset() const
{
    return m_arrowBaseWidth / 2 + (m_drawsRoundCornerBesideArrow ? m_cornerRadius : 0.0f);
}

void ZVIntroBubbleWindow::updateGeometry()
{
    if (!m_view)
        return;
    const QSizeF content = m_view->size();
    const qreal m = m_viewMargin;
    const qreal a = m_arrowHeight;
    // A 200 by 100 view with margin 2 and arrow height 16 gives (2, 18, 200, 100) in a window of
    // 204 by 120; the arrow's strip lies below the view.
    m_viewFrame = QRectF(m, m + a, content.width(), content.height());
    const QSize size(int(std::ceil(content.width() + 2 * m)), int(std::ceil(content.height() + 2 * m + a)));
    const QPointF attach = m_attachWindow ? QPointF(m_attachWindow->mapToGlobal(m_point)) : m_point;
    // Centred over the point, the bottom edge distance points above it.
    const QPoint origin(int(std::floor(attach.x() - float(size.width()) / 2.0f)),
                        int(std::floor(attach.y() - m_distance - size.height())));
    // An attach point of (500, 300) and distance 10 put that window at (398, 170), its bottom edge
    // 10 above the point.
    setGeometry(QRect(origin, size));
    m_view->setGeometry(platform::Geometry::flipped(m_viewFrame, size.height()).toRect());
}

void ZVIntroBubbleWindow::redisplay()
{
    // setGeometry can deliver a resize event before it returns; the flag makes a nested redisplay
    // do nothing.
    if (m_resizing)
        return;
    m_resizing = true;
    updateGeometry();
    updateBackground();
    m_resizing = false;
}

void ZVIntroBubbleWindow::updateBackground()
{
    // The shape also masks the window, so that it stays a bubble where the
    // window system draws no transparency (no compositor).
    QTransform flip;
    // Maps y to height - y, so in a window 120 high an arrow tip at y 6 lands at 114.
    flip.translate(0, height());
    flip.scale(1, -1);
    setMask(QRegion(flip.map(backgroundPath()).toFillPolygon().toPolygon()));
    update();
}

void ZVIntroBubbleWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateBackground();
}

bool ZVIntroBubbleWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The bubble follows its window.
    if (watched == m_attachWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

QPainterPath ZVIntroBubbleWindow::backgroundPath() const
{
    const qreal m = m_viewMargin;
    const QRectF R = m_viewFrame.adjusted(-m, -m, m, m).adjusted(5, 5, -5, -5);
    // Rounded inwards to whole points. A 200 by 100 view with margin 2 and arrow height 16 gives
    // left 6, right 198, bottom 22 and top 114.
    const float left = std::ceil(float(R.x() + 0.5));
    const float right = std::floor(float(R.x() + R.width() - 0.5));
    const float bottom = std::ceil(float(R.y() + 0.5));
    const float top = std::floor(float(R.y() + R.height() - 0.5));
    const qreal mid = R.x() + R.width() / 2;
    const qreal r = m_cornerRadius;
    const qreal b = m_arrowBaseWidth;
    QPainterPath path;
    // Starts from the right end of the arrow's base and runs leftwards, so the path must already
    // stand there. With base 20 and height 16 it goes (112, 22), (102, 6), (92, 22). Without an
    // arrow the next line simply continues the bottom edge.
    const auto arrow = [&] {
        if (!m_hasArrow)
            return;
        const QPointF p = path.currentPosition();
        path.lineTo(p.x() - b / 2, p.y() - m_arrowHeight);
        path.lineTo(p.x() - b, p.y());
    };
    if (r > 0) {
        path.moveTo(left + r, top);
        path.lineTo(right - r, top);
        cornerArc(path, QPointF(right, top), QPointF(right, top - r));
        path.lineTo(right, bottom + r);
        cornerArc(path, QPointF(right, bottom), QPointF(right - r, bottom));
        path.lineTo(mid + b / 2, bottom);
        arrow();
        path.lineTo(left + r, bottom);
        cornerArc(path, QPointF(left, bottom), QPointF(left, bottom + r));
        path.lineTo(left, top - r);
        cornerArc(path, QPointF(left, top), QPointF(left + r, top));
    } else {
        path.moveTo(left, top);
        path.lineTo(right, top);
        path.lineTo(right, bottom);
        path.lineTo(mid + b / 2, bottom);
        arrow();
        path.lineTo(left, bottom);
        path.lineTo(left, top);
    }
    path.closeSubpath();
    return path;
}

void ZVIntroBubbleWindow::paintBubble(QPainter &painter) const
{
    // Bottom-left space, as the shape is described.
    painter.translate(0, height());
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = backgroundPath();
    if (m_backgroundShadow && m_backgroundShadow->color.alpha() > 0) {
        // A soft shadow: the shape offset, widened in a few faint steps.
        const Shadow &shadow = *m_backgroundShadow;
        const QPainterPath shifted = path.translated(shadow.offset);
        const int steps = 4;
        QColor faint = shadow.color;
        faint.setAlphaF(shadow.color.alphaF() / steps);
        // Widest first. A stroke is centred on the outline, so blur 8 reaches 4, 3, 2 and 1 points
        // outwards, and the overlaps darken towards the shape.
        for (int i = steps; i >= 1; --i) {
            QPainterPathStroker stroker;
            stroker.setWidth(shadow.blurRadius * i / steps);
            stroker.setJoinStyle(Qt::RoundJoin);
            painter.fillPath(stroker.createStroke(shifted).united(shifted), faint);
        }
    }
    // Opaque white first keeps the shadow from showing through a translucent gradient.
    painter.fillPath(path, Qt::white);
    const Gradient gradient =
        m_highlight && m_highlightBackgroundGradient ? *m_highlightBackgroundGradient : m_backgroundGradient;
    const QRectF bounds = path.boundingRect();
    // In a QRectF bottom() is the larger y, here the upper edge, so the first colour is at the
    // top.
    QLinearGradient fill(QPointF(0, bounds.bottom()), QPointF(0, bounds.top()));
    fill.setColorAt(0, gradient.first);
    fill.setColorAt(1, gradient.last);
    painter.fillPath(path, fill);
    // The border lies one line width inside the shape.
    const QColor border = m_highlight && m_highlightBorderColor.isValid() ? m_highlightBorderColor : m_borderColor;
    painter.save();
    // The clip cuts off the outer half of the stroke, leaving 1 of its 2 points visible.
    painter.setClipPath(path);
    painter.setPen(QPen(border, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

QImage ZVIntroBubbleWindow::backgroundImage() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBubble(painter);
    return image;
}

void ZVIntroBubbleWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode overwrites; with SourceOver a transparent fill would leave old pixels in place.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintBubble(painter);
}
