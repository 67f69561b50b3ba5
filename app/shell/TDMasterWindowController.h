#pragma once
// The main window controller: owns the main window and the client of the one
// open phone. Opening a phone makes its client (unless one exists), posts
// "ZVDeviceDidOpenedNotification" (object: the device) and reads the device
// information; closing drops the client after posting
// "ZVDeviceWillLeftNotification". Everything runs on the main thread; the
// close requests move themselves there.

#include "zorviacore/ZVGenericDevice.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include "content/ZVUIStatusRightViewProtocol.h"
#include "zorviacore/ZVDeviceClient.h"

class ZVMasterSidebarViewController;

inline const QString ZVDeviceDidOpenedNotification = QStringLiteral("ZVDeviceDidOpenedNotification");

class TDMasterWindowController : public QObject, public ZVUIStatusRightViewProtocol
{
    Q_OBJECT
public:
    explicit TDMasterWindowController(QObject *parent = nullptr);
    ~TDMasterWindowController() override;

    QMainWindow *window() const { return m_window.data(); }
    void makeKeyAndOrderFront();

    ZVDeviceClient *client() const { return m_client; }

    void openDevice(const ZVGenericDevicePtr &device);
    void closeUSBDevice(const QString &serialNumber);
    void closeDevice(const ZVGenericDevicePtr &device);

    bool isDeviceOpened(ZVGenericDevice *device) const;
    bool isUSBDeviceOpened(const QString &serialNumber) const;
    bool isAnyWifiDeviceOpened() const;
    bool isAnyDeviceOpened() const;

    // The eject sequence: drops the device pages and the client.
    void ejectAction(ZVDeviceClient *client);
    ZVMasterSidebarViewController *sidebarController() const;
    // The cached page of a sidebar URL, or null.
    QObject *managedViewControllerWithURL(const QString &url) const;
    void reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation, bool useCache,
                                                        bool reloadParent);

    // Status services for pages.
    void updateSpinStatus(bool spinning) override;
    void beginProgressPanelFileName(const QString &title, const QString &fileName) override;
    void updateProgressPanelFileNameSpeedProgressValue(const QString &title, const QString &fileName,
                                                       const QString &speed, double progressValue) override;
    void endProgressPanel() override;
    void updateStatusLabel(const QString &text) override;
    void resetStopProgressPanel() override;
    void cancelProgressPanelAction(QObject *sender) override;
    bool shouldStopProgressPanel() const override;

    void reachabilityChanged(bool reachable);
    // Selects the sidebar row of the URL.
    void selectURLSendNotification(const QString &url, bool sendNotification);
    QString selectedURL() const { return m_selectedURL; }

private:
    void closeOpenDevice();

    QPointer<QMainWindow> m_window;
    QPointer<ZVMasterSidebarViewController> m_sidebarController;
    bool m_stopProgressPanel = false;
    QPointer<ZVDeviceClient> m_client;
    ZVGenericDevicePtr m_device;
    QString m_selectedURL;
};
