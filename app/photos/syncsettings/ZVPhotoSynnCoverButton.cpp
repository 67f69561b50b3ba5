/*
 * Replaces the button's mouse handling with a press and release pair tied together by m_pressed,
 * which a left press sets and its release clears. Each half changes the title colour and then runs
 * the owner's block.
 */
#include "photos/syncsettings/ZVPhotoSynnCoverButton.h"

#include "Utils/ZVLogger.h"

#include <QMouseEvent>

ZVPhotoSynnCoverButton::ZVPhotoSynnCoverButton(QWidget *parent) : ZVButton(parent)
{
    setTextColor(Qt::white);
}

void ZVPhotoSynnCoverButton::mouseDown()
{
    ZVLogger::debug(QStringLiteral("- (void)mouseDown:"));
    m_pressed = true;
    setTextColor(Qt::black);
    update();
    // The block is called through a copy, so it may replace the stored one while it runs.
    if (const std::function<void()> block = m_mouseDownBlock)
        block();
}

void ZVPhotoSynnCoverButton::mouseUp()
{
    ZVLogger::debug(QStringLiteral("- (void)mouseUp:"));
    m_pressed = false;
    setTextColor(Qt::white);
    update();
    if (const std::function<void()> block = m_mouseUpBlock)
        block();
    // Tested after the release block has run, so a block that disables the button also holds back
    // the action.
    if (isEnabled() && targetAction().targetAnswersAction())
        targetAction().sendFrom(this);
}

void ZVPhotoSynnCoverButton::mouseExited()
{
    setTextColor(Qt::white);
    update();
}

void ZVPhotoSynnCoverButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    event->accept();
    mouseDown();
}

void ZVPhotoSynnCoverButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The release of the press made on this button, wherever the pointer is.
    if (event->button() == Qt::LeftButton && m_pressed)
        mouseUp();
}

void ZVPhotoSynnCoverButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Dragging out only turns the title white again; m_pressed stays set, so the later release
    // still counts.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        mouseExited();
}

void ZVPhotoSynnCoverButton::leaveEvent(QEvent *event)
{
    ZVButton::leaveEvent(event);
    mouseExited();
}
