#include "shell/TDMasterWindowController.h"

#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "shell/ZVMasterSidebarViewController.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>

TDMasterWindowController::TDMasterWindowController(QObject *parent) : QObject(parent), m_window(new QMainWindow())
{
    m_window->setWindowTitle(QStringLiteral("Tandemo"));
    m_window->resize(1035, 640);
    m_window->setCentralWidget(new QLabel(platform::L(QStringLiteral("Devices List")), m_window));
    QMenu *menu = m_window->menuBar()->addMenu(QStringLiteral("Tandemo"));
    QAction *quit = menu->addAction(platform::L(QStringLiteral("Quit Tandemo")));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    m_sidebarController = new ZVMasterSidebarViewController(this);
    m_sidebarController->setMasterWindowController(this);
}

TDMasterWindowController::~TDMasterWindowController()
{
    delete m_client;
    delete m_window;
}

void TDMasterWindowController::makeKeyAndOrderFront()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TDMasterWindowController::openDevice(const ZVGenericDevicePtr &device)
{
    if (!device || m_client)
        return;
    m_device = device;
    m_client = new ZVDeviceClient(device, this);
    ZVLogger::information(QStringLiteral("Device opened: %1").arg(device->serialNumber()));
    platform::NotificationCenter::defaultCenter().post(ZVDeviceDidOpenedNotification, device.data());
    QPointer<TDMasterWindowController> self(this);
    m_client->updateDeviceInfoWithCallback([self](const QVariantMap &info, const platform::Error &error) {
        platform::Dispatch::main([self, info, error] {
            if (!self)
                return;
            if (error)
                ZVLogger::warning(QStringLiteral("Reading the device information failed: %1").arg(error.description()));
            else
                ZVLogger::debug(QStringLiteral("Device information read: %1 keys").arg(info.size()));
        });
    });
}

void TDMasterWindowController::closeUSBDevice(const QString &serialNumber)
{
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::main([self, serialNumber] {
        if (self && self->m_device && self->m_device->serialNumber() == serialNumber)
            self->closeOpenDevice();
    });
}

void TDMasterWindowController::closeDevice(const ZVGenericDevicePtr &device)
{
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::main([self, device] {
        if (self && self->m_device && device &&
            (self->m_device == device || self->m_device->serialNumber() == device->serialNumber()))
            self->closeOpenDevice();
    });
}

void TDMasterWindowController::closeOpenDevice()
{
    const ZVGenericDevicePtr device = m_device;
    platform::NotificationCenter::defaultCenter().post(ZVDeviceWillLeftNotification, device.data());
    if (m_client) {
        m_client->cleanUpForQuit();
        m_client->deleteLater();
    }
    m_client = nullptr;
    m_device.reset();
    ZVLogger::information(QStringLiteral("Device closed: %1").arg(device ? device->serialNumber() : QString()));
}

bool TDMasterWindowController::isDeviceOpened(ZVGenericDevice *device) const
{
    Q_UNUSED(device);
    return m_client != nullptr;
}

bool TDMasterWindowController::isUSBDeviceOpened(const QString &serialNumber) const
{
    return m_client && m_device && m_device->serialNumber() == serialNumber;
}

bool TDMasterWindowController::isAnyWifiDeviceOpened() const
{
    return m_client != nullptr;
}

bool TDMasterWindowController::isAnyDeviceOpened() const
{
    return m_client != nullptr;
}

void TDMasterWindowController::reachabilityChanged(bool reachable)
{
    ZVLogger::debug(QStringLiteral("Internet reachable: %1").arg(reachable));
}

void TDMasterWindowController::selectURLSendNotification(const QString &url, bool sendNotification)
{
    m_selectedURL = url;
    ZVLogger::information(QStringLiteral("Sidebar selects %1").arg(url));
    if (sendNotification)
        platform::NotificationCenter::defaultCenter().post(
            QStringLiteral("ZVMasterSidebarViewSelectionChangedNotification"), this, {{QStringLiteral("url"), url}});
}

void TDMasterWindowController::ejectAction(ZVDeviceClient *client)
{
    (void)client;
    closeOpenDevice();
}

QObject *TDMasterWindowController::managedViewControllerWithURL(const QString &url) const
{
    (void)url;
    return nullptr;
}

void TDMasterWindowController::reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation,
                                                                              bool useCache, bool reloadParent)
{
    if (m_sidebarController)
        m_sidebarController->reloadBadgeForUrlAnimationUseCacheReloadParent(url, animation, useCache, reloadParent);
}

void TDMasterWindowController::updateSpinStatus(bool spinning)
{
    (void)spinning;
}

void TDMasterWindowController::beginProgressPanelFileName(const QString &title, const QString &fileName)
{
    (void)title;
    (void)fileName;
    m_stopProgressPanel = false;
}

void TDMasterWindowController::updateProgressPanelFileNameSpeedProgressValue(const QString &title,
                                                                             const QString &fileName,
                                                                             const QString &speed, double progressValue)
{
    (void)title;
    (void)fileName;
    (void)speed;
    (void)progressValue;
}

void TDMasterWindowController::endProgressPanel() {}

void TDMasterWindowController::updateStatusLabel(const QString &text)
{
    (void)text;
}

void TDMasterWindowController::resetStopProgressPanel()
{
    m_stopProgressPanel = false;
}

void TDMasterWindowController::cancelProgressPanelAction(QObject *sender)
{
    (void)sender;
    m_stopProgressPanel = true;
}

bool TDMasterWindowController::shouldStopProgressPanel() const
{
    return m_stopProgressPanel;
}

ZVMasterSidebarViewController *TDMasterWindowController::sidebarController() const
{
    return m_sidebarController.data();
}
