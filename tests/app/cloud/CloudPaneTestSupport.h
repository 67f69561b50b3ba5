#pragma once
// The cloud page of the preferences as a user meets it: against the fake
// cloud with its demo account (every host pointed at it, the store web host
// too), the browser replaced by a recorder, alerts answered and recorded by
// a scripted prompter, reachability on, usage events kept in a list that
// starts empty. The page lives either in a plain window of its own (the
// window its sheets go on) or in the real preferences window, on its
// "Orvello Cloud" page.

#include "CloudAccountHarness.h"
#include "cloud/ZVPreferenceCloudController.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

class ZVPreferenceController;

namespace cloudtest {

class CloudPane
{
public:
    enum class Host { PlainWindow, PreferencesWindow };
    explicit CloudPane(Host host = Host::PlainWindow);
    ~CloudPane();
    CloudPane(const CloudPane &) = delete;
    CloudPane &operator=(const CloudPane &) = delete;

    CloudAccountHarness &harness() { return m_harness; }
    ZVFakeCloudServer &server() { return m_harness.server(); }
    platform::ScriptedPrompter &prompter() { return m_prompter; }
    // Made on first use (a test may change the settings first).
    ZVPreferenceCloudController &controller();
    QWidget &page() { return *controller().view(); }
    // The window the page's sheets go on.
    QWidget *window();
    ZVPreferenceController *preferences() const { return m_preferences; }
    const QList<QUrl> &openedInBrowser() const { return *m_opened; }

    // Logs in as the demo account through the manager; true once its profile is stored.
    bool loginAsDemo();
    // The sheets shown on the window.
    QList<QDialog *> sheets();
    // "https://<host of label>/path".
    QString url(const QString &label, const QString &path);

    // The event data of the usage events recorded with the id, oldest first.
    static QList<QVariantMap> usageEvents(const QString &eventId);

private:
    CloudAccountHarness m_harness;
    platform::ScriptedPrompter m_prompter;
    Host m_host;
    std::unique_ptr<QWidget> m_window;
    ZVPreferenceController *m_preferences = nullptr;
    QPointer<ZVPreferenceCloudController> m_controller;
    std::shared_ptr<QList<QUrl>> m_opened = std::make_shared<QList<QUrl>>();
};

// The app-group settings of the login and the voice-note sync.
platform::UserDefaults &groupDefaults();

} // namespace cloudtest
