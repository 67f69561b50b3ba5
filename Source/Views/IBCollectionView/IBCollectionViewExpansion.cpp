/*
 * Opens, moves and closes the panel under a list row and animates the items around it. A click
 * goes through runClickExpansionRule to either expandExtensionWithIndexSetWithHeight or
 * collapseExtension; each sets the new state and content height at once, starts one animation
 * group, and leaves the clean-up to finishExpand or finishCollapse when the group ends. The open
 * panel, its height and the m_expanded flag live in the grid, so a null m_extensionContentView
 * means that nothing is open. Views lent by a page are tracked in m_handedViews and must leave the
 * panel before it is dropped.
 */
#include "Views/IBCollectionView/IBCollectionViewExpansion.h"

#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBCollectionViewDisplay.h"
#include "Views/IBCollectionView/IBCollectionViewGeometry.h"
#include "Views/IBCollectionView/IBCollectionViewReuse.h"
#include "Views/IBCollectionView/IBCollectionViewSelection.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

using IBCollectionViewGeometry::widgetRect;

namespace {

constexpr int kOpenPanelDurationMs = 260;
constexpr int kClosePanelDurationMs = 210;

// No start value is set, so the animation begins at the geometry the target has when the group
// starts; position the target before that. The animation has no parent until addAnimation makes
// the group its owner.
QPropertyAnimation *geometryAnimation(QWidget *target, const QRect &to, int durationMs)
{
    auto *animation = new QPropertyAnimation(target, "geometry");
    animation->setDuration(durationMs);
    animation->setEndValue(to);
    return animation;
}

} // namespace

IBCollectionViewExpansion::IBCollectionViewExpansion(IBCollectionView &view) : m_view(view) {}

IBCollectionViewExpansion::~IBCollectionViewExpansion()
{
    // The grid's widgets, the panel among them, are deleted after this; the
    // pages' views must be out of the panel by then.
    releasePanelViews(nullptr);
}

// A view that is already known keeps its first entry. When the same view is handed in again while
// it sits in the panel, its parent is the panel itself, and recording that would lose the place it
// has to go back to. setParent hides the view, so the caller must show it again.
void IBCollectionViewExpansion::adoptPanelView(QWidget *view, IBCollectionExtensionView *panel)
{
    const bool known = std::any_of(m_handedViews.cbegin(), m_handedViews.cend(),
                                   [view](const HandedView &handed) { return handed.view == view; });
    if (!known)
        m_handedViews.append(HandedView{view, view->parentWidget()});
    view->setParent(panel);
}

void IBCollectionViewExpansion::releasePanelViews(IBCollectionExtensionView *panel)
{
    for (auto it = m_handedViews.begin(); it != m_handedViews.end();) {
        QWidget *view = it->view.data();
        QWidget *holder = view ? view->parentWidget() : nullptr;
        const bool inPanel = holder && qobject_cast<IBCollectionExtensionView *>(holder) && (!panel || holder == panel);
        // A living view that the page has since moved elsewhere, or that sits in a panel other
        // than the one asked for, is left alone and its entry stays. Entries of deleted views fall
        // through and are erased.
        if (view && !inPanel) {
            ++it;
            continue;
        }
        if (view) {
            view->hide();
            // If the former parent has been deleted meanwhile, its guard is null and the view ends
            // up hidden and without a parent.
            view->setParent(it->formerParent.data());
        }
        it = m_handedViews.erase(it);
    }
}

// The page's views must go first, because a QWidget deletes its remaining children along with
// itself. Both callers hold m_collectionContentViewLock around this call.
void IBCollectionViewExpansion::dropOpenPanel()
{
    releasePanelViews(m_view.m_extensionContentView.data());
    m_view.m_reuse->dropView(m_view.m_extensionContentView.data());
    m_view.m_extensionContentView = nullptr;
}

// The panel is checked as well as the mode because m_extensionHeight can keep its old value after
// a panel is dropped; only collapseExtension sets it to 0.
double IBCollectionViewExpansion::extensionHeight() const
{
    return (!m_view.m_isSectionViewMode && m_view.m_extensionContentView) ? m_view.m_extensionHeight : 0;
}

double IBCollectionViewExpansion::updatedPanelHeight()
{
    if (m_view.m_isSectionViewMode || !m_view.m_extensionContentView)
        return 0;
    if (IBCollectionViewDelegate *d = m_view.delegate()) {
        const std::optional<double> wanted =
            d->collectionViewExpensionHeightIndexSet(&m_view, m_view.m_extensionContentView->indexSet());
        // A missing, zero or negative answer keeps the present height: with 200 stored, an answer
        // of 0 leaves 200 and an answer of 260 stores 260. The panel's geometry is not touched
        // here.
        if (wanted && *wanted > 0 && *wanted != m_view.m_extensionHeight)
            m_view.m_extensionHeight = *wanted;
    }
    return m_view.m_extensionHeight;
}

void IBCollectionViewExpansion::placePanelUnderItsRow()
{
    if (m_view.m_isSectionViewMode || !m_view.m_extensionContentView)
        return;
    IBCollectionExtensionView *panel = m_view.m_extensionContentView.data();
    const QRectF r = m_view.m_display->itemRectWithIndexSet(panel->indexSet());
    // The panel reaches 2 points past the viewport on both sides: a viewport 600 wide gives a
    // panel from -2 to 602.
    panel->setGeometry(widgetRect(QRectF(-2, r.bottom(), m_view.viewport()->width() + 4, m_view.m_extensionHeight)));
    panel->setArrowX(r.left() + r.width() / 2);
    QMutexLocker lock(&m_view.m_collectionContentViewLock);
    if (panel->parentWidget() != m_view.m_contentView)
        panel->setParent(m_view.m_contentView);
    panel->show();
    panel->raise();
}

void IBCollectionViewExpansion::runClickExpansionRule(const std::optional<IBSectionIndexSet> &pair,
                                                      IBCollectionItemView *itemView, Qt::KeyboardModifiers modifiers)
{
    double height = 0;
    IBCollectionViewDelegate *d = m_view.delegate();
    if (pair && itemView) {
        // A click on another item clears the flag, so the delegate is asked again. A second click
        // on the same expanded item finds the flag set, leaves the height at 0 and so closes the
        // panel.
        if (pair != m_view.m_lastClickedIndexSet)
            m_view.m_expanded = false;
        m_view.m_lastClickedIndexSet = pair;
        if (!m_view.m_expanded && d && !IBCollectionView::isPressedMultipleSelectionCombination(modifiers)) {
            if (const std::optional<double> answer = d->collectionViewExpensionHeightIndexSet(&m_view, *pair)) {
                height = *answer;
                m_view.m_expanded = true;
            }
        }
    }
    if (height > 0) {
        // The item under which the panel opens becomes the only selected one, whatever was
        // selected before.
        m_view.m_selection->removeAllSelectedIndexes();
        m_view.m_selection->addSelectedIndex(*pair);
        m_view.refreshVisibleItems();
        expandExtensionWithIndexSetWithHeight(*pair, height);
    } else {
        collapseExtension();
    }
}

// Unlike a click, this leaves an open panel as it is when the delegate gives no height above 0.
void IBCollectionViewExpansion::expandExtensionWithIndexSet(const IBSectionIndexSet &indexSet)
{
    IBCollectionViewDelegate *d = m_view.delegate();
    if (!d)
        return;
    const std::optional<double> height = d->collectionViewExpensionHeightIndexSet(&m_view, indexSet);
    if (height && *height > 0)
        expandExtensionWithIndexSetWithHeight(indexSet, *height);
}

void IBCollectionViewExpansion::expandExtensionWithIndexSetWithHeight(const IBSectionIndexSet &indexSet, double height)
{
    if (m_view.m_isSectionViewMode)
        return;
    IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(0);
    // List mode takes its rows from the layout of section 0. A target in the row of the open panel
    // reuses that panel; a target in another row replaces it with a new one and leaves a snapshot
    // to shrink away.
    const quint64 row = m->rowOfIndex(indexSet.itemIndex());
    QLabel *snapshot = nullptr;
    bool snapshotMovesDown = false;
    if (m_view.m_extensionContentView) {
        const quint64 oldRow = m->rowOfIndex(m_view.m_extensionContentView->indexSet().itemIndex());
        if (row != oldRow) {
            QMutexLocker lock(&m_view.m_collectionContentViewLock);
            snapshot = m_view.m_extensionContentView->tempImageView();
            snapshot->setParent(m_view.m_contentView);
            snapshot->setGeometry(m_view.m_extensionContentView->geometry());
            snapshot->show();
            // A new panel above the old one pushes the old row down, so the snapshot has to travel
            // with it. Moving from row 4 to row 1 with height 200 shifts the snapshot by 200;
            // moving from row 1 to row 4 leaves it in place.
            snapshotMovesDown = row < oldRow;
            dropOpenPanel();
        }
    }
    IBCollectionViewDelegate *d = m_view.delegate();
    if (d)
        d->collectionViewWillExpandExpensionWithIndexSet(&m_view, indexSet);
    QWidget *panelView = d ? d->collectionViewExpensionViewWithIndexSet(&m_view, indexSet) : nullptr;

    const double baseHeight = m_view.documentContentSizeWithoutExtensionHeight().height();
    // Read before setContentHeight changes the content, so the scroll decision further down starts
    // from the position the user had.
    const int scrollY = m_view.verticalScrollBar()->value();
    const bool reused = !m_view.m_extensionContentView.isNull();
    const double panelWidth = m_view.viewport()->width() + 4;
    if (!reused) {
        m_view.m_extensionContentView = new IBCollectionExtensionView(m_view.m_contentView);
        // The width is needed straight away, because the page's view is sized from panel->width()
        // below. The position is set again before the new panel is shown.
        m_view.m_extensionContentView->setGeometry(widgetRect(QRectF(-2, 0, panelWidth, 10)));
    }
    m_view.m_extensionHeight = height;
    m_view.setContentHeight(baseHeight + height);

    IBCollectionItemView *itemView = m_view.itemViewWithIndexSet(indexSet);
    // The view on screen may still stand where an earlier panel had pushed it. The new panel
    // starts under that visible position and travels to the one given by layoutRect.
    const QRectF itemFrame = itemView ? QRectF(itemView->geometry()) : m_view.m_display->itemRectWithIndexSet(indexSet);
    const QRectF layoutRect = m_view.m_display->itemRectWithIndexSet(indexSet);

    auto *group = new QParallelAnimationGroup(&m_view);
    if (snapshot) {
        QRect to = snapshot->geometry();
        to.setHeight(1);
        if (snapshotMovesDown)
            to.translate(0, static_cast<int>(std::lround(height)));
        group->addAnimation(geometryAnimation(snapshot, to, kOpenPanelDurationMs));
    }
    for (IBCollectionItemView *view : std::as_const(m_view.m_visibleItemViews)) {
        const qint64 item = view->indexSet().itemIndex();
        QRectF target = m->itemRectOfIndex(item);
        // Only rows below the panel's row make room. With the panel under row 2 and height 200, an
        // item of row 3 laid out at y 300 goes to 500, while rows 0 to 2 go to their plain layout
        // positions.
        if (m->rowOfIndex(item) > row) {
            target.translate(0, height);
            view->update();
        }
        group->addAnimation(geometryAnimation(view, widgetRect(target), kOpenPanelDurationMs));
    }
    IBCollectionExtensionView *panel = m_view.m_extensionContentView.data();
    if (panelView) {
        adoptPanelView(panelView, panel);
        panelView->setGeometry(widgetRect(QRectF(0, 0, panel->width(), height)));
        panelView->show();
    }
    panel->setIndexSet(indexSet);
    panel->setArrowX(itemFrame.x() + itemFrame.width() / 2);
    const QRect panelTarget = widgetRect(QRectF(-2, layoutRect.bottom(), panelWidth, height));
    if (reused) {
        group->addAnimation(geometryAnimation(panel, panelTarget, kOpenPanelDurationMs));
    } else {
        {
            QMutexLocker lock(&m_view.m_collectionContentViewLock);
            panel->setGeometry(widgetRect(QRectF(-2, itemFrame.bottom(), panelWidth, 10)));
            panel->show();
            panel->raise();
        }
        group->addAnimation(geometryAnimation(panel, panelTarget, kOpenPanelDurationMs));
        // Bring the opened panel into view, keeping its item on screen.
        const double visibleHeight = m_view.viewport()->height();
        const double panelBottom = layoutRect.bottom() + height;
        if (panelBottom > scrollY + visibleHeight) {
            // Scrolls just far enough to show the panel's bottom, but not past the item's top, and
            // never upwards. With 500 visible, scroll at 100 and an item from 450 to 550, height
            // 200 gives min(250, 450) = 250; height 600 gives min(650, 450) = 450.
            const double target = std::min(panelBottom - visibleHeight, layoutRect.top());
            auto *scroll = new QPropertyAnimation(m_view.verticalScrollBar(), "value");
            scroll->setDuration(kOpenPanelDurationMs);
            scroll->setEndValue(static_cast<int>(std::lround(std::max(target, double(scrollY)))));
            group->addAnimation(scroll);
        }
    }
    // The page's view and the snapshot can be deleted while the animation runs, so the handler
    // holds guarded pointers and gets null for either that is gone.
    QPointer<QWidget> guardedView = panelView;
    QPointer<QLabel> guardedSnapshot = snapshot;
    QObject::connect(group, &QAbstractAnimation::finished, &m_view, [this, guardedView, guardedSnapshot] {
        finishExpand(guardedView.data(), guardedSnapshot.data());
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void IBCollectionViewExpansion::finishExpand(QWidget *panelView, QWidget *snapshot)
{
    // Expansions that did not start with a click are marked here too, so a later click on the last
    // clicked item closes the panel.
    m_view.m_expanded = true;
    if (snapshot) {
        QMutexLocker lock(&m_view.m_collectionContentViewLock);
        m_view.m_reuse->dropView(snapshot);
    }
    // The panel may have been closed or replaced during the animation; the view is resized only if
    // it still belongs to the panel that is open now.
    if (m_view.m_extensionContentView && panelView && panelView->parentWidget() == m_view.m_extensionContentView)
        panelView->setGeometry(m_view.m_extensionContentView->rect());
    m_view.refreshVisibleItems();
    // The index set comes from the panel, not from the call that started the animation, so the
    // delegate hears of the item the panel has at the end, and hears nothing if the panel has
    // closed.
    if (IBCollectionViewDelegate *d = m_view.delegate(); d && m_view.m_extensionContentView)
        d->collectionViewDidExpandExpensionWithIndexSet(&m_view, m_view.m_extensionContentView->indexSet());
}

void IBCollectionViewExpansion::collapseExtension()
{
    if (m_view.m_isSectionViewMode || !m_view.m_extensionContentView)
        return;
    // Copied because the panel is dropped below, while the pair is still needed for scrolling and
    // for the delegate's last call.
    const IBSectionIndexSet pair = m_view.m_extensionContentView->indexSet();
    if (IBCollectionViewDelegate *d = m_view.delegate())
        d->collectionViewWillCollapseExpensionWithIndexSet(&m_view, pair);
    m_view.scrollToIndexSet(pair);

    QLabel *snapshot = nullptr;
    {
        QMutexLocker lock(&m_view.m_collectionContentViewLock);
        // The picture and the geometry must be taken while the panel still exists. The snapshot
        // then stands in for it and shrinks to a height of 1.
        snapshot = m_view.m_extensionContentView->tempImageView();
        snapshot->setParent(m_view.m_contentView);
        snapshot->setGeometry(m_view.m_extensionContentView->geometry());
        snapshot->show();
        dropOpenPanel();
        m_view.m_extensionHeight = 0;
    }
    m_view.setContentHeight(m_view.documentContentSizeWithoutExtensionHeight().height());
    m_view.scrollIndexSetToTopAnimation(pair, false);

    IBSectionViewLayoutManager *m = m_view.layoutWithSectionIndex(0);
    auto *group = new QParallelAnimationGroup(&m_view);
    QRect shrunk = snapshot->geometry();
    shrunk.setHeight(1);
    group->addAnimation(geometryAnimation(snapshot, shrunk, kClosePanelDurationMs));
    for (IBCollectionItemView *view : std::as_const(m_view.m_visibleItemViews)) {
        const qint64 item = view->indexSet().itemIndex();
        // Row 0 is never below a panel, so only views of later rows are repainted for the move.
        if (m->rowOfIndex(item) > 0)
            view->update();
        group->addAnimation(geometryAnimation(view, widgetRect(m->itemRectOfIndex(item)), kClosePanelDurationMs));
    }
    QPointer<QLabel> guardedSnapshot = snapshot;
    QObject::connect(group, &QAbstractAnimation::finished, &m_view,
                     [this, pair, guardedSnapshot] { finishCollapse(pair, guardedSnapshot.data()); });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void IBCollectionViewExpansion::finishCollapse(const IBSectionIndexSet &pair, QWidget *snapshot)
{
    m_view.m_expanded = false;
    if (snapshot) {
        QMutexLocker lock(&m_view.m_collectionContentViewLock);
        m_view.m_reuse->dropView(snapshot);
    }
    m_view.refreshVisibleItems();
    if (IBCollectionViewDelegate *d = m_view.delegate())
        d->collectionViewDidCollapseExpensionWithIndexSet(&m_view, pair);
}

// Points the open panel at another item and resizes it in one step, without animation and without
// the delegate's will and did calls. The page's view stays the one already in the panel.
void IBCollectionViewExpansion::updateExpandExtensionViewWithIndexSet(const IBSectionIndexSet &indexSet)
{
    if (m_view.m_isSectionViewMode || !m_view.m_extensionContentView || !m_view.m_extensionContentView->parentWidget())
        return;
    m_view.m_extensionContentView->setIndexSet(indexSet);
    IBCollectionViewDelegate *d = m_view.delegate();
    if (!d)
        return;
    const std::optional<double> height = d->collectionViewExpensionHeightIndexSet(&m_view, indexSet);
    // Compared with the widget's real height, so an unchanged height skips the new layout.
    if (!height || *height == m_view.m_extensionContentView->height())
        return;
    m_view.m_extensionHeight = *height;
    m_view.setContentHeight(m_view.documentContentSizeWithoutExtensionHeight().height() + *height);
    const QRectF r = m_view.m_display->itemRectWithIndexSet(indexSet);
    m_view.m_extensionContentView->setGeometry(
        widgetRect(QRectF(-2, r.bottom(), m_view.viewport()->width() + 4, *height)));
    m_view.m_extensionContentView->setArrowX(r.left() + r.width() / 2);
    // Runs after setGeometry because rect() must already have the new size; each child widget is
    // stretched over the whole panel.
    for (QObject *child : m_view.m_extensionContentView->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setGeometry(m_view.m_extensionContentView->rect());
    m_view.refreshVisibleItems();
}
