#pragma once
// The left pane of the notes page: the nine note lists in three groups
// (Lists: all and the five colours; Scheduled; Completed: completed and
// trash), each row with its icon, title and note count. The list is built at
// the first count record and afterwards only its counts change; from then on
// exactly one list row is selected, and selecting a row asks the page
// controller to load that list. Group headers cannot be selected or
// collapsed. The list never takes the keyboard focus (it stays in the note
// pane) and shows no context menu; a secondary click selects the Trash row
// and does nothing on the others. Main thread.

#include "core/QNCountModel.h"
#include "views/QNLeftOutlineViewCellItem.h"
#include "views/QNLeftViewCells.h"

#include <QPointer>
#include <QTreeView>
#include <QWidget>

class QNLeftOutlineModel;
class QNMainViewController;

class QNLeftOutlineView : public QTreeView
{
    Q_OBJECT
public:
    explicit QNLeftOutlineView(QWidget *parent = nullptr);

    bool acceptsFirstResponder() const { return false; }
    // Whether a press is the secondary click: the right button, or the left
    // one with Control held.
    static bool isSecondaryClick(const QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class QNLeftView : public QWidget
{
    Q_OBJECT
public:
    // Row heights: list rows, the first group header, the other headers.
    static constexpr int ListRowHeight = 36;
    static constexpr int FirstHeaderHeight = 47;
    static constexpr int HeaderHeight = 60;

    explicit QNLeftView(QWidget *parent = nullptr);
    ~QNLeftView() override;

    QNLeftOutlineView *outlineView() const { return m_outlineView; }
    QList<QNLeftOutlineViewCellItemPtr> lists() const { return m_lists; }
    QNMainViewController *mainController() const;
    void setMainController(QNMainViewController *controller);

    // Builds the list at the first record, later refreshes the counts; keeps
    // the selected row, or selects All when none is. Nothing without a record.
    void reloadWithModel(const QNCountModelPtr &counts);
    // Selects the All list.
    void selectDefaultRow();
    // Selects the row of a list id (1 … 9); false when it has no row.
    bool selectItemWithIdentifier(qint64 identifier);

    // The selected list, or null.
    QNLeftOutlineViewCellItemPtr selectedItem() const;
    // The cell of a list id, or null.
    QNLTableMainCell *cellForIdentifier(qint64 identifier) const;
    // The header cells in order.
    QList<QNLTableHeaderCell *> headerCells() const;
    // The visual row (0 the first header) of a list id, or -1.
    int rowForIdentifier(qint64 identifier) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectionDidChange();
    void installCells();

    QPointer<QNLeftOutlineView> m_outlineView;
    QNLeftOutlineModel *m_model = nullptr;
    QList<QNLeftOutlineViewCellItemPtr> m_lists;
    QPointer<QNMainViewController> m_mainController;
};
