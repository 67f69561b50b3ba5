/*
 * Keeps a table of simulated phones in step with the subfolders of one folder on disk and tells
 * the USB and Wi-Fi managers what changed. A change on disk queues a reconcile on the main thread,
 * which reads what each phone folder asks for and hands it to apply(); that builds devices, and
 * leave() takes them down. Phone::wanted holds the last request, so an unchanged phone costs no
 * work, while Phone::state holds what was reached and decides which departure steps are due.
 * Nothing is reported before start().
 */
#include "zorviacore/ZVPhoneDirectory.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVFolderWatcher.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"
#include "zorviacore/ZVUSBDeviceManager.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// updateInfo() gets the identity without transferType and clockOffset, so neither is passed on as
// device information. The ids are narrowed to 16 bits, and a missing one becomes 0.
void describe(ZVGenericDevice &device, const ZVPhoneFolder &folder, const std::shared_ptr<ZVSimulatedPhone> &transport)
{
    QVariantMap identity = folder.identity();
    identity.remove(QStringLiteral("transferType"));
    identity.remove(QStringLiteral("clockOffset"));
    device.updateInfo(identity);
    device.setSerialNumber(identity.value(QStringLiteral("serialNumber")).toString());
    device.setVendorId(quint16(identity.value(QStringLiteral("vendorId")).toUInt()));
    device.setProductId(quint16(identity.value(QStringLiteral("productId")).toUInt()));
    device.setTransport(transport);
}

// Gives a folder path the same id on every run: the first four digest bytes as one big-endian
// number, with the top bit cleared to keep it within 31 bits. Bytes 9a 01 02 03 make 0x9a010203,
// masked to 0x1a010203.
qint64 locationIdFor(const QString &folder)
{
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Md5);
    return (qint64(quint8(digest.at(0))) << 24 | qint64(quint8(digest.at(1))) << 16 |
            qint64(quint8(digest.at(2))) << 8 | qint64(quint8(digest.at(3)))) &
           0x7fffffff;
}

} // namespace

ZVPhoneDirectory &ZVPhoneDirectory::sharedInstance()
{
    static ZVPhoneDirectory directory;
    return directory;
}

ZVPhoneDirectory::ZVPhoneDirectory() = default;

ZVPhoneDirectory::~ZVPhoneDirectory()
{
    m_watcher.reset();
}

void ZVPhoneDirectory::start(const QString &path)
{
    // A second start is ignored, even with another path, until stop() has run.
    if (m_started)
        return;
    m_started = true;
    m_path = path.isEmpty() ? ZVPhoneFolder::phonesDirectory() : path;
    QDir().mkpath(m_path);
    QPointer<ZVPhoneDirectory> self(this);
    m_watcher = std::make_unique<ZVFolderWatcher>(
        [self](const QList<ZVFolderWatcher::Event> &) {
            platform::Dispatch::main([self] {
                if (self)
                    self->scheduleReconcile();
            });
        },
        50);
    m_watcher->setIgnoredPrefixes({QStringLiteral(".zvpart-")});
    m_watcher->addPath(m_path, false);
    // The first look follows the watcher's creation because reconcile() adds each new phone's
    // folder to it.
    reconcile();
}

void ZVPhoneDirectory::stop()
{
    m_watcher.reset();
    m_started = false;
    // A stopped directory keeps no phone: each leaves as if unplugged, so a
    // later start (perhaps of another folder) finds every phone anew.
    for (Phone &phone : m_phones)
        leave(phone);
    m_phones.clear();
}

void ZVPhoneDirectory::scheduleReconcile()
{
    // Changes that arrive together share one queued reconcile. The flag is cleared before the
    // folders are read, so a change noticed during that read queues another.
    if (m_reconcileQueued)
        return;
    m_reconcileQueued = true;
    platform::Dispatch::main(
        [this] {
            m_reconcileQueued = false;
            if (m_started)
                reconcile();
        },
        this);
}

void ZVPhoneDirectory::reapply(const QString &folder)
{
    // With wanted empty, apply() sees a difference and rebuilds the devices even though the
    // request on disk is the same.
    const auto it = m_phones.find(folder);
    if (it != m_phones.end())
        it->wanted.clear();
    if (m_started)
        reconcile();
}

std::shared_ptr<ZVSimulatedPhone> ZVPhoneDirectory::phoneWithSerialNumber(const QString &serialNumber) const
{
    // A phone first seen with a lost heartbeat has no transport yet, hence the null test. leave()
    // detaches a transport but keeps it in the table, so a phone without a device can still be
    // found here.
    for (const Phone &phone : m_phones)
        if (phone.transport && phone.transport->serialNumber() == serialNumber)
            return phone.transport;
    return nullptr;
}

// The first pass applies what the folders ask for, the second drops entries whose folder is gone.
// A folder that lost its identity file counts as gone too.
void ZVPhoneDirectory::reconcile()
{
    QSet<QString> present;
    const QFileInfoList entries = QDir(m_path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString folder = entry.absoluteFilePath();
        const ZVPhoneFolder phoneFolder(folder);
        if (!phoneFolder.isPhone())
            continue;
        present.insert(folder);
        Phone &phone = m_phones[folder];
        if (!phone.transport) {
            // Watch the phone's own files (connection and identity) too.
            if (m_watcher)
                m_watcher->addPath(folder, false);
        }
        QString wanted = phoneFolder.transport();
        if (phoneFolder.faults().value(QStringLiteral("heartbeatLost")).toBool())
            wanted = QStringLiteral("lost");
        apply(folder, phone, wanted);
    }
    for (auto it = m_phones.begin(); it != m_phones.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        qCInfo(lcZorvia) << "phone" << it.key() << "removed";
        // apply() already dropped a lost phone's devices without departures, so none is reported
        // now either.
        if (it->state != QStringLiteral("lost"))
            leave(it.value());
        it = m_phones.erase(it);
    }
}

// The will-leave notification goes out while the transport is still attached; then the transport
// is detached, the manager told and the pointer dropped.
void ZVPhoneDirectory::leave(Phone &phone)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    if (phone.usb) {
        center.post(ZVDeviceWillLeftNotification, phone.usb.data());
        if (phone.transport)
            phone.transport->setDetached(true);
        ZVUSBDeviceManager::sharedInstance().phoneLeft(phone.usb);
        phone.usb.reset();
    }
    if (phone.wifi) {
        if (phone.state == ZVPhoneFolder::TransportWifi)
            center.post(ZVDeviceWillLeftNotification, phone.wifi.data());
        if (phone.transport)
            phone.transport->setDetached(true);
        // A phone that was merely found was never connected, so only phoneLost() is due for it.
        if (phone.state == ZVPhoneFolder::TransportWifi)
            ZVWifiDeviceManager::sharedInstance().phoneDisconnected(phone.wifi);
        ZVWifiDeviceManager::sharedInstance().phoneLost(phone.wifi);
        phone.wifi.reset();
    }
    phone.state = ZVPhoneFolder::TransportNone;
    ZVUSBDeviceManager::sharedInstance().retryPending();
}

void ZVPhoneDirectory::apply(const QString &folder, Phone &phone, const QString &wanted)
{
    // Devices are rebuilt only when wanted differs, so an edit of the identity alone has no effect
    // here.
    if (phone.wanted == wanted)
        return;
    qCInfo(lcZorvia) << "phone" << folder << "now" << wanted << "was"
                     << (phone.wanted.isEmpty() ? QStringLiteral("absent") : phone.wanted);
    phone.wanted = wanted;
    const ZVPhoneFolder phoneFolder(folder);
    auto &center = platform::NotificationCenter::defaultCenter();

    if (wanted == QStringLiteral("lost")) {
        // The phone stopped answering: its device is dead, without departures.
        ZVGenericDevice *device = phone.usb ? static_cast<ZVGenericDevice *>(phone.usb.data())
                                            : static_cast<ZVGenericDevice *>(phone.wifi.data());
        if (phone.transport)
            phone.transport->setDetached(true);
        // A phone first seen as lost has no device to report. The post comes before the resets
        // below, while the device is still held.
        if (device)
            center.post(HeartBeatGoneNotification, device);
        if (phone.usb)
            ZVUSBDeviceManager::sharedInstance().phoneVanished(phone.usb);
        if (phone.wifi)
            ZVWifiDeviceManager::sharedInstance().phoneVanished(phone.wifi);
        phone.usb.reset();
        phone.wifi.reset();
        phone.state = wanted;
        return;
    }

    // leave() overwrites the state, and the steps below depend on where the phone came from.
    const QString before = phone.state;
    // A fresh connection gets a fresh transport and fresh device objects.
    auto transport = std::make_shared<ZVSimulatedPhone>(folder);
    const QString serial = transport->serialNumber();
    const QString name = phoneFolder.identity().value(QStringLiteral("phoneName")).toString();

    if (wanted == ZVPhoneFolder::TransportUSB) {
        auto usb = ZVUSBDevicePtr::create(locationIdFor(folder));
        describe(*usb, phoneFolder, transport);
        usb->setProperties({{QStringLiteral("USB Serial Number"), serial},
                            {QStringLiteral("idVendor"), usb->vendorId()},
                            {QStringLiteral("idProduct"), usb->productId()},
                            {QStringLiteral("USB Product Name"), usb->productName()},
                            {QStringLiteral("locationID"), usb->locationId()}});
        ZVWifiDevicePtr oldWifi = phone.wifi;
        // If there is only a network connection, it is kept until phoneArrived() has answered.
        if (phone.usb)
            leave(phone);
        // Arriving by cable is what makes a phone trusted, which the Wi-Fi case below requires
        // before it connects.
        ZVDeviceTrustStore::sharedInstance().trustDevice(serial, name);
        ZVDeviceTrustStore::sharedInstance().save();
        phone.transport = transport;
        phone.usb = usb;
        phone.state = wanted;
        const bool connected =
            ZVUSBDeviceManager::sharedInstance().phoneArrived(usb, before == ZVPhoneFolder::TransportWifi);
        if (oldWifi && before == ZVPhoneFolder::TransportWifi) {
            // The phone moved to the cable. Accepted, its network connection
            // ends quietly (the delegate closed it when it agreed, and drops
            // the network entry itself); refused, it stays as it was.
            if (connected) {
                ZVWifiDeviceManager::sharedInstance().phoneVanished(oldWifi);
                phone.wifi.reset();
            }
        } else if (oldWifi) {
            ZVWifiDeviceManager::sharedInstance().phoneLost(oldWifi);
            phone.wifi.reset();
        }
        return;
    }

    leave(phone);
    // A request that is neither USB nor Wi-Fi, such as none, ends up with a transport but no
    // device.
    phone.transport = transport;
    phone.state = wanted;
    if (wanted == ZVPhoneFolder::TransportWifi || wanted == ZVPhoneFolder::TransportWifiFound) {
        auto wifi = ZVWifiDevicePtr::create();
        describe(*wifi, phoneFolder, transport);
        wifi->setProperties({{QStringLiteral("deviceUUID"), wifi->deviceUUID()},
                             {QStringLiteral("ipAddress"), ZVSimulatedWirelessNetwork::addressOfPhone(folder)}});
        phone.wifi = wifi;
        ZVWifiDeviceManager::sharedInstance().phoneFound(wifi);
        // Only a phone this computer trusts connects over the network.
        if (wanted == ZVPhoneFolder::TransportWifi && ZVDeviceTrustStore::sharedInstance().isTrusted(serial)) {
            ZVWifiDeviceManager::sharedInstance().phoneConnected(wifi);
        } else if (wanted == ZVPhoneFolder::TransportWifi) {
            // wanted stays wifi while the state says found, so leave() reports no disconnection.
            // Later reconciles see the same wanted and return; reapply() is what connects the
            // phone once it is trusted.
            phone.state = ZVPhoneFolder::TransportWifiFound;
        }
    }
}
