/*
 * Builds the prompt's window once, fills and sizes it at each opening, and supplies the actions of
 * its buttons. openWindow() sets the phone name, measures the content, fixes and centres the
 * window, then hands the showing to ZVAfterMenus. The constructor gives button 1 a block that only
 * closes; openPromptForPhotoPage() replaces the blocks of both buttons before it opens, so the
 * page's answers apply from the first click.
 */
#include "photos/syncsettings/ZVPhotoSyncConfigWindowController.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVAfterMenus.h"
#include "photos/syncsettings/ZVPhotoSyncConfigView.h"
#include "photos/syncsettings/ZVPhotoSyncConfigViewController.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "platform/Localization.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

ZVPhotoSyncConfigWindowController::ZVPhotoSyncConfigWindowController(QObject *parent) : QObject(parent)
{
    const QSize size = ZVPhotoSyncConfigView::defaultSize();
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                      Qt::CustomizeWindowHint);
    m_window->setWindowTitle(platform::L(QStringLiteral("PreferenceSyncOption")));
    m_window->resize(size);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_viewController = new ZVPhotoSyncConfigViewController(this);
    QPointer<ZVPhotoSyncConfigWindowController> weakSelf(this);
    m_viewController->configView()->setClickButton1Block([weakSelf] {
        if (weakSelf)
            weakSelf->closeWindow();
    });
}

ZVPhotoSyncConfigWindowController::~ZVPhotoSyncConfigWindowController()
{
    // The window goes before the view controller it may hold the view of.
    m_window.reset();
}

void ZVPhotoSyncConfigWindowController::openWindow()
{
    try {
        if (!m_window)
            return;
        // The name comes first, as the height measured next depends on how the texts wrap with it.
        m_viewController->updatePhoneName();
        const double height = m_viewController->configView()->getFitHeight();
        ZVLogger::debug(QStringLiteral("fitHeight ===== %1 ").arg(height, 0, 'f', 6));
        // Rounded up so that a fraction of a point does not cut the content: 412.3 becomes 413.
        const QSize size(ZVPhotoSyncConfigView::defaultSize().width(), qCeil(height));
        QWidget *view = m_viewController->view();
        // Added once: reopening keeps one copy of the content.
        if (view->parentWidget() != m_window.get())
            m_window->layout()->addWidget(view);
        view->setGeometry(QRect(QPoint(0, 0), size));
        m_window->setFixedSize(size);
        // The second centre is the window's own middle measured from its corner. In a free area of
        // 1440 x 875 at (0, 25), a 616 x 400 window gets (719, 462) - (307, 199) = (412, 263).
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - QRect(QPoint(0, 0), size).center());
        // The offer comes up by itself: it must not take the keyboard from a
        // menu the user has open, so it waits until the menu closes.
        ZVAfterMenus::run(this, [this] {
            // This block may run after openWindow() has returned, so the window is tested again.
            if (!m_window)
                return;
            m_window->show();
            m_window->raise();
            m_window->activateWindow();
        });
    } catch (const std::exception &error) {
        ZVLogger::debug(QString::fromUtf8(error.what()));
    }
}

void ZVPhotoSyncConfigWindowController::closeWindow()
{
    // Closing only hides the window, since WA_DeleteOnClose is not set here; m_window stays valid
    // for the next openWindow().
    if (m_window)
        m_window->close();
}

// "Later" ends the first condition and "Enable auto sync" the second. Closing by the title bar
// changes neither, so the offer stays due.
bool ZVPhotoSyncConfigWindowController::shouldOfferPrompt()
{
    const ZVSyncItemPtr item = ZVPhotoSyncCurrentPhone::photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    return manager->isFirstSyncWithItem(item) && manager->getStartTypeWithItem(item) == 0;
}

void ZVPhotoSyncConfigWindowController::enableAutoSyncAction()
{
    // Without an open phone the shared UUID keeps its old value. Unlike clickBtn2(), what follows
    // does not look at the current start type.
    if (const ZVGenericDevicePtr device = ZVPhotoSyncCurrentPhone::device())
        ZVSyncPhoneDevice::sharedInstance()->setDeviceUUID(device->phoneId());
    const ZVSyncItemPtr item = ZVPhotoSyncCurrentPhone::photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    manager->updateStartTypeWithItemTypeCompletion(item, 1, {});
    manager->startSyncWithItemRealTimeEnableCompletion(item, true, {});
}

std::unique_ptr<ZVPhotoSyncConfigWindowController> ZVPhotoSyncConfigWindowController::openPromptForPhotoPage()
{
    auto prompt = std::make_unique<ZVPhotoSyncConfigWindowController>();
    QPointer<ZVPhotoSyncConfigWindowController> weakPrompt(prompt.get());
    ZVPhotoSyncConfigView *view = prompt->viewController()->configView();
    view->setClickButton2Block([weakPrompt] {
        enableAutoSyncAction();
        if (weakPrompt)
            weakPrompt->closeWindow();
    });
    view->setClickButton1Block([weakPrompt] {
        // The pair is looked up at the click, not when the prompt was opened.
        ZVSynchManager::sharedManager()->updateFirstSyncWithItemIsFirst(ZVPhotoSyncCurrentPhone::photoSyncItem(),
                                                                        false);
        if (weakPrompt)
            weakPrompt->closeWindow();
    });
    prompt->openWindow();
    return prompt;
}
