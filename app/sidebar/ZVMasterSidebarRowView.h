#pragma once
// One row of the sidebar table: it paints the row background and a one-point
// separator at its bottom edge, and holds the row's cell view. Its selected
// state follows its node: a selection change that disagrees with the node's
// `selected` flag is taken only while a mouse press in a sidebar cell is being
// handled, so the controller stays the one authority on selection. Selecting
// or deselecting a row also repaints the row above it, whose separator
// colour depends on this row. Main thread only.

#include "sidebar/ZVMasterSidebarViewModel.h"

#include <QWidget>

class ZVMasterSidebarTableView;

class ZVMasterSidebarRowView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Identifier = QStringLiteral("masterSidebarRowView");

    explicit ZVMasterSidebarRowView(const QRect &frame = {}, QWidget *parent = nullptr);

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    ZVMasterSidebarViewModel::Pointer objectValue() const { return m_objectValue; }
    void setObjectValue(const ZVMasterSidebarViewModel::Pointer &node) { m_objectValue = node; }
    bool isChild() const { return m_isChild; }
    void setIsChild(bool isChild) { m_isChild = isChild; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The separator colour: the highlight line when this row or the one below is selected.
    QColor separatorColor() const;
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVMasterSidebarTableView *tableView() const;

    QString m_identifier;
    ZVMasterSidebarViewModel::Pointer m_objectValue;
    bool m_isChild = false;
    bool m_selected = false;
};
