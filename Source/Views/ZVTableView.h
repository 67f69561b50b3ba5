#pragma once
// The list table of the application (songs, artists, genres, countries,
// devices): rows 40 points high under a 27-point header, horizontal grid lines,
// alternating row colours and a blue selection that turns grey when the table
// is not the focused widget of the active window. Its columns keep their
// visibility, widths and order in the user defaults (see ZVTableColumnLayout);
// keys, context menus, copy, delete, import and export go to the delegate.
// A right click or the Menu key (Shift+F10) asks for the context menu; Ctrl+click
// belongs to the selection.
//
// Callers set the identifier, delegate and data source, add their columns and
// call setupTableHeaderMenu() once.

#include "Views/ZVCellHost.h"
#include "Views/ZVColumnedView.h"
#include "Views/ZVSongTableViewDelegate.h"
#include "Views/ZVTableViewDataSource.h"
#include "platform/ZVWeakDelegate.h"

#include <QTableView>

class ZVTableColumn;
class ZVTableColumnLayout;
class ZVTableModel;

class ZVTableView : public ZVColumnedView<QTableView>, public ZVCellHost
{
    Q_OBJECT
public:
    explicit ZVTableView(QWidget *parent = nullptr);
    ~ZVTableView() override;

    ZVTableViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(ZVTableViewDataSource *dataSource);
    ZVSongTableViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVSongTableViewDelegate *delegate) { m_delegate.set(delegate); }
    void reloadData();
    int numberOfRows() const;

    void setupTableHeaderMenu();
    void autoFitColumeWidth();

    void restoreSorting();

    QMenu *menuForEvent(QContextMenuEvent *event) override;
    bool validateMenuItem(QAction *item);
    void copy();
    void deleteAction(QObject *sender);
    void importAction();
    void exportAction();
    void performFindPanelAction();
    // Whether the selection is drawn in the active (blue) look.
    bool drawsActiveSelection() const;

    // ZVCellHost
    void willDisplayCell(ZVTextFieldCell *cell, const QModelIndex &index) override;
    int rowAtPoint(const QPointF &point) const override;
    int levelForRow(int) const override { return 0; }
    int editedRow() const override;
    int displayedColumnAtPoint(const QPointF &point) const override;
    float disclosureXOffset() const override { return 0; }
    QPointF contentOffset() const override { return scrollOffsetPoint(); }
    int rowHeightForCells() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void initSetup();
    void highlightSelectionInClipRect(QPainter *painter, const QRect &clip);

    ZVTableModel *m_model;
    ZVWeakDelegate<ZVTableViewDataSource> m_dataSource;
    ZVWeakDelegate<ZVSongTableViewDelegate> m_delegate;
};
