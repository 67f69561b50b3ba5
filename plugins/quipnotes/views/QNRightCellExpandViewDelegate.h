#pragma once
// What the expanded note editor reports to the note list: its text grew or
// shrank, editing began or ended (the list saves a changed text), another
// colour was chosen, the reminder was cleared, the collapse button clicked.

#include "views/QNRightTableViewCellItem.h"

class QNRightCellView;

class QNRightCellExpandViewDelegate
{
public:
    virtual ~QNRightCellExpandViewDelegate() = default;
    virtual void rightExpandCellHeightDidChangedWithItem(QNRightCellView *, const QNRightTableViewCellItemPtr &) {}
    virtual void rightExpandCellTextDidEnterEditingState(QNRightCellView *) {}
    virtual void rightExpandCellTextDidEndEditing(QNRightCellView *) {}
    virtual void rightExpandCellColorTypeDidChanged(QNRightCellView *, qint64) {}
    virtual void rightExpandCellDidDeleteRemindDate(QNRightCellView *) {}
    virtual void rightExpandCellCollapseAction(QNRightCellView *) {}
};
