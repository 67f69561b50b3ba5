/*
 * Turns a document rectangle into placed item and section views, and answers which items lie in a
 * rectangle or under a point. A display pass asks the layout managers which indexes meet the
 * rectangle, then takes each view from the grid's maps of visible views or, failing that, from the
 * delegate. removeViewsOutside is the separate opposite step, which hands views that left the
 * screen to the reuse pool. All state lives in the grid, so the maps, the selection and the cached
 * section frames must be current before a call. Without sections everything belongs to section 0,
 * and an open expansion panel pushes later rows down.
 */
#include "Views/IBCollectionView/IBCollectionViewDisplay.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBCollectionViewGeometry.h"
#include "Views/IBCollectionView/IBCollectionViewReuse.h"
#include "Views/IBCollectionView/IBCollectionViewSelection.h"

#include <algorithm>

using IBCollectionViewGeometry::isVisibleIn;
using IBCollectionViewGeometry::rectContainsPoint;
using IBCollectionViewGeometry::rectsIntersect;
using IBCollectionViewGeometry::widgetRect;

IBCollectionViewDisplay::IBCollectionViewDisplay(IBCollectionView &view) : m_view(view) {}

void IBCollectionViewDisplay::displayPass(const QRectF &rect)
{
    if (m_view.m_isSectionViewMode)
        displaySectionMode(rect);
    else
        displayListMode(rect);
}

std::optional<quint64> IBCollectionViewDisplay::extensionRow()
{
    // An empty result means that no row is shifted. The row is worked out from the panel's item on
    // each call, so it follows that item when the number of columns changes.
    if (m_view.m_isSectionViewMode || !m_view.m_extensionContentView)
        return std::nullopt;
    return m_view.layoutWithSectionIndex(0)->rowOfIndex(m_view.m_extensionContentView->indexSet().itemIndex());
}

QRectF IBCollectionViewDisplay::listItemRect(IBSectionViewLayoutManager *manager, qint64 item,
                                             std::optional<quint64> panelRow) const
{
    QRectF r = manager->itemRectOfIndex(item);
    // The comparison is strict because the panel opens below its own row. With the panel on row 1
    // and a height of 200, an item of row 2 laid out at y 240 is placed at 440, while rows 0 and 1
    // stay put.
    if (panelRow && manager->rowOfIndex(item) > *panelRow)
        r.translate(0, m_view.m_extensionHeight);
    return r;
}

// Finds or creates the view for key and brings it up to date. Returns nullptr when there is no
// view to place. The flag behind reparented is only ever set to true, so a caller can pass the
// same one for many items and learn whether at least one of them changed parent.
IBCollectionItemView *IBCollectionViewDisplay::placeItemView(const IBSectionIndexSet &key, const QRectF &frame,
                                                             QWidget *parent, bool *reparented)
{
    IBCollectionViewDelegate *d = m_view.delegate();
    IBCollectionItemView *view = m_view.m_visibleItemViews.value(key, nullptr);
    if (!view) {
        view = d ? d->collectionViewItemViewWithIndexSet(&m_view, key) : nullptr;
        if (!view)
            return nullptr;
        // A view from the delegate may have served another item before, so it gets its new index
        // here; otherwise the check below would reject it.
        view->setIndexSet(key);
    }
    // Catches a view still filed under key although its own index has since changed. It is left as
    // it is, neither moved nor shown.
    if (view->indexSet() != key) {
        ZVLogger::debug(QStringLiteral("[itemView.indexSet isEqualTo:indexSet] assert failed"));
        return nullptr;
    }
    view->setGeometry(widgetRect(frame));
    if (d)
        d->collectionViewWillDisplayItemViewIndexSet(&m_view, view, key);
    m_view.m_visibleItemViews.insert(key, view);
    if (view->parentWidget() != parent) {
        view->setParent(parent);
        *reparented = true;
    }
    // Must come after setParent, because Qt hides a widget when its parent changes.
    if (view->isHidden())
        view->show();
    // Set on each pass from the grid's selection, so a reused view cannot keep the highlight of
    // the item it showed before.
    view->setSelected(m_view.m_selectedSet.contains(key));
    return view;
}

void IBCollectionViewDisplay::displayListMode(const QRectF &rect)
{
    IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(0);
    const std::optional<quint64> panelRow = extensionRow();
    const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, 0, m);
    // A tall window of small cells may show this many; every one is shown.
    if (items.size() >= 300)
        ZVLogger::debug(QStringLiteral("itemIndexSet.count > 300, seems weird."));
    for (qint64 i : items) {
        bool reparented = false;
        placeItemView(IBSectionIndexSet(0, i), listItemRect(m, i, panelRow), m_view.m_contentView, &reparented);
    }
    if (m_view.m_extensionContentView) {
        if (m_view.m_extensionContentView->parentWidget() != m_view.m_contentView)
            m_view.m_extensionContentView->setParent(m_view.m_contentView);
        m_view.m_extensionContentView->show();
        // Item views parented during this pass are stacked above older children, so the panel has
        // to be brought back to the top.
        m_view.m_extensionContentView->raise();
    }
}

void IBCollectionViewDisplay::displaySectionMode(const QRectF &rect)
{
    IBCollectionViewDelegate *d = m_view.delegate();
    const QList<qint64> sections = sectionIndexSetInsideVisibleRect(rect);
    // Header tracking below needs the part of the document really on screen, which can differ from
    // the rectangle that this pass was asked to fill.
    const QRectF visible = m_view.visibleDocumentRect();
    const int width = m_view.viewport()->width();
    for (qint64 s : sections) {
        IBCollectionSectionView *sectionView = m_view.m_visibleSectionViews.value(s, nullptr);
        if (!sectionView && d)
            sectionView = d->collectionViewSectionViewWithIndex(&m_view, s);
        if (!sectionView) {
            // The other sections are still shown.
            ZVLogger::debug(QStringLiteral("section view cant't no be nil"));
            continue;
        }
        m_view.m_visibleSectionViews.insert(s, sectionView);
        sectionView->setGeometry(widgetRect(m_view.sectionViewCacheFrame(s)));
        if (d)
            d->collectionViewWillDisplaySectionViewSectionIndex(&m_view, sectionView, s);
        if (sectionView->parentWidget() != m_view.m_contentView)
            sectionView->setParent(m_view.m_contentView);
        if (sectionView->isHidden())
            sectionView->show();
        // Sections are visited from top to bottom, so each one ends up stacked above the section
        // before it.
        sectionView->raise();

        const bool expandedSection = m_view.isSectionExpanded(s).value_or(true);
        IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(s);
        const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, s, m);
        // A collapsed section keeps its own view, but all its item views are dropped, on screen or
        // not. The selection is cleared only for the items found inside rect. Erasing returns the
        // next iterator, so the loop advances by hand.
        if (!expandedSection) {
            for (auto it = m_view.m_visibleItemViews.begin(); it != m_view.m_visibleItemViews.end();) {
                if (it.key().sectionIndex() == s) {
                    m_view.m_reuse->dropView(it.value());
                    it = m_view.m_visibleItemViews.erase(it);
                } else {
                    ++it;
                }
            }
            for (qint64 i : items)
                m_view.m_selection->removeSelectedIndex(IBSectionIndexSet(s, i));
            continue;
        }
        QWidget *header = sectionView->hasHeader() ? sectionView->headerView() : nullptr;
        if (header)
            header->resize(width, static_cast<int>(std::lround(m->sectionHeaderViewHeight())));
        if (sectionView->hasBottom() && sectionView->bottomView())
            sectionView->bottomView()->resize(width, static_cast<int>(std::lround(m->sectionBottomViewHeight())));
        // With m_fixedSectionHeaderView set, the header is not told about scrolling; otherwise its
        // position is updated on each pass.
        if (!m_view.m_fixedSectionHeaderView)
            sectionView->trackHeaderViewWithVisibleRect(visible);
        // Becomes true once an item view gets this section view as its new parent. Such a view
        // lands on top of its siblings, so only then does the header need raising again.
        bool added = false;
        for (qint64 i : items)
            placeItemView(IBSectionIndexSet(s, i), m->itemRectOfIndex(i), sectionView, &added);
        // The header covers items that scroll under it.
        if (header && added)
            header->raise();
    }
}

// Compares the real widget geometry, not the layout, with the visible rectangle. Sections go first
// and take their items along; the second loop then handles single items that scrolled out of a
// section still partly on screen.
void IBCollectionViewDisplay::removeViewsOutside(const QRectF &visible)
{
    for (auto it = m_view.m_visibleSectionViews.begin(); it != m_view.m_visibleSectionViews.end();) {
        IBCollectionSectionView *sectionView = it.value();
        if (!rectsIntersect(sectionView->geometry(), visible)) {
            // Its item views leave with it, each through the pool.
            for (auto item = m_view.m_visibleItemViews.begin(); item != m_view.m_visibleItemViews.end();) {
                if (item.value()->parentWidget() == sectionView) {
                    IBCollectionItemView *view = item.value();
                    // The pointer is copied before the erase, which invalidates the iterator, and
                    // the map no longer lists the view by the time the pool receives it.
                    item = m_view.m_visibleItemViews.erase(item);
                    m_view.m_reuse->removeSubViewToReusable(view);
                } else {
                    ++item;
                }
            }
            it = m_view.m_visibleSectionViews.erase(it);
            m_view.m_reuse->removeSubViewToReusable(sectionView);
        } else {
            ++it;
        }
    }
    for (auto it = m_view.m_visibleItemViews.begin(); it != m_view.m_visibleItemViews.end();) {
        IBCollectionItemView *view = it.value();
        QRectF frame = view->geometry();
        // Item geometry is relative to the section view. An item at y 50 in a section view at y
        // 1000 has to be compared as y 1050.
        if (m_view.m_isSectionViewMode && view->parentWidget())
            frame.translate(0, view->parentWidget()->y());
        if (!rectsIntersect(frame, visible)) {
            it = m_view.m_visibleItemViews.erase(it);
            m_view.m_reuse->removeSubViewToReusable(view);
        } else {
            ++it;
        }
    }
}

QList<qint64> IBCollectionViewDisplay::sectionIndexSetInsideVisibleRect(const QRectF &rect) const
{
    QList<qint64> sections;
    if (!m_view.m_isSectionViewMode)
        return sections;
    const auto &frames = m_view.m_sectionViewCacheFrames;
    // Sections are stacked: skip those wholly above the rectangle.
    auto first =
        std::partition_point(frames.begin(), frames.end(), [&](const QRectF &f) { return f.bottom() <= rect.top(); });
    for (auto it = first; it != frames.end(); ++it) {
        // The second condition matters for a rectangle of zero height, as used for hit tests. With
        // a probe at y 100, a section starting at 100 already reaches the bottom edge, yet it must
        // still be examined; one starting at 101 ends the walk.
        if (it->top() >= rect.bottom() && it->top() > rect.top())
            break;
        if (isVisibleIn(*it, rect))
            sections << static_cast<qint64>(it - frames.begin());
    }
    return sections;
}

// Works from layout rectangles alone, so it also finds items that have no view yet. The manager
// must keep item bottoms from decreasing as the index grows, or the bisection can skip items. An
// empty section or a null manager gives an empty list.
QList<qint64> IBCollectionViewDisplay::itemIndexSetInsideVisibleRectSectionIndexLayoutManager(
    const QRectF &rect, qint64 section, IBSectionViewLayoutManager *manager) const
{
    QList<qint64> items;
    const qint64 count = m_view.itemCountInSectionIndex(section);
    if (count <= 0 || !manager)
        return items;
    std::optional<quint64> panelRow;
    double offset = 0;
    if (m_view.m_isSectionViewMode) {
        // The manager lays out items relative to their section, so the section's top is added to
        // compare them with rect in document coordinates.
        offset = m_view.sectionViewCacheFrame(section).y();
    } else if (m_view.m_extensionContentView) {
        // This must be the same row that the display pass uses, or items below an open panel would
        // be searched for where they are not drawn. The shift keeps the reading order, so
        // bisection still works.
        panelRow = manager->rowOfIndex(m_view.m_extensionContentView->indexSet().itemIndex());
    }
    auto rectOf = [&](qint64 i) {
        return m_view.m_isSectionViewMode ? manager->itemRectOfIndex(i).translated(0, offset)
                                          : listItemRect(manager, i, panelRow);
    };
    // Items are laid out in reading order: bisect to the first one that is not
    // wholly above the rectangle, then walk the rows until they pass its bottom.
    qint64 lo = 0;
    // Take ten items in three columns, each 100 high without gaps, and a rectangle starting at y
    // 150. The middles tried are 5, 2, 4 and 3; only item 2, with its bottom at 100, lies wholly
    // above, so lo ends at 3, the first item of the second row.
    qint64 hi = count;
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (rectOf(mid).bottom() <= rect.top())
            lo = mid + 1;
        else
            hi = mid;
    }
    for (qint64 i = lo; i < count; ++i) {
        const QRectF r = rectOf(i);
        if (r.top() >= rect.bottom() && r.top() > rect.top())
            break;
        if (isVisibleIn(r, rect))
            items << i;
    }
    return items;
}

// The result comes from the layout, so rect may reach beyond the screen and still yield the items
// there.
QList<IBSectionIndexSet> IBCollectionViewDisplay::itemIndexsWithRect(const QRectF &rect)
{
    QList<IBSectionIndexSet> pairs;
    if (m_view.m_isSectionViewMode) {
        for (qint64 s : sectionIndexSetInsideVisibleRect(rect)) {
            // Items of a collapsed section are not on screen and cannot be met.
            if (!m_view.isSectionExpanded(s).value_or(true))
                continue;
            IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(s);
            for (qint64 i : itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, s, m))
                pairs << IBSectionIndexSet(s, i);
        }
    } else {
        IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(0);
        for (qint64 i : itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, 0, m))
            pairs << IBSectionIndexSet(0, i);
    }
    return pairs;
}

QRectF IBCollectionViewDisplay::itemRectWithIndexSet(const IBSectionIndexSet &indexSet)
{
    if (m_view.m_isSectionViewMode) {
        // Items of a collapsed section have no place in the document, so the caller gets an empty
        // rectangle and should test for it.
        if (!m_view.isSectionExpanded(indexSet.sectionIndex()).value_or(true))
            return {};
        IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(indexSet.sectionIndex());
        return IBCollectionView::convertItemRectFromSectionFrame(m->itemRectOfIndex(indexSet.itemIndex()),
                                                                 m_view.sectionViewCacheFrame(indexSet.sectionIndex()));
    }
    return m_view.layoutWithSectionIndex(indexSet.sectionIndex())->itemRectOfIndex(indexSet.itemIndex());
}

// The point is in content view coordinates. An item is hit only if it has a visible view and that
// view's clickTest accepts the point, so a view can leave parts of its frame unclickable.
std::optional<IBSectionIndexSet> IBCollectionViewDisplay::itemIndexSetWithPoint(const QPointF &point)
{
    const QRectF probe(point, QSizeF(0, 0));
    auto accepts = [&](const IBSectionIndexSet &pair) -> std::optional<IBSectionIndexSet> {
        IBCollectionItemView *view = m_view.m_visibleItemViews.value(pair, nullptr);
        if (view && view->clickTest(view->mapFrom(m_view.m_contentView, point)))
            return pair;
        return std::nullopt;
    };
    if (m_view.m_isSectionViewMode) {
        for (qint64 s : sectionIndexSetInsideVisibleRect(probe)) {
            // The first section containing the point decides the result. A point on its header or
            // in a gap finds no item, and a collapsed section yields none because its item views
            // have left the map.
            if (!rectContainsPoint(m_view.sectionViewCacheFrame(s), point))
                continue;
            IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(s);
            const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(probe, s, m);
            if (items.isEmpty())
                return std::nullopt;
            return accepts(IBSectionIndexSet(s, items.first()));
        }
        return std::nullopt;
    }
    // Without sections the placed widgets are tried first. The layout lookup afterwards can add a
    // hit only where the item's layout rectangle covers the point but its widget geometry does
    // not.
    for (IBCollectionItemView *view : std::as_const(m_view.m_visibleItemViews)) {
        if (rectContainsPoint(view->geometry(), point) && view->clickTest(view->mapFrom(m_view.m_contentView, point)))
            return view->indexSet();
    }
    IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(0);
    const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(probe, 0, m);
    if (items.isEmpty())
        return std::nullopt;
    return accepts(IBSectionIndexSet(0, items.first()));
}
