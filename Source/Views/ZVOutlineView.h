#pragma once
// The hierarchical list of the application (the phone's folders in list form,
// the music folders): the look and the stored column layout of the list table,
// a disclosure triangle moved right by disclosureXOffset (plus 6 points per
// level), saving and restoring which rows are expanded, and the list's side of
// in-place renaming: the editor follows the row while the list scrolls, grows
// with the typed text, and the rename is cancelled by Escape or when the name
// scrolls under the header or out of the visible area. A right click or the
// Menu key (Shift+F10) asks for the context menu; Ctrl+click belongs to the
// selection.
//
// Rows are the visible rows, counted from the top of the expanded tree.

#include "Views/ZVCellHost.h"
#include "Views/ZVColumnedView.h"
#include "Views/ZVOutlineViewDataSource.h"
#include "Views/ZVOutlineViewDelegate.h"
#include "Views/ZVRenameTextView.h"
#include "platform/ZVWeakDelegate.h"

#include <QPersistentModelIndex>
#include <QRecursiveMutex>
#include <QTreeView>

class QMenu;
class ZVOutlineModel;

class ZVOutlineView : public ZVColumnedView<QTreeView>, public ZVCellHost, public ZVRenameTextViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool zvRenaming READ zvRenaming WRITE setZvRenaming)
public:
    explicit ZVOutlineView(QWidget *parent = nullptr);
    ~ZVOutlineView() override;

    ZVOutlineViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(ZVOutlineViewDataSource *dataSource);
    ZVOutlineViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVOutlineViewDelegate *delegate) { m_delegate.set(delegate); }
    void reloadData();
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    void setupTableHeaderMenu();
    void setupNotifications();
    void autoFitColumeWidth();
    void restoreSorting();
    void removeAllSortingHeader();

    int numberOfRows() const;
    QVariant itemAtRow(int row) const;
    int rowForItem(const QVariant &item) const;
    int levelForRow(int row) const override;
    bool isItemExpanded(const QVariant &item) const;
    void expandItem(const QVariant &item);
    void collapseItem(const QVariant &item);
    QModelIndex indexOfRow(int row, int logicalColumn = 0) const;
    int rowOfIndex(const QModelIndex &index) const;
    int selectedRow() const;
    void selectRow(int row, bool extend = false);
    QRectF frameOfCellAtColumnRow(int displayColumn, int row) const;
    QRectF frameOfOutlineCellAtRow(int row) const;
    // Starts editing a cell (the column must be editable).
    void editColumnRowWithEventSelect(int displayColumn, int row, QEvent *event, bool select);

    QVariantList expandedItems() const;
    void restoreExpandedStateWithArray(const QVariantList &items);
    void saveExpandedStateToItems();
    void restoreExpandedStateFromItems();

    float disclosureXOffset() const override { return m_disclosureXOffset; }
    void setDisclosureXOffset(float offset);
    bool zvRenaming() const { return m_zvRenaming; }
    void setZvRenaming(bool renaming);

    // The view's own context menu, shown when the delegate offers none.
    QMenu *menu() const { return m_menu; }
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    bool validateMenuItem(QAction *item);
    void deleteAction(QObject *sender);
    void importAction();
    void exportAction();
    bool drawsActiveSelection() const;

    // Ends an open rename without handing the typed name on; the row stays selected.
    void cancelRename();
    QRectF adjustScroll(const QRectF &proposedVisibleRect);
    // Takes the outline out of its parent; no row stays selected.
    void removeFromSuperview();

    // ZVRenameTextViewDelegate
    void textViewDidChangeText(ZVRenameTextView *textView) override;
    bool textViewDoCommandBySelector(ZVRenameTextView *textView, const QString &command) override;

    // ZVCellHost
    void willDisplayCell(ZVTextFieldCell *cell, const QModelIndex &index) override;
    int rowAtPoint(const QPointF &point) const override;
    int editedRow() const override;
    int displayedColumnAtPoint(const QPointF &point) const override;
    QPointF contentOffset() const override { return scrollOffsetPoint(); }
    int rowHeightForCells() const override { return m_rowHeight; }

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void setup();
    void invalidateRows() { m_rowsValid = false; }
    const QList<QPersistentModelIndex> &rows() const;
    ZVRenameTextView *renameTextView() const;
    // The rename cell of an open edit when it is exactly the name cell class.
    class ZVCenterIconTextFieldCell *exactRenameCell(ZVRenameTextView *textView) const;

    ZVOutlineModel *m_model;
    ZVWeakDelegate<ZVOutlineViewDataSource> m_dataSource;
    ZVWeakDelegate<ZVOutlineViewDelegate> m_delegate;
    int m_rowHeight = 40;
    float m_disclosureXOffset = 10;
    bool m_zvRenaming = false;
    QMenu *m_menu = nullptr;
    QPersistentModelIndex m_editingIndex;
    mutable QList<QPersistentModelIndex> m_rows;
    mutable bool m_rowsValid = false;
    mutable QRecursiveMutex m_expandLock;
};
