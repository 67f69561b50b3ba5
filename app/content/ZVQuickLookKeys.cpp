/*
 * Rebuilds a key press as a new event on the stack and delivers it synchronously; the answer true
 * means it was sent, not that the view made use of it.
 */
#include "content/ZVQuickLookKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool ZVQuickLookKeys::forwardPanelKeyToView(QEvent *event, QWidget *view)
{
    if (!event || event->type() != QEvent::KeyPress || !view)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Escape)
        return false;
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   ushort(key->count()));
    QCoreApplication::sendEvent(view, &copy);
    return true;
}
