// The video page: construction, the models filled from the phone's library,
// the tabs, the albums with their history, sorting and live changes.

#include "video/ZVVideoViewController.h"

#include "content/ZVViewModelFolderBatch.h"
#include "photos/browser/ZVGridTiles.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "video/ZVVideoItemView.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPathView.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVVideoAlbum.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {

// A missing key or a variant of another type gives an empty list here, because QVariant::value
// returns a default-constructed value when it can't convert. Callers therefore need no test for
// absent entries.
ZVFileList fileListOf(const QVariant &value)
{
    return value.value<ZVFileList>();
}

} // namespace

// ---------------------------------------------------------------- construction

ZVVideoViewController::ZVVideoViewController(QObject *parent) : ZVRightViewController(parent)
{
    // Single shot, because reloadDataFromDevice starts it for one postponed fetch at a time. When
    // it fires it calls the same method again, which checks the throttle anew.
    m_pendingReloadTimer.setSingleShot(true);
    connect(&m_pendingReloadTimer, &QTimer::timeout, this, [this] { reloadDataFromDevice(); });
    m_quickLookReloadTimer.setSingleShot(true);
    m_quickLookReloadTimer.setInterval(QuickLookReloadDelayMSecs);
    connect(&m_quickLookReloadTimer, &QTimer::timeout, this, [this] { doReloadQuicklook(); });
    buildViews();
}

// The grid holds this page as its data source and delegate, so both links are cut before the
// page's members go. A grid that still has a parent widget is left for that parent to destroy.
ZVVideoViewController::~ZVVideoViewController()
{
    if (m_gridView) {
        m_gridView->setDataSource(nullptr);
        m_gridView->setDelegate(nullptr);
        // The grid has no parent while the empty view stands in for it.
        if (!m_gridView->parentWidget())
            delete m_gridView.data();
    }
    ZVLogger::debug(QStringLiteral("video page released"));
}

// Runs once from the constructor, before a phone is known. It sets up the widgets and a two-tab
// control; setDeviceDone later creates the models and decides the real tabs.
void ZVVideoViewController::buildViews()
{
    // -1 stands for no tab chosen yet, so the first folderAction can't mistake its tab for the
    // current one and return early.
    m_lastFolderSelection = -1;
    m_observedVisibleView.clear();
    m_scrollViewOffsetCache.clear();
    // One layout is for grids of videos, the other for the album tiles. Both must exist before
    // setZoomLevel is called below, since it skips a manager that is null and would leave it
    // without sizes.
    m_sectionLayoutManager = std::make_unique<IBSectionViewLayoutManager>();
    m_albumsectionLayoutManager = std::make_unique<IBSectionViewLayoutManager>();
    setZoomLevel(DefaultZoomLevel);
    m_currentSortTag = SortByAddedDate;

    ZVNavbarView *bar = navbarView();
    auto *folder = new ZVSegButton(bar);
    folder->setSegmentStyle(4);
    folder->setControlSize(0);
    folder->setTrackingMode(0);
    folder->setTarget(this);
    folder->setAction("folderAction");
    // A drag hovering over a tab switches to it.
    folder->setAcceptDrops(true);
    folder->setSegmentCount(2);
    folder->setLabelForSegmentWithTag(platform::L(QStringLiteral("VideoTabAll")), 0, FolderAll);
    folder->setLabelForSegmentWithTag(platform::L(QStringLiteral("VideoTabOther")), 1, FolderOther);
    folder->setSelectedSegment(0);
    m_folderButton = folder;

    ZVPathView *path = pathView();
    path->setBasePathName(platform::L(QStringLiteral("VideoTabOther")));
    path->setBasePath(QStringLiteral("/"));
    path->setPath(QStringLiteral("/"));

    auto *sort = new ZVSegButton(bar);
    sort->resize(67, 25);
    sort->setSegmentStyle(4);
    sort->setSegmentCount(2);
    sort->setControlSize(0);
    sort->setTrackingMode(0);
    sort->setTarget(this);
    sort->setAction("sortButtonAction");
    // The strings are passed on as keys, the first two to imageNamed and the last to platform::L.
    // Their spelling has to match the resources exactly, so an edit here needs the same edit
    // there.
    const struct
    {
        const char *normal;
        const char *selected;
        const char *label;
    } segments[] = {
        {"Tandemo_视频_分段选择器_按添加时间排序icon_noraml", "Tandemo_视频_分段选择器_按添加时间排序icon_pressed",
         "Sort By Date"},
        {"Tandemo_视频_分段选择器_按时长排序icon_normal", "Tandemo_视频_分段选择器_按时长排序icon_pressed",
         "Sort By Duration"},
    };
    for (int i = 0; i < 2; ++i) {
        sort->setImageForSegment(NSImageFinderImage::imageNamed(QString::fromUtf8(segments[i].normal)), i);
        sort->setSelectedImageForSegment(NSImageFinderImage::imageNamed(QString::fromUtf8(segments[i].selected)), i);
        sort->setLabelForSegmentWithTag(platform::L(QString::fromUtf8(segments[i].label)), i, i);
        sort->setWidthForSegment(38, i);
        sort->setImageScalingForSegment(0, i);
    }
    // Two tool-tip areas: the left half (0, 0, 33.5, 25) and the right half.
    m_dateToolTipTag = 1;
    m_durationToolTipTag = 2;
    // Tool tips for the two halves are produced in eventFilter, which compares the watched object
    // with m_sortButton, so that member must point to this control for them to show.
    sort->installEventFilter(this);
    sort->setSelectedSegment(0);
    m_sortButton = sort;

    deleteButton()->setHidden(false);

    // Created without a parent; addContentViewShowPathView below places it in the page. The
    // delegate and data source set here are taken back in the destructor.
    auto *grid = new IBCollectionView();
    grid->setObjectName(QStringLiteral("ZVVideoViewGrid"));
    grid->setDelegate(this);
    grid->setDataSource(this);
    grid->setSelectionMode(2);
    grid->setDistinctSingleDoubleClick(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->registerClassForViewReuseIdentifier<IBCollectionSectionView>(SectionViewReuseIdentifier);
    grid->registerClassForViewReuseIdentifier<IBCollectionItemView>(ItemViewReuseIdentifier);
    grid->registerForDraggedTypes({QStringLiteral("text/uri-list")});
    m_gridView = grid;
    addContentViewShowPathView(grid, true);

    setZoomLevel(zoomLevel());
    reloadGrid();
    layoutSubView();
    toolbarTitle()->setParent(bar);
    toolbarTitle()->stackUnder(deleteButton());

    m_pathHistoryStack.clear();
    ZVButton *back = createBackButtonWithTargetAndAction(this, "backButtonAction");
    back->setParent(bar);
    // Enabled and hidden is just the starting state. From the first updateBackButton on, both
    // follow the depth of m_pathHistoryStack.
    back->setEnabled(true);
    back->setHidden(true);
    setBackButton(back);
    layoutSubView();
}

// Turns the pointer position into one of the two area tags and lets
// viewStringForToolTipPointUserData find the text. At x = 20 the date tag is chosen, at x = 40 the
// duration tag. A handled tool-tip event is consumed even when there is no text, while other
// events go on to the base class.
bool ZVVideoViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The sort control's tool tip names the order under the pointer.
    if (watched == m_sortButton && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const qint64 tag = help->pos().x() < 33.5 ? m_dateToolTipTag : m_durationToolTipTag;
        if (const std::optional<QString> tip =
                viewStringForToolTipPointUserData(m_sortButton, tag, help->pos(), nullptr))
            QToolTip::showText(help->globalPos(), *tip, m_sortButton);
        return true;
    }
    return ZVRightViewController::eventFilter(watched, event);
}

// The tag alone decides the text, as eventFilter has already worked the position into it. An
// unknown tag gives nullopt, which means no tip is shown.
std::optional<QString> ZVVideoViewController::viewStringForToolTipPointUserData(QWidget *view, qint64 tag,
                                                                                const QPointF &point,
                                                                                void *userData) const
{
    (void)view, (void)point, (void)userData;
    if (tag == m_dateToolTipTag)
        return platform::L(QStringLiteral("Sort By Date"));
    if (tag == m_durationToolTipTag)
        return platform::L(QStringLiteral("Sort By Duration"));
    return std::nullopt;
}

// Writes the same fixed sizes for whatever level is given, so calling it repeatedly changes
// nothing in the layout. Before the layout managers exist, it does just the base class's part.
void ZVVideoViewController::setZoomLevel(double level)
{
    ZVRightViewController::setZoomLevel(level);
    // The grid's layout is fixed; the level is only kept.
    if (m_sectionLayoutManager) {
        m_sectionLayoutManager->setItemSize(QSizeF(155, 155));
        m_sectionLayoutManager->setItemViewWSpacing(3);
        m_sectionLayoutManager->setItemViewHSpacing(4);
        m_sectionLayoutManager->setItemViewMarginMinX(18);
        m_sectionLayoutManager->setItemViewMarginMaxX(18);
        m_sectionLayoutManager->setItemViewMarginMinY(0);
        m_sectionLayoutManager->setItemViewMarginMaxY(0);
        m_sectionLayoutManager->setSectionHeaderViewHeight(19);
        m_sectionLayoutManager->setSectionBottomViewHeight(19);
    }
    if (m_albumsectionLayoutManager)
        zvgridtiles::layOutAlbumTiles(*m_albumsectionLayoutManager);
}

// ---------------------------------------------------------------- opening a phone

void ZVVideoViewController::setDeviceDone()
{
    // Without a phone nothing is touched: history, models and tabs stay as they were.
    ZVDeviceClient *phone = client();
    if (!phone)
        return;
    m_pathHistoryStack.clear();
    // The root entry lies at the bottom of the history. A depth of 1 therefore means the album
    // list, and updateBackButton shows the button from a depth of 2.
    m_pathHistoryStack.push(QVariant::fromValue(rootItem()));
    resetModels();

    // These phones get a camera tab between the other two and start on it, at segment 1. Others
    // have two tabs and start on segment 0. The tags, not the segment positions, are what
    // folderAction reads, so the last tab is FolderOther in both layouts.
    const bool maker = phone->device() && phone->device()->isOrvelloDevice();
    if (maker) {
        m_folderButton->setSegmentCount(3);
        m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("VideoTabAll")), 0, FolderAll);
        m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("VideoTabCamera")), 1, FolderCamera);
        m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("VideoTabOther")), 2, FolderOther);
        m_folderButton->setSelectedSegment(1);
    } else {
        m_folderButton->setSegmentCount(2);
        m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("VideoTabAll")), 0, FolderAll);
        m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("VideoTabOther")), 1, FolderOther);
        m_folderButton->setSelectedSegment(0);
    }
    // Must come after resetModels and after the tabs are set, because it takes the selected tag
    // and points m_currentModel at one of the new models. The grid is then empty until the fetch
    // started next delivers its result.
    folderAction(m_folderButton);
    reloadDataFromDevice();
    setToolbarTitleString(QString());
}

// Replaces the models with empty ones tied to the current client, so no video of a previously
// opened phone remains. Called when a phone is opened, and by applyLibraryResult if a result
// arrives before any models exist.
void ZVVideoViewController::resetModels()
{
    ZVDeviceClient *phone = client();
    auto all = std::make_shared<ZVDirectoryFile>();
    all->setPath(AllVideosPath);
    m_pmodelAll = ZVPhotoAlbumViewModel::initWithZVFileWithClient(all, phone);
    m_pmodelCamera = ZVPhotoAlbumViewModel::initWithZVFileWithClient(phone ? phone->cameraDir() : nullptr, phone);
    m_pmodelSdcardCamera =
        ZVPhotoAlbumViewModel::initWithZVFileWithClient(phone ? phone->sdcardCameraDir() : nullptr, phone);
    m_pmodelOthers = ZVPhotoAlbumsViewModel::initWithClient(phone);
    // With the empty alternative, currentAlbumModel returns null and isShowingAlbumList returns
    // false, until a tab is chosen or a library result is applied.
    m_currentModel = std::monostate();
    m_pmodelAll->removeAllObjects();
    m_pmodelCamera->removeAllObjects();
    m_pmodelSdcardCamera->removeAllObjects();
    m_pmodelOthers->removeAllObjects();
    m_pmodelAlbum.reset();
    // Rebuilds the combined camera model from the two emptied parts; otherwise it would go on
    // holding the old videos.
    addSdcardCameraVideoToCamera();
}

void ZVVideoViewController::cleanUp()
{
    cleanThumbnailObservers();
    // A postponed reload must not start a fetch after the page has been cleaned up.
    m_pendingReloadTimer.stop();
    m_albumExportQueue.clear();
    ZVRightViewController::cleanUp();
}

// ---------------------------------------------------------------- reloading from the phone

void ZVVideoViewController::reloadDataFromDevice()
{
    const double now = double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
    // A zero m_lastreloadTime means no fetch has been started yet. The test for since >= 0 matters
    // when the clock is set back: the difference turns negative, and without the test reloads
    // would be held off until the clock caught up.
    const double since = now - m_lastreloadTime;
    if (m_lastreloadTime != 0 && since >= 0 && since < ReloadThrottleMSecs / 1000.0) {
        // Dropped for now, not lost: one reload runs once the guard's time
        // has passed, so a change right after a reload is still shown.
        if (!m_pendingReloadTimer.isActive())
            m_pendingReloadTimer.start(qMax(1, int((ReloadThrottleMSecs / 1000.0 - since) * 1000) + 1));
        return;
    }
    // Returning here leaves m_lastreloadTime alone, so a call without a phone doesn't hold back
    // the first real fetch.
    ZVDeviceClient *phone = client();
    if (!phone)
        return;
    // This fetch also covers a postponed one, so the waiting timer is dropped. The time is taken
    // at the start of the fetch, which means a fetch that fails counts for the throttle too.
    m_pendingReloadTimer.stop();
    m_lastreloadTime = now;
    ++m_libraryFetchCount;
    updateSpinStatus(true);
    // The answer comes through a callback and may find the page gone, so the lambda holds a
    // guarded pointer and tests it before touching anything.
    QPointer<ZVVideoViewController> page(this);
    phone->fetchVideoLibraryWithCallback(
        ZVDeviceClient::LibraryCallback(this, [page](const ZVFileListMap &result, const platform::Error &error) {
            if (!page)
                return;
            page->updateSpinStatus(false);
            // A failed fetch keeps what the page shows.
            if (error && result.isEmpty())
                return;
            // Also reached when an error comes with a partial result, and when an empty result
            // comes without an error. The second case empties the page, since the phone then
            // reports no videos.
            page->applyLibraryResult(result);
        }));
}

// Looks the path up in m_pmodelAll first, so a video shown under several tabs is one model object
// with one state. A new model is made just for files missing there. m_pmodelAll must exist, and
// must be filled before the albums and the camera lists are built.
ZVViewModelPtr ZVVideoViewController::sharedModelForFile(const ZVFilePtr &file)
{
    if (!file)
        return {};
    if (ZVViewModelPtr shared = m_pmodelAll->itemForPath(file->path()))
        return shared;
    return ZVViewModel::initWithZVFileWithClient(file, client());
}

// Keeps the order of the files but drops those without a model, so the result can be shorter than
// the input and positions in the two lists need not agree.
ZVViewModelList ZVVideoViewController::sharedModelsForFiles(const ZVFileList &files)
{
    ZVViewModelList models;
    models.reserve(files.size());
    for (const ZVFilePtr &file : files)
        if (ZVViewModelPtr model = sharedModelForFile(file))
            models << model;
    return models;
}

// Builds the models in a fixed order: all videos first, then the albums and camera lists that
// share those models, and then it points m_currentModel and m_pmodelAlbum at the new objects.
// Sorting, status and scroll position are brought up to date last.
void ZVVideoViewController::applyLibraryResult(const ZVFileListMap &result)
{
    if (!m_pmodelAll)
        resetModels();
    ZVDeviceClient *phone = client();
    // A model per video: the phone's folders are read once for all of them.
    const ZVViewModelFolderBatch folders(phone);
    // All.
    ZVViewModelList all;
    const ZVFileList allFiles = result.value(QStringLiteral("allVideos"));
    all.reserve(qMax<qsizetype>(allFiles.size(), 10000));
    for (const ZVFilePtr &file : allFiles)
        if (file)
            all << ZVViewModel::initWithZVFileWithClient(file, phone);
    // Has to happen before the albums are built, because sharedModelForFile searches this model.
    // Done later, it would match against the previous load's objects.
    m_pmodelAll->setItems(all);

    // Albums, keeping each album's sort and group choice.
    ZVPhotoAlbumViewModelList albums;
    albums.reserve(10000);
    for (const ZVFilePtr &folder : result.value(QStringLiteral("otherDirs"))) {
        if (!folder)
            continue;
        ZVViewModelList items;
        items.reserve(1000);
        items << sharedModelsForFiles(folder->children());
        // The children now live in items, so the folder's own list is released. This must follow
        // the line that reads them, and as the file is shared, the folder inside result is emptied
        // as well.
        folder->setChildren({});
        ZVPhotoAlbumViewModelPtr album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(folder, phone);
        if (!album)
            continue;
        album->setItems(items);
        // m_pmodelOthers still holds the albums of the previous load at this point. Moving its
        // setItems call above this loop would lose the sort and group choices.
        if (const ZVPhotoAlbumViewModelPtr previous = m_pmodelOthers->itemForAlbumId(album->albumId())) {
            album->setSortType(previous->sortType());
            album->setGroupType(previous->groupType());
        }
        albums << album;
    }
    m_pmodelOthers->setItems(albums);

    // Camera.
    m_pmodelCamera->setItems(sharedModelsForFiles(result.value(QStringLiteral("videos"))));
    m_pmodelSdcardCamera->setItems(sharedModelsForFiles(result.value(QStringLiteral("sdcardVideos"))));
    addSdcardCameraVideoToCamera();

    const ZVPhotoAlbumViewModelPtr openAlbum = m_pmodelAlbum;
    // The albums were rebuilt as new objects, so the open one is exchanged for the new album with
    // the same path.
    if (openAlbum) {
        if (ZVPhotoAlbumViewModelPtr same = m_pmodelOthers->albumByPath(openAlbum->path()))
            m_pmodelAlbum = same;
    }
    // The tab picks the model afresh because the old pointers are out of date; the combined camera
    // model, for one, was just replaced by a new object. With no tab chosen, the default branch
    // leaves m_currentModel as it is.
    switch (m_lastFolderSelection) {
    case FolderAll:
        m_currentModel = m_pmodelAll;
        break;
    case FolderCamera:
        m_currentModel = m_pmodelTotalCamera;
        break;
    case FolderOther: {
        // m_currentModel still points at the old album object here, and its path is what finds the
        // successor. A null value means that the list itself was showing.
        const ZVPhotoAlbumViewModelPtr shown = currentAlbumModel();
        ZVPhotoAlbumViewModelPtr same = shown ? m_pmodelOthers->albumByPath(shown->path()) : nullptr;
        if (same) {
            m_currentModel = same;
        } else if (shown) {
            // The open album is gone from the phone (its last video was
            // deleted, say): the page goes back to the list as a whole, tab
            // control and all, instead of showing the list under the gone
            // album's title with the tabs hidden.
            m_pmodelAlbum.reset();
            backToAllAlbums();
            // backToAllAlbums has already reloaded the grid, the status label and the scroll
            // position, so the common ending is skipped. The load still has to be counted here.
            ++m_libraryLoadCount;
            return;
        } else {
            m_currentModel = m_pmodelOthers;
        }
        break;
    }
    default:
        break;
    }
    // The new models come in the order the phone delivered them, so the current sort order is
    // applied again before the grid is drawn.
    sortAndReloadGrid();
    updateStatusLabel();
    restoreScrollViewOffset();
    ++m_libraryLoadCount;
}

// Joins the internal and SD card camera videos into a new model on each call. Anyone holding the
// former m_pmodelTotalCamera, m_currentModel above all, must be pointed at the new one afterwards.
// With three internal videos and two on the card, the total holds five, the internal ones first.
void ZVVideoViewController::addSdcardCameraVideoToCamera()
{
    ZVPhotoAlbumViewModelPtr total = ZVPhotoAlbumViewModel::initWithZVFileWithClient(nullptr, client());
    if (!total)
        total = ZVViewModel::create<ZVPhotoAlbumViewModel>();
    ZVViewModelList items;
    // Stays without a value when neither part is grouped, which is different from an empty group
    // list. Groups are appended, not merged, so a period present in both parts gives two groups.
    std::optional<ZVPhotoTimeGroupModelList> groups;
    for (const ZVPhotoAlbumViewModelPtr &part : {m_pmodelCamera, m_pmodelSdcardCamera}) {
        if (!part)
            continue;
        items << part->itemlist();
        if (part->grouplist()) {
            if (!groups)
                groups = ZVPhotoTimeGroupModelList();
            *groups << *part->grouplist();
        }
    }
    // Kept in this order (internal storage first) until the next sort.
    total->setItems(items);
    total->setGrouplist(groups);
    m_pmodelTotalCamera = total;
}

// ---------------------------------------------------------------- tabs

ZVViewModelPtr ZVVideoViewController::root()
{
    // Created on first use and then kept. While the result is null, the next call tries again.
    if (!m_phoneVideoRoot) {
        ZVDeviceClient *phone = client();
        m_phoneVideoRoot = ZVViewModel::initWithZVFileWithClient(phone ? phone->videoDir() : nullptr, phone);
    }
    return m_phoneVideoRoot;
}

ZVViewModelPtr ZVVideoViewController::currentDirectory() const
{
    // root() stores what it creates in a member and so can't be const; the cast lets this const
    // getter share it.
    return const_cast<ZVVideoViewController *>(this)->root();
}

// Makes a new object without a client at each call, so the root must be recognised by its path "/"
// and not by comparing pointers.
ZVViewModelPtr ZVVideoViewController::rootItem() const
{
    auto folder = std::make_shared<ZVDirectoryFile>();
    folder->setName(QStringLiteral("/allvideos"));
    folder->setPath(QStringLiteral("/"));
    return ZVViewModel::initWithZVFileWithClient(folder, nullptr);
}

// Forgetting the last tab makes folderAction run in full for the selected one. Its target then
// normally equals m_currentModel, and that is the case in which folderAction fetches from the
// phone.
void ZVVideoViewController::reloadCurrentViewData()
{
    m_lastFolderSelection = -1;
    folderAction(m_folderButton);
}

// Switches the page to the selected tab's model. Choosing the tab that is already current does
// nothing, which also keeps repeated calls during a drag over the tabs cheap.
void ZVVideoViewController::folderAction(QObject *sender)
{
    (void)sender;
    const qint64 tag = m_folderButton->selectedTag();
    if (m_lastFolderSelection == tag)
        return;
    m_lastFolderSelection = tag;
    // Saved while m_currentModel and the grid still belong to the tab being left. The matching
    // restore comes at the very end, when the new content has been laid out.
    saveScrollViewOffset();
    bool reloadAsked = false;
    CurrentModel target;
    switch (tag) {
    case FolderAll:
        target = m_pmodelAll;
        break;
    case FolderCamera:
        target = m_pmodelTotalCamera;
        break;
    case FolderOther:
        // An album left open in m_pmodelAlbum takes precedence over the list, so coming back to
        // this tab shows that album again.
        if (m_pmodelAlbum)
            target = m_pmodelAlbum;
        else
            target = m_pmodelOthers;
        break;
    default:
        break;
    }
    if (!std::holds_alternative<std::monostate>(target)) {
        // The comparison is by pointer. Equal means the tab is being refreshed, not changed, so
        // new data is requested; otherwise the model already in memory is shown.
        if (target == m_currentModel) {
            reloadAsked = true;
            reloadDataFromDevice();
        } else {
            m_currentModel = target;
        }
        // Sorting applies to the videos of an album model, so the control has no use above the
        // album list.
        m_sortButton->setHidden(isShowingAlbumList());
    }
    if (m_gridView && m_gridView->window())
        m_gridView->setFocus();
    layoutPathView();
    updateStatusLabel();
    // After a reload request, sorting and redrawing are left to applyLibraryResult, which does
    // both when the answer arrives.
    if (!reloadAsked)
        sortBurronDropdownItemAction(nullptr);
    layoutSubView();
    restoreScrollViewOffset();
}

// ---------------------------------------------------------------- sorting

void ZVVideoViewController::sortButtonAction(QObject *sender)
{
    (void)sender;
    sortBurronDropdownItemAction(nullptr);
    layoutSortButton();
}

void ZVVideoViewController::sortBurronDropdownItemAction(QObject *sender)
{
    (void)sender;
    // Anything but segment 1, including no selection, means sorting by date added.
    m_currentSortTag = m_sortButton->selectedSegment() == 1 ? SortByDuration : SortByAddedDate;
    sortAndReloadGrid();
    if (QWidget *root = view(); root && root->window() && root->window()->isVisible())
        root->window()->activateWindow();
}

// Sorts the model itself, in place. Null is accepted, so callers can pass currentAlbumModel()
// directly even while the album list is showing.
void ZVVideoViewController::sortModel(const ZVPhotoAlbumViewModelPtr &model) const
{
    if (!model)
        return;
    if (m_currentSortTag == SortByDuration)
        model->sortByDuration();
    else
        model->sortByAddedDate();
}

void ZVVideoViewController::sortAndReloadGrid()
{
    sortModel(currentAlbumModel());
    reloadGrid();
}

// ---------------------------------------------------------------- albums

ZVPhotoAlbumViewModelPtr ZVVideoViewController::currentAlbumModel() const
{
    // Null is returned both for the album list and when no model is set. Use isShowingAlbumList to
    // tell these cases apart.
    if (const auto *album = std::get_if<ZVPhotoAlbumViewModelPtr>(&m_currentModel))
        return *album;
    return {};
}

bool ZVVideoViewController::isShowingAlbumList() const
{
    // The second test rules out a variant that holds the list type but a null pointer, as happens
    // before resetModels has run.
    return std::holds_alternative<ZVPhotoAlbumsViewModelPtr>(m_currentModel) &&
           std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
}

// Shows one album and hides the tabs, but leaves the history alone; pushing an entry is up to the
// caller, as doubleClickItem does. A model that isn't an album is ignored.
void ZVVideoViewController::openAlbum(const ZVViewModelPtr &model)
{
    const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(model);
    if (!album)
        return;
    if (NSStringPath::isSamePath(album->path(), QStringLiteral("/")) || album->path().isEmpty()) {
        // The root is no album: the list is shown instead of a grid without
        // a model.
        backToAllAlbums();
        return;
    }
    saveScrollViewOffset();
    m_pmodelAlbum = album;
    m_currentModel = album;
    m_sortButton->setHidden(false);
    sortModel(album);
    updateStatusLabel();
    reloadGrid();
    const QString name = album->displayname();
    // The path bar gets the album's display name under "/", not its real path on the phone, so the
    // shown path can't be used to find the album.
    pathView()->setPathWithIcon(QStringLiteral("/") + name,
                                album->inSDCard()
                                    ? QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("sdcardIcon")))
                                    : QPixmap());
    m_folderButton->setHidden(true);
    setToolbarTitleString(name);
    layoutSubView();
}

void ZVVideoViewController::doubleClickItem(const ZVViewModelPtr &model)
{
    if (std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(model)) {
        openAlbum(model);
        // openAlbum may have gone to the list instead, and then backToAllAlbums has already reset
        // the history. The entry is pushed just when the album is really showing, taking the depth
        // from 1 to 2.
        if (currentAlbumModel() == model) {
            m_pathHistoryStack.push(QVariant::fromValue(model));
            updateBackButton();
        }
        return;
    }
    if (model) {
        downloadAndOpenItem(model);
        return;
    }
    ZVLogger::debug(QStringLiteral("doubleClickItem=%1 className=none").arg(QStringLiteral("null")));
}

void ZVVideoViewController::updateBackButton()
{
    ZVButton *back = backButton();
    if (!back)
        return;
    // The root alone, a depth of 1, leaves nothing to go back to, so the button is disabled and
    // hidden together.
    back->setEnabled(m_pathHistoryStack.count() > 1);
    back->setHidden(!back->isEnabled());
    layoutBackButton();
}

// Also called by deviceLibraryCallback when the open album runs empty. With a history of the root
// and one album, the pop leaves one entry, the target stays the list, and backToAllAlbums restores
// the page.
void ZVVideoViewController::backButtonAction(QObject *sender)
{
    (void)sender;
    const QVariant popped = m_pathHistoryStack.pop();
    const auto poppedAlbum = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(popped.value<ZVViewModelPtr>());
    CurrentModel target = m_pmodelOthers;
    if (m_pathHistoryStack.count() >= 2 && poppedAlbum)
        target = poppedAlbum;
    m_currentModel = target;
    updateBackButton();
    if (isShowingAlbumList() || !currentAlbumModel())
        backToAllAlbums();
    else
        openAlbum(currentAlbumModel());
}

// The one place that returns the whole page to the album list: model, title, path, tabs, sort
// control and history. Resetting m_pmodelAlbum matters because folderAction would otherwise reopen
// the album.
void ZVVideoViewController::backToAllAlbums()
{
    m_currentModel = m_pmodelOthers;
    m_pmodelAlbum.reset();
    m_sortButton->setHidden(true);
    pathView()->setPath(QStringLiteral("/"));
    // Cleared and seeded with the root, so the depth is 1 whatever it was before, and
    // updateBackButton then hides the button.
    m_pathHistoryStack.clear();
    m_pathHistoryStack.push(QVariant::fromValue(rootItem()));
    updateBackButton();
    reloadGrid();
    updateStatusLabel();
    restoreScrollViewOffset();
    m_folderButton->setHidden(false);
    setToolbarTitleString(QString());
    layoutSubView();
}

void ZVVideoViewController::clickAlbumsItem(QObject *sender)
{
    (void)sender;
    if (isShowingAlbumList())
        return;
    // Copied first, since backToAllAlbums resets m_pmodelAlbum. The copy is needed to select the
    // tile of the album just left.
    const ZVPhotoAlbumViewModelPtr album = m_pmodelAlbum;
    backToAllAlbums();
    if (!album || !m_pmodelOthers)
        return;
    const qint64 index = m_pmodelOthers->indexForItem(album);
    if (index >= 0 && m_gridView)
        m_gridView->selectItemWithIndexSet(IBSectionIndexSet(0, index));
}

void ZVVideoViewController::pathbarAction(QObject *sender)
{
    auto *bar = qobject_cast<ZVPathView *>(sender);
    if (!bar)
        bar = pathView();
    // Clicks on the root component lead back to the list; other components, such as the open
    // album's own name, do nothing. A sender that isn't a path view falls back to the page's path
    // bar.
    const ZVPathViewComponentCell *cell = bar ? bar->clickedPathComponentCell() : nullptr;
    if (!cell || cell->isTemporaryDisplay())
        return;
    if (cell->path() == QLatin1String("/") && !isShowingAlbumList())
        backToAllAlbums();
}

void ZVVideoViewController::pathbarClicked(ZVPathViewComponentCell *cell)
{
    // Just logs the click; going back to the list is done in pathbarAction.
    const ZVViewModelPtr dir = currentDirectory();
    ZVLogger::debug(QStringLiteral("pathbarClicked current=%1 clicked=%2")
                        .arg(dir ? dir->path() : QString(), cell ? cell->path() : QString()));
}

namespace {

// A video album over a well-known folder of the phone, with album id -1 and
// the folder's last path component as name: an import target.
ZVViewModelPtr videoAlbumOverFolder(ZVDeviceClient *phone, const ZVDirectoryFilePtr &folder)
{
    auto album = std::make_shared<ZVVideoAlbum>();
    album->setPath(folder ? folder->path() : QString());
    album->setAlbumId(-1);
    // The name is read back from the album's path, so setPath has to come first. Without a folder,
    // the path is empty.
    album->setName(NSStringZVPath::lastPathComponent(album->path()));
    return ZVViewModel::initWithZVFileWithClient(album, phone);
}

} // namespace

ZVViewModelPtr ZVVideoViewController::fromMacDirectory() const
{
    ZVDeviceClient *phone = const_cast<ZVVideoViewController *>(this)->client();
    return videoAlbumOverFolder(phone, phone ? phone->fromMacDir() : nullptr);
}

ZVViewModelPtr ZVVideoViewController::cameraRollDirectory() const
{
    ZVDeviceClient *phone = const_cast<ZVVideoViewController *>(this)->client();
    return videoAlbumOverFolder(phone, phone ? phone->cameraDir() : nullptr);
}

namespace {

// Finds an album by folder name, not by path, and the first match wins. If there is none, a new
// album over the directory's file joins the list, where it stays until applyLibraryResult replaces
// the items. If no album can be made, the directory itself is returned, so a non-null directory
// never gives null.
ZVViewModelPtr albumOrCreate(const ZVPhotoAlbumsViewModelPtr &list, const ZVViewModelPtr &directory)
{
    if (!list || !directory)
        return directory;
    for (const ZVPhotoAlbumViewModelPtr &album : *list) {
        const ZVFilePtr file = album ? album->zvfile() : nullptr;
        if (file && file->name() == directory->rawfilename())
            return album;
    }
    ZVPhotoAlbumViewModelPtr made =
        ZVPhotoAlbumViewModel::initWithZVFileWithClient(directory->zvfile(), directory->client());
    if (made)
        list->addAlbum(made);
    return made ? ZVViewModelPtr(made) : directory;
}

} // namespace

// Can change m_pmodelOthers by adding an album, so the grid may need a reload afterwards; none is
// done here.
ZVViewModelPtr ZVVideoViewController::fromMacAlbumOrCreateOne()
{
    return albumOrCreate(m_pmodelOthers, fromMacDirectory());
}

ZVViewModelPtr ZVVideoViewController::cameraAlbumOrCreateOne()
{
    return albumOrCreate(m_pmodelOthers, cameraRollDirectory());
}

// Compares paths because a reload replaces the album objects, so pointers taken before it no
// longer match.
void ZVVideoViewController::selectLastSelectedAlbumAfterReloadData(const ZVPhotoAlbumViewModelList &albums)
{
    if (albums.isEmpty() || m_folderButton->selectedTag() != FolderOther || !m_pmodelOthers || !m_gridView)
        return;
    QList<IBSectionIndexSet> pairs;
    qint64 index = 0;
    for (const ZVPhotoAlbumViewModelPtr &listed : *m_pmodelOthers) {
        for (const ZVPhotoAlbumViewModelPtr &album : albums)
            if (listed && album && NSStringPath::isSamePath(listed->path(), album->path())) {
                pairs << IBSectionIndexSet(0, index);
                // Each listed album is selected once, even if the given list names its path twice.
                // The index also counts null entries, so it stays equal to the position in the
                // list.
                break;
            }
        ++index;
    }
    m_gridView->selectItemWithIndexSets(pairs);
}

// ---------------------------------------------------------------- live changes

void ZVVideoViewController::deviceLibraryCallback(const QVariantMap &changes)
{
    // Before the first resetModels there is nothing to update, so the change is dropped.
    if (!m_pmodelAll)
        return;
    const ZVFileList added = fileListOf(changes.value(QStringLiteral("added")));
    const ZVFileList deleted = fileListOf(changes.value(QStringLiteral("deleted")));
    m_pmodelAll->addedZVFilesDeletedZVFiles(added, deleted);
    m_pmodelCamera->addedZVFilesDeletedZVFiles(added, deleted);
    m_pmodelSdcardCamera->addedZVFilesDeletedZVFiles(added, deleted);
    m_pmodelOthers->addedZVFilesDeletedZVFiles(added, deleted);
    // The parts were changed in place, but the combined model is a separate copy of their lists
    // and must be rebuilt. As that yields a new object, m_currentModel has to be set again if the
    // camera tab is showing.
    addSdcardCameraVideoToCamera();
    if (m_lastFolderSelection == FolderCamera)
        m_currentModel = m_pmodelTotalCamera;
    // The reload sits between save and restore so that a change on the phone doesn't move the
    // user's view.
    saveScrollViewOffset();
    reloadGrid();
    restoreScrollViewOffset();
    updateStatusLabel();
    if (ZVPageHost *host = mainWindowController())
        host->reloadBadgeForUrlAnimationUseCacheReloadParent(sidebarUrl(), false, false, false);

    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    if (!added.isEmpty() && album && m_gridView) {
        QList<IBSectionIndexSet> pairs;
        for (const ZVFilePtr &file : added) {
            // This model serves only to ask the shown album where the video is. Videos that went
            // to another album give nullopt and are skipped.
            const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(file, client());
            if (const std::optional<IBSectionIndexSet> pair = album->indexSetForItem(model))
                pairs << *pair;
        }
        if (!pairs.isEmpty())
            m_gridView->selectItemWithIndexSets(pairs);
    }
    // Leaves an open album once a deletion has emptied it, just as the back button would. An album
    // that is empty without a deletion stays open, because the deleted list is tested first.
    if (!deleted.isEmpty() && m_folderButton->selectedTag() == FolderOther && album && album == m_pmodelAlbum &&
        album->totalItemNumber() == 0)
        backButtonAction(backButton());
}
