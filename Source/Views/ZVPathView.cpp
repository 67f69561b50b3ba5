/*
 * Shows a folder path as a row of component cells and reports the cell the user picks.
 * setPathWithIcon splits a path into levels and adds one cell for each; changes to the list go
 * through storeComponents, which tells the cells their place, and updateHighlight, which marks the
 * current folder. A temporary cell may follow the current folder and is passed over when the
 * current or enclosing folder is looked up. componentWidths fits the cells into the bar for
 * drawing, and componentAtPoint finds a cell for clicks and drags. A drag from another application
 * that stays on a cell asks the delegate to open it after a delay.
 */
#include "Views/ZVPathView.h"

#include "Categories/NSString+Path.h"

#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Drops trailing separators and doubled ones; "" stays "".
QString cleanPath(QString path)
{
    // One replace pass is not enough for longer runs: "///" first becomes "//", so the loop goes
    // on until no pair is left.
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    // The size check keeps the root "/" from being cut to an empty string.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString parentPath(const QString &path)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    // Covers both "/Music" (separator at 0) and a name without a separator (-1), so repeated calls
    // always end at "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponent(const QString &path)
{
    return path == QLatin1String("/") ? path : path.section(QLatin1Char('/'), -1);
}

} // namespace

ZVPathView::ZVPathView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    setAutoFillBackground(false);
}

ZVPathView::~ZVPathView() = default;

QSize ZVPathView::sizeHint() const
{
    // An invalid size tells a layout that the bar has no preferred size of its own.
    return QSize(-1, -1);
}

// Takes over the new list and tells every cell whether it is first or last. Needed after each
// insertion or removal, since the neighbours' places can change too.
void ZVPathView::storeComponents(const QList<ZVPathViewComponentCell *> &components)
{
    m_components = components;
    for (int i = 0; i < m_components.size(); ++i)
        m_components[i]->setPlace(i == 0, i == m_components.size() - 1);
    update();
}

void ZVPathView::setPath(const QString &path)
{
    setPathWithIcon(path, QPixmap());
}

void ZVPathView::setPathWithIcon(const QString &path, const QPixmap &icon)
{
    // Runs before the empty check, so an empty path leaves an empty bar.
    removeAllItems();
    if (path.isEmpty())
        return;
    QString p = cleanPath(path);
    if (!m_basePath.isEmpty()) {
        const QString base = cleanPath(m_basePath);
        if (p == base || NSStringPath::isSamePath(p, base))
            p = QStringLiteral("/");
        else if (base == QLatin1String("/"))
            ; // everything lies below the root
        else if (p.startsWith(base + QLatin1Char('/')))
            p = p.mid(base.size());
    }
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));

    QStringList levels;
    // Walks from the deepest level up and prepends, so "/Music/Rock" gives "/", "/Music",
    // "/Music/Rock".
    for (QString level = p;; level = parentPath(level)) {
        levels.prepend(level);
        if (level == QLatin1String("/"))
            break;
    }

    const QString base = cleanPath(m_basePath);
    for (int i = 0; i < levels.size(); ++i) {
        const QString &level = levels.at(i);
        QString title = lastComponent(level);
        if (level == QLatin1String("/") && !m_basePathName.isEmpty())
            title = m_basePathName;
        if (!m_basePath.isEmpty()) {
            QString full = base;
            if (level != QLatin1String("/"))
                full = (base == QLatin1String("/") ? QString() : base) + level;
            addItemWithTitleWithPathWithIcon(title, full, i == 0 ? m_basePathIcon : QPixmap());
        } else {
            addItemWithTitleWithPath(title, level);
        }
    }
    // The given icon belongs to the deepest folder. If the path is the base itself, it replaces
    // the base icon on the single cell.
    if (!icon.isNull() && !m_components.isEmpty())
        m_components.last()->setImage(icon);
    storeComponents(m_components);
    updateHighlight();
}

void ZVPathView::addItemWithTitleWithPathWithIcon(const QString &title, const QString &path, const QPixmap &icon)
{
    // A temporary cell has to stay last, so it goes before a lasting one is appended.
    removeTemporaryItem();
    insertItemWithTitleAtIndexWithPathWithIcon(title, int(m_components.size()), path, icon);
}

void ZVPathView::addItemWithTitleWithPath(const QString &title, const QString &path)
{
    addItemWithTitleWithPathWithIcon(title, path, QPixmap());
}

void ZVPathView::addTemporaryItemWithTitleWithPath(const QString &title, const QString &path)
{
    removeTemporaryItem();
    insertItemWithTitleAtIndexWithPathWithIcon(title, int(m_components.size()), path, QPixmap());
    // The insertion has already highlighted this cell as the current folder, because it was not
    // yet marked temporary. The second updateHighlight moves the highlight back to the cell before
    // it.
    m_components.last()->setIsTemporaryDisplay(true);
    m_components.last()->setHighlighted(false);
    updateHighlight();
}

void ZVPathView::removeTemporaryItem()
{
    if (m_components.isEmpty() || !m_components.last()->isTemporaryDisplay())
        return;
    QList<ZVPathViewComponentCell *> components = m_components;
    delete components.takeLast();
    storeComponents(components);
    updateHighlight();
}

void ZVPathView::insertItemWithTitleAtIndexWithPathWithIcon(const QString &title, int index, const QString &path,
                                                            const QPixmap &icon)
{
    // A null path is refused, while an empty but non-null one is accepted. The index is clamped,
    // so -1 inserts at the front and a too large one appends.
    if (path.isNull())
        throw std::invalid_argument("PahtView insertItemWithTitle path = nil");
    auto *cell = new ZVPathViewComponentCell(title.isNull() ? QStringLiteral("") : title, this);
    cell->setPath(path);
    cell->setImage(icon);
    QList<ZVPathViewComponentCell *> components = m_components;
    components.insert(std::clamp(index, 0, int(components.size())), cell);
    storeComponents(components);
    updateHighlight();
}

void ZVPathView::removeItemAtIndex(int index)
{
    if (index < 0 || index >= m_components.size())
        return;
    QList<ZVPathViewComponentCell *> components = m_components;
    // Until storeComponents runs, m_components still holds the deleted pointer, so nothing may
    // read the list between these two steps.
    delete components.takeAt(index);
    storeComponents(components);
    updateHighlight();
}

void ZVPathView::removeAllItems()
{
    // Goes backwards so that each removal leaves the remaining indexes valid.
    for (int i = int(m_components.size()) - 1; i >= 0; --i)
        removeItemAtIndex(i);
}

void ZVPathView::updateHighlight()
{
    for (ZVPathViewComponentCell *cell : std::as_const(m_components))
        cell->setHighlighted(false);
    if (ZVPathViewComponentCell *current = currentDirectoryComponentCell())
        current->setHighlighted(true);
    update();
}

ZVPathViewComponentCell *ZVPathView::currentDirectoryComponentCell() const
{
    if (m_components.isEmpty())
        return nullptr;
    if (!m_components.last()->isTemporaryDisplay())
        return m_components.last();
    // With a temporary cell at the end, the one before it is the current folder; a lone temporary
    // cell gives null.
    return m_components.size() >= 2 ? m_components.at(m_components.size() - 2) : nullptr;
}

QString ZVPathView::currentDirectory() const
{
    ZVPathViewComponentCell *cell = currentDirectoryComponentCell();
    return cell ? cell->path() : QString();
}

ZVPathViewComponentCell *ZVPathView::enclosingComponentCell() const
{
    // For "/", "/a" and a temporary "/a/b", the current folder is "/a" and the enclosing one "/".
    // Hence three cells are needed with a temporary one and two without.
    const int needed = !m_components.isEmpty() && m_components.last()->isTemporaryDisplay() ? 3 : 2;
    if (m_components.size() < needed)
        return nullptr;
    const int current = int(m_components.indexOf(currentDirectoryComponentCell()));
    return current >= 1 ? m_components.at(current - 1) : nullptr;
}

QString ZVPathView::enclosingDirectory() const
{
    ZVPathViewComponentCell *cell = enclosingComponentCell();
    return cell ? cell->path() : QString();
}

QString ZVPathView::pathAfterCell(const ZVPathViewComponentCell *cell) const
{
    // A cell that is not in the bar, like the last one, gives an empty path.
    const int index = int(m_components.indexOf(const_cast<ZVPathViewComponentCell *>(cell)));
    if (index < 0 || index + 1 >= m_components.size())
        return {};
    return m_components.at(index + 1)->path();
}

ZVPathViewComponentCell *ZVPathView::findCell(const std::function<bool(int, const QString &)> &predicate) const
{
    for (int i = 0; i < m_components.size(); ++i) {
        ZVPathViewComponentCell *cell = m_components.at(i);
        if (!cell->isTemporaryDisplay() && predicate(i, cell->path()))
            return cell;
    }
    return nullptr;
}

void ZVPathView::clickEnclosingDirectory()
{
    ZVPathViewComponentCell *cell = enclosingComponentCell();
    if (!cell)
        return;
    cell->setHighlighted(true);
    update();
    // The delegate is called last because it may set a new path, which deletes this cell.
    if (ZVPathViewDelegate *d = delegate())
        d->pathbarClicked(cell);
}

ZVPathViewComponentCell *ZVPathView::componentAtPoint(const QPointF &point) const
{
    for (ZVPathViewComponentCell *cell : m_components) {
        QRectF hit = cell->frame();
        // The rightmost 13 points of a cell do not count as a hit: in a cell 100 wide, x 90 misses
        // it.
        hit.setWidth(hit.width() - 13);
        if (!cell->frame().isEmpty() && hit.contains(point))
            return cell;
    }
    return nullptr;
}

// Ends the current hover: deleting the timer cancels a pending request, and the cleared flag lets
// the next cell start its own.
void ZVPathView::cleanDropTimer()
{
    delete m_dropDelayTimer;
    m_dropDelayTimer = nullptr;
    m_sendSwitchRequest = false;
    if (m_lastDropOnCell)
        m_lastDropOnCell->setMouseDropOn(false);
    m_lastDropOnCell = nullptr;
}

void ZVPathView::draggingUpdated(const QPointF &position, bool startedInThisApplication)
{
    if (startedInThisApplication)
        return;
    ZVPathViewComponentCell *hit = componentAtPoint(position);
    // The last cell is no target; being over it ends the hover just like being over no cell.
    if (hit && hit != m_components.last()) {
        if (hit == m_lastDropOnCell) {
            // The first move over a cell only marks it; the next move over the same cell starts
            // the 800 ms timer. The flag stays set after the timer fires, so a drag that remains
            // there asks once.
            if (!m_sendSwitchRequest) {
                m_sendSwitchRequest = true;
                m_dropDelayTimer = new QTimer(this);
                m_dropDelayTimer->setSingleShot(true);
                m_dropDelayTimer->setInterval(800);
                connect(m_dropDelayTimer, &QTimer::timeout, this, [this] {
                    if (ZVPathViewDelegate *d = delegate(); d && m_lastDropOnCell)
                        d->pathbarClicked(m_lastDropOnCell);
                    // The timer is still sending its signal here, so its deletion has to wait for
                    // the event loop.
                    m_dropDelayTimer->deleteLater();
                    m_dropDelayTimer = nullptr;
                });
                m_dropDelayTimer->start();
            }
        } else {
            cleanDropTimer();
            m_lastDropOnCell = hit;
            hit->setMouseDropOn(true);
        }
    } else {
        cleanDropTimer();
    }
    update();
}

QList<qreal> ZVPathView::componentWidths(qreal barWidth) const
{
    QList<qreal> widths;
    qreal total = 0;
    for (const ZVPathViewComponentCell *cell : m_components) {
        widths.append(cell->preferredWidth());
        total += widths.last();
    }
    if (m_components.size() > 1)
        total -= ZVPathViewComponentCell::overlapAmount() * qreal(m_components.size() - 1);
    if (total <= barWidth)
        return widths;

    // The current folder and a temporary component after it keep their room
    // as long as the folders before them can give enough up.
    const qsizetype current = m_components.indexOf(currentDirectoryComponentCell());
    const qsizetype firstKept = current < 0 ? m_components.size() : current;
    qreal excess = total - barWidth;
    // The folders before the current one give way first; just the excess they could not take up is
    // passed to the current folder and what follows it.
    excess = shrinkComponentWidths(widths, 0, firstKept, excess);
    shrinkComponentWidths(widths, firstKept, m_components.size(), excess);
    return widths;
}

qreal ZVPathView::shrinkComponentWidths(QList<qreal> &widths, qsizetype from, qsizetype to, qreal excess) const
{
    if (excess <= 0 || from >= to)
        return excess;
    // Every component in the range is capped at one common width, never
    // below its own minimum; a component narrower than the cap keeps its
    // width. The cap is the widest that takes up the excess.
    const auto widthAt = [&](qsizetype i, qreal cap) {
        return std::max(m_components[i]->minimumWidth(), std::min(widths[i], cap));
    };
    const auto takenAt = [&](qreal cap) {
        qreal taken = 0;
        for (qsizetype i = from; i < to; ++i)
            taken += widths[i] - widthAt(i, cap);
        return taken;
    };
    qreal cap = 0;
    // If even the minimum widths do not free more than the excess, the cap stays 0 and every cell
    // in the range gets its minimum.
    if (takenAt(0) > excess) {
        qreal low = 0, high = 0;
        for (qsizetype i = from; i < to; ++i)
            high = std::max(high, widths[i]);
        // Halves the interval while low always frees enough. Widths 100 and 60 with minimum 20 and
        // excess 30 bring low to just under 70; rounding down gives cap 69, so the widths become
        // 69 and 60. Rounding down can only free more, here 31.
        for (int step = 0; step < 40; ++step) {
            const qreal mid = (low + high) / 2;
            (takenAt(mid) >= excess ? low : high) = mid;
        }
        cap = std::floor(low);
    }
    const qreal taken = takenAt(cap);
    for (qsizetype i = from; i < to; ++i)
        widths[i] = widthAt(i, cap);
    // Rounding may free more than was asked for, so the rest is held at 0 or above.
    return std::max<qreal>(0, excess - taken);
}

void ZVPathView::drawComponents(QPainter *painter)
{
    const QList<qreal> widths = componentWidths(width());
    qreal x = 0;
    for (qsizetype i = 0; i < m_components.size(); ++i) {
        ZVPathViewComponentCell *cell = m_components[i];
        const QRectF frame(x, 0, widths[i], height() - 1);
        cell->drawNavigationBarBackgroundWithFrame(painter, frame, this);
        cell->drawInteriorWithFrame(painter, frame, this);
        // The next cell starts overlapAmount before the end of this one, matching the total used
        // in componentWidths.
        x += frame.width() - ZVPathViewComponentCell::overlapAmount();
    }
}

void ZVPathView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.drawWithFrame(&painter, QRectF(rect()), this);
}

void ZVPathView::mousePressEvent(QMouseEvent *event)
{
    // Stored before the signal so that a receiver can find the cell; a press outside the cells
    // sets it to null and emits nothing.
    m_clicked = componentAtPoint(event->position());
    if (m_clicked)
        Q_EMIT clicked();
}

void ZVPathView::leaveEvent(QEvent *)
{
    cleanDropTimer();
    update();
}

void ZVPathView::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepted only to hear where the drag goes; nothing is ever dropped here.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void ZVPathView::dragMoveEvent(QDragMoveEvent *event)
{
    // Qt gives a source object only for drags begun in this application, which draggingUpdated
    // leaves alone.
    draggingUpdated(event->position(), event->source() != nullptr);
    event->ignore();
}

void ZVPathView::dragLeaveEvent(QDragLeaveEvent *)
{
    cleanDropTimer();
    update();
}
