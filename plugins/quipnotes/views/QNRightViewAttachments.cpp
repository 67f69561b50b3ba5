// The pane's attachments and reminders: adding files to a note, opening,
// previewing, saving, downloading and deleting them, and the reminder picker.

#include "views/QNRightView.h"

void QNRightView::setUpAttachments() {}

void QNRightView::attachmentViewOpenAction(QWidget *sender)
{
    Q_UNUSED(sender);
}

void QNRightView::showDatePickerWithViewAttachViewIsMenuClick(QWidget *view, QWidget *attachView, bool isMenuClick)
{
    Q_UNUSED(view);
    Q_UNUSED(attachView);
    Q_UNUSED(isMenuClick);
}
