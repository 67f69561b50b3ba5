#pragma once
// The agent's application delegate: starts the watcher at launch, mirrors its
// list of records, and starts the application with "-s" and the device's
// identity for every record of a device that arrives. Launch failures are
// silent. Main thread only.

#include "ZVUSBDevice.h"
#include "ZVUSBDeviceManagerDelegate.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

namespace tdagent {

class ZVUSBDeviceManager;

class AppDelegate : public QObject, public ZVUSBDeviceManagerDelegate
{
    Q_OBJECT
public:
    // Starts a program with arguments without waiting for it.
    using Launcher = std::function<void(const QString &program, const QStringList &arguments)>;

    // Starts the application unless this user already runs it: a running copy
    // keeps the phone it has, as a second copy would only refuse to start.
    static void launchDetached(const QString &program, const QStringList &arguments);

    // Watches through `manager` (the shared one when none) and launches through
    // `launcher` (launchDetached when none).
    explicit AppDelegate(ZVUSBDeviceManager *manager = nullptr, Launcher launcher = {}, QObject *parent = nullptr);

    void applicationDidFinishLaunching();
    void didUSDDeviceArrived(const ZVUSBDeviceRef &device) override;
    void didUSDDeviceLeft(const ZVUSBDeviceRef &device) override;
    void launchDevice(const ZVUSBDeviceRef &device);

    // "serial:location:address:vendor:product", the text that follows "-s".
    static QString launchArgument(const ZVUSBDevice &device);

    QList<ZVUSBDeviceRef> devices() const { return m_devices; }
    void setDevices(const QList<ZVUSBDeviceRef> &devices) { m_devices = devices; }

    // The application program to start (beside the agent unless set).
    QString applicationPath() const { return m_applicationPath; }
    void setApplicationPath(const QString &path) { m_applicationPath = path; }

private:
    ZVUSBDeviceManager *m_manager;
    Launcher m_launcher;
    QString m_applicationPath;
    QList<ZVUSBDeviceRef> m_devices;
};

} // namespace tdagent
