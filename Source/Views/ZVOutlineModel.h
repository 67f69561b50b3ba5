#pragma once
// The tree item model of the outline. Children are asked of the data source
// the first time a parent's rows are needed and kept until the next reload.

#include "Views/ZVListModel.h"

#include <memory>
#include <vector>

class ZVOutlineView;
class ZVTableColumnLayout;

class ZVOutlineModel : public ZVListModel
{
    Q_OBJECT
public:
    explicit ZVOutlineModel(ZVOutlineView *outline);
    ~ZVOutlineModel() override;
    void setColumnLayout(ZVTableColumnLayout *layout) { m_layout = layout; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QVariant itemForIndex(const QModelIndex &index) const;

protected:
    void clearRows() override;

private:
    struct Node
    {
        QVariant item;
        Node *parent = nullptr;
        int row = 0;
        bool loaded = false;
        std::vector<std::unique_ptr<Node>> children;
    };
    Node *nodeFor(const QModelIndex &index) const;
    void load(Node *node) const;

    ZVOutlineView *m_outline;
    ZVTableColumnLayout *m_layout = nullptr;
    std::unique_ptr<Node> m_root;
};
