/*
 * Asks for confirmation of a log-out in a reusable sheet: beginSheetCompletionHandler shows it,
 * and ok or cancel closes it through endSheet. The controller changes no account state itself; ok
 * only posts a notification for others to act on.
 */
#include "cloud/ZVPreferenceCloudLogoutViewController.h"

#include "Utils/ZVLogger.h"
#include "cloud/ZVCloudAccountManager.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "platform/NotificationCenter.h"

ZVPreferenceCloudLogoutViewController::ZVPreferenceCloudLogoutViewController(QObject *parent) : QObject(parent)
{
    m_logoutView = new ZVCloudLogoutView;
    m_logoutView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_logoutView->cancelBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLogoutViewController::cancel);
    connect(m_logoutView->okBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLogoutViewController::ok);
    // OK is the question's default answer: Return gives it, as Escape gives Cancel.
    m_logoutView->okBtn()->setDefault(true);
}

ZVPreferenceCloudLogoutViewController::~ZVPreferenceCloudLogoutViewController()
{
    // The view starts without a parent, so it is deleted directly only when there is no dialog
    // around it.
    if (m_logoutWindow)
        delete m_logoutWindow;
    else
        delete m_logoutView;
}

QDialog *ZVPreferenceCloudLogoutViewController::logoutWindow()
{
    if (!m_logoutWindow)
        m_logoutWindow = ZVCloudPaneSupport::makeSheetWindow(m_logoutView, QStringLiteral("ZVCloudLogoutWindow"));
    return m_logoutWindow;
}

void ZVPreferenceCloudLogoutViewController::beginSheetCompletionHandler(QWidget *window,
                                                                        std::function<void(int)> completionHandler)
{
    m_mainWindow = window;
    // logoutWindow() builds the dialog here on the first presentation and returns the same one
    // afterwards.
    ZVCloudPaneSupport::beginSheet(logoutWindow(), window, completionHandler);
}

void ZVPreferenceCloudLogoutViewController::endSheet()
{
    ZVCloudPaneSupport::endSheet(m_logoutWindow);
}

void ZVPreferenceCloudLogoutViewController::ok()
{
    ZVLogger::information(QStringLiteral("logout confirmed"));
    // The post comes first, so the log-out is handled while the sheet is still up, and the sheet
    // closes after it.
    platform::NotificationCenter::defaultCenter().post(ZVCloudLogout);
    endSheet();
}

void ZVPreferenceCloudLogoutViewController::cancel()
{
    ZVLogger::information(QStringLiteral("logout cancelled"));
    endSheet();
}
