#pragma once
// The file page: the phone's internal storage and SD card, one folder at a
// time, as a grid of file tiles (ZVFileItemView) or as a list whose folders
// open in place (ZVOutlineView), under a path bar and over a status line. It
// is the page of the "SidebarFile" row and the base of the Download page.
//
// Navigation: opening a folder (double click, the path bar, the back
// button) makes it the current directory, hides the data views and asks the
// phone for its listing; the answer is applied only while that folder is
// still current, so a late answer never shows under another folder's name.
// The history is a stack whose top is the folder shown; two neighbours never
// name the same path. Storage tabs (internal storage, SD card) exist while
// the phone has a card and show only at a storage root, where they replace
// the title.
//
// A failed listing puts the current directory, the path bar and the title
// back to the folder still shown and shows its entries again: the page never
// stays blank under the name of a folder it could not list.
//
// Sorting: "DefaultFileSortBy" (1 name, 2 kind, 3 size, 4 created,
// 5 modified; see ZVFileSort) orders the grid; a clicked list column orders
// the list (and the grid's entries, seen at the grid's next reload).
// Scroll offsets are kept per folder path for the page's life, and the list's
// expanded folders (by path) across reloads.
//
// Main thread only; listing answers hold the page weakly and do nothing once
// it is gone.

#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBSectionIndexSet.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVOutlineViewDataSource.h"
#include "Views/ZVOutlineViewDelegate.h"
#include "Views/ZVScrollView.h"
#include "content/ZVRightViewController.h"
#include "files/ZVFileItemView.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class IBSectionViewLayoutManager;
class QMimeData;
class QTimer;
class ZVTableColumn;
class ZVTypeToSelect;

class ZVFileViewController : public ZVRightViewController,
                             public IBCollectionViewDataSource,
                             public IBCollectionViewDelegate,
                             public ZVOutlineViewDataSource,
                             public ZVOutlineViewDelegate
{
    Q_OBJECT
public:
    using ListingCallback = std::function<void(const ZVFileList &children, const platform::Error &error)>;

    // Grid geometry.
    static constexpr double kItemWidth = 140;
    static constexpr double kItemHeight = 165;
    // Reuse identifier of the tiles.
    static inline const QString kItemViewIdentifier = QStringLiteral("__itemview__");

    Q_INVOKABLE explicit ZVFileViewController(QObject *parent = nullptr);
    ~ZVFileViewController() override;

    // ---- fields ----
    bool sendSwitchRequest() const { return m_sendSwitchRequest; }
    bool dragFromListView() const { return m_dragFromListView; }
    qint32 editingOutlineViewItemAskingCount() const { return m_editingOutlineViewItemAskingCount; }
    IBCollectionView *gridView() const { return m_gridView; }
    ZVOutlineView *listView() const { return m_listView; }
    ZVScrollView *listScrollView() const { return m_listScrollView; }
    // The root of the storage shown (the Download folder on the Download page).
    virtual ZVViewModelPtr currentroot();
    virtual void setCurrentroot(const ZVViewModelPtr &root) { m_currentroot = root; }
    // Made on first use from the client; the SD card's is absent without a card.
    ZVViewModelPtr internalroot();
    ZVViewModelPtr sdcardroot();
    ZVSegButton *folderButton() const { return m_folderButton; }
    qint64 lastFolderSelection() const { return m_lastFolderSelection; }
    // Folder path to its last scroll offset.
    virtual QHash<QString, QPointF> &scrollViewOffsetCache() { return m_scrollViewOffsetCache; }
    // The entries of the current folder, in the grid's order.
    virtual ZVViewModelList &items() { return m_items; }
    const ZVViewModelList &items() const { return const_cast<ZVFileViewController *>(this)->items(); }
    virtual IBSectionViewLayoutManager *sectionLayoutManager() const { return m_sectionLayoutManager; }
    ZVFileItemView *editingItemView() const { return m_editingItemView; }
    QStringList expandedItemsArray() const { return m_expandedItemsArray; }
    qint64 sortFlag() const { return m_sortFlag; }
    void setSortFlag(qint64 flag) { m_sortFlag = flag; }
    ZVViewModelPtr currentDirectory() const override { return m_currentDirectory; }
    // The history, oldest first; the last is the folder shown.
    ZVViewModelList pathHistory() const { return m_pathHistoryStack; }

    // ---- hooks of the window and the page base ----
    void setDeviceDone() override;
    void cleanUp() override;
    // Title editing ends whenever the page's view leaves its parent (the
    // window's in-app preview takes it out with removeFromWindow).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void masterWindowControllerScheduleChildViewWillDisappear(ZVPageHost *controller) override;
    // Back in front, the status line counts what the page shows now: a
    // refresh while it was away could not tell it.
    void masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *controller) override;
    void sdcardDidAdded() override;
    void sdcardDidRemoved() override;
    QWidget *firstResponder() const override;
    double minYMargin() const override { return 27; }
    void setZoomLevelApplyingGeometry(double level);
    // The widest tile a zoom may give (the grid's geometry is fixed, so nothing reads it yet).
    double maxIconWidth() const { return m_maxIconWidth; }
    void setMaxIconWidth(double width) { m_maxIconWidth = width; }
    void layoutSubView() override;
    ZVViewModelList selectedViewModelItems() const override;
    ZVViewModelPtr selectedItemAtIndex(qint64 index) const;
    ZVViewModelList deletingViewModelItems() const override;
    ZVViewModelList allViewModelItems() const override { return items(); }
    void reloadCurrentViewData() override;
    void reloadCurrentViewDataWithSelectedFilePath(const QStringList &paths);
    void updateStatusLabel() override;
    // The status text as shown (also when the page is not in a window).
    QString statusText() const;
    virtual void showEmptyDataView();
    void hideEmptyDataViewRestoringDataView();
    // A null title shows the root's name.
    virtual void setToolbarTitle(const QString &title);
    Q_INVOKABLE void backButtonAction(QObject *sender) override;
    Q_INVOKABLE void pathbarAction(QObject *sender) override;
    void pathbarClicked(ZVPathViewComponentCell *cell) override;
    void resetPathViewLastItem() {}

    // ---- roots, tabs, listing and navigation ----
    virtual QString basePathName();
    void clearHistoryStackAndResetPathView();
    Q_INVOKABLE void switchRootAction(QObject *sender);
    void lazyCreateDiskTabs();
    void lazyRemoveDiskTabs();
    virtual void lazyUpdateDiskTabsAndTitleFieldVisibility();
    void loadFilesInDirectoryWatchMakeIsCurrentDirectoryCallback(const ZVViewModelPtr &folder, bool watch,
                                                                 bool makeCurrent, ListingCallback callback);
    void setDirectoryContentSaveToHistoryStack(const ZVViewModelPtr &folder, const ZVViewModelList &content,
                                               bool saveToHistory);
    void doubleClickItemSaveToHistoryStack(const ZVViewModelPtr &item, bool saveToHistory);
    void openDirectoryWithSaveToHistoryStack(const ZVViewModelPtr &folder, bool saveToHistory);
    void reloadPathWithCellPathNextSaveToHistoryStack(ZVPathViewComponentCell *cell, const ZVViewModelPtr &folder,
                                                      const ZVViewModelPtr &next, bool saveToHistory);
    // Position in items of the first entry of that path, or -1.
    qint64 indexOfViewModelForPath(const QString &path) const;
    ZVViewModelList selectedItemsFromGridview() const;
    ZVViewModelList selectedItemsFromListview() const;
    bool sortItems();
    Q_INVOKABLE void sortByAction(QObject *sender);
    void sortByTag(qint64 tag);
    void reloadGrid();
    void reloadList();
    void saveScrollViewOffset();
    void restoreScrollViewOffset();
    void saveExpandedItems();
    void restoreExpandedItems();
    void hideDataViewTemporarily();
    void unhideDataViewTemporarily();
    bool dataViewsHidden() const;
    void cleanThumbnailObservers();
    // Ends an open rename of a tile without applying it.
    void cancelNameEditing();

    // ---- views: style switch, tiles, list ----
    ZVSegButton *viewStyleButton();
    Q_INVOKABLE void switchViewAction(QObject *sender);
    bool isListStyle() const;
    // Shows the style as if its segment were pressed.
    void setListStyle(bool list);
    QString toolTipForViewStyleSegment(int segment) const;
    void selectItemByExtendingSelection(const ZVViewModelPtr &item, bool extending);
    Q_INVOKABLE void selectAll(QObject *sender) override;
    // The colour of a list cell's text.
    static QColor cellTextColor(bool systemFile, bool hidden);
    // The text of a list cell by column identifier.
    QString cellText(const QString &column, const ZVViewModelPtr &item) const;
    // The list's item value of an entry, and back.
    static QVariant listItemForModel(const ZVViewModelPtr &item);
    ZVViewModelPtr modelForListItem(const QVariant &item) const;
    // The list's column click, also reachable without a mouse.
    void clickListColumn(const QString &identifier);

    // IBCollectionViewDataSource / IBCollectionViewDelegate
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override;
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                               qint64 section) override;
    void collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view, IBCollectionItemView *itemView,
                                                 const IBSectionIndexSet &indexSet) override;
    void collectionViewSelectionDidChange(IBCollectionView *view) override;
    void collectionViewDidDoubleClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    QMenu *collectionViewMenu(IBCollectionView *view) override;
    // The menu of the empty area in either style; none in a protected folder.
    QMenu *emptyAreaMenu();

    // ZVOutlineViewDataSource / ZVOutlineViewDelegate
    int outlineViewNumberOfChildrenOfItem(ZVOutlineView *outline, const QVariant &item) override;
    QVariant outlineViewChildOfItem(ZVOutlineView *outline, int index, const QVariant &item) override;
    bool outlineViewIsItemExpandable(ZVOutlineView *outline, const QVariant &item) override;
    QVariant outlineViewObjectValueForTableColumnByItem(ZVOutlineView *outline, ZVTableColumn *column,
                                                        const QVariant &item) override;
    void outlineViewDidClickTableColumn(ZVOutlineView *outline, ZVTableColumn *column) override;
    void outlineViewWillDisplayCellForTableColumnItem(ZVOutlineView *outline, ZVTextFieldCell *cell,
                                                      ZVTableColumn *column, const QVariant &item) override;
    // Sorts the entries in place by the column and makes its tag the sort flag.
    void outlineSortByTagWithTableColumn(ZVViewModelList &entries, ZVTableColumn *column);
    void outlineViewDoubleClicked(int row);

    // ---- live folder watching (ZVFileViewController+Watch.cpp) ----
    // The watch key of the folder registered last (its file's
    // relativePathToSDCard); none before the first registration.
    std::optional<QString> lastWatchingDir() const { return m_lastWatchingDir; }
    QString registerDirectoryUUID() const { return m_registerDirectoryUUID; }
    void watchDirectory(const ZVViewModelPtr &folder);
    // One change report of the registered folder: re-lists the current folder
    // keeping selection, scroll offset and expansion, then runs a pending
    // rename or new-folder follow-up.
    void directoryDidChange(const QString &type, const QString &path);
    using RenameFileCallback = std::function<void(const QString &path)>;
    using CreateNewFolderCallback = std::function<void(const ZVViewModelPtr &folder)>;
    bool hasRenameFileCallback() const { return bool(m_renameFileCallback); }
    bool hasCreateNewFolderCallback() const { return bool(m_createNewFolderCallback); }

    // ---- keys and type-to-select (ZVFileViewController+Keys.cpp) ----
    void collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event) override;
    std::optional<bool> outlineViewKeyDown(ZVOutlineView *outline, QKeyEvent *event) override;
    class ZVTypeToSelect &typeToSelect() { return *m_typeToSelect; }
    // The lower-cased pinyin spelling of a display name, made once per listing.
    QString spelledName(const QString &displayName);

    // ---- menus, open, delete, Get Info, Quick Look (ZVFileViewController+Menus.cpp) ----
    QMenu *rightClickMenu() override;
    void menuWillOpen(QMenu *menu) override;
    // New Folder and Paste are refused in a protected folder, wherever they
    // come from (the menu bar and its keys too).
    bool validatePageMenuItem(QAction *item) override;
    // The empty-area menu, made anew on every request.
    QMenu *clickEmptyMenu();
    std::optional<QMenu *> emptyViewMenuForEvent(ZVEmptyView *view, QMouseEvent *event) override;
    std::optional<QMenu *> outlineViewMenuForEvent(ZVOutlineView *outline, QContextMenuEvent *event) override;
    Q_INVOKABLE void openMenuAction(QObject *sender) override;
    Q_INVOKABLE void openwithMenuAction(QObject *sender) override;
    Q_INVOKABLE void exportMenuAction(QObject *sender) override;
    Q_INVOKABLE void deleteMenuAction(QObject *sender) override;
    Q_INVOKABLE void deleteAction(QObject *sender = nullptr) override;
    Q_INVOKABLE void newfolderMenuAction(QObject *sender) override;
    Q_INVOKABLE void renameMenuAction(QObject *sender);
    Q_INVOKABLE void getInfoMenuAction(QObject *sender) override;
    Q_INVOKABLE void getInfoAction(QObject *sender);
    // The phone files of the entries (entries or ZVFile objects given as
    // entries' files), leaving out system files, and whether the phone's
    // media library changes.
    struct DeletePlan
    {
        ZVFileList files;
        bool needUpdateMediaLibrary = false;
    };
    DeletePlan deletePlanForItems(const ZVViewModelList &items, const ZVFileList &files);
    void doDeleteCallback(const ZVViewModelList &items, const Completion &callback) override;
    // The same for phone files (the window's photo preview hands one).
    void doDeleteFilesCallback(const ZVFileList &files, const Completion &callback);
    QuickLookDownloadItemView *quickLookDownloadItemViewForItem(const ZVViewModelPtr &item) override;
    QRectF screenRectForItem(const ZVViewModelPtr &item) const override;
    bool previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event) override;
    // Refreshes the preview 0.5 s after the last request.
    void reloadQuicklook();
    void doReloadQuicklook();
    // reloadQuicklook while the preview window shows this page's entry.
    void reloadQuicklookIfShown();
    // Opens only documents: a desktop entry, script or executable copy is refused.
    void openDownloadedUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls,
                                                           const QString &bundleIdentifier) override;
    static bool isRunnableFile(const QString &localPath);

    // ---- new folder and in-place rename (ZVFileViewController+Naming.cpp) ----
    void createFolder(const ZVViewModelPtr &parent) override;
    void editFileTitleNotification(QObject *tile);
    void editTitleInIconView(const ZVViewModelPtr &entry);
    void editTitleInIconView(ZVFileItemView *tile);
    void editTitleInListView(const ZVViewModelPtr &entry);
    bool outlineViewShouldEditTableColumnItem(ZVOutlineView *outline, ZVTableColumn *column, const QVariant &item);
    void outlineViewSetObjectValueForTableColumnByItem(ZVOutlineView *outline, const QVariant &value,
                                                       ZVTableColumn *column, const QVariant &item) override;
    // The grid rename's answer to a name the tile accepted.
    void renameEntryFromIconView(const ZVViewModelPtr &entry, ZVFileItemView *tile, const QString &typed);
    // Whether the name holds a character no phone file name may hold
    // (control, line break, or one of / \ ? % * | " < >), or is empty.
    static bool isIllegalFileName(const QString &name);
    // "IllegalFileName" filled with the name by one substitution.
    static QString illegalFileNameMessage(const QString &name);
    // When the last New Folder request was sent (process-wide, ms since the epoch).
    static qint64 lastNewFolderRequestMs();

    // ---- drag, drop and paste (ZVFileViewController+Transfers.cpp) ----
    Q_INVOKABLE void paste(QObject *sender);
    // While a drop or paste import ends, its own reload selects what it uploaded.
    void doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths) override;
    bool importFilesFromPasteboardToDirReloadAfterImport(const QMimeData *pasteboard, const ZVViewModelPtr &dir,
                                                         bool reloadAfterImport);
    // The Mac paths kept by the drop filter (254 UTF-8 bytes at most); skipped counts those left out.
    static QList<QUrl> urlsWithinPathLimit(const QStringList &paths, qsizetype *skipped);
    std::optional<Qt::DropAction> collectionViewDraggingEntered(IBCollectionView *view, QDropEvent *info) override;
    std::optional<Qt::DropAction>
    collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                              const std::optional<IBSectionIndexSet> &indexSet) override;
    void collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info) override;
    std::optional<bool>
    collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                   const std::optional<IBSectionIndexSet> &indexSet) override;
    std::optional<QStringList> collectionViewDragPromisedFilesOfTypes(IBCollectionView *view) override;
    std::optional<QStringList> collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                                      const QUrl &destination) override;
    std::optional<quint64> emptyViewDraggingEntered(ZVEmptyView *view, QDropEvent *event) override;
    std::optional<quint64> emptyViewDraggingUpdated(ZVEmptyView *view, QDropEvent *event) override;
    std::optional<bool> emptyViewPerformDragOperation(ZVEmptyView *view, QDropEvent *event) override;
    // The list's side: a drop on a folder row or the background; rows dragged out.
    Qt::DropAction outlineViewValidateDrop(const QMimeData *data, bool fromThisList, const ZVViewModelPtr &item);
    bool outlineViewAcceptDrop(const QMimeData *data, const ZVViewModelPtr &item);
    // Writes the files of the entries into the folder (folders before files,
    // a file inside a dragged folder only once) and answers their names there.
    QStringList writeItemsToFolder(const ZVViewModelList &items, const QString &folder);
    // A protected system folder of the phone (not a storage root): no drop goes in.
    bool isProtectedDropTarget(const ZVViewModelPtr &folder);
    ZVFileItemView *lastDropItemView() const { return m_lastDropItemView; }
    bool isSpringOpenPending() const { return m_dropDelayTimer != nullptr; }
    quint64 dropOperation() const { return m_dropOperation; }

Q_SIGNALS:
    // A live refresh after a change report was applied (tests wait on it).
    void directoryRefreshed(const QString &path);
    // An import started by a drop or paste ended (tests wait on it).
    void dropImportFinished(const QStringList &phonePaths);
    // A listing was applied to the current folder (tests and the benchmark wait on it).
    void listingApplied(const QString &path);
    // A listing failed (the page shows the folder it showed before).
    void listingFailed(const QString &path);

protected:
    bool isDownloadPage() const;
    // The empty view's picture and texts.
    void fillEmptyView(const QString &image, const QString &titleKey, const QString &subTitleKey);
    void applyRootListing(const ZVViewModelPtr &root);
    // Makes the folder current, lists it and applies the answer while it is still
    // current (then runs afterApplied); a failure shows the folder shown before again.
    void listFolderAndApply(const ZVViewModelPtr &folder, bool saveToHistory, std::function<void()> afterApplied);
    void setPathBarPath(const QString &path);

private:
    void buildViews();
    void observeAppIcon(const ZVViewModelPtr &item, ZVFileItemView *view, const IBSectionIndexSet &indexSet);
    void appIconArrived(ZVViewModel *model);
    void updateBackButton();
    void handleListingError(const platform::Error &error, const ZVViewModelPtr &shown);
    void configureTile(ZVFileItemView *tile, const ZVViewModelPtr &entry, const IBSectionIndexSet &indexSet);
    ZVViewModelList listChildrenOf(const ZVViewModelPtr &folder) const;
    void reindexList();
    QString rootName() const;

    bool m_sendSwitchRequest = false;
    bool m_dragFromListView = false;
    qint32 m_editingOutlineViewItemAskingCount = 0;
    QPointer<IBCollectionView> m_gridView;
    QPointer<ZVOutlineView> m_listView;
    QPointer<ZVScrollView> m_listScrollView;
    ZVViewModelPtr m_currentroot;
    ZVViewModelPtr m_internalroot;
    ZVViewModelPtr m_sdcardroot;
    QPointer<ZVSegButton> m_viewStyleButton;
    QPointer<ZVSegButton> m_folderButton;
    qint64 m_lastFolderSelection = 0;
    QHash<QString, QPointF> m_scrollViewOffsetCache;
    ZVViewModelList m_items;
    IBSectionViewLayoutManager *m_sectionLayoutManager = nullptr;
    ZVViewModelList m_observedVisibleIcons;
    QHash<IBSectionIndexSet, QPointer<ZVFileItemView>> m_observedVisibleView;
    QPointer<ZVFileItemView> m_editingItemView;
    QStringList m_expandedItemsArray;
    // Expanded paths still to open again as their parents' listings arrive.
    QStringList m_pendingExpansions;
    qint64 m_sortFlag = 2;
    ZVViewModelPtr m_currentDirectory;
    ZVViewModelList m_pathHistoryStack;
    qint64 m_iconToolTipTag = 0;
    qint64 m_listToolTipTag = 1;
    // List folders by path: those listed and those being listed.
    QHash<QString, ZVViewModelPtr> m_listIndex;
    QSet<QString> m_listedFolders;
    QSet<QString> m_listingFolders;
    double m_maxIconWidth = 0;
    // Live watching.
    std::optional<QString> m_lastWatchingDir;
    QString m_registerDirectoryUUID;
    RenameFileCallback m_renameFileCallback;
    CreateNewFolderCallback m_createNewFolderCallback;
    QString m_createNewFolderPath;
    quint64 m_newFolderGeneration = 0;
    // Imports of drops and paste running; they reload with their own selection.
    int m_dropImportsRunning = 0;
    // Keys.
    std::unique_ptr<class ZVTypeToSelect> m_typeToSelect;
    QHash<QString, QString> m_spelledNames;
    QStringList m_typeSelectNames;
    std::pair<const void *, qsizetype> m_typeSelectNamesKey{nullptr, -1};
    // Quick Look refresh.
    QPointer<class QTimer> m_quicklookTimer;
    // Drops.
    quint64 m_dropOperation = 0;
    QPointer<ZVFileItemView> m_lastDropItemView;
    QPointer<QTimer> m_dropDelayTimer;
    // List drag and drop and in-place editing (the list's viewport events).
    class ListEvents;
    friend class ListEvents;
    ListEvents *m_listEvents = nullptr;
    void installListEvents();
    void endWatching();
    void applyRefresh(const ZVViewModelPtr &folder, const ZVFileList &children, const platform::Error &error,
                      const QString &type, const QString &path, const QSet<QString> &selectedPaths);
    void clearDropHighlight();
    void keyDownForTypeToSelect(QKeyEvent *event);
    void logMenuEvent(const QString &subTag, const QVariantMap &data = {});
    void showCreateFolderError(const platform::Error &error, const QString &path, qint64 requestedMs);
    // Renames on the phone; a failure restores the entry's path and reports itself.
    void renameEntryTo(const ZVViewModelPtr &entry, const QString &name, const std::function<void()> &renamed);
    // Shows "ThisFileNameExist" when another entry of the folder has the name.
    bool refuseTakenName(const ZVViewModelPtr &entry, const QString &name);
    // The first history entry of that path becomes the renamed entry.
    void replaceHistoryEntry(const QString &oldPath, const ZVViewModelPtr &renamed);
    void startDropImport(const QList<QUrl> &urls, const ZVViewModelPtr &dir, bool reloadAfterImport);
    // The folder whose listing was applied last.
    QString m_appliedPath;
    bool m_dataViewsHidden = true;
    bool m_listStyle = false;
};
