/*
 * Compares the remembered parent with the present one, so only a move from some parent to none is
 * logged, and signals a resize after the base class has handled it.
 */
#include "content/ZVRightView.h"

#include "Utils/ZVLogger.h"

#include <QEvent>

ZVRightView::ZVRightView(QWidget *parent) : QWidget(parent), m_lastParent(parent) {}

bool ZVRightView::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        if (m_lastParent && !parentWidget())
            ZVLogger::debug(QStringLiteral("removeFromSuperview"));
        m_lastParent = parentWidget();
    }
    return QWidget::event(event);
}

void ZVRightView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}
