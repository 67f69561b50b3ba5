#pragma once
// The base of the note table's row views: a plain view that holds one cell
// (its first child, kept at the row's whole bounds), remembers the reuse
// identifier the table pools it under, and draws no system selection (the
// cell draws its own). Setting the selected state redraws the row at once;
// a row taken out of the table for reuse is set unselected first.

#include <QPointer>
#include <QWidget>

class QNTableRowView : public QWidget
{
    Q_OBJECT
public:
    explicit QNTableRowView(QWidget *parent = nullptr);

    QWidget *cellView() const { return m_cell; }
    // Puts the cell into this row (the previous one is hidden, not deleted:
    // the table pools it).
    void setCellView(QWidget *cell);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

    // The row's view-model, for the table's users (not read by the table).
    const void *objectValue() const { return m_objectValue; }
    void setObjectValue(const void *value) { m_objectValue = value; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_cell;
    bool m_selected = false;
    const void *m_objectValue = nullptr;
};
