/*
 * Sets up a complete main window for a test and offers the steps a test takes on it: making rows,
 * selecting them, clicking the sidebar and plugging in simulated phones. WindowFixture ties the
 * parts together through process-wide state, namely the phones folder in the environment, the
 * current prompter and the page registry, so only one fixture should be alive at a time. A test
 * calls startWatching() and makePhone(), then waitOpened() before it uses the window's client.
 */
#include "app/window/WindowTestSupport.h"

#include "Views/ZVTextField.h"
#include "shell/Prefs.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/SimulatedPhone.h"
#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVUSBDeviceManager.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

namespace windowtest {

void registerTestPages()
{
    // The window finds a page by the class name in the sidebar row, so these strings must match
    // the names given to row(). The factory makes a new page on each call.
    TDViewControllerRegistry::registerClass(QStringLiteral("RecordingPage"), [] { return new RecordingPage(); });
    TDViewControllerRegistry::registerClass(QStringLiteral("ModelPage"), [] { return new ModelPage(); });
    TDViewControllerRegistry::registerClass(QStringLiteral("ZVFileViewController"),
                                            [] { return new ZVFileViewController(); });
    TDViewControllerRegistry::registerClass(QStringLiteral("PhotoFolderPage"), [] { return new PhotoFolderPage(); });
    // The window tests give the photo rows page doubles of their own; the
    // photo page's tests register the real pages again.
    TDViewControllerRegistry::unregisterClass(QStringLiteral("ZVPhotoLocalViewController"));
    TDViewControllerRegistry::unregisterClass(QStringLiteral("ZVPhotoPhoneViewController"));
}

ZVMasterSidebarViewModel::Pointer row(const QString &url, const QString &vcClass, ZVDeviceClient *client)
{
    auto entity = ZVMasterSidebarViewModel::modelWithDictionary(
        {{ZVMasterSidebarViewModel::UrlStringKey, url}, {ZVMasterSidebarViewModel::VcClassKey, vcClass}});
    // The client is set apart from the dictionary and is null for rows that belong to no phone.
    entity->setClient(client);
    return entity;
}

void select(const ZVMasterSidebarViewModel::Pointer &entity)
{
    // The row travels in the user info as a QVariant of its pointer type. SelectionRecorder reads
    // it back by the same type, so the two must change together.
    platform::NotificationCenter::defaultCenter().post(ZVMasterSidebarViewSelectionChangedNotification, nullptr,
                                                       {{ZVMasterSidebarEntityKey, QVariant::fromValue(entity)}});
}

bool clickSidebarRow(TDMasterWindowController *window, const QString &url)
{
    ZVMasterSidebarViewController *sidebar = window->sidebarController();
    ZVMasterSidebarCellView *cell = sidebar->tableView()->viewAtColumnRow(0, sidebar->rowForUrl(url));
    if (!cell)
        return false;
    // Half the cell's height keeps the click inside the row whatever its size.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(60, cell->height() / 2));
    return true;
}

SelectionRecorder::SelectionRecorder()
{
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ZVMasterSidebarViewSelectionChangedNotification, nullptr, [this](const platform::Notification &n) {
            const auto entity = n.userInfo.value(ZVMasterSidebarEntityKey).value<ZVMasterSidebarViewModel::Pointer>();
            // A notice without a row adds nothing, so the list holds only real selections.
            if (entity)
                urls << entity->urlString();
        });
}

WindowFixture::WindowFixture()
{
    // Set before the delegate and the window exist, so that whatever reads it while they are built
    // already finds this test's folder.
    qputenv("ZORVIA_PHONES_DIR", phones.path().toUtf8());
    Prefs::registerUserDefaults();
    platform::Prompter::setCurrent(&prompter);
    registerTestPages();
    delegate = std::make_unique<AppDelegate>();
    window = new TDMasterWindowController(delegate.get());
    delegate->setMasterWindowController(window);
    // Milliseconds are turned into seconds and put ten seconds back, so guards that hold things
    // off just after launch have already run out.
    delegate->setLaunchTime(QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10);
    // Shown, as the application shows it, so that its parts are laid out.
    window->makeKeyAndOrderFront();
    // The empty name and null sender match every notification. The observer is added last, so the
    // ones from building the window are not recorded.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, {}, nullptr, [this](const platform::Notification &n) { posted << n.name; });
}

WindowFixture::~WindowFixture()
{
    // Undone in reverse: the managers stop before the delegate they report to goes, and the window
    // is deleted before the delegate it was built with. The prompter is a member, so the global
    // pointer to it is cleared before it is destroyed.
    ZVUSBDeviceManager::sharedInstance().stopWatching();
    ZVWifiDeviceManager::sharedInstance().stopWatching();
    delete window;
    delegate.reset();
    platform::Prompter::setCurrent(nullptr);
    qunsetenv("ZORVIA_PHONES_DIR");
}

void WindowFixture::startWatching()
{
    ZVUSBDeviceManager::sharedInstance().startWatchingWithDelegate(delegate.get());
    ZVWifiDeviceManager::sharedInstance().startWatchingWithDelegate(delegate.get());
}

QString WindowFixture::makePhone(const QString &name, const QString &serial, const QString &transport,
                                 const QVariantMap &identity)
{
    testsupport::SimulatedPhone::Options options;
    options.serialNumber = serial;
    options.identity = identity;
    // The serial number and name given win over the identity's own.
    options.identity.insert(QStringLiteral("serialNumber"), serial);
    options.identity.insert(QStringLiteral("phoneName"), name);
    return testsupport::SimulatedPhone::createFolder(phones.path(), name, options, transport);
}

QString WindowFixture::phoneStorage(const QString &name) const
{
    return ZVPhoneFolder(phones.filePath(name)).storagePath();
}

bool WindowFixture::waitOpened(const QString &serial, int timeoutMs)
{
    // Both parts must agree: the window has the serial number, and the sidebar has moved to the
    // same client. Waiting for the first alone could let a test act on a sidebar still holding the
    // old client.
    return testsupport::waitFor(
        [&] { return window->serialNumber() == serial && window->sidebarController()->client() == window->client(); },
        timeoutMs);
}

} // namespace windowtest
