/*
 * Shows one folder of a connected device in a grid or a list and moves between folders, storage
 * roots and sort orders. Root switches, opened folders, path bar clicks, Back and reloads all go
 * through listFolderAndApply, which makes the folder current, fetches its children and passes them
 * on to be filtered, sorted and shown. m_currentDirectory ties this together: it changes when a
 * request is made, not when the answer comes, so the scroll offset and expanded folders of the
 * folder being left must be saved before the request. A failed listing puts the earlier folder
 * back. cleanUp() ends the notifications and the folder watch.
 */
#include "files/ZVFileViewController.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVScrollView.h"
#include "Views/ZVTableColumn.h"
#include "common/TDSettingsKeys.h"
#include "common/ZVSidebarRows.h"
#include "files/ZVFileItemView.h"
#include "files/ZVFileSort.h"
#include "files/ZVTypeToSelect.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QAction>

namespace {

const QString kEndRenaming = QStringLiteral("ZVEndRenaming");
const QString kEditFileTitle = QStringLiteral("ZVEditFileTitleNotification");

} // namespace

ZVFileViewController::ZVFileViewController(QObject *parent) : ZVRightViewController(parent)
{
    m_sortFlag = ZVFileSort::storedSortFlag();
    buildViews();
    view()->installEventFilter(this);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Both callbacks capture this; cleanUp() unregisters the two together with one
    // removeObserver(this).
    center.addObserver(this, kEndRenaming, nullptr, [this](const platform::Notification &) { cancelNameEditing(); });
    center.addObserver(this, kEditFileTitle, nullptr,
                       [this](const platform::Notification &note) { editFileTitleNotification(note.object.data()); });
    m_typeToSelect = std::make_unique<ZVTypeToSelect>();
    installListEvents();
}

ZVFileViewController::~ZVFileViewController()
{
    // A rename is ended first, while the grid and list it may be open in still exist.
    cancelNameEditing();
    // The settings outlive the page; its last sort is in them when it is gone.
    ZVFileSort::waitForStoredSortFlag();
    // Delegate and data source are detached before the views are deleted, so a view being torn
    // down cannot call back into a half-destroyed controller.
    if (m_gridView) {
        m_gridView->setDelegate(nullptr);
        m_gridView->setDataSource(nullptr);
    }
    if (m_listView) {
        m_listView->setDelegate(nullptr);
        m_listView->setDataSource(nullptr);
    }
    delete m_gridView;
    delete m_listScrollView;
    delete m_sectionLayoutManager;
}

// Asks Qt's meta-object by class name, so the string must follow any rename of that class.
// Subclasses of it count too. While this base constructor or destructor runs the answer is false,
// because the object is not of the derived class at that point.
bool ZVFileViewController::isDownloadPage() const
{
    return inherits("ZVDownloadViewController");
}

// ---------------------------------------------------------------- roots

ZVViewModelPtr ZVFileViewController::currentroot()
{
    return m_currentroot;
}

// Built on first use, once the client can name a root directory; until then each call returns null
// and the next one tries again. Later calls return the same model, which is what lets other
// methods compare it with currentroot() by pointer.
ZVViewModelPtr ZVFileViewController::internalroot()
{
    if (!m_internalroot && client()) {
        if (ZVDirectoryFilePtr root = client()->rootDir())
            m_internalroot = ZVViewModel::initWithZVFileWithClient(root, client());
    }
    return m_internalroot;
}

ZVViewModelPtr ZVFileViewController::sdcardroot()
{
    // The client is asked on each call, so the result turns null once it reports no card, even
    // though m_sdcardroot still holds the model made earlier.
    if (!client() || !client()->sdcardRootDir())
        return nullptr;
    if (!m_sdcardroot)
        m_sdcardroot = ZVViewModel::initWithZVFileWithClient(client()->sdcardRootDir(), client());
    return m_sdcardroot;
}

// Also writes the name to the path bar; clearHistoryStackAndResetPathView calls it for that effect
// alone and ignores the result.
QString ZVFileViewController::basePathName()
{
    const QString name = platform::L(ZVSidebarRows::SidebarFile);
    pathView()->setBasePathName(name);
    return name;
}

QString ZVFileViewController::rootName() const
{
    // currentroot() is not const, hence the cast. The two roots are compared through their members
    // instead of their getters, so asking for a name does not create a root model.
    auto *self = const_cast<ZVFileViewController *>(this);
    const ZVViewModelPtr root = self->currentroot();
    if (root && root == m_internalroot)
        return platform::L(QStringLiteral("Internal Storage Root Name"));
    if (root && root == m_sdcardroot)
        return platform::L(QStringLiteral("SD Card Root Name"));
    return platform::L(ZVSidebarRows::SidebarFile);
}

// A null title means "at the root" and is replaced by the root's name. The test is isNull(), not
// isEmpty(), so an empty but non-null string is shown as it is.
void ZVFileViewController::setToolbarTitle(const QString &title)
{
    setToolbarTitleString(title.isNull() ? rootName() : title);
    if (toolbarTitle() && !toolbarTitle()->isHidden())
        layoutSubView();
}

void ZVFileViewController::setPathBarPath(const QString &path)
{
    pathView()->setPath(path);
    pathView()->update();
}

// Call this after the current root has been set: base path, name and icon are all taken from it.
// The history is left empty, and the listing that follows adds the root as its first entry.
void ZVFileViewController::clearHistoryStackAndResetPathView()
{
    m_pathHistoryStack.clear();
    updateBackButton();
    const ZVViewModelPtr root = currentroot();
    const QString rootPath = root ? root->path() : QString();
    ZVPathView *bar = pathView();
    bar->setBasePath(rootPath);
    if (root && root == m_internalroot) {
        bar->setBasePathName(platform::L(QStringLiteral("Internal Storage Root Name")));
        // An empty pixmap clears the card icon that may be left from the other root.
        bar->setBasePathIcon(QPixmap());
    } else if (root && root == m_sdcardroot) {
        bar->setBasePathName(platform::L(QStringLiteral("SD Card Root Name")));
        bar->setBasePathIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("sdcardIcon"))));
    } else {
        basePathName();
        bar->setBasePathIcon(QPixmap());
    }
    setPathBarPath(rootPath);
}

// ---------------------------------------------------------------- start

void ZVFileViewController::setDeviceDone()
{
    if (!client())
        return;
    // A download page keeps the root it already has and gets no storage tabs.
    if (!isDownloadPage()) {
        setCurrentroot(internalroot());
        if (sdcardroot())
            lazyCreateDiskTabs();
        else
            lazyRemoveDiskTabs();
    }
    clearHistoryStackAndResetPathView();
    layoutSubView();
    const ZVViewModelPtr root = currentroot();
    if (!root || !root->zvfile()) {
        // Nothing to list (no Download folder): the page shows its empty view.
        m_currentDirectory = root;
        m_items.clear();
        reloadGrid();
        unhideDataViewTemporarily();
        updateStatusLabel();
        return;
    }
    updateSpinStatus(true);
    applyRootListing(root);
}

void ZVFileViewController::applyRootListing(const ZVViewModelPtr &root)
{
    listFolderAndApply(root, true, [this] {
        if (view())
            view()->update();
    });
}

// The single path for showing a folder. The callback sorts answers by whether the folder is still
// current: a current one is applied or, on error, rolled back to the folder shown before. Example:
// open A, then B before A answers; A's entries are dropped because the current path is now B's.
// afterApplied runs only when the entries have been applied.
void ZVFileViewController::listFolderAndApply(const ZVViewModelPtr &folder, bool saveToHistory,
                                              std::function<void()> afterApplied)
{
    // Taken before the request makes the folder current: what to show again if it fails.
    const ZVViewModelPtr shown = m_currentDirectory;
    // The answer may come after the page is deleted; the QPointer is null by then and the callback
    // stops. This check also covers afterApplied, whose callers capture a plain this.
    QPointer<ZVFileViewController> self(this);
    loadFilesInDirectoryWatchMakeIsCurrentDirectoryCallback(
        folder, true, true,
        [self, folder, shown, saveToHistory, afterApplied](const ZVFileList &children, const platform::Error &error) {
            if (!self)
                return;
            const ZVViewModelPtr current = self->m_currentDirectory;
            // Folders are compared by path, not by pointer, because the path bar and Back build
            // new models for folders that already had one.
            const bool stillCurrent = current && NSStringPath::isSamePath(current->path(), folder->path());
            if (!error.isNull()) {
                if (stillCurrent)
                    self->handleListingError(error, shown);
                else
                    self->updateSpinStatus(false);
                return;
            }
            // An answer for a folder that is no longer current is dropped.
            if (!stillCurrent)
                return;
            // The fetched files must be stored first, since childrenViewModels() on the next line
            // is read from the same folder.
            folder->setZVFileChildren(children);
            self->setDirectoryContentSaveToHistoryStack(folder, folder->childrenViewModels(), saveToHistory);
            self->updateSpinStatus(false);
            if (afterApplied)
                afterApplied();
        });
}

// ---------------------------------------------------------------- tabs

void ZVFileViewController::lazyCreateDiskTabs()
{
    // Can be called again at will: setDeviceDone and sdcardDidAdded both come here, and existing
    // tabs only have their visibility refreshed.
    if (m_folderButton) {
        lazyUpdateDiskTabsAndTitleFieldVisibility();
        return;
    }
    auto *tabs = new ZVSegButton(navbarView());
    tabs->setObjectName(QStringLiteral("folderButton"));
    tabs->setSegmentStyle(4);
    tabs->setControlSize(0);
    tabs->setTrackingMode(0);
    tabs->setTarget(this);
    // The action is given by name, so this string must match the method switchRootAction.
    tabs->setAction(QByteArrayLiteral("switchRootAction"));
    tabs->setAcceptDrops(true);
    tabs->setSegmentCount(2);
    // The last argument is the tag that switchRootAction reads back: 0 selects the internal root,
    // 1 the card.
    tabs->setLabelForSegmentWithTag(platform::L(QStringLiteral("Internal Storage Tab")), 0, 0);
    tabs->setLabelForSegmentWithTag(platform::L(QStringLiteral("SD Card Tab")), 1, 1);
    tabs->setSelectedSegment(0);
    tabs->sizeToFit();
    tabs->show();
    m_folderButton = tabs;
    // Must agree with the segment selected above; switchRootAction ignores a tag equal to this
    // one.
    m_lastFolderSelection = 0;
    layoutSubView();
    lazyUpdateDiskTabsAndTitleFieldVisibility();
}

void ZVFileViewController::lazyRemoveDiskTabs()
{
    if (!m_folderButton)
        return;
    m_folderButton->hide();
    // deleteLater() leaves the button alive until control returns to the event loop, so calls
    // still running in it can finish. The pointer is cleared now, which makes the visibility
    // update below take its "no tabs" branch and show the title again.
    m_folderButton->deleteLater();
    m_folderButton = nullptr;
    lazyUpdateDiskTabsAndTitleFieldVisibility();
    layoutSubView();
}

// Tabs and title take turns in the toolbar: the tabs show at either storage root, the title in any
// deeper folder. Without tabs the title is shown everywhere.
void ZVFileViewController::lazyUpdateDiskTabsAndTitleFieldVisibility()
{
    if (!m_folderButton) {
        if (toolbarTitle())
            toolbarTitle()->show();
        return;
    }
    const QString current = m_currentDirectory ? m_currentDirectory->path() : QString();
    // The cached members are read instead of the getters, so a refresh of the toolbar does not
    // create root models.
    const ZVViewModelPtr sd = m_sdcardroot;
    const ZVViewModelPtr internal = m_internalroot;
    const bool atRoot = !current.isNull() && ((sd && NSStringPath::isSamePath(current, sd->path())) ||
                                              (internal && NSStringPath::isSamePath(current, internal->path())));
    m_folderButton->setVisible(atRoot);
    if (toolbarTitle())
        toolbarTitle()->setVisible(!atRoot);
}

void ZVFileViewController::switchRootAction(QObject *)
{
    if (!m_folderButton)
        return;
    const qint64 tag = m_folderButton->selectedTag();
    // Choosing the tab already in use would otherwise throw away the history and list the root
    // again.
    if (tag == m_lastFolderSelection)
        return;
    m_lastFolderSelection = tag;
    if (tag == 0)
        setCurrentroot(internalroot());
    else if (tag == 1 && sdcardroot())
        setCurrentroot(sdcardroot());
    // Runs after the root is set, since it reads currentroot(). History is not carried from one
    // storage to the other.
    clearHistoryStackAndResetPathView();
    setToolbarTitle(QString());
    const ZVViewModelPtr root = currentroot();
    if (!root)
        return;
    updateSpinStatus(true);
    hideDataViewTemporarily();
    applyRootListing(root);
}

void ZVFileViewController::sdcardDidAdded()
{
    if (isDownloadPage())
        return;
    ZVLogger::debug(QStringLiteral("sdcardDidAdded"));
    lazyCreateDiskTabs();
}

void ZVFileViewController::sdcardDidRemoved()
{
    if (isDownloadPage())
        return;
    ZVLogger::debug(QStringLiteral("sdcardDidRemoved"));
    if (m_folderButton) {
        // Goes back to internal storage before the tabs are removed, because switchRootAction
        // returns at once without a folder button. If tab 0 was already the last selection, it
        // does nothing and the user stays in the same folder.
        m_folderButton->setSelectedSegment(0);
        switchRootAction(m_folderButton);
    }
    lazyRemoveDiskTabs();
}

// ---------------------------------------------------------------- listing

void ZVFileViewController::loadFilesInDirectoryWatchMakeIsCurrentDirectoryCallback(const ZVViewModelPtr &folder,
                                                                                   bool watch, bool makeCurrent,
                                                                                   ListingCallback callback)
{
    // With no folder the callback is not called at all, so callers that wait for it must check
    // first.
    if (!folder)
        return;
    // Done before the fetch, so that the answer, however soon it comes, is compared with this
    // folder and not with the one being left.
    if (makeCurrent) {
        m_currentDirectory = folder;
        setPathBarPath(folder->path());
        lazyUpdateDiskTabsAndTitleFieldVisibility();
    }
    folder->fetchChildrenCallback(client(), [callback](const ZVFileList &children, const platform::Error &error) {
        if (!error.isNull())
            ZVLogger::error(QStringLiteral("loadFilesInDirectory fetchChildren error=%1").arg(error.description()));
        if (callback)
            callback(children, error);
    });
    if (watch)
        watchDirectory(folder);
}

void ZVFileViewController::handleListingError(const platform::Error &error, const ZVViewModelPtr &shown)
{
    ZVLogger::error(QStringLiteral("load File in Direcotry error %1").arg(error.description()));
    updateSpinStatus(false);
    // Read before m_currentDirectory is set back below; afterwards the path that failed could no
    // longer be reported by listingFailed.
    const QString failedPath = m_currentDirectory ? m_currentDirectory->path() : QString();
    // The folder still shown becomes current again, under its own name, with its entries.
    if (shown) {
        m_currentDirectory = shown;
        setPathBarPath(shown->path());
        // At the root a null title lets setToolbarTitle use the root's name; elsewhere the
        // folder's own name is shown.
        setToolbarTitle(currentroot() && NSStringPath::isSamePath(shown->path(), currentroot()->path())
                            ? QString()
                            : shown->previewItemTitle());
        lazyUpdateDiskTabsAndTitleFieldVisibility();
    } else {
        // Nothing was shown yet (the root could not be listed): the empty view, never a blank page.
        items().clear();
        if (isListStyle())
            reloadList();
        else
            reloadGrid();
    }
    unhideDataViewTemporarily();
    updateStatusLabel();
    Q_EMIT listingFailed(failedPath);
}

void ZVFileViewController::updateBackButton()
{
    ZVButton *back = backButton();
    if (!back)
        return;
    // The last entry is the folder on show, so going back needs at least two: with [A] the button
    // is hidden, with [A, B] it leads to A.
    const bool enabled = m_pathHistoryStack.size() > 1;
    back->setEnabled(enabled);
    back->setHidden(!enabled);
    layoutSubView();
}

// Shows a finished listing. The steps depend on each other: entries are filtered and sorted, the
// folder's children are put in list order and reindexed, then the visible view is reloaded, and
// only after that are expanded folders and the scroll offset restored.
void ZVFileViewController::setDirectoryContentSaveToHistoryStack(const ZVViewModelPtr &folder,
                                                                 const ZVViewModelList &content, bool saveToHistory)
{
    if (saveToHistory && m_currentDirectory) {
        // The same path twice in a row is stored once, so listing the folder already on top does
        // not add a Back step that leads nowhere.
        if (m_pathHistoryStack.isEmpty() ||
            !NSStringPath::isSamePath(m_pathHistoryStack.last()->path(), folder->path())) {
            m_pathHistoryStack.append(folder);
            updateBackButton();
        }
    }
    // The entries are about to be replaced, so an open rename is ended while its item still
    // exists.
    cancelNameEditing();

    m_items.clear();
    const bool showHidden = platform::UserDefaults::standard().boolForKey(TDSettingsKeys::ShowHiddenFiles);
    ZVViewModelList &shown = items();
    shown.clear();
    for (const ZVViewModelPtr &entry : content)
        if (showHidden || !entry->isHiddenFile())
            shown.append(entry);
    sortItems();

    ZVViewModelList listOrder = folder->childrenViewModels();
    // The list can be ordered by a column header apart from the stored sort flag. If a column was
    // sorted last, its order is applied to the children again, while the entries in items() keep
    // the order of the flag.
    if (m_listView && m_listView->lastSortingColumn())
        outlineSortByTagWithTableColumn(listOrder, m_listView->lastSortingColumn());
    folder->setChildrenViewModels(listOrder);
    reindexList();

    // Another folder starts with nothing selected; a reload of the same one keeps its selection.
    const bool sameFolder = NSStringPath::isSamePath(m_appliedPath, folder->path());
    m_appliedPath = folder->path();
    if (!sameFolder)
        m_spelledNames.clear();
    // sortItems resets this key too, but only when its sort gives a result; here it is reset in
    // either case, because the entries are new.
    m_typeSelectNamesKey = {nullptr, -1};
    if (!sameFolder && m_gridView)
        m_gridView->deselect();
    if (!sameFolder && m_listView)
        m_listView->clearSelection();
    if (isListStyle()) {
        m_editingOutlineViewItemAskingCount = 0;
        reloadList();
        restoreExpandedItems();
    } else {
        reloadGrid();
    }
    // Offsets are cached by folder path, so a folder visited earlier opens where it was left. The
    // list takes whole pixels, hence toPoint(), which rounds.
    const auto offset = scrollViewOffsetCache().constFind(folder->path());
    if (offset != scrollViewOffsetCache().constEnd()) {
        if (m_gridView)
            m_gridView->scrollToOffsetPoint(*offset);
        if (m_listView)
            m_listView->scrollToOffsetPoint(offset->toPoint());
    }
    unhideDataViewTemporarily();
    updateStatusLabel();
    Q_EMIT listingApplied(folder->path());
}

// ---------------------------------------------------------------- navigation

void ZVFileViewController::doubleClickItemSaveToHistoryStack(const ZVViewModelPtr &item, bool saveToHistory)
{
    if (!item)
        return;
    if (item->isDir())
        openDirectoryWithSaveToHistoryStack(item, saveToHistory);
    else
        downloadAndOpenItem(item);
}

void ZVFileViewController::openDirectoryWithSaveToHistoryStack(const ZVViewModelPtr &folder, bool saveToHistory)
{
    if (!folder)
        return;
    // Expanded folders and offset belong to the folder being left and are filed while
    // m_currentDirectory still names it; listFolderAndApply changes that.
    saveExpandedItems();
    saveScrollViewOffset();
    cleanThumbnailObservers();
    setPathBarPath(folder->path());
    const ZVViewModelPtr root = currentroot();
    setToolbarTitle(root && NSStringPath::isSamePath(folder->path(), root->path()) ? QString()
                                                                                   : folder->previewItemTitle());
    updateSpinStatus(true);
    hideDataViewTemporarily();
    listFolderAndApply(folder, saveToHistory, nullptr);
}

void ZVFileViewController::backButtonAction(QObject *)
{
    if (m_pathHistoryStack.size() < 2)
        return;
    // The top of the stack is the folder on show. With [A, B, C], C is removed and B is listed
    // without being saved, which leaves [A, B].
    m_pathHistoryStack.removeLast();
    const ZVViewModelPtr previous = m_pathHistoryStack.last();
    updateBackButton();
    ZVPathView *bar = pathView();
    const QString path = previous->path();
    ZVPathViewComponentCell *cell =
        bar->findCell([&path](int, const QString &cellPath) { return NSStringPath::isSamePath(cellPath, path); });
    // If the path bar still has a cell for the earlier folder, the path after that cell is read
    // now, before the reload resets the bar, so that entry can be selected in the grid. Going from
    // /a/b back to /a then selects b. Without such a cell the stored model is simply opened.
    if (cell) {
        cancelNameEditing();
        const ZVViewModelPtr folder = ZVViewModel::initWithFolderPathWithClient(cell->path(), client());
        const QString after = bar->pathAfterCell(cell);
        const ZVViewModelPtr next =
            after.isEmpty() ? nullptr : ZVViewModel::initWithFolderPathWithClient(after, client());
        reloadPathWithCellPathNextSaveToHistoryStack(cell, folder, next, false);
    } else {
        doubleClickItemSaveToHistoryStack(previous, false);
    }
}

void ZVFileViewController::pathbarAction(QObject *)
{
    ZVPathViewComponentCell *cell = pathView()->clickedPathComponentCell();
    if (!cell || cell->isTemporaryDisplay())
        return;
    pathbarClicked(cell);
}

void ZVFileViewController::pathbarClicked(ZVPathViewComponentCell *cell)
{
    if (!cell)
        return;
    // A click on the folder already shown is ignored, so it neither reloads nor touches the
    // history.
    if (m_currentDirectory && NSStringPath::isSamePath(cell->path(), m_currentDirectory->path()))
        return;
    const ZVViewModelPtr folder = ZVViewModel::initWithFolderPathWithClient(cell->path(), client());
    const QString after = pathView()->pathAfterCell(cell);
    const ZVViewModelPtr next = after.isEmpty() ? nullptr : ZVViewModel::initWithFolderPathWithClient(after, client());
    reloadPathWithCellPathNextSaveToHistoryStack(cell, folder, next, true);
}

void ZVFileViewController::reloadPathWithCellPathNextSaveToHistoryStack(ZVPathViewComponentCell *,
                                                                        const ZVViewModelPtr &folder,
                                                                        const ZVViewModelPtr &next, bool saveToHistory)
{
    if (!folder)
        return;
    cleanThumbnailObservers();
    saveExpandedItems();
    saveScrollViewOffset();
    hideDataViewTemporarily();
    if (m_listView)
        m_listView->clearSelection();
    const ZVViewModelPtr root = currentroot();
    QString lastComponent = folder->path();
    // The title is the last part of the path. A trailing slash is removed first, or that part
    // would be empty: "/a/b/" becomes "/a/b" and gives "b".
    if (lastComponent.endsWith(QLatin1Char('/')))
        lastComponent.chop(1);
    lastComponent = lastComponent.section(QLatin1Char('/'), -1);
    setToolbarTitle(root && NSStringPath::isSamePath(folder->path(), root->path()) ? QString() : lastComponent);
    updateSpinStatus(true);
    listFolderAndApply(folder, saveToHistory, [this, next] {
        if (!next)
            return;
        // The lookup waits for the new listing, as the index is valid only for the entries now
        // shown. If next is hidden or gone, the index is -1 and nothing is selected.
        const qint64 index = indexOfViewModelForPath(next->path());
        if (index >= 0 && m_gridView)
            m_gridView->selectItemWithIndexSet(IBSectionIndexSet(0, index));
    });
}

// ---------------------------------------------------------------- reload

void ZVFileViewController::reloadCurrentViewData()
{
    reloadCurrentViewDataWithSelectedFilePath({});
}

// Lists the current folder again without a new history step, then selects the entries whose paths
// are given. Paths not found in the new listing are skipped; an empty list leaves the selection as
// the reload left it.
void ZVFileViewController::reloadCurrentViewDataWithSelectedFilePath(const QStringList &paths)
{
    const ZVViewModelPtr folder = m_currentDirectory;
    if (!folder || !folder->zvfile())
        return;
    saveExpandedItems();
    saveScrollViewOffset();
    cleanThumbnailObservers();
    updateSpinStatus(true);
    listFolderAndApply(folder, false, [this, paths] {
        if (ZVPageHost *host = mainWindowController())
            host->reloadBadgeForUrlAnimationUseCacheReloadParent(ZVSidebarRows::SidebarDownload, false, false, false);
        restoreScrollViewOffset();
        QList<IBSectionIndexSet> selection;
        const ZVViewModelList &entries = items();
        for (qsizetype i = 0; i < entries.size(); ++i)
            for (const QString &path : paths)
                if (NSStringPath::isSamePath(entries.at(i)->path(), path)) {
                    selection.append(IBSectionIndexSet(0, i));
                    // One match is enough: an entry is added once even if its path is given twice.
                    // The result follows the order of the entries, not of paths.
                    break;
                }
        if (!selection.isEmpty() && m_gridView)
            m_gridView->selectItemWithIndexSets(selection);
    });
}

// ---------------------------------------------------------------- state across reloads

void ZVFileViewController::saveScrollViewOffset()
{
    if (!m_currentDirectory)
        return;
    // Only the visible view is asked, and the result is stored even when it is (0, 0), replacing
    // an older offset for this folder.
    QPointF offset;
    if (isListStyle())
        offset = m_listView ? QPointF(m_listView->scrollOffsetPoint()) : QPointF();
    else
        offset = m_gridView ? m_gridView->scrollOffsetPoint() : QPointF();
    scrollViewOffsetCache().insert(m_currentDirectory->path(), offset);
}

void ZVFileViewController::restoreScrollViewOffset()
{
    if (!m_currentDirectory)
        return;
    const auto offset = scrollViewOffsetCache().constFind(m_currentDirectory->path());
    if (offset == scrollViewOffsetCache().constEnd())
        return;
    if (m_gridView)
        m_gridView->scrollToOffsetPoint(*offset);
    if (m_listView)
        m_listView->scrollToOffsetPoint(offset->toPoint());
}

void ZVFileViewController::saveExpandedItems()
{
    // In grid style the array is left alone, so what was expanded in the list earlier is still
    // remembered.
    if (!isListStyle() || !m_listView)
        return;
    m_expandedItemsArray.clear();
    for (const QVariant &item : m_listView->expandedItems())
        m_expandedItemsArray.append(item.toString());
}

void ZVFileViewController::restoreExpandedItems()
{
    if (!isListStyle() || !m_listView)
        return;
    // Folders open one level at a time, as their parents' listings arrive.
    m_pendingExpansions = m_expandedItemsArray;
    // Splits the saved paths: those in the list index are expanded now, the rest stay pending.
    // With /a and /a/b saved and only /a listed, /a opens and /a/b waits. They are gathered in a
    // separate list so that m_pendingExpansions is not changed while it is being walked.
    QVariantList present;
    for (const QString &path : std::as_const(m_pendingExpansions))
        if (m_listIndex.contains(path))
            present.append(path);
    for (const QVariant &path : present)
        m_pendingExpansions.removeAll(path.toString());
    if (!present.isEmpty())
        m_listView->restoreExpandedStateWithArray(present);
}

// ---------------------------------------------------------------- selection and sorting

qint64 ZVFileViewController::indexOfViewModelForPath(const QString &path) const
{
    const ZVViewModelList &entries = items();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (NSStringPath::isSamePath(entries.at(i)->path(), path))
            return i;
    return -1;
}

ZVViewModelList ZVFileViewController::selectedItemsFromGridview() const
{
    ZVViewModelList selected;
    if (!m_gridView)
        return selected;
    const ZVViewModelList &entries = items();
    // A selected index outside the current entries is skipped instead of being read past the end.
    for (const IBSectionIndexSet &pair : m_gridView->selectedItemIndexSets())
        if (pair.itemIndex() >= 0 && pair.itemIndex() < entries.size())
            selected.append(entries.at(pair.itemIndex()));
    return selected;
}

ZVViewModelList ZVFileViewController::selectedItemsFromListview() const
{
    ZVViewModelList selected;
    if (!m_listView)
        return selected;
    QList<int> rows;
    for (const QModelIndex &index : m_listView->selectionModel()->selectedRows())
        rows.append(m_listView->rowOfIndex(index));
    // The selection model gives rows in no set order; sorting them returns items from top to
    // bottom, so selected rows 5 and 2 come out as 2, 5. selectedItemAtIndex relies on this order.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (const ZVViewModelPtr item = modelForListItem(m_listView->itemAtRow(row)))
            selected.append(item);
    return selected;
}

ZVViewModelList ZVFileViewController::selectedViewModelItems() const
{
    return isListStyle() ? selectedItemsFromListview() : selectedItemsFromGridview();
}

ZVViewModelPtr ZVFileViewController::selectedItemAtIndex(qint64 index) const
{
    const ZVViewModelList selected = selectedViewModelItems();
    return index >= 0 && index < selected.size() ? selected.at(index) : nullptr;
}

// Leaves out entries the client counts as system files. With no client there is nobody to ask, and
// the whole selection is returned.
ZVViewModelList ZVFileViewController::deletingViewModelItems() const
{
    ZVViewModelList deletable;
    ZVDeviceClient *device = const_cast<ZVFileViewController *>(this)->client();
    for (const ZVViewModelPtr &item : selectedViewModelItems())
        if (!device || !device->isSystemFileWithFile(item->zvfile()))
            deletable.append(item);
    return deletable;
}

// Orders both the shown entries and the current folder's children by m_sortFlag. When the sort
// yields no result, nothing is changed and false tells sortByTag to skip the reload.
bool ZVFileViewController::sortItems()
{
    const std::optional<ZVViewModelList> sorted = ZVFileSort::sortArrayByFlag(items(), m_sortFlag);
    if (!sorted)
        return false;
    m_typeSelectNamesKey = {nullptr, -1};
    if (m_currentDirectory) {
        // The folder's children are most often the very entries shown: their
        // order is the one just worked out.
        const ZVViewModelList children = m_currentDirectory->childrenViewModels();
        // Compared while items() still has its old order; it is assigned only afterwards. The
        // lists differ, for example, when hidden files are filtered out of the shown entries, and
        // then the children are sorted on their own.
        if (children == items())
            m_currentDirectory->setChildrenViewModels(*sorted);
        else if (const auto sortedChildren = ZVFileSort::sortArrayByFlag(children, m_sortFlag))
            m_currentDirectory->setChildrenViewModels(*sortedChildren);
    }
    items() = *sorted;
    return true;
}

void ZVFileViewController::sortByAction(QObject *sender)
{
    qint64 tag = 0;
    if (auto *item = qobject_cast<QAction *>(sender))
        tag = menuItemTag(item);
    sortByTag(tag);
}

void ZVFileViewController::sortByTag(qint64 tag)
{
    ZVTableColumn *column = nullptr;
    // An invalid tag keeps the earlier flag: the list loses its sort column, but the entries are
    // sorted by the old flag, which is stored again.
    if (ZVFileSort::isValidFlag(tag)) {
        m_sortFlag = tag;
        if (m_listView)
            column = m_listView->tableColumnWithIdentifier(ZVFileSort::columnIdentifierForFlag(tag));
    }
    if (m_listView) {
        m_listView->removeAllSortingHeader();
        if (column) {
            m_listView->setLastSortingColumn(column);
            m_listView->setSortDescending(false);
            m_listView->setIndicatorImageInTableColumn(QStringLiteral("NSAscendingSortIndicator"), column);
            m_listView->setHighlightedTableColumn(column);
        } else {
            m_listView->setLastSortingColumn(nullptr);
            m_listView->setSortDescending(true);
        }
    }
    ZVFileSort::storeSortFlag(m_sortFlag);
    // The same entries in another order: the list's index by path stays as it is.
    if (sortItems()) {
        // The grid is reloaded in both styles, so it has the new order when the user switches to
        // it.
        reloadGrid();
        if (isListStyle())
            reloadList();
    }
}

// ---------------------------------------------------------------- editing and clean-up

void ZVFileViewController::cancelNameEditing()
{
    if (m_editingItemView)
        m_editingItemView->cancelOperation(nullptr);
    m_editingItemView = nullptr;
    // The rename editor is reached through the class, not through this page, so it may sit in
    // another page's item. It is cancelled only if its owner lies inside this page's grid.
    if (ZVFileNameEditor *editor = ZVFileItemView::renameEditor())
        if (auto *owner = qobject_cast<ZVFileItemView *>(editor->parentWidget()))
            if (m_gridView && m_gridView->isAncestorOf(owner))
                owner->cancelOperation(nullptr);
    if (m_listView)
        m_listView->cancelRename();
}

bool ZVFileViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends this event just before a widget gets a new parent, so a rename ends while the view
    // is still in its old place. The event is still passed to the base class.
    if (watched == view() && event->type() == QEvent::ParentAboutToChange)
        cancelNameEditing();
    return ZVRightViewController::eventFilter(watched, event);
}

void ZVFileViewController::masterWindowControllerScheduleChildViewWillDisappear(ZVPageHost *)
{
    if (m_listView)
        m_listView->clearSelection();
}

void ZVFileViewController::masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *)
{
    updateStatusLabel();
}

void ZVFileViewController::cleanUp()
{
    // Removed first, so no rename notification reaches the page while the rest is taken down. The
    // base class cleans up last, after this class has ended its own work.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    cancelNameEditing();
    cleanThumbnailObservers();
    // The registration ends with the page's ties to the phone.
    endWatching();
    m_renameFileCallback = nullptr;
    m_createNewFolderCallback = nullptr;
    ZVRightViewController::cleanUp();
}
