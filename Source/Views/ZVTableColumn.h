#pragma once
// One column of a list table or outline: its identifier (the key under which
// its layout is stored), its header cell, the data cell that draws its rows,
// its width limits and its hide, sort and reorder permissions. A column keeps
// its own hidden flag; the owning view shows only columns whose flag is clear.

#include "Views/ZVTableColumnLayout.h"
#include "Views/ZVTableHeaderCell.h"
#include "Views/ZVTextFieldCell.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ZVTableColumn : public QObject
{
    Q_OBJECT
public:
    // A column made in code: it can hide, sort and be reordered.
    explicit ZVTableColumn(const QString &identifier, QObject *parent = nullptr);
    // A column described by an interface file: it can sort and be reordered but not hide.
    static ZVTableColumn *columnFromInterface(const QString &identifier, QObject *parent = nullptr);

    QString identifier() const { return m_identifier; }

    ZVTableHeaderCell &headerCell() { return m_headerCell; }
    const ZVTableHeaderCell &headerCell() const { return m_headerCell; }
    void setHeaderCell(const ZVTableHeaderCell &cell);
    // The cell that draws the rows; the column owns it.
    ZVTextFieldCell *dataCell() const { return m_dataCell; }
    void setDataCell(ZVTextFieldCell *cell);

    qreal width() const { return m_width; }
    // Kept within the minimum and maximum widths.
    void setWidth(qreal width);
    qreal minWidth() const { return m_minWidth; }
    void setMinWidth(qreal width);
    qreal maxWidth() const { return m_maxWidth; }
    void setMaxWidth(qreal width);
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable) { m_resizable = resizable; }

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool canHide() const { return m_canHide; }
    void setCanHide(bool canHide) { m_canHide = canHide; }
    bool canSort() const { return m_canSort; }
    void setCanSort(bool canSort) { m_canSort = canSort; }
    bool canReorder() const { return m_canReorder; }
    void setCanReorder(bool canReorder) { m_canReorder = canReorder; }
    bool defaultHide() const { return m_defaultHide; }
    void setDefaultHide(bool defaultHide) { m_defaultHide = defaultHide; }

    // Sets the alignment of both the header cell and the data cell.
    void setAlignment(Qt::Alignment alignment);
    bool isEditable() const { return m_editable; }
    // Sets the editability of the column and of its data cell.
    void setEditable(bool editable);

    // Fits the width to the header title, within the minimum and maximum widths.
    void sizeToFit();

    // The view the column is shown in (set when a view adds the column).
    ZVTableColumnLayout *layout() const { return m_layout; }
    void attachToLayout(ZVTableColumnLayout *layout) { m_layout = layout; }

private:
    void apply();

    QString m_identifier;
    ZVTableHeaderCell m_headerCell;
    QPointer<ZVTextFieldCell> m_dataCell;
    qreal m_width = 100;
    qreal m_minWidth = 10;
    qreal m_maxWidth = 1e6;
    bool m_resizable = true;
    bool m_hidden = false;
    bool m_canHide = true;
    bool m_canSort = true;
    bool m_canReorder = true;
    bool m_defaultHide = false;
    bool m_editable = false;
    QPointer<ZVTableColumnLayout> m_layout;
};
