/*
 * Builds a parentless window and the page's view controller once, then puts the page into that
 * window at each showing. No delete-on-close is set here, so a closed window is only hidden and
 * can be shown again; the destructor frees both objects.
 */
#include "connect/ZVIntroWindowController.h"

#include "Utils/ZVLogger.h"
#include "connect/ZVIntroTrustView.h"
#include "connect/ZVIntroViewController.h"
#include "connect/ZVIntroWindow.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QScreen>

ZVIntroWindowController::ZVIntroWindowController(QObject *parent) : QObject(parent)
{
    m_window = new ZVIntroWindow();
    m_window->setWindowTitle(platform::L(QStringLiteral("Zorvia File Manager")));
    m_window->resize(1035, 685);
    m_viewController = new ZVIntroViewController(this);
}

ZVIntroWindowController::~ZVIntroWindowController()
{
    // The view controller goes before the window, because deleting the window also deletes the
    // page parented to it.
    delete m_viewController.data();
    delete m_window.data();
    platform::NotificationCenter::defaultCenter().post(ZVIntroTrustView::AppDidEnterMainControllerNotification);
}

void ZVIntroWindowController::showIntroWindow()
{
    if (!m_window)
        return;
    m_window->resize(1035, 685);
    QWidget *page = m_viewController->view();
    page->setParent(m_window);
    page->setGeometry(m_window->rect());
    // setParent() hides a widget, so the page needs its own show() at each showing.
    page->show();
    if (QScreen *screen = m_window->screen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ZVIntroWindowController::closeIntroWindow()
{
    if (m_window)
        m_window->close();
}

void ZVIntroWindowController::loadDevice(QObject *)
{
    ZVLogger::debug(QStringLiteral("loadDevice"));
}
