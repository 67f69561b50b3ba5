#pragma once
// The least cloud page of the preferences until the full one exists: who is
// signed in, and a button that opens the login sheet as a window-modal
// dialog on the preferences window (a fresh sheet each time). The line
// follows ZVLoginSuccess and ZVLogoutSuccess.

#include "cloud/login/ZVPreferenceCloudLoginViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class ZVCloudLoginEntryView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCloudLoginEntryView(QWidget *parent = nullptr);
    ~ZVCloudLoginEntryView() override;

    // Makes this the preferences window's cloud page.
    static void installInPreferences();

    QPushButton *loginButton() const { return m_loginButton; }
    QLabel *statusLabel() const { return m_statusLabel; }
    ZVPreferenceCloudLoginViewController *loginController() const { return m_loginController; }
    void showLogin();

private:
    void refreshStatus();

    QPointer<QLabel> m_statusLabel;
    QPointer<QPushButton> m_loginButton;
    QPointer<ZVPreferenceCloudLoginViewController> m_loginController;
};
