#pragma once
// The view that fills an arrow popover window and draws the popover: a
// rounded body around the client view with an arrow on one edge, filled with
// the background colour and outlined with the border. It holds every
// appearance setting (plain stores: the window redisplays and re-lays out),
// converts between the window's frame and the client's content rectangle,
// tells where the arrow's attachment point is, and lets the user move or
// resize the window by dragging.
//
// All geometry here is in the view's own coordinates with the origin at the
// bottom left; the path is converted once when it is painted.

#include "Views/ZVArrowPopover/ZVArrowPopoverPosition.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QWidget>

class ZVArrowPopoverWindowFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ZVArrowPopoverWindowFrame(const QRectF &frame = {}, QWidget *parent = nullptr);

    bool drawsArrow() const { return m_drawsArrow; }
    void setDrawsArrow(bool draws) { m_drawsArrow = draws; }
    bool drawRoundCornerBesideArrow() const { return m_drawRoundCornerBesideArrow; }
    void setDrawRoundCornerBesideArrow(bool draws) { m_drawRoundCornerBesideArrow = draws; }
    bool isMovable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable) { m_resizable = resizable; }
    ZVArrowPopoverPosition popoverPosition() const { return m_popoverPosition; }
    void setPopoverPosition(ZVArrowPopoverPosition position) { m_popoverPosition = position; }
    qreal distance() const { return m_distance; }
    void setDistance(qreal distance) { m_distance = distance; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width) { m_borderWidth = width; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }
    qreal arrowWidth() const { return m_arrowWidth; }
    void setArrowWidth(qreal width) { m_arrowWidth = width; }
    qreal arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(qreal height) { m_arrowHeight = height; }
    qreal arrowMargin() const { return m_arrowMargin; }
    void setArrowMargin(qreal margin) { m_arrowMargin = margin; }
    qreal viewMargin() const { return m_viewMargin; }
    void setViewMargin(qreal margin) { m_viewMargin = margin; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    QRectF contentRectForFrameRect(const QRectF &frame) const;
    QRectF frameRectForContentRect(const QRectF &content) const;
    QPointF attachmentPoint() const;
    QPointF attachmentPointForRect(const QRectF &rect) const;
    QPainterPath popoverFramePathForContentRect(const QRectF &content) const;
    void appendArrowToPath(QPainterPath &path) const;
    // What the popover paints, body, arrow and border, in the view's own
    // top-left coordinates: the shape of a window that cannot be translucent.
    QRegion outlineRegion() const;

    // The view's bounds, bottom-left: (0, 0, width, height).
    QRectF bounds() const { return QRectF(0, 0, width(), height()); }

    void drawRect(QPainter &painter, const QRectF &dirtyRect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, Move, Resize };
    qreal arrowBand() const { return m_arrowHeight + m_distance; }
    qreal cornerArrowOffset() const;
    QPointF screenPoint(const QMouseEvent *event) const;

    bool m_drawsArrow = true;
    bool m_drawRoundCornerBesideArrow = true;
    bool m_movable = false;
    bool m_resizable = false;
    ZVArrowPopoverPosition m_popoverPosition = ZVArrowPopoverPositionBelowCentred;
    qreal m_distance = 0;
    QColor m_borderColor = Qt::white;
    qreal m_borderWidth = 2;
    qreal m_cornerRadius = 8;
    qreal m_arrowWidth = 20;
    qreal m_arrowHeight = 16;
    qreal m_arrowMargin = 0;
    qreal m_viewMargin = 2;
    QColor m_backgroundColor = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f);

    Drag m_drag = Drag::None;
    QRectF m_dragStartFrame;
    QPointF m_dragStartMouse;
};
