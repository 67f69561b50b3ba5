// Dragging notes: reordering within a list, drops on the left list's rows
// and the notes' text for other applications.

#include "views/QNRightView.h"

void QNRightView::setUpNoteDrags() {}
