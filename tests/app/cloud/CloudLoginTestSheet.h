#pragma once
// The login sheet as a user meets it: begun as a window-modal dialog on a
// shown main window (offscreen), against the fake cloud with its demo
// account, alerts answered and recorded by a scripted prompter, the browser
// replaced by a recorder, reachability scripted (reachable unless a test
// says otherwise), and helpers to type, click and wait for the end of a login.

#include "CloudAccountHarness.h"
#include "cloud/login/ZVPreferenceCloudLoginViewController.h"
#include "platform/Prompter.h"

#include <QUrl>
#include <QWidget>
#include <memory>

namespace cloudtest {

class LoginSheet
{
public:
    LoginSheet();
    ~LoginSheet();

    CloudAccountHarness &harness() { return m_harness; }
    ZVFakeCloudServer &server() { return m_harness.server(); }
    ZVPreferenceCloudLoginViewController &controller() { return *m_controller; }
    ZVCloudLoginView &view() { return *m_controller->view(); }
    platform::ScriptedPrompter &prompter() { return m_prompter; }
    QWidget &mainWindow() { return m_mainWindow; }
    const QList<QUrl> &openedInBrowser() const { return *m_opened; }
    bool reachable = true;

    // Types into an input's inner field as the keyboard would (text-change notices included).
    void type(ZVOneLineInputField *input, const QString &text);
    // Clicks the login button and waits until the end callback re-enabled it (or the sheet ended).
    bool clickLoginAndWait();
    bool sheetOpen() const;
    // Requests the fake cloud logged for a path.
    int requests(const QString &path);
    // The answer of the password-ticket call.
    void answerTicket(const ZVFakeCloudServer::Answer &answer);
    // "https://<host of label>/path".
    QString url(const QString &label, const QString &path);

private:
    CloudAccountHarness m_harness;
    platform::ScriptedPrompter m_prompter;
    QWidget m_mainWindow;
    std::shared_ptr<QList<QUrl>> m_opened = std::make_shared<QList<QUrl>>();
    std::unique_ptr<ZVPreferenceCloudLoginViewController> m_controller;
};

// A small PNG, the captcha picture of the tests.
QByteArray captchaPNG();

} // namespace cloudtest
