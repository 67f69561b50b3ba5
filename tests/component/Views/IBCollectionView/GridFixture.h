/*
 * Drives a real grid with made-up input and keeps what the grid reports, so that tests can compare
 * the two. GridHarness makes one GridPage both data source and delegate of the grid, and sends
 * mouse and key events straight to the widgets. The grid answers by calling the page, which
 * replies from its public settings and appends to its public records. Set the page up first and
 * then call reload(), since the constructor loads no data. Events are delivered synchronously, so
 * records of immediate effects can be read when a call returns, while animated changes need a
 * wait.
 */
#pragma once
// A page that fills a grid: real item and section views, dequeued by reuse
// identifier, with a record of every notice the grid sends. Presses are sent
// to the grid's viewport with explicit time stamps, so click counting does not
// depend on the clock.

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QScrollBar>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace gridtest {

// The harness registers view classes under these identifiers and the page dequeues with them, so
// both sides must use the same constants.
inline const QString kItemIdentifier = QStringLiteral("itemview");
inline const QString kSectionIdentifier = QStringLiteral("secitonview");

// An item view whose answers a test can narrow and whose calls it can count. The accepts flags can
// only refuse: when one is true, the base class still decides.
class TestItemView : public IBCollectionItemView
{
    Q_OBJECT
public:
    using IBCollectionItemView::IBCollectionItemView;
    bool acceptsClick = true;
    bool acceptsPoint = true;
    bool acceptsRect = true;
    // Returned from trackMouseEvent(), which counts the call whichever answer it gives.
    bool handlesPress = false;
    int paintCount = 0;
    int windowStatusCount = 0;
    int trackCount = 0;

    bool clickTest(const QPointF &point) const override
    {
        return acceptsClick && IBCollectionItemView::clickTest(point);
    }
    bool accpetSelectWithPoint(const QPointF &point) const override
    {
        return acceptsPoint && IBCollectionItemView::accpetSelectWithPoint(point);
    }
    bool accpetSelectWithRect(const QRectF &rect) const override
    {
        return acceptsRect && IBCollectionItemView::accpetSelectWithRect(rect);
    }
    bool trackMouseEvent(QMouseEvent *) override
    {
        ++trackCount;
        return handlesPress;
    }
    void windowStatusChanged() override { ++windowStatusCount; }
    // Drawn over the whole item when set.
    QImage picture;

protected:
    // The base class is not called, so an item without a picture draws nothing of its own. A
    // picture is scaled to fill the item.
    void paintEvent(QPaintEvent *) override
    {
        ++paintCount;
        if (!picture.isNull())
            QPainter(this).drawImage(rect(), picture);
    }
};

// QObject has to stay the first base class, as moc requires. By default the page is a plain list
// of 20 items.
class GridPage : public QObject, public IBCollectionViewDataSource, public IBCollectionViewDelegate
{
    Q_OBJECT
public:
    // Item counts per section; without sections the first count is the list.
    std::vector<quint64> counts{20};
    bool hasSections = false;
    // When false, a new view is made for each request and the pool of reusable views is left
    // alone.
    bool dequeues = true;
    // The page does not own these managers; a test that adds one keeps it alive and deletes it.
    std::map<qint64, IBSectionViewLayoutManager *> managers;
    // A section missing here gets no answer, so the grid is left to its own default.
    std::map<qint64, bool> collapsed;
    std::function<void(TestItemView *)> configureItem;
    std::function<bool(const IBSectionIndexSet &)> leaveEmpty;

    // Records.
    int createdItemViews = 0;
    int selectionChanges = 0;
    QList<IBSectionIndexSet> removed;
    QList<IBSectionIndexSet> clicks;
    QList<IBSectionIndexSet> doubleClicks;
    QList<int> keys;
    // An index set stands for a request about that item, nullopt for a request about the view as a
    // whole. The order is that of the calls.
    QList<std::optional<IBSectionIndexSet>> menuRequests;
    QMenu menu;
    // When false, the request is still recorded but no menu is returned.
    bool answersMenu = true;

    // Drag and drop.
    std::optional<QStringList> dragTypes;
    std::function<QStringList(const QUrl &)> writePromisedFiles;
    QList<QUrl> promisedDestinations;
    // Used for entering, moving and dropping alike. Empty means that the page gives no answer,
    // while Qt::IgnoreAction is an explicit refusal.
    std::optional<Qt::DropAction> dropAnswer;
    QList<std::optional<IBSectionIndexSet>> dragUpdates;
    QList<std::optional<IBSectionIndexSet>> drops;
    int dragEnters = 0;
    int dragExits = 0;

    // Expansion panel.
    std::function<std::optional<double>(const IBSectionIndexSet &)> expansionHeight;
    QList<IBSectionIndexSet> heightQuestions;
    QList<QString> expansionEvents;

    explicit GridPage(QObject *parent = nullptr) : QObject(parent) { menu.addAction(QStringLiteral("Open")); }

    // A section past the end has 0 items. The size is cast to a signed type so that the comparison
    // is not done unsigned; section must not be negative.
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *, qint64 section) override
    {
        return section < static_cast<qint64>(counts.size()) ? counts[static_cast<size_t>(section)] : 0;
    }
    std::optional<quint64> collectionViewSectionCount(IBCollectionView *) override
    {
        // nullopt says that the grid has no sections, which differs from a count of 1: a single
        // section would still be a section.
        if (!hasSections)
            return std::nullopt;
        return counts.size();
    }
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override
    {
        // Decided before dequeuing, so no reusable view is taken from the grid for an item that
        // stays empty.
        if (leaveEmpty && leaveEmpty(indexSet))
            return nullptr;
        TestItemView *item = nullptr;
        if (dequeues)
            item = qobject_cast<TestItemView *>(view->dequeueReusableViewWithIdentifier(kItemIdentifier));
        // The cast gives null both when nothing was dequeued and when the view is of another
        // class, and either way a new view is made.
        if (!item) {
            item = new TestItemView;
            // Without the identifier the view could not be found again by a later dequeue.
            item->setReuseIdentifier(kItemIdentifier);
            // Reused views are not counted, so a test can tell reuse from creation by this number.
            ++createdItemViews;
        }
        // Runs for reused views too. They keep the flags and picture of their last use, so the
        // function should set every property the test depends on.
        if (configureItem)
            configureItem(item);
        return item;
    }
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64) override
    {
        auto *section =
            qobject_cast<IBCollectionSectionView *>(view->dequeueReusableViewWithIdentifier(kSectionIdentifier));
        if (!section) {
            section = new IBCollectionSectionView;
            section->setReuseIdentifier(kSectionIdentifier);
        }
        return section;
    }
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *,
                                                                               qint64 section) override
    {
        auto it = managers.find(section);
        return it == managers.end() ? nullptr : it->second;
    }
    std::optional<bool> collectionViewSectionIsExpandSectionIndex(IBCollectionView *, qint64 section) override
    {
        auto it = collapsed.find(section);
        if (it == collapsed.end())
            return std::nullopt;
        // The map stores collapsed, but the grid asks for expanded, so the value is turned round:
        // true in the map gives false here.
        return !it->second;
    }
    void collectionViewDidRemoveItemViewIndexSet(IBCollectionView *, IBCollectionItemView *,
                                                 const IBSectionIndexSet &indexSet) override
    {
        // Only the index set is kept; the view pointer is not, so the record stays valid whatever
        // becomes of the view.
        removed << indexSet;
    }
    void collectionViewSelectionDidChange(IBCollectionView *) override { ++selectionChanges; }
    void collectionViewDidClickItemView(IBCollectionView *, const IBSectionIndexSet &indexSet) override
    {
        clicks << indexSet;
    }
    void collectionViewDidDoubleClickItemView(IBCollectionView *, const IBSectionIndexSet &indexSet) override
    {
        // Recorded before the callback, which may therefore read the list or change the grid.
        doubleClicks << indexSet;
        if (onDoubleClick)
            onDoubleClick(indexSet);
    }
    // Run on each double click, after it is recorded (a page opening the item, say).
    std::function<void(const IBSectionIndexSet &)> onDoubleClick;
    QMenu *collectionViewMenuIndextSet(IBCollectionView *, const IBSectionIndexSet &indexSet) override
    {
        menuRequests << indexSet;
        return answersMenu ? &menu : nullptr;
    }
    QMenu *collectionViewMenu(IBCollectionView *) override
    {
        menuRequests << std::nullopt;
        return answersMenu ? &menu : nullptr;
    }
    void collectionViewDidKeyDownEvent(IBCollectionView *, QKeyEvent *event) override { keys << event->key(); }

    std::optional<QStringList> collectionViewDragPromisedFilesOfTypes(IBCollectionView *) override { return dragTypes; }
    std::optional<QStringList> collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *,
                                                                                      const QUrl &url) override
    {
        // The destination is noted even when no writer is set and the answer is nullopt.
        promisedDestinations << url;
        if (!writePromisedFiles)
            return std::nullopt;
        return writePromisedFiles(url);
    }
    std::optional<Qt::DropAction> collectionViewDraggingEntered(IBCollectionView *, QDropEvent *) override
    {
        ++dragEnters;
        return dropAnswer;
    }
    std::optional<Qt::DropAction>
    collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *, QDropEvent *,
                                              const std::optional<IBSectionIndexSet> &indexSet) override
    {
        dragUpdates << indexSet;
        return dropAnswer;
    }
    void collectionViewDraggingExited(IBCollectionView *, QDragLeaveEvent *) override { ++dragExits; }
    std::optional<bool>
    collectionViewPerformDragOperationWithIndexSet(IBCollectionView *, QDropEvent *,
                                                   const std::optional<IBSectionIndexSet> &indexSet) override
    {
        drops << indexSet;
        if (!dropAnswer)
            return std::nullopt;
        // An action such as Qt::CopyAction gives true and Qt::IgnoreAction gives false. With no
        // answer set, nullopt was returned above.
        return *dropAnswer != Qt::IgnoreAction;
    }

    std::optional<double> collectionViewExpensionHeightIndexSet(IBCollectionView *,
                                                                const IBSectionIndexSet &indexSet) override
    {
        // Noted before the answer is worked out, so a test can check that a click asked nothing by
        // comparing the size of this list before and after.
        heightQuestions << indexSet;
        if (!expansionHeight)
            return std::nullopt;
        return expansionHeight(indexSet);
    }
    // The page keeps the panel views it hands out, as a page owns its views.
    std::vector<std::unique_ptr<QWidget>> panelViews;
    QWidget *collectionViewExpensionViewWithIndexSet(IBCollectionView *, const IBSectionIndexSet &) override
    {
        // Each call makes a new widget and keeps it until the page is destroyed. The vector holds
        // pointers, so its growth does not move widgets already handed out.
        return panelViews.emplace_back(std::make_unique<QWidget>()).get();
    }
    void collectionViewWillExpandExpensionWithIndexSet(IBCollectionView *, const IBSectionIndexSet &p) override
    {
        // Events read as a verb and an item number, "willExpand 3" for item 3. The section is left
        // out, and tests match the whole string.
        expansionEvents << QStringLiteral("willExpand %1").arg(p.itemIndex());
    }
    void collectionViewDidExpandExpensionWithIndexSet(IBCollectionView *, const IBSectionIndexSet &p) override
    {
        expansionEvents << QStringLiteral("didExpand %1").arg(p.itemIndex());
    }
    void collectionViewWillCollapseExpensionWithIndexSet(IBCollectionView *, const IBSectionIndexSet &p) override
    {
        expansionEvents << QStringLiteral("willCollapse %1").arg(p.itemIndex());
    }
    void collectionViewDidCollapseExpensionWithIndexSet(IBCollectionView *, const IBSectionIndexSet &p) override
    {
        expansionEvents << QStringLiteral("didCollapse %1").arg(p.itemIndex());
    }
};

// A shown grid of the given viewport size over a page.
struct GridHarness
{
    // Declared before the grid and so destroyed after it: the grid can still call its data source
    // and delegate while it is being torn down.
    std::unique_ptr<GridPage> page = std::make_unique<GridPage>();
    std::unique_ptr<IBCollectionView> grid;
    // Time in milliseconds for the mouse events. It moves only when the methods below advance it,
    // never by itself.
    quint64 clock = 100000;

    // A view passed in belongs to the harness from here on; without one a plain IBCollectionView
    // is made.
    explicit GridHarness(QSize size = QSize(800, 600), IBCollectionView *view = nullptr)
        : grid(view ? view : new IBCollectionView)
    {
        grid->resize(size);
        grid->registerClassForViewReuseIdentifier<IBCollectionItemView>(kItemIdentifier);
        grid->registerClassForViewReuseIdentifier<IBCollectionSectionView>(kSectionIdentifier);
        grid->setDataSource(page.get());
        grid->setDelegate(page.get());
        grid->show();
        QApplication::setActiveWindow(grid.get());
    }

    void reload() { grid->reloadData(); }

    // Sends one mouse event at a point in content coordinates.
    void mouse(QEvent::Type type, QPointF contentPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        // Turns content into viewport coordinates: content y 500 with the grid scrolled by 200 is
        // sent as y 300. Only vertical scrolling is taken into account.
        const QPointF local = contentPoint - QPointF(0, grid->verticalScrollBar()->value());
        // Qt reports the buttons held after the event, so a release of the only button leaves
        // none.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
        // By Qt's convention a move has no button that caused it; the held button shows only in
        // the buttons state.
        QMouseEvent event(type, local, grid->viewport()->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
        event.setTimestamp(clock);
        QApplication::sendEvent(grid->viewport(), &event);
    }
    // A complete click; consecutive clicks are far apart in time unless `quick`.
    void click(QPointF contentPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool quick = false)
    {
        // A press comes 10005 ms after the previous press of a normal click, but only 15 ms after
        // it when quick, which is near enough to count as a double click.
        clock += quick ? 10 : 10000;
        mouse(QEvent::MouseButtonPress, contentPoint, modifiers);
        clock += 5;
        mouse(QEvent::MouseButtonRelease, contentPoint, modifiers);
    }
    // Sends just the press and release. A context menu event from the window system is not
    // imitated here.
    void rightClick(QPointF contentPoint)
    {
        clock += 10000;
        mouse(QEvent::MouseButtonPress, contentPoint, Qt::NoModifier, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, contentPoint, Qt::NoModifier, Qt::RightButton);
    }
    // One move goes straight to the end point. With release set to false the button stays down, so
    // a test can look at the grid in the middle of the drag.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool release = true)
    {
        clock += 10000;
        mouse(QEvent::MouseButtonPress, from, modifiers);
        mouse(QEvent::MouseMove, to, modifiers);
        if (release)
            mouse(QEvent::MouseButtonRelease, to, modifiers);
    }
    // Goes to the grid itself, not to its viewport, and needs no keyboard focus. Only the press is
    // sent.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(grid.get(), &event);
    }

    // Centre of an item's layout rectangle, in content coordinates.
    QPointF centre(qint64 section, qint64 item) { return grid->itemRectWithIndexSet({section, item}).center(); }
    // The order is the grid's own; compare through sorted() when a test does not care about it.
    QList<IBSectionIndexSet> selection() const { return grid->selectedItemIndexSets(); }
};

// Builds the expected list from {section, item} pairs and keeps their order.
inline QList<IBSectionIndexSet> pairs(std::initializer_list<std::pair<qint64, qint64>> list)
{
    QList<IBSectionIndexSet> result;
    for (const auto &p : list)
        result << IBSectionIndexSet(p.first, p.second);
    return result;
}

// Takes the list by value, so the caller's list is left as it was.
inline QList<IBSectionIndexSet> sorted(QList<IBSectionIndexSet> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace gridtest
