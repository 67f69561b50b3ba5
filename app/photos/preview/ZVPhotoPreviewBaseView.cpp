/*
 * Turns raw key and mouse events into calls on a weakly held delegate. Events are accepted before
 * the delegate is looked up, so they stop here even when there is none. Mouse positions arrive
 * with a top-left origin and are flipped to bottom-left before the strip test, whose answer shows
 * or hides the previous and next buttons on each move.
 */
#include "photos/preview/ZVPhotoPreviewBaseView.h"

#include "platform/Geometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kStripWidth = 150;
constexpr qreal kTopBand = 45;

} // namespace

ZVPhotoPreviewBaseView::ZVPhotoPreviewBaseView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and hovering over a strip
    // would not show the buttons.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

ZVPhotoPreviewBaseViewDelegate *ZVPhotoPreviewBaseView::delegate() const
{
    return m_delegate.get();
}

void ZVPhotoPreviewBaseView::setDelegate(ZVPhotoPreviewBaseViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

bool ZVPhotoPreviewBaseView::isInSideStrip(const QPointF &point) const
{
    // In bottom-left coordinates a height of h - 45 leaves the top band out. In a 1000 by 600 view
    // the strips cover x 0 to 150 and 850 to 1000, both for y 0 to 555. A view narrower than 300
    // has overlapping strips.
    const qreal w = width();
    const qreal h = height();
    const QRectF left(0, 0, kStripWidth, h - kTopBand);
    const QRectF right(w - kStripWidth, 0, kStripWidth, h - kTopBand);
    return left.contains(point) || right.contains(point);
}

void ZVPhotoPreviewBaseView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}

void ZVPhotoPreviewBaseView::keyPressEvent(QKeyEvent *event)
{
    // Every key stops here: the page below must not act on a key meant for
    // the preview.
    event->accept();
    ZVPhotoPreviewBaseViewDelegate *delegate = m_delegate.get();
    if (!delegate)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        delegate->closeAction(this);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        delegate->previousAction(this);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        delegate->nextAction(this);
        break;
    case Qt::Key_I: {
        // The desktop's Command is Ctrl. Qt has no Caps Lock modifier: the X
        // server's lock bit tells it, and so does an upper-case letter
        // without Shift where the platform gives the letter as text.
        const Qt::KeyboardModifiers mods =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        constexpr quint32 kX11LockMask = 0x2;
        const bool capsLock = (event->nativeModifiers() & kX11LockMask) || event->text() == QStringLiteral("I");
        if (mods == Qt::ControlModifier && !capsLock)
            delegate->getInfoMenuAction(this);
        break;
    }
    default:
        break;
    }
}

void ZVPhotoPreviewBaseView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void ZVPhotoPreviewBaseView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    ZVPhotoPreviewBaseViewDelegate *delegate = m_delegate.get();
    if (!delegate)
        return;
    if (isInSideStrip(platform::Geometry::flipped(event->position(), height())))
        delegate->showNextAndPreviousButton(this);
    else
        delegate->hideNextAndPreviousButton(this);
}

void ZVPhotoPreviewBaseView::mousePressEvent(QMouseEvent *event)
{
    // A click takes the focus back, so the keys reach the preview again after another widget had
    // them.
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void ZVPhotoPreviewBaseView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ZVPhotoPreviewBaseView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void ZVPhotoPreviewBaseView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void ZVPhotoPreviewBaseView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // No move event follows once the mouse is outside, so the buttons would stay up if they were
    // not hidden here.
    if (ZVPhotoPreviewBaseViewDelegate *delegate = m_delegate.get())
        delegate->hideNextAndPreviousButton(this);
}
