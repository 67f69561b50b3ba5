#pragma once
// The login-service sheet of the cloud page: register (opens the account web
// host's registration page over https in the browser, then posts
// "ZVCloudShowRegister"), log in (posts "ZVCloudShowLogin") and Cancel (ends
// the sheet, then posts "ZVCloudCancelLogin"; Escape and the close button
// count as Cancel). The cloud page ends the sheet on the first two. The
// sheet window is built at the first presentation and kept with the
// controller. Notifications go with no object and no user info. Main thread.

#include "cloud/ZVCloudLoginServiceView.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

inline const QString ZVCloudShowLogin = QStringLiteral("ZVCloudShowLogin");
inline const QString ZVCloudShowRegister = QStringLiteral("ZVCloudShowRegister");

class ZVPreferenceCloudLoginServiceViewController : public QObject
{
    Q_OBJECT
public:
    explicit ZVPreferenceCloudLoginServiceViewController(QObject *parent = nullptr);
    ~ZVPreferenceCloudLoginServiceViewController() override;

    ZVCloudLoginServiceView *view() const { return m_view; }
    // Built once, around the view's size.
    QDialog *loginServiceWindow();
    QWidget *mainWindow() const { return m_mainWindow; }

    void beginSheetCompletionHandler(QWidget *window, std::function<void(int)> completionHandler = {});
    // Focuses the view inside its sheet; nothing before the sheet exists.
    void makeFirstResponder();

    void registerAcc();
    void login();
    void cancel();

    // "https://" + the account web host + "/#/register".
    static QUrl registerURL();

private:
    QPointer<ZVCloudLoginServiceView> m_view;
    QPointer<QDialog> m_loginServiceWindow;
    QPointer<QWidget> m_mainWindow;
};
