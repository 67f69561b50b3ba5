/*
 * Reads and writes single parts of a widget's geometry. Each setter takes the parts it does not
 * change from the current geometry and hands all four to setFrame, which rounds them and applies
 * them in a single setGeometry call. The getters and setters dereference the view directly, so it
 * must not be null.
 */
#include "Categories/NSView+VTExtension.h"

#include <cmath>

namespace NSViewVTExtension {

namespace {

void setFrame(QWidget *view, qreal x, qreal y, qreal w, qreal h)
{
    // Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    view->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h)));
}

} // namespace

qreal x(const QWidget *view)
{
    return view->geometry().x();
}

qreal y(const QWidget *view)
{
    return view->geometry().y();
}

qreal width(const QWidget *view)
{
    return view->geometry().width();
}

qreal height(const QWidget *view)
{
    return view->geometry().height();
}

qreal top(const QWidget *view)
{
    // One more than QRect::bottom(): y 10 and height 20 give 30 here, where QRect says 29.
    return y(view) + height(view);
}

qreal right(const QWidget *view)
{
    return x(view) + width(view);
}

QPointF origin(const QWidget *view)
{
    return view->geometry().topLeft();
}

QSizeF size(const QWidget *view)
{
    return view->geometry().size();
}

void setX(QWidget *view, qreal value)
{
    // The width is passed on unchanged, so the view moves; QRect::setLeft would instead keep the
    // right edge and resize.
    setFrame(view, value, y(view), width(view), height(view));
}

void setY(QWidget *view, qreal value)
{
    setFrame(view, x(view), value, width(view), height(view));
}

void setWidth(QWidget *view, qreal value)
{
    setFrame(view, x(view), y(view), value, height(view));
}

void setHeight(QWidget *view, qreal value)
{
    setFrame(view, x(view), y(view), width(view), value);
}

void setOrigin(QWidget *view, const QPointF &value)
{
    setFrame(view, value.x(), value.y(), width(view), height(view));
}

void setSize(QWidget *view, const QSizeF &value)
{
    setFrame(view, x(view), y(view), value.width(), value.height());
}

QWidget *tryInsertVibrancyViewBlendingModeBehindWindow(QWidget *)
{
    return nullptr;
}

QWidget *tryInsertVibrancyViewBlendingModeWithinWindow(QWidget *)
{
    return nullptr;
}

QImage imageRepresentation(QWidget *view)
{
    // A null view gives a null image.
    if (!view)
        return QImage();
    // Rendering draws the view and its children without showing it.
    return view->grab(view->rect()).toImage();
}

} // namespace NSViewVTExtension
