// The pane's commands: the context menu, the menu items of the host and
// their validation, copying, deleting, restoring and emptying the trash.

#include "views/QNRightView.h"

void QNRightView::setUpCommands() {}

void QNRightView::showMessageWithTitle(const QString &message, const QString &title)
{
    Q_UNUSED(message);
    Q_UNUSED(title);
}

QString QNRightView::combinedTextForQuipnotes(const QList<int> &rows) const
{
    Q_UNUSED(rows);
    return {};
}
