/*
 * Shows preference pages one at a time in a window with one toolbar button per page. showWindow()
 * empties the page tables, has setupToolbar() fill them and rebuilds the toolbar from them. The
 * displayView methods all lead to displayViewForIdentifierForceReloadAnimate(), which puts the
 * page in the container and either swaps it in at once or cross-fades. m_subviews lists the pages
 * in the container with the current one last; a page taken out goes to m_shelf, which keeps it
 * parented but out of sight.
 */
#include "preferences/VTPrefsWindowController.h"

#include "Categories/NSImage+FinderImage.h"
#include "UsageStatistics/FRLog.h"
#include "Views/ZVWindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolBar>
#include <QWindow>
#include <utility>

namespace {
VTPrefsWindowController *g_shared = nullptr;
constexpr int kFadeMilliseconds = 250;
constexpr int kSlowFadeMilliseconds = 1250;
} // namespace

VTPrefsWindowController::VTPrefsWindowController() : m_shelf(std::make_unique<QWidget>()) {}

VTPrefsWindowController::~VTPrefsWindowController()
{
    if (g_shared == this)
        g_shared = nullptr;
    if (m_viewAnimation)
        m_viewAnimation->stop();
    // Page views belong to whoever supplied them: take them out before the
    // window and the shelf go.
    for (const QPointer<QWidget> &view : std::as_const(m_subviews))
        if (view)
            view->setParent(nullptr);
    for (QWidget *view : m_shelf->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        view->setParent(nullptr);
}

VTPrefsWindowController *VTPrefsWindowController::sharedInstance(const std::function<VTPrefsWindowController *()> &make)
{
    if (!g_shared) {
        // make runs only while no shared controller exists; later calls get the existing one
        // whatever factory they pass. g_shared is set before initToolbar() so that a call back
        // into sharedInstance() from there finds it.
        g_shared = make();
        g_shared->initToolbar();
    }
    return g_shared;
}

void VTPrefsWindowController::releaseShared()
{
    // The pointer is cleared before the delete, so code run during destruction no longer finds the
    // dying controller.
    delete std::exchange(g_shared, nullptr);
}

VTPrefsWindowController *VTPrefsWindowController::sharedPrefsWindowController()
{
    return sharedInstance([] { return new VTPrefsWindowController(); });
}

QMainWindow *VTPrefsWindowController::window()
{
    if (!m_window)
        windowDidLoad();
    return m_window.get();
}

void VTPrefsWindowController::windowDidLoad()
{
    m_window = std::make_unique<QMainWindow>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                          Qt::CustomizeWindowHint);
    m_window->setGeometry(0, 0, 1000, 1000);
    m_window->setUnifiedTitleAndToolBarOnMac(true);
    m_contentSubview = new QWidget(m_window.get());
    m_window->setCentralWidget(m_contentSubview);

    // The keys a user expects of this window: Esc and the close key
    // (Ctrl+W) close it, and the quit key (Ctrl+Q where the desktop names
    // none) quits as the application's Quit item does.
    auto *close = new QAction(m_window.get());
    close->setObjectName(QStringLiteral("preferencesClose"));
    close->setShortcuts(QKeySequence::keyBindings(QKeySequence::Close) << QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, m_window.get(), &QWidget::close);
    m_window->addAction(close);
    auto *quit = new QAction(m_window.get());
    quit->setObjectName(QStringLiteral("preferencesQuit"));
    const QKeySequence quitKeys(QKeySequence::Quit);
    quit->setShortcut(quitKeys.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quitKeys);
    connect(quit, &QAction::triggered, this, &VTPrefsWindowController::quitApplication);
    m_window->addAction(quit);
}

void VTPrefsWindowController::quitApplication()
{
    // The application's own Quit item (the main menu's) knows what a quit
    // must do first; without one, the event loop ends.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == m_window.get())
            continue;
        for (QAction *action : widget->findChildren<QAction *>()) {
            // A disabled Quit item is passed over. The first enabled one is triggered and the
            // search ends, so quitting starts once.
            if (action->menuRole() == QAction::QuitRole && action->isEnabled()) {
                action->trigger();
                return;
            }
        }
    }
    QCoreApplication::quit();
}

void VTPrefsWindowController::clearPages()
{
    m_toolbarIdentifiers.clear();
    m_toolbarViews.clear();
    // deleteLater() keeps an item alive when its triggered signal is still being delivered. The
    // page views are left where they are.
    for (QAction *item : std::as_const(m_toolbarItems))
        item->deleteLater();
    m_toolbarItems.clear();
}

void VTPrefsWindowController::addViewLabel(QWidget *view, const QString &label)
{
    addViewLabelImage(view, label, QIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(label))));
}

void VTPrefsWindowController::addViewLabelImage(QWidget *view, const QString &label, const QIcon &image)
{
    // The label is also the key of the view and of the item, and later the item's object name.
    // Labels must therefore differ within one showing: a second page of the same label takes the
    // first one's place in both tables.
    const QString identifier = label;
    m_toolbarIdentifiers.append(identifier);
    m_toolbarViews.insert(identifier, view);
    auto *item = new QAction(image, label, this);
    item->setObjectName(identifier);
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { toggleActivePreferenceView(item); });
    if (QAction *old = m_toolbarItems.value(identifier))
        old->deleteLater();
    m_toolbarItems.insert(identifier, item);
    // Pages may be added again at each showing. A page still in the container must stay there, and
    // one already parked has the shelf as its parent, so just views without a parent are parked.
    if (view && !m_subviews.contains(view) && view->parentWidget() == nullptr) {
        view->setParent(m_shelf.get());
        view->hide();
    }
}

void VTPrefsWindowController::showWindow(QObject *sender)
{
    Q_UNUSED(sender);
    QMainWindow *win = window();
    clearPages();
    setupToolbar();
    if (!m_toolbar) {
        m_toolbar = new QToolBar(QStringLiteral("VTPrefsToolbar"), win);
        m_toolbar->setObjectName(QStringLiteral("VTPrefsToolbar"));
        m_toolbar->setMovable(false);
        m_toolbar->setFloatable(false);
        m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
        m_toolbar->toggleViewAction()->setEnabled(false);
        win->addToolBar(Qt::TopToolBarArea, m_toolbar);
    }
    // The toolbar shows exactly the pages of this showing.
    m_toolbar->clear();
    delete m_actionGroup;
    m_actionGroup = new QActionGroup(this);
    // Exclusive checking makes setChecked() on one item uncheck the others, which
    // selectedIdentifier() relies on.
    m_actionGroup->setExclusive(true);
    for (const QString &identifier : std::as_const(m_toolbarIdentifiers)) {
        QAction *item = m_toolbarItems.value(identifier);
        m_actionGroup->addAction(item);
        m_toolbar->addAction(item);
    }

    // Over the main window, and above it while open, so the main window
    // never hides the preferences or a question asked on them; a sheet on
    // the preferences then holds the main window's input too.
    QWidget *mainWindow = applicationMainWindow();
    // winId() forces the native window into being; before the first show windowHandle() would
    // otherwise be null and no transient parent could be set.
    win->winId();
    if (QWindow *handle = win->windowHandle())
        handle->setTransientParent(mainWindow ? mainWindow->windowHandle() : nullptr);
    m_placeOverMainWindow = true;
    ZVWindowPlacement::placeOver(win, mainWindow);
    win->show();
    win->raise();
    win->activateWindow();
}

QWidget *VTPrefsWindowController::applicationMainWindow() const
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<QMainWindow *>(widget);
        if (main && main != m_window.get() && main->isVisible())
            return main;
    }
    return nullptr;
}

void VTPrefsWindowController::displayViewForIdentifier(const QString &identifier)
{
    // Forcing the reload makes a request for the page already shown place and measure it again
    // instead of returning early.
    displayViewForIdentifierForceReloadAnimate(identifier, true, true);
}

void VTPrefsWindowController::displayViewForIdentifierAnimate(const QString &identifier, bool animate)
{
    displayViewForIdentifierForceReloadAnimate(identifier, false, animate);
}

void VTPrefsWindowController::displayViewForDefaultIdentifierAnimate(bool animate)
{
    // The first page added is the default, and it appears without a fade whatever animate says.
    Q_UNUSED(animate);
    if (!m_toolbarIdentifiers.isEmpty())
        displayViewForIdentifierAnimate(m_toolbarIdentifiers.first(), false);
}

void VTPrefsWindowController::toggleActivePreferenceView(QAction *toolbarItem)
{
    if (toolbarItem)
        displayViewForIdentifierAnimate(toolbarItem->objectName(), true);
}

QWidget *VTPrefsWindowController::currentView() const
{
    // A page deleted by its supplier leaves a null entry, so the newest entry still alive is the
    // answer.
    for (auto it = m_subviews.crbegin(); it != m_subviews.crend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

QString VTPrefsWindowController::selectedIdentifier() const
{
    for (const QString &identifier : m_toolbarIdentifiers)
        if (QAction *item = m_toolbarItems.value(identifier); item && item->isChecked())
            return identifier;
    return {};
}

void VTPrefsWindowController::detachView(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    // A page that has faded out still carries its effect at opacity 0; unless dropped here, the
    // page would come back invisible.
    view->setGraphicsEffect(nullptr);
    view->setParent(m_shelf.get());
    m_subviews.removeAll(view);
}

void VTPrefsWindowController::placeAtTop(QWidget *view)
{
    // The page keeps its own size and sits at the container's top.
    const QSize size = view->size();
    if (view->parentWidget() != m_contentSubview)
        view->setParent(m_contentSubview);
    // A page narrower than the toolbar sits in the middle of the wider window.
    const int x = std::max(0, (minimumWidth() - size.width()) / 2);
    // With a toolbar 600 wide, a page 400 wide gets x = 100; one 700 wide would get -50, which
    // max() turns into 0.
    view->setGeometry(QRect(QPoint(x, 0), size));
    m_subviews.removeAll(view);
    m_subviews.append(view);
    view->setFocus(Qt::OtherFocusReason);
}

void VTPrefsWindowController::displayViewForIdentifierForceReloadAnimate(const QString &identifier, bool forceReload,
                                                                         bool animate)
{
    QMainWindow *win = window();
    // setChecked() does not emit triggered, so checking the item here does not lead back through
    // toggleActivePreferenceView().
    if (QAction *item = m_toolbarItems.value(identifier))
        item->setChecked(true);
    QWidget *newView = m_toolbarViews.value(identifier);

    QWidget *oldView = nullptr;
    m_subviews.removeAll(nullptr);
    if (!m_subviews.isEmpty()) {
        oldView = m_subviews.last();
        // Pages before the last are left over from a fade that was cut short. With A fading to B
        // when C is asked for, the list is [A, B]: A is parked now and B becomes the old view.
        // mid() makes a copy, as detachView() changes m_subviews.
        const QList<QPointer<QWidget>> others = m_subviews.mid(0, m_subviews.size() - 1);
        for (const QPointer<QWidget> &view : others)
            detachView(view);
    }
    if (!forceReload && newView == oldView)
        return;
    if (!newView)
        return;

    placeAtTop(newView);
    // A fade needs a different page to fade from; the first page, or a forced reload of the same
    // one, is placed and sized at once.
    if (animate && m_crossFade && oldView && oldView != newView) {
        newView->show();
        crossFadeViewWithView(oldView, newView);
    } else {
        if (oldView != newView)
            detachView(oldView);
        newView->show();
        win->setGeometry(placedFrame(newView));
    }
    if (QAction *item = m_toolbarItems.value(identifier))
        win->setWindowTitle(item->text());
    didViewChanged(newView);
    addLogEvent(identifier);
}

void VTPrefsWindowController::addLogEvent(const QString &identifier)
{
    const qsizetype index = m_toolbarIdentifiers.indexOf(identifier);
    if (index < 0)
        return;
    FRLog::sharedReporter()->logEventEventData(QStringLiteral("A400008"),
                                               {{QStringLiteral("func"), qint64(index + 1)}});
}

int VTPrefsWindowController::minimumWidth() const
{
    // Every page's item stays in the toolbar: a narrow page widens the
    // window rather than push items behind the toolbar's overflow button.
    return m_toolbar ? m_toolbar->sizeHint().width() : 0;
}

QRect VTPrefsWindowController::placedFrame(QWidget *view)
{
    const QRect frame = frameForView(view);
    // The first page of a showing decides the window's size: centre that
    // size over the main window. Later pages keep the top-left corner; both
    // stay on screen.
    if (std::exchange(m_placeOverMainWindow, false)) {
        QRect placed = ZVWindowPlacement::centredOver(frame.size(), applicationMainWindow());
        return ZVWindowPlacement::keptOnScreen(placed, window());
    }
    return ZVWindowPlacement::keptOnScreen(frame, window());
}

QRect VTPrefsWindowController::frameForView(QWidget *view)
{
    QMainWindow *win = window();
    // Activating the layout brings the container's height up to date, since the bar height below
    // is reckoned from it.
    if (QLayout *layout = win->layout())
        layout->activate();
    const QRect frame = win->geometry();
    // What is not the container (the toolbar) stays on top of the page.
    const int barHeight = frame.height() - (m_contentSubview ? m_contentSubview->height() : frame.height());
    // With a window 1000 high and a container 920 high the bar takes 80. A page of 500 by 300
    // under a toolbar 620 wide then gives 620 by 380.
    return QRect(frame.x(), frame.y(), std::max(view->width(), minimumWidth()), view->height() + barHeight);
}

// Fits the window to a page's present size without a fade, a new title, a change of toolbar
// selection or a log entry. The view becomes the current page.
void VTPrefsWindowController::refreshFrameForView(QWidget *view)
{
    if (!view)
        return;
    placeAtTop(view);
    view->show();
    window()->setGeometry(placedFrame(view));
}

bool VTPrefsWindowController::isAnimating() const
{
    // A finished group stays in m_viewAnimation until the next fade, so the pointer alone does not
    // tell.
    return m_viewAnimation && m_viewAnimation->state() == QAbstractAnimation::Running;
}

QAbstractAnimation *VTPrefsWindowController::viewAnimation() const
{
    return m_viewAnimation;
}

void VTPrefsWindowController::crossFadeViewWithView(QWidget *oldView, QWidget *newView)
{
    // Stopping a group in mid-run does not emit finished, so animationDidEnd() is not called for
    // the cut-off fade; the caller has already parked its leftover page. Deleting the group
    // deletes the animations parented to it.
    if (m_viewAnimation) {
        m_viewAnimation->stop();
        delete m_viewAnimation.data();
    }
    int duration = kFadeMilliseconds;
    if (m_shiftSlowsAnimation && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
        duration = kSlowFadeMilliseconds;

    auto *group = new QParallelAnimationGroup(this);
    m_viewAnimation = group;
    auto fade = [group, duration](QWidget *view, qreal from, qreal to) {
        auto *effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(from);
        // The view takes ownership of the effect and deletes the one it had, so a page caught in
        // mid-fade starts again from the given opacity.
        view->setGraphicsEffect(effect);
        auto *animation = new QPropertyAnimation(effect, "opacity", group);
        animation->setDuration(duration);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        group->addAnimation(animation);
    };
    if (oldView)
        fade(oldView, 1.0, 0.0);
    fade(newView, 0.0, 1.0);
    auto *resize = new QPropertyAnimation(window(), "geometry", group);
    resize->setDuration(duration);
    resize->setStartValue(window()->geometry());
    // The window's size moves together with the fades; a pending centring is used up here by
    // placedFrame().
    resize->setEndValue(placedFrame(newView));
    resize->setEasingCurve(QEasingCurve::InOutQuad);
    group->addAnimation(resize);
    connect(group, &QAbstractAnimation::finished, this, [this, group] { animationDidEnd(group); });
    group->start();
}

void VTPrefsWindowController::animationDidEnd(QAbstractAnimation *animation)
{
    Q_UNUSED(animation);
    m_subviews.removeAll(nullptr);
    const QList<QPointer<QWidget>> others = m_subviews.mid(0, std::max<qsizetype>(0, m_subviews.size() - 1));
    for (const QPointer<QWidget> &view : others)
        detachView(view);
    if (QWidget *shown = currentView())
        shown->setGraphicsEffect(nullptr);
    // placeAtTop() gave the page the focus; it is taken away so that no control stays focused
    // after a fade.
    if (QWidget *focus = window()->focusWidget())
        focus->clearFocus();
}
