/*
 * Provides the frame shared by the content pages: toolbar, title, delete button and root view are
 * built at once, while path bar, status bar and empty view are made on first use. Everything is
 * placed by hand in coordinates counted from the bottom left; layoutSubView() repeats this on each
 * resize of the root, and addContentViewShowPathView() swaps the one view that fills the room
 * between the bars. When the phone leaves, the running transfer is marked first and then the last
 * button of the question on show is pressed. cleanUp() cuts the ties to observers, host and client
 * before the destructor deletes the widgets.
 */
#include "content/ZVRightViewController.h"

#include "Views/ZVQuickLookPanel/QuickLookDownloadItemView.h"
#include "content/ZVPageTransfer.h"
#include "content/ZVQuickLookPanel.h"
#include "content/ZVRightView.h"
#include "content/ZVWindowBottomStatusView.h"
#include "dialogs/ZVActionPanel.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVAlert.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPathView.h"
#include "Views/ZVTextField.h"
#include "common/TDSettingsKeys.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QWidget>

namespace {

// A frame given with the origin at the bottom left of the parent.
void setBottomLeftFrame(QWidget *view, const QRectF &frame, qreal parentHeight)
{
    // Qt counts y from the top, so the frame is turned over: (0, 0, 600, 24) in a parent 400 high
    // lands at y = 400 - 0 - 24 = 376.
    view->setGeometry(platform::Geometry::flipped(frame, parentHeight).toRect());
}

// Turning over twice restores the frame, so the same flip serves for reading back what
// setBottomLeftFrame() placed.
QRectF bottomLeftFrame(const QWidget *view, qreal parentHeight)
{
    return platform::Geometry::flipped(QRectF(view->geometry()), parentHeight);
}

// The one progress bar of the preview window, shared by every page.
QPointer<QProgressBar> &sharedProgressBar()
{
    // Clears itself when the bar is destroyed along with a parent it was put in, and
    // quickLookProgressBar() then makes another.
    static QPointer<QProgressBar> bar;
    return bar;
}

} // namespace

ZVRightViewController::ZVRightViewController(QObject *parent) : QObject(parent)
{
    resetConflictAlertPanel();

    // Root view.
    auto *root = new ZVRightView();
    // A starting size is needed because the toolbar takes its width from the root and the first
    // layout runs before any window has sized them.
    root->resize(600, 400);
    m_view = root;

    // Toolbar.
    m_navbarView = new ZVNavbarView();
    m_navbarView->resize(m_view->width(), kToolbarHeight);
    m_navbarView->setDrawBackgroud(false);
    m_navbarView->setLeftMargin(10);
    m_navbarView->setRightMargin(10);
    m_navbarView->setBottomButtonY(9);

    // Delete button: image only, hidden until a page shows it.
    m_deleteButton = new ZVButton(m_navbarView);
    m_deleteButton->resize(40, 27);
    m_deleteButton->setTitle(platform::L(QStringLiteral("Delete")));
    m_deleteButton->setFullImageButton(true);
    m_deleteButton->setImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_删除icon_noraml")));
    m_deleteButton->setAlternateImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_删除icon_pressed")));
    m_deleteButton->setDisableImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_删除icon_disabled")));
    m_deleteButton->setImagePosition(1);
    m_deleteButton->setTarget(this);
    m_deleteButton->setAction("deleteAction");
    m_deleteButton->setHidden(true);

    // Title label: made here, placed by the pages that show a title.
    m_toolbarTitle = new ZVTextField();
    m_toolbarTitle->setStringValue(QString());
    m_toolbarTitle->setFont(NSFontTypography::zorviaLargePlusFont());
    m_toolbarTitle->setTextColor(NSColorTandemoTheme::TDMasterSidebarTitleTextColor());
    m_toolbarTitle->setBackgroundStyle(ZVTextField::BackgroundStyleRaised);
    m_toolbarTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // A first frame only: titleHidden is not set yet and reads as false, so layoutSubView() below
    // fits and centres the title anew.
    setBottomLeftFrame(m_toolbarTitle, QRectF(100, 10, m_navbarView->width() - 200, 22), kToolbarHeight);

    // Needs the root, toolbar, delete button and title made above, and creates the status bar on
    // the way.
    layoutSubView();
    setUpQuickLook();
    connect(root, &ZVRightView::resized, this, [this] { layoutSubView(); });

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, ZVDeviceWillLeftNotification, nullptr,
                       [this](const platform::Notification &note) { deviceWillLeftNotification(note.object); });
    center.addObserver(this, ZVCloseAlertPanelProgressPanelNotification, nullptr,
                       [this](const platform::Notification &) { closeAlertPanelProgressPanelNotification(); });
}

ZVRightViewController::~ZVRightViewController()
{
    ZVLogger::debug(QStringLiteral("rightViewController dealloc [%1]").arg(QLatin1String(metaObject()->className())));
    // Runs before any widget is deleted, so no notification reaches a page that is half taken
    // down.
    cleanUp();
    tearDownQuickLook();
    // A popover on screen is asked to close instead of being deleted while it shows; only a hidden
    // one is deleted directly.
    if (m_popover) {
        if (m_popover->isVisible())
            m_popover->closePopover();
        else
            delete m_popover;
    }
    // The page owns its bars and views wherever the window has put them.
    delete m_rightClickMenu;
    // Bars placed in the root go before the root itself: a deleted child leaves its parent's list,
    // so it is not deleted a second time.
    delete m_emptyDataView;
    delete m_pathView;
    delete m_bottomStatusView;
    delete m_toolbarTitle;
    delete m_backButton;
    // Takes the delete button along, which was made as its child.
    delete m_navbarView;
    // A content view still placed in the root is deleted with it.
    delete m_view;
}

QWidget *ZVRightViewController::view() const
{
    return m_view.data();
}

QWidget *ZVRightViewController::toolbarView() const
{
    return m_navbarView.data();
}

ZVDeviceClient *ZVRightViewController::client()
{
    // The host is asked only until it has supplied a client; after that the stored one answers,
    // even if another host is set.
    if (ZVPageHost *host = m_mainWindowController.get(); !m_client && host)
        m_client = host->client();
    return m_client.data();
}

ZVPageHost *ZVRightViewController::mainWindowController() const
{
    return m_mainWindowController.get();
}

void ZVRightViewController::setMainWindowController(ZVPageHost *controller)
{
    m_mainWindowController.set(controller);
}

ZVUIStatusRightViewProtocol *ZVRightViewController::zvUIStatusObj() const
{
    return m_zvUIStatusOwner ? m_zvUIStatusObj : nullptr;
}

void ZVRightViewController::setZvUIStatusObj(ZVUIStatusRightViewProtocol *status)
{
    m_zvUIStatusObj = status;
    // The owner is the same object seen as a QObject. For a status object that is no QObject the
    // cast gives null, and zvUIStatusObj() then answers null although the pointer was stored.
    m_zvUIStatusOwner = dynamic_cast<QObject *>(status);
}

// The destructor calls this as well, so each step has to bear being repeated.
void ZVRightViewController::cleanUp()
{
    if (m_rightClickMenu)
        m_rightClickMenu->hide();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    const QString temppath = NSApplicationZorvia::applicationTemporaryFolder();
    NSFileManagerVTExtension::deleteFileOrDirectory(temppath);
    ZVLogger::debug(QStringLiteral("清除缓存,temppath=%1").arg(temppath));
    // Host and client are dropped together: with the host still set, client() would fetch the
    // client again.
    m_mainWindowController.set(nullptr);
    m_zvUIStatusObj = nullptr;
    m_zvUIStatusOwner = nullptr;
    m_client = nullptr;
}

// ---------------------------------------------------------------- toolbar and layout

ZVButton *ZVRightViewController::createBackButtonWithTargetAndAction(QObject *target, const QByteArray &action)
{
    // Has no parent yet; the caller has to place the button, then show and enable it, as it starts
    // hidden and disabled.
    auto *button = new ZVButton();
    button->setGeometry(5, 11, 80, 25);
    button->setTitle(platform::L(QStringLiteral("Back")));
    button->setImage(NSImageFinderImage::imageNamed(QStringLiteral("back_btn")));
    button->setImagePosition(2);
    button->setProperty("tag", kBackButtonTag);
    button->setTarget(target);
    button->setAction(action);
    button->setEnabled(false);
    button->setHidden(true);
    // Comes after title and image, which the fitted size depends on; the 80 by 25 set above is
    // only a start.
    button->sizeToFit();
    return button;
}

void ZVRightViewController::setToolbarTitleString(const QString &title)
{
    // Only a null string hides the title. An empty but non-null one counts as a title and keeps
    // the label in the layout.
    if (title.isNull()) {
        m_toolbarTitle->setHidden(true);
        // Kept as a property because the widget's own hidden state does not tell enough: a title
        // not yet placed by a page is not visible either, though it may be wanted.
        m_toolbarTitle->setProperty("titleHidden", true);
        return;
    }
    m_toolbarTitle->setProperty("titleHidden", false);
    // A Qt widget without a parent is a window of its own, so showing the title before a page has
    // placed it would open it separately on the screen.
    if (m_toolbarTitle->parentWidget())
        m_toolbarTitle->setHidden(false);
    m_toolbarTitle->setStringValue(title);
    m_toolbarTitle->setToolTip(title);
    // The title is centred by its width, which changes with the text.
    layoutSubView();
}

void ZVRightViewController::layoutSubView()
{
    const qreal toolbarWidth = m_navbarView->width();
    const qreal toolbarHeight = m_navbarView->height();

    // With a toolbar 600 wide and a right margin of 10 this is 590, so a button 40 wide starts at
    // x = 550.
    const qreal right = qreal(qint64(toolbarWidth) - m_navbarView->rightMargin());
    const qreal buttonWidth = m_deleteButton->width();
    setBottomLeftFrame(m_deleteButton,
                       QRectF(right - buttonWidth, qreal(m_navbarView->bottomButtonY()), buttonWidth, 25),
                       toolbarHeight);

    if (!m_toolbarTitle->property("titleHidden").toBool()) {
        m_toolbarTitle->sizeToFit();
        qreal width = m_toolbarTitle->width();
        // Keeps 350 free for the buttons beside the title. In a toolbar 600 wide the limit is 250:
        // a text 300 wide is cut to 250, one 100 wide gets 106 and starts at x = 247 when centred
        // there. As the 6 is added after the test, a width of exactly 250 becomes 256.
        if (width > toolbarWidth - 350)
            width = toolbarWidth - 350;
        else
            width += 6;
        // Centred in whatever the page put the title into; the toolbar's size stands in while it
        // has no parent.
        QWidget *superview = m_toolbarTitle->parentWidget();
        const qreal superWidth = superview ? superview->width() : toolbarWidth;
        const qreal superHeight = superview ? superview->height() : toolbarHeight;
        setBottomLeftFrame(m_toolbarTitle, QRectF((superWidth - width) / 2, 10, width, 25), superHeight);
    }

    const qreal rootWidth = m_view->width();
    const qreal rootHeight = m_view->height();
    qreal pathSpace = 0;
    // Reads the member and not pathView(), so a layout does not create the bar. A bar without a
    // parent is switched off and takes no room.
    if (m_pathView && m_pathView->parentWidget()) {
        setBottomLeftFrame(m_pathView, QRectF(0, rootHeight - kPathBarHeight, rootWidth, kPathBarHeight), rootHeight);
        pathSpace = kPathBarHeight;
    }
    QWidget *status = bottomStatusView();
    const qreal statusHeight = status->height();
    setBottomLeftFrame(status, QRectF(0, 0, rootWidth, statusHeight), rootHeight);
    // The content gets what the bars leave: with a root 400 high and, say, bars of 24 and 30, it
    // is 346 high and starts 30 above the bottom.
    if (m_mainContentView)
        setBottomLeftFrame(m_mainContentView, QRectF(0, statusHeight, rootWidth, rootHeight - pathSpace - statusHeight),
                           rootHeight);
}

ZVPathView *ZVRightViewController::pathView()
{
    if (!m_pathView) {
        // Made without a parent, which counts as not shown; addContentViewShowPathView() puts it
        // into the root and takes it out again.
        m_pathView = new ZVPathView();
        m_pathView->resize(240, 24);
        m_pathView->setDelegate(this);
        connect(m_pathView, &ZVPathView::clicked, this, [this] { pathbarAction(m_pathView); });
    }
    return m_pathView;
}

ZVWindowBottomStatusView *ZVRightViewController::bottomStatusView()
{
    // Made on first use, which is already the layout in the constructor, and without a parent
    // until a content view is added.
    if (!m_bottomStatusView) {
        m_bottomStatusView = new ZVWindowBottomStatusView();
        m_bottomStatusView->setObjectName(QStringLiteral("bottomStatusView"));
        m_bottomStatusView->resize(m_navbarView->width(), kStatusBarHeight);
    }
    return m_bottomStatusView;
}

QString ZVRightViewController::bottomStatusText() const
{
    // Reading does not create the bar: without a bar or label the answer is a null string, whereas
    // setBottomStatusText() makes the bar if needed.
    return m_bottomStatusView && m_bottomStatusView->statusLabel() ? m_bottomStatusView->statusLabel()->stringValue()
                                                                   : QString();
}

void ZVRightViewController::setBottomStatusText(const QString &text)
{
    if (ZVTextField *label = bottomStatusView()->statusLabel())
        label->setStringValue(text);
}

QRectF ZVRightViewController::frameInRootView(const QWidget *child) const
{
    // Right only for a direct child of the root, because a widget's geometry is relative to its
    // own parent.
    return bottomLeftFrame(child, m_view->height());
}

void ZVRightViewController::addContentViewShowPathView(QWidget *view, bool showPathView)
{
    // The same view again changes nothing, not even the path bar, whatever showPathView says.
    if (view == m_mainContentView)
        return;
    // The old view is only taken out, not deleted, so it can be added again later. One that has
    // meanwhile moved to another parent is left alone there.
    if (m_mainContentView && m_mainContentView->parentWidget() == m_view) {
        m_mainContentView->hide();
        m_mainContentView->setParent(nullptr);
        m_mainContentView = nullptr;
    }
    m_mainContentView = view;
    // Null just empties the page; the bars stay as they are.
    if (!view)
        return;

    const qreal rootWidth = m_view->width();
    const qreal rootHeight = m_view->height();
    qreal pathSpace = 0;
    ZVPathView *path = pathView();
    if (showPathView) {
        if (!path->parentWidget())
            path->setParent(m_view);
        const qreal height = path->height();
        setBottomLeftFrame(path, QRectF(0, rootHeight - height, rootWidth, height), rootHeight);
        // setParent() leaves a widget hidden, so the bars and the content view each need a show()
        // after being placed.
        path->show();
        pathSpace = height;
    } else if (path->parentWidget()) {
        path->hide();
        // Losing its parent is what tells later layouts to give the bar's room to the content.
        path->setParent(nullptr);
    }

    QWidget *status = bottomStatusView();
    status->setParent(m_view);
    status->show();
    const qreal statusHeight = status->height();

    view->setParent(m_view);
    setBottomLeftFrame(view, QRectF(0, statusHeight, rootWidth, rootHeight - pathSpace - statusHeight), rootHeight);
    view->show();
    // Until the page is in a window, the root is its own window and the focus is left where it is.
    if (m_view->window() != m_view && view->window() == m_view->window())
        view->setFocus();
}

void ZVRightViewController::showEmptyDataViewShowPathView(bool showPathView)
{
    if (!m_emptyDataView) {
        m_emptyDataView = new ZVEmptyView();
        m_emptyDataView->setObjectName(QStringLiteral("emptyDataView"));
        m_emptyDataView->setDelegate(this);
        m_emptyDataView->setAcceptDrops(true);
        m_emptyDataView->setBgColor(Qt::white);
        // A provisional frame; adding the view below gives it the room between the bars.
        setBottomLeftFrame(m_emptyDataView, QRectF(0, minYMargin(), m_view->width(), m_view->height()),
                           m_view->height());
    }
    addContentViewShowPathView(m_emptyDataView, showPathView);
}

void ZVRightViewController::hideEmptyDataView()
{
    if (!m_emptyDataView)
        return;
    // Forgotten first, so the next content view does not try to take out a view that is about to
    // go.
    if (m_mainContentView == m_emptyDataView)
        m_mainContentView = nullptr;
    m_emptyDataView->hide();
    // Deleting later allows the call to come from one of the view's own handlers, as the object
    // lives until control is back in the event loop. The cleared member makes the next request
    // build a new view.
    m_emptyDataView->deleteLater();
    m_emptyDataView->setParent(nullptr);
    m_emptyDataView = nullptr;
}

void ZVRightViewController::removeFromWindow()
{
    // The root goes on living without a parent, still owned by the page, and can be put into a
    // window again. The toolbar is not touched.
    if (m_view)
        m_view->setParent(nullptr);
}

// ---------------------------------------------------------------- messages

QString ZVRightViewController::suppressAlertKey(const QString &key)
{
    return TDSettingsKeys::SuppressAlert_(key);
}

void ZVRightViewController::showMessageWithTitleWithSuppressKey(const QString &message, const QString &title,
                                                                const QString &key)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A null key means the message cannot be suppressed: no setting is read, no checkbox is
    // offered and nothing is stored.
    if (!key.isNull() && defaults.boolForKey(suppressAlertKey(key)))
        return;
    if (QWidget *window = m_view->window(); window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
    ZVAlert alert;
    alert.setMessageText(title);
    alert.setInformativeText(message);
    alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
    if (!key.isNull())
        alert.addCheckboxButton(platform::L(QStringLiteral("Do not show this message again")));
    alert.runModal();
    // Only a ticked box writes the setting; leaving it clear stores nothing, so the message comes
    // again.
    if (!key.isNull() && alert.checkboxButton() && alert.checkboxButton()->isChecked())
        defaults.setBoolForKey(true, suppressAlertKey(key));
}

void ZVRightViewController::showMessageWithTitle(const QString &message, const QString &title)
{
    // Must be the null string, since an empty but non-null key would bring up the checkbox.
    showMessageWithTitleWithSuppressKey(message, title, QString());
}

// ---------------------------------------------------------------- forwarders and departure

void ZVRightViewController::deleteCommand(QObject *sender)
{
    deleteAction(sender);
}

void ZVRightViewController::updateStatusLabel()
{
    // A root that is its own window is not in the main window, so there is no status to show yet.
    if (!m_view || m_view->window() == m_view)
        return;
    updateStatusLabel(QString());
}

ZVActionPanel *ZVRightViewController::questionPanelOnShow() const
{
    return actionAlertPanel();
}

void ZVRightViewController::pressLastButtonOfQuestionPanel()
{
    if (!questionPanelOnShow())
        return;
    // The block can run after this call has returned, so it holds the page weakly.
    QPointer<ZVRightViewController> self(this);
    platform::Dispatch::main(
        [self] {
            // Looked up again, because the page may be gone or the question answered since the
            // check above.
            ZVActionPanel *panel = self ? self->questionPanelOnShow() : nullptr;
            if (!panel || panel->buttons().isEmpty())
                return;
            panel->buttonAction(panel->buttons().last());
        },
        this);
}

void ZVRightViewController::deviceWillLeftNotification(QObject *device)
{
    // The client is read without asking the window controller: this may run
    // on the framework's thread while the window controller closes the phone.
    ZVDeviceClient *own = m_client.data();
    // Devices are compared by address, and a page that has not fetched its client yet ignores the
    // departure.
    if (!device || !own || own->device().data() != device)
        return;
    // The transfer that runs now is cut short by the phone, whatever stop
    // follows; it tells the user so when it ends.
    if (const std::shared_ptr<ZVPageTransfer> transfer = m_runningTransfer.lock()) {
        // The locked shared pointer keeps the transfer alive while the flag is written, and the
        // mutex is released at the end of this block, before the button is pressed.
        QMutexLocker locker(&transfer->context()->lock);
        transfer->context()->phoneLeft = true;
    }
    // Follows the flag, so a transfer stopped by this press already carries the mark that the
    // phone left.
    pressLastButtonOfQuestionPanel();
}

void ZVRightViewController::closeAlertPanelProgressPanelNotification()
{
    ZVLogger::error(QStringLiteral("closeAlertPanelProgressPanelNotification"));
    pressLastButtonOfQuestionPanel();
    if (ZVPageHost *window = mainWindowController())
        window->endProgressPanel();
}

// ---------------------------------------------------------------- hooks with a body

void ZVRightViewController::createFolder(const ZVViewModelPtr &folder)
{
    // This body only logs, and accepts a null folder.
    ZVLogger::debug(
        QStringLiteral("createFolder dir:%1").arg(folder ? folder->description() : QStringLiteral("(null)")));
}

void ZVRightViewController::pathbarClicked(ZVPathViewComponentCell *cell)
{
    ZVLogger::debug(QStringLiteral("pathbarClicked %1").arg(cell ? cell->path() : QStringLiteral("(null)")));
}

QProgressBar *ZVRightViewController::quickLookProgressBar()
{
    // A reference to the shared pointer, so a bar made below is stored for all pages and not just
    // for this call.
    QPointer<QProgressBar> &bar = sharedProgressBar();
    if (!bar) {
        bar = new QProgressBar();
        bar->setObjectName(QStringLiteral("quickLookProgressBar"));
        bar->resize(214, 20);
        bar->setTextVisible(false);
        // Has no parent here, so it stays hidden until it has been placed; shown now, it would be
        // a window of its own.
        bar->setHidden(true);
    }
    return bar;
}
