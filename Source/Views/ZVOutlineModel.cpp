/*
 * Presents the data source's items to Qt's views as a tree of nodes that is filled one level at a
 * time, when a parent's rows are first needed. An index carries a raw pointer to its node, and an
 * invalid index stands for the hidden root. Cell values are not kept here: reading and writing go
 * to the source with the node's item and the column found through the layout.
 */
#include "Views/ZVOutlineModel.h"

#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableColumnLayout.h"

ZVOutlineModel::ZVOutlineModel(ZVOutlineView *outline)
    : ZVListModel(outline), m_outline(outline), m_root(std::make_unique<Node>())
{}

ZVOutlineModel::~ZVOutlineModel() = default;

ZVOutlineModel::Node *ZVOutlineModel::nodeFor(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

void ZVOutlineModel::load(Node *node) const
{
    if (node->loaded)
        return;
    // The mark is set before the source is asked, so a call back into the model does not load the
    // same node twice. Without a source the node counts as loaded and empty until the rows are
    // cleared.
    node->loaded = true;
    ZVOutlineViewDataSource *source = m_outline->dataSource();
    if (!source)
        return;
    const int count = source->outlineViewNumberOfChildrenOfItem(m_outline, node->item);
    for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<Node>();
        child->item = source->outlineViewChildOfItem(m_outline, i, node->item);
        // Parent and row are stored so that parent() can build its index without a search.
        child->parent = node;
        child->row = i;
        node->children.push_back(std::move(child));
    }
}

QModelIndex ZVOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    Node *node = nodeFor(parent);
    load(node);
    if (row < 0 || column < 0 || row >= int(node->children.size()) || column >= columnCount())
        return {};
    // The cells of one row share a node pointer and differ just in the column. The pointer stays
    // good while the tree lives, since growing the vector moves the owning pointers and not the
    // nodes.
    return createIndex(row, column, node->children[size_t(row)].get());
}

QModelIndex ZVOutlineModel::parent(const QModelIndex &child) const
{
    Node *node = nodeFor(child);
    // Top-level nodes hang under the hidden root, which must not show up as an index, so their
    // parent is reported as invalid.
    if (!child.isValid() || !node->parent || node->parent == m_root.get())
        return {};
    return createIndex(node->parent->row, 0, node->parent);
}

int ZVOutlineModel::rowCount(const QModelIndex &parent) const
{
    // Children belong to column 0, as is usual for Qt tree models.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    Node *node = nodeFor(parent);
    // An item that is not expandable is reported as empty without asking the source for its
    // children.
    if (parent.isValid() && !hasChildren(parent))
        return 0;
    load(node);
    return int(node->children.size());
}

bool ZVOutlineModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return true;
    ZVOutlineViewDataSource *source = m_outline->dataSource();
    return parent.column() == 0 && source && source->outlineViewIsItemExpandable(m_outline, nodeFor(parent)->item);
}

QVariant ZVOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    ZVOutlineViewDataSource *source = m_outline->dataSource();
    ZVTableColumn *column = m_layout ? m_layout->columnAtLogicalIndex(index.column()) : nullptr;
    if (!source || !column)
        return {};
    return source->outlineViewObjectValueForTableColumnByItem(m_outline, column, nodeFor(index)->item);
}

bool ZVOutlineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ZVOutlineViewDataSource *source = m_outline->dataSource();
    ZVTableColumn *column = m_layout ? m_layout->columnAtLogicalIndex(index.column()) : nullptr;
    if (!index.isValid() || role != Qt::EditRole || !source || !column)
        return false;
    source->outlineViewSetObjectValueForTableColumnByItem(m_outline, value, column, nodeFor(index)->item);
    // The signal follows the write, so a view that reads the cell again gets what the source now
    // holds.
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ZVOutlineModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = ZVListModel::flags(index);
    ZVTableColumn *column = m_layout ? m_layout->columnAtLogicalIndex(index.column()) : nullptr;
    if (column && column->isEditable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ZVOutlineModel::itemForIndex(const QModelIndex &index) const
{
    return index.isValid() ? nodeFor(index)->item : QVariant();
}

void ZVOutlineModel::clearRows()
{
    // Replacing the root frees the whole tree and leaves the pointers in earlier indexes dangling,
    // so this belongs inside a model reset.
    m_root = std::make_unique<Node>();
}
