/*
 * Keeps one list of the phones reported present and a second of those the delegate refused, and
 * turns arrivals and departures into delegate calls. An arrival joins the first list even when
 * nobody watches, so that a later start can report it. The refused ones go through the arrival
 * path again when retried.
 */
#include "zorviacore/ZVUSBDeviceManager.h"

#include "zorviacore/ZVPhoneDirectory.h"

ZVUSBDeviceManager &ZVUSBDeviceManager::sharedInstance()
{
    static ZVUSBDeviceManager manager;
    return manager;
}

ZVUSBDeviceManagerDelegate *ZVUSBDeviceManager::delegate() const
{
    return m_delegate.get();
}

void ZVUSBDeviceManager::startWatchingWithDelegate(ZVUSBDeviceManagerDelegate *delegate)
{
    m_delegate.set(delegate);
    if (m_watching)
        return;
    m_watching = true;
    ZVPhoneDirectory &directory = ZVPhoneDirectory::sharedInstance();
    if (directory.isStarted()) {
        // Phones the directory already knows are reported now.
        const QList<ZVUSBDevicePtr> present = m_devices;
        // Emptied first because phoneArrived appends each phone again; the loop runs over the
        // copy, which those appends leave alone.
        m_devices.clear();
        for (const ZVUSBDevicePtr &device : present)
            phoneArrived(device);
    } else {
        directory.start();
    }
}

void ZVUSBDeviceManager::stopWatching()
{
    m_watching = false;
    m_delegate.set(nullptr);
}

ZVUSBDevicePtr ZVUSBDeviceManager::deviceWithSerialNumber(const QString &serialNumber) const
{
    for (const ZVUSBDevicePtr &device : m_devices)
        if (device->serialNumber() == serialNumber)
            return device;
    return {};
}

void ZVUSBDeviceManager::announce(const ZVUSBDevicePtr &device)
{
    if (ZVUSBDeviceManagerDelegate *d = delegate())
        d->didUSDDeviceArrived(device);
}

bool ZVUSBDeviceManager::phoneArrived(const ZVUSBDevicePtr &device, bool fromWifi)
{
    m_devices.append(device);
    if (!m_watching)
        return false;
    ZVUSBDeviceManagerDelegate *d = delegate();
    if (!d)
        return false;
    // With nothing open the phone is announced unasked. With phone A open over USB, phone B brings
    // the question and A's own arrival does not, unless fromWifi is set.
    if (d->isAnyDeviceOpened() && (fromWifi || !d->isUSBDeviceOpened(device->serialNumber()))) {
        if (!d->askConnectUSBDevice(device->serialNumber())) {
            m_pending.append(device);
            return false;
        }
    }
    announce(device);
    return true;
}

void ZVUSBDeviceManager::phoneLeft(const ZVUSBDevicePtr &device)
{
    m_devices.removeAll(device);
    // A phone waiting after a refusal is dropped without a report of its departure.
    const bool wasPending = m_pending.removeAll(device) > 0;
    if (!m_watching || wasPending)
        return;
    if (ZVUSBDeviceManagerDelegate *d = delegate())
        d->didUSDDeviceLeft(device);
}

void ZVUSBDeviceManager::phoneVanished(const ZVUSBDevicePtr &device)
{
    m_devices.removeAll(device);
    m_pending.removeAll(device);
}

void ZVUSBDeviceManager::retryPending()
{
    // Works on a copy, since phoneArrived puts a phone that is refused again back into m_pending
    // during the loop.
    const QList<ZVUSBDevicePtr> pending = m_pending;
    m_pending.clear();
    for (const ZVUSBDevicePtr &device : pending) {
        m_devices.removeAll(device);
        phoneArrived(device);
    }
}

void ZVUSBDeviceManager::offerUnopenedDevices()
{
    ZVUSBDeviceManagerDelegate *d = delegate();
    if (!m_watching || !d)
        return;
    const QList<ZVUSBDevicePtr> present = m_devices;
    m_pending.clear();
    for (const ZVUSBDevicePtr &device : present) {
        if (device->hasLeft() || d->isUSBDeviceOpened(device->serialNumber()))
            continue;
        // Taken out before phoneArrived appends it, or the phone would be listed twice.
        m_devices.removeAll(device);
        phoneArrived(device);
    }
}
