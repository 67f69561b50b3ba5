#pragma once
// Watches for phones on the USB bus and tells its delegate, on the main
// thread, when one arrives or leaves. Phones already plugged in when watching
// starts are reported as arriving. Before a phone is connected while another
// connection is open (another phone, or this phone over Wi-Fi), the delegate
// is asked (askConnectUSBDevice); a phone refused then is offered again after
// the next departure.

#include "platform/ZVWeakDelegate.h"
#include "zorviacore/ZVUSBDeviceManagerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class ZVUSBDeviceManager : public QObject
{
    Q_OBJECT
public:
    static ZVUSBDeviceManager &sharedInstance();

    // Starts watching (once) and reports to the delegate, held weakly when it
    // is a QObject. Must be called on the main thread.
    void startWatchingWithDelegate(ZVUSBDeviceManagerDelegate *delegate);
    void stopWatching();
    bool isWatching() const { return m_watching; }
    QList<ZVUSBDevicePtr> devices() const { return m_devices; }
    ZVUSBDevicePtr deviceWithSerialNumber(const QString &serialNumber) const;

    // Called by the phone directory (main thread). A vanished device is
    // dropped without telling the delegate (its heartbeat was lost).
    void phoneVanished(const ZVUSBDevicePtr &device);
    // Answers whether the phone was connected (announced to the delegate).
    // fromWifi: the same phone is connected over the network and moves to
    // the cable, so the delegate is asked even when it has that phone open.
    bool phoneArrived(const ZVUSBDevicePtr &device, bool fromWifi = false);
    void phoneLeft(const ZVUSBDevicePtr &device);
    void retryPending();
    // Offers again every phone still plugged in that is not the open one:
    // those refused and those announced while another phone was open. The
    // delegate calls it after closing a phone whose departure it could not
    // act on when it was reported (main thread).
    void offerUnopenedDevices();

private:
    ZVUSBDeviceManagerDelegate *delegate() const;
    void announce(const ZVUSBDevicePtr &device);

    ZVWeakDelegate<ZVUSBDeviceManagerDelegate> m_delegate;
    bool m_watching = false;
    QList<ZVUSBDevicePtr> m_devices;
    QList<ZVUSBDevicePtr> m_pending;
};
