/*
 * Couples a list of column objects with a header view and keeps the two in step. columnDidChange
 * copies a column's state into the header, and onSectionResized takes a user's drag back into the
 * column, with m_syncDepth telling the two directions apart. Columns are added first;
 * setupTableHeaderMenu then applies the stored layout and builds the menu, leaving width fitting
 * to two pending flags until the view is visible. m_columns stays in logical order, while display
 * order is read from the header.
 */
#include "Views/ZVTableColumnLayout.h"

#include "Views/ZVListModel.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableHeaderView.h"
#include "Views/ZVTableviewTextFieldCell.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <algorithm>
#include <cmath>

namespace {

// Dynamic property on the column object. A column that never had it set reads back as an empty
// string, which means no indicator.
const char *const kIndicatorProperty = "zvIndicatorImage";
// The view width the columns were last fitted to.
const char *const kFittedWidthProperty = "zvFittedWidth";

// Changes made by the layout itself are not user resizes.
class SyncGuard
{
public:
    // A counter, because guards nest: addTableColumn holds one while columnDidChange takes
    // another, so the depth runs 1, 2, 1, 0 and the inner guard's end does not reopen the resize
    // handler too early.
    explicit SyncGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~SyncGuard() { --m_depth; }

private:
    int &m_depth;
};

} // namespace

// The view is the parent and destroys the layout with itself.
ZVTableColumnLayout::ZVTableColumnLayout(QAbstractItemView *view, ZVListModel *model)
    : QObject(view), m_view(view), m_model(model), m_header(new ZVTableHeaderView(this, view))
{
    connect(m_header, &QHeaderView::sectionResized, this, &ZVTableColumnLayout::onSectionResized);
    // The first showing gives the view its real width (see viewShown).
    view->viewport()->installEventFilter(this);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_headerMenu)
            m_headerMenu->popup(m_header->mapToGlobal(pos));
    });
}

ZVTableColumnLayout::~ZVTableColumnLayout()
{
    // The menu is created without a parent, so it has to be deleted here.
    delete m_headerMenu;
}

// The event is passed on, so the viewport still handles its own showing. Later showings also reach
// viewShown, which does nothing once the pending flags are clear.
bool ZVTableColumnLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_view && watched == m_view->viewport())
        viewShown();
    return QObject::eventFilter(watched, event);
}

QString ZVTableColumnLayout::hiddenKey(const ZVTableColumn *column) const
{
    // mid(5) cuts the five characters of "ZVCO_" from the order key, so the "(null)" substitute is
    // shared: table "hosts" and column "name" give "ZVH_hosts_name". Changing that prefix's length
    // means changing the 5 here and in widthKey.
    return QStringLiteral("ZVH_%1_%2").arg(orderKey().mid(5), column->identifier());
}

QString ZVTableColumnLayout::widthKey(const ZVTableColumn *column) const
{
    return QStringLiteral("ZVW_%1_%2").arg(orderKey().mid(5), column->identifier());
}

QString ZVTableColumnLayout::orderKey() const
{
    return QStringLiteral("ZVCO_") + (m_identifier.isEmpty() ? QStringLiteral("(null)") : m_identifier);
}

// The column is fully configured before addTableColumn, so the first columnDidChange already finds
// its data cell and width. The default hidden state takes effect in setupTableHeaderMenu, and only
// where no state is stored.
ZVTableColumn *ZVTableColumnLayout::addColumn(const QString &identifier, const QString &title, Qt::Alignment alignment,
                                              bool defaultHide)
{
    auto *column = new ZVTableColumn(identifier, this);
    ZVTableHeaderCell header(title, alignment);
    header.setLeftPadding(15);
    header.setRightPadding(15);
    column->setHeaderCell(header);
    column->setCanHide(true);
    column->setCanSort(true);
    column->setCanReorder(true);
    column->setDefaultHide(defaultHide);
    auto *cell = new ZVTableviewTextFieldCell;
    cell->setLeftPadding(15);
    cell->setRightPadding(15);
    cell->setAlignment(alignment);
    column->setDataCell(cell);
    column->setMinWidth(50);
    column->setWidth(100);
    column->setEditable(false);
    column->setResizable(true);
    addTableColumn(column);
    rebuildHeaderCells();
    return column;
}

void ZVTableColumnLayout::addTableColumn(ZVTableColumn *column)
{
    // Inserting and sizing a section makes the header report a resize, which must not be taken for
    // the user's.
    SyncGuard guard(m_syncDepth);
    column->setParent(this);
    // The list grows inside the model's call, which leaves the moment of insertion to the model.
    // It has to be done before columnDidChange, which looks the column up in m_columns and returns
    // if it is not there.
    m_model->appendColumn([&] { m_columns.append(column); });
    column->attachToLayout(this);
    columnDidChange(column);
}

// Hidden sections keep their visual index in a QHeaderView, so hidden columns are part of the
// result, at their place. Callers that want visible ones filter for themselves.
QList<ZVTableColumn *> ZVTableColumnLayout::tableColumns() const
{
    QList<ZVTableColumn *> ordered;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        if (ZVTableColumn *column = columnAtLogicalIndex(m_header->logicalIndex(visual)))
            ordered.append(column);
    }
    return ordered;
}

ZVTableColumn *ZVTableColumnLayout::columnAtLogicalIndex(int logical) const
{
    return logical >= 0 && logical < m_columns.size() ? m_columns.at(logical) : nullptr;
}

// Answers -1 for a column that is not in this layout. The const_cast only satisfies the list's
// element type.
int ZVTableColumnLayout::logicalIndexOf(const ZVTableColumn *column) const
{
    return int(m_columns.indexOf(const_cast<ZVTableColumn *>(column)));
}

int ZVTableColumnLayout::displayIndexOf(const ZVTableColumn *column) const
{
    const int logical = logicalIndexOf(column);
    return logical < 0 ? -1 : m_header->visualIndex(logical);
}

// The first match in logical order wins if two columns share an identifier.
ZVTableColumn *ZVTableColumnLayout::columnWithIdentifier(const QString &identifier) const
{
    for (ZVTableColumn *column : m_columns) {
        if (column->identifier() == identifier)
            return column;
    }
    return nullptr;
}

void ZVTableColumnLayout::moveColumn(int from, int to)
{
    m_header->moveSection(from, to);
}

// Runs over all columns, not just the newest. Each header cell is replaced by a fresh one, so
// anything else set on the old cell is not carried over.
void ZVTableColumnLayout::rebuildHeaderCells()
{
    for (ZVTableColumn *column : std::as_const(m_columns)) {
        ZVTableHeaderCell cell(column->headerCell().title(), column->headerCell().alignment());
        cell.setLeftPadding(15);
        cell.setRightPadding(15);
        column->setHeaderCell(cell);
        // Data cells of another type fail the cast and keep their own padding.
        if (auto *data = qobject_cast<ZVVCenterTextFieldCell *>(column->dataCell())) {
            data->setLeftPadding(15);
            data->setRightPadding(15);
        }
    }
    m_header->setFixedHeight(27);
}

// Each property is compared before it is set, so an unchanged column causes no header signals. The
// hidden flag goes first: a section shown again returns with the header's remembered size, and the
// width check after it then corrects that size.
void ZVTableColumnLayout::columnDidChange(ZVTableColumn *column)
{
    const int logical = logicalIndexOf(column);
    if (logical < 0 || !m_view)
        return;
    SyncGuard guard(m_syncDepth);
    if (m_view->itemDelegateForColumn(logical) != column->dataCell())
        m_view->setItemDelegateForColumn(logical, column->dataCell());
    if (m_header->isSectionHidden(logical) != column->isHidden())
        m_header->setSectionHidden(logical, column->isHidden());
    // Compared in whole points, as the header stores integers: a width of 100.4 matches a section
    // of 100.
    if (!column->isHidden() && m_header->sectionSize(logical) != qRound(column->width()))
        m_header->resizeSection(logical, qRound(column->width()));
    m_header->viewport()->update();
}

void ZVTableColumnLayout::onSectionResized(int logical, int, int newSize)
{
    // Resizes caused by the layout's own code arrive here too and end at this test.
    if (m_syncDepth > 0)
        return;
    ZVTableColumn *column = columnAtLogicalIndex(logical);
    // Hiding a section is reported as a resize to 0, which must not become the column's width.
    // Both flags are checked since either side may change first.
    if (!column || column->isHidden() || m_header->isSectionHidden(logical))
        return;
    // A column at 80.4 drawn as 80 keeps its fraction when the header reports 80.
    if (newSize != qRound(column->width()))
        column->setWidth(newSize); // kept within the column's limits, section follows
    if (m_saving)
        saveTableViewHeader();
}

void ZVTableColumnLayout::onSectionMoved()
{
    // The depth test keeps the moves setupTableHeaderMenu makes while restoring the order from
    // being saved halfway through.
    if (m_saving && m_syncDepth == 0)
        saveTableViewHeader();
}

void ZVTableColumnLayout::startSavingOnChanges()
{
    // A second connection would save twice for each move. Resizes need no connection here: their
    // slot has been connected since construction and only checks m_saving.
    if (m_saving)
        return;
    m_saving = true;
    connect(m_header, &QHeaderView::sectionMoved, this, &ZVTableColumnLayout::onSectionMoved);
}

// Hidden columns are written as well, with the column's own width rather than the section's 0, so
// they come back at their old place and size.
void ZVTableColumnLayout::saveTableViewHeader()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    QStringList order;
    for (ZVTableColumn *column : tableColumns()) {
        defaults.setObjectForKey(column->isHidden() ? QStringLiteral("hide") : QStringLiteral("show"),
                                 hiddenKey(column));
        defaults.setObjectForKey(QVariant(float(column->width())), widthKey(column));
        order.append(column->identifier());
    }
    defaults.setObjectForKey(order, orderKey());
}

// The steps depend on each other: hidden flags and widths first, then the order, then the check
// that something is visible, and only then the menu items, whose check marks copy the final hidden
// flags. The guard covers all of it, so the header's signals are not taken for user changes.
void ZVTableColumnLayout::setupTableHeaderMenu(const QFont &menuFont)
{
    SyncGuard guard(m_syncDepth);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();

    // Read everything first: applying one value must not overwrite another that is still to come.
    struct Stored
    {
        ZVTableColumn *column;
        QVariant hidden;
        QVariant width;
    };
    QList<Stored> stored;
    for (ZVTableColumn *column : tableColumns())
        stored.append({column, defaults.objectForKey(hiddenKey(column)), defaults.objectForKey(widthKey(column))});
    const QVariant order = defaults.objectForKey(orderKey());

    // A repeated call replaces the old menu, whose actions and their connections go with it.
    delete m_headerMenu;
    m_headerMenu = new QMenu(QString());
    connect(m_headerMenu, &QMenu::aboutToShow, this, &ZVTableColumnLayout::validateHeaderMenu);

    m_fillPending = false;
    m_restoredFitPending = false;
    for (const Stored &entry : std::as_const(stored)) {
        // Any stored text other than "hide" means shown; defaultHide counts only when nothing is
        // stored.
        const bool hidden =
            entry.hidden.isValid() ? entry.hidden.toString() == QLatin1String("hide") : entry.column->defaultHide();
        entry.column->setHidden(hidden);
        entry.column->setWidth(entry.width.isValid() ? entry.width.toDouble() : 0.0);
        // Without a stored width the column falls to its minimum; the view's
        // width is shared out once it is known.
        if (!hidden && !entry.width.isValid())
            m_fillPending = true;
        else if (!hidden)
            m_restoredFitPending = true;
    }

    // Places before target are settled and the rest slide right. With columns a, b, c and a stored
    // order of c, a, moving c from 2 to 0 gives c, a, b; a is then already at 1, and the unlisted
    // b ends up last. A stored identifier without a column is skipped and takes no place.
    if (order.isValid()) {
        int target = 0;
        for (const QString &identifier : order.toStringList()) {
            ZVTableColumn *column = columnWithIdentifier(identifier);
            if (!column)
                continue;
            const int from = displayIndexOf(column);
            if (from != target)
                moveColumn(from, target);
            ++target;
        }
    }

    QList<ZVTableColumn *> hideable;
    for (ZVTableColumn *column : tableColumns()) {
        if (column->canHide())
            hideable.append(column);
    }
    // Sorts the menu only, not the columns. The comparison is case-sensitive, so "Zone" comes
    // before "alpha".
    std::sort(hideable.begin(), hideable.end(), [](ZVTableColumn *a, ZVTableColumn *b) {
        return QString::compare(a->headerCell().title(), b->headerCell().title(), Qt::CaseSensitive) < 0;
    });

    if (visibleColumnCount() == 0) {
        for (ZVTableColumn *column : std::as_const(m_columns))
            column->setHidden(false);
    }

    for (ZVTableColumn *column : std::as_const(hideable)) {
        QAction *item = m_headerMenu->addAction(column->headerCell().title());
        item->setObjectName(QStringLiteral("toggleColumn:"));
        item->setFont(menuFont);
        item->setCheckable(true);
        item->setChecked(!column->isHidden());
        // Stored as a QObject pointer, the type toggleColumn reads back before casting to the
        // column.
        item->setData(QVariant::fromValue<QObject *>(column));
        connect(item, &QAction::triggered, this, [this, item] { toggleColumn(item); });
    }
    // Fills at once if the view is already visible; otherwise the flag waits for viewShown or
    // viewWidthChanged.
    shareSpareWidthIfPending();
}

// Runs at each opening of the menu, so the answers are current. While no callback is set, every
// item is disabled.
void ZVTableColumnLayout::validateHeaderMenu()
{
    if (!m_headerMenu)
        return;
    for (QAction *item : m_headerMenu->actions()) {
        const std::optional<bool> answer = validateMenuItem ? validateMenuItem(item) : std::nullopt;
        item->setEnabled(answer.value_or(false));
    }
}

int ZVTableColumnLayout::visibleColumnCount() const
{
    return int(std::count_if(m_columns.begin(), m_columns.end(), [](ZVTableColumn *c) { return !c->isHidden(); }));
}

// Qt has already flipped the item's check mark when this runs, so the decision comes from the
// column's hidden flag and the mark is then set to match. setChecked does not emit triggered, so
// this does not call itself again.
void ZVTableColumnLayout::toggleColumn(QAction *item)
{
    auto *column = qobject_cast<ZVTableColumn *>(item ? item->data().value<QObject *>() : nullptr);
    if (!column || logicalIndexOf(column) < 0)
        return;
    if (column->canHide()) {
        const bool hide = !column->isHidden();
        if (hide && visibleColumnCount() <= 1) {
            item->setChecked(true); // the last visible column stays
        } else {
            column->setHidden(hide);
            item->setChecked(!hide);
        }
    } else {
        column->setHidden(false);
        item->setChecked(true);
    }
    if (reloadData)
        reloadData();
    saveTableViewHeader();
    // Comes after the save, because the widths it shares out are stored over the ones just
    // written.
    autoFitColumeWidth(true);
}

// Takes in all visible columns, resizable or not, and only ever shares out spare room: with a
// viewport of 600 and columns totalling 450, three columns get 50 each. Columns already as wide as
// the view are left as they are.
void ZVTableColumnLayout::autoFitColumeWidth(bool fitToHeaders)
{
    QList<ZVTableColumn *> visible;
    for (ZVTableColumn *column : tableColumns()) {
        if (!column->isHidden())
            visible.append(column);
    }
    if (visible.isEmpty() || !m_view)
        return;
    float total = 0;
    for (ZVTableColumn *column : std::as_const(visible)) {
        if (fitToHeaders)
            column->sizeToFit();
        total += float(column->width());
    }
    const float frameWidth = float(m_view->viewport()->width());
    if (frameWidth <= total)
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A column may appear twice in the result; its later, final width is written last and stays.
    for (const auto &[column, width] : shareWidth(visible, (frameWidth - total) / float(visible.size())))
        defaults.setObjectForKey(QVariant(width), widthKey(column));
}

// Example: columns A and B at 100 with maxima 120 and 500, share 50. The first pass sets A to 120
// with 30 left over and B to 150; the second gives B the 30, making 180. The result lists A 120, B
// 150, B 180. What is left after two passes is dropped.
QList<std::pair<ZVTableColumn *, float>> ZVTableColumnLayout::shareWidth(const QList<ZVTableColumn *> &columns,
                                                                         float share)
{
    QList<std::pair<ZVTableColumn *, float>> widths;
    // What a capped column cannot take goes once more to the columns still below their maximum.
    QList<ZVTableColumn *> growing = columns;
    for (int pass = 0; pass < 2 && share > 0 && !growing.isEmpty(); ++pass) {
        float remainder = 0;
        QList<ZVTableColumn *> uncapped;
        for (ZVTableColumn *column : std::as_const(growing)) {
            float width = float(column->width()) + share;
            if (width > float(column->maxWidth())) {
                remainder += width - float(column->maxWidth());
                width = float(column->maxWidth());
            } else {
                uncapped.append(column);
            }
            column->setWidth(width);
            widths.append({column, width});
        }
        growing = uncapped;
        share = growing.isEmpty() ? 0 : remainder / float(growing.size());
    }
    return widths;
}

// The order matters: the restored fit refuses to run while a fill is pending, so a fill that
// succeeds here lets it follow in the same call.
void ZVTableColumnLayout::viewShown()
{
    shareSpareWidthIfPending();
    fitRestoredWidthsIfPending();
}

void ZVTableColumnLayout::fitRestoredWidthsIfPending()
{
    if (!m_restoredFitPending || m_fillPending || !m_view || !m_view->isVisible())
        return;
    // Cleared before the early returns below, so a layout that already fits is not looked at again
    // and later width changes are simply spread.
    m_restoredFitPending = false;
    const int width = m_view->viewport()->width();
    setProperty(kFittedWidthProperty, width);
    // Widths stored from a wider window would scroll sideways in this one:
    // they shrink together, keeping their proportions, to the view's width.
    // Narrower ones are the user's to keep.
    if (width <= 0 || drawnColumnsWidth() <= width)
        return;
    QList<ZVTableColumn *> resizable;
    float fixed = 0;
    float total = 0;
    for (ZVTableColumn *column : tableColumns()) {
        if (column->isHidden())
            continue;
        if (column->isResizable()) {
            resizable.append(column);
            total += float(column->width());
        } else {
            fixed += float(column->width());
        }
    }
    if (resizable.isEmpty() || total <= 0)
        return;
    // With a view of 500, fixed columns of 100 and resizable ones of 300 and 500, the scale is 400
    // / 800 = 0.5, giving 150 and 250. If the fixed columns alone exceed the view, the scale is 0
    // and the column limits decide.
    const float scale = std::max(0.0f, float(width) - fixed) / total;
    for (ZVTableColumn *column : std::as_const(resizable))
        column->setWidth(std::floor(float(column->width()) * scale));
    // Settles the points lost to rounding down and those that columns held at their minimum could
    // not give up.
    fitColumnsToWidth(width);
    if (m_saving)
        saveTableViewHeader();
}

void ZVTableColumnLayout::shareSpareWidthIfPending()
{
    // Hidden views have no real width yet: a widget that was never shown keeps
    // a default size that says nothing about the table's.
    if (!m_fillPending || !m_view || !m_view->isVisible())
        return;
    QList<ZVTableColumn *> resizable;
    float total = 0;
    for (ZVTableColumn *column : tableColumns()) {
        if (column->isHidden())
            continue;
        total += float(column->width());
        if (column->isResizable())
            resizable.append(column);
    }
    // All visible columns use up room, but only resizable ones receive the spare. Without any
    // spare the flag stays set, and a later showing or width change tries again.
    const float spare = float(m_view->viewport()->width()) - total;
    if (resizable.isEmpty() || spare <= 0)
        return;
    m_fillPending = false;
    setProperty(kFittedWidthProperty, m_view->viewport()->width());
    // Whole points: the header draws whole sections, and rounding each share
    // up would make the columns a point wider than the view, which scrolls.
    shareWidth(resizable, std::floor(spare / float(resizable.size())));
    // Three columns of 50 in a view of 500 leave 350, or 116 each after rounding down, which makes
    // 498. This call adds the missing 2 points, giving 167, 167 and 166.
    fitColumnsToWidth(m_view->viewport()->width());
    if (m_saving)
        saveTableViewHeader();
}

// Rounds each column before adding, as the header does: three columns of 100.5 draw 303 points,
// not 301.5.
int ZVTableColumnLayout::drawnColumnsWidth() const
{
    int total = 0;
    for (ZVTableColumn *column : tableColumns())
        if (!column->isHidden())
            total += qRound(column->width());
    return total;
}

void ZVTableColumnLayout::fitColumnsToWidth(int width)
{
    QList<ZVTableColumn *> resizable;
    for (ZVTableColumn *column : tableColumns()) {
        if (column->isHidden() || !column->isResizable())
            continue;
        // Fractions go first, so that the steps below work on the widths actually drawn.
        column->setWidth(qRound(column->width()));
        resizable.append(column);
    }
    int difference = width - drawnColumnsWidth();
    // Each round splits the difference over the columns that can move: -7 over three gives a step
    // of -2 and one odd point, so -3, -2, -2. What a column's limit refuses stays in the
    // difference for the next round.
    while (difference != 0) {
        // The columns that can still move the way the difference asks.
        QList<ZVTableColumn *> movable;
        for (ZVTableColumn *column : std::as_const(resizable))
            if (difference > 0 ? column->width() < column->maxWidth() : column->width() > column->minWidth())
                movable.append(column);
        // All columns are at their limits, so the remaining difference stays.
        if (movable.isEmpty())
            return;
        const int count = int(movable.size());
        const int step = difference / count;
        const int odd = std::abs(difference % count);
        for (int i = 0; i < count; ++i) {
            ZVTableColumn *column = movable.at(i);
            const int before = qRound(column->width());
            column->setWidth(before + step + (i < odd ? (difference < 0 ? -1 : 1) : 0));
            // Counts what the column really took, not what it was asked to take.
            difference -= qRound(column->width()) - before;
        }
    }
}

void ZVTableColumnLayout::viewWidthChanged(int oldWidth, int newWidth)
{
    if (m_fillPending) {
        shareSpareWidthIfPending();
        return;
    }
    if (m_restoredFitPending) {
        fitRestoredWidthsIfPending();
        // Still pending means the view is not visible yet; the change is then spread as usual
        // below.
        if (!m_restoredFitPending)
            return;
    }
    // A view resized while hidden hears of its new width only when shown,
    // without the old one: the change is taken from the width the columns
    // were last fitted to.
    if (const int fitted = property(kFittedWidthProperty).toInt(); fitted > 0)
        oldWidth = fitted;
    if (newWidth > 0)
        setProperty(kFittedWidthProperty, newWidth);
    // Without an earlier width there is no change to measure.
    if (oldWidth <= 0 || newWidth == oldWidth)
        return;
    QList<ZVTableColumn *> resizable;
    for (ZVTableColumn *column : tableColumns()) {
        if (!column->isHidden() && column->isResizable())
            resizable.append(column);
    }
    if (resizable.isEmpty())
        return;
    // Columns that filled the view (up to a point a column of rounding) fill
    // it again; a layout the user left wider or narrower only follows the change.
    const bool filled = std::abs(drawnColumnsWidth() - oldWidth) <= int(resizable.size());
    // Whole points, the odd ones to the first columns: fractional shares
    // round up in the header and leave the columns a point wider than the view.
    const int change = newWidth - oldWidth;
    // Going from 600 to 607 with three columns adds 3, 2 and 2; going back takes off the same
    // amounts.
    const int count = int(resizable.size());
    for (int i = 0; i < count; ++i) {
        const int odd = i < std::abs(change % count) ? (change < 0 ? -1 : 1) : 0;
        resizable.at(i)->setWidth(resizable.at(i)->width() + change / count + odd);
    }
    // Needed where a column's limits kept it from taking its part of the change.
    if (filled)
        fitColumnsToWidth(newWidth);
    if (m_saving)
        saveTableViewHeader();
}

QString ZVTableColumnLayout::indicatorImageInTableColumn(const ZVTableColumn *column) const
{
    return column ? column->property(kIndicatorProperty).toString() : QString();
}

void ZVTableColumnLayout::setIndicatorImageInTableColumn(const QString &image, ZVTableColumn *column)
{
    if (!column)
        return;
    column->setProperty(kIndicatorProperty, image);
    m_header->viewport()->update();
}

// The last sorting column and direction are kept, so the sort can still be applied again.
void ZVTableColumnLayout::removeAllSortingHeader()
{
    for (ZVTableColumn *column : std::as_const(m_columns))
        setIndicatorImageInTableColumn(QString(), column);
    m_highlighted = nullptr;
}
