#pragma once
// The logout sheet of the cloud page. OK (also Return) posts "ZVCloudLogout"
// (the account manager logs out locally and announces ZVLogoutSuccess before
// the post returns) and ends the sheet; Cancel, Escape and the close button
// only end it. The cloud page makes one controller and presents it again for every
// log-out click: the view and the sheet window are built once and reused.
// Main thread.

#include "cloud/ZVCloudLogoutView.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class ZVPreferenceCloudLogoutViewController : public QObject
{
    Q_OBJECT
public:
    explicit ZVPreferenceCloudLogoutViewController(QObject *parent = nullptr);
    ~ZVPreferenceCloudLogoutViewController() override;

    ZVCloudLogoutView *logoutView() const { return m_logoutView; }
    ZVCloudLogoutView *view() const { return m_logoutView; }
    // Built once, around the view's size.
    QDialog *logoutWindow();
    QWidget *mainWindow() const { return m_mainWindow; }

    void beginSheetCompletionHandler(QWidget *window, std::function<void(int)> completionHandler = {});
    // Nothing to focus: the sheet has only buttons.
    void makeFirstResponder() {}
    void endSheet();

    void ok();
    void cancel();

private:
    QPointer<ZVCloudLogoutView> m_logoutView;
    QPointer<QDialog> m_logoutWindow;
    QPointer<QWidget> m_mainWindow;
};
