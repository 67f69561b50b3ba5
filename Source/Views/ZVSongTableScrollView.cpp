/*
 * Removes a scroll area's frame and keeps both its scroll bars permanently visible.
 */
#include "Views/ZVSongTableScrollView.h"

#include <QAbstractScrollArea>

void ZVSongTableScrollView::configure(QAbstractScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
