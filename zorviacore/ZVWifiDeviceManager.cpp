/*
 * Keeps the phones the directory reports in a list, remembers which are connected or hidden by
 * serial number, and passes changes on to a single delegate. Reports update the list and sets
 * whether or not the manager is watching, but the delegate hears of them while it is. A hidden
 * phone becomes available again through phoneFound(), which clears its mark. The state is shared
 * without locks, so calls belong on the main thread.
 */
#include "zorviacore/ZVWifiDeviceManager.h"

#include "platform/Dispatch.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"
#include "zorviacore/ZVWifiDeviceHandshake.h"

ZVWifiDeviceManager &ZVWifiDeviceManager::sharedInstance()
{
    static ZVWifiDeviceManager manager;
    return manager;
}

ZVWifiDeviceManagerDelegate *ZVWifiDeviceManager::delegate() const
{
    return m_delegate.get();
}

// Calling this again while watching swaps the delegate and stops there: nothing is replayed to the
// new one.
void ZVWifiDeviceManager::startWatchingWithDelegate(ZVWifiDeviceManagerDelegate *delegate)
{
    m_delegate.set(delegate);
    if (m_watching)
        return;
    // Set before the directory starts, so that a phone reported during start() already passes the
    // watching test and reaches the delegate.
    m_watching = true;
    ZVWifiDeviceHandshake::sharedInstance().start();
    ZVPhoneDirectory &directory = ZVPhoneDirectory::sharedInstance();
    if (!directory.isStarted()) {
        directory.start();
        ZVSimulatedWirelessNetwork::install(directory.path());
        return;
    }
    ZVSimulatedWirelessNetwork::install(directory.path());
    // Phones the directory found before this manager watched are reported now.
    if (ZVWifiDeviceManagerDelegate *d = this->delegate()) {
        for (const ZVWifiDevicePtr &device : availableDevices()) {
            d->didWifiDeviceArrived(device);
            if (m_connected.contains(device.data()))
                d->didWifiDeviceConnected(device);
        }
    }
}

// Leaves the directory running and the device list intact, so a later start can report those
// phones again. Clearing m_scanning makes a pending search timer end without a report.
void ZVWifiDeviceManager::stopWatching()
{
    ZVWifiDeviceHandshake::sharedInstance().stop();
    m_watching = false;
    m_scanning = false;
    m_delegate.set(nullptr);
}

// Builds a new list, so a delegate called from a loop over it may cause phones to be added or
// dropped without disturbing that loop.
QList<ZVWifiDevicePtr> ZVWifiDeviceManager::availableDevices() const
{
    QList<ZVWifiDevicePtr> available;
    for (const ZVWifiDevicePtr &device : m_devices)
        if (!m_lazyRemoved.contains(device->serialNumber()))
            available.append(device);
    return available;
}

void ZVWifiDeviceManager::lazyRemoveDeviceBySerialNumber(const QString &serialNumber)
{
    if (!serialNumber.isEmpty())
        m_lazyRemoved.insert(serialNumber);
}

ZVWifiDevicePtr ZVWifiDeviceManager::findDeviceByDeviceUUID(const QString &deviceUUID) const
{
    for (const ZVWifiDevicePtr &device : availableDevices())
        if (device->deviceUUID() == deviceUUID)
            return device;
    return {};
}

void ZVWifiDeviceManager::startScan()
{
    ZVWifiDeviceManagerDelegate *d = delegate();
    if (!m_watching) {
        if (d)
            d->wifiDeviceManagerDidNotSearch(this);
        return;
    }
    if (m_scanning)
        return;
    m_scanning = true;
    if (d) {
        d->wifiDeviceManagerWillSearch(this);
        for (const ZVWifiDevicePtr &device : availableDevices())
            d->didWifiDeviceArrived(device);
    }
    platform::Dispatch::after(
        m_scanDuration,
        [this] {
            if (!m_scanning)
                return;
            m_scanning = false;
            if (ZVWifiDeviceManagerDelegate *current = delegate())
                current->wifiDeviceManagerDidStopSearch(this);
        },
        this);
}

void ZVWifiDeviceManager::phoneFound(const ZVWifiDevicePtr &device)
{
    m_devices.append(device);
    m_lazyRemoved.remove(device->serialNumber());
    if (!m_watching)
        return;
    if (ZVWifiDeviceManagerDelegate *d = delegate())
        d->didWifiDeviceArrived(device);
}

void ZVWifiDeviceManager::phoneConnected(const ZVWifiDevicePtr &device)
{
    m_connected.insert(device.data());
    if (!m_watching)
        return;
    if (ZVWifiDeviceManagerDelegate *d = delegate())
        d->didWifiDeviceConnected(device);
}

void ZVWifiDeviceManager::phoneDisconnected(const ZVWifiDevicePtr &device)
{
    m_connected.remove(device.data());
    if (!m_watching)
        return;
    if (ZVWifiDeviceManagerDelegate *d = delegate())
        d->didWifiDeviceDisconnected(device);
}

void ZVWifiDeviceManager::phoneLost(const ZVWifiDevicePtr &device)
{
    m_connected.remove(device.data());
    // The count removed tells whether the phone was still listed: one already dropped by
    // phoneVanished() gets no departure. A hidden phone is still listed, so its loss is reported.
    const bool known = m_devices.removeAll(device) > 0;
    if (!m_watching || !known)
        return;
    if (ZVWifiDeviceManagerDelegate *d = delegate())
        d->didWifiDeviceLeft(device);
}

void ZVWifiDeviceManager::phoneVanished(const ZVWifiDevicePtr &device)
{
    m_connected.remove(device.data());
    m_devices.removeAll(device);
}

void ZVWifiDeviceManager::offerConnectedDevices()
{
    ZVWifiDeviceManagerDelegate *d = delegate();
    if (!m_watching || !d)
        return;
    // Works on a copy because a callback may change m_devices. Hidden phones are included, unlike
    // in availableDevices().
    const QList<ZVWifiDevicePtr> known = m_devices;
    for (const ZVWifiDevicePtr &device : known)
        if (m_connected.contains(device.data()) && !device->hasLeft())
            d->didWifiDeviceConnected(device);
}
