// The pane's voice recording: the record click, the bubble, the recognizer's
// answers and the note made from a recording.

#include "views/QNRightView.h"

void QNRightView::setUpRecording() {}

bool QNRightView::recordButtonIsRecording() const
{
    return false;
}
