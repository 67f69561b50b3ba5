#pragma once
// What the note-store client makes the notes page's views do. The page
// implements it (every operation defaults to nothing) and keeps it alive as
// long as the client. Every call comes on the main thread.

#include "core/QNCountModel.h"
#include "core/QuipnoteModel.h"

#include <QList>
#include <QString>
#include <memory>

class QNNoteStoreViews
{
public:
    virtual ~QNNoteStoreViews() = default;

    // The left list's `reloadWithModel:` with new counts.
    virtual void leftViewReloadWithModel(const QNCountModelPtr &counts) {}
    // The first counts that reached this process (the page's usage event).
    virtual void addLogEvent(const QNCountModelPtr &counts) {}
    // The right view's `reloadWithModels:andLeftSelectedItem:`.
    virtual void rightViewReloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                                              qint64 leftItemIdentifier)
    {}
    // The right view's `reloadWithModels:andGlobalSearchStr:`.
    virtual void rightViewReloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes, const QString &text)
    {}
    // The right view's `updateModelFromCloud:actionType:` with a note or an
    // attachment (1 inserted, 2 updated, 3 deleted).
    virtual void rightViewUpdateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action) {}
    // Before a list is selected: the right view takes the keyboard focus when
    // its window's focus is elsewhere.
    virtual void rightViewMakeFirstResponder() {}
    virtual void syncButtonStartAnimation() {}
    virtual void syncButtonStopAnimation() {}
};
