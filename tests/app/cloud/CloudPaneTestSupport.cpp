/*
 * Sets up the surroundings of a cloud page and reads back what the page did. The constructor
 * replaces process-wide hooks before any page exists, and the destructor removes the page first
 * and then clears the prompter, browser, reachability and store-host hooks, so two panes must not
 * overlap. The page is built by the first call of controller(); window(), sheets() and page() go
 * through it and so build it too. Logins run through the harness, and usage events are read from
 * the file the reporter writes.
 */
#include "CloudPaneTestSupport.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "UsageStatistics/FRLog.h"
#include "cloud/login/ZVCloudLoginView.h"
#include "network/ZVNetworkConfig.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "preferences/ZVPreferenceController.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMainWindow>
#include <gtest/gtest.h>

namespace cloudtest {

platform::UserDefaults &groupDefaults()
{
    return NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
}

CloudPane::CloudPane(Host host) : m_host(host)
{
    platform::Prompter::setCurrent(&m_prompter);
    // The opener shares ownership of the list, so it never writes to a list that is gone.
    ZVCloudLoginView::setBrowserOpener([opened = m_opened](const QUrl &url) { opened->append(url); });
    ZVPreferenceCloudLoginViewController::setReachabilitySource([] { return true; });
    if (m_harness.started())
        ZVNetworkConfig::setConfigValueOverride(ZVCloudConfigView::kStoreWebHostKey,
                                                server().hostName(QStringLiteral("web")));
    // A local address that is never contacted: events only wait in the list.
    FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QStringLiteral("http://127.0.0.1:9/feedback/"));
    FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), QStringLiteral("http://127.0.0.1:9/apptracker"));
    // Waiting comes before removing: a write still under way could otherwise bring the file back
    // with old events.
    FRLog::sharedReporter()->waitForEventListWrites();
    QFile::remove(FRLog::sharedReporter()->eventsFilePath());
}

CloudPane::~CloudPane()
{
    if (m_preferences)
        m_preferences->window()->close();
    // The page and its sheets go with their window.
    m_window.reset();
    ZVPreferenceController::setCloudPageFactory({});
    ZVNetworkConfig::setConfigValueOverride(ZVCloudConfigView::kStoreWebHostKey, QVariant());
    ZVPreferenceCloudLoginViewController::setReachabilitySource({});
    ZVCloudLoginView::setBrowserOpener({});
    // The prompter is a member of this object, so the global pointer to it has to be cleared
    // before the members are destroyed.
    platform::Prompter::setCurrent(nullptr);
}

// m_controller is a QPointer: if the page is deleted, it turns null and the next call builds a new
// one.
ZVPreferenceCloudController &CloudPane::controller()
{
    if (m_controller)
        return *m_controller;
    if (m_host == Host::PreferencesWindow) {
        ZVPreferenceCloudController::installInPreferences();
        m_preferences = ZVPreferenceController::sharedPrefsWindowController();
        m_preferences->showWindow();
        m_preferences->displayViewForIdentifierAnimate(platform::L(QStringLiteral("Orvello Cloud")), false);
        QWidget *view = m_preferences->currentView();
        // The empty name matches any name, so the type alone picks the controller among the view's
        // direct children.
        m_controller =
            view ? view->findChild<ZVPreferenceCloudController *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    } else {
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 600);
        m_controller = new ZVPreferenceCloudController;
        m_controller->view()->setParent(m_window.get());
        m_controller->view()->move(0, 0);
        m_window->show();
    }
    EXPECT_NE(m_controller, nullptr);
    return *m_controller;
}

QWidget *CloudPane::window()
{
    return controller().view()->window();
}

bool CloudPane::loginAsDemo()
{
    // Old events are dropped so that an earlier login can't satisfy the wait below. A result
    // without "success" counts as 0, and then the wait is skipped.
    m_harness.clearEvents();
    const CloudAccountHarness::Outcome outcome =
        m_harness.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false);
    return outcome.result.value(QStringLiteral("success")).toInt() == 1 &&
           m_harness.waitForEvent(ZVFetchUserInfoSuccess);
}

QList<QDialog *> CloudPane::sheets()
{
    QList<QDialog *> shown;
    // A sheet that has ended can remain a hidden child of the window, so only visible dialogs
    // count.
    for (QDialog *dialog : window()->findChildren<QDialog *>())
        if (dialog->isVisible())
            shown.append(dialog);
    return shown;
}

QString CloudPane::url(const QString &label, const QString &path)
{
    return QStringLiteral("https://%1%2").arg(server().hostName(label), path);
}

QList<QVariantMap> CloudPane::usageEvents(const QString &eventId)
{
    QList<QVariantMap> result;
    FRLog::sharedReporter()->waitForEventListWrites();
    // An unreadable or absent file gives an empty list, not a failure.
    const QVariantList records =
        platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
    for (const QVariant &record : records)
        if (record.toMap().value(QStringLiteral("event_id")).toString() == eventId)
            result.append(record.toMap().value(QStringLiteral("event_data")).toMap());
    return result;
}

} // namespace cloudtest
