/*
 * Builds the main window and decides what fills it. A sidebar selection arrives as a notification,
 * is resolved to a cached or newly made page, and that page's view and toolbar replace those in
 * the right pane and the title bar. Pages come from the view controller registry or, failing that,
 * from plug-in classes, and are cached by sidebar URL. updateViewLayout() derives the frames of
 * sidebar, right pane, audio bar and toolbar from the content view's size, after each switch and
 * each resize. Steps that arrive on other threads are queued for the main thread and dropped if
 * the controller is gone by then.
 */
#include "window/TDMasterWindowController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVTextField.h"
#include "cloud/ZVCloudAccountManager.h"
#include "cloud/ZVInvalidTokenWindow.h"
#include "connect/ZVIntroViewController.h"
#include "content/TDMasterWindowControllerDelegate.h"
#include "content/ZVRightViewController.h"
#include "dialogs/TDDialogPrompter.h"
#include "dialogs/ZVTaskProgressPanel.h"
#include "home/TDPageNotAvailableViewController.h"
#include "media/ZVAudioPlayerViewController.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "pluginapi/TDMasterAppSidebarProtocol.h"
#include "pluginhost/TDClassRegistry.h"
#include "pluginhost/TDMasterPluginController.h"
#include "shell/AppDelegate.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "window/TDMasterSplitView.h"
#include "window/TDViewControllerRegistry.h"

#include "common/ZVSidebarRows.h"
#include <QAction>
#include <QApplication>

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QScreen>

namespace {

using ZVSidebarRows::SidebarQuipnotes;
using ZVSidebarRows::SidebarTandemo;

// A page's optional hook, when its class declares it as an invokable method.
bool invokeIfAnswers(QObject *object, const char *signature, QGenericArgument argument = QGenericArgument())
{
    if (!object)
        return false;
    // indexOfMethod() wants the full signature, such as setDeviceDone(), and gives -1 for a method
    // not declared invokable. A page without the hook is a normal case, so nothing is logged.
    const int index = object->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    // invokeMethod() takes the bare name, so the signature is cut at its bracket: layoutSubView()
    // becomes layoutSubView.
    const QByteArray name = QByteArray(signature).left(QByteArray(signature).indexOf('('));
    return QMetaObject::invokeMethod(object, name.constData(), Qt::DirectConnection, argument);
}

QWidget *invokeForWidget(QObject *object, const char *signature)
{
    if (!object || object->metaObject()->indexOfMethod(signature) < 0)
        return nullptr;
    // Stays null if the call fails, for example because the method is declared with another return
    // type; callers take null as no view.
    QWidget *widget = nullptr;
    const QByteArray name = QByteArray(signature).left(QByteArray(signature).indexOf('('));
    QMetaObject::invokeMethod(object, name.constData(), Qt::DirectConnection, Q_RETURN_ARG(QWidget *, widget));
    return widget;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation and the window
// ---------------------------------------------------------------------------

TDMasterWindowController::TDMasterWindowController(QObject *parent)
    : QObject(parent), m_previewShared(std::make_shared<PreviewShared>())
{
    m_launchTime = now();
    // Made here so that the account manager exists and follows logouts.
    ZVCloudAccountManager::shareInstance();

    m_window = new TDMasterWindow();
    // The callbacks below are kept by other objects and may run after this controller is gone.
    // Through the weak pointer a close request then does nothing and the page row comes back
    // empty.
    QPointer<TDMasterWindowController> self(this);
    m_window->setCloseHandler([self] {
        if (self)
            self->closeThisWindow();
    });
    // File dialogs open in the folder of the kind of page in front.
    TDDialogPrompter::setPageRowProvider([self] { return self ? self->currentURL() : QString(); });
    QWidget *content = m_window->contentView();

    m_mainSplitView = new TDMasterSplitView(content);
    m_mainSplitView->setGeometry(content->rect());

    m_sidebarController = new ZVMasterSidebarViewController(this);
    m_sidebarController->setMasterWindowController(this);
    if (QWidget *sidebar = m_sidebarController->view()) {
        // setParent() hides a widget, so the sidebar has to be shown again after it moves into the
        // split view.
        sidebar->setParent(m_mainSplitView);
        sidebar->setGeometry(0, 0, SidebarWidth, m_mainSplitView->height());
        sidebar->show();
    }

    m_rightBaseView = new ZVCustomDrawBGView(m_mainSplitView);
    m_rightBaseView->setObjectName(QStringLiteral("rightBaseView"));
    m_rightBaseView->setBackgroundColor(Qt::white);
    // One point is left for the divider: with a content width of 1036 the pane starts at 208 and
    // is 828 wide.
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
    m_window->addAction(quit);

    m_watchedContentView = content;
    content->installEventFilter(this);
    // Starting a single-shot timer that is still waiting begins its delay again, so a burst of
    // requests ends in one recount.
    m_reloadAllFilesCountTimer.setSingleShot(true);
    m_reloadAllFilesCountTimer.setInterval(ReloadAllFilesCountDelayMs);
    connect(&m_reloadAllFilesCountTimer, &QTimer::timeout, this, &TDMasterWindowController::reloadAllFilesCount);

    // The observers must be in place before the selection below: the first page is made only when
    // the selection notification reaches sidebarSelectionChanged().
    registerObservers();
    updateViewLayout();

    // The notes row is only selected when a plug-in offers it; otherwise the window opens on the
    // Tandemo row.
    const bool hasNotes = TDMasterPluginController::sharedInstance()->hasSidebarUrl(SidebarQuipnotes);
    selectURLSendNotification(hasNotes ? SidebarQuipnotes : SidebarTandemo, true);
}

TDMasterWindowController::~TDMasterWindowController()
{
    // Unsubscribed first, so that notifications posted while the members are taken down no longer
    // reach this object.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_previewShared->setName({});
    m_reloadAllFilesCountTimer.stop();
    // Pages go first: they own the views that sit in the window.
    m_currentViewController = {};
    // The cache is emptied before its pages are deleted, so a lookup made from a page's destructor
    // finds nothing instead of a half-destroyed page.
    QHash<QString, Page> pages = std::exchange(m_viewControllers, {});
    for (const Page &page : std::as_const(pages)) {
        // A plug-in page belongs to its shared pointer and goes when the last reference is
        // dropped; deleting its object here as well would destroy it twice. That is also why the
        // current page was reset above.
        if (!page.plugin)
            delete page.object.data();
    }
    pages.clear();
    delete m_pageNotAvailable.data();
    delete m_photoPreviewController.data();
    delete m_audioPlayerViewController.data();
    delete m_progressPanel.data();
    delete m_invalidTokenWindow.data();
    dropAuthInfoView();
    // The client is cleaned up and deleted before the wait below, so that its operations are
    // ending by the time the wait begins.
    if (m_client) {
        m_client->cleanUpForQuit();
        delete m_client.data();
    }
    // Device answers still on their way must not reach a process that is
    // tearing down its application object; ended operations answer quickly.
    ZVDeviceClient::waitForIdle(ClientsIdleWaitMs);
    // The filter comes off before the window is deleted, since the content view goes with the
    // window and sends events while it does.
    if (m_watchedContentView)
        m_watchedContentView->removeEventFilter(this);
    delete m_window.data();
}

void TDMasterWindowController::registerObservers()
{
    // Each observer is registered under this object, so the one removeObserver() call in the
    // destructor drops them together.
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, ZVMasterSidebarViewSelectionChangedNotification, nullptr,
                       [this](const platform::Notification &n) {
                           sidebarSelectionChanged(
                               n.userInfo.value(ZVMasterSidebarEntityKey).value<ZVMasterSidebarViewModel::Pointer>());
                       });
    center.addObserver(this, HeartBeatGoneNotification, nullptr, [this](const platform::Notification &n) {
        // The device is held weakly because it may be deleted before the queued step runs; the
        // handler then receives null.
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
            // The answer may come on another thread and much later, so it is passed to the main
            // thread and both objects are checked again there. If another phone has become the
            // current one meanwhile, the answer is dropped, as it describes the earlier phone.
            client->updateDiskspaceInfo([self, client](const QVariantMap &info, const platform::Error &error) {
                platform::Dispatch::main([self, client, info, error] {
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

void TDMasterWindowController::runOnMainThread(const std::function<void(TDMasterWindowController *)> &step)
{
    // On the main thread the step has finished when this returns. From another thread it is only
    // queued, so the caller cannot count on its effects yet.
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
    // The login state is looked at each time the window is brought to the front, not only at the
    // first showing.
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
    // The same answer as the application menu's Check for Updates.
    if (auto *delegate = qobject_cast<AppDelegate *>(parent()))
        delegate->checkForUpdate();
}

double TDMasterWindowController::now()
{
    // Read through the injectable clock, so the start-up guard can be passed
    // without waiting for it.
    return platform::Clock::currentMSecsSinceEpoch() / 1000.0;
}

bool TDMasterWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the content view kept aside: while the window is being
    // destroyed its children still send events, and the window itself must
    // not be reached through its half-destroyed type.
    if (m_watchedContentView && watched == m_watchedContentView.data() && event->type() == QEvent::Resize)
        updateViewLayout();
    // The base filter returns false, so the event is only observed here and the content view still
    // gets it.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Content switching
// ---------------------------------------------------------------------------

void TDMasterWindowController::selectURLSendNotification(const QString &url, bool sendNotification)
{
    ZVLogger::information(QStringLiteral("Sidebar selects %1").arg(url));
    if (m_sidebarController)
        m_sidebarController->selectURLSendNotification(url, sendNotification);
}

TDMasterWindowController::Page TDMasterWindowController::makePluginPage(const QString &url)
{
    // Goes through the plug-in classes until one names this URL, then creates, caches and returns
    // its page. A class must offer an icon, a URL, a title and a constructor function; with one of
    // them absent or empty it is passed over, even if its URL matches. The try block sits inside
    // the loop so that a plug-in that throws costs only its own entry and the search goes on.
    TDMasterPluginController *plugins = TDMasterPluginController::sharedInstance();
    for (const QString &name : plugins->appSidebarClasses()) {
        try {
            const std::optional<TDPluginClass> cls = TDClassRegistry::classNamed(name);
            if (!cls || !cls->sidebarIcon || !cls->sidebarURL || !cls->sidebarTitle || !cls->initWithDelegate)
                continue;
            const QPixmap icon = cls->sidebarIcon();
            const QString sidebarURL = cls->sidebarURL();
            const QString title = cls->sidebarTitle();
            if (icon.isNull() || sidebarURL.isEmpty() || title.isEmpty() || sidebarURL != url)
                continue;
            // The new object belongs to the shared pointer from here on. The page and the cache
            // hold copies of it, so the plug-in lives at least as long as its cache entry.
            std::shared_ptr<TDMasterAppSidebarProtocol> plugin(cls->initWithDelegate(this));
            if (!plugin)
                continue;
            Page page;
            page.plugin = plugin;
            // The plug-in interface need not be a QObject. If it is not, this is null and the
            // hooks called by name are skipped for the page.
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

TDMasterWindowController::Page TDMasterWindowController::makePage(const ZVMasterSidebarViewModel::Pointer &entity)
{
    const QString url = entity->urlString();
    Page page;
    const QString className = entity->vcClass();
    // Names shorter than two characters are not looked up. Without an object from the registry the
    // row is taken to belong to a plug-in, and makePluginPage() does its own caching.
    if (className.size() >= 2)
        page.object = TDViewControllerRegistry::create(className);
    if (!page.object)
        return makePluginPage(url);

    // The page becomes a child of the controller, and the cache only points to it; the destructor
    // deletes it explicitly so that it goes before the window.
    page.object->setParent(this);
    if (auto *rightPage = qobject_cast<ZVRightViewController *>(page.object)) {
        rightPage->setSidebarUrl(url);
        rightPage->setClient(entity->client());
        rightPage->setMainWindowController(this);
        rightPage->setZvUIStatusObj(this);
        // Called last, so the page already has its URL, client and controller when it is told that
        // the device is set.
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

QWidget *TDMasterWindowController::widgetOfPage(const Page &page, bool toolbar)
{
    // The plug-in is asked first, because its page may carry an object too. Known controller types
    // follow, and only then a lookup by method name, which finds a view solely when the method is
    // invokable.
    if (page.plugin)
        return toolbar ? page.plugin->toolbarView() : page.plugin->view();
    if (auto *rightPage = qobject_cast<ZVRightViewController *>(page.object))
        return toolbar ? rightPage->toolbarView() : rightPage->view();
    if (auto *intro = qobject_cast<ZVIntroViewController *>(page.object))
        return toolbar ? intro->toolbarView() : intro->view();
    return invokeForWidget(page.object, toolbar ? "toolbarView()" : "view()");
}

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
    // The list is a snapshot, so changing parents in the loop does not disturb it. Views are
    // detached and not deleted: they belong to cached pages and return when their row is selected
    // again. Each is hidden first, since a widget without a parent counts as a window.
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        child->hide();
        child->setParent(nullptr);
    }
}

void TDMasterWindowController::sidebarSelectionChanged(const ZVMasterSidebarViewModel::Pointer &entity)
{
    if (!entity)
        return;
    ZVLogger::debug(QStringLiteral("%1 entity=%2").arg(QStringLiteral("sidebarSelectionChanged"), entity->urlString()));
    // The order below matters. The page is resolved first, the leaving page is told while its view
    // is still in place, then both containers are emptied and the new view and toolbar go in. Only
    // then is the arriving page told, followed by layout and keyboard focus. Selecting the current
    // row again runs the whole sequence, with the same page both leaving and arriving.
    const QString url = entity->urlString();
    Page page = m_viewControllers.value(url);
    if (page.isNull())
        page = makePage(entity);
    // A row of a page this version does not have says so instead of leaving
    // a blank pane; the page is not cached, so the row's own page is made
    // once it exists.
    if (page.isNull() && TDViewControllerRegistry::isPlannedButNotBuilt(entity->vcClass()))
        page.object = pageNotAvailable();

    // The overview and entrance pages follow the row on every selection.
    if (page.object && page.object->metaObject()->indexOfProperty("model") >= 0)
        page.object->setProperty("model", QVariant::fromValue(entity));

    // The typed interface is preferred and the call by name is the fallback. At the first
    // selection the current page is empty, so both find nothing and no hook runs.
    if (TDMasterWindowControllerDelegate *leaving = delegateOfPage(m_currentViewController))
        leaving->masterWindowControllerScheduleChildViewWillDisappear(this);
    else // a plug-in page offers the hooks as invokable members
        invokeIfAnswers(m_currentViewController.object,
                        "masterWindowControllerScheduleChildViewWillDisappear(QObject*)", Q_ARG(QObject *, this));

    if (m_window)
        removeAllSubviews(m_window->titleBarView());
    removeAllSubviews(m_rightBaseView);

    // The current page is recorded before its views are fetched and its hook runs, so code called
    // from there already sees the new page. Without a page the URL is cleared too.
    m_currentViewController = page;
    m_currentURL = page.isNull() ? QString() : url;
    if (qobject_cast<ZVIntroViewController *>(page.object) && m_audioPlayerViewController &&
        m_audioPlayerViewController->view()) {
        // The bar's controller stays; only its view leaves the window.
        m_audioPlayerViewController->view()->hide();
        m_audioPlayerViewController->view()->setParent(nullptr);
    }

    if (page.isNull()) {
        ZVLogger::warning(QStringLiteral("ViewController for [%1] is nil").arg(url));
        // The pane stays empty, but the layout still runs, because the audio bar may just have
        // been taken out.
        updateViewLayout();
        return;
    }

    showPageView(viewOfPage(page));
    if (QWidget *toolbar = toolbarViewOfPage(page))
        placeToolbarView(toolbar);
    if (TDMasterWindowControllerDelegate *arriving = delegateOfPage(page))
        arriving->masterWindowControllerScheduleChildViewDidAppear(this);
    else
        invokeIfAnswers(page.object, "masterWindowControllerScheduleChildViewDidAppear(QObject*)",
                        Q_ARG(QObject *, this));
    // Runs after the appear hook, so whatever the page adds to the pane or the title bar there is
    // sized as well.
    updateViewLayout();
    // The page's own view takes the keys as soon as it is in front (type to
    // select, the arrows), not only after a click into it; a page still
    // loading hands the focus over once its view is shown.
    auto *content = qobject_cast<ZVRightViewController *>(page.object);
    // Focus is given only to a visible widget inside this window; a page whose view is not up yet
    // is passed over here.
    QWidget *responder = content ? content->firstResponder() : nullptr;
    if (responder && m_window && responder->window() == m_window && responder->isVisible())
        responder->setFocus(Qt::OtherFocusReason);
}

void TDMasterWindowController::showPageView(QWidget *view)
{
    if (!view || !m_rightBaseView)
        return;
    // setParent() hides the view, hence the show() at the end. Giving it the pane's size first
    // avoids showing it for a moment at its old one.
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
    // With a 44-high bar, y 1 and height 43 from the bottom become top 0 and height 43, which
    // leaves the bar's bottom hairline uncovered.
    toolbar->setGeometry(platform::Geometry::flipped(frame, barHeight).toRect());
    // Only direct children are restyled; fields nested deeper in a toolbar keep their own font and
    // colour.
    for (QObject *child : toolbar->children()) {
        if (auto *field = qobject_cast<ZVTextField *>(child)) {
            field->setBackgroundStyle(2);
            field->setTextColor(NSColorTandemoTheme::TDMasterWindowTitleTextColor());
            field->setFont(NSFontTypography::zorviaLargePlusFont());
        } else if (auto *label = qobject_cast<QLabel *>(child)) {
            const bool selectable = label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            if (!selectable && !label->isEnabled())
                label->setProperty("backgroundStyle", 2);
        }
    }
    toolbar->show();
}

TDPageNotAvailableViewController *TDMasterWindowController::pageNotAvailable()
{
    // Made on first use and shared by the rows that need it. It never enters the page cache, so
    // each such row is looked up afresh on its next selection.
    if (!m_pageNotAvailable) {
        m_pageNotAvailable = new TDPageNotAvailableViewController(this);
        m_pageNotAvailable->setMainWindowController(this);
        m_pageNotAvailable->setZvUIStatusObj(this);
    }
    return m_pageNotAvailable;
}

QObject *TDMasterWindowController::managedViewControllerWithURL(const QString &url) const
{
    const Page page = m_viewControllers.value(url);
    // Null for an unknown URL and also for a plug-in page; the latter is reached through
    // managedPluginPageWithURL().
    return page.plugin ? nullptr : page.object.data();
}

TDMasterAppSidebarProtocol *TDMasterWindowController::managedPluginPageWithURL(const QString &url) const
{
    return m_viewControllers.value(url).plugin.get();
}

QStringList TDMasterWindowController::cachedURLs() const
{
    QStringList urls = m_viewControllers.keys();
    // QHash gives its keys in no fixed order; sorting makes the result repeatable.
    urls.sort();
    return urls;
}

QObject *TDMasterWindowController::currentViewController() const
{
    return m_currentViewController.plugin ? nullptr : m_currentViewController.object.data();
}

TDMasterAppSidebarProtocol *TDMasterWindowController::currentPluginPage() const
{
    return m_currentViewController.plugin.get();
}

void TDMasterWindowController::updateViewLayout()
{
    if (!m_window || !m_mainSplitView)
        return;
    QWidget *content = m_window->contentView();
    const qreal width = content->width();
    const qreal height = content->height();
    // Frames are worked out with the origin at the bottom left. The audio bar
    // belongs to the pages: it lies along the bottom of the right pane, which
    // is that much shorter, while the sidebar keeps the window's height (it
    // would scroll and cut its rows otherwise).
    const QRectF splitFrame(0, 0, width, height);
    qreal barHeight = 0;
    const qreal rightX = SidebarWidth + 1;
    if (hasAudioUI()) {
        QWidget *bar = m_audioPlayerViewController->view();
        // Example with a 1036 x 643 content area and a bar 60 high: the bar gets (208, 583, 828,
        // 60) from the top left, the right pane (208, 0, 828, 583), and the sidebar keeps all 643.
        // A bar taller than the content is cut to its height, so the pane never gets a negative
        // one.
        barHeight = std::min<qreal>(bar->height(), height);
        bar->setGeometry(
            platform::Geometry::flipped(QRectF(rightX, 0, std::max<qreal>(0, width - rightX), barHeight), height)
                .toRect());
        // The split view's frame also covers the strip where the bar lies, so the bar has to be
        // stacked above it.
        bar->raise();
    }
    m_mainSplitView->setGeometry(platform::Geometry::flipped(splitFrame, height).toRect());
    const qreal splitHeight = splitFrame.height();
    if (m_sidebarController && m_sidebarController->view())
        m_sidebarController->view()->setGeometry(0, 0, SidebarWidth, int(splitHeight));
    const QRect rightFrame(int(rightX), 0, std::max(0, int(width - rightX)), int(splitHeight - barHeight));
    if (m_rightBaseView)
        m_rightBaseView->setGeometry(rightFrame);
    if (m_rightBaseView) {
        // Every direct child fills the pane, covers included, so stacking order alone decides
        // which one is seen; hence the call that follows.
        for (QWidget *child : m_rightBaseView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(m_rightBaseView->rect());
    }
    keepGrayCoverOnTop();
    QWidget *titleBar = m_window->titleBarView();
    // The same frame as in placeToolbarView(), written directly from the top left: x 208, height
    // 43. It is repeated here so that the toolbar follows the window's width.
    for (QWidget *toolbar : titleBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        toolbar->setGeometry(ToolbarOriginX, 0, std::max(0, titleBar->width() - ToolbarOriginX),
                             int(m_window->titleBarHeight()) - 1);

    // The page arranges its insides last, when its view already has the new size.
    if (auto *rightPage = qobject_cast<ZVRightViewController *>(currentViewController()))
        rightPage->layoutSubView();
    else
        invokeIfAnswers(currentViewController(), "layoutSubView()");
}

void TDMasterWindowController::reachabilityChanged(bool reachable)
{
    reachabilityChangedStatus(reachable ? 2 : 0);
}

void TDMasterWindowController::reachabilityChangedStatus(int status)
{
    // Goes to every cached page and not just the one in front, so a page in the background is up
    // to date when it returns. Pages without the hook are skipped.
    for (const Page &page : std::as_const(m_viewControllers))
        invokeIfAnswers(page.object, "reachabilityChanged(int)", Q_ARG(int, status));
}

void TDMasterWindowController::checkLoginStatus()
{
    const qint64 code = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().integerForKey(
        QStringLiteral("ZVCloudSyncQuipnoteErrCode"));
    // Acts only on these three stored codes and only while an account is logged in; once the
    // logout has taken effect, a code still stored does not start this again.
    if ((code != 24 && code != 4 && code != 44) || !ZVCloudAccountManager::hasLogin())
        return;
    platform::NotificationCenter::defaultCenter().post(ZVCloudLogout);
    // The window opens after a delay, by which time the controller may be gone. It is made at the
    // first need and afterwards only shown and raised, so repeated logouts do not pile up windows.
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::after(
        InvalidTokenWindowDelayMs,
        [self] {
            if (!self)
                return;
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

bool TDMasterWindowController::splitViewShouldAdjustSizeOfSubview(QWidget *subview) const
{
    // False for the sidebar alone, so a change of the window's width goes entirely to the right
    // pane. Without a sidebar controller the answer is true for any view.
    return !m_sidebarController || subview != m_sidebarController->view();
}

QRectF TDMasterWindowController::splitViewEffectiveRectForDrawnRectOfDividerAtIndex(const QRectF &drawnRect,
                                                                                    int index) const
{
    Q_UNUSED(drawnRect);
    Q_UNUSED(index);
    // An empty rectangle leaves no area in which the divider could be grabbed.
    return {};
}

double TDMasterWindowController::splitViewConstrainSplitPositionOfSubviewAt(double proposedPosition, int index) const
{
    Q_UNUSED(proposedPosition);
    Q_UNUSED(index);
    // Whatever position is proposed, the answer is 207, so the divider stays at the sidebar's
    // edge.
    return SidebarWidth;
}
