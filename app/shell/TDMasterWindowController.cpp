/*
 * Runs the main window: it builds the sidebar and the content area, keeps one page per sidebar
 * address, swaps pages as the selection changes and holds the client of the one open phone. A
 * selection goes to the sidebar, comes back as a notification and ends in
 * sidebarSelectionChanged(), which takes the page from the cache or makes it. Device callbacks
 * move to the main thread before they change pages or the sidebar, and first check that their
 * client is still the open one. Library notices are held back during a file transfer and delivered
 * when it ends. Guidance panel, progress sheet, photo preview and audio bar share the same window.
 */
#include "shell/TDMasterWindowController.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVSearchField/ZVSearchFieldEditor.h"
#include "Views/ZVTextField.h"
#include "cloud/ZVCloudAccountManager.h"
#include "cloud/ZVInvalidTokenWindow.h"
#include "content/ZVRightViewController.h"
#include "content/ZVTaskProgressPanel.h"
#include "intro/ZVIntroViewController.h"
#include "media/AudioPlayerHost.h"
#include "media/ZVAudioPlayerViewController.h"
#include "photos/ZVPhotoPreviewController.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/TDClassRegistry.h"
#include "shell/TDMasterAppSidebarProtocol.h"
#include "shell/TDMasterPluginController.h"
#include "shell/TDMasterSplitView.h"
#include "shell/TDMasterWindow.h"
#include "shell/TDMasterWindowControllerDelegate.h"
#include "shell/TDUsage.h"
#include "shell/TDViewControllerRegistry.h"
#include "shell/ZVMasterSidebarViewController.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QApplication>
#include <QScreen>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Row addresses. They select a sidebar row and are also the keys of the page cache, so they must
// equal the addresses the rows' models report.
const QString SidebarTandemo = QStringLiteral("SidebarTandemo");
const QString SidebarQuipnotes = QStringLiteral("SidebarQuipnotes");
const QString SidebarPhonePicture = QStringLiteral("SidebarPhonePicture");
const QString SidebarLocalPicture = QStringLiteral("SidebarLocalPicture");
const QString SidebarDevice = QStringLiteral("SidebarDevice");
const QString SidebarFile = QStringLiteral("SidebarFile");
const QString SidebarVideo = QStringLiteral("SidebarVideo");
const QString SidebarAudio = QStringLiteral("SidebarAudio");

// Keys for the library notices held during a transfer; urlForLibrary() maps each to the row it
// belongs to.
const QString PhotoKind = QStringLiteral("photo");
const QString VideoKind = QStringLiteral("video");
const QString AudioKind = QStringLiteral("audio");

QString urlForLibrary(const QString &kind)
{
    if (kind == PhotoKind)
        return SidebarPhonePicture;
    if (kind == VideoKind)
        return SidebarVideo;
    return SidebarAudio;
}

// A page's optional hook, when its class declares it as an invokable method.
bool invokeIfAnswers(QObject *object, const char *signature, QGenericArgument argument = QGenericArgument())
{
    if (!object)
        return false;
    // The signature has to be in normalized form, for example "reachabilityChanged(int)". A page
    // without the method is not an error: the answer is just false.
    const int index = object->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    // The lookup needs the whole signature but the call needs the bare name, so "layoutSubView()"
    // is cut to "layoutSubView" at the parenthesis.
    const QByteArray name = QByteArray(signature).left(QByteArray(signature).indexOf('('));
    return QMetaObject::invokeMethod(object, name.constData(), Qt::DirectConnection, argument);
}

// Asks an object of unknown class for a widget by method name. The method must be invokable and
// return a QWidget pointer; otherwise the answer is null.
QWidget *invokeForWidget(QObject *object, const char *signature)
{
    if (!object || object->metaObject()->indexOfMethod(signature) < 0)
        return nullptr;
    QWidget *widget = nullptr;
    const QByteArray name = QByteArray(signature).left(QByteArray(signature).indexOf('('));
    QMetaObject::invokeMethod(object, name.constData(), Qt::DirectConnection, Q_RETURN_ARG(QWidget *, widget));
    return widget;
}

// Wraps each file list in a variant under its change type, the form deviceLibraryCallback() takes.
// A receiver has to unwrap it as the same list type.
QVariantMap noticeAsVariantMap(const ZVFileListMap &notice)
{
    QVariantMap map;
    for (auto it = notice.cbegin(); it != notice.cend(); ++it)
        map.insert(it.key(), QVariant::fromValue(it.value()));
    return map;
}

// Whether the object's class or one of its bases has the name, namespaces aside.
bool isInstanceOfClassNamed(const QObject *object, const char *name)
{
    // Climbs from the object's class to its bases. For "app::ZVFileViewController" the last "::"
    // is at 3, so the text from 5 on is compared. A null object answers false.
    for (const QMetaObject *meta = object ? object->metaObject() : nullptr; meta; meta = meta->superClass()) {
        const QByteArray className(meta->className());
        const qsizetype colon = className.lastIndexOf("::");
        if ((colon < 0 ? className : className.mid(colon + 2)) == name)
            return true;
    }
    return false;
}

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

} // namespace

// What the preview download's callbacks share with the controller: the name
// of the photo the preview shows now (empty when closed), read from the
// transfer's worker thread.
struct TDMasterWindowController::PreviewShared
{
    // Guards the name, which the main thread writes while a transfer's callbacks read it. name()
    // returns a copy, so the lock is not held while the caller compares.
    QMutex mutex;
    QString currentName;

    QString name()
    {
        QMutexLocker lock(&mutex);
        return currentName;
    }
    void setName(const QString &name)
    {
        QMutexLocker lock(&mutex);
        currentName = name;
    }
};

// ---------------------------------------------------------------------------
// Creation and the window
// ---------------------------------------------------------------------------

TDMasterWindowController::TDMasterWindowController(QObject *parent)
    : QObject(parent), m_previewShared(std::make_shared<PreviewShared>())
{
    // ejectAction() measures its start-up guard from this moment.
    m_launchTime = now();
    // Made here so that the account manager exists and follows logouts.
    ZVCloudAccountManager::shareInstance();

    // Made without a parent, so the destructor deletes it explicitly, after the objects whose
    // views sit in it.
    m_window = new TDMasterWindow();
    QPointer<TDMasterWindowController> self(this);
    // Closing only hides the window. The pages, the phone's client and running work stay as they
    // are.
    m_window->setCloseHandler([self] {
        if (self)
            self->closeThisWindow();
    });
    QWidget *content = m_window->contentView();

    m_mainSplitView = new TDMasterSplitView(content);
    m_mainSplitView->setGeometry(content->rect());

    m_sidebarController = new ZVMasterSidebarViewController(this);
    m_sidebarController->setMasterWindowController(this);
    if (QWidget *sidebar = m_sidebarController->view()) {
        sidebar->setParent(m_mainSplitView);
        sidebar->setGeometry(0, 0, SidebarWidth, m_mainSplitView->height());
        sidebar->show();
    }

    m_rightBaseView = new ZVCustomDrawBGView(m_mainSplitView);
    m_rightBaseView->setObjectName(QStringLiteral("rightBaseView"));
    m_rightBaseView->setBackgroundColor(Qt::white);
    m_rightBaseView->setGeometry(SidebarWidth + 1, 0, std::max(0, m_mainSplitView->width() - SidebarWidth - 1),
                                 m_mainSplitView->height());

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }

    // A quit key, since closing the window leaves the application running.
    auto *quit = new QAction(platform::L(QStringLiteral("Quit Tandemo")), m_window);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    // TDMainMenu finds this action by its shortcut and shows it as the Quit item, so it must be on
    // the window before the menu is built.
    m_window->addAction(quit);

    content->installEventFilter(this);
    // Single-shot, and start() on a running timer begins the wait again. That is how a burst of
    // notices ends in one reload.
    m_reloadAllFilesCountTimer.setSingleShot(true);
    m_reloadAllFilesCountTimer.setInterval(ReloadAllFilesCountDelayMs);
    connect(&m_reloadAllFilesCountTimer, &QTimer::timeout, this, &TDMasterWindowController::reloadAllFilesCount);

    // Must come before the selection at the end of the constructor: the sidebar answers that
    // selection with a notification, and without the observer no first page would be shown.
    registerObservers();
    updateViewLayout();

    // The notes page is the first one when a plug-in offers its row, otherwise the start page.
    const bool hasNotes = TDMasterPluginController::sharedInstance()->hasSidebarUrl(SidebarQuipnotes);
    selectURLSendNotification(hasNotes ? SidebarQuipnotes : SidebarTandemo, true);
}

TDMasterWindowController::~TDMasterWindowController()
{
    // Observers go first, so that no notification reaches a controller that is partly taken down.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // An empty name makes a running preview download see that its photo is no longer shown.
    m_previewShared->setName({});
    m_reloadAllFilesCountTimer.stop();
    // Pages go first: they own the views that sit in the window.
    m_currentViewController = {};
    // The member is emptied before the pages are deleted, so a lookup made during a page's
    // destruction finds nothing instead of a page that is going away.
    QHash<QString, Page> pages = std::exchange(m_viewControllers, {});
    for (const Page &page : std::as_const(pages)) {
        // A plug-in's page is owned by its shared pointer and goes when the map is cleared.
        // Deleting its object here as well would free it twice.
        if (!page.plugin)
            delete page.object.data();
    }
    pages.clear();
    delete m_photoPreviewController.data();
    delete m_audioPlayerViewController.data();
    delete m_progressPanel.data();
    delete m_invalidTokenWindow.data();
    if (m_client) {
        // The client is told to end its work before it is deleted.
        m_client->cleanUpForQuit();
        delete m_client.data();
    }
    delete m_window.data();
}

void TDMasterWindowController::registerObservers()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, ZVMasterSidebarViewSelectionChangedNotification, nullptr,
                       [this](const platform::Notification &n) {
                           sidebarSelectionChanged(
                               n.userInfo.value(ZVMasterSidebarEntityKey).value<ZVMasterSidebarViewModel::Pointer>());
                       });
    center.addObserver(this, HeartBeatGoneNotification, nullptr, [this](const platform::Notification &n) {
        // The device may be gone by the time the step runs on the main thread. The guarded pointer
        // is then null, and heartBeatGoneNotification() returns at once.
        QPointer<QObject> device = n.object;
        runOnMainThread([device](TDMasterWindowController *self) { self->heartBeatGoneNotification(device); });
    });
    center.addObserver(this, ZVCloudSyncQuipnotesStateChanged, nullptr, [this](const platform::Notification &n) {
        if (n.userInfo.value(QStringLiteral("state")).toInt() == 2)
            checkLoginStatus();
    });
    // The file page posts these from its own thread; they share the caches
    // with the library change step, so both run on the main thread, in the
    // order they were posted.
    center.addObserver(this, ZVFileTransferBegin, nullptr, [this](const platform::Notification &) {
        runOnMainThread(&TDMasterWindowController::beginFileTransfer);
    });
    center.addObserver(this, ZVFileTransferEnd, nullptr, [this](const platform::Notification &) {
        runOnMainThread(&TDMasterWindowController::endFileTransfer);
    });
    // After imports and deletes the phone's free space changes: read it again
    // and show it where the phone is shown.
    center.addObserver(this, updateDiskspaceInfoNotification, nullptr, [this](const platform::Notification &) {
        QPointer<TDMasterWindowController> self(this);
        platform::Dispatch::main([self] {
            if (!self || !self->m_client)
                return;
            QPointer<ZVDeviceClient> client = self->m_client;
            client->updateDiskspaceInfo([self, client](const QVariantMap &info, const platform::Error &error) {
                platform::Dispatch::main([self, client, info, error] {
                    // The phone may have been closed or changed between question and answer, and
                    // the space of an earlier phone must not be shown for the present one.
                    if (!self || !client || client != self->m_client)
                        return;
                    if (error) {
                        ZVLogger::warning(QStringLiteral("Reading the free space failed: %1").arg(error.description()));
                        return;
                    }
                    if (self->m_sidebarController)
                        self->m_sidebarController->updateDeviceInfo(client, info);
                });
            });
        });
    });
}

// Runs the step at once when already on the main thread, otherwise queues it and returns before it
// has run. A queued step is dropped if the controller is gone by then.
void TDMasterWindowController::runOnMainThread(const std::function<void(TDMasterWindowController *)> &step)
{
    if (platform::Dispatch::isMainThread()) {
        step(this);
        return;
    }
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::main([self, step] {
        if (self)
            step(self);
    });
}

TDMasterWindow *TDMasterWindowController::window() const
{
    return m_window.data();
}

TDMasterSplitView *TDMasterWindowController::mainSplitView() const
{
    return m_mainSplitView.data();
}

ZVCustomDrawBGView *TDMasterWindowController::rightBaseView() const
{
    return m_rightBaseView.data();
}

ZVMasterSidebarViewController *TDMasterWindowController::sidebarController() const
{
    return m_sidebarController.data();
}

void TDMasterWindowController::makeKeyAndOrderFront()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    // Each time the window is brought forward the stored cloud error is looked at again.
    checkLoginStatus();
}

void TDMasterWindowController::closeThisWindow()
{
    if (m_window)
        m_window->hide();
}

void TDMasterWindowController::checkForUpdate()
{
    ZVLogger::information(QStringLiteral("Checking for updates"));
}

double TDMasterWindowController::now()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

bool TDMasterWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event is still passed on, so the content view handles its own resize as
    // usual.
    if (m_window && watched == m_window->contentView() && event->type() == QEvent::Resize)
        updateViewLayout();
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Content switching
// ---------------------------------------------------------------------------

void TDMasterWindowController::selectURLSendNotification(const QString &url, bool sendNotification)
{
    ZVLogger::information(QStringLiteral("Sidebar selects %1").arg(url));
    // Only asks the sidebar. The content changes later, when the sidebar's selection notification
    // reaches sidebarSelectionChanged().
    if (m_sidebarController)
        m_sidebarController->selectURLSendNotification(url, sendNotification);
}

// Looks among the plug-ins' classes for the one that serves this address, creates it and caches
// it. An empty page comes back when none fits, and nothing is cached then.
TDMasterWindowController::Page TDMasterWindowController::makePluginPage(const QString &url)
{
    TDMasterPluginController *plugins = TDMasterPluginController::sharedInstance();
    for (const QString &name : plugins->appSidebarClasses()) {
        // The guard is inside the loop, so a plug-in that throws is logged and the next one still
        // gets its turn.
        try {
            const std::optional<TDPluginClass> cls = TDClassRegistry::classNamed(name);
            // All four functions are needed, since each is called below.
            if (!cls || !cls->sidebarIcon || !cls->sidebarURL || !cls->sidebarTitle || !cls->initWithDelegate)
                continue;
            const QPixmap icon = cls->sidebarIcon();
            const QString sidebarURL = cls->sidebarURL();
            const QString title = cls->sidebarTitle();
            // Icon, address and title are read without creating the plug-in, so only the class
            // that matches is ever instantiated. One with an empty title or icon is skipped even
            // if its address fits.
            if (icon.isNull() || sidebarURL.isEmpty() || title.isEmpty() || sidebarURL != url)
                continue;
            std::shared_ptr<TDMasterAppSidebarProtocol> plugin(cls->initWithDelegate(this));
            if (!plugin)
                continue;
            Page page;
            page.plugin = plugin;
            // Null when the plug-in is not a QObject. The page still works through the plug-in
            // pointer; only the hooks called by name are then left out.
            page.object = dynamic_cast<QObject *>(plugin.get());
            m_viewControllers.insert(sidebarURL, page);
            return page;
        } catch (const std::exception &e) {
            ZVLogger::warning(QStringLiteral("add vk sidemodel exception %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            ZVLogger::warning(QStringLiteral("add vk sidemodel exception %1").arg(name));
        }
    }
    ZVLogger::warning(QStringLiteral("vc not init"));
    return {};
}

// Makes the page for a row from its class name and falls back to the plug-ins when the registry
// creates nothing.
TDMasterWindowController::Page TDMasterWindowController::makePage(const ZVMasterSidebarViewModel::Pointer &entity)
{
    const QString url = entity->urlString();
    Page page;
    const QString className = entity->vcClass();
    // A name of fewer than two characters counts as no class, so the registry is not asked.
    if (className.size() >= 2)
        page.object = TDViewControllerRegistry::create(className);
    if (!page.object)
        return makePluginPage(url);

    page.object->setParent(this);
    // The page gets its address, client and window before setDeviceDone(), so that hook can
    // already use them. Other page classes get only the hook, and only if they declare it.
    if (auto *rightPage = qobject_cast<ZVRightViewController *>(page.object)) {
        rightPage->setSidebarUrl(url);
        rightPage->setClient(entity->client());
        rightPage->setMainWindowController(this);
        rightPage->setZvUIStatusObj(this);
        rightPage->setDeviceDone();
    } else {
        invokeIfAnswers(page.object, "setDeviceDone()");
    }
    m_viewControllers.insert(url, page);
    return page;
}

QWidget *TDMasterWindowController::viewOfPage(const Page &page)
{
    return widgetOfPage(page, false);
}

QWidget *TDMasterWindowController::toolbarViewOfPage(const Page &page)
{
    return widgetOfPage(page, true);
}

// Pages come in four shapes: plug-in, page base, intro page and a class known only by its methods.
// They are tried in that order, and an empty page falls through to the last, which answers null.
QWidget *TDMasterWindowController::widgetOfPage(const Page &page, bool toolbar)
{
    if (page.plugin)
        return toolbar ? page.plugin->toolbarView() : page.plugin->view();
    if (auto *rightPage = qobject_cast<ZVRightViewController *>(page.object))
        return toolbar ? rightPage->toolbarView() : rightPage->view();
    if (auto *intro = qobject_cast<ZVIntroViewController *>(page.object))
        return toolbar ? intro->toolbarView() : intro->view();
    return invokeForWidget(page.object, toolbar ? "toolbarView()" : "view()");
}

// Whether a page follows the window's events is optional and not visible in its static type, so it
// is found by a cast at run time. Null means the page does not take part; an empty page gives null
// too.
TDMasterWindowControllerDelegate *TDMasterWindowController::delegateOfPage(const Page &page)
{
    if (page.plugin)
        return dynamic_cast<TDMasterWindowControllerDelegate *>(page.plugin.get());
    return dynamic_cast<TDMasterWindowControllerDelegate *>(page.object.data());
}

void TDMasterWindowController::removeAllSubviews(QWidget *container)
{
    if (!container)
        return;
    // A list of its own, because taking a child out changes the container's children during the
    // loop.
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Children are hidden and detached, not deleted: page views are put back the next time
        // their row is chosen. With no parent left, it is the page that must free its view.
        child->hide();
        child->setParent(nullptr);
    }
}

// Swaps the content in a fixed order: get the page, tell the leaving one, empty the window, record
// the new page, place its view and toolbar, tell the arriving one. Choosing the row already shown
// goes through the same steps.
void TDMasterWindowController::sidebarSelectionChanged(const ZVMasterSidebarViewModel::Pointer &entity)
{
    if (!entity)
        return;
    ZVLogger::debug(QStringLiteral("%1 entity=%2").arg(QStringLiteral("sidebarSelectionChanged"), entity->urlString()));
    const QString url = entity->urlString();
    Page page = m_viewControllers.value(url);
    // A cached page keeps its state between visits. A page that could not be made is not cached,
    // so the next selection tries again.
    if (page.isNull())
        page = makePage(entity);

    // The overview and entrance pages follow the row on every selection.
    if (page.object && page.object->metaObject()->indexOfProperty("model") >= 0)
        page.object->setProperty("model", QVariant::fromValue(entity));

    // Told while its views are still in the window; the arriving page is told only after its own
    // have been placed.
    if (TDMasterWindowControllerDelegate *leaving = delegateOfPage(m_currentViewController))
        leaving->masterWindowControllerScheduleChildViewWillDisappear(this);

    if (m_window)
        removeAllSubviews(m_window->titleBarView());
    removeAllSubviews(m_rightBaseView);

    m_currentViewController = page;
    m_currentURL = page.isNull() ? QString() : url;
    // With the bar detached hasAudioUI() answers false, so the layout below gives the page the
    // full height.
    if (qobject_cast<ZVIntroViewController *>(page.object) && m_audioPlayerViewController &&
        m_audioPlayerViewController->view()) {
        // The bar's controller stays; only its view leaves the window.
        m_audioPlayerViewController->view()->hide();
        m_audioPlayerViewController->view()->setParent(nullptr);
    }

    // The old page has been removed by now, so an address without a page leaves the content area
    // empty rather than showing a page that does not fit the selected row.
    if (page.isNull()) {
        ZVLogger::warning(QStringLiteral("ViewController for [%1] is nil").arg(url));
        updateViewLayout();
        return;
    }

    showPageView(viewOfPage(page));
    if (QWidget *toolbar = toolbarViewOfPage(page))
        placeToolbarView(toolbar);
    if (TDMasterWindowControllerDelegate *arriving = delegateOfPage(page))
        arriving->masterWindowControllerScheduleChildViewDidAppear(this);
    updateViewLayout();
}

void TDMasterWindowController::showPageView(QWidget *view)
{
    if (!view || !m_rightBaseView)
        return;
    // setParent() hides a widget, which is why it has to be shown again explicitly.
    view->setParent(m_rightBaseView);
    view->setGeometry(m_rightBaseView->rect());
    view->show();
}

void TDMasterWindowController::placeToolbarView(QWidget *toolbar)
{
    if (!m_window)
        return;
    QWidget *titleBar = m_window->titleBarView();
    toolbar->setParent(titleBar);
    const qreal barHeight = m_window->titleBarHeight();
    // (208, 1, width - 208, bar height - 1) from the title bar's bottom edge.
    const QRectF frame(ToolbarOriginX, 1, titleBar->width() - ToolbarOriginX, barHeight - 1);
    // With a title bar 1000 wide and 40 high the frame is (208, 1, 792, 39) from the bottom;
    // turned over, its top is 40 - 1 - 39 = 0, giving (208, 0, 792, 39).
    toolbar->setGeometry(platform::Geometry::flipped(frame, barHeight).toRect());
    // Only direct children are styled; fields nested deeper keep the look the page gave them.
    for (QObject *child : toolbar->children()) {
        if (auto *field = qobject_cast<ZVTextField *>(child)) {
            field->setBackgroundStyle(2);
            field->setTextColor(NSColorTandemoTheme::TDMasterWindowTitleTextColor());
            field->setFont(NSFontTypography::zorviaLargePlusFont());
        } else if (auto *label = qobject_cast<QLabel *>(child)) {
            const bool selectable = label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            // Marks just the labels that are both disabled and not selectable with the mouse.
            if (!selectable && !label->isEnabled())
                label->setProperty("backgroundStyle", 2);
        }
    }
    toolbar->show();
}

// Looks only in the cache and never creates a page, so null can mean the row has not been visited
// yet. It is also null for a plug-in's page, which managedPluginPageWithURL() returns.
QObject *TDMasterWindowController::managedViewControllerWithURL(const QString &url) const
{
    const Page page = m_viewControllers.value(url);
    return page.plugin ? nullptr : page.object.data();
}

TDMasterAppSidebarProtocol *TDMasterWindowController::managedPluginPageWithURL(const QString &url) const
{
    return m_viewControllers.value(url).plugin.get();
}

QStringList TDMasterWindowController::cachedURLs() const
{
    QStringList urls = m_viewControllers.keys();
    // The cache is a hash without a fixed order; sorting makes the answer repeatable.
    urls.sort();
    return urls;
}

QObject *TDMasterWindowController::currentViewController() const
{
    // Null for a plug-in's page even though one is shown, so callers cannot take null to mean an
    // empty window.
    return m_currentViewController.plugin ? nullptr : m_currentViewController.object.data();
}

TDMasterAppSidebarProtocol *TDMasterWindowController::currentPluginPage() const
{
    return m_currentViewController.plugin.get();
}

// Places everything from the present window size, so it can be called at any time and as often as
// needed. It must run after a change to the audio bar, the guidance panel or the page.
void TDMasterWindowController::updateViewLayout()
{
    if (!m_window || !m_mainSplitView)
        return;
    QWidget *content = m_window->contentView();
    const qreal width = content->width();
    const qreal height = content->height();
    // Frames are worked out with the origin at the bottom left: the audio bar
    // lies along the bottom, the split view above it.
    QRectF splitFrame(0, 0, width, height);
    // In a window 1000 by 700 with a bar 60 high, the bar's top lands at 640 and the split view
    // takes the 640 above it, starting at 0.
    if (hasAudioUI()) {
        QWidget *bar = m_audioPlayerViewController->view();
        const qreal barHeight = bar->height();
        bar->setGeometry(platform::Geometry::flipped(QRectF(0, 0, width, barHeight), height).toRect());
        splitFrame = QRectF(0, barHeight, width, height - barHeight);
    }
    m_mainSplitView->setGeometry(platform::Geometry::flipped(splitFrame, height).toRect());
    const qreal splitHeight = splitFrame.height();
    if (m_sidebarController && m_sidebarController->view())
        m_sidebarController->view()->setGeometry(0, 0, SidebarWidth, int(splitHeight));
    // The one pixel beside the sidebar is left for the divider. The lower bound keeps the width
    // from going negative in a very narrow window.
    const QRect rightFrame(SidebarWidth + 1, 0, std::max(0, int(width) - SidebarWidth - 1), int(splitHeight));
    if (m_rightBaseView)
        m_rightBaseView->setGeometry(rightFrame);
    // The grey cover takes only the content area, so the sidebar stays in reach while guidance is
    // shown.
    if (m_grayView)
        m_grayView->setGeometry(rightFrame);
    if (m_authInfoView && m_grayView)
        m_authInfoView->move((m_grayView->width() - m_authInfoView->width()) / 2,
                             (m_grayView->height() - m_authInfoView->height()) / 2);
    if (m_rightBaseView) {
        // Whatever sits directly in the content area fills it, be it the page's view or the photo
        // preview.
        for (QWidget *child : m_rightBaseView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(m_rightBaseView->rect());
    }
    QWidget *titleBar = m_window->titleBarView();
    // The same frame placeToolbarView() works out, here written directly from the top left.
    for (QWidget *toolbar : titleBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        toolbar->setGeometry(ToolbarOriginX, 0, std::max(0, titleBar->width() - ToolbarOriginX),
                             int(m_window->titleBarHeight()) - 1);

    // Comes last, because the page arranges its inner views by the size it has just been given.
    if (auto *rightPage = qobject_cast<ZVRightViewController *>(currentViewController()))
        rightPage->layoutSubView();
    else
        invokeIfAnswers(currentViewController(), "layoutSubView()");
}

void TDMasterWindowController::reachabilityChanged(bool reachable)
{
    // The pages expect a number rather than a yes or no: 2 stands for reachable and 0 for not.
    reachabilityChangedStatus(reachable ? 2 : 0);
}

void TDMasterWindowController::reachabilityChangedStatus(int status)
{
    // Goes to every cached page, shown or not, so a hidden page is up to date when it returns.
    // Pages without the hook are skipped.
    for (const Page &page : std::as_const(m_viewControllers))
        invokeIfAnswers(page.object, "reachabilityChanged(int)", Q_ARG(int, status));
}

void TDMasterWindowController::checkLoginStatus()
{
    const qint64 code = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().integerForKey(
        QStringLiteral("ZVCloudSyncQuipnoteErrCode"));
    // The stored code alone is not enough: without a login there is nothing to log out of, and the
    // window does not appear.
    if ((code != 24 && code != 4 && code != 44) || !ZVCloudAccountManager::hasLogin())
        return;
    platform::NotificationCenter::defaultCenter().post(ZVCloudLogout);
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::after(
        InvalidTokenWindowDelayMs,
        [self] {
            if (!self)
                return;
            // Made at the first need and then reused, so repeated errors raise one window instead
            // of stacking several.
            if (!self->m_invalidTokenWindow)
                self->m_invalidTokenWindow = new ZVInvalidTokenWindow(QRectF(683, 408, 471, 174));
            self->m_invalidTokenWindow->show();
            self->m_invalidTokenWindow->raise();
        },
        this);
}

ZVInvalidTokenWindow *TDMasterWindowController::invalidTokenWindow() const
{
    return m_invalidTokenWindow.data();
}

bool TDMasterWindowController::splitViewShouldHideDividerAtIndex(int index) const
{
    Q_UNUSED(index);
    return false;
}

// False for the sidebar alone: when the split view changes size, the content side takes up the
// difference.
bool TDMasterWindowController::splitViewShouldAdjustSizeOfSubview(QWidget *subview) const
{
    return !m_sidebarController || subview != m_sidebarController->view();
}

QRectF TDMasterWindowController::splitViewEffectiveRectForDrawnRectOfDividerAtIndex(const QRectF &drawnRect,
                                                                                    int index) const
{
    Q_UNUSED(drawnRect);
    Q_UNUSED(index);
    // An empty rectangle leaves the divider nowhere to be grabbed.
    return {};
}

double TDMasterWindowController::splitViewConstrainSplitPositionOfSubviewAt(double proposedPosition, int index) const
{
    Q_UNUSED(proposedPosition);
    Q_UNUSED(index);
    // Whatever position is proposed, the divider stays at the sidebar's fixed width, which
    // updateViewLayout() relies on too.
    return SidebarWidth;
}

// ---------------------------------------------------------------------------
// Device connection
// ---------------------------------------------------------------------------

ZVGenericDevicePtr TDMasterWindowController::currentDevice() const
{
    return m_client ? m_client->device() : ZVGenericDevicePtr();
}

// Empty when no phone is open, so callers test for that before comparing serials.
QString TDMasterWindowController::serialNumber() const
{
    const ZVGenericDevicePtr device = currentDevice();
    return device ? device->serialNumber() : QString();
}

void TDMasterWindowController::openDevice(const ZVGenericDevicePtr &device)
{
    resetFileTrasnferState();
    // One phone at a time: a second one is ignored until the open one has been ejected.
    if (m_client) {
        ZVLogger::information(QStringLiteral("MasterWindowControler already has a device opened"));
        return;
    }
    ZVLogger::debug(QStringLiteral("dev %1 dev's serial number = %2")
                        .arg(device ? device->description() : QStringLiteral("(null)"),
                             device ? device->serialNumber() : QStringLiteral("(null)")));
    // A device without a serial is refused, because closing and matching phones later goes by the
    // serial.
    if (!device || device->serialNumber().isEmpty()) {
        ZVLogger::error(QStringLiteral("openDevice failed serialNumber = nil"));
        return;
    }
    // Being its parent is how dropClient() later knows that the client is this controller's to
    // delete.
    m_client = new ZVDeviceClient(device, this);
    ZVLogger::information(QStringLiteral("Device opened: %1").arg(device->serialNumber()));
    // Posted before the phone has been read, so an observer cannot count on its details yet.
    platform::NotificationCenter::defaultCenter().post(ZVDeviceDidOpenedNotification);

    readDeviceInformation(false);
}

// Reads the phone and continues with the first-connection or the reload steps. Needs an open
// client, which both callers make sure of.
void TDMasterWindowController::readDeviceInformation(bool reloading)
{
    QPointer<TDMasterWindowController> self(this);
    QPointer<ZVDeviceClient> client = m_client;
    m_client->updateDeviceInfoWithCallback(
        [self, client, reloading](const QVariantMap &info, const platform::Error &error) {
            if (!self)
                return;
            if (error) {
                platform::Dispatch::main([self, client, error] {
                    // An error from a phone that is no longer the open one is dropped instead of
                    // covering the present page.
                    if (self && client && client == self->m_client)
                        self->displayDeviceError(error);
                });
                return;
            }
            // Read here, in the callback, and carried along as a plain value, so the step on the
            // main thread need not ask the phone again.
            const bool hasSDCard = client && client->sdcardRootDir() != nullptr;
            platform::Dispatch::main([self, client, reloading, hasSDCard] {
                if (!self || !client || client != self->m_client)
                    return;
                if (reloading)
                    self->reloadDeviceWithCallbackSuccessedAction(hasSDCard);
                else
                    self->updateDeviceInfoWithCallbackSuccessedAction();
                TDUsage::logTag(QStringLiteral("CONNECT_EVENT"), QStringLiteral("SUCCESS"), {}, 1, 1);
            });
            self->handleHostClientTimeGap(info);
        });
}

// The steps a first connection and a reload have in common. It must be followed by a selection:
// the current page's view is taken out here and nothing else is put in its place.
void TDMasterWindowController::loadOpenDevice()
{
    cleangrayoutWindow();
    if (m_sidebarController)
        m_sidebarController->loadDevice(m_client);
    if (QWidget *view = viewOfPage(m_currentViewController)) {
        view->hide();
        view->setParent(nullptr);
    }
    monitorDevice();
}

void TDMasterWindowController::updateDeviceInfoWithCallbackSuccessedAction()
{
    loadOpenDevice();
    ZVSyncPhoneDevice::sharedInstance()->setClient(m_client);
    // A first connection opens the phone's photos, whereas a reload goes to the device overview.
    selectURLSendNotification(SidebarPhonePicture, true);
    resetIntroView();
}

void TDMasterWindowController::_reloadDevice()
{
    if (m_client)
        readDeviceInformation(true);
}

void TDMasterWindowController::reloadDeviceWithCallbackSuccessedAction(bool hasSDCard)
{
    ZVSyncPhoneDevice::sharedInstance()->setClient(m_client);
    loadOpenDevice();
    // Whether automatic photo sync is on or still to be offered is the photo
    // page's to say; until it can, the device overview is shown.
    selectURLSendNotification(SidebarDevice, true);
    cleangrayoutWindow();
    // The starting point for checkSDCard(), which reports only a difference from this value.
    m_hadSDCard = hasSDCard;
}

// Registers for the phone's own change notices, if the setting allows it. The callbacks hold
// guarded pointers to controller and client, because they can arrive after either is gone.
void TDMasterWindowController::monitorDevice()
{
    if (!m_client || !defaults().boolForKey(QStringLiteral("UseWatchCommand")))
        return;
    QPointer<TDMasterWindowController> self(this);
    QPointer<ZVDeviceClient> client = m_client;
    m_client->registerDeviceInfoChangeWithBlock([self, client](const QVariantMap &info, const platform::Error &error) {
        if (!self)
            return;
        if (error) {
            ZVLogger::error(QStringLiteral("monitorDevice.updateDeviceInfo err:%1").arg(error.description()));
            return;
        }
        platform::Dispatch::main([self, client, info] {
            if (!self || !client || client != self->m_client)
                return;
            if (self->m_sidebarController)
                self->m_sidebarController->updateDeviceInfo(client, info);
            // A card put in or taken out is noticed here, as part of a change in the device
            // information.
            self->checkSDCard();
        });
        self->handleHostClientTimeGap(info);
    });
    // A function that makes the handler for one kind of library, so that the move to the main
    // thread and the test for the open client are written once for all three.
    const auto library = [self, client](const QString &kind) {
        return [self, client, kind](const ZVFileListMap &notice) {
            platform::Dispatch::main([self, client, kind, notice] {
                if (self && client && client == self->m_client)
                    self->libraryChanged(kind, notice);
            });
        };
    };
    m_client->registerPhotoLibraryChangeWithBlock(library(PhotoKind));
    m_client->registerVideoLibraryChangeWithBlock(library(VideoKind));
    m_client->registerAudioLibraryChangeWithBlock(library(AudioKind));
    if (defaults().boolForKey(QStringLiteral("UseWatchCommand"))) {
        // This callback is not moved to the main thread; what it calls reads the notice and writes
        // to the log, without touching pages or caches.
        m_client->registerFileChangedMonitorWithCallback([self](const ZVFileListMap &notice) {
            if (self)
                self->startRealTimePhotoSync(notice);
        });
    }
    ZVLogger::information(QStringLiteral("device monitored"));
}

// The gate for library notices. During a transfer they are collected per kind, so the pages are
// not reloaded again and again while files are still arriving; otherwise they go out at once.
void TDMasterWindowController::libraryChanged(const QString &kind, const ZVFileListMap &notice)
{
    if (m_fileTransfering) {
        appendContentInDictToCachedDict(notice, m_changedFileTypeDict[kind]);
        return;
    }
    deliverLibraryNotice(kind, notice);
}

// Adds list to list under the same change type: a notice of three added files followed by one of
// two becomes a single list of five, in order of arrival. A file reported twice stays in twice.
void TDMasterWindowController::appendContentInDictToCachedDict(const ZVFileListMap &notice, ZVFileListMap &cache)
{
    for (auto it = notice.cbegin(); it != notice.cend(); ++it)
        cache[it.key()].append(it.value());
}

// Hands a notice to the library's page and refreshes the counts in the sidebar. Call it on the
// main thread, since video and audio notices are worked off within the call.
void TDMasterWindowController::deliverLibraryNotice(const QString &kind, const ZVFileListMap &notice)
{
    const QString url = urlForLibrary(kind);
    const auto deliver = [this, url, notice] {
        // A page never opened is not in the cache and gets no notice; the badge is refreshed all
        // the same.
        if (auto *page = qobject_cast<ZVRightViewController *>(managedViewControllerWithURL(url)))
            page->deviceLibraryCallback(noticeAsVariantMap(notice));
        reloadBadgeForUrlAnimationUseCacheReloadParent(url, false, false, false);
        // A burst of notices reloads the file count once, a second after the last.
        m_reloadAllFilesCountTimer.start();
    };
    // Photo notices wait for the next turn of the main thread, so the caller has finished its own
    // work before the photo page reloads.
    if (kind == PhotoKind)
        platform::Dispatch::main(deliver, this);
    else
        deliver();
}

// This method and its video and audio counterparts deliver straight away, past the holding back
// that libraryChanged() does during a transfer.
void TDMasterWindowController::monitorPhotoChanged(const ZVFileListMap &notice)
{
    deliverLibraryNotice(PhotoKind, notice);
}

void TDMasterWindowController::monitorVideoChanged(const ZVFileListMap &notice)
{
    deliverLibraryNotice(VideoKind, notice);
}

void TDMasterWindowController::monitorAudioChanged(const ZVFileListMap &notice)
{
    deliverLibraryNotice(AudioKind, notice);
}

void TDMasterWindowController::beginFileTransfer()
{
    m_fileTransfering = true;
}

void TDMasterWindowController::endFileTransfer()
{
    m_fileTransfering = false;
    // Copies: the photo delivery runs later, after the caches are emptied.
    const QMap<QString, ZVFileListMap> changed = m_changedFileTypeDict;
    // Delivers in a fixed order, whatever the order of arrival. A kind for which nothing was held
    // is skipped, so its badge is not reloaded for nothing.
    for (const QString &kind : {PhotoKind, VideoKind, AudioKind}) {
        if (changed.contains(kind))
            deliverLibraryNotice(kind, changed.value(kind));
    }
    resetFileTrasnferState();
}

// Also called when a phone is opened, so that notices held for an earlier phone are not handed to
// the next one's pages.
void TDMasterWindowController::resetFileTrasnferState()
{
    m_fileTransfering = false;
    m_changedFileTypeDict.clear();
}

void TDMasterWindowController::reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation,
                                                                              bool useCache, bool reloadParent)
{
    if (m_sidebarController)
        m_sidebarController->reloadBadgeForUrlAnimationUseCacheReloadParent(url, animation, useCache, reloadParent);
}

void TDMasterWindowController::reloadAllFilesCount()
{
    // The file row counts all kinds of files, so a change in one library concerns it too.
    reloadBadgeForUrlAnimationUseCacheReloadParent(SidebarFile, false, false, false);
}

void TDMasterWindowController::checkSDCard()
{
    if (!m_client)
        return;
    const bool hasCard = m_client->sdcardRootDir() != nullptr;
    // Device information arrives for many reasons; only an actual change of the card goes further.
    if (hasCard == m_hadSDCard)
        return;
    // Noted before the page is looked up, so a change that finds no file page is not reported
    // again later.
    m_hadSDCard = hasCard;
    QObject *page = managedViewControllerWithURL(SidebarFile);
    auto *filePage = qobject_cast<ZVRightViewController *>(page);
    // Another page class could be registered for this address, and only the file page is to hear
    // about the card, hence the test by class name.
    if (!filePage || !isInstanceOfClassNamed(page, "ZVFileViewController"))
        return;
    if (hasCard)
        filePage->sdcardDidAdded();
    else
        filePage->sdcardDidRemoved();
}

QList<TDMasterWindowController::ChangedFile>
TDMasterWindowController::changedFilesFromNotice(const ZVFileListMap &notice)
{
    // Pairs each change type with the code it gets in the result. Built once; a type missing here
    // is skipped in the loop.
    static const QList<QPair<QString, int>> kinds{{ZVDeviceClientFileChangedTypeAdd, 2},
                                                  {ZVDeviceClientFileChangedTypeDel, 3},
                                                  {ZVDeviceClientFileChangedTypeModify, 4},
                                                  {ZVDeviceClientFileChangedTypeMetaDataModify, 5},
                                                  {ZVDeviceClientFileChangedTypeFileAndMetaDataModify, 6}};
    QList<ChangedFile> changed;
    for (auto it = notice.cbegin(); it != notice.cend(); ++it) {
        const auto kind =
            std::find_if(kinds.cbegin(), kinds.cend(), [&](const auto &k) { return k.first == it.key(); });
        if (kind == kinds.cend())
            continue;
        for (const ZVFilePtr &file : it.value()) {
            // Files that are null or have no path are left out. An added list of two files, one
            // without a path, therefore gives one entry with code 2.
            if (file && !file->path().isEmpty())
                changed.append({file, kind->second});
        }
    }
    return changed;
}

void TDMasterWindowController::startRealTimePhotoSync(const ZVFileListMap &notice)
{
    const QList<ChangedFile> changed = changedFilesFromNotice(notice);
    ZVLogger::debug(QStringLiteral("[file_sync] receive changed files from phone {count=%1} =======================end")
                        .arg(changed.size()));
    // Nothing changed: a sync run would only walk both libraries again.
    if (changed.isEmpty())
        return;
    // The one-way sync of these files is the sync engine's; it starts the run
    // once it knows the pair was set up for sync.
}

// Compares the two clocks without touching any state; the present time is passed in, so the result
// depends on the arguments alone.
TDMasterWindowController::ClockCheck TDMasterWindowController::clockCheckForInfo(const QVariantMap &info,
                                                                                 qint64 nowSeconds)
{
    const qint64 phoneTime = info.value(QStringLiteral("clientTimestamp")).toLongLong();
    qint64 macTime = info.value(QStringLiteral("hostTimestamp")).toLongLong();
    // When the host's time is missing the caller's present time takes its place: with a phone time
    // of 1000 and a present time of 1090 the gap is 90 seconds.
    if (macTime == 0)
        macTime = nowSeconds;
    const double gap = std::fabs(double(macTime - phoneTime));
    ZVLogger::debug(
        QStringLiteral("clientTimestamp=%1, hostTimestamp=%2, fabs((double)(hostTimestamp-clientTimestamp))=%3")
            .arg(phoneTime)
            .arg(macTime)
            .arg(qint64(gap)));
    // A missing or unreadable phone time converts to 0. It is sorted out before the gap is judged,
    // since it would otherwise pass for an enormous clock error.
    if (phoneTime <= 0)
        return ClockCheck::ZeroPhoneTime;
    // The limit itself still counts as fine; only a larger gap, in either direction, is a skew.
    return gap > double(ClockSkewLimitSeconds) ? ClockCheck::Skew : ClockCheck::Fine;
}

void TDMasterWindowController::handleHostClientTimeGap(const QVariantMap &info)
{
    const ClockCheck check = clockCheckForInfo(info, QDateTime::currentSecsSinceEpoch());
    if (check == ClockCheck::Fine)
        return;
    QPointer<TDMasterWindowController> self(this);
    const bool zero = check == ClockCheck::ZeroPhoneTime;
    // May be reached from a device callback. The delayed step shows the alert after that callback
    // has returned, and not at all if the controller is gone.
    platform::Dispatch::after(zero ? ZeroClockAlertDelayMs : ClockSkewAlertDelayMs, [self, zero] {
        if (!self)
            return;
        if (zero)
            self->showClockAlert(QStringLiteral("clientTimestamp 为0？"), QStringLiteral("请程序员检查代码"));
        else
            self->showClockAlert(platform::L(QStringLiteral("Clock Error")),
                                 platform::L(QStringLiteral("Please adjust clock")));
    });
}

void TDMasterWindowController::showClockAlert(const QString &message, const QString &informative)
{
    // An alert on a window behind others could go unseen, so the window is brought forward first.
    if (m_window && !m_window->isActiveWindow()) {
        m_window->raise();
        m_window->activateWindow();
    }
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = message;
    alert.informative = informative;
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}

void TDMasterWindowController::heartBeatGoneNotification(QObject *object)
{
    // Anything that is not a device, including one destroyed in the meantime and now null, ends
    // here.
    auto *device = qobject_cast<ZVGenericDevice *>(object);
    if (!device)
        return;
    const bool usb = qobject_cast<ZVUSBDevice *>(device) != nullptr;
    TDUsage::logEvent(QStringLiteral("A400005"),
                      {{QStringLiteral("connect_type"), usb ? 0 : 1}, {QStringLiteral("break_type"), 1}});
    // Read before closeDevice(), which may release the device this pointer refers to.
    const qint64 transferType = device->transferType();
    const ZVGenericDevicePtr open = currentDevice();
    // The serial is compared as well, because the same phone may be represented by another device
    // object.
    if (open && (open.data() == device || open->serialNumber() == device->serialNumber()))
        closeDevice(open);

    const auto L = [](const char *key) { return platform::L(QString::fromUtf8(key)); };
    // Shown after the close, because ejectAction() takes away a guidance panel that is up. Other
    // transfer types get no panel.
    if (transferType == ZVGenericDevice::TransferTypeWifi)
        showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeString(
            L("无线网络断开"), L("Wifi session is closed reason"), L("Wifi session is closed"), L("Back To Home"),
            QStringLiteral("error_wrong"), L("Get help"), wifiHelpURL(), QString());
    else if (transferType == ZVGenericDevice::TransferTypeUSB)
        showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeString(
            L("connect device error"), L("connect device error reason (AOA)"), L("Re-plugin your device"),
            L("Back To Home"), QStringLiteral("error_wrong"), L("Check for Solutions"), usbHelpURL(), QString());
}

// Acts only if the start page is in the cache; a page made later starts without the earlier phone
// entries anyway.
void TDMasterWindowController::resetIntroView()
{
    if (auto *intro = qobject_cast<ZVIntroViewController *>(managedViewControllerWithURL(SidebarTandemo))) {
        intro->resetView();
        intro->removeAllPhoneView();
    }
}

// Leaves the closing to the sidebar, which knows the phone's row, and waits until that has
// happened on the main thread.
void TDMasterWindowController::closeDevice(const ZVGenericDevicePtr &device)
{
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::mainSync([self, device] {
        if (self && self->m_sidebarController)
            self->m_sidebarController->ejectDevice(device);
    });
}

void TDMasterWindowController::closeUSBDevice(const QString &serialNumber)
{
    if (!platform::Dispatch::isMainThread()) {
        // Called from another thread, the method runs itself again on the main thread and waits,
        // so the phone is closed when the caller goes on.
        QPointer<TDMasterWindowController> self(this);
        platform::Dispatch::mainSync([self, serialNumber] {
            if (self)
                self->closeUSBDevice(serialNumber);
        });
        return;
    }
    // Only the phone that is open can be closed here. The empty serial is tested first, since
    // serialNumber() is empty too when nothing is open.
    if (serialNumber.isEmpty() || !m_client || serialNumber != this->serialNumber())
        return;
    // The sidebar is asked first so that its row goes as well. If it did not eject the phone, the
    // closing steps are run directly.
    const bool ejected = m_sidebarController && m_sidebarController->ejectDevice(m_client->device());
    if (!ejected)
        ejectAction(m_client);
}

// Drops the pages built on the page base, which hold the phone's client. Plug-in pages and the
// start page stay cached, as they do not depend on a phone.
void TDMasterWindowController::ejectDevicePages()
{
    for (auto it = m_viewControllers.begin(); it != m_viewControllers.end();) {
        auto *page = qobject_cast<ZVRightViewController *>(it.value().object);
        if (!page || it.value().plugin) {
            ++it;
            continue;
        }
        page->cleanUp();
        if (QWidget *view = page->view()) {
            view->hide();
            view->setParent(nullptr);
        }
        // The page in front is forgotten along with its views, so nothing points to it once it is
        // deleted.
        if (m_currentViewController.object == page) {
            if (m_window)
                removeAllSubviews(m_window->titleBarView());
            removeAllSubviews(m_rightBaseView);
            m_currentViewController = {};
            m_currentURL.clear();
        }
        // Deleted later rather than here, because the eject may have been started from the page's
        // own code, which still has to return.
        page->deleteLater();
        // erase() gives the next position, so the loop advances only here or in the skipped case
        // above.
        it = m_viewControllers.erase(it);
    }
}

void TDMasterWindowController::dropClient(ZVDeviceClient *client)
{
    if (!client)
        return;
    // Told to stop in any case, even when the client belongs to someone else and is not deleted
    // here.
    client->cleanUpForQuit();
    // Only the client this controller made is released here.
    if (client->parent() == this)
        client->deleteLater();
}

// Takes everything that belongs to the phone out of the window and ends its client. The order
// matters: pages, audio bar and sheet go while the client still exists, then the client, and last
// the start page is selected.
void TDMasterWindowController::ejectAction(ZVDeviceClient *client)
{
    // Right after start nothing is open yet, and a stray eject must not pull
    // the start page away; an open phone is always closed.
    if (now() - m_launchTime < EjectGuardSeconds && !m_client)
        return;
    ejectDevicePages();
    if (hasAudioUI())
        closeAudioPlayerAction(nullptr);
    if (m_attachedSheet)
        endSheet(m_attachedSheet, 0);
    cleangrayoutWindow();

    // Has to be read before m_client is cleared, after which the serial is empty.
    const QString serial = serialNumber();
    QPointer<ZVDeviceClient> open = m_client;
    // Cleared before the client is ended, so callbacks that still arrive find it is no longer the
    // open one and do nothing.
    m_client = nullptr;
    dropClient(client);
    // The open client is ended too when the caller passed none or another one,
    // so it never keeps watching a phone that is gone.
    if (open && open != client)
        dropClient(open);
    if (!serial.isEmpty())
        ZVLogger::information(QStringLiteral("Device closed: %1").arg(serial));
    selectURLSendNotification(SidebarTandemo, true);
}

// The argument is not compared: the answer is whether a phone is open at all. isUSBDeviceOpened()
// is the one to ask about a particular serial.
bool TDMasterWindowController::isDeviceOpened(ZVGenericDevice *device) const
{
    Q_UNUSED(device);
    return m_client != nullptr;
}

bool TDMasterWindowController::isUSBDeviceOpened(const QString &serialNumber) const
{
    return m_client && this->serialNumber() == serialNumber;
}

bool TDMasterWindowController::isAnyWifiDeviceOpened() const
{
    return m_client != nullptr;
}

bool TDMasterWindowController::isAnyDeviceOpened() const
{
    return m_client != nullptr;
}

// ---------------------------------------------------------------------------
// Connection guidance
// ---------------------------------------------------------------------------

QString TDMasterWindowController::usbHelpURL()
{
    return QStringLiteral("https://bbs.orvello.com/forum.php?mod=viewthread&tid=408645&extra=page%3D1");
}

QString TDMasterWindowController::wifiHelpURL()
{
    return QStringLiteral("https://bbs.orvello.com/thread-516359-1-1.html");
}

// The panel is a child of the grey view and goes first. Both pointers turn null by themselves, so
// calling this with nothing shown is harmless.
void TDMasterWindowController::cleangrayoutWindow()
{
    delete m_authInfoView.data();
    delete m_grayView.data();
}

void TDMasterWindowController::displayDeviceError(const platform::Error &error)
{
    TDUsage::logTag(QStringLiteral("CONNECT_EVENT"), QStringLiteral("FAILED"),
                    QStringLiteral("%1:%2").arg(error.domain()).arg(error.code()), 1, 1);
    ZVLogger::warning(QStringLiteral("Device error %1: %2").arg(error.code()).arg(error.description()));
    const auto L = [](const char *key) { return platform::L(QString::fromUtf8(key)); };
    showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeString(
        L("connect device error"), error.description(), L("Re-plugin your device"), L("Retry"),
        QStringLiteral("error_wrong"), L("Check for Solutions"), usbHelpURL(), QString());
}

void TDMasterWindowController::
    showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeString(
        const QString &heading, const QString &infoText, const QString &title, const QString &yesButtonTitle,
        const QString &imageName, const QString &linkString, const QString &urlString, const QString &qrcodeString)
{
    // Removes an earlier panel first, so there is at most one.
    cleangrayoutWindow();
    if (!m_mainSplitView)
        return;
    auto *gray = new ZVCustomDrawBGView(m_mainSplitView);
    gray->setObjectName(QStringLiteral("grayView"));
    // An alpha of 77 out of 255 is about 30 per cent black, so the page stays visible underneath.
    gray->setBackgroundColor(QColor(0, 0, 0, 77));
    m_grayView = gray;

    auto *panel = new QWidget(gray);
    panel->setObjectName(QStringLiteral("authInfoView"));
    panel->setAutoFillBackground(true);
    panel->setFixedSize(480, 340);
    auto *layout = new QVBoxLayout(panel);
    const auto addLabel = [&](const QString &text, const QString &name) {
        auto *label = new QLabel(text, panel);
        label->setObjectName(name);
        // The text may be an error's description; as plain text, a "<" in it is shown and not read
        // as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return label;
    };
    addLabel(title, QStringLiteral("authTitle"));
    auto *image = addLabel(QString(), QStringLiteral("authImage"));
    image->setProperty("imageName", imageName);
    const QImage picture = NSImageFinderImage::imageNamed(imageName);
    // Fitted into 96 by 96 with its proportions kept: a picture of 192 by 96 becomes 96 by 48. A
    // missing picture leaves the label empty.
    if (!picture.isNull())
        image->setPixmap(QPixmap::fromImage(picture.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    addLabel(heading, QStringLiteral("authHeading"));
    addLabel(infoText, QStringLiteral("authInfoText"));
    if (!qrcodeString.isEmpty())
        addLabel(qrcodeString, QStringLiteral("authQrcode"));
    auto *link = new QLabel(panel);
    link->setObjectName(QStringLiteral("authLink"));
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    link->setAlignment(Qt::AlignCenter);
    // This label is rich text, so both parts are escaped, an "&" in the address becoming "&amp;".
    // Both go in with one arg() call, so a sequence such as "%2F" in the address is not taken for
    // the second placeholder.
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(urlString.toHtmlEscaped(), linkString.toHtmlEscaped()));
    link->setProperty("urlString", urlString);
    layout->addWidget(link);
    auto *yes = new QPushButton(yesButtonTitle, panel);
    yes->setObjectName(QStringLiteral("authYesButton"));
    layout->addWidget(yes, 0, Qt::AlignCenter);
    auto *update = new QPushButton(platform::L(QStringLiteral("Check for Updates")), panel);
    update->setObjectName(QStringLiteral("authUpdateButton"));
    layout->addWidget(update, 0, Qt::AlignCenter);
    m_authInfoView = panel;

    QPointer<TDMasterWindowController> self(this);
    connect(yes, &QPushButton::clicked, this, [self] {
        // Put off to a later turn of the main thread, so the button has finished handling its
        // click before the reload removes the panel it sits in.
        platform::Dispatch::main([self] {
            if (self)
                self->_reloadDevice();
        });
    });
    connect(update, &QPushButton::clicked, this, &TDMasterWindowController::checkForUpdate);
    gray->show();
    gray->raise();
    panel->show();
    // Gives the grey view its size and centres the panel, so the two pointers must be set by now.
    updateViewLayout();
}

QWidget *TDMasterWindowController::authInfoView() const
{
    return m_authInfoView.data();
}

QWidget *TDMasterWindowController::grayView() const
{
    return m_grayView.data();
}

// ---------------------------------------------------------------------------
// Progress sheet
// ---------------------------------------------------------------------------

void TDMasterWindowController::updateSpinStatus(bool spinning)
{
    Q_UNUSED(spinning);
}

void TDMasterWindowController::updateStatusLabel(const QString &text)
{
    Q_UNUSED(text);
}

ZVTaskProgressPanel *TDMasterWindowController::progressPanel() const
{
    return m_progressPanel.data();
}

QWidget *TDMasterWindowController::attachedSheet() const
{
    return m_attachedSheet.data();
}

void TDMasterWindowController::beginProgressPanelFileName(const QString &title, const QString &fileName)
{
    // One panel at a time: a second start while one is shown changes nothing, not even the texts.
    if (m_progressPanel)
        return;
    m_progressPanel = ZVTaskProgressPanel::panelWithDelegate(this, this);
    // A cancel of an earlier task must not stop this one.
    m_stopProgressPanel = false;
    ZVTaskProgressPanel *panel = m_progressPanel;
    panel->setIndeterminate(true);
    panel->setMaxValue(100);
    panel->setDoubleValue(0);
    panel->setIndeterminate(false);
    panel->startAnimation();
    panel->speedField()->setText(QString());
    panel->speedField()->setToolTip(platform::L(QStringLiteral("TransferSpeedAndSize")));
    panel->titleField()->setText(title);
    panel->fileField()->setText(fileName);

    QDialog *sheet = panel->window();
    if (m_window) {
        // The window flags are passed along because setParent() without them would turn the dialog
        // into an ordinary child inside the window.
        sheet->setParent(m_window, sheet->windowFlags());
        sheet->setWindowModality(Qt::WindowModal);
        // Placed as the window (or the page) asks, in bottom-left window terms.
        const qreal frameHeight = m_window->height();
        const QRectF proposed((m_window->width() - sheet->width()) / 2.0, frameHeight - sheet->height(), sheet->width(),
                              sheet->height());
        const QRectF placed = windowWillPositionSheetUsingRect(proposed);
        // The answer's y is the edge the sheet hangs from, measured from the bottom. In a window
        // 700 high with a title bar of 40 it is 660, so the sheet starts at 700 - 660 = 40, just
        // below the bar.
        const QPointF topLeft(placed.x(), frameHeight - placed.y());
        sheet->move(m_window->mapToGlobal(topLeft.toPoint()));
    }
    m_attachedSheet = sheet;
    sheet->show();
    sheet->raise();
}

// A null text means "leave as it is" and an empty one means "clear", so callers can change a
// single field. Without a panel the call does nothing, which covers reports that arrive after a
// cancel.
void TDMasterWindowController::updateProgressPanelFileNameSpeedProgressValue(const QString &title,
                                                                             const QString &fileName,
                                                                             const QString &speed, double progressValue)
{
    ZVTaskProgressPanel *panel = m_progressPanel;
    if (!panel)
        return;
    if (!speed.isNull()) {
        panel->speedField()->setText(speed);
        if (speed.isEmpty())
            panel->speedField()->setToolTip(QString());
    } else {
        // A null speed keeps the text shown but still takes away the tool tip.
        panel->speedField()->setToolTip(QString());
    }
    if (!title.isNull())
        panel->titleField()->setText(title);
    if (!fileName.isNull())
        panel->fileField()->setText(fileName);
    // A value of 0 or less switches the bar to its busy look, until the first real progress
    // arrives.
    panel->setIndeterminate(progressValue <= 0);
    panel->setDoubleValue(progressValue);
}

void TDMasterWindowController::endSheet(QWidget *sheet, int returnCode)
{
    if (!sheet)
        return;
    // Forgotten before the end handler runs, so attachedSheet() no longer reports a sheet that is
    // closing.
    if (sheet == m_attachedSheet)
        m_attachedSheet = nullptr;
    sheet->hide();
    didEndSheetReturnCode(sheet, returnCode);
}

void TDMasterWindowController::didEndSheetReturnCode(QWidget *sheet, int returnCode)
{
    Q_UNUSED(returnCode);
    // Other sheets need no further work; only the progress panel is closed and released here.
    if (!m_progressPanel || sheet != m_progressPanel->window())
        return;
    sheet->close();
    // Deleted later, since the call may come from one of the panel's own buttons.
    m_progressPanel->deleteLater();
    m_progressPanel = nullptr;
}

void TDMasterWindowController::endProgressPanel()
{
    if (!m_progressPanel || !m_progressPanel->window())
        return;
    // Kept in a local variable because endSheet() clears m_progressPanel. The panel's deletion is
    // put off, so the sheet is still there for the last line.
    QDialog *sheet = m_progressPanel->window();
    endSheet(sheet, 0);
    sheet->hide();
}

void TDMasterWindowController::cancelProgressPanelAction(QObject *sender)
{
    Q_UNUSED(sender);
    if (!m_progressPanel)
        return;
    if (QDialog *sheet = m_progressPanel->window()) {
        endSheet(sheet, 0);
        sheet->hide();
    }
    m_progressPanel = nullptr;
    // The running task is not stopped from here. It has to ask shouldStopProgressPanel() itself,
    // and the flag stays up until it is reset or a new panel begins.
    m_stopProgressPanel = true;
}

void TDMasterWindowController::resetStopProgressPanel()
{
    m_stopProgressPanel = false;
}

bool TDMasterWindowController::shouldStopProgressPanel() const
{
    return m_stopProgressPanel;
}

// The page in front may place the sheet itself. Otherwise the proposed position and size are kept
// except for the vertical place, which becomes the lower edge of the title bar.
QRectF TDMasterWindowController::windowWillPositionSheetUsingRect(const QRectF &rect) const
{
    if (QObject *page = currentViewController()) {
        if (page->metaObject()->indexOfMethod("windowWillPositionSheetUsingRect(QRectF)") >= 0) {
            QRectF answer;
            QMetaObject::invokeMethod(page, "windowWillPositionSheetUsingRect", Qt::DirectConnection,
                                      Q_RETURN_ARG(QRectF, answer), Q_ARG(QRectF, rect));
            return answer;
        }
    }
    if (!m_window)
        return rect;
    QRectF placed = rect;
    placed.moveTop(m_window->height() - m_window->titleBarHeight());
    return placed;
}

QObject *TDMasterWindowController::windowWillReturnFieldEditorToObject(QObject *object) const
{
    // Null means the field uses its usual editor; only search fields share the special one.
    if (!qobject_cast<ZVSearchField *>(object))
        return nullptr;
    ZVSearchFieldEditor *editor = ZVSearchFieldEditor::sharedEditor();
    editor->setFieldEditor(true);
    return editor;
}

// ---------------------------------------------------------------------------
// In-window preview
// ---------------------------------------------------------------------------

ZVPhotoPreviewController *TDMasterWindowController::photoPreviewController() const
{
    return m_photoPreviewController.data();
}

QString TDMasterWindowController::previewTitleForItemInItems(const ZVViewModelPtr &item, const ZVViewModelList &items)
{
    // The third of ten items gives "3 / 10". An item that is not in the list gives only the total,
    // "10".
    const qsizetype index = items.indexOf(item);
    if (index < 0)
        return QStringLiteral("%1").arg(items.size());
    return QStringLiteral("%1 / %2").arg(index + 1).arg(items.size());
}

// Shows a photo in place of the page and fetches the full picture from the phone. It is called
// again for each step to a neighbour, so it must cope with a preview already open and a download
// still running.
void TDMasterWindowController::inAppPreviewItemWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    if (!item || item->isAlbum() || item->isDir())
        return;
    m_inappPreviewItem = item;

    QRectF fromRect;
    if (auto *page = qobject_cast<ZVRightViewController *>(currentViewController())) {
        const QRectF screenRect = page->screenRectForItem(item);
        // Worked out before the page leaves the window, while its view can still translate screen
        // positions. Empty when the item has no place on screen.
        if (QWidget *view = page->view(); view && !screenRect.isEmpty())
            fromRect = QRectF(view->mapFromGlobal(screenRect.topLeft().toPoint()), screenRect.size());
        page->removeFromWindow();
    }
    removeAllSubviews(m_rightBaseView);

    // Kept while stepping from photo to photo and released only when the preview is closed.
    if (!m_photoPreviewController) {
        m_photoPreviewController = new ZVPhotoPreviewController(this);
        m_photoPreviewController->setDelegate(this);
    }
    ZVPhotoPreviewController *preview = m_photoPreviewController;
    preview->setProgress(0);
    preview->showInSuperviewFromRectWithViewModel(m_rightBaseView, fromRect, item);
    preview->startLoadingAnimation();
    preview->setTitle(title);

    const QString rawName = item->rawfilename();
    const QString folder = NSApplicationZorvia::applicationTemporaryFolder();
    const QString localPath = QDir(folder).filePath(rawName);
    // Set before the download starts, because its callbacks compare with this name. It also marks
    // a download still running for the previous photo as no longer wanted.
    m_previewShared->setName(rawName);
    if (!m_client || !item->zvfile())
        return;

    // What the callbacks of one download share. It is held by shared pointer, so it lives as long
    // as a callback does, even after the controller. The total starts at 1 so that the ratio never
    // divides by zero.
    struct Download
    {
        QMutex mutex;
        quint64 totalBytes = 1;
        QStringList written;
    };
    auto download = std::make_shared<Download>();
    std::shared_ptr<PreviewShared> shared = m_previewShared;
    QPointer<TDMasterWindowController> self(this);
    // Compares by file name, using only shared data, so it can be asked without touching the
    // controller.
    const auto stillShown = [shared, rawName] { return shared->name() == rawName; };

    // The finish callback needs the list of written files, and the progress callback the total, so
    // both are gathered along the way. A file of the same name in the temporary folder is
    // replaced; once the controller is gone the conflict answer is to stop.
    m_photoPreviewDownloadOperation =
        m_client
            ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                {item->zvfile()}, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; },
                [self, download, stillShown](quint64, quint64 totalBytes) {
                    {
                        QMutexLocker lock(&download->mutex);
                        download->totalBytes = std::max<quint64>(totalBytes, 1);
                    }
                    if (self && stillShown() && self->m_photoPreviewController)
                        self->m_photoPreviewController->setProgress(0);
                },
                [self](const ZVFilePtr &, const QString &, qint32 *answer) {
                    *answer = self ? ZVConflictAnswerReplace : ZVConflictAnswerStop;
                },
                [](const QString &) {},
                [self, download, stillShown, rawName](const ZVFilePtr &file, quint64, quint64, quint64 bytesDone) {
                    // Answers false as soon as the preview has closed or moved to another photo,
                    // or when the report is about a different file.
                    if (!self || !stillShown() || !file || QFileInfo(file->path()).fileName() != rawName)
                        return false;
                    double ratio = 0;
                    {
                        QMutexLocker lock(&download->mutex);
                        // 512 bytes of 2048 give 0.25. Only the division is done under the lock;
                        // the display is updated afterwards on the main thread.
                        ratio = double(bytesDone) / double(download->totalBytes);
                    }
                    platform::Dispatch::main([self, ratio, stillShown] {
                        // Asked again, since another photo may have been opened while this step
                        // was waiting.
                        if (self && stillShown() && self->m_photoPreviewController)
                            self->m_photoPreviewController->setProgress(ratio);
                    });
                    return true;
                },
                [download](const QString &hostPath, bool) {
                    QMutexLocker lock(&download->mutex);
                    download->written << hostPath;
                },
                [self, download, stillShown, item, localPath](const platform::Error &error, bool stopped) {
                    // Comes before the test for the controller, so the files of a stopped transfer
                    // are removed even if the controller no longer exists.
                    if (stopped) {
                        QMutexLocker lock(&download->mutex);
                        for (const QString &path : std::as_const(download->written))
                            QFile::remove(path);
                        return;
                    }
                    if (!self || !stillShown())
                        return;
                    ZVPhotoPreviewController *preview = self->m_photoPreviewController;
                    self->m_photoPreviewDownloadOperation.reset();
                    if (!preview)
                        return;
                    preview->setProgress(1.0);
                    preview->stopLoadingAnimation();
                    if (error) {
                        preview->showBrokenImage();
                        return;
                    }
                    const QUrl url = QUrl::fromLocalFile(localPath);
                    item->setCachedURL(url);
                    QFile file(localPath);
                    // The file is opened because Qt sets a file's time only on an open file. An
                    // item without a valid date leaves the time as it is.
                    if (file.open(QIODevice::ReadWrite) && item->modifiedDate().isValid())
                        file.setFileTime(item->modifiedDate(), QFileDevice::FileModificationTime);
                    preview->revealImage(url);
                });
}

void TDMasterWindowController::photoPreviewControllerClosed(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerClosed=%1").arg(quintptr(preview), 0, 16));
    if (preview == m_photoPreviewController) {
        m_photoPreviewController->deleteLater();
        m_photoPreviewController = nullptr;
    }
    m_inappPreviewItem.reset();
    // With no name set, callbacks still to come from a download find that their photo is not
    // shown.
    m_previewShared->setName({});
    // The page stayed the current one during the preview and only its view was taken out, so it is
    // put back without a new selection.
    showPageView(viewOfPage(m_currentViewController));
    if (auto *page = qobject_cast<ZVRightViewController *>(currentViewController())) {
        // Gives the keyboard back to the page, which lost it when its view was removed.
        if (QWidget *responder = page->firstResponder())
            responder->setFocus();
    }
}

void TDMasterWindowController::photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerPreviousAction=%1").arg(quintptr(preview), 0, 16));
    auto *page = qobject_cast<ZVRightViewController *>(currentViewController());
    // The order is the page's. When it has no earlier item the answer is null and the photo shown
    // simply stays.
    if (page && m_inappPreviewItem)
        showPreviewItemOfPage(page->previousItemBefore(m_inappPreviewItem), page);
}

void TDMasterWindowController::photoPreviewControllerNextAction(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerNextAction=%1").arg(quintptr(preview), 0, 16));
    auto *page = qobject_cast<ZVRightViewController *>(currentViewController());
    if (page && m_inappPreviewItem)
        showPreviewItemOfPage(page->nextItemAfter(m_inappPreviewItem), page);
}

// Selects before previewing, so the page's selection already matches the photo when the preview
// asks where the item is on screen, and again when the user returns.
void TDMasterWindowController::showPreviewItemOfPage(const ZVViewModelPtr &item, ZVRightViewController *page)
{
    if (!item || !page)
        return;
    page->selectItem(item);
    inAppPreviewItemWithTitle(item, previewTitleForItemInItems(item, page->allViewModelItems()));
}

void TDMasterWindowController::photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerDeleteAction=%1").arg(quintptr(preview), 0, 16));
    // A copy, because the question below waits for the user and the member may change in the
    // meantime.
    const ZVViewModelPtr item = m_inappPreviewItem;
    if (!item)
        return;
    ZVLogger::debug(QStringLiteral("delete"));
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.buttons = {platform::L(QStringLiteral("Delete")), platform::L(QStringLiteral("Cancel"))};
    alert.title =
        platform::L(QStringLiteral("Delete selected %d file?")).replace(QStringLiteral("%d"), QStringLiteral("1"));
    alert.informative = platform::L(QStringLiteral("Deleted file cannot be restored!"));
    // Index 1 is Cancel, so the escape key has the same effect as that button.
    alert.extra.insert(QStringLiteral("escapeButton"), 1);
    if (platform::Prompter::current().runAlert(alert).buttonIndex == 1)
        return;

    auto *page = qobject_cast<ZVRightViewController *>(currentViewController());
    // Looked up before the deletion; afterwards the item has no place in the list from which to
    // find a neighbour.
    ZVViewModelPtr neighbour = page ? page->previousItemBefore(item) : ZVViewModelPtr();
    // A page that answers with the item itself has no other to offer, so the preview is closed in
    // the end instead of showing the deleted photo.
    if (neighbour == item)
        neighbour.reset();
    item->cleanupThumbnail(m_client);
    if (!page)
        return;
    QPointer<TDMasterWindowController> self(this);
    QPointer<ZVRightViewController> pagePointer(page);
    page->doDeleteCallback({item}, [self, pagePointer, neighbour](const platform::Error &) {
        if (!self)
            return;
        // The page may have gone while the deletion ran. Without it, or without a neighbour, the
        // preview is closed.
        if (neighbour && pagePointer) {
            self->showPreviewItemOfPage(neighbour, pagePointer);
        } else if (self->m_photoPreviewController) {
            self->m_photoPreviewController->closeAction(nullptr);
        }
    });
}

// ---------------------------------------------------------------------------
// Audio-player bar
// ---------------------------------------------------------------------------

ZVAudioPlayerViewController *TDMasterWindowController::audioPlayerViewController() const
{
    return m_audioPlayerViewController.data();
}

// Having a player is not enough: on the start page its view is detached, and the bar then takes no
// room in the layout.
bool TDMasterWindowController::hasAudioUI() const
{
    return m_window && m_audioPlayerViewController && m_audioPlayerViewController->view() &&
           m_audioPlayerViewController->view()->parentWidget() == m_window->contentView();
}

void TDMasterWindowController::updateAudioPlayer(const QVariantMap &state)
{
    // Held for the whole update, so the bar cannot be closed between being made and being given
    // its state.
    QMutexLocker lock(&m_audioPlayerUILock);
    // Made at the first state that arrives. Later calls only pass the state on and do not attach
    // the view again.
    if (!m_audioPlayerViewController) {
        m_audioPlayerViewController = new ZVAudioPlayerViewController(this);
        m_audioPlayerViewController->setMainViewController(this);
        m_audioPlayerViewController->setSerialNumber(serialNumber());
        if (m_window) {
            QWidget *bar = m_audioPlayerViewController->view();
            bar->setParent(m_window->contentView());
            bar->show();
        }
        updateViewLayout();
    }
    m_audioPlayerViewController->updatePlayer(state);
}

void TDMasterWindowController::closeAudioPlayerAction(QObject *sender)
{
    Q_UNUSED(sender);
    // Gives up instead of waiting: while an update holds the lock, the request to close is
    // dropped.
    if (!m_audioPlayerUILock.tryLock())
        return;
    try {
        if (m_audioPlayerViewController) {
            if (QWidget *bar = m_audioPlayerViewController->view()) {
                bar->hide();
                bar->setParent(nullptr);
            }
            // The links to this controller and the phone are cut at once, because the object
            // itself lives on until the event loop deletes it.
            m_audioPlayerViewController->setMainViewController(nullptr);
            m_audioPlayerViewController->setSerialNumber(QString());
            m_audioPlayerViewController->deleteLater();
            m_audioPlayerViewController = nullptr;
        }
        // Comes after the pointer is cleared, so hasAudioUI() is false and the split view gets the
        // bar's height back.
        updateViewLayout();
        platform::NotificationCenter::defaultCenter().post(AudioPlayActionNotification);
    } catch (const std::exception &e) {
        // Standard exceptions end here, so the unlock below is still reached and later updates are
        // not blocked.
        ZVLogger::error(QStringLiteral("closeAudioPlayerAction exception:%1").arg(QString::fromUtf8(e.what())));
    }
    m_audioPlayerUILock.unlock();
}

bool TDMasterWindowController::isAudioPlayerPaused() const
{
    if (!m_audioPlayerViewController)
        return false;
    // The player's host is found through the parent, so with a parent of another class the answer
    // is always false.
    auto *delegate = qobject_cast<AppDelegate *>(parent());
    AudioPlayerHost *host = delegate ? delegate->audioPlayerHost() : nullptr;
    return host && host->audioPlayerStatus() == QStringLiteral("paused");
}

// Needs an open phone; without one the result is an empty address. The file object is made for
// this call and carries only the path.
QUrl TDMasterWindowController::downloadAudioFileToLocalPath(const QString &phonePath, const QString &localPath)
{
    if (!m_client)
        return {};
    auto file = std::make_shared<ZVAudioFile>();
    file->setPath(phonePath);
    return m_client->downloadAudioPlayUrlToLocalPath(file, localPath);
}
