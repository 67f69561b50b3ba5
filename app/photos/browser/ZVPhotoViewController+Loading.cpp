// Loading the library, the recycle bin and the phone's change reports, the
// folder tabs, the time grouping, opening an album and going back.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/browser/ZVGridTiles.h"
#include "photos/browser/ZVPhotoEmptyView.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVAlert.h"
#include "Views/ZVPathView.h"
#include "content/ZVPageHost.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"

#include <QPointer>
#include <utility>

namespace {

// Runs the task on the main thread: at once when already there, else queued
// for the page (dropped when the page is gone by then).
void onMainThread(QObject *page, platform::Dispatch::Task task)
{
    // On the main thread the task runs inside the provider's own call, before the fetch method
    // returns. State that an answer reads must therefore be in place before the fetch is started.
    if (platform::Dispatch::isMainThread())
        task();
    else
        platform::Dispatch::main(std::move(task), page);
}

} // namespace

// ---------------------------------------------------------------- load

void ZVPhotoViewController::reloadDataFromDevice()
{
    reloadDataFromDeviceWithIgnoreCacheCompletion(true, {});
}

// The completion runs only at the end of a successful parse, as the last call but one in
// handleLibraryAnswer. A load dropped by the throttle and one that ends in an error both return
// without calling it, so a caller must not count on it for cleanup.
void ZVPhotoViewController::reloadDataFromDeviceWithIgnoreCacheCompletion(bool ignoreCache, LoadCompletion completion)
{
    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::main(
        [self, ignoreCache, completion = std::move(completion)] {
            if (!self || !self->m_dataProvider)
                return;
            const qint64 now = platform::Clock::currentMSecsSinceEpoch();
            // The gap is measured from the start of the last accepted load, not from its answer,
            // and a dropped call does not move the mark, so steady calls still let one through
            // each time ReloadThrottleMSecs has passed. Zero means nothing was loaded yet, so the
            // first call passes.
            if (self->m_lastreloadTime != 0 && now - self->m_lastreloadTime < ReloadThrottleMSecs) {
                ZVLogger::debug(QStringLiteral("photo page: load dropped, the last one started %1 ms ago")
                                    .arg(now - self->m_lastreloadTime));
                return;
            }
            self->m_lastreloadTime = now;
            self->updateSpinStatus(true);
            // Taken before the fetch, because the parse builds new items. handleLibraryAnswer uses
            // it to find the same photo among them.
            const ZVViewModelPtr previewItem = self->previewedItem();
            ZVLogger::information(QStringLiteral("photo page: loading the library"));
            // Counts this load until handleLibraryAnswer takes it off again. An accepted load can
            // start while an earlier one is still unanswered, so a plain flag would not do.
            ++self->m_libraryLoadsUnderWay;
            // The first load of the computer's page reads the bin beside the
            // library and shows both at once: the bin album is there from the
            // first paint (a page made anew, after a re-plug say, would
            // otherwise lack it until the delayed fetch answers).
            std::shared_ptr<FirstBinRead> bin;
            // The flag is set before the bin has answered, so only one load per page carries a bin
            // read. For the others the pointer stays null and the library's answer is shown
            // without waiting.
            if (self->isLocalDataProvider() && !self->m_binReadWithFirstLoad) {
                self->m_binReadWithFirstLoad = true;
                bin = std::make_shared<FirstBinRead>();
                // Started before the library fetch, so that a bin answer given at once is already
                // recorded in the shared state when the library's answer looks at it.
                self->readBinForFirstLoad(bin, ignoreCache);
            }
            self->m_dataProvider->fetchPhotoLibraryWithIgnoreCacheCallback(
                ignoreCache, [self, ignoreCache, previewItem, completion, bin](const ZVFileListMap &library,
                                                                               const platform::Error &error) {
                    // Answers may come from the provider's worker: only the
                    // main thread touches the models and views, and a page
                    // that went away meanwhile hears nothing.
                    QObject *context = self.data();
                    if (!context)
                        return;
                    onMainThread(context, [self, library, error, ignoreCache, previewItem, completion, bin] {
                        if (!self)
                            return;
                        // The closure holds the library's answer but not the shared bin state. As
                        // it may be stored inside that state, capturing the pointer would make the
                        // two keep each other alive.
                        auto answer = [self, library, error, ignoreCache, previewItem, completion] {
                            if (self)
                                self->handleLibraryAnswer(library, error, ignoreCache, previewItem, completion);
                        };
                        // Whichever answer comes second shows both. With the library first, its
                        // work is parked in "then" and the bin's answer runs it; with the bin
                        // first, "answered" is already true and the work runs here. Both sides run
                        // on the main thread, so the flags need no lock.
                        if (bin && !bin->answered) {
                            bin->then = std::move(answer);
                            return;
                        }
                        answer();
                        // The answer emits a signal and runs the caller's completion, either of
                        // which can destroy the page, so the pointer is tested again before the
                        // signal.
                        if (self && bin && bin->read)
                            Q_EMIT self->garbageLoaded();
                    });
                });
        },
        this);
}

// Every way out that leaves the page alive has to set "answered", and has to run "then" if the
// library's work is parked there. Otherwise the first load would never be shown and the spinner
// would keep turning.
void ZVPhotoViewController::readBinForFirstLoad(const std::shared_ptr<FirstBinRead> &bin, bool ignoreCache)
{
    auto *provider = qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider);
    if (!provider) {
        // Another kind of provider has no bin to read. Marking it answered lets the library's
        // answer go straight through.
        bin->answered = true;
        return;
    }
    QPointer<ZVPhotoViewController> self(this);
    provider->fetchGarbagePhotoLibraryWithIgnoreCacheCallback(
        ignoreCache, [self, bin](const ZVFileListMap &garbage, const platform::Error &error) {
            QObject *context = self.data();
            if (!context)
                return;
            onMainThread(context, [self, bin, garbage, error] {
                if (!self)
                    return;
                // Set on failure too: a bin that can't be read must not hold back the library.
                // "read" then stays false and so does m_loadGarbageData, which makes
                // handleLibraryAnswer schedule the delayed fetch.
                bin->answered = true;
                // Unread, the bin is fetched later as before; read, it goes
                // into the albums the library's answer builds.
                if (error) {
                    ZVLogger::error(QStringLiteral("error:%1").arg(error.description()));
                } else {
                    bin->read = true;
                    // Both members are filled before the parked answer runs, because
                    // handleLibraryAnswer builds the bin album from m_garbageData and skips the
                    // delayed fetch when m_loadGarbageData is true.
                    self->m_loadGarbageData = true;
                    self->m_garbageData = garbage;
                }
                if (!bin->then)
                    return; // the library's answer shows it
                // The exchange empties "then" before the call, so the work can run only once and
                // what it captured is released when it ends.
                std::exchange(bin->then, {})();
                if (self && bin->read)
                    Q_EMIT self->garbageLoaded();
            });
        });
}

// Puts a finished load into the page. The order matters: parse, add the bin, find the preview
// photo and the open album among the new objects, then choose the current model, then group it.
// Each step reads what the one before it replaced. Main thread only.
void ZVPhotoViewController::handleLibraryAnswer(const ZVFileListMap &library, const platform::Error &error,
                                                bool ignoreCache, const ZVViewModelPtr &previewItem,
                                                const LoadCompletion &completion)
{
    updateSpinStatus(false);
    m_libraryLoadsUnderWay = std::max(0, m_libraryLoadsUnderWay - 1);
    if (error) {
        // The models stay as they were, and they took the changes as they came.
        if (m_libraryLoadsUnderWay == 0)
            m_syncChangesDuringLoad.clear();
        ZVLogger::error(QStringLiteral("error:%1").arg(error.description()));
        return;
    }
    // Created by the first successful answer and kept from then on; later answers parse into the
    // same object, so pointers to the album list stay valid while the albums in it may be new.
    if (!m_pmodelAlbums)
        m_pmodelAlbums = ZVPhotoAlbumsViewModel::initWithProvider(m_dataProvider);

    saveScrollViewOffset();
    m_pmodelAlbums->parserPhotoLibraryData(library);
    // The parse rebuilt the albums without the bin. The bin last fetched goes
    // back in even when a fetch is due again (after a sync): it is what the
    // bin held a moment ago, and the due fetch replaces it; left out, the bin
    // would vanish from the albums until that fetch answers, and an open bin would
    // be closed.
    if (isLocalDataProvider()) {
        const ZVFileList garbagePhotos = m_garbageData.value(ZVPhotoLibraryPhotosKey);
        if (!garbagePhotos.isEmpty())
            m_pmodelAlbums->addAlbum(m_pmodelAlbums->getGarbageAlbumWithPhotoLibraryData(m_garbageData));
    }
    ZVLogger::information(QStringLiteral("photo page: library parsed, %1 albums")
                              .arg(m_pmodelAlbums->totalItemNumberWithContainedEmptyContainedGarbage(true, true)));
    if (isLocalDataProvider())
        reloadBadge();

    if (previewItem && m_pmodelAlbums->entireAlbum()) {
        // The new items are different objects, so the photo is matched by its uniPath. The first
        // match is enough, and a photo that is no longer in the library leaves the preview as it
        // is.
        const QString uniPath = previewItem->zvfile() ? previewItem->zvfile()->uniPath() : QString();
        for (const ZVViewModelPtr &item : m_pmodelAlbums->entireAlbum()->itemlist()) {
            if (item->zvfile() && item->zvfile()->uniPath() == uniPath) {
                showFreshPreviewItem(item);
                break;
            }
        }
    }

    // The open album, found again in the new list.
    if (const ZVPhotoAlbumViewModelPtr opened = m_pmodelOpenedAlbum) {
        // On the phone an album is found by its id, on the computer by its uniPath. An album with
        // neither, such as a phone album with id 0, can't be looked up and keeps its present
        // object. If the lookup finds nothing, the album is gone and the page falls back to the
        // album list.
        ZVPhotoAlbumViewModelPtr found;
        const QString uniPath = opened->zvfile() ? opened->zvfile()->uniPath() : QString();
        if (isPhoneDataProvider() && opened->albumId() != 0)
            found = m_pmodelAlbums->itemForAlbumId(opened->albumId());
        else if (isLocalDataProvider() && !uniPath.isEmpty())
            found = m_pmodelAlbums->itemForAlbumUniPath(uniPath);
        else
            found = opened;
        // Assigned before the test, so that a vanished album is no longer the open one. The local
        // copy keeps the old object alive until this block ends.
        m_pmodelOpenedAlbum = found;
        if (!found)
            backToAllAlbum();
    }

    // With false, the album tab takes the open album just found above and searches by path only
    // when none is open, so this has to follow the lookup.
    reselectCurrentModel(false);
    applyGroupTypeToCurrentAlbum();

    reapplySyncChangesMadeDuringLoad();

    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::main(
        [self] {
            if (self)
                self->reloadGrid();
        },
        this);
    updateStatusLabel();
    restoreScrollViewOffset();
    Q_EMIT libraryLoaded();
    if (completion)
        completion();
    // True when neither the first load nor an earlier fetch has delivered the bin. Once
    // applyGarbage has run, m_loadGarbageData stops further loads from scheduling another fetch.
    if (isLocalDataProvider() && !m_loadGarbageData)
        scheduleGarbageFetch(ignoreCache);
}

void ZVPhotoViewController::scheduleGarbageFetch(bool ignoreCache)
{
    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::after(
        GarbageFetchDelayMSecs,
        [self, ignoreCache] {
            if (self)
                self->fetchGarbage(ignoreCache);
        },
        this);
}

// A failed fetch changes nothing: the bin album stays as shown and m_loadGarbageData keeps its
// value, so if it was false the next successful library load schedules a new try.
void ZVPhotoViewController::fetchGarbage(bool ignoreCache)
{
    auto *provider = qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider);
    if (!provider)
        return;
    QPointer<ZVPhotoViewController> self(this);
    provider->fetchGarbagePhotoLibraryWithIgnoreCacheCallback(
        ignoreCache, [self](const ZVFileListMap &garbage, const platform::Error &error) {
            QObject *context = self.data();
            if (!context)
                return;
            onMainThread(context, [self, garbage, error] {
                if (!self)
                    return;
                if (error) {
                    ZVLogger::error(QStringLiteral("error:%1").arg(error.description()));
                    return;
                }
                self->applyGarbage(garbage);
            });
        });
}

void ZVPhotoViewController::applyGarbage(const ZVFileListMap &garbage)
{
    // Kept even when there is no album model yet; handleLibraryAnswer then adds the bin from this
    // copy after its parse.
    m_loadGarbageData = true;
    m_garbageData = garbage;
    if (m_pmodelAlbums) {
        // The bin album is what the bin holds now: photos that left it (for
        // good or back to the library) leave no tile behind.
        const ZVPhotoAlbumViewModelPtr bin = m_pmodelAlbums->garbageAlbum();
        // The old size is noted before the album is emptied. Say the bin held 3 photos and now
        // holds none: "before" is 3, nothing is added back, the empty album is removed, and the 3
        // alone causes the grid to be reloaded.
        const qsizetype before = bin ? bin->itemlist().size() : 0;
        if (bin)
            bin->setItems({});
        if (!garbage.value(ZVPhotoLibraryPhotosKey).isEmpty())
            m_pmodelAlbums->addAlbum(m_pmodelAlbums->getGarbageAlbumWithPhotoLibraryData(garbage));
        // Still empty after the step above means that nothing refilled this object. An empty bin
        // gets no tile, and if it was the album on screen the page has to leave it for the list.
        if (bin && bin->itemlist().isEmpty()) {
            m_pmodelAlbums->deleteAlbums({bin});
            if (currentAlbumModel() == bin)
                backToAllAlbum();
        }
        if (before || (bin && !bin->itemlist().isEmpty())) {
            saveScrollViewOffset();
            reloadGrid();
            restoreScrollViewOffset();
            updateStatusLabel();
        }
    }
    Q_EMIT garbageLoaded();
}

// Points m_currentModel at the present object for the selected tab after the models were rebuilt
// or changed. byPathOnAlbumTab set to true ignores m_pmodelOpenedAlbum and searches by path. A tab
// value outside the three, such as the -1 used to force a reload, leaves the model alone.
void ZVPhotoViewController::reselectCurrentModel(bool byPathOnAlbumTab)
{
    if (!m_pmodelAlbums)
        return;
    switch (m_lastFolderSelection) {
    case FolderAll:
        m_currentModel = m_pmodelAlbums->entireAlbum();
        break;
    case FolderCamera:
        m_currentModel = m_pmodelAlbums->totalCameraAlbum();
        break;
    case FolderAlbum:
        if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
            ZVPhotoAlbumViewModelPtr again =
                (!byPathOnAlbumTab && m_pmodelOpenedAlbum) ? m_pmodelOpenedAlbum : ZVPhotoAlbumViewModelPtr();
            // An album whose path is no longer found gives way to the album list, so the page does
            // not go on showing a removed album.
            if (!again)
                again = m_pmodelAlbums->albumByPath(album->path());
            if (again)
                m_currentModel = again;
            else
                m_currentModel = m_pmodelAlbums;
        } else {
            m_currentModel = m_pmodelAlbums;
        }
        break;
    default:
        break;
    }
}

void ZVPhotoViewController::applyGroupTypeToCurrentAlbum()
{
    // The bin keeps its own order and never takes the time grouping; openAlbum makes the same
    // exception.
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    if (album && !isGarbageAlbum(album))
        album->setGroupType(timeSegment());
}

bool ZVPhotoViewController::isGarbageAlbum(const ZVPhotoAlbumViewModelPtr &album) const
{
    // Compares the uniPath, not the object, so it also holds for a bin album built anew by a later
    // parse. A null album, or one without a file, gives false, so callers may pass
    // m_pmodelOpenedAlbum unchecked.
    return album && album->zvfile() && album->zvfile()->uniPath() == ZVImageAlbumVirtualAlbum::garbageAlbumUniPath();
}

// ---------------------------------------------------------------- phone changes

void ZVPhotoViewController::deviceLibraryCallback(const QVariantMap &changes)
{
    if (!isPhoneDataProvider())
        return;
    const auto recountBadge = [this] {
        if (ZVPageHost *host = mainWindowController())
            host->reloadBadgeForUrlAnimationUseCacheReloadParent(sidebarUrl(), false, false, false);
    };
    // While photos are being imported from this computer the reports only refresh the count in the
    // sidebar. Models, grid and preview are left alone.
    if (m_importingFromLocalPhoto) {
        recountBadge();
        return;
    }
    const ZVFileList added = changes.value(QStringLiteral("added")).value<ZVFileList>();
    const ZVFileList deleted = changes.value(QStringLiteral("deleted")).value<ZVFileList>();
    if (!m_pmodelAlbums)
        m_pmodelAlbums = ZVPhotoAlbumsViewModel::initWithProvider(m_dataProvider);
    // The reported changes go into the models first, so the grid can show them at once. The full
    // load asked for below is subject to the throttle and may be dropped when reports come in
    // quick succession.
    m_pmodelAlbums->addedZVFilesDeletedZVFilesWithGroupType(added, deleted, m_lastTimegroupSelection);
    reselectCurrentModel(true);

    saveScrollViewOffset();
    reloadGrid();
    reloadDataFromDevice();
    restoreScrollViewOffset();
    updateStatusLabel();
    recountBadge();

    if (!added.isEmpty() && !m_lastImportedFiles.isEmpty())
        selectLastImportedFiles();
    if (!deleted.isEmpty()) {
        m_lastImportedFiles.clear();
        const bool noAlbumLeft = m_pmodelAlbums->totalItemNumberWithContainedEmptyContainedGarbage(true, true) == 0;
        // Two cases lead back to the list: an album is on screen but no album is left at all, or
        // the list itself is showing. The history is reduced to the root first; backButtonAction
        // pops that entry, finds the stack empty and pushes the root again.
        if (m_lastFolderSelection == FolderAlbum && ((currentAlbumModel() && noAlbumLeft) || isShowingAlbumList())) {
            m_pathHistoryStack.clear();
            m_pathHistoryStack.push(QVariant::fromValue(rootItem()));
            backButtonAction(backButton());
        }
        if (const ZVViewModelPtr shown = previewedItem()) {
            // The file's path is preferred, with the item's own path used when it has no file. One
            // match closes the preview, so the rest of the deleted files need no look.
            const QString shownPath = shown->zvfile() ? shown->zvfile()->path() : shown->path();
            for (const ZVFilePtr &file : deleted) {
                if (file && NSStringPath::isSamePath(file->path(), shownPath)) {
                    closePreview();
                    break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- grid and empty state

void ZVPhotoViewController::reloadGrid()
{
    // The list is the root of the path, so showing it by whatever route resets both the path bar
    // and the back history to that single entry.
    if (isShowingAlbumList()) {
        pathView()->setPath(QStringLiteral("/"));
        m_pathHistoryStack.clear();
        m_pathHistoryStack.push(QVariant::fromValue(rootItem()));
    }
    QMutexLocker locker(&m_reloadlock);
    // Tile sizes and margins must fit the current grouping before reloadData lays out the grid.
    // The lock taken above is held until the method returns, so it covers the reload as well.
    resetTimegroupSectionLayoutManager();
    if (!isImportingOrExporting())
        cleanThumbnailObservers();
    updateEmptyView();
    m_gridView->reloadData();
}

void ZVPhotoViewController::updateEmptyView()
{
    if (isShowingAlbumList()) {
        // std::get throws when the variant holds another type, so isShowingAlbumList may be true
        // only while the album list is the current model. With no model at all neither branch runs
        // and the empty view keeps its state.
        const ZVPhotoAlbumsViewModelPtr albums = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
        updateEmptyViewWithHidden(albums->totalItemNumberWithContainedEmptyContainedGarbage(true, true) != 0);
    } else if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        updateEmptyViewWithHidden(album->totalItemNumber() != 0);
    }
}

void ZVPhotoViewController::updateEmptyViewWithHidden(bool hidden)
{
    if (!m_emptyView)
        return;
    // Style and layout are worked out only when the view is about to show; a hidden one keeps its
    // old style until then.
    m_emptyView->setHidden(hidden);
    if (hidden)
        return;
    m_emptyView->setStyle(emptyViewStyle());
    layoutOverlays();
}

// An open album, the phone page and the camera tab give 0 in every case. Otherwise the result
// depends on the computer page's state: without a connected client it is 3; with one and automatic
// sync on, 1 on the tab with all photos and 0 on the album tab; with automatic sync off, 2.
qint64 ZVPhotoViewController::emptyViewStyle() const
{
    if (m_pmodelOpenedAlbum || isPhoneDataProvider())
        return 0;
    const bool camera = m_lastFolderSelection == FolderCamera;
    ZVPageHost *host = mainWindowController();
    if (!host || !host->client())
        return camera ? 0 : 3;
    const bool automatic = isEnableAutoSync();
    if (automatic)
        return m_lastFolderSelection == FolderAll ? 1 : 0;
    return camera ? 0 : 2;
}

// ---------------------------------------------------------------- tabs and grouping

void ZVPhotoViewController::folderAction(QObject *sender)
{
    (void)sender;
    if (!m_folderButton)
        return;
    const qint64 tag = m_folderButton->selectedTag();
    // A second click on the same tab does nothing. Code that needs the tab rebuilt sets
    // m_lastFolderSelection to -1 first, as reloadCurrentViewData and openAlbum do.
    if (m_lastFolderSelection == tag)
        return;
    m_lastFolderSelection = tag;
    saveScrollViewOffset();
    deleteButton()->setHidden(false);

    bool loading = false;
    if (tag == FolderAll || tag == FolderCamera || tag == FolderAlbum) {
        CurrentModel model;
        if (m_pmodelAlbums) {
            if (tag == FolderAll)
                model = m_pmodelAlbums->entireAlbum();
            else if (tag == FolderCamera)
                model = m_pmodelAlbums->totalCameraAlbum();
            else if (m_pmodelOpenedAlbum)
                model = m_pmodelOpenedAlbum;
            else
                model = m_pmodelAlbums;
        }
        // "No model" has several forms: an unset variant, or either pointer type holding null.
        // They count as equal here, so choosing a tab before the first library answer asks for a
        // load, although the variants themselves may differ.
        const auto isEmpty = [](const CurrentModel &m) {
            if (std::holds_alternative<std::monostate>(m))
                return true;
            if (const auto *a = std::get_if<ZVPhotoAlbumsViewModelPtr>(&m))
                return !*a;
            return !std::get<ZVPhotoAlbumViewModelPtr>(m);
        };
        // The variants compare by type and pointer, so "same" means the very same model object,
        // not equal contents. In that case the page loads from the device and skips the direct
        // reloadGrid below, since a successful answer reloads the grid itself.
        const bool same = (isEmpty(model) && isEmpty(m_currentModel)) || model == m_currentModel;
        if (same) {
            ZVLogger::information(QStringLiteral("photo page: tab %1 already shown, loading again").arg(tag));
            loading = true;
            reloadDataFromDevice();
        } else {
            m_currentModel = model;
        }
        // The album tab shows either the list or the album still open in it. Only the list hides
        // the time grouping, and only the list can offer the button for a new album, if the
        // configuration allows it.
        const bool onList = tag == FolderAlbum && !m_pmodelOpenedAlbum;
        updateTimePopupButtonWithHidden(onList);
        updateAddAlbumButtonWithHidden(!(onList && m_config->isNavBarAddAlbumItemVisable()));
        applyGroupTypeToCurrentAlbum();
    }
    if (!loading)
        reloadGrid();
    if (m_gridView)
        m_gridView->setFocus();
    layoutPathView();
    updateStatusLabel();
    layoutSubView();
    restoreScrollViewOffset();
}

void ZVPhotoViewController::reloadCurrentViewData()
{
    m_lastFolderSelection = -1;
    folderAction(m_folderButton);
}

void ZVPhotoViewController::timegroupAction(QObject *sender)
{
    (void)sender;
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    // Also reached from setZoomLevel, where the segment has usually not changed and nothing needs
    // to be done.
    if (!album || timeSegment() == m_lastTimegroupSelection)
        return;
    m_lastTimegroupSelection = timeSegment();
    // The items are remembered rather than their positions, because regrouping moves photos to
    // other sections. After the reload each one is looked up again, and one that has no position
    // in the new grouping drops out of the selection.
    const ZVViewModelList selected = selectedViewModelItems();
    album->setGroupType(m_lastTimegroupSelection);
    reloadGrid();
    QList<IBSectionIndexSet> again;
    for (const ZVViewModelPtr &item : selected)
        if (const std::optional<IBSectionIndexSet> pair = album->indexSetForItem(item))
            again.append(*pair);
    if (!again.isEmpty())
        m_gridView->selectItemWithIndexSets(again);
    layoutTimeButton();
    if (QWidget *window = view()->window())
        window->activateWindow();
}

void ZVPhotoViewController::setZoomLevel(double level)
{
    (void)level;
    // The level asked for is not used: the page always passes on DefaultZoomLevel. The item size
    // set next lasts until resetTimegroupSectionLayoutManager, called by each reloadGrid, puts in
    // the size of the current grouping.
    ZVRightViewController::setZoomLevel(DefaultZoomLevel);
    m_sectionLayoutManager->setItemSize(QSizeF(148, 148));
    zvgridtiles::layOutAlbumTiles(*m_albumsectionLayoutManager);
    timegroupAction(nullptr);
}

void ZVPhotoViewController::resetTimegroupSectionLayoutManager()
{
    IBSectionViewLayoutManager *layout = m_sectionLayoutManager.get();
    struct Geometry
    {
        double item, spacing, marginX, top, bottom, header, footer;
    };
    std::optional<Geometry> geometry;
    // The bin is tested first, so its layout wins whatever grouping is selected. For example,
    // grouping 1 gives square tiles of 111 with a spacing of 1 both ways, side margins of 18, 4
    // above, 0 below, a header of 40 and no footer. An unknown grouping leaves the layout as it
    // was.
    if (m_pmodelOpenedAlbum && isGarbageAlbum(m_pmodelOpenedAlbum))
        geometry = Geometry{111, 1, 18, 20, 20, 40, 0};
    else if (m_lastTimegroupSelection == 0)
        geometry = Geometry{154, 4, 18, 0, 0, 19, 19};
    else if (m_lastTimegroupSelection == 1)
        geometry = Geometry{111, 1, 18, 4, 0, 40, 0};
    else if (m_lastTimegroupSelection == 2)
        geometry = Geometry{64, 1, 18, 4, 0, 40, 0};
    if (!geometry)
        return;
    layout->setItemSize(QSizeF(geometry->item, geometry->item));
    layout->setItemViewWSpacing(geometry->spacing);
    layout->setItemViewHSpacing(geometry->spacing);
    layout->setItemViewMarginMinX(geometry->marginX);
    layout->setItemViewMarginMaxX(geometry->marginX);
    layout->setItemViewMarginMinY(geometry->top);
    layout->setItemViewMarginMaxY(geometry->bottom);
    layout->setSectionHeaderViewHeight(geometry->header);
    layout->setSectionBottomViewHeight(geometry->footer);
}

// ---------------------------------------------------------------- albums and history

void ZVPhotoViewController::openAlbum(const ZVPhotoAlbumViewModelPtr &album)
{
    if (!album)
        return;
    // Set before the layout call below, which asks whether the open album is the bin. This method
    // does not add to the back history; doubleClickItem does that after it returns.
    m_pmodelOpenedAlbum = album;
    if (!isGarbageAlbum(album))
        album->setGroupType(timeSegment());
    resetTimegroupSectionLayoutManager();
    m_gridView->deselectAll();
    closePreview();

    // The root path stands for the album list, so no album stays open. Setting the tab to -1 gets
    // folderAction past its check for an unchanged tab, and that method then does the display work
    // skipped by the early return.
    if (album->path() == QStringLiteral("/")) {
        m_pmodelOpenedAlbum.reset();
        m_currentModel = m_pmodelAlbums;
        m_lastFolderSelection = -1;
        folderAction(m_folderButton);
        return;
    }

    saveScrollViewOffset();
    m_currentModel = album;
    const QString name = album->displayname();
    pathView()->setPathWithIcon(QStringLiteral("/") + name,
                                album->inSDCard()
                                    ? QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("sdcardIcon")))
                                    : QPixmap());
    setToolbarTitleString(name);
    resetNavbarButtons();
    updateStatusLabel();
    reloadGrid();
    layoutSubView();

    // Without the memory cache, opening the bin also asks for a new library load, which the
    // throttle may still drop.
    if (!m_config->isMemoryCacheEnabled() && isGarbageAlbum(album))
        reloadDataFromDevice();
}

void ZVPhotoViewController::backToAllAlbum()
{
    // The model and the open album are changed first, because resetNavbarButtons, reloadGrid and
    // the layout calls below all decide by them.
    m_currentModel = m_pmodelAlbums;
    m_pmodelOpenedAlbum.reset();
    pathView()->setPath(QStringLiteral("/"));
    m_pathHistoryStack.clear();
    m_pathHistoryStack.push(QVariant::fromValue(rootItem()));
    resetNavbarButtons();
    reloadGrid();
    updateStatusLabel();
    restoreScrollViewOffset();
    layoutSubView();
    setToolbarTitleString(QString());
}

void ZVPhotoViewController::clickAlbumsItem(QObject *sender)
{
    (void)sender;
    if (!isShowingAlbumList())
        backToAllAlbum();
}

void ZVPhotoViewController::backButtonAction(QObject *sender)
{
    (void)sender;
    // Popping is guarded, and the root is put back when the stack runs empty, so the history holds
    // at least one entry after every call.
    if (m_pathHistoryStack.count() > 0)
        m_pathHistoryStack.pop();
    if (m_pathHistoryStack.count() == 0)
        m_pathHistoryStack.push(QVariant::fromValue(rootItem()));
    m_currentModel = m_pmodelAlbums;
    updateBackButton();
    if (isShowingAlbumList() || !currentAlbumModel())
        backToAllAlbum();
    else
        openAlbum(currentAlbumModel());
}

void ZVPhotoViewController::pathbarAction(QObject *sender)
{
    auto *path = qobject_cast<ZVPathView *>(sender);
    ZVPathViewComponentCell *cell = path ? path->clickedPathComponentCell() : nullptr;
    // This also covers a sender that is not a path view: "path" is then null and so is the cell,
    // which makes the use of "path" below valid.
    if (!cell || cell->isTemporaryDisplay())
        return;
    // Only a click on the root component does anything; other components are ignored, and so is
    // the root while the list is already showing.
    if (path->pathAfterCell(cell) == QStringLiteral("/") && !isShowingAlbumList())
        backToAllAlbum();
}

void ZVPhotoViewController::doubleClickItem(const ZVViewModelPtr &item)
{
    if (!item) {
        ZVLogger::information(QStringLiteral("photo page: double click on nothing"));
        return;
    }
    const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item);
    // Photos in the bin can't be previewed, so the user gets an alert instead. The name shown is
    // the last part of the uniPath: "a/b/IMG_1.jpg" gives "IMG_1.jpg", and an item without a file
    // gives an empty name.
    if (!album && isGarbageAlbum(m_pmodelOpenedAlbum)) {
        const QString uniPath = item->zvfile() ? item->zvfile()->uniPath() : QString();
        ZVAlert alert;
        alert.setAlertStyle(ZVAlert::WarningAlertStyle);
        alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
        alert.setMessageText(platform::L(QStringLiteral("Can't open photo ’%@’, because it's in the dustbin."))
                                 .replace(QStringLiteral("%@"), uniPath.section(QLatin1Char('/'), -1)));
        alert.setInformativeText(platform::L(QStringLiteral("If you want to view this image, please restore it.")));
        alert.runModal();
        return;
    }
    if (album) {
        // Copied first, because openAlbum replaces m_currentModel. The entry is pushed after the
        // call, since the reload inside openAlbum clears the history when it ends up on the list.
        // The root item is pushed when coming from the list, the album itself when coming from an
        // album.
        const CurrentModel before = m_currentModel;
        openAlbum(album);
        if (const auto *list = std::get_if<ZVPhotoAlbumsViewModelPtr>(&before))
            m_pathHistoryStack.push(QVariant::fromValue(*list ? rootItem() : ZVViewModelPtr()));
        else if (const auto *shown = std::get_if<ZVPhotoAlbumViewModelPtr>(&before))
            m_pathHistoryStack.push(QVariant::fromValue(ZVViewModelPtr(*shown)));
        updateBackButton();
        return;
    }
    if (item->zvfile()) {
        const ZVViewModelList shown = allViewModelItems();
        const qsizetype position = shown.indexOf(item);
        // The position counts from 1: the item at index 4 of 120 gives "5 / 120". An item that is
        // not among those shown gives just the total, "120".
        const QString title = position >= 0 ? QStringLiteral("%1 / %2").arg(position + 1).arg(shown.size())
                                            : QStringLiteral("%1").arg(shown.size());
        selectItem(item);
        if (ZVPageHost *host = mainWindowController())
            host->inAppPreviewItemWithTitle(item, title);
        return;
    }
    ZVLogger::information(QStringLiteral("photo page: double click on an unknown item"));
}

void ZVPhotoViewController::resetNavbarButtons()
{
    // The preview's own bar takes precedence: everything else is hidden and none of the page's
    // buttons are worked out while it shows.
    if (isPreviewBarShown()) {
        for (QWidget *child : navbarView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setHidden(true);
        showPreviewBar();
        return;
    }
    // All direct children are hidden first and the branches below show what applies. A widget
    // newly added to the bar therefore stays hidden after this call unless one of them shows it.
    for (QWidget *child : navbarView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setHidden(true);
    updateBackButton();
    if (m_pmodelOpenedAlbum) {
        // The bin swaps the delete button for the clear button and goes without the path bar and
        // the time grouping, as its photos are not grouped. Other open albums get the reverse.
        if (isGarbageAlbum(m_pmodelOpenedAlbum)) {
            deleteButton()->setHidden(true);
            updateClearButtonWithHidden(false);
            pathView()->setHidden(true);
            updateTimePopupButtonWithHidden(true);
        } else {
            pathView()->setHidden(false);
            updateTimePopupButtonWithHidden(false);
            deleteButton()->setHidden(false);
            updateClearButtonWithHidden(true);
        }
        if (m_pmodelOpenedAlbum->path() == QStringLiteral("/"))
            updateTimePopupButtonWithHidden(true);
        updateFolderButtonWithHidden(true);
        updateSyncConfigButtonWithHidden(true);
        updateAddAlbumButtonWithHidden(true);
    } else {
        // With no album open, the list and the photo tabs differ only in the time grouping and the
        // button for a new album; the folder tabs and the delete button show in both.
        if (isShowingAlbumList()) {
            updateTimePopupButtonWithHidden(true);
            updateAddAlbumButtonWithHidden(!m_config->isNavBarAddAlbumItemVisable());
        } else {
            updateTimePopupButtonWithHidden(false);
            updateAddAlbumButtonWithHidden(true);
        }
        deleteButton()->setHidden(false);
        updateClearButtonWithHidden(true);
        updateFolderButtonWithHidden(false);
        updateSyncConfigButtonWithHidden(!m_config->isNavBarSyncItemVisable());
        pathView()->setHidden(true);
    }
}
