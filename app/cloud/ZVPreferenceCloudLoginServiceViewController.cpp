/*
 * Builds the login-service view, presents it as a sheet and turns its buttons into notifications,
 * leaving the response to the observers. The view exists from construction, while the dialog
 * around it is made by the first call to loginServiceWindow and then reused. Cancel goes through
 * the dialog's rejected signal while the sheet is up, so the ways of dismissing it share one post.
 */
#include "cloud/ZVPreferenceCloudLoginServiceViewController.h"

#include "Utils/ZVLogger.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "cloud/login/ZVCloudLoginView.h"
#include "cloud/login/ZVPreferenceCloudLoginViewController.h"
#include "platform/NotificationCenter.h"

ZVPreferenceCloudLoginServiceViewController::ZVPreferenceCloudLoginServiceViewController(QObject *parent)
    : QObject(parent)
{
    m_view = new ZVCloudLoginServiceView;
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setFocusPolicy(Qt::ClickFocus);
    connect(m_view->registerBtn(), &QPushButton::clicked, this,
            &ZVPreferenceCloudLoginServiceViewController::registerAcc);
    connect(m_view->loginBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLoginServiceViewController::login);
    connect(m_view->cancelBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudLoginServiceViewController::cancel);
}

ZVPreferenceCloudLoginServiceViewController::~ZVPreferenceCloudLoginServiceViewController()
{
    // Once the view lives in the dialog, one delete covers both; the view is deleted by itself
    // only when there is no dialog. The pointers turn null if Qt has destroyed a widget first, and
    // deleting null does nothing.
    if (m_loginServiceWindow)
        delete m_loginServiceWindow;
    else
        delete m_view;
}

QDialog *ZVPreferenceCloudLoginServiceViewController::loginServiceWindow()
{
    if (!m_loginServiceWindow) {
        m_loginServiceWindow = ZVCloudPaneSupport::makeSheetWindow(m_view, QStringLiteral("ZVCloudLoginServiceWindow"));
        // Escape and the close button end the sheet as Cancel does.
        connect(m_loginServiceWindow, &QDialog::rejected, this,
                [] { platform::NotificationCenter::defaultCenter().post(ZVCloudCancelLogin); });
    }
    return m_loginServiceWindow;
}

void ZVPreferenceCloudLoginServiceViewController::beginSheetCompletionHandler(
    QWidget *window, std::function<void(int)> completionHandler)
{
    m_mainWindow = window;
    QDialog *sheet = loginServiceWindow();
    ZVCloudPaneSupport::beginSheet(sheet, window, completionHandler);
    m_view->setFocus(Qt::OtherFocusReason);
}

void ZVPreferenceCloudLoginServiceViewController::makeFirstResponder()
{
    // The view must already sit in the sheet, as the focus check below asks the sheet's window.
    if (!m_loginServiceWindow || m_view->window() != m_loginServiceWindow)
        return;
    if (m_loginServiceWindow->focusWidget() != m_view)
        m_view->setFocus(Qt::OtherFocusReason);
}

void ZVPreferenceCloudLoginServiceViewController::registerAcc()
{
    ZVLogger::information(QStringLiteral("register account"));
    // The browser opens before the post, whose observers may end this sheet.
    ZVCloudLoginView::openInBrowser(registerURL());
    platform::NotificationCenter::defaultCenter().post(ZVCloudShowRegister);
}

void ZVPreferenceCloudLoginServiceViewController::login()
{
    ZVLogger::information(QStringLiteral("show login sheet"));
    platform::NotificationCenter::defaultCenter().post(ZVCloudShowLogin);
}

// Posts on either path: reject() makes the dialog emit rejected, whose handler does the posting,
// so only the path without a visible sheet posts directly.
void ZVPreferenceCloudLoginServiceViewController::cancel()
{
    // Rejecting ends the sheet and then posts "ZVCloudCancelLogin".
    if (m_loginServiceWindow && m_loginServiceWindow->isVisible())
        m_loginServiceWindow->reject();
    else
        platform::NotificationCenter::defaultCenter().post(ZVCloudCancelLogin);
}

QUrl ZVPreferenceCloudLoginServiceViewController::registerURL()
{
    return ZVCloudLoginView::accountWebURL(QStringLiteral("/#/register"));
}
