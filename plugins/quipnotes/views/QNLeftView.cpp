/*
 * Shows grouped note lists in a tree whose rows are widgets laid over a small item model. The
 * first count record builds the items, fills the model, expands the tree and installs the cells;
 * later records write new counts into those same items and refresh their cells. Mouse presses and
 * selectItemWithIdentifier both change the selection model, and its signal leads to
 * selectionDidChange, which marks the cells and tells the controller. The view and the model share
 * the items, so a count written to one is seen through both.
 */
#include "views/QNLeftView.h"

#include "QNBundle.h"
#include "QNMainViewController.h"
#include "views/QNLeftViewCells.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

// The three groups and their lists as a two-level model. A header's internal
// id is (group + 1) << 8; a list's adds its child index + 1.
class QNLeftOutlineModel : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;

    // Replaces the lists inside a model reset because an internal id encodes only positions: an
    // index kept from before could decode to a different item.
    void setLists(const QList<QNLeftOutlineViewCellItemPtr> &lists)
    {
        beginResetModel();
        m_lists = lists;
        endResetModel();
    }

    QNLeftOutlineViewCellItemPtr itemAt(const QModelIndex &index) const
    {
        if (!index.isValid())
            return nullptr;
        // The second list of the first group has id 0x102: the high part 1 gives group 0 and the
        // low byte 2 gives child 1. A header's low byte is 0, so its child is -1. One byte leaves
        // room for 255 lists in a group.
        const quintptr id = index.internalId();
        const int group = int(id >> 8) - 1;
        const int child = int(id & 0xff) - 1;
        if (group < 0 || group >= m_lists.size())
            return nullptr;
        if (child < 0)
            return m_lists.at(group);
        const auto children = m_lists.at(group)->children();
        return child < children.size() ? children.at(child) : nullptr;
    }

    bool isHeader(const QModelIndex &index) const { return index.isValid() && (index.internalId() & 0xff) == 0; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (column != 0 || row < 0)
            return {};
        if (!parent.isValid())
            return row < m_lists.size() ? createIndex(row, 0, quintptr(row + 1) << 8) : QModelIndex();
        // List rows have no children, so the tree ends at the second level.
        if (!isHeader(parent))
            return {};
        const auto group = itemAt(parent);
        if (!group || row >= group->children().size())
            return {};
        // The header's low byte is 0, so the OR acts as an addition: header 0x200 with row 0 gives
        // 0x201.
        return createIndex(row, 0, parent.internalId() | quintptr(row + 1));
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || isHeader(child))
            return {};
        const int group = int(child.internalId() >> 8) - 1;
        // Row, column and id must equal those index() gives the header, because Qt compares them
        // to decide whether two indexes are the same.
        return createIndex(group, 0, quintptr(group + 1) << 8);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (!parent.isValid())
            return int(m_lists.size());
        if (!isHeader(parent))
            return 0;
        const auto group = itemAt(parent);
        return group ? int(group->children().size()) : 0;
    }

    int columnCount(const QModelIndex & = {}) const override { return 1; }

    bool hasChildren(const QModelIndex &parent = {}) const override
    {
        if (!parent.isValid())
            return !m_lists.isEmpty();
        const auto item = itemAt(parent);
        return isHeader(parent) && item && item->hasChildren();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto item = itemAt(index);
        if (!item)
            return {};
        // The display role gets no value, since the cell widgets show the title; the model serves
        // it only for tooltips and accessibility.
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return item->title();
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Only list rows are selectable; headers are not.
        return isHeader(index) ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }

private:
    QList<QNLeftOutlineViewCellItemPtr> m_lists;
};

namespace {

// Rows are drawn by their cells; the delegate only gives the heights.
class RowHeights : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        int height = QNLeftView::ListRowHeight;
        // Only headers lack a parent. With three headers and nine lists the rows add up to 47 + 2
        // * 60 + 9 * 36 = 491.
        if (!index.parent().isValid())
            height = index.row() == 0 ? QNLeftView::FirstHeaderHeight : QNLeftView::HeaderHeight;
        return QSize(option.rect.width(), height);
    }
};

} // namespace

QNLeftOutlineView::QNLeftOutlineView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("QNLeftOutlineView"));
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // The rows have three different heights; with uniform heights on, the tree would use one row's
    // height for all of them.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlternatingRowColors(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new RowHeights(this));
}

bool QNLeftOutlineView::isSecondaryClick(const QMouseEvent *event)
{
    return event->button() == Qt::RightButton ||
           (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
}

void QNLeftOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The cast is unchecked, so this view must only be given a QNLeftOutlineModel, as QNLeftView
    // does.
    auto *model = static_cast<QNLeftOutlineModel *>(this->model());
    // Accepted before any return, so a press on a header or on empty space does not travel on to
    // the parent widget. The base handler is not called, so QTreeView's own press handling never
    // runs.
    event->accept();
    if (!index.isValid() || !model || model->isHeader(index))
        return; // never an empty selection, never a header
    if (isSecondaryClick(event)) {
        // Only the Trash row answers the secondary click: it shows the trash.
        const auto item = model->itemAt(index);
        // This changes the selection but leaves the current index where it was, unlike the primary
        // click below.
        if (item && item->identifier() == 9)
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    if (event->button() == Qt::LeftButton)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QNLeftOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first press has already selected the row, so the second one is taken and does nothing.
    event->accept();
}

void QNLeftOutlineView::keyPressEvent(QKeyEvent *event)
{
    // Ignoring the event passes the key to the parent widget, so arrow keys do not move the
    // selection here.
    event->ignore();
}

QNLeftView::QNLeftView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNLeftView"));
    m_outlineView = new QNLeftOutlineView(this);
    m_model = new QNLeftOutlineModel(this);
    m_outlineView->setModel(m_model);
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would not follow the selection in use.
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QNLeftView::selectionDidChange);
}

QNLeftView::~QNLeftView() = default;

QNMainViewController *QNLeftView::mainController() const
{
    return m_mainController;
}

void QNLeftView::setMainController(QNMainViewController *controller)
{
    // Only stored: a row selected before this call is not reported to the new controller.
    m_mainController = controller;
}

void QNLeftView::reloadWithModel(const QNCountModelPtr &counts)
{
    if (!counts)
        return;
    // An empty list marks the first record, the only one that builds items.
    if (m_lists.isEmpty()) {
        const QList<std::pair<const char *, QList<qint64>>> groups = {
            {"QNRootItem_List", {1, 2, 3, 4, 5, 6}},
            {"QNRootItem_Scheduled", {7}},
            {"QNRootItem_Completed", {8, 9}},
        };
        QList<QNLeftOutlineViewCellItemPtr> lists;
        for (const auto &[titleKey, ids] : groups) {
            auto header = QNLeftOutlineViewCellItem::rootItemWithTitle(QNLocalized(QString::fromUtf8(titleKey)));
            for (qint64 id : ids) {
                auto item = QNLeftOutlineViewCellItem::itemWithIdentifier(id);
                // The ids above all lie in 1 to 9, so the item is never null here.
                item->setNumWithModel(counts);
                header->addChildItem(item);
            }
            lists.append(header);
        }
        m_lists = lists;
        // The order matters: the reset in setLists collapses the tree and drops its row widgets,
        // so expanding and installing cells must come after it. m_lists is set before the
        // selection below, because selectionDidChange walks it.
        m_model->setLists(m_lists);
        m_outlineView->expandAll();
        installCells();
    } else {
        for (const auto &group : std::as_const(m_lists))
            for (const auto &item : group->children()) {
                // The items are changed in place and the model sends no change signal, so the
                // selection survives and each cell has to be refreshed by hand.
                item->setNumWithModel(counts);
                if (QNLTableMainCell *cell = cellForIdentifier(item->identifier()))
                    cell->refresh();
            }
    }
    // On the first record this also makes the controller load the All list, through the selection
    // signal. Later records find a selection and cause no new load.
    if (!m_outlineView->selectionModel()->hasSelection())
        selectDefaultRow();
}

void QNLeftView::installCells()
{
    const int width = m_outlineView->viewport()->width();
    for (int g = 0; g < m_model->rowCount(); ++g) {
        const QModelIndex headerIndex = m_model->index(g, 0);
        auto *header = new QNLTableHeaderCell();
        header->setTitle(m_model->itemAt(headerIndex)->title());
        header->resize(width, 30);
        // The tree takes ownership of the widget, which is why it is created without a parent and
        // never deleted here.
        m_outlineView->setIndexWidget(headerIndex, header);
        for (int c = 0; c < m_model->rowCount(headerIndex); ++c) {
            const QModelIndex index = m_model->index(c, 0, headerIndex);
            auto *cell = new QNLTableMainCell();
            cell->resize(width, 30);
            cell->setItem(m_model->itemAt(index));
            m_outlineView->setIndexWidget(index, cell);
        }
    }
}

void QNLeftView::selectDefaultRow()
{
    selectItemWithIdentifier(1);
}

bool QNLeftView::selectItemWithIdentifier(qint64 identifier)
{
    for (int g = 0; g < m_model->rowCount(); ++g) {
        const QModelIndex headerIndex = m_model->index(g, 0);
        for (int c = 0; c < m_model->rowCount(headerIndex); ++c) {
            const QModelIndex index = m_model->index(c, 0, headerIndex);
            // Only children are tested, so the header items' identifier 0 never matches and asking
            // for 0 returns false.
            if (m_model->itemAt(index)->identifier() == identifier) {
                // If the row is already selected, Qt sends no selectionChanged, so the controller
                // is not asked again although the result is true.
                m_outlineView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
                return true;
            }
        }
    }
    return false;
}

QNLeftOutlineViewCellItemPtr QNLeftView::selectedItem() const
{
    // Single selection and one column leave at most one index here.
    const QModelIndexList rows = m_outlineView->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? nullptr : m_model->itemAt(rows.first());
}

// Also gives null when the row exists but has no cell installed yet, because the cast of a missing
// widget is null.
QNLTableMainCell *QNLeftView::cellForIdentifier(qint64 identifier) const
{
    for (int g = 0; g < m_model->rowCount(); ++g) {
        const QModelIndex headerIndex = m_model->index(g, 0);
        for (int c = 0; c < m_model->rowCount(headerIndex); ++c) {
            const QModelIndex index = m_model->index(c, 0, headerIndex);
            if (m_model->itemAt(index)->identifier() == identifier)
                return qobject_cast<QNLTableMainCell *>(m_outlineView->indexWidget(index));
        }
    }
    return nullptr;
}

QList<QNLTableHeaderCell *> QNLeftView::headerCells() const
{
    QList<QNLTableHeaderCell *> cells;
    for (int g = 0; g < m_model->rowCount(); ++g)
        if (auto *cell = qobject_cast<QNLTableHeaderCell *>(m_outlineView->indexWidget(m_model->index(g, 0))))
            cells.append(cell);
    return cells;
}

int QNLeftView::rowForIdentifier(qint64 identifier) const
{
    int row = 0;
    for (int g = 0; g < m_model->rowCount(); ++g) {
        // Steps over the group's header. The headers take rows 0, 7 and 9, so identifier 7 is
        // found at row 8 and identifier 9 at row 11.
        ++row;
        const QModelIndex headerIndex = m_model->index(g, 0);
        for (int c = 0; c < m_model->rowCount(headerIndex); ++c, ++row)
            if (m_model->itemAt(m_model->index(c, 0, headerIndex))->identifier() == identifier)
                return row;
    }
    return -1;
}

void QNLeftView::selectionDidChange()
{
    const QNLeftOutlineViewCellItemPtr selected = selectedItem();
    // Every cell is set, not just the two that changed, so one pass clears the old mark and sets
    // the new one. Items are compared by pointer, which works because the model returns the same
    // objects that m_lists holds.
    for (const auto &group : std::as_const(m_lists))
        for (const auto &item : group->children())
            if (QNLTableMainCell *cell = cellForIdentifier(item->identifier()))
                cell->setSelected(item == selected);
    // An empty selection clears the marks but is not reported. The controller is held in a
    // QPointer, which turns null when it is destroyed, so the call is then skipped.
    if (selected && m_mainController)
        m_mainController->leftViewDoSelectItem(selected);
}

void QNLeftView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_outlineView->setGeometry(rect());
}
