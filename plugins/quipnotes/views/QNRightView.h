#pragma once
// The notes page's right pane: the notes of the list chosen on the left or
// of a search. The page controller creates it once, gives it itself as
// `mainController` and calls the members below on the main thread.

#include "core/QuipnoteModel.h"
#include "views/QNLeftOutlineViewCellItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QNMainViewController;
class QNNavView;

class QNRightView : public QWidget
{
    Q_OBJECT
public:
    explicit QNRightView(QWidget *parent = nullptr);
    ~QNRightView() override;

    QNMainViewController *mainController() const;
    void setMainController(QNMainViewController *controller);
    QNLeftOutlineViewCellItemPtr leftItem() const { return m_leftItem; }

    // Shows the notes of a left list (the reply of its query).
    void reloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                             const QNLeftOutlineViewCellItemPtr &item);
    // Shows search results; an empty text returns to the selected list.
    void reloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes, const QString &text);
    // One change reported by the note store: a note or an attachment record,
    // action 1 inserted, 2 updated, 3 deleted.
    void updateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action);

    void enableRecordButton();
    void disableRecordButton();
    void navExpandButtonDidClick(QNNavView *navView);
    void navShowFinishedButtonDidClick(QNNavView *navView);

private:
    QPointer<QNMainViewController> m_mainController;
    QNLeftOutlineViewCellItemPtr m_leftItem;
    QList<QuipnoteModelPtr> m_currentQuipnotes;
};
