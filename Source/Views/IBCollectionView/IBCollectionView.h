#pragma once
// The sectioned grid of the application: photo, video, file, music, clipboard
// and note pages show their items in it. A scroll area whose document widget
// (IBCollectionContentView) holds one IBCollectionSectionView per section, or
// the item views directly when the data source has no sections ("list mode").
// Only what is on screen has views: the display pass finds the visible
// sections and, by bisection on the layout, the rows of the visible rectangle;
// views that scroll away return to per-identifier pools for the page to
// dequeue. The grid keeps its own selection, tracks presses, bands, keys and
// drags, and can open an expansion panel under a row in list mode.
//
// Counts are cached by reloadData(); updateLayout() and resizing re-lay out
// with the cached counts. Content coordinates are top-left (y grows
// downwards); the content is exactly as wide as the viewport and the vertical
// scroller floats over it, so the layout width never depends on whether it
// shows. Everything runs on the main thread. The data source and the delegate
// are held weakly when they are QObjects; item and section views returned by
// the delegate belong to the grid from then on.

#include "Views/IBCollectionView/IBSectionIndexSet.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"
#include "platform/ZVWeakDelegate.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class IBCollectionContentView;
class IBCollectionExtensionView;
class IBCollectionItemView;
class IBCollectionSectionView;
class IBCollectionSelectionRegionView;
class IBCollectionViewDataSource;
class IBCollectionViewDelegate;
class IBCollectionViewDisplay;
class IBCollectionViewDragAndDrop;
class IBCollectionViewExpansion;
class IBCollectionViewKeys;
class IBCollectionViewReuse;
class IBCollectionViewSelection;
class QAction;
class QDrag;
class QMenu;
class QScrollBar;

// Euclidean distance of two points, in single precision.
float DistanceBetweenPoints(float x1, float y1, float x2, float y2);

class IBCollectionView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit IBCollectionView(QWidget *parent = nullptr);
    ~IBCollectionView() override;

    // ---- Model, protocols and reuse --------------------------------------
    IBCollectionViewDataSource *dataSource() const;
    void setDataSource(IBCollectionViewDataSource *dataSource);
    IBCollectionViewDelegate *delegate() const;
    void setDelegate(IBCollectionViewDelegate *delegate);

    // 0 none, 1 single, 2 multiple.
    qint64 selectionMode() const { return m_selectionMode; }
    void setSelectionMode(qint64 mode) { m_selectionMode = mode; }
    bool distinctSingleDoubleClick() const { return m_distinctSingleDoubleClick; }
    void setDistinctSingleDoubleClick(bool v) { m_distinctSingleDoubleClick = v; }
    // Off (the default): a plain click inside a selection keeps it whole, so
    // it can be dragged or acted on. On: the release of a click that did not
    // drag leaves only the clicked item selected (nothing, on empty space).
    bool shouldDeselectAllAfterClick() const { return m_shouldDeselectAllAfterClick; }
    void setShouldDeselectAllAfterClick(bool v) { m_shouldDeselectAllAfterClick = v; }
    bool fixedSectionHeaderView() const { return m_fixedSectionHeaderView; }
    void setFixedSectionHeaderView(bool v) { m_fixedSectionHeaderView = v; }
    bool disableScrolling() const { return m_disableScrolling; }
    void setDisableScrolling(bool v) { m_disableScrolling = v; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool v) { m_expanded = v; }
    std::optional<IBSectionIndexSet> lastClickedIndexSet() const { return m_lastClickedIndexSet; }
    void setLastClickedIndexSet(const std::optional<IBSectionIndexSet> &v) { m_lastClickedIndexSet = v; }
    // Stored for owners; the grid consults none of them. (QWidget's own
    // enabled state is a different thing, hence the longer name.)
    bool hasSuperCollectionView() const { return m_hasSuperCollectionView; }
    void setHasSuperCollectionView(bool v) { m_hasSuperCollectionView = v; }
    bool collectionEnabled() const { return m_collectionEnabled; }
    void setCollectionEnabled(bool v) { m_collectionEnabled = v; }
    bool allowClickDeselect() const { return m_allowClickDeselect; }
    void setAllowClickDeselect(bool v) { m_allowClickDeselect = v; }

    // Makes the identifier known to dequeueReusableViewWithIdentifier(); the
    // class must be IBCollectionItemView, IBCollectionSectionView or a
    // subclass (anything else is a programming error: std::invalid_argument).
    void registerClassForViewReuseIdentifier(const QMetaObject *viewClass, const QString &identifier);
    template <class View>
    void registerClassForViewReuseIdentifier(const QString &identifier)
    {
        registerClassForViewReuseIdentifier(&View::staticMetaObject, identifier);
    }
    void registerNibForViewReuseIdentifier(const QString &nibName, const QString &identifier);
    // The oldest pooled view of the identifier, or nullptr (also for an
    // identifier never registered, which is logged).
    QWidget *dequeueReusableViewWithIdentifier(const QString &identifier);

    qint64 sectionCount() const;
    qint64 itemCountInSectionIndex(qint64 section) const;
    quint64 indexForIndexSet(const IBSectionIndexSet &indexSet) const;
    // The delegate's manager for the section (or the default one), with its
    // item count set to the section's cached count.
    IBSectionViewLayoutManager *layoutWithSectionIndex(qint64 section);
    // This grid's own default manager (one per grid, so two grids relying on
    // it never share a layout width).
    IBSectionViewLayoutManager *defaultLayoutManager();
    // Content size without the expansion panel; refills the section frames.
    QSizeF documentContentSizeWithoutExtensionHeight();
    void reloadData();
    void updateLayout();
    bool isSectionViewMode() const { return m_isSectionViewMode; }
    IBCollectionContentView *collectionContentView() const { return m_contentView; }
    // The section's frame in content coordinates (empty when none is cached).
    QRectF sectionViewCacheFrame(qint64 section) const;

    // ---- Display, hit testing and scrolling -------------------------------
    void updateDisplayWithRect(const QRectF &rect);
    void removeSubViewToReusable(QWidget *view);
    QList<qint64> sectionIndexSetInsideVisibleRect(const QRectF &rect) const;
    QList<qint64> itemIndexSetInsideVisibleRectSectionIndexLayoutManager(const QRectF &rect, qint64 section,
                                                                         IBSectionViewLayoutManager *manager) const;
    QList<qint64> itemIndexSetForSectionIndexLayoutManager(qint64 section, IBSectionViewLayoutManager *manager) const;
    QList<IBSectionIndexSet> itemIndexsWithRect(const QRectF &rect);
    static QRectF convertItemRectFromSectionFrame(const QRectF &itemRect, const QRectF &sectionFrame);
    QRectF itemRectWithIndexSet(const IBSectionIndexSet &indexSet);
    std::optional<IBSectionIndexSet> itemIndexSetWithPoint(const QPointF &point);
    QList<IBSectionIndexSet> visibleItemIndexSets();
    QList<qint64> visibleSectionIndexSets() const;
    QList<IBCollectionItemView *> visibleItemViews() const;
    QList<IBCollectionSectionView *> visibleSectionViews() const;
    IBCollectionItemView *itemViewWithIndexSet(const std::optional<IBSectionIndexSet> &indexSet) const;
    // The widget a press at this point (grid coordinates) goes to: item and
    // section views answer the content view; controls inside them themselves.
    QWidget *hitTest(const QPoint &point) const;
    // The visible part of the content, in content coordinates.
    QRectF visibleDocumentRect() const;
    // The height of the strip along the grid's bottom edge that an opaque
    // view of the page lies over (0 by default). The viewport ends above it:
    // nothing under the strip can be seen, and with no view over the viewport
    // a scroll step moves the pixels already painted instead of repainting
    // every tile.
    int bottomCoveredHeight() const { return m_bottomCoveredHeight; }
    void setBottomCoveredHeight(int height);

    QPointF scrollOffsetPoint() const;
    void scrollToOffsetPoint(const QPointF &point);
    void scrollToTop();
    bool scrollRectToVisible(const QRectF &rect);
    void scrollToIndexSetAnimation(const std::optional<IBSectionIndexSet> &indexSet, bool animation);
    void scrollIndexSetToTopAnimation(const std::optional<IBSectionIndexSet> &indexSet, bool animation);
    void scrollToIndexSet(const std::optional<IBSectionIndexSet> &indexSet);
    void didEndScrollNotification();
    // Runs after every scroll step: displays the visible rectangle and pools
    // the views that left it.
    Q_INVOKABLE void onSynchronizedViewContentBoundsDidChange();
    void windowStatusChanged();
    void dumpVisibleItemViews();

    // ---- Selection, mouse and menus --------------------------------------
    QList<IBSectionIndexSet> selectedItemIndexSets() const;
    bool isIndexSetSelected(const IBSectionIndexSet &indexSet) const { return m_selectedSet.contains(indexSet); }
    void selectAll(QObject *sender = nullptr);
    void selectItemWithIndexSet(const std::optional<IBSectionIndexSet> &indexSet);
    void selectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets);
    void selectItemWithIndexSetByExtendingSelection(const IBSectionIndexSet &indexSet, bool extending);
    void deselectAll(QObject *sender = nullptr);
    void deselect();
    void deselectItemWithIndexSet(const IBSectionIndexSet &indexSet);
    void deselectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets);
    // Exactly Command (Ctrl) or exactly Shift among Command, Shift, Control (Meta) and Option (Alt).
    static bool isPressedMultipleSelectionCombination(Qt::KeyboardModifiers modifiers);
    std::optional<IBSectionIndexSet> lastKeyNavItemIndexSet() const { return m_lastKeyNavItemIndexSet; }
    // 0 idle, 1 band selection armed, 2 item drag armed.
    qint64 stateMode() const { return m_stateMode; }
    QPointF firstMouseDownPoint() const { return m_firstMouseDownPoint; }
    QRectF selectingRegionRect() const { return m_selectingRegionRect; }
    IBCollectionSelectionRegionView *selectionRegionView() const;
    // The context menu shown last, while it is open.
    QMenu *contextMenu() const;

    bool validateMenuItem(QAction *menuItem);
    void newfolderMenuAction(QObject *sender);
    void delete_(QObject *sender);
    void importAction(QObject *sender);
    void exportAction(QObject *sender);
    void copy(QObject *sender);

    // ---- Keyboard ----------------------------------------------------------
    void navigateByArrowKey(QKeyEvent *event);

    // ---- Drag out and drop in ----------------------------------------------
    // Lets the grid's viewport take drops; the delegate decides what it takes.
    void registerForDraggedTypes(const QStringList &types);
    IBCollectionItemView *draggingItemView() const;
    // Copy when the drop lands outside the application, nothing inside it.
    static Qt::DropActions draggingSourceOperationMask(bool outsideApplication);
    // The delegate's names for files written into the destination folder.
    QStringList namesOfPromisedFilesDroppedAtDestination(const QUrl &destination);
    // The red count badge shown beside the dragged files.
    static QImage dragBadgeImage(quint64 count);

    // ---- Expansion panel (list mode) -----------------------------------------
    void expandExtensionWithIndexSet(const IBSectionIndexSet &indexSet);
    void expandExtensionWithIndexSetWithHeight(const IBSectionIndexSet &indexSet, double height);
    void collapseExtension();
    void updateExpandExtensionViewWithIndexSet(const IBSectionIndexSet &indexSet);
    IBCollectionExtensionView *extensionContentView() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A menu request from the keyboard opens the context menu of the selection.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // Runs a prepared drag to its end; the platform's modal drag by default.
    virtual Qt::DropAction runDrag(QDrag *drag);

    // Press handling, with the click count of the press.
    void mouseDown(QMouseEvent *event, int clickCount);
    void mouseUp(QMouseEvent *event, int clickCount);
    // A drag during a press; false stops tracking.
    bool trackMouseDraggedEvent(QMouseEvent *event);
    void rightMouseDown(QMouseEvent *event);
    void rightMouseUp(QMouseEvent *event);
    void onItemViewSingleClick(const IBSectionIndexSet &indexSet);
    void onItemViewDoubleClick(const IBSectionIndexSet &indexSet);

private:
    struct PendingAnimationState;

    void setContentHeight(double height);
    void applyContentFrame();
    void layoutOverlayScroller();
    std::optional<bool> isSectionExpanded(qint64 section);
    QPointF contentPointFromViewport(const QPointF &viewportPoint) const;
    QPointF contentPointOfEvent(const QMouseEvent *event) const;
    void refreshVisibleItems();

    ZVWeakDelegate<IBCollectionViewDataSource> m_dataSource;
    ZVWeakDelegate<IBCollectionViewDelegate> m_delegate;

    QList<IBSectionIndexSet> m_selecteds;
    QSet<IBSectionIndexSet> m_selectedSet;
    IBCollectionContentView *m_contentView = nullptr;
    QPointer<IBCollectionExtensionView> m_extensionContentView;
    double m_extensionHeight = 0;
    QHash<IBSectionIndexSet, IBCollectionItemView *> m_visibleItemViews;
    QHash<qint64, IBCollectionSectionView *> m_visibleSectionViews;
    std::vector<QRectF> m_sectionViewCacheFrames;
    bool m_isSectionViewMode = false;
    std::optional<IBSectionIndexSet> m_lastKeyNavItemIndexSet;
    QPointF m_firstMouseDownPoint;
    QRectF m_selectingRegionRect;
    qint64 m_stateMode = 0;
    QPointer<IBCollectionItemView> m_draggingItemView;
    mutable qint64 m_sectionCount = 0;
    QHash<qint64, quint64> m_itemCountInSection;
    QRecursiveMutex m_collectionContentViewLock;
    std::unique_ptr<IBSectionViewLayoutManager> m_defaultLayoutManager;
    double m_contentHeight = 0;
    QScrollBar *m_overlayScroller = nullptr;
    int m_bottomCoveredHeight = 0;

    qint64 m_selectionMode = 2;
    bool m_distinctSingleDoubleClick = true;
    bool m_shouldDeselectAllAfterClick = false;
    bool m_fixedSectionHeaderView = false;
    bool m_disableScrolling = false;
    bool m_expanded = false;
    std::optional<IBSectionIndexSet> m_lastClickedIndexSet;
    bool m_hasSuperCollectionView = false;
    bool m_collectionEnabled = false;
    bool m_allowClickDeselect = false;

    // The jobs kept apart from the front; they reach the state above.
    friend class IBCollectionViewReuse;
    friend class IBCollectionViewDisplay;
    friend class IBCollectionViewSelection;
    friend class IBCollectionViewExpansion;
    friend class IBCollectionViewKeys;
    friend class IBCollectionViewDragAndDrop;
    std::unique_ptr<IBCollectionViewReuse> m_reuse;
    std::unique_ptr<IBCollectionViewDisplay> m_display;
    std::unique_ptr<IBCollectionViewSelection> m_selection;
    std::unique_ptr<IBCollectionViewExpansion> m_expansion;
    std::unique_ptr<IBCollectionViewKeys> m_keys;
    std::unique_ptr<IBCollectionViewDragAndDrop> m_dragAndDrop;
};
