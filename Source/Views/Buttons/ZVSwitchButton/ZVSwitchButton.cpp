/*
 * Keeps an on/off value and paints the picture that goes with it. Clicks and setState() both end
 * in setStateCallTarget(), which stores the value, asks for a repaint and posts the action to the
 * event loop.
 */
#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"

#include "Categories/NSImage+FinderImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

ZVSwitchButton::ZVSwitchButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
}

ZVSwitchButton::ZVSwitchButton(const QRect &frame, QWidget *parent) : ZVSwitchButton(parent)
{
    setFrame(frame);
}

void ZVSwitchButton::setFrame(const QRect &frame)
{
    setGeometry(frame.x(), frame.y(), kWidth, kHeight);
}

void ZVSwitchButton::resizeEvent(QResizeEvent *event)
{
    // The size test ends the recursion: resize() brings a second resize event, which finds 41 by
    // 30 and stops.
    QPushButton::resizeEvent(event);
    if (size() != QSize(kWidth, kHeight))
        resize(kWidth, kHeight);
}

void ZVSwitchButton::setStateCallTarget(qint64 state, bool callTarget)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
    if (!callTarget || !m_targetAction.targetAnswersAction())
        return;
    // The target hears of the change once the caller's code has returned.
    const ZVTargetAction action = m_targetAction;
    // The action is copied now, so a target or action set before the queued call runs does not
    // redirect it.
    QPointer<ZVSwitchButton> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, action] {
            if (self)
                action.sendFrom(self);
        },
        Qt::QueuedConnection);
}

QImage ZVSwitchButton::currentImage() const
{
    const bool on = m_state == 1;
    return NSImageFinderImage::imageNamed(on ? QStringLiteral("ZVSwitchButton_on_image")
                                             : QStringLiteral("ZVSwitchButton_off_image"));
}

void ZVSwitchButton::drawRect(QPainter &painter)
{
    // An image 20 high in the 30 high button starts at y = 10.
    if (!window()->isVisible())
        return;
    const QImage image = currentImage();
    // Drawn at its natural size from the bottom-left corner.
    painter.drawImage(QPointF(0, height() - image.height()), image);
}

void ZVSwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}

void ZVSwitchButton::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called, so a mouse press never puts the platform button into its down
    // state.
    event->accept();
}

void ZVSwitchButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A state other than 0 or 1 counts as off, so a click turns 2 into 1.
    setState(m_state == 1 ? 0 : 1);
}
