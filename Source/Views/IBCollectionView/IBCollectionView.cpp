/*
 * Runs a scrolling grid with the help of separate objects for display, selection, expansion, keys,
 * dragging and view reuse, to which many of the calls and events here are passed on. The grid
 * itself holds the item counts, the document height, the section frames and the scroll position. A
 * reload asks the data source for the counts, sizes the content, scrolls to the top and runs a
 * display pass over the visible rectangle; scrolling and resizing run further passes from the
 * stored counts. Changed data therefore needs reloadData() before it shows.
 */
#include "Views/IBCollectionView/IBCollectionView.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBCollectionViewDisplay.h"
#include "Views/IBCollectionView/IBCollectionViewDragAndDrop.h"
#include "Views/IBCollectionView/IBCollectionViewExpansion.h"
#include "Views/IBCollectionView/IBCollectionViewGeometry.h"
#include "Views/IBCollectionView/IBCollectionViewKeys.h"
#include "Views/IBCollectionView/IBCollectionViewReuse.h"
#include "Views/IBCollectionView/IBCollectionViewSelection.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

using IBCollectionViewGeometry::rectContainsRect;

float DistanceBetweenPoints(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// ============================================================================
// Model, protocols and reuse
// ============================================================================

IBCollectionView::IBCollectionView(QWidget *parent)
    : QAbstractScrollArea(parent), m_display(std::make_unique<IBCollectionViewDisplay>(*this)),
      m_selection(std::make_unique<IBCollectionViewSelection>(*this)),
      m_expansion(std::make_unique<IBCollectionViewExpansion>(*this)),
      m_keys(std::make_unique<IBCollectionViewKeys>(*this)),
      m_dragAndDrop(std::make_unique<IBCollectionViewDragAndDrop>(*this))
{
    setFrameShape(QFrame::NoFrame);
    // The grid takes no focus itself; the content view does, and key presses it leaves alone come
    // up to keyPressEvent() here.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroller floats over the content, so the content keeps the full width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport paints its own background (the window's colour, which
    // showed through it before), so a scroll step can move the pixels already
    // on screen and paint only the strip that comes into view.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    // The helpers in the initialiser list are built before this view exists, so their constructors
    // must not use it.
    m_contentView = new IBCollectionContentView(viewport());
    m_contentView->setGeometry(viewport()->rect());
    m_contentView->show();
    // Its hidden holder of pooled views comes between the content and the scroller.
    m_reuse = std::make_unique<IBCollectionViewReuse>(*this);
    // The scroller lies on the viewport rather than over it: a view over the
    // viewport would make every scroll step repaint all of it.
    m_overlayScroller = new QScrollBar(Qt::Vertical, viewport());
    m_overlayScroller->hide();
    // The built-in vertical bar is never shown but remains the one source of range and position;
    // the overlay scroller mirrors it. It appears only when there is something to scroll and
    // scrolling is not disabled.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, m_overlayScroller, [this](int min, int max) {
        m_overlayScroller->setRange(min, max);
        m_overlayScroller->setPageStep(verticalScrollBar()->pageStep());
        m_overlayScroller->setVisible(max > min && !m_disableScrolling);
        m_overlayScroller->raise();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_overlayScroller, &QScrollBar::setValue);
    // The two bars drive each other. This does not loop, because setValue() emits valueChanged
    // only when the value really changes.
    connect(m_overlayScroller, &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    verticalScrollBar()->setSingleStep(20);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { windowStatusChanged(); });
}

// The helpers' timers stop as they go.
IBCollectionView::~IBCollectionView() = default;

IBCollectionViewDataSource *IBCollectionView::dataSource() const
{
    return m_dataSource.get();
}

void IBCollectionView::setDataSource(IBCollectionViewDataSource *dataSource)
{
    m_dataSource.set(dataSource);
}

IBCollectionViewDelegate *IBCollectionView::delegate() const
{
    return m_delegate.get();
}

void IBCollectionView::setDelegate(IBCollectionViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

void IBCollectionView::registerClassForViewReuseIdentifier(const QMetaObject *viewClass, const QString &identifier)
{
    m_reuse->registerClassForViewReuseIdentifier(viewClass, identifier);
}

void IBCollectionView::registerNibForViewReuseIdentifier(const QString &, const QString &) {}

QWidget *IBCollectionView::dequeueReusableViewWithIdentifier(const QString &identifier)
{
    return m_reuse->dequeueReusableViewWithIdentifier(identifier);
}

qint64 IBCollectionView::sectionCount() const
{
    // Between the reset in reloadData() and the data source's answer the count is -1, meaning not
    // known; callers see 0 instead.
    if (m_sectionCount < 0)
        m_sectionCount = 0;
    return m_sectionCount;
}

qint64 IBCollectionView::itemCountInSectionIndex(qint64 section) const
{
    // A section that was never loaded has no items, so callers need not check the section number
    // first.
    return static_cast<qint64>(m_itemCountInSection.value(section, 0));
}

// Turns a section and item pair into one running number over the whole grid. With 3 items in
// section 0 and 5 in section 1, item 4 of section 2 becomes 3 + 5 + 4 = 12. The item number is not
// checked against its section's count.
quint64 IBCollectionView::indexForIndexSet(const IBSectionIndexSet &indexSet) const
{
    quint64 index = 0;
    for (qint64 s = 0; s < indexSet.sectionIndex(); ++s)
        index += m_itemCountInSection.value(s, 0);
    return index + static_cast<quint64>(indexSet.itemIndex());
}

IBSectionViewLayoutManager *IBCollectionView::layoutWithSectionIndex(qint64 section)
{
    IBSectionViewLayoutManager *manager = nullptr;
    if (IBCollectionViewDelegate *d = delegate())
        manager = d->collectionViewSectionLayoutManagerSectionIndex(this, section);
    if (!manager)
        manager = defaultLayoutManager();
    // The count is written into the manager on every call. Sections without a manager of their own
    // share the default one, which then holds the count of the section asked for last, so finish
    // with one section's manager before asking for the next.
    manager->setItemCount(itemCountInSectionIndex(section));
    return manager;
}

IBSectionViewLayoutManager *IBCollectionView::defaultLayoutManager()
{
    if (!m_defaultLayoutManager)
        m_defaultLayoutManager = std::make_unique<IBSectionViewLayoutManager>();
    return m_defaultLayoutManager.get();
}

// No value means there is no delegate to ask; the height calculation then treats the section as
// expanded.
std::optional<bool> IBCollectionView::isSectionExpanded(qint64 section)
{
    if (IBCollectionViewDelegate *d = delegate())
        return d->collectionViewSectionIsExpandSectionIndex(this, section);
    return std::nullopt;
}

// Besides returning the size, this rebuilds the cached section frames, so it must run again after
// a change of width, counts or expansion. An expanded section 200 high followed by a collapsed one
// with a 30 high header gets frames at y 0 and y 200 and a total of 230. In a viewport 600 high
// the result is still 600, so the content fills the view.
QSizeF IBCollectionView::documentContentSizeWithoutExtensionHeight()
{
    const double w = viewport()->width();
    const double h = viewport()->height();
    m_sectionViewCacheFrames.clear();
    if (!dataSource())
        return QSizeF(w, h);
    if (m_isSectionViewMode) {
        const qint64 count = sectionCount();
        m_sectionViewCacheFrames.reserve(static_cast<size_t>(count));
        double total = 0;
        for (qint64 s = 0; s < count; ++s) {
            IBSectionViewLayoutManager *m = layoutWithSectionIndex(s);
            const double height =
                isSectionExpanded(s).value_or(true) ? m->contentHeightWithLayoutWidth(w) : m->sectionHeaderViewHeight();
            m_sectionViewCacheFrames.emplace_back(0, total, w, height);
            total += height;
        }
        return QSizeF(w, std::max(total, h));
    }
    // Without sections the items are laid out as section 0 and the frame cache stays empty.
    return QSizeF(w, std::max(layoutWithSectionIndex(0)->contentHeightWithLayoutWidth(w), h));
}

QRectF IBCollectionView::sectionViewCacheFrame(qint64 section) const
{
    // The cache is empty during a reload and in a grid without sections, so a missing frame is a
    // normal case and gives an empty rectangle.
    if (section < 0 || static_cast<size_t>(section) >= m_sectionViewCacheFrames.size())
        return {};
    return m_sectionViewCacheFrames[static_cast<size_t>(section)];
}

void IBCollectionView::setContentHeight(double height)
{
    m_contentHeight = height;
    applyContentFrame();
}

void IBCollectionView::applyContentFrame()
{
    // Rounded up so that a fraction of a pixel is not cut off: a height of 1000.2 becomes 1001,
    // and a viewport 400 high then scrolls from 0 to 601.
    const int h = static_cast<int>(std::ceil(m_contentHeight));
    const int visibleHeight = viewport()->height();
    // The page step goes first because the rangeChanged handler copies it to the overlay scroller.
    verticalScrollBar()->setPageStep(visibleHeight);
    verticalScrollBar()->setRange(0, std::max(0, h - visibleHeight));
    // The scroll value is read after setRange(), which may have lowered it to fit shorter content.
    m_contentView->setGeometry(0, -verticalScrollBar()->value(), viewport()->width(), h);
}

void IBCollectionView::layoutOverlayScroller()
{
    const int extent = m_overlayScroller->sizeHint().width();
    const QRect area = viewport()->rect();
    // QRect::right() is the last column inside the rectangle, hence the + 1: in a viewport 300
    // wide, a scroller 12 wide starts at x 288.
    m_overlayScroller->setGeometry(area.right() + 1 - extent, area.top(), extent, area.height());
    m_overlayScroller->raise();
}

// Starts over from the data source: selection, views and scroll position are all dropped. The
// order matters, since old views and selected index sets go before the new counts arrive and could
// give the same index sets to other items.
void IBCollectionView::reloadData()
{
    m_sectionCount = -1;
    m_itemCountInSection.clear();
    {
        // The lock keeps display passes out while the views are dropped. The block ends before the
        // pass further down, which is skipped if it cannot get the lock.
        QMutexLocker lock(&m_collectionContentViewLock);
        m_reuse->dropAllViews();
    }
    m_selection->removeAllSelectedIndexes();
    m_selection->itemsReloaded();
    m_sectionViewCacheFrames.clear();

    if (IBCollectionViewDataSource *ds = dataSource()) {
        if (const std::optional<quint64> sections = ds->collectionViewSectionCount(this))
            m_sectionCount = static_cast<qint64>(*sections);
        if (m_sectionCount < 0)
            m_sectionCount = 0;
        // A data source that gives no section count, or 0, still supplies items: they are asked
        // for as section 0.
        if (m_sectionCount < 1) {
            m_itemCountInSection.insert(0, ds->collectionViewItemCountSectionIndex(this, 0));
        } else {
            for (qint64 s = 0; s < m_sectionCount; ++s)
                m_itemCountInSection.insert(s, ds->collectionViewItemCountSectionIndex(this, s));
        }
    }
    // Must be settled before the height is calculated, because that calculation takes a different
    // path with sections and without.
    m_isSectionViewMode = sectionCount() > 0;

    setContentHeight(documentContentSizeWithoutExtensionHeight().height() + m_expansion->extensionHeight());
    scrollToTop();
    updateDisplayWithRect(visibleDocumentRect());
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewSelectionDidChange(this);
}

void IBCollectionView::updateLayout()
{
    // The panel's height is added after the rows have been raised to at least the viewport height:
    // rows 300 high in a viewport of 400 with a panel of 200 give 600, not 500. The new height has
    // to be in place before the pass below, which works from the resulting scroll position.
    setContentHeight(documentContentSizeWithoutExtensionHeight().height() + m_expansion->updatedPanelHeight());
    onSynchronizedViewContentBoundsDidChange();
    m_expansion->placePanelUnderItsRow();
}

void IBCollectionView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutOverlayScroller();
    // The new layout can shift or clamp the scroll position, so the old one is noted first and
    // restored afterwards, as far as the new range allows.
    const QPointF offset = scrollOffsetPoint();
    updateLayout();
    scrollToOffsetPoint(offset);
}

// ============================================================================
// Display, hit testing and scrolling
// ============================================================================

QRectF IBCollectionView::visibleDocumentRect() const
{
    // In content coordinates, where y is the scroll value; this is the rectangle that display
    // passes and scroll decisions work with.
    return QRectF(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

void IBCollectionView::setBottomCoveredHeight(int height)
{
    height = std::max(0, height);
    if (height == m_bottomCoveredHeight)
        return;
    m_bottomCoveredHeight = height;
    const QPointF offset = scrollOffsetPoint();
    // The margin shrinks the viewport and so lengthens the scroll range. Content 1000 high in a
    // viewport of 400 scrolls to 600; with 50 covered the viewport is 350 and it scrolls to 650,
    // so the last row can still be brought above the covered strip.
    setViewportMargins(0, 0, 0, height);
    layoutOverlayScroller();
    updateLayout();
    scrollToOffsetPoint(offset);
}

void IBCollectionView::scrollContentsBy(int, int)
{
    // The distance comes from where the content view really is, not from the arguments, so a move
    // already made is not made twice. A scroll value of 120 with the content at -100 gives -20.
    const int dy = -verticalScrollBar()->value() - m_contentView->y();
    if (dy != 0 && viewport()->isVisible()) {
        // Scrolling the viewport moves its children without laying them out
        // again and moves the pixels already painted (where nothing lies over
        // the viewport); only the strip that comes into view is painted.
        // Views a page put on the viewport itself stay where they were.
        viewport()->scroll(0, dy);
        for (QObject *child : viewport()->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            // viewport()->scroll() has moved these widgets too, so they are moved back by the same
            // distance. Child windows such as menus are not moved by it and are left out.
            if (widget && widget != m_contentView && !widget->isWindow())
                widget->move(widget->x(), widget->y() - dy);
        }
    }
    // Still needed when the block above did not run, for example while the viewport is hidden.
    if (m_contentView->y() != -verticalScrollBar()->value())
        m_contentView->move(0, -verticalScrollBar()->value());
    onSynchronizedViewContentBoundsDidChange();
}

void IBCollectionView::updateDisplayWithRect(const QRectF &rect)
{
    // Tried, not waited for: a pass requested while the lock is taken is dropped, not queued.
    if (!m_collectionContentViewLock.tryLock())
        return;
    try {
        m_display->displayPass(rect);
    } catch (const std::exception &e) {
        // An exception from the pass ends here, so that the lock is still released and the next
        // pass can run.
        ZVLogger::debug(QString::fromUtf8(e.what()));
    }
    m_collectionContentViewLock.unlock();
}

void IBCollectionView::onSynchronizedViewContentBoundsDidChange()
{
    const QRectF visible = visibleDocumentRect();
    // Views that left go to their pools first, so a long jump reuses them
    // instead of making a second screenful.
    m_display->removeViewsOutside(visible);
    updateDisplayWithRect(visible);
    if (m_extensionContentView) {
        m_extensionContentView->update();
        // A nested grid in the panel re-lays itself out as the outer one scrolls.
        for (QObject *child : m_extensionContentView->children()) {
            // The method is looked up by name, so a child of any class can take part as long as
            // its meta-object lists it. Only direct children of the panel are asked.
            if (child->metaObject()->indexOfMethod("onSynchronizedViewContentBoundsDidChange()") >= 0)
                QMetaObject::invokeMethod(child, "onSynchronizedViewContentBoundsDidChange", Qt::DirectConnection);
        }
    }
}

void IBCollectionView::removeSubViewToReusable(QWidget *view)
{
    m_reuse->removeSubViewToReusable(view);
}

QList<qint64> IBCollectionView::sectionIndexSetInsideVisibleRect(const QRectF &rect) const
{
    return m_display->sectionIndexSetInsideVisibleRect(rect);
}

QList<qint64>
IBCollectionView::itemIndexSetInsideVisibleRectSectionIndexLayoutManager(const QRectF &rect, qint64 section,
                                                                         IBSectionViewLayoutManager *manager) const
{
    return m_display->itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, section, manager);
}

QList<qint64> IBCollectionView::itemIndexSetForSectionIndexLayoutManager(qint64 section,
                                                                         IBSectionViewLayoutManager *) const
{
    // Lists the whole section, whatever is visible; for 3 items this is 0, 1, 2.
    QList<qint64> items;
    const qint64 count = itemCountInSectionIndex(section);
    items.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        items << i;
    return items;
}

QList<IBSectionIndexSet> IBCollectionView::itemIndexsWithRect(const QRectF &rect)
{
    return m_display->itemIndexsWithRect(rect);
}

QRectF IBCollectionView::convertItemRectFromSectionFrame(const QRectF &itemRect, const QRectF &sectionFrame)
{
    // Only y is shifted, because section frames start at x 0: an item at y 40 in a section at y
    // 200 lies at y 240 in the content.
    return itemRect.translated(0, sectionFrame.y());
}

QRectF IBCollectionView::itemRectWithIndexSet(const IBSectionIndexSet &indexSet)
{
    return m_display->itemRectWithIndexSet(indexSet);
}

std::optional<IBSectionIndexSet> IBCollectionView::itemIndexSetWithPoint(const QPointF &point)
{
    return m_display->itemIndexSetWithPoint(point);
}

QList<IBSectionIndexSet> IBCollectionView::visibleItemIndexSets()
{
    return itemIndexsWithRect(visibleDocumentRect());
}

QList<qint64> IBCollectionView::visibleSectionIndexSets() const
{
    return sectionIndexSetInsideVisibleRect(visibleDocumentRect());
}

QList<IBCollectionItemView *> IBCollectionView::visibleItemViews() const
{
    return m_visibleItemViews.values();
}

QList<IBCollectionSectionView *> IBCollectionView::visibleSectionViews() const
{
    return m_visibleSectionViews.values();
}

IBCollectionItemView *IBCollectionView::itemViewWithIndexSet(const std::optional<IBSectionIndexSet> &indexSet) const
{
    if (!indexSet)
        return nullptr;
    // Only items that have a view right now are found; one scrolled out of sight gives null, so
    // callers must check.
    return m_visibleItemViews.value(*indexSet, nullptr);
}

QWidget *IBCollectionView::hitTest(const QPoint &point) const
{
    // childAt() gives the deepest widget at the point. A cell's or section's own surface is
    // reported as the content view, while a control inside a cell is reported as itself and keeps
    // its clicks.
    QWidget *hit = childAt(point);
    if (qobject_cast<IBCollectionItemView *>(hit) || qobject_cast<IBCollectionSectionView *>(hit))
        return m_contentView;
    return hit;
}

QPointF IBCollectionView::scrollOffsetPoint() const
{
    return visibleDocumentRect().topLeft();
}

void IBCollectionView::scrollToOffsetPoint(const QPointF &point)
{
    // Only y counts, since there is no horizontal scrolling. It is rounded to the nearest pixel,
    // and the scroll bar holds it within its range.
    verticalScrollBar()->setValue(static_cast<int>(std::lround(point.y())));
}

void IBCollectionView::scrollToTop()
{
    scrollToOffsetPoint(QPointF(0, 0));
}

bool IBCollectionView::scrollRectToVisible(const QRectF &rect)
{
    const QRectF visible = visibleDocumentRect();
    // Scrolls only as far as needed. With 100 to 500 visible, a rectangle from 480 to 560 moves
    // the offset to 560 - 400 = 160. The bottom is tested first, so a rectangle that sticks out at
    // both ends is aligned by its bottom edge.
    if (rect.bottom() > visible.bottom()) {
        scrollToOffsetPoint(QPointF(0, rect.bottom() - visible.height()));
        return true;
    }
    if (visible.top() > rect.top()) {
        scrollToOffsetPoint(QPointF(0, rect.top()));
        return true;
    }
    return false;
}

void IBCollectionView::scrollToIndexSetAnimation(const std::optional<IBSectionIndexSet> &indexSet, bool animation)
{
    if (!indexSet)
        return;
    QRectF visible = visibleDocumentRect();
    double header = 0;
    // Section headers stick to the top and cover what lies beneath, so that strip does not count
    // as visible. The height of section 0's header is used for every section.
    if (m_isSectionViewMode)
        header = layoutWithSectionIndex(0)->sectionHeaderViewHeight();
    // setTop() keeps the bottom edge, so the height shrinks by the header as well; the target for
    // items below relies on this.
    visible.setTop(visible.top() + header);
    const QRectF r = itemRectWithIndexSet(*indexSet);
    // An item without a place (its section is collapsed) has nothing to show.
    if (r.isEmpty() || rectContainsRect(visible, r))
        return;
    double target;
    // Take a viewport of 400 at offset 100 with a header of 30, which leaves 130 to 500 visible,
    // 370 high. An item from 110 to 190 gives 110 - 30 = 80 and so lands just under the header. An
    // item from 480 to 560 gives 560 - 370 - 30 = 160, which puts its bottom at the viewport's
    // bottom.
    if (visible.top() > r.top())
        target = r.top() - header;
    else if (visible.bottom() < r.bottom())
        target = r.bottom() - visible.height() - header;
    else
        return;
    if (!animation) {
        scrollToOffsetPoint(QPointF(0, target));
        return;
    }
    // Animating the bar's value sends each step through scrollContentsBy(), so views are laid out
    // along the way. The animation deletes itself when it stops.
    auto *scroll = new QPropertyAnimation(verticalScrollBar(), "value", this);
    scroll->setEndValue(static_cast<int>(std::lround(target)));
    scroll->setDuration(200);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

void IBCollectionView::scrollIndexSetToTopAnimation(const std::optional<IBSectionIndexSet> &indexSet, bool animation)
{
    // Scrolls just far enough to show the item; one already in full view stays where it is.
    scrollToIndexSetAnimation(indexSet, animation);
}

void IBCollectionView::scrollToIndexSet(const std::optional<IBSectionIndexSet> &indexSet)
{
    scrollToIndexSetAnimation(indexSet, false);
}

void IBCollectionView::didEndScrollNotification()
{
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewDidEndScroll(this);
}

void IBCollectionView::windowStatusChanged()
{
    // Only cells on show are told. The panel is repainted as well, since its look may depend on
    // the active window.
    for (IBCollectionItemView *view : std::as_const(m_visibleItemViews))
        view->windowStatusChanged();
    if (m_extensionContentView)
        m_extensionContentView->update();
}

void IBCollectionView::dumpVisibleItemViews()
{
    QString text;
    for (IBCollectionItemView *view : std::as_const(m_visibleItemViews)) {
        text += QString::number(view->indexSet().itemIndex()) + QLatin1Char(',');
        // This is more than a log: each visible cell also gets its windowStatusChanged() call.
        view->windowStatusChanged();
    }
    ZVLogger::debug(text);
}

void IBCollectionView::wheelEvent(QWheelEvent *event)
{
    if (m_disableScrolling) {
        // A grid nested in another scrolling view lets the outer one scroll:
        // the wheel goes up the parents until one takes it.
        event->accept();
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            // The position is worked out afresh for each parent, because every widget has its own
            // coordinates.
            const QPointF local = w->mapFromGlobal(event->globalPosition());
            QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                                  event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                                  event->source());
            forwarded.setTimestamp(event->timestamp());
            // Cleared before sending, so that isAccepted() afterwards tells whether this parent
            // took the wheel.
            forwarded.setAccepted(false);
            QApplication::sendEvent(w, &forwarded);
            if (forwarded.isAccepted())
                break;
        }
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ============================================================================
// Selection, mouse tracking and context menus
// ============================================================================

QList<IBSectionIndexSet> IBCollectionView::selectedItemIndexSets() const
{
    return m_selecteds;
}

void IBCollectionView::refreshVisibleItems()
{
    // A display pass also hands the cells on show their selected state, so this is enough after a
    // change that moves nothing.
    updateDisplayWithRect(visibleDocumentRect());
}

void IBCollectionView::selectAll(QObject *sender)
{
    m_selection->selectAll(sender);
}

void IBCollectionView::selectItemWithIndexSet(const std::optional<IBSectionIndexSet> &indexSet)
{
    m_selection->selectItemWithIndexSet(indexSet);
}

void IBCollectionView::selectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets)
{
    m_selection->selectItemWithIndexSets(indexSets);
}

void IBCollectionView::selectItemWithIndexSetByExtendingSelection(const IBSectionIndexSet &indexSet, bool extending)
{
    m_selection->selectItemWithIndexSetByExtendingSelection(indexSet, extending);
}

void IBCollectionView::deselectAll(QObject *)
{
    deselect();
}

void IBCollectionView::deselect()
{
    m_selection->deselect();
}

void IBCollectionView::deselectItemWithIndexSet(const IBSectionIndexSet &indexSet)
{
    m_selection->deselectItemWithIndexSet(indexSet);
}

void IBCollectionView::deselectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets)
{
    m_selection->deselectItemWithIndexSets(indexSets);
}

bool IBCollectionView::isPressedMultipleSelectionCombination(Qt::KeyboardModifiers modifiers)
{
    // True for Control alone or Shift alone. Both together, or either with Alt or Meta, give
    // false; other modifiers, such as the keypad's, are masked out and do not matter.
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier);
    return keys == Qt::ControlModifier || keys == Qt::ShiftModifier;
}

IBCollectionSelectionRegionView *IBCollectionView::selectionRegionView() const
{
    return m_selection->selectionRegionView();
}

QMenu *IBCollectionView::contextMenu() const
{
    return m_selection->contextMenu();
}

QPointF IBCollectionView::contentPointFromViewport(const QPointF &viewportPoint) const
{
    // At scroll value 300, viewport y 50 is content y 350; x is the same in both.
    return viewportPoint + QPointF(0, verticalScrollBar()->value());
}

QPointF IBCollectionView::contentPointOfEvent(const QMouseEvent *event) const
{
    return contentPointFromViewport(event->position());
}

void IBCollectionView::mousePressEvent(QMouseEvent *event)
{
    m_selection->mousePressEvent(event);
}

void IBCollectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click as this event instead of a press, so without
    // this line the selection code would miss it.
    mousePressEvent(event);
}

void IBCollectionView::mouseMoveEvent(QMouseEvent *event)
{
    m_selection->mouseMoveEvent(event);
}

void IBCollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    m_selection->mouseReleaseEvent(event);
}

void IBCollectionView::mouseDown(QMouseEvent *event, int clickCount)
{
    m_selection->mouseDown(event, clickCount);
}

bool IBCollectionView::trackMouseDraggedEvent(QMouseEvent *event)
{
    return m_selection->trackMouseDraggedEvent(event);
}

void IBCollectionView::mouseUp(QMouseEvent *event, int clickCount)
{
    m_selection->mouseUp(event, clickCount);
}

void IBCollectionView::onItemViewSingleClick(const IBSectionIndexSet &indexSet)
{
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewDidClickItemView(this, indexSet);
}

void IBCollectionView::onItemViewDoubleClick(const IBSectionIndexSet &indexSet)
{
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewDidDoubleClickItemView(this, indexSet);
}

void IBCollectionView::contextMenuEvent(QContextMenuEvent *event)
{
    // Mouse requests are served at the press (rightMouseDown).
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    event->accept();
    // The menu key has no item under a pointer, so the menu is opened for the selection.
    m_selection->showContextMenuForSelection();
}

void IBCollectionView::rightMouseDown(QMouseEvent *event)
{
    m_selection->rightMouseDown(event);
}

void IBCollectionView::rightMouseUp(QMouseEvent *event)
{
    m_selection->rightMouseUp(event);
}

bool IBCollectionView::validateMenuItem(QAction *menuItem)
{
    // An item is enabled only on a clear yes: no delegate, no answer or an exception all count as
    // no.
    IBCollectionViewDelegate *d = delegate();
    if (!d)
        return false;
    try {
        return d->validateMenuItem(menuItem).value_or(false);
    } catch (...) {
        return false;
    }
}

void IBCollectionView::newfolderMenuAction(QObject *sender)
{
    if (IBCollectionViewDelegate *d = delegate())
        d->newfolderMenuAction(sender);
}

void IBCollectionView::delete_(QObject *sender)
{
    if (IBCollectionViewDelegate *d = delegate())
        d->delete_(sender);
}

void IBCollectionView::importAction(QObject *)
{
    if (IBCollectionViewDelegate *d = delegate())
        d->importAction(this);
}

void IBCollectionView::exportAction(QObject *)
{
    if (IBCollectionViewDelegate *d = delegate())
        d->exportAction(this);
}

void IBCollectionView::copy(QObject *)
{
    if (IBCollectionViewDelegate *d = delegate())
        d->copy(this);
}

// ============================================================================
// Keyboard navigation
// ============================================================================

void IBCollectionView::keyPressEvent(QKeyEvent *event)
{
    m_keys->keyPressEvent(event);
}

void IBCollectionView::navigateByArrowKey(QKeyEvent *event)
{
    m_keys->navigateByArrowKey(event);
}

// ============================================================================
// Drag out and drop in
// ============================================================================

void IBCollectionView::registerForDraggedTypes(const QStringList &types)
{
    m_dragAndDrop->registerForDraggedTypes(types);
}

IBCollectionItemView *IBCollectionView::draggingItemView() const
{
    return m_draggingItemView.data();
}

Qt::DropActions IBCollectionView::draggingSourceOperationMask(bool outsideApplication)
{
    // Other applications may only copy what is dragged out; no action is offered inside this one.
    return outsideApplication ? Qt::CopyAction : Qt::IgnoreAction;
}

QStringList IBCollectionView::namesOfPromisedFilesDroppedAtDestination(const QUrl &destination)
{
    return m_dragAndDrop->namesOfPromisedFilesDroppedAtDestination(destination);
}

QImage IBCollectionView::dragBadgeImage(quint64 count)
{
    return IBCollectionViewDragAndDrop::dragBadgeImage(count);
}

Qt::DropAction IBCollectionView::runDrag(QDrag *drag)
{
    // Qt wants the permitted actions before the destination is known, so the mask for outside is
    // used for the whole drag. exec() returns when the drag has ended; events are handled
    // meanwhile, so the grid may have changed by then.
    return drag->exec(draggingSourceOperationMask(true));
}

void IBCollectionView::dragEnterEvent(QDragEnterEvent *event)
{
    m_dragAndDrop->dragEnterEvent(event);
}

void IBCollectionView::dragMoveEvent(QDragMoveEvent *event)
{
    m_dragAndDrop->dragMoveEvent(event);
}

void IBCollectionView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragAndDrop->dragLeaveEvent(event);
}

void IBCollectionView::dropEvent(QDropEvent *event)
{
    m_dragAndDrop->dropEvent(event);
}

// ============================================================================
// Expansion panel
// ============================================================================

IBCollectionExtensionView *IBCollectionView::extensionContentView() const
{
    return m_extensionContentView.data();
}

void IBCollectionView::expandExtensionWithIndexSet(const IBSectionIndexSet &indexSet)
{
    // An open panel lengthens the document: reloadData() and updateLayout() add the height
    // reported by this helper to that of the rows.
    m_expansion->expandExtensionWithIndexSet(indexSet);
}

void IBCollectionView::expandExtensionWithIndexSetWithHeight(const IBSectionIndexSet &indexSet, double height)
{
    m_expansion->expandExtensionWithIndexSetWithHeight(indexSet, height);
}

void IBCollectionView::collapseExtension()
{
    m_expansion->collapseExtension();
}

void IBCollectionView::updateExpandExtensionViewWithIndexSet(const IBSectionIndexSet &indexSet)
{
    m_expansion->updateExpandExtensionViewWithIndexSet(indexSet);
}
