#pragma once
// Finds phones on the local network and tells its delegate, on the main
// thread: phones found and lost (for the connection pages), and phones that
// connect and disconnect. A search (startScan) announces its start, every
// phone available, and its end. A phone that connects over USB is dropped from
// the available list (lazyRemoveDeviceBySerialNumber) without a departure.

#include "platform/ZVWeakDelegate.h"
#include "zorviacore/ZVWifiDeviceManagerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class ZVWifiDeviceManager : public QObject
{
    Q_OBJECT
public:
    static ZVWifiDeviceManager &sharedInstance();

    void startWatchingWithDelegate(ZVWifiDeviceManagerDelegate *delegate);
    void stopWatching();
    bool isWatching() const { return m_watching; }

    void startScan();
    bool wifiScanning() const { return m_scanning; }
    QList<ZVWifiDevicePtr> availableDevices() const;
    void lazyRemoveDeviceBySerialNumber(const QString &serialNumber);
    ZVWifiDevicePtr findDeviceByDeviceUUID(const QString &deviceUUID) const;
    // How long a search lasts before it is reported stopped.
    void setScanDuration(int milliseconds) { m_scanDuration = milliseconds; }

    // Called by the phone directory (main thread). A vanished device is
    // dropped without telling the delegate (its heartbeat was lost).
    void phoneVanished(const ZVWifiDevicePtr &device);
    void phoneFound(const ZVWifiDevicePtr &device);
    void phoneConnected(const ZVWifiDevicePtr &device);
    void phoneDisconnected(const ZVWifiDevicePtr &device);
    void phoneLost(const ZVWifiDevicePtr &device);
    // Tells the delegate again of every phone connected over the network, for
    // a delegate that closed a phone whose departure it could not act on when
    // it was reported and now has none open (main thread).
    void offerConnectedDevices();

private:
    ZVWifiDeviceManagerDelegate *delegate() const;

    ZVWeakDelegate<ZVWifiDeviceManagerDelegate> m_delegate;
    bool m_watching = false;
    bool m_scanning = false;
    int m_scanDuration = 1500;
    QList<ZVWifiDevicePtr> m_devices;
    QSet<QString> m_lazyRemoved;
    QSet<ZVWifiDevice *> m_connected;
};
