/*
 * Builds the photo page around a data provider, binds it to a device and keeps its bar buttons,
 * overlays and notifications in step. The constructor resets the state, creates the controls the
 * config asks for, then the grid and its overlays, and starts listening. setDeviceDone later gives
 * the page its phone or computer library, makes the album model and triggers the first load;
 * cleanUp undoes the phone binding. Notifications reach the page through tables that pair a name
 * with an invokable member, looked up at run time. Whether the provider is the phone's or the
 * computer's decides which tables apply and whether a sync cover exists.
 */
#include "photos/browser/ZVPhotoViewController.h"

#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/browser/ZVPhotoEmptyView.h"
#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/syncsettings/ZVPhotoStatusView.h"
#include "photos/syncsettings/ZVPhotoSyncCoverView.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "photos/syncsettings/ZVPhotoSyncStopAction.h"
#include "shell/AppDelegate.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "window/TDMasterWindowController.h"

#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPathView.h"
#include "Views/ZVTargetAction.h"
#include "Views/ZVTextField.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QHelpEvent>
#include <QMetaMethod>
#include <QToolTip>
#include <QWidget>

namespace {

// The computer and phone devices with file type 1 identify the photo sync. The start type, the
// first-sync test and the running test all ask with this item, so they speak of the same sync.
ZVSyncItemPtr photoSyncItem()
{
    return ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                      ZVSyncPhoneDevice::sharedInstance(), 1);
}

int photoStartType()
{
    return ZVSynchManager::sharedManager()->getStartTypeWithItem(photoSyncItem());
}

// A notification the page hears and the page member that answers it. The
// answers belong to the page's sync and transfer work; a page without the
// member ignores the notification.
struct Observed
{
    const char *name;
    const char *member;
};

// The member names are plain strings resolved in deliver, so the compiler does not check them.
// Renaming a page member without changing its entry silently ends the reaction to that
// notification.
constexpr Observed kEveryPage[] = {
    {"ZVSyncSyncInProcessNotification", "processRateUpdate"},
    {"ZVSyncSyncStartNotification", "detectingSyncStart"},
    {"ZVFileSyncRealTimeChangedNotification", "detectingRealTimeChanged"},
    {"ZVDeviceWillLeftNotification", "detectingDeviceWillLeft"},
    {"ZVSyncDidCheckFreeDiskCapacity", "detectingSyncCheckFreeDiskCapacity"},
    {"ZVEditFileTitleNotification", "editFileTitleNotification"},
};
// Added for a page on the phone's provider. Drags cross over: this page answers a drag of local
// photos, the computer page one of phone photos, both through syncMenuAction.
constexpr Observed kPhonePage[] = {
    {"ZVPhotoImportFromLocalPhoto", "handleImportFromLocalPhoto"},
    {"LocalPhotoDrag", "syncMenuAction"},
    {"ZVSyncSyncCompleteNotification", "detectingSyncEnd"},
    {"NeedDelayExecSyncAction", "delayExecSyncAction"},
};
// Added for a page on the computer's provider. detectingSyncEnd is listed here and in the phone
// table, not in the common one, so a page with neither provider does not hear the end of a sync.
constexpr Observed kComputerPage[] = {
    {"ZVSyncStartTypeChangedNotification", "handleStartTypeChange"},
    {"ZVSyncDeviceFileChangedNotification", "detectingSyncDeviceFileChanged"},
    {"ZVPhotoImportFromRemotePhoto", "handleImportFromRemotePhoto"},
    {"ZVPhotoResumeFromGarbage", "handleResumeFromGarbage"},
    {"ZVSyncGarbageChangedNotification", "handleGarbageChanged"},
    {"ZVPhotoDeleteForGarbage", "handleDeleteForGarbage"},
    {"ZVSyncSyncCompleteNotification", "detectingSyncEnd"},
    {"PhonePhotoDrag", "syncMenuAction"},
};

// Calls the page's invokable member of that name: with the notification's
// sender when it takes a QObject*, else without arguments.
void deliver(QObject *page, const char *member, const platform::Notification &note)
{
    // The dynamic meta object is used, so members declared in a subclass of the page are found as
    // well. They must be slots or marked invokable, otherwise the meta object does not list them.
    const QMetaObject *meta = page->metaObject();
    const QByteArray name(member);
    // Inherited methods have the lower indexes and are met first. The first overload with a
    // supported signature is called and ends the search; one with other parameters is passed over
    // and the search goes on.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name)
            continue;
        if (method.parameterCount() == 0) {
            // The direct connection runs the member before deliver returns, on the calling thread.
            method.invoke(page, Qt::DirectConnection);
            return;
        }
        // A member taking a QVariantMap receives the notification's user info instead of its
        // sender.
        if (method.parameterCount() == 1 && method.parameterType(0) == QMetaType::QVariantMap) {
            method.invoke(page, Qt::DirectConnection, Q_ARG(QVariantMap, note.userInfo));
            return;
        }
        if (method.parameterCount() == 1 && method.parameterMetaType(0).flags().testFlag(QMetaType::PointerToQObject)) {
            method.invoke(page, Qt::DirectConnection, Q_ARG(QObject *, note.object.data()));
            return;
        }
    }
}

} // namespace

// ---------------------------------------------------------------- class side

bool ZVPhotoViewController::isEnableAutoSync()
{
    // Start type 1 counts as automatic and 0 as manual. Any other value answers false both here
    // and in isNeedRemindEnableAutoSync.
    return photoStartType() == 1;
}

bool ZVPhotoViewController::isNeedRemindEnableAutoSync()
{
    // Still to be offered: never synced (nor answered "Later") and manual.
    return ZVSynchManager::sharedManager()->isFirstSyncWithItem(photoSyncItem()) && photoStartType() == 0;
}

QString ZVPhotoViewController::sidebarTitle()
{
    return platform::L(QStringLiteral("SidebarPicture"));
}

// Uses the same key as the title but leaves it untranslated, so the page's address stays the same
// in every language.
QString ZVPhotoViewController::sidebarURL()
{
    return QStringLiteral("SidebarPicture");
}

QPixmap ZVPhotoViewController::sidebarIcon()
{
    return QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_边栏导航_图片icon")));
}

// Creates the computer page, whichever class it is called through. The delegate is set after
// construction, so code run by the constructors cannot rely on it.
ZVPhotoViewController *ZVPhotoViewController::initWithDelegate(QObject *delegate)
{
    auto *page = new ZVPhotoLocalViewController();
    page->m_delegate = delegate;
    return page;
}

// ---------------------------------------------------------------- construction

ZVPhotoViewController::ZVPhotoViewController(ZVPhotoDataProvider *provider, std::shared_ptr<ZVPhotoConfig> config,
                                             QObject *parent)
    : ZVRightViewController(parent), m_dataProvider(provider), m_config(std::move(config))
{
    // From here on m_config is never null, which is why the methods below read it without a test.
    if (!m_config)
        m_config = std::make_shared<ZVPhotoConfig>();
    if (m_dataProvider) {
        // The page becomes the provider's QObject parent, so the provider is deleted with the page
        // and must not be shared with another page or deleted while the page still uses it.
        m_dataProvider->setParent(this);
        m_dataProvider->setDelegate(this);
    }
    if (m_viewsBuilt)
        return;

    // Has to come first: it resets the path history that createBackButton reads and creates the
    // layout managers and the camera folder object.
    basicSetup();
    createTimeButton();
    createSyncConfigButton();
    createBackButton();
    createFolderButton();
    createClearButton();
    createAddAlbumButton();

    deleteButton()->setHidden(!m_config->isNavBarDelItemVisable());
    deleteButton()->setDisableAction("disableDeleteAction");

    // The title sits in the bar directly below the delete button.
    toolbarTitle()->setParent(navbarView());
    // Qt can restack a widget only among its siblings, so the title must be given its new parent
    // before this call.
    toolbarTitle()->stackUnder(deleteButton());

    ZVPathView *path = pathView();
    path->setBasePathName(platform::L(QStringLiteral("AllPhotoAlbums")));
    path->setBasePath(QStringLiteral("/"));
    path->setPath(QStringLiteral("/"));
    path->setHidden(true);

    createGridView();
    createStatusView();
    createEmptyView();

    layoutSubView();
    // basicSetup stored the default level through the base class, when there was no grid yet.
    // Setting the same level again lets it take effect on the grid that now exists.
    setZoomLevel(zoomLevel());

    addNotification();
    m_gridView->reloadData();

    createSyncCover();
    m_viewsBuilt = true;
}

ZVPhotoViewController::~ZVPhotoViewController()
{
    // The observers hold a bare pointer to this page, so they have to go before its members do; a
    // later notification would otherwise call into a destroyed object.
    removeNotification();
    // The grid asks its data source while it goes; it must not ask this page.
    if (m_gridView) {
        m_gridView->setDataSource(nullptr);
        m_gridView->setDelegate(nullptr);
    }
    // In this destructor the subclass part is already gone, so the log shows this class's name for
    // a subclass page as well.
    ZVLogger::debug(QStringLiteral("photo page released [%1]").arg(QLatin1String(metaObject()->className())));
}

void ZVPhotoViewController::basicSetup()
{
    // Minus one stands for no choice made yet. setDeviceDone returns the folder selection to it
    // before it runs folderAction.
    m_lastTimegroupSelection = -1;
    m_lastFolderSelection = -1;
    m_lastImportedFiles.clear();
    m_pmodelAlbums.reset();
    m_pmodelOpenedAlbum.reset();
    m_observedVisibleView.clear();
    // Created once here and only given a path later, so setDeviceDone can set the path without a
    // null test.
    m_cameraRoot = std::make_shared<ZVDirectoryFile>();
    m_scrollViewOffsetCache.clear();
    ZVRightViewController::setZoomLevel(DefaultZoomLevel);
    m_sectionLayoutManager = std::make_unique<IBSectionViewLayoutManager>();
    m_albumsectionLayoutManager = std::make_unique<IBSectionViewLayoutManager>();
    m_pathHistoryStack.clear();
    m_currentNewAlbumName.clear();
    m_editingItemView = nullptr;
}

void ZVPhotoViewController::createTimeButton()
{
    // Without the config's consent the control is not created at all and m_timeButton stays null.
    // The methods that use it test for that, and timeSegment then answers 0, the ungrouped view.
    if (!m_config->isNavBarTimePopupItemVisable())
        return;
    auto *control = new ZVSegButton(navbarView());
    control->setSegmentStyle(4);
    control->setSegmentCount(3);
    control->setControlSize(0);
    control->setTrackingMode(0);
    control->setTarget(this);
    control->setAction("timeButtonAction");
    const struct
    {
        const char *normal;
        const char *selected;
        const char *label;
    } segments[] = {
        {"Tandemo_相册_导航栏视图选择器_默认视图icon_normal", "Tandemo_相册_导航栏视图选择器_默认视图icon_selected",
         "PhotoTabTimeNone"},
        {"Tandemo_相册_导航栏视图选择器_周视图icon_normal", "Tandemo_相册_导航栏视图选择器_周视图icon_selected",
         "PhotoTabTimeWeek"},
        {"Tandemo_相册_导航栏视图选择器_月视图icon_normal", "Tandemo_相册_导航栏视图选择器_月视图icon_selected",
         "PhotoTabTimeMonth"},
    };
    // Segment index and tag are the same number: 0 for no grouping, 1 for weeks, 2 for months. The
    // tool-tip tags below follow the same order, so a change of order must be made in both places.
    for (int i = 0; i < 3; ++i) {
        control->setImageForSegment(NSImageFinderImage::imageNamed(QString::fromUtf8(segments[i].normal)), i);
        control->setSelectedImageForSegment(NSImageFinderImage::imageNamed(QString::fromUtf8(segments[i].selected)), i);
        control->setLabelForSegmentWithTag(platform::L(QString::fromUtf8(segments[i].label)), i, i);
        control->setWidthForSegment(38, i);
        control->setImageScalingForSegment(0, i);
    }
    control->setSelectedSegment(0);
    control->sizeToFit();
    // sizeToFit settles the width; the height is then forced to 25, whatever the style suggests.
    control->resize(control->width(), 25);
    m_timeButton = control;
    // Three tool-tip areas, a third of the control each.
    m_normalToolTipTag = 0;
    m_weekToolTipTag = 1;
    m_monthToolTipTag = 2;
    // The tool-tip areas exist only as numbers; eventFilter turns the pointer position into one of
    // them.
    control->installEventFilter(this);
}

bool ZVPhotoViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The time control's tool tip names the grouping under the pointer.
    if (watched == m_timeButton && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // At least 1, so a control narrower than three pixels does not cause a division by zero.
        const int third = qMax(1, m_timeButton->width() / 3);
        // With a width of 114 a third is 38, so x = 80 gives 80 / 38 = 2, the month segment. At x
        // = 114 the division gives 3, which the bound brings back to 2.
        const qint64 tag = qBound(0, help->pos().x() / third, 2);
        const QString tip = viewStringForToolTipPointUserData(m_timeButton, tag, help->pos(), nullptr);
        QToolTip::showText(help->globalPos(), tip, m_timeButton);
        // The event ends here, so the control does not go on to show a tool tip of its own.
        return true;
    }
    return ZVRightViewController::eventFilter(watched, event);
}

void ZVPhotoViewController::createSyncConfigButton()
{
    auto *button = new ZVButton(navbarView());
    button->setGeometry(5, int(navbarView()->bottomButtonY()), 80, 27);
    button->setTitle(platform::L(QStringLiteral("ConfigPhotoSync")));
    button->setFullImageButton(true);
    button->setImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_同步设置icon_norml")));
    button->setAlternateImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_同步设置icon_pressed")));
    button->setImagePosition(1);
    button->setTarget(this);
    button->setAction("syncConfigAction");
    button->sizeToFit();
    // Unlike the time and folder controls, this button is created even when the config does not
    // want it, and is merely hidden. updateSyncConfigButtonWithHidden and emptyViewButtonAction
    // can therefore use it without a null test.
    button->setHidden(!m_config->isNavBarSyncItemVisable());
    m_syncConfigButton = button;
}

void ZVPhotoViewController::createBackButton()
{
    ZVButton *button = createBackButtonWithTargetAndAction(this, "backButtonAction");
    button->setParent(navbarView());
    setBackButton(button);
    // The path history is still empty at this point, so the button starts disabled and hidden.
    updateBackButton();
}

void ZVPhotoViewController::createFolderButton()
{
    if (!m_config->isNavBarFolderItemVisable())
        return;
    auto *control = new ZVSegButton(navbarView());
    control->resize(180, 25);
    control->setSegmentStyle(4);
    control->setControlSize(0);
    control->setTrackingMode(0);
    control->setTarget(this);
    control->setAction("folderAction");
    control->setAcceptDrops(true);
    control->setSegmentCount(3);
    // The tag, not the position, tells which tab a segment is. updateFolderButtonSegment may move
    // the album tab to another position while its tag stays FolderAlbum.
    control->setLabelForSegmentWithTag(platform::L(QStringLiteral("PhotoTabAll")), 0, FolderAll);
    control->setLabelForSegmentWithTag(platform::L(QStringLiteral("PhotoTabCamera")), 1, FolderCamera);
    control->setLabelForSegmentWithTag(platform::L(QStringLiteral("PhotoTabAlbum")), 2, FolderAlbum);
    // The camera tab is only the starting choice; applyConfig selects again once the config's tabs
    // are known.
    control->setSelectedSegment(1);
    control->show();
    m_folderButton = control;
}

void ZVPhotoViewController::createClearButton()
{
    auto *button = new ZVButton(navbarView());
    button->setTitle(platform::L(QStringLiteral("Clear")));
    button->setFullImageButton(true);
    button->setImagePosition(1);
    button->setImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_相册回收站_清除icon_normal")));
    button->setAlternateImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_相册回收站_清除icon_pressed")));
    button->setTarget(this);
    button->setAction("clearAllAction");
    button->resize(40, 27);
    button->setHidden(!m_config->isNavBarClearItemVisable());
    m_clearButton = button;
    layoutClearButton();
}

void ZVPhotoViewController::createAddAlbumButton()
{
    auto *button = new ZVButton(navbarView());
    button->resize(74, 25);
    button->setTitle(platform::L(QStringLiteral("Add album")));
    // Return triggers the button, so a new album can be added from the keyboard.
    button->setShortcut(QKeySequence(Qt::Key_Return));
    button->setTarget(this);
    button->setAction("addAlbumAction");
    button->setDisableAction("addAlbumAction");
    button->sizeToFit();
    button->setHidden(!m_config->isNavBarAddAlbumItemVisable());
    m_addAlbumButton = button;
}

void ZVPhotoViewController::createGridView()
{
    auto *grid = new IBCollectionView();
    grid->setObjectName(QStringLiteral("ZVPhotoViewGrid"));
    grid->setDelegate(this);
    grid->setDataSource(this);
    grid->setSelectionMode(2);
    grid->setDistinctSingleDoubleClick(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->registerClassForViewReuseIdentifier<IBCollectionSectionView>(QStringLiteral("__secitonview__"));
    grid->registerClassForViewReuseIdentifier<IBCollectionItemView>(QStringLiteral("__itemview__"));
    // The grid registers for URL lists only, the form in which dragged files arrive.
    grid->registerForDraggedTypes({QStringLiteral("text/uri-list")});
    m_gridView = grid;
    // The grid was created without a parent; this call places it in the page. The last argument
    // keeps the path bar out of view.
    addContentViewShowPathView(grid, false);
}

void ZVPhotoViewController::createStatusView()
{
    auto *strip = new ZVPhotoStatusView(view());
    strip->resize(view()->width(), StatusViewHeight);
    // The strip belongs to the view and keeps this action for its own lifetime, so the action
    // holds a guarded pointer and does nothing once the page has gone. The empty view and the sync
    // cover do the same.
    QPointer<ZVPhotoViewController> self(this);
    strip->setStopSyncAction([self] {
        if (self)
            self->stopSyncAction(nullptr);
    });
    // The page drives the strip from the engine's notifications (only the
    // computer page shows a run there).
    strip->show();
    m_statusView = strip;
}

void ZVPhotoViewController::createEmptyView()
{
    auto *empty = new ZVPhotoEmptyView(view());
    // Without its own background the empty view would let the grid show through; with the white
    // fill it hides the grid.
    empty->setAutoFillBackground(true);
    QPalette palette = empty->palette();
    palette.setColor(QPalette::Window, Qt::white);
    empty->setPalette(palette);
    empty->setHidden(true);
    // Style 3 is the one whose button leads to the connect-phone page, see emptyViewButtonAction.
    empty->setStyle(3);
    QPointer<ZVPhotoViewController> self(this);
    empty->setButtonAction([self](ZVPhotoEmptyView *sender) {
        if (self)
            self->emptyViewButtonAction(sender);
    });
    m_emptyView = empty;
}

void ZVPhotoViewController::createSyncCover()
{
    // On any other page m_syncCover stays null, which layoutOverlays allows for.
    if (!isPhoneDataProvider())
        return;
    auto *cover = new ZVPhotoSyncCoverView(view());
    cover->setProgress(0);
    cover->setHidden(true);
    QPointer<ZVPhotoViewController> self(this);
    cover->setStopSyncAction([self] {
        if (self)
            self->stopSyncAction(nullptr);
    });
    // Driven by the page's sync notifications.
    m_syncCover = cover;
    // The cover is created after the constructor's general layout has run, so it needs its own
    // pass to get a size and its place on top.
    layoutOverlays();
}

// Places the overlays and fixes their stacking. Each raise puts a view above all earlier ones, so
// the order from bottom to top is status strip, empty view, sync cover; swapping the blocks would
// let the strip show over the cover.
void ZVPhotoViewController::layoutOverlays()
{
    QWidget *root = view();
    const QRect all(0, 0, root->width(), root->height());
    if (m_statusView) {
        // The strip sits at the bottom edge: with a strip height of 30, a view 600 high puts it at
        // y = 570.
        m_statusView->setGeometry(0, root->height() - StatusViewHeight, root->width(), StatusViewHeight);
        m_statusView->raise();
    }
    if (m_emptyView) {
        m_emptyView->setGeometry(all);
        m_emptyView->raise();
    }
    if (m_syncCover) {
        m_syncCover->setGeometry(all);
        m_syncCover->raise();
    }
}

void ZVPhotoViewController::stopSyncAction(QObject *sender)
{
    (void)sender;
    ZVPhotoSyncStopAction::confirmAndStop();
}

void ZVPhotoViewController::syncConfigAction(QObject *sender)
{
    (void)sender;
    // The page's own window is preferred. If its host is not a master window, the current phone's
    // window is used instead. The settings open only when that window's parent is the AppDelegate;
    // otherwise nothing happens.
    auto *window = dynamic_cast<TDMasterWindowController *>(mainWindowController());
    if (!window)
        window = ZVPhotoSyncCurrentPhone::mainWindowController();
    if (auto *delegate = window ? qobject_cast<AppDelegate *>(window->parent()) : nullptr)
        delegate->preferenceActionSelectedIdentifier(platform::L(QStringLiteral("PreferenceSyncOption")));
}

// ---------------------------------------------------------------- folder tabs and buttons

void ZVPhotoViewController::applyConfig()
{
    updateFolderButtonSegment();
}

// Rebuilds the tabs from the config's bit flags. The first tab is fixed, the camera and album tabs
// are optional and close up without a gap. With both flags the count is 3, camera at 1 and album
// at 2; with the album flag alone the count is 2 and the album moves to 1.
void ZVPhotoViewController::updateFolderButtonSegment()
{
    if (!m_folderButton)
        return;
    const qint64 type = m_config->folderType();
    const bool camera = type & ZVPhotoConfig::FolderTabCamera;
    const bool album = type & ZVPhotoConfig::FolderTabAlbum;
    m_folderButton->setSegmentCount(1 + (camera ? 1 : 0) + (album ? 1 : 0));
    m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("PhotoTabAll")), 0, FolderAll);
    int next = 1;
    if (camera)
        m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("PhotoTabCamera")), next++, FolderCamera);
    if (album)
        m_folderButton->setLabelForSegmentWithTag(platform::L(QStringLiteral("PhotoTabAlbum")), next, FolderAlbum);
    // The camera tab is preferred when it exists; otherwise the selection falls to the first tab.
    m_folderButton->setSelectedSegment(camera ? 1 : 0);
    // The number of segments may have changed, so the control has to be placed again.
    layoutFolderButton();
}

void ZVPhotoViewController::updateFolderButtonWithHidden(bool hidden)
{
    // The config may have left this control out, so it can be null here, as can the time control
    // in the next method.
    if (m_folderButton)
        m_folderButton->setHidden(hidden);
}

void ZVPhotoViewController::updateTimePopupButtonWithHidden(bool hidden)
{
    if (m_timeButton)
        m_timeButton->setHidden(hidden);
}

void ZVPhotoViewController::updateSyncConfigButtonWithHidden(bool hidden)
{
    m_syncConfigButton->setHidden(hidden);
    m_syncConfigButton->update();
}

void ZVPhotoViewController::updateAddAlbumButtonWithHidden(bool hidden)
{
    m_addAlbumButton->setHidden(hidden);
    m_addAlbumButton->update();
}

void ZVPhotoViewController::updateClearButtonWithHidden(bool hidden)
{
    m_clearButton->setHidden(hidden);
    m_clearButton->update();
}

// Only the tag decides the text; view, point and user data are ignored. An unknown tag gives an
// empty string, for which Qt shows no tool tip.
QString ZVPhotoViewController::viewStringForToolTipPointUserData(QWidget *view, qint64 tag, const QPointF &point,
                                                                 void *userData) const
{
    (void)view, (void)point, (void)userData;
    if (tag == m_normalToolTipTag)
        return platform::L(QStringLiteral("PhotoTabTimeNone"));
    if (tag == m_weekToolTipTag)
        return platform::L(QStringLiteral("PhotoTabTimeWeek"));
    if (tag == m_monthToolTipTag)
        return platform::L(QStringLiteral("PhotoTabTimeMonth"));
    return {};
}

void ZVPhotoViewController::timeButtonAction(QObject *sender)
{
    timegroupAction(sender);
    layoutTimeButton();
}

// The view's style selects the action: 2 opens the sync settings, 3 the connect-phone page. A
// button press in any other style does nothing.
void ZVPhotoViewController::emptyViewButtonAction(ZVPhotoEmptyView *view)
{
    if (!view)
        return;
    if (view->style() == 2) {
        ZVTargetAction setUp;
        setUp.setTarget(this);
        setUp.setAction("syncConfigAction");
        // Sent with the settings button as the source, so the action runs as if that button had
        // been pressed, even while it is hidden.
        setUp.sendFrom(m_syncConfigButton);
    } else if (view->style() == 3) {
        // The connect-phone page, without announcing the selection.
        if (TDMasterWindowController *window = ZVPhotoSyncCurrentPhone::mainWindowController())
            if (ZVMasterSidebarViewController *sidebar = window->sidebarController())
                sidebar->selectURLSendNotification(ZVMasterSidebarViewController::SidebarTandemo, false);
    }
}

// ---------------------------------------------------------------- notifications

void ZVPhotoViewController::addNotification()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    const auto observe = [this, &center](const Observed &entry) {
        // The pointer is copied because the callback outlives the table entry's reference. The
        // text it points to is a string literal and stays valid for the whole run.
        const char *member = entry.member;
        // The null object means the page listens to the notification from any sender.
        center.addObserver(this, QString::fromLatin1(entry.name), nullptr,
                           [this, member](const platform::Notification &note) { deliver(this, member, note); });
    };
    for (const Observed &entry : kEveryPage)
        observe(entry);
    if (isPhoneDataProvider())
        for (const Observed &entry : kPhonePage)
            observe(entry);
    if (isLocalDataProvider())
        for (const Observed &entry : kComputerPage)
            observe(entry);
}

void ZVPhotoViewController::removeNotification()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---------------------------------------------------------------- device binding

void ZVPhotoViewController::setDeviceDone()
{
    // Binds the page to its device. On a phone page the client must be set beforehand, since
    // without one the method returns before it changes anything.
    if (auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider)) {
        // A phone page without a phone has nothing to show.
        if (!client())
            return;
        // The provider must know the phone before the album model is built on it further down.
        phone->setClient(client());
        if (ZVDeviceClient *device = client())
            if (const ZVDirectoryFilePtr camera = device->cameraDir())
                m_cameraRoot->setPath(camera->path());
    } else {
        // A page without a provider gets an empty camera path.
        m_cameraRoot->setPath(m_dataProvider ? m_dataProvider->cameraDirWithIncludedSDCard(false) : QString());
    }
    m_pmodelAlbums = ZVPhotoAlbumsViewModel::initWithProvider(m_dataProvider);
    // Listening starts again after a cleanUp of a departed phone.
    removeNotification();
    // The constructor has already registered once. Without the removal just before, the first
    // binding would leave two observers for each notification and every answer would run twice.
    addNotification();
    // Must precede folderAction, because it rebuilds the tabs and selects the one to start with.
    applyConfig();
    m_lastFolderSelection = -1;
    // The button is null when the config has no folder tabs, so folderAction has to cope with a
    // null sender.
    folderAction(m_folderButton);
    // Cleared before the load, so that the time of a reload for an earlier device does not count
    // for this one.
    m_lastreloadTime = 0;
    reloadDataFromDevice();
}

void ZVPhotoViewController::cleanUp()
{
    // The phone sync device lets go of this page's phone (not of another
    // phone bound since).
    if (client() && ZVSyncPhoneDevice::sharedInstance()->client() == client())
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
    // An album title may still be open for editing when the phone leaves. The edit is cancelled
    // first, while its tile is still known, and only then are the tile and the typed name
    // forgotten.
    if (m_editingItemView) {
        cancelAlbumTitleEdit();
        m_editingItemView = nullptr;
        m_currentNewAlbumName.clear();
    }
    // No automatic start, prompt or error alert for a phone that left.
    cancelSyncWaits();
    ZVRightViewController::cleanUp();
    // The provider lets go of the phone last, after the base class has cleaned up. The provider
    // itself stays, so setDeviceDone can bind a new phone to it.
    if (auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider))
        phone->setClient(nullptr);
}

// ---------------------------------------------------------------- small state

ZVPhotoAlbumViewModelPtr ZVPhotoViewController::currentAlbumModel() const
{
    // m_currentModel holds one model at a time. While the album list is shown the result is null,
    // so callers must test it.
    if (const auto *album = std::get_if<ZVPhotoAlbumViewModelPtr>(&m_currentModel))
        return *album;
    return {};
}

bool ZVPhotoViewController::isShowingAlbumList() const
{
    const auto *albums = std::get_if<ZVPhotoAlbumsViewModelPtr>(&m_currentModel);
    // The variant may hold the list type with a null pointer, which does not count as showing the
    // list.
    return albums && *albums;
}

bool ZVPhotoViewController::isPhotoSyncRunning() const
{
    return ZVSynchManager::sharedManager()->isSyncIngForItem(photoSyncItem());
}

qint64 ZVPhotoViewController::timeSegment() const
{
    // Without the time control the page counts as ungrouped, the same as segment 0.
    return m_timeButton ? m_timeButton->selectedSegment() : 0;
}

void ZVPhotoViewController::updateBackButton()
{
    ZVButton *button = backButton();
    if (!button)
        return;
    // The first entry of the history is the place where the page started. With one entry there is
    // nothing to return to; from the second on, the button appears.
    const bool enabled = m_pathHistoryStack.count() > 1;
    button->setEnabled(enabled);
    button->setHidden(!enabled);
}
