#include "zorviacore/ZVUSBDeviceManager.h"

#include "zorviacore/ZVPhoneDirectory.h"

ZVUSBDeviceManager &ZVUSBDeviceManager::sharedInstance()
{
    static ZVUSBDeviceManager manager;
    return manager;
}

ZVUSBDeviceManagerDelegate *ZVUSBDeviceManager::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void ZVUSBDeviceManager::startWatchingWithDelegate(ZVUSBDeviceManagerDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
    if (m_watching)
        return;
    m_watching = true;
    ZVPhoneDirectory &directory = ZVPhoneDirectory::sharedInstance();
    if (directory.isStarted()) {
        // Phones the directory already knows are reported now.
        const QList<ZVUSBDevicePtr> present = m_devices;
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
    m_delegate = nullptr;
    m_delegateObject = nullptr;
    m_delegateIsObject = false;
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

void ZVUSBDeviceManager::phoneArrived(const ZVUSBDevicePtr &device)
{
    m_devices.append(device);
    if (!m_watching)
        return;
    ZVUSBDeviceManagerDelegate *d = delegate();
    if (!d)
        return;
    if (d->isAnyDeviceOpened() && !d->isUSBDeviceOpened(device->serialNumber())) {
        if (!d->askConnectUSBDevice(device->serialNumber())) {
            m_pending.append(device);
            return;
        }
    }
    announce(device);
}

void ZVUSBDeviceManager::phoneLeft(const ZVUSBDevicePtr &device)
{
    m_devices.removeAll(device);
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
    const QList<ZVUSBDevicePtr> pending = m_pending;
    m_pending.clear();
    for (const ZVUSBDevicePtr &device : pending) {
        m_devices.removeAll(device);
        phoneArrived(device);
    }
}
