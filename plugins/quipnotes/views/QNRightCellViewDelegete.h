#pragma once
// What a note cell reports to the note list: the finished box clicked, and
// files dropped on its bubble (local file URLs, in drop order).

#include "views/QNRightTableViewCellItem.h"

#include <QList>
#include <QUrl>

class QNRightCellView;

class QNRightCellViewDelegete
{
public:
    virtual ~QNRightCellViewDelegete() = default;
    virtual void rightCellViewWillFinishWithItem(QNRightCellView *, const QNRightTableViewCellItemPtr &) {}
    virtual void rightCellViewWillUnFinishWithItem(QNRightCellView *, const QNRightTableViewCellItemPtr &) {}
    virtual void rightCellViewDidDropAttachments(QNRightCellView *, const QList<QUrl> &) {}
};
