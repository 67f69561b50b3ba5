#include "Views/IBCollectionView/IBCollectionView.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionSelectionRegionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBCollectionViewDragAndDrop.h"
#include "Views/IBCollectionView/IBCollectionViewKeys.h"
#include "platform/Geometry.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kOpenPanelDurationMs = 260;
constexpr int kClosePanelDurationMs = 210;
constexpr int kAutoscrollIntervalMs = 50;
constexpr double kDragStartDistance = 5;

// Two rectangles meet when both are non-empty and they overlap with some area.
bool rectsIntersect(const QRectF &a, const QRectF &b)
{
    return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 && a.left() < b.right() &&
           b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// Half-open containment: the left and top edges belong to the rectangle.
bool rectContainsPoint(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

bool rectContainsRect(const QRectF &outer, const QRectF &inner)
{
    return !inner.isEmpty() && inner.left() >= outer.left() && inner.right() <= outer.right() &&
           inner.top() >= outer.top() && inner.bottom() <= outer.bottom();
}

bool isVisibleIn(const QRectF &itemRect, const QRectF &visible)
{
    return rectsIntersect(itemRect, visible) || rectContainsPoint(itemRect, visible.topLeft());
}

QRect widgetRect(const QRectF &r)
{
    return QRect(static_cast<int>(std::floor(r.x())), static_cast<int>(std::floor(r.y())),
                 static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
}

QString reuseIdentifierOf(QWidget *view)
{
    if (auto *item = qobject_cast<IBCollectionItemView *>(view))
        return item->reuseIdentifier();
    if (auto *section = qobject_cast<IBCollectionSectionView *>(view))
        return section->reuseIdentifier();
    return {};
}

QPropertyAnimation *geometryAnimation(QWidget *target, const QRect &to, int durationMs)
{
    auto *animation = new QPropertyAnimation(target, "geometry");
    animation->setDuration(durationMs);
    animation->setEndValue(to);
    return animation;
}

} // namespace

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
    : QAbstractScrollArea(parent), m_keys(std::make_unique<IBCollectionViewKeys>(*this)),
      m_dragAndDrop(std::make_unique<IBCollectionViewDragAndDrop>(*this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroller floats over the content, so the content keeps the full width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_contentView = new IBCollectionContentView(viewport());
    m_contentView->setGeometry(viewport()->rect());
    m_contentView->show();
    m_poolHolder = new QWidget(this);
    m_poolHolder->hide();
    m_overlayScroller = new QScrollBar(Qt::Vertical, this);
    m_overlayScroller->hide();
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, m_overlayScroller, [this](int min, int max) {
        m_overlayScroller->setRange(min, max);
        m_overlayScroller->setPageStep(verticalScrollBar()->pageStep());
        m_overlayScroller->setVisible(max > min && !m_disableScrolling);
        m_overlayScroller->raise();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_overlayScroller, &QScrollBar::setValue);
    connect(m_overlayScroller, &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    verticalScrollBar()->setSingleStep(20);

    m_singleClickTimer.setSingleShot(true);
    connect(&m_singleClickTimer, &QTimer::timeout, this, [this] { onItemViewSingleClick(m_pendingSingleClick); });
    m_autoscrollTimer.setInterval(kAutoscrollIntervalMs);
    connect(&m_autoscrollTimer, &QTimer::timeout, this, &IBCollectionView::continueAutoscroll);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { windowStatusChanged(); });
}

IBCollectionView::~IBCollectionView()
{
    m_singleClickTimer.stop();
    m_autoscrollTimer.stop();
}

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
    if (!viewClass || !(viewClass->inherits(&IBCollectionItemView::staticMetaObject) ||
                        viewClass->inherits(&IBCollectionSectionView::staticMetaObject)))
        throw std::invalid_argument("registered class must be a subclass of IBCollectionItemView or "
                                    "IBCollectionSectionView");
    m_classMap.insert(identifier, viewClass);
}

void IBCollectionView::registerNibForViewReuseIdentifier(const QString &, const QString &) {}

QWidget *IBCollectionView::dequeueReusableViewWithIdentifier(const QString &identifier)
{
    if (identifier.isNull())
        return nullptr;
    if (!m_classMap.contains(identifier)) {
        ZVLogger::debug(QStringLiteral("identifier(%1) have not yet registered").arg(identifier));
        return nullptr;
    }
    QList<QPointer<QWidget>> &pool = m_reusableViews[identifier];
    while (!pool.isEmpty()) {
        QPointer<QWidget> view = pool.takeFirst();
        if (view)
            return view.data();
    }
    return nullptr;
}

qint64 IBCollectionView::sectionCount() const
{
    if (m_sectionCount < 0)
        m_sectionCount = 0;
    return m_sectionCount;
}

qint64 IBCollectionView::itemCountInSectionIndex(qint64 section) const
{
    return static_cast<qint64>(m_itemCountInSection.value(section, 0));
}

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
    manager->setItemCount(itemCountInSectionIndex(section));
    return manager;
}

IBSectionViewLayoutManager *IBCollectionView::defaultLayoutManager()
{
    if (!m_defaultLayoutManager)
        m_defaultLayoutManager = std::make_unique<IBSectionViewLayoutManager>();
    return m_defaultLayoutManager.get();
}

std::optional<bool> IBCollectionView::isSectionExpanded(qint64 section)
{
    if (IBCollectionViewDelegate *d = delegate())
        return d->collectionViewSectionIsExpandSectionIndex(this, section);
    return std::nullopt;
}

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
    return QSizeF(w, std::max(layoutWithSectionIndex(0)->contentHeightWithLayoutWidth(w), h));
}

QRectF IBCollectionView::sectionViewCacheFrame(qint64 section) const
{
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
    const int h = static_cast<int>(std::ceil(m_contentHeight));
    const int visibleHeight = viewport()->height();
    verticalScrollBar()->setPageStep(visibleHeight);
    verticalScrollBar()->setRange(0, std::max(0, h - visibleHeight));
    m_contentView->setGeometry(0, -verticalScrollBar()->value(), viewport()->width(), h);
}

void IBCollectionView::layoutOverlayScroller()
{
    const int extent = m_overlayScroller->sizeHint().width();
    const QRect area = viewport()->geometry();
    m_overlayScroller->setGeometry(area.right() + 1 - extent, area.top(), extent, area.height());
    m_overlayScroller->raise();
}

void IBCollectionView::dropView(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    view->setParent(m_poolHolder);
    view->deleteLater();
}

void IBCollectionView::dropAllViews()
{
    for (IBCollectionItemView *view : std::as_const(m_visibleItemViews))
        dropView(view);
    for (IBCollectionSectionView *view : std::as_const(m_visibleSectionViews))
        dropView(view);
    for (const QList<QPointer<QWidget>> &pool : std::as_const(m_reusableViews))
        for (const QPointer<QWidget> &view : pool)
            dropView(view.data());
    // Anything else the content view still holds (besides the panel) goes too.
    for (QObject *child : m_contentView->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != m_extensionContentView.data())
            dropView(widget);
    }
    m_visibleItemViews.clear();
    m_visibleSectionViews.clear();
    m_reusableViews.clear();
}

void IBCollectionView::reloadData()
{
    m_sectionCount = -1;
    m_itemCountInSection.clear();
    {
        QMutexLocker lock(&m_collectionContentViewLock);
        dropAllViews();
    }
    removeAllSelectedIndexes();
    m_sectionViewCacheFrames.clear();

    if (IBCollectionViewDataSource *ds = dataSource()) {
        if (const std::optional<quint64> sections = ds->collectionViewSectionCount(this))
            m_sectionCount = static_cast<qint64>(*sections);
        if (m_sectionCount < 0)
            m_sectionCount = 0;
        if (m_sectionCount < 1) {
            m_itemCountInSection.insert(0, ds->collectionViewItemCountSectionIndex(this, 0));
        } else {
            for (qint64 s = 0; s < m_sectionCount; ++s)
                m_itemCountInSection.insert(s, ds->collectionViewItemCountSectionIndex(this, s));
        }
    }
    m_isSectionViewMode = sectionCount() > 0;

    setContentHeight(documentContentSizeWithoutExtensionHeight().height() + extensionHeight());
    scrollToTop();
    updateDisplayWithRect(visibleDocumentRect());
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewSelectionDidChange(this);
}

double IBCollectionView::extensionHeight() const
{
    return (!m_isSectionViewMode && m_extensionContentView) ? m_extensionHeight : 0;
}

void IBCollectionView::updateLayout()
{
    double height = documentContentSizeWithoutExtensionHeight().height();
    if (!m_isSectionViewMode && m_extensionContentView) {
        if (IBCollectionViewDelegate *d = delegate()) {
            const std::optional<double> wanted =
                d->collectionViewExpensionHeightIndexSet(this, m_extensionContentView->indexSet());
            if (wanted && *wanted > 0 && *wanted != m_extensionHeight)
                m_extensionHeight = *wanted;
        }
        height += m_extensionHeight;
    }
    setContentHeight(height);
    onSynchronizedViewContentBoundsDidChange();

    if (!m_isSectionViewMode && m_extensionContentView) {
        const QRectF r = itemRectWithIndexSet(m_extensionContentView->indexSet());
        m_extensionContentView->setGeometry(
            widgetRect(QRectF(-2, r.bottom(), viewport()->width() + 4, m_extensionHeight)));
        m_extensionContentView->setArrowX(r.left() + r.width() / 2);
        QMutexLocker lock(&m_collectionContentViewLock);
        if (m_extensionContentView->parentWidget() != m_contentView)
            m_extensionContentView->setParent(m_contentView);
        m_extensionContentView->show();
        m_extensionContentView->raise();
    }
}

void IBCollectionView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutOverlayScroller();
    const QPointF offset = scrollOffsetPoint();
    updateLayout();
    scrollToOffsetPoint(offset);
}

// ============================================================================
// Display, hit testing and scrolling
// ============================================================================

QRectF IBCollectionView::visibleDocumentRect() const
{
    return QRectF(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

void IBCollectionView::scrollContentsBy(int, int)
{
    m_contentView->move(0, -verticalScrollBar()->value());
    onSynchronizedViewContentBoundsDidChange();
}

void IBCollectionView::updateDisplayWithRect(const QRectF &rect)
{
    if (!m_collectionContentViewLock.tryLock())
        return;
    try {
        displayPass(rect);
    } catch (const std::exception &e) {
        ZVLogger::debug(QString::fromUtf8(e.what()));
    }
    m_collectionContentViewLock.unlock();
}

void IBCollectionView::displayPass(const QRectF &rect)
{
    if (m_isSectionViewMode)
        displaySectionMode(rect);
    else
        displayListMode(rect);
}

std::optional<quint64> IBCollectionView::extensionRow()
{
    if (m_isSectionViewMode || !m_extensionContentView)
        return std::nullopt;
    return layoutWithSectionIndex(0)->rowOfIndex(m_extensionContentView->indexSet().itemIndex());
}

QRectF IBCollectionView::listItemRect(IBSectionViewLayoutManager *manager, qint64 item,
                                      std::optional<quint64> panelRow) const
{
    QRectF r = manager->itemRectOfIndex(item);
    if (panelRow && manager->rowOfIndex(item) > *panelRow)
        r.translate(0, m_extensionHeight);
    return r;
}

IBCollectionItemView *IBCollectionView::placeItemView(const IBSectionIndexSet &key, const QRectF &frame,
                                                      QWidget *parent, bool *reparented)
{
    IBCollectionViewDelegate *d = delegate();
    IBCollectionItemView *view = m_visibleItemViews.value(key, nullptr);
    if (!view) {
        view = d ? d->collectionViewItemViewWithIndexSet(this, key) : nullptr;
        if (!view)
            return nullptr;
        view->setIndexSet(key);
    }
    if (view->indexSet() != key) {
        ZVLogger::debug(QStringLiteral("[itemView.indexSet isEqualTo:indexSet] assert failed"));
        return nullptr;
    }
    view->setGeometry(widgetRect(frame));
    if (d)
        d->collectionViewWillDisplayItemViewIndexSet(this, view, key);
    m_visibleItemViews.insert(key, view);
    if (view->parentWidget() != parent) {
        view->setParent(parent);
        *reparented = true;
    }
    if (view->isHidden())
        view->show();
    view->setSelected(m_selectedSet.contains(key));
    return view;
}

void IBCollectionView::displayListMode(const QRectF &rect)
{
    IBSectionViewLayoutManager *m = layoutWithSectionIndex(0);
    const std::optional<quint64> panelRow = extensionRow();
    const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, 0, m);
    // A tall window of small cells may show this many; every one is shown.
    if (items.size() >= 300)
        ZVLogger::debug(QStringLiteral("itemIndexSet.count > 300, seems weird."));
    for (qint64 i : items) {
        bool reparented = false;
        placeItemView(IBSectionIndexSet(0, i), listItemRect(m, i, panelRow), m_contentView, &reparented);
    }
    if (m_extensionContentView) {
        if (m_extensionContentView->parentWidget() != m_contentView)
            m_extensionContentView->setParent(m_contentView);
        m_extensionContentView->show();
        m_extensionContentView->raise();
    }
}

void IBCollectionView::displaySectionMode(const QRectF &rect)
{
    IBCollectionViewDelegate *d = delegate();
    const QList<qint64> sections = sectionIndexSetInsideVisibleRect(rect);
    const QRectF visible = visibleDocumentRect();
    const int width = viewport()->width();
    for (qint64 s : sections) {
        IBCollectionSectionView *sectionView = m_visibleSectionViews.value(s, nullptr);
        if (!sectionView && d)
            sectionView = d->collectionViewSectionViewWithIndex(this, s);
        if (!sectionView) {
            // The other sections are still shown.
            ZVLogger::debug(QStringLiteral("section view cant't no be nil"));
            continue;
        }
        m_visibleSectionViews.insert(s, sectionView);
        sectionView->setGeometry(widgetRect(sectionViewCacheFrame(s)));
        if (d)
            d->collectionViewWillDisplaySectionViewSectionIndex(this, sectionView, s);
        if (sectionView->parentWidget() != m_contentView)
            sectionView->setParent(m_contentView);
        if (sectionView->isHidden())
            sectionView->show();
        sectionView->raise();

        const bool expandedSection = isSectionExpanded(s).value_or(true);
        IBSectionViewLayoutManager *m = layoutWithSectionIndex(s);
        const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, s, m);
        if (!expandedSection) {
            for (auto it = m_visibleItemViews.begin(); it != m_visibleItemViews.end();) {
                if (it.key().sectionIndex() == s) {
                    dropView(it.value());
                    it = m_visibleItemViews.erase(it);
                } else {
                    ++it;
                }
            }
            for (qint64 i : items)
                removeSelectedIndex(IBSectionIndexSet(s, i));
            continue;
        }
        QWidget *header = sectionView->hasHeader() ? sectionView->headerView() : nullptr;
        if (header)
            header->resize(width, static_cast<int>(std::lround(m->sectionHeaderViewHeight())));
        if (sectionView->hasBottom() && sectionView->bottomView())
            sectionView->bottomView()->resize(width, static_cast<int>(std::lround(m->sectionBottomViewHeight())));
        if (!m_fixedSectionHeaderView)
            sectionView->trackHeaderViewWithVisibleRect(visible);
        bool added = false;
        for (qint64 i : items)
            placeItemView(IBSectionIndexSet(s, i), m->itemRectOfIndex(i), sectionView, &added);
        // The header covers items that scroll under it.
        if (header && added)
            header->raise();
    }
}

void IBCollectionView::onSynchronizedViewContentBoundsDidChange()
{
    const QRectF visible = visibleDocumentRect();
    // Views that left go to their pools first, so a long jump reuses them
    // instead of making a second screenful.
    removeViewsOutside(visible);
    updateDisplayWithRect(visible);
    if (m_extensionContentView) {
        m_extensionContentView->update();
        // A nested grid in the panel re-lays itself out as the outer one scrolls.
        for (QObject *child : m_extensionContentView->children()) {
            if (child->metaObject()->indexOfMethod("onSynchronizedViewContentBoundsDidChange()") >= 0)
                QMetaObject::invokeMethod(child, "onSynchronizedViewContentBoundsDidChange", Qt::DirectConnection);
        }
    }
}

void IBCollectionView::removeViewsOutside(const QRectF &visible)
{
    for (auto it = m_visibleSectionViews.begin(); it != m_visibleSectionViews.end();) {
        IBCollectionSectionView *sectionView = it.value();
        if (!rectsIntersect(sectionView->geometry(), visible)) {
            // Its item views leave with it, each through the pool.
            for (auto item = m_visibleItemViews.begin(); item != m_visibleItemViews.end();) {
                if (item.value()->parentWidget() == sectionView) {
                    IBCollectionItemView *view = item.value();
                    item = m_visibleItemViews.erase(item);
                    removeSubViewToReusable(view);
                } else {
                    ++item;
                }
            }
            it = m_visibleSectionViews.erase(it);
            removeSubViewToReusable(sectionView);
        } else {
            ++it;
        }
    }
    for (auto it = m_visibleItemViews.begin(); it != m_visibleItemViews.end();) {
        IBCollectionItemView *view = it.value();
        QRectF frame = view->geometry();
        if (m_isSectionViewMode && view->parentWidget())
            frame.translate(0, view->parentWidget()->y());
        if (!rectsIntersect(frame, visible)) {
            it = m_visibleItemViews.erase(it);
            removeSubViewToReusable(view);
        } else {
            ++it;
        }
    }
}

void IBCollectionView::removeSubViewToReusable(QWidget *view)
{
    if (!view)
        return;
    const QString identifier = reuseIdentifierOf(view);
    auto pool = m_reusableViews.find(identifier);
    if (!identifier.isEmpty() && pool != m_reusableViews.end()) {
        pool->append(view);
        view->hide();
        view->setParent(m_poolHolder);
    } else {
        dropView(view);
    }
    if (auto *item = qobject_cast<IBCollectionItemView *>(view)) {
        if (IBCollectionViewDelegate *d = delegate())
            d->collectionViewDidRemoveItemViewIndexSet(this, item, item->indexSet());
    }
}

QList<qint64> IBCollectionView::sectionIndexSetInsideVisibleRect(const QRectF &rect) const
{
    QList<qint64> sections;
    if (!m_isSectionViewMode)
        return sections;
    const auto &frames = m_sectionViewCacheFrames;
    // Sections are stacked: skip those wholly above the rectangle.
    auto first =
        std::partition_point(frames.begin(), frames.end(), [&](const QRectF &f) { return f.bottom() <= rect.top(); });
    for (auto it = first; it != frames.end(); ++it) {
        if (it->top() >= rect.bottom() && it->top() > rect.top())
            break;
        if (isVisibleIn(*it, rect))
            sections << static_cast<qint64>(it - frames.begin());
    }
    return sections;
}

QList<qint64>
IBCollectionView::itemIndexSetInsideVisibleRectSectionIndexLayoutManager(const QRectF &rect, qint64 section,
                                                                         IBSectionViewLayoutManager *manager) const
{
    QList<qint64> items;
    const qint64 count = itemCountInSectionIndex(section);
    if (count <= 0 || !manager)
        return items;
    std::optional<quint64> panelRow;
    double offset = 0;
    if (m_isSectionViewMode) {
        offset = sectionViewCacheFrame(section).y();
    } else if (m_extensionContentView) {
        panelRow = manager->rowOfIndex(m_extensionContentView->indexSet().itemIndex());
    }
    auto rectOf = [&](qint64 i) {
        return m_isSectionViewMode ? manager->itemRectOfIndex(i).translated(0, offset)
                                   : listItemRect(manager, i, panelRow);
    };
    // Items are laid out in reading order: bisect to the first one that is not
    // wholly above the rectangle, then walk the rows until they pass its bottom.
    qint64 lo = 0;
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

QList<qint64> IBCollectionView::itemIndexSetForSectionIndexLayoutManager(qint64 section,
                                                                         IBSectionViewLayoutManager *) const
{
    QList<qint64> items;
    const qint64 count = itemCountInSectionIndex(section);
    items.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        items << i;
    return items;
}

QList<IBSectionIndexSet> IBCollectionView::itemIndexsWithRect(const QRectF &rect)
{
    QList<IBSectionIndexSet> pairs;
    if (m_isSectionViewMode) {
        for (qint64 s : sectionIndexSetInsideVisibleRect(rect)) {
            // Items of a collapsed section are not on screen and cannot be met.
            if (!isSectionExpanded(s).value_or(true))
                continue;
            IBSectionViewLayoutManager *m = layoutWithSectionIndex(s);
            for (qint64 i : itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, s, m))
                pairs << IBSectionIndexSet(s, i);
        }
    } else {
        IBSectionViewLayoutManager *m = layoutWithSectionIndex(0);
        for (qint64 i : itemIndexSetInsideVisibleRectSectionIndexLayoutManager(rect, 0, m))
            pairs << IBSectionIndexSet(0, i);
    }
    return pairs;
}

QRectF IBCollectionView::convertItemRectFromSectionFrame(const QRectF &itemRect, const QRectF &sectionFrame)
{
    return itemRect.translated(0, sectionFrame.y());
}

QRectF IBCollectionView::itemRectWithIndexSet(const IBSectionIndexSet &indexSet)
{
    if (m_isSectionViewMode) {
        if (!isSectionExpanded(indexSet.sectionIndex()).value_or(true))
            return {};
        IBSectionViewLayoutManager *m = layoutWithSectionIndex(indexSet.sectionIndex());
        return convertItemRectFromSectionFrame(m->itemRectOfIndex(indexSet.itemIndex()),
                                               sectionViewCacheFrame(indexSet.sectionIndex()));
    }
    return layoutWithSectionIndex(indexSet.sectionIndex())->itemRectOfIndex(indexSet.itemIndex());
}

std::optional<IBSectionIndexSet> IBCollectionView::itemIndexSetWithPoint(const QPointF &point)
{
    const QRectF probe(point, QSizeF(0, 0));
    auto accepts = [&](const IBSectionIndexSet &pair) -> std::optional<IBSectionIndexSet> {
        IBCollectionItemView *view = m_visibleItemViews.value(pair, nullptr);
        if (view && view->clickTest(view->mapFrom(m_contentView, point)))
            return pair;
        return std::nullopt;
    };
    if (m_isSectionViewMode) {
        for (qint64 s : sectionIndexSetInsideVisibleRect(probe)) {
            if (!rectContainsPoint(sectionViewCacheFrame(s), point))
                continue;
            IBSectionViewLayoutManager *m = layoutWithSectionIndex(s);
            const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(probe, s, m);
            if (items.isEmpty())
                return std::nullopt;
            return accepts(IBSectionIndexSet(s, items.first()));
        }
        return std::nullopt;
    }
    for (IBCollectionItemView *view : std::as_const(m_visibleItemViews)) {
        if (rectContainsPoint(view->geometry(), point) && view->clickTest(view->mapFrom(m_contentView, point)))
            return view->indexSet();
    }
    IBSectionViewLayoutManager *m = layoutWithSectionIndex(0);
    const QList<qint64> items = itemIndexSetInsideVisibleRectSectionIndexLayoutManager(probe, 0, m);
    if (items.isEmpty())
        return std::nullopt;
    return accepts(IBSectionIndexSet(0, items.first()));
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
    return m_visibleItemViews.value(*indexSet, nullptr);
}

QWidget *IBCollectionView::hitTest(const QPoint &point) const
{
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
    verticalScrollBar()->setValue(static_cast<int>(std::lround(point.y())));
}

void IBCollectionView::scrollToTop()
{
    scrollToOffsetPoint(QPointF(0, 0));
}

bool IBCollectionView::scrollRectToVisible(const QRectF &rect)
{
    const QRectF visible = visibleDocumentRect();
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
    if (m_isSectionViewMode)
        header = layoutWithSectionIndex(0)->sectionHeaderViewHeight();
    visible.setTop(visible.top() + header);
    const QRectF r = itemRectWithIndexSet(*indexSet);
    // An item without a place (its section is collapsed) has nothing to show.
    if (r.isEmpty() || rectContainsRect(visible, r))
        return;
    double target;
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
    auto *scroll = new QPropertyAnimation(verticalScrollBar(), "value", this);
    scroll->setEndValue(static_cast<int>(std::lround(target)));
    scroll->setDuration(200);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

void IBCollectionView::scrollIndexSetToTopAnimation(const std::optional<IBSectionIndexSet> &indexSet, bool animation)
{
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
            const QPointF local = w->mapFromGlobal(event->globalPosition());
            QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                                  event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                                  event->source());
            forwarded.setTimestamp(event->timestamp());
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

bool IBCollectionView::isValidIndexSet(const IBSectionIndexSet &indexSet, bool requireSectionZeroInListMode) const
{
    if (!m_isSectionViewMode) {
        if (requireSectionZeroInListMode && indexSet.sectionIndex() != 0)
            return false;
        return indexSet.itemIndex() >= 0 && indexSet.itemIndex() < itemCountInSectionIndex(0);
    }
    return indexSet.sectionIndex() >= 0 && indexSet.sectionIndex() < sectionCount() && indexSet.itemIndex() >= 0 &&
           indexSet.itemIndex() < itemCountInSectionIndex(indexSet.sectionIndex());
}

void IBCollectionView::refreshVisibleItems()
{
    updateDisplayWithRect(visibleDocumentRect());
}

void IBCollectionView::notifySelectionChanged()
{
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewSelectionDidChange(this);
}

void IBCollectionView::addSelectedIndex(const IBSectionIndexSet &indexSet)
{
    m_lastKeyNavItemIndexSet = indexSet;
    if (!m_selectedSet.contains(indexSet)) {
        m_selectedSet.insert(indexSet);
        m_selecteds.append(indexSet);
    }
}

void IBCollectionView::addSelectedIndexes(const QList<IBSectionIndexSet> &indexSets)
{
    for (const IBSectionIndexSet &pair : indexSets) {
        if (!m_selectedSet.contains(pair)) {
            m_selectedSet.insert(pair);
            m_selecteds.append(pair);
        }
    }
}

void IBCollectionView::removeSelectedIndex(const IBSectionIndexSet &indexSet)
{
    if (m_selectedSet.remove(indexSet))
        m_selecteds.removeOne(indexSet);
}

void IBCollectionView::removeAllSelectedIndexes()
{
    m_selecteds.clear();
    m_selectedSet.clear();
    m_lastKeyNavItemIndexSet.reset();
}

void IBCollectionView::selectAll(QObject *)
{
    removeAllSelectedIndexes();
    QList<IBSectionIndexSet> all;
    if (!m_isSectionViewMode) {
        for (qint64 i = 0; i < itemCountInSectionIndex(0); ++i)
            all << IBSectionIndexSet(0, i);
    } else {
        for (qint64 s = 0; s < sectionCount(); ++s)
            for (qint64 i = 0; i < itemCountInSectionIndex(s); ++i)
                all << IBSectionIndexSet(s, i);
    }
    addSelectedIndexes(all);
    refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionView::selectItemWithIndexSet(const std::optional<IBSectionIndexSet> &indexSet)
{
    removeAllSelectedIndexes();
    if (indexSet && isValidIndexSet(*indexSet, false))
        addSelectedIndex(*indexSet);
    refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionView::selectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets)
{
    removeAllSelectedIndexes();
    QList<IBSectionIndexSet> valid;
    for (const IBSectionIndexSet &pair : indexSets)
        if (isValidIndexSet(pair, true))
            valid << pair;
    addSelectedIndexes(valid);
    refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionView::selectItemWithIndexSetByExtendingSelection(const IBSectionIndexSet &indexSet, bool extending)
{
    if (!isValidIndexSet(indexSet, true))
        return;
    if (!extending) {
        selectItemWithIndexSet(indexSet);
        return;
    }
    addSelectedIndex(indexSet);
    refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionView::deselectAll(QObject *)
{
    deselect();
}

void IBCollectionView::deselect()
{
    removeAllSelectedIndexes();
    refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionView::deselectItemWithIndexSet(const IBSectionIndexSet &indexSet)
{
    if (!m_selectedSet.contains(indexSet))
        return;
    removeSelectedIndex(indexSet);
    refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionView::deselectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets)
{
    const qsizetype before = m_selecteds.size();
    for (const IBSectionIndexSet &pair : indexSets)
        removeSelectedIndex(pair);
    if (m_selecteds.size() < before) {
        refreshVisibleItems();
        notifySelectionChanged();
    }
}

bool IBCollectionView::isPressedMultipleSelectionCombination(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier);
    return keys == Qt::ControlModifier || keys == Qt::ShiftModifier;
}

IBCollectionSelectionRegionView *IBCollectionView::selectionRegionView() const
{
    return m_selectionRegionView.data();
}

QMenu *IBCollectionView::contextMenu() const
{
    return m_contextMenu.data();
}

QPointF IBCollectionView::contentPointFromViewport(const QPointF &viewportPoint) const
{
    return viewportPoint + QPointF(0, verticalScrollBar()->value());
}

QPointF IBCollectionView::contentPointOfEvent(const QMouseEvent *event) const
{
    return contentPointFromViewport(event->position());
}

int IBCollectionView::clickCountOfPress(const QMouseEvent *event)
{
    // Presses in quick succession at about the same place count up, as the
    // desktop counts clicks: 1, 2 (a double click), 3 …
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const bool continues = m_hasLastPress &&
                           event->timestamp() - m_lastPressTimestamp <
                               static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                           (event->position() - m_lastPressPosition).manhattanLength() <= distance;
    m_lastClickCount = continues ? m_lastClickCount + 1 : 1;
    m_hasLastPress = true;
    m_lastPressTimestamp = event->timestamp();
    m_lastPressPosition = event->position();
    return m_lastClickCount;
}

void IBCollectionView::mousePressEvent(QMouseEvent *event)
{
    const int clickCount = clickCountOfPress(event);
    event->accept();
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Control-click is the context click.
    if (event->modifiers() & Qt::MetaModifier) {
        rightMouseDown(event);
        return;
    }
    mouseDown(event, clickCount);
}

void IBCollectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void IBCollectionView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    m_pressDragged = true;
    if (!trackMouseDraggedEvent(event))
        m_tracking = false;
}

void IBCollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        rightMouseUp(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_autoscrollTimer.stop();
    if (m_pressHandledByItem) {
        m_pressHandledByItem = false;
        return;
    }
    if (m_tracking) {
        m_tracking = false;
        if (!m_pressDragged && !m_pressMulti && m_shouldDeselectAllAfterClick)
            selectItemWithIndexSet(m_pressIndexSet);
        mouseUp(event, m_pressClickCount);
        return;
    }
    if (!m_pressDragged)
        mouseUp(event, m_pressClickCount);
}

void IBCollectionView::mouseDown(QMouseEvent *event, int clickCount)
{
    m_tracking = false;
    m_pressDragged = false;
    m_pressHandledByItem = false;
    m_pressClickCount = clickCount;
    const QPointF point = contentPointOfEvent(event);
    if (!m_isSectionViewMode && m_extensionContentView && m_extensionContentView->parentWidget() == m_contentView &&
        rectContainsPoint(m_extensionContentView->geometry(), point)) {
        ZVLogger::debug(QStringLiteral("extensionContentView mouseDown"));
        return;
    }
    m_firstMouseDownPoint = point;
    bool changed = false;
    const bool multi = isPressedMultipleSelectionCombination(event->modifiers());
    const std::optional<IBSectionIndexSet> pair = itemIndexSetWithPoint(point);
    IBCollectionItemView *itemView = itemViewWithIndexSet(pair);
    bool viewAcceptsPoint = false;
    bool onSelected = false;
    if (pair && itemView) {
        itemView->mouseDown(event);
        viewAcceptsPoint = itemView->accpetSelectWithPoint(itemView->mapFrom(m_contentView, point));
        onSelected = viewAcceptsPoint && m_selectedSet.contains(*pair);
    }
    IBCollectionViewDelegate *d = delegate();
    const bool armsDrag = d && d->collectionViewDragPromisedFilesOfTypes(this).has_value();

    if (onSelected) {
        if (!m_selecteds.isEmpty() && multi) {
            removeSelectedIndex(*pair);
            changed = true;
        }
        m_stateMode = armsDrag ? 2 : 1;
    } else {
        m_stateMode = 1;
        if (m_selectionMode == 2 && multi && (event->modifiers() & Qt::ShiftModifier)) {
            const qsizetype before = m_selecteds.size();
            applyShiftRange(pair);
            changed = changed || m_selecteds.size() != before;
        }
        if ((m_selectionMode == 1 || !multi) && !m_selecteds.isEmpty()) {
            removeAllSelectedIndexes();
            changed = true;
        }
        if (pair && itemView && viewAcceptsPoint && !m_selectedSet.contains(*pair)) {
            addSelectedIndex(*pair);
            changed = true;
            m_stateMode = armsDrag ? 2 : 1;
        }
    }
    if (!multi && m_selectionMode == 0) {
        removeAllSelectedIndexes();
        changed = true;
        m_stateMode = 0;
    }
    if (m_stateMode == 1)
        m_selectingRegionRect.moveTopLeft(m_firstMouseDownPoint);

    bool handled = false;
    if (pair && itemView) {
        if (itemView->accpetMouseEventWithEvent(event))
            handled = itemView->trackMouseEvent(event);
        if (!handled) {
            if (clickCount == 1) {
                if (m_distinctSingleDoubleClick) {
                    m_pendingSingleClick = *pair;
                    m_singleClickTimer.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
                } else {
                    onItemViewSingleClick(*pair);
                }
            } else if (clickCount == 2) {
                if (m_distinctSingleDoubleClick)
                    m_singleClickTimer.stop();
                onItemViewDoubleClick(*pair);
            }
        }
    }
    if (changed) {
        refreshVisibleItems();
        notifySelectionChanged();
    }
    if (handled) {
        m_stateMode = 0;
        m_pressHandledByItem = true;
        return;
    }
    m_tracking = true;
    m_pressMulti = multi;
    m_pressIndexSet = pair;
}

void IBCollectionView::applyShiftRange(const std::optional<IBSectionIndexSet> &pressed)
{
    const IBSectionIndexSet clicked = pressed.value_or(IBSectionIndexSet(0, 0));
    auto fallbackAnchor = [this] { return itemIndexSetWithPoint(QPointF(0, 0)).value_or(IBSectionIndexSet(0, 0)); };
    IBSectionIndexSet anchor = m_selecteds.isEmpty() ? fallbackAnchor() : m_selecteds.last();
    if (clicked > anchor) {
        anchor = m_selecteds.isEmpty() ? fallbackAnchor() : m_selecteds.first();
        appendRange(anchor, clicked);
    } else if (clicked < anchor) {
        appendRange(clicked, anchor);
    }
}

void IBCollectionView::appendRange(const IBSectionIndexSet &from, const IBSectionIndexSet &to)
{
    // Every existing item from `from` up to the one just before `to`, in reading order.
    QList<IBSectionIndexSet> range;
    for (qint64 s = from.sectionIndex(); s <= to.sectionIndex(); ++s) {
        const qint64 count = layoutWithSectionIndex(s)->itemCount();
        const qint64 start = s == from.sectionIndex() ? from.itemIndex() : 0;
        const qint64 end = s == to.sectionIndex() ? std::min(to.itemIndex(), count) : count;
        for (qint64 i = std::max<qint64>(start, 0); i < end; ++i)
            range << IBSectionIndexSet(s, i);
        if (!m_isSectionViewMode)
            break;
    }
    addSelectedIndexes(range);
}

bool IBCollectionView::trackMouseDraggedEvent(QMouseEvent *event)
{
    const QPointF point = contentPointOfEvent(event);
    if (m_stateMode == 2) {
        IBCollectionViewDelegate *d = delegate();
        if (!d || m_draggingItemView ||
            DistanceBetweenPoints(static_cast<float>(m_firstMouseDownPoint.x()),
                                  static_cast<float>(m_firstMouseDownPoint.y()), static_cast<float>(point.x()),
                                  static_cast<float>(point.y())) <= kDragStartDistance)
            return true;
        const std::optional<QStringList> types = d->collectionViewDragPromisedFilesOfTypes(this);
        if (!types)
            return true;
        m_draggingItemView = itemViewWithIndexSet(itemIndexSetWithPoint(point));
        m_dragAndDrop->startPromisedFileDrag(*types);
        return false;
    }
    if (m_stateMode != 1)
        return true;
    if (m_selectionMode != 2) {
        removeSelectionRegionView();
        return true;
    }
    const bool multi = isPressedMultipleSelectionCombination(event->modifiers());
    if (!m_selectionRegionView) {
        m_selectionRegionView = new IBCollectionSelectionRegionView(this);
        m_selectionRegionView->setGeometry(rect());
        m_selectionRegionView->show();
    }
    m_selectionRegionView->raise();
    QRectF band = QRectF(m_firstMouseDownPoint, point).normalized();
    if (band.height() == 0)
        band.setHeight(1);
    m_selectingRegionRect = band;

    const QList<IBSectionIndexSet> candidates = itemIndexsWithRect(band);
    if (!multi)
        removeAllSelectedIndexes();
    QList<IBSectionIndexSet> accepted;
    for (const IBSectionIndexSet &pair : candidates) {
        if (IBCollectionItemView *view = m_visibleItemViews.value(pair, nullptr)) {
            QRectF local(view->mapFrom(m_contentView, band.topLeft()), band.size());
            if (local.width() <= 0)
                local.setWidth(1);
            if (local.height() <= 0)
                local.setHeight(1);
            view->trackMouseEvent(event);
            if (!view->accpetSelectWithRect(local))
                continue;
        }
        accepted << pair;
    }
    addSelectedIndexes(accepted);
    refreshVisibleItems();
    notifySelectionChanged();

    const QPointF viewportOrigin = viewport()->mapTo(this, QPointF(0, 0));
    m_selectionRegionView->drawFrameWithRect(
        band.translated(viewportOrigin - QPointF(0, verticalScrollBar()->value())));
    m_lastDragViewportPoint = event->position();
    m_lastDragModifiers = event->modifiers();
    autoscrollWithViewportPoint(event->position());
    return true;
}

void IBCollectionView::autoscrollWithViewportPoint(const QPointF &viewportPoint)
{
    // Dragging past the top or bottom edge scrolls by the distance outside,
    // and keeps scrolling while the pointer stays there.
    double delta = 0;
    if (viewportPoint.y() < 0)
        delta = viewportPoint.y();
    else if (viewportPoint.y() > viewport()->height())
        delta = viewportPoint.y() - viewport()->height();
    if (delta == 0) {
        m_autoscrollTimer.stop();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + static_cast<int>(std::lround(delta)));
    if (bar->value() == before)
        m_autoscrollTimer.stop();
    else if (!m_autoscrollTimer.isActive())
        m_autoscrollTimer.start();
}

void IBCollectionView::continueAutoscroll()
{
    if (!m_tracking || m_stateMode != 1) {
        m_autoscrollTimer.stop();
        return;
    }
    QMouseEvent drag(QEvent::MouseMove, m_lastDragViewportPoint, viewport()->mapToGlobal(m_lastDragViewportPoint),
                     Qt::NoButton, Qt::LeftButton, m_lastDragModifiers);
    trackMouseDraggedEvent(&drag);
}

void IBCollectionView::removeSelectionRegionView()
{
    if (m_selectionRegionView) {
        m_selectionRegionView->hide();
        m_selectionRegionView->deleteLater();
        m_selectionRegionView = nullptr;
    }
}

void IBCollectionView::mouseUp(QMouseEvent *event, int clickCount)
{
    const QPointF point = contentPointOfEvent(event);
    removeSelectionRegionView();
    m_autoscrollTimer.stop();
    if (!m_isSectionViewMode && m_extensionContentView && m_extensionContentView->parentWidget() == m_contentView &&
        rectContainsPoint(m_extensionContentView->geometry(), point)) {
        ZVLogger::debug(QStringLiteral("extensionContentView mouseUp"));
        return;
    }
    const std::optional<IBSectionIndexSet> pair = itemIndexSetWithPoint(point);
    IBCollectionItemView *itemView = itemViewWithIndexSet(pair);
    if (itemView)
        itemView->mouseUp(event);
    if (!m_isSectionViewMode && clickCount == 1)
        runClickExpansionRule(pair, itemView, event->modifiers());
    m_stateMode = 0;
    m_draggingItemView = nullptr;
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

void IBCollectionView::rightMouseDown(QMouseEvent *event)
{
    if (QApplication::activeWindow() != window())
        return;
    const QPointF point = contentPointOfEvent(event);
    const std::optional<IBSectionIndexSet> pair = itemIndexSetWithPoint(point);
    IBCollectionItemView *itemView = itemViewWithIndexSet(pair);
    bool changed = false;
    const bool pairSelected = pair && m_selectedSet.contains(*pair);
    if (!pairSelected && !m_selecteds.isEmpty()) {
        removeAllSelectedIndexes();
        changed = true;
    }
    IBCollectionViewDelegate *d = delegate();
    if (pair && itemView) {
        if (d)
            d->deselectExtensionView(itemView);
        if (itemView->accpetSelectWithPoint(itemView->mapFrom(m_contentView, point)) &&
            !m_selectedSet.contains(*pair)) {
            addSelectedIndex(*pair);
            changed = true;
        }
    }
    if (changed) {
        refreshVisibleItems();
        notifySelectionChanged();
    }
    QMenu *menu = nullptr;
    if (pair && itemView) {
        bool handled = false;
        if (itemView->accpetMouseEventWithEvent(event))
            handled = itemView->trackMouseEvent(event);
        if (!handled && d)
            menu = d->collectionViewMenuIndextSet(this, *pair);
    } else if (d) {
        menu = d->collectionViewMenu(this);
    }
    if (menu) {
        m_contextMenu = menu;
        menu->popup(viewport()->mapToGlobal(event->position().toPoint()));
    }
}

void IBCollectionView::rightMouseUp(QMouseEvent *event)
{
    if (QApplication::activeWindow() != window())
        return;
    IBCollectionItemView *itemView = itemViewWithIndexSet(itemIndexSetWithPoint(contentPointOfEvent(event)));
    if (itemView && itemView->accpetMouseEventWithEvent(event))
        itemView->trackMouseEvent(event);
}

bool IBCollectionView::validateMenuItem(QAction *menuItem)
{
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

void IBCollectionView::runClickExpansionRule(const std::optional<IBSectionIndexSet> &pair,
                                             IBCollectionItemView *itemView, Qt::KeyboardModifiers modifiers)
{
    double height = 0;
    IBCollectionViewDelegate *d = delegate();
    if (pair && itemView) {
        if (pair != m_lastClickedIndexSet)
            m_expanded = false;
        m_lastClickedIndexSet = pair;
        if (!m_expanded && d && !isPressedMultipleSelectionCombination(modifiers)) {
            if (const std::optional<double> answer = d->collectionViewExpensionHeightIndexSet(this, *pair)) {
                height = *answer;
                m_expanded = true;
            }
        }
    }
    if (height > 0) {
        removeAllSelectedIndexes();
        addSelectedIndex(*pair);
        refreshVisibleItems();
        expandExtensionWithIndexSetWithHeight(*pair, height);
    } else {
        collapseExtension();
    }
}

void IBCollectionView::expandExtensionWithIndexSet(const IBSectionIndexSet &indexSet)
{
    IBCollectionViewDelegate *d = delegate();
    if (!d)
        return;
    const std::optional<double> height = d->collectionViewExpensionHeightIndexSet(this, indexSet);
    if (height && *height > 0)
        expandExtensionWithIndexSetWithHeight(indexSet, *height);
}

void IBCollectionView::expandExtensionWithIndexSetWithHeight(const IBSectionIndexSet &indexSet, double height)
{
    if (m_isSectionViewMode)
        return;
    IBSectionViewLayoutManager *m = layoutWithSectionIndex(0);
    const quint64 row = m->rowOfIndex(indexSet.itemIndex());
    QLabel *snapshot = nullptr;
    bool snapshotMovesDown = false;
    if (m_extensionContentView) {
        const quint64 oldRow = m->rowOfIndex(m_extensionContentView->indexSet().itemIndex());
        if (row != oldRow) {
            QMutexLocker lock(&m_collectionContentViewLock);
            snapshot = m_extensionContentView->tempImageView();
            snapshot->setParent(m_contentView);
            snapshot->setGeometry(m_extensionContentView->geometry());
            snapshot->show();
            snapshotMovesDown = row < oldRow;
            dropView(m_extensionContentView.data());
            m_extensionContentView = nullptr;
        }
    }
    IBCollectionViewDelegate *d = delegate();
    if (d)
        d->collectionViewWillExpandExpensionWithIndexSet(this, indexSet);
    QWidget *panelView = d ? d->collectionViewExpensionViewWithIndexSet(this, indexSet) : nullptr;

    const double baseHeight = documentContentSizeWithoutExtensionHeight().height();
    const int scrollY = verticalScrollBar()->value();
    const bool reused = !m_extensionContentView.isNull();
    const double panelWidth = viewport()->width() + 4;
    if (!reused) {
        m_extensionContentView = new IBCollectionExtensionView(m_contentView);
        m_extensionContentView->setGeometry(widgetRect(QRectF(-2, 0, panelWidth, 10)));
    }
    m_extensionHeight = height;
    setContentHeight(baseHeight + height);

    IBCollectionItemView *itemView = itemViewWithIndexSet(indexSet);
    const QRectF itemFrame = itemView ? QRectF(itemView->geometry()) : itemRectWithIndexSet(indexSet);
    const QRectF layoutRect = itemRectWithIndexSet(indexSet);

    auto *group = new QParallelAnimationGroup(this);
    if (snapshot) {
        QRect to = snapshot->geometry();
        to.setHeight(1);
        if (snapshotMovesDown)
            to.translate(0, static_cast<int>(std::lround(height)));
        group->addAnimation(geometryAnimation(snapshot, to, kOpenPanelDurationMs));
    }
    for (IBCollectionItemView *view : std::as_const(m_visibleItemViews)) {
        const qint64 item = view->indexSet().itemIndex();
        QRectF target = m->itemRectOfIndex(item);
        if (m->rowOfIndex(item) > row) {
            target.translate(0, height);
            view->update();
        }
        group->addAnimation(geometryAnimation(view, widgetRect(target), kOpenPanelDurationMs));
    }
    IBCollectionExtensionView *panel = m_extensionContentView.data();
    if (panelView) {
        panelView->setParent(panel);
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
            QMutexLocker lock(&m_collectionContentViewLock);
            panel->setGeometry(widgetRect(QRectF(-2, itemFrame.bottom(), panelWidth, 10)));
            panel->show();
            panel->raise();
        }
        group->addAnimation(geometryAnimation(panel, panelTarget, kOpenPanelDurationMs));
        // Bring the opened panel into view, keeping its item on screen.
        const double visibleHeight = viewport()->height();
        const double panelBottom = layoutRect.bottom() + height;
        if (panelBottom > scrollY + visibleHeight) {
            const double target = std::min(panelBottom - visibleHeight, layoutRect.top());
            auto *scroll = new QPropertyAnimation(verticalScrollBar(), "value");
            scroll->setDuration(kOpenPanelDurationMs);
            scroll->setEndValue(static_cast<int>(std::lround(std::max(target, double(scrollY)))));
            group->addAnimation(scroll);
        }
    }
    QPointer<QWidget> guardedView = panelView;
    QPointer<QLabel> guardedSnapshot = snapshot;
    connect(group, &QAbstractAnimation::finished, this,
            [this, guardedView, guardedSnapshot] { finishExpand(guardedView.data(), guardedSnapshot.data()); });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void IBCollectionView::finishExpand(QWidget *panelView, QWidget *snapshot)
{
    m_expanded = true;
    if (snapshot) {
        QMutexLocker lock(&m_collectionContentViewLock);
        dropView(snapshot);
    }
    if (m_extensionContentView && panelView && panelView->parentWidget() == m_extensionContentView)
        panelView->setGeometry(m_extensionContentView->rect());
    refreshVisibleItems();
    if (IBCollectionViewDelegate *d = delegate(); d && m_extensionContentView)
        d->collectionViewDidExpandExpensionWithIndexSet(this, m_extensionContentView->indexSet());
}

void IBCollectionView::collapseExtension()
{
    if (m_isSectionViewMode || !m_extensionContentView)
        return;
    const IBSectionIndexSet pair = m_extensionContentView->indexSet();
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewWillCollapseExpensionWithIndexSet(this, pair);
    scrollToIndexSet(pair);

    QLabel *snapshot = nullptr;
    {
        QMutexLocker lock(&m_collectionContentViewLock);
        snapshot = m_extensionContentView->tempImageView();
        snapshot->setParent(m_contentView);
        snapshot->setGeometry(m_extensionContentView->geometry());
        snapshot->show();
        dropView(m_extensionContentView.data());
        m_extensionContentView = nullptr;
        m_extensionHeight = 0;
    }
    setContentHeight(documentContentSizeWithoutExtensionHeight().height());
    scrollIndexSetToTopAnimation(pair, false);

    IBSectionViewLayoutManager *m = layoutWithSectionIndex(0);
    auto *group = new QParallelAnimationGroup(this);
    QRect shrunk = snapshot->geometry();
    shrunk.setHeight(1);
    group->addAnimation(geometryAnimation(snapshot, shrunk, kClosePanelDurationMs));
    for (IBCollectionItemView *view : std::as_const(m_visibleItemViews)) {
        const qint64 item = view->indexSet().itemIndex();
        if (m->rowOfIndex(item) > 0)
            view->update();
        group->addAnimation(geometryAnimation(view, widgetRect(m->itemRectOfIndex(item)), kClosePanelDurationMs));
    }
    QPointer<QLabel> guardedSnapshot = snapshot;
    connect(group, &QAbstractAnimation::finished, this,
            [this, pair, guardedSnapshot] { finishCollapse(pair, guardedSnapshot.data()); });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void IBCollectionView::finishCollapse(const IBSectionIndexSet &pair, QWidget *snapshot)
{
    m_expanded = false;
    if (snapshot) {
        QMutexLocker lock(&m_collectionContentViewLock);
        dropView(snapshot);
    }
    refreshVisibleItems();
    if (IBCollectionViewDelegate *d = delegate())
        d->collectionViewDidCollapseExpensionWithIndexSet(this, pair);
}

void IBCollectionView::updateExpandExtensionViewWithIndexSet(const IBSectionIndexSet &indexSet)
{
    if (m_isSectionViewMode || !m_extensionContentView || !m_extensionContentView->parentWidget())
        return;
    m_extensionContentView->setIndexSet(indexSet);
    IBCollectionViewDelegate *d = delegate();
    if (!d)
        return;
    const std::optional<double> height = d->collectionViewExpensionHeightIndexSet(this, indexSet);
    if (!height || *height == m_extensionContentView->height())
        return;
    m_extensionHeight = *height;
    setContentHeight(documentContentSizeWithoutExtensionHeight().height() + *height);
    const QRectF r = itemRectWithIndexSet(indexSet);
    m_extensionContentView->setGeometry(widgetRect(QRectF(-2, r.bottom(), viewport()->width() + 4, *height)));
    m_extensionContentView->setArrowX(r.left() + r.width() / 2);
    for (QObject *child : m_extensionContentView->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setGeometry(m_extensionContentView->rect());
    refreshVisibleItems();
}
