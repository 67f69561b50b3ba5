/*
 * Moves item and section views between the grid and per-identifier pools so that scrolling can
 * reuse them. A view that leaves the screen is hidden and reparented to a hidden holder widget,
 * and a later dequeue hands it back as it is: still hidden and still a child of that holder. A
 * dequeue that finds nothing returns null and creates no view, so making one is left to the
 * caller. Dequeueing also creates the pool that removal looks for, so a view can be kept only
 * after its identifier has been asked for.
 */
#include "Views/IBCollectionView/IBCollectionViewReuse.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"

#include <stdexcept>

namespace {

QString reuseIdentifierOf(QWidget *view)
{
    // A widget that is neither an item nor a section view ends with a null identifier, which sends
    // it down the drop path on removal.
    if (auto *item = qobject_cast<IBCollectionItemView *>(view))
        return item->reuseIdentifier();
    if (auto *section = qobject_cast<IBCollectionSectionView *>(view))
        return section->reuseIdentifier();
    return {};
}

} // namespace

IBCollectionViewReuse::IBCollectionViewReuse(IBCollectionView &view) : m_view(view)
{
    m_poolHolder = new QWidget(&m_view);
    m_poolHolder->hide();
}

void IBCollectionViewReuse::registerClassForViewReuseIdentifier(const QMetaObject *viewClass, const QString &identifier)
{
    // Checked here because the map is later used just to see whether an identifier is known.
    // Registering an identifier again replaces its class and leaves views already pooled under it
    // in place.
    if (!viewClass || !(viewClass->inherits(&IBCollectionItemView::staticMetaObject) ||
                        viewClass->inherits(&IBCollectionSectionView::staticMetaObject)))
        throw std::invalid_argument("registered class must be a subclass of IBCollectionItemView or "
                                    "IBCollectionSectionView");
    m_classMap.insert(identifier, viewClass);
}

QWidget *IBCollectionViewReuse::dequeueReusableViewWithIdentifier(const QString &identifier)
{
    if (identifier.isNull())
        return nullptr;
    if (!m_classMap.contains(identifier)) {
        ZVLogger::debug(QStringLiteral("identifier(%1) have not yet registered").arg(identifier));
        return nullptr;
    }
    // The operator inserts an empty pool on first use, and removal depends on that entry to keep
    // views.
    QList<QPointer<QWidget>> &pool = m_reusableViews[identifier];
    // Pooled views may have been deleted elsewhere, which nulls their pointers. A pool of null, A,
    // B returns A and leaves B.
    while (!pool.isEmpty()) {
        QPointer<QWidget> view = pool.takeFirst();
        if (view)
            return view.data();
    }
    return nullptr;
}

void IBCollectionViewReuse::removeSubViewToReusable(QWidget *view)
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
    // The view can still be used after a drop, since deleteLater waits for the event loop.
    if (auto *item = qobject_cast<IBCollectionItemView *>(view)) {
        if (IBCollectionViewDelegate *d = m_view.delegate())
            d->collectionViewDidRemoveItemViewIndexSet(&m_view, item, item->indexSet());
    }
}

void IBCollectionViewReuse::dropView(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    view->setParent(m_poolHolder);
    view->deleteLater();
}

void IBCollectionViewReuse::dropAllViews()
{
    for (IBCollectionItemView *view : std::as_const(m_view.m_visibleItemViews))
        dropView(view);
    for (IBCollectionSectionView *view : std::as_const(m_view.m_visibleSectionViews))
        dropView(view);
    for (const QList<QPointer<QWidget>> &pool : std::as_const(m_reusableViews))
        for (const QPointer<QWidget> &view : pool)
            dropView(view.data());
    // Anything else the content view still holds (besides the panel) goes too.
    for (QObject *child : m_view.m_contentView->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != m_view.m_extensionContentView.data())
            dropView(widget);
    }
    m_view.m_visibleItemViews.clear();
    m_view.m_visibleSectionViews.clear();
    m_reusableViews.clear();
}
