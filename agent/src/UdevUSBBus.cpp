/*
 * Implements the bus on libudev, sysfs and the usbfs device nodes. Enumeration and monitor events
 * both pass through describe, which copies what it needs into Qt values so that each udev handle
 * can be released straight afterwards. Once startMonitoring succeeds, a socket notifier calls
 * receiveEvents from the event loop, and that emits the signals. Opening a device or asking it for
 * an other-speed descriptor first looks up its node from the sysfs path, so descriptions without a
 * path fail there.
 */
#include "UdevUSBBus.h"

#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <libudev.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tdagent {

namespace {

const char *const DescribedAttributes[] = {"idVendor",
                                           "idProduct",
                                           "bcdDevice",
                                           "serial",
                                           "product",
                                           "manufacturer",
                                           "busnum",
                                           "devnum",
                                           "devpath",
                                           "speed",
                                           "bDeviceClass",
                                           "bDeviceSubClass",
                                           "bDeviceProtocol",
                                           "bMaxPacketSize0",
                                           "bNumConfigurations",
                                           "bConfigurationValue",
                                           "configuration"};

// libudev returns null for a value that is absent; it becomes an empty string here.
QString fromC(const char *text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// A GET_DESCRIPTOR request on the device's control endpoint.
std::optional<QByteArray> getDescriptor(int fd, quint8 type, quint8 index, quint16 length)
{
    QByteArray buffer(length, '\0');
    usbdevfs_ctrltransfer transfer{};
    transfer.bRequestType = 0x80; // device to host, standard, device
    transfer.bRequest = 6;        // GET_DESCRIPTOR
    // The descriptor type goes in the high byte and the index in the low one: type 7 with index 0
    // gives 0x0700.
    transfer.wValue = static_cast<quint16>((type << 8) | index);
    transfer.wIndex = 0;
    transfer.wLength = length;
    // In milliseconds, so a device that does not answer holds the caller for about a second.
    transfer.timeout = 1000;
    transfer.data = buffer.data();
    const int received = ioctl(fd, USBDEVFS_CONTROL, &transfer);
    if (received < 0)
        return std::nullopt;
    // A device may send fewer bytes than asked for, so callers must check the size they get.
    buffer.truncate(received);
    return buffer;
}

} // namespace

// udev_new can fail and leave null; the methods that need the context test for that and answer
// with an empty result or false.
UdevUSBBus::UdevUSBBus(QObject *parent) : USBBus(parent), m_udev(udev_new()) {}

UdevUSBBus::~UdevUSBBus()
{
    // The notifier watches the monitor's file descriptor, so it has to go before the monitor is
    // released and the descriptor closed.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

USBDeviceDescription UdevUSBBus::describe(udev_device *device)
{
    USBDeviceDescription description;
    description.sysName = fromC(udev_device_get_sysname(device));
    description.sysPath = fromC(udev_device_get_syspath(device));
    // Devices found by enumeration carry no action, and the empty string used instead counts as
    // present. Only for "remove" are the sysfs reads skipped, as the folder is going away with the
    // device.
    const bool present = QString::fromLatin1(udev_device_get_action(device) ? udev_device_get_action(device) : "") !=
                         QLatin1String("remove");
    if (present) {
        for (const char *name : DescribedAttributes) {
            if (const char *value = udev_device_get_sysattr_value(device, name))
                description.attributes.insert(QString::fromLatin1(name), fromC(value));
        }
        QFile descriptors(description.sysPath + QStringLiteral("/descriptors"));
        // If the file cannot be opened the descriptors stay empty, and the rest of the description
        // is still returned.
        if (descriptors.open(QIODevice::ReadOnly))
            description.descriptors = descriptors.readAll();
    }
    // The event properties survive the device; keep the bus address from them.
    if (!description.attributes.contains(QStringLiteral("busnum")))
        if (const char *bus = udev_device_get_property_value(device, "BUSNUM"))
            description.attributes.insert(QStringLiteral("busnum"), QString::number(fromC(bus).toUInt()));
    // The event property is padded with zeros; passing it through a number turns "005" into "5",
    // the form sysfs uses.
    if (!description.attributes.contains(QStringLiteral("devnum")))
        if (const char *address = udev_device_get_property_value(device, "DEVNUM"))
            description.attributes.insert(QStringLiteral("devnum"), QString::number(fromC(address).toUInt()));
    description.databaseName = fromC(udev_device_get_property_value(device, "ID_MODEL_FROM_DATABASE"));
    return description;
}

QList<USBDeviceDescription> UdevUSBBus::presentDevices()
{
    QList<USBDeviceDescription> devices;
    if (!m_udev)
        return devices;
    udev_enumerate *enumerate = udev_enumerate_new(m_udev);
    if (!enumerate)
        return devices;
    udev_enumerate_add_match_subsystem(enumerate, "usb");
    // The usb subsystem lists interfaces too; this property limits the scan to whole devices.
    udev_enumerate_add_match_property(enumerate, "DEVTYPE", "usb_device");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        // A device unplugged since the scan gives null here and is left out.
        udev_device *device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        devices.append(describe(device));
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    return devices;
}

bool UdevUSBBus::startMonitoring()
{
    // A repeated call keeps the running monitor, so events are not reported twice.
    if (m_monitor)
        return true;
    if (!m_udev)
        return false;
    // The "udev" source delivers events after the udev rules have run, so properties such as the
    // hardware database name can already be set. The "kernel" source would report earlier, without
    // them.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor)
        return false;
    // The filter is set before receiving is enabled, so that events of other kinds do not queue up
    // in between.
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        udev_monitor_unref(m_monitor);
        // Back to null, so that a later call can try again and the destructor does not release the
        // monitor a second time.
        m_monitor = nullptr;
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UdevUSBBus::receiveEvents);
    return true;
}

void UdevUSBBus::receiveEvents()
{
    // One wake-up of the notifier can stand for several queued events, so they are read until none
    // is left.
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
        const QString action = fromC(udev_device_get_action(device));
        const QString type = fromC(udev_device_get_devtype(device));
        if (type == QLatin1String("usb_device")) {
            const USBDeviceDescription description = describe(device);
            // Other actions, such as "change" or "bind", are dropped without a signal.
            if (action == QLatin1String("add"))
                Q_EMIT deviceAdded(description);
            else if (action == QLatin1String("remove"))
                Q_EMIT deviceRemoved(description);
        }
        udev_device_unref(device);
    }
}

QString UdevUSBBus::deviceNode(const USBDeviceDescription &device) const
{
    if (!m_udev || device.sysPath.isEmpty())
        return QString();
    // The handle is looked up afresh for each call; a device that has gone gives null and thus an
    // empty node.
    udev_device *udevDevice = udev_device_new_from_syspath(m_udev, device.sysPath.toUtf8().constData());
    if (!udevDevice)
        return QString();
    const QString node = fromC(udev_device_get_devnode(udevDevice));
    udev_device_unref(udevDevice);
    return node;
}

bool UdevUSBBus::openDevice(const USBDeviceDescription &device)
{
    const QString node = deviceNode(device);
    if (node.isEmpty())
        return false;
    // Write access is asked for as well, so a node this user may only read counts as a failure.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void UdevUSBBus::pauseBeforeRetry()
{
    // Blocks the calling thread, including its event loop, for the whole second.
    QThread::sleep(1);
}

QString UdevUSBBus::stringDescriptor(const USBDeviceDescription &device, quint8 index)
{
    // The kernel reads the device's own strings once and keeps them in sysfs;
    // match the index against the descriptors that name them.
    if (index == 0 || device.descriptors.size() < 18)
        return QString();
    // Reads without a check of its own; the size test above makes offsets up to 17 valid. Bytes
    // 14, 15 and 16 hold the string indexes of manufacturer, product and serial number.
    const auto byteAt = [&](int offset) { return static_cast<quint8>(device.descriptors.at(offset)); };
    if (index == byteAt(14))
        return device.attribute(QStringLiteral("manufacturer"));
    if (index == byteAt(15))
        return device.attribute(QStringLiteral("product"));
    if (index == byteAt(16))
        return device.attribute(QStringLiteral("serial"));
    // sysfs holds the configuration text of the active configuration only. The index must
    // therefore belong to the configuration whose value (byte 5) is the current one; the same
    // index in another configuration gives an empty string.
    const quint32 current = device.attribute(QStringLiteral("bConfigurationValue")).toUInt();
    for (int i = 0; i < byteAt(17); ++i) {
        const std::optional<QByteArray> config = USBDescriptors::configurationDescriptor(device.descriptors, i);
        if (!config)
            break;
        // Both offsets exist, because configurationDescriptor returns blocks of at least nine
        // bytes.
        if (static_cast<quint8>(config->at(5)) == current && static_cast<quint8>(config->at(6)) == index)
            return device.attribute(QStringLiteral("configuration"));
    }
    return QString();
}

std::optional<QByteArray> UdevUSBBus::otherSpeedConfigurationDescriptor(const USBDeviceDescription &device, int index)
{
    constexpr quint8 OtherSpeedConfigurationType = 7;
    const QString node = deviceNode(device);
    // The index travels in a single byte of the request, so larger values are refused rather than
    // cut down.
    if (node.isEmpty() || index < 0 || index > 0xFF)
        return std::nullopt;
    // usbfs accepts control transfers only on a node opened for writing.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> descriptor;
    // The full length is not known beforehand, so the nine-byte header is fetched first and its
    // total length (bytes 2 and 3, low byte first) sizes the second request. With 0x20 and 0x00
    // there, 32 bytes are asked for.
    const std::optional<QByteArray> header = getDescriptor(fd, OtherSpeedConfigurationType, quint8(index), 9);
    if (header && header->size() >= 4) {
        const quint16 total = static_cast<quint16>(quint8(header->at(2)) | (quint8(header->at(3)) << 8));
        // A total below nine could not even hold the header; the result then stays empty.
        if (total >= 9)
            descriptor = getDescriptor(fd, OtherSpeedConfigurationType, quint8(index), total);
    }
    ::close(fd);
    return descriptor;
}

} // namespace tdagent
