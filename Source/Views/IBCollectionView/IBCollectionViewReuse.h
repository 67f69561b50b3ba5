#pragma once
// The reuse job of IBCollectionView: the registered view classes, the
// per-identifier pools of views that scrolled away, and dequeueing from them
// (oldest first). Views leaving the screen go back to their pool when their
// identifier is registered and are dropped otherwise; dropped views are hidden
// at once and deleted later, so nothing is deleted under a running event.
// Used by its grid alone.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class IBCollectionView;
class QWidget;
struct QMetaObject;

class IBCollectionViewReuse
{
public:
    // Makes the hidden holder of pooled views, a child of the grid.
    explicit IBCollectionViewReuse(IBCollectionView &view);

    void registerClassForViewReuseIdentifier(const QMetaObject *viewClass, const QString &identifier);
    QWidget *dequeueReusableViewWithIdentifier(const QString &identifier);
    // Pools the view (or drops it when its identifier is not registered) and
    // tells the delegate when it was an item view.
    void removeSubViewToReusable(QWidget *view);
    void dropView(QWidget *view);
    // Drops every visible and pooled view and whatever else the content view
    // holds besides the expansion panel.
    void dropAllViews();

private:
    IBCollectionView &m_view;
    QHash<QString, const QMetaObject *> m_classMap;
    QHash<QString, QList<QPointer<QWidget>>> m_reusableViews;
    QWidget *m_poolHolder = nullptr;
};
