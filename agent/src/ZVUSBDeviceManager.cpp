/*
 * Matches USB devices against dictionaries from a property list and turns each match into a shared
 * record that the delegate hears about. Devices already present and devices that arrive later take
 * the same path: registryProperties builds a property map, matches compares it with a dictionary,
 * and usbDeviceAddedCallback filters, optionally opens, and records. Each record is paired with an
 * entry in m_interests, keyed by location and dictionary index, which prevents double recording
 * and leads a bus removal back to its records. Matching dictionaries are only ever appended, so an
 * index stays valid for as long as the manager lives. A separate decoder at the end turns raw
 * configuration descriptors into readable text and touches none of this state.
 */
#include "ZVUSBDeviceManager.h"

#include "AgentLocations.h"
#include "UdevUSBBus.h"

#include "platform/PropertyList.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace tdagent {

namespace {

const QString MatchingDevicesFile = QStringLiteral("matchingdevices.plist");
const QString ProviderClassKey = QStringLiteral("IOProviderClass");
const QString VendorKey = QStringLiteral("idVendor");
const QString ProductKey = QStringLiteral("idProduct");
const QString SerialNumberKey = QStringLiteral("USB Serial Number");
const QString ProductNameKey = QStringLiteral("USB Product Name");
const QString UnknownDeviceName = QStringLiteral("Unknown Device");
constexpr int OpenAttempts = 4;

// Keeps the 16-bit type inside the variant. Callers pass ids that registryProperties has already
// limited to 0xFFFF, so the cast loses nothing.
QVariant unsigned16(quint32 value)
{
    return QVariant::fromValue<quint16>(static_cast<quint16>(value));
}

// Booleans count as numbers here, so a wanted value of true equals a property of 1.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Compares by kind first, so integer widths don't matter: an Int 1133 equals a LongLong 1133. A
// number never equals a string, even "1133", and any pairing not handled here is a mismatch.
bool sameValue(const QVariant &wanted, const QVariant &actual)
{
    if (isNumber(wanted) && isNumber(actual))
        return wanted.toLongLong() == actual.toLongLong();
    // A wanted real is compared as a real, so 2.0 matches 2 while 2.5 matches no integer property.
    if (wanted.typeId() == QMetaType::Double && isNumber(actual))
        return wanted.toDouble() == actual.toDouble();
    if (wanted.typeId() == QMetaType::QString && actual.typeId() == QMetaType::QString)
        return wanted.toString() == actual.toString();
    return false;
}

} // namespace

ZVUSBDeviceManager *ZVUSBDeviceManager::sharedInstance()
{
    // Created on first use and never deleted, so the manager and its bus are not torn down during
    // static destruction at exit.
    static ZVUSBDeviceManager *instance = new ZVUSBDeviceManager(std::make_unique<UdevUSBBus>());
    return instance;
}

ZVUSBDeviceManager::ZVUSBDeviceManager(std::unique_ptr<USBBus> bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_resourceDirectories{AgentLocations::agentResourcesDirectory(),
                                                                    AgentLocations::applicationResourcesDirectory()}
{
    connect(m_bus.get(), &USBBus::deviceAdded, this, &ZVUSBDeviceManager::busDeviceAdded);
    connect(m_bus.get(), &USBBus::deviceRemoved, this, &ZVUSBDeviceManager::busDeviceRemoved);
}

ZVUSBDeviceManager::~ZVUSBDeviceManager() = default;

QString ZVUSBDeviceManager::matchingDevicesPath() const
{
    for (const QString &folder : m_resourceDirectories) {
        const QString path = folder + QLatin1Char('/') + MatchingDevicesFile;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

bool ZVUSBDeviceManager::startWatchingWithDelegate(ZVUSBDeviceManagerDelegate *delegate)
{
    if (!delegate || notificationPort())
        return false;
    m_vendorSet.clear();
    // Must be set before any watchDevice call below, because that call reports the devices already
    // present before it returns.
    m_delegate = delegate;

    const QString path = matchingDevicesPath();
    if (path.isEmpty())
        return true;
    // An unreadable file becomes an invalid variant, which the type check below treats like a file
    // whose root is not an array.
    const QVariant list = platform::PropertyList::readFile(path).value_or(QVariant());
    if (list.typeId() != QMetaType::QVariantList)
        return true;
    // An element of the wrong shape yields an empty map, which watchDevice refuses. The result is
    // ignored so that one bad entry does not keep the later ones from being watched.
    for (const QVariant &element : list.toList())
        watchDevice(element.toMap().value(QStringLiteral("matchingDictionary")).toMap());
    return true;
}

bool ZVUSBDeviceManager::watchDevice(const QVariantMap &matchingDictionary)
{
    if (!matchingDictionary.contains(ProviderClassKey) || !matchingDictionary.contains(ProductKey) ||
        !matchingDictionary.contains(VendorKey))
        return false;
    // A vendor that does not convert to a number leaves the set unchanged, yet the dictionary is
    // still watched. The set has to be filled before the listing below, since
    // usbDeviceAddedCallback drops devices whose vendor is not in it.
    bool isVendorNumber = false;
    const qint64 vendor = matchingDictionary.value(VendorKey).toLongLong(&isVendorNumber);
    if (isVendorNumber)
        m_vendorSet.insert(vendor);

    // The port opens once, for the first accepted dictionary, and monitoring starts before the
    // present devices are listed. In the other order, a device plugged in between the two steps
    // would be missed; in this order it may be seen twice, which busDeviceAdded filters out.
    if (!m_portOpen) {
        m_portOpen = true;
        // Without live events the devices present are still recorded.
        m_bus->startMonitoring();
    }
    // Appended before the callback runs, because the dictionary's index, size - 1, is what
    // identifies this watch in m_interests.
    m_matchingDictionaries.append(matchingDictionary);

    QList<USBDeviceDescription> present;
    for (const USBDeviceDescription &device : m_bus->presentDevices()) {
        const std::optional<QVariantMap> properties = registryProperties(device);
        if (properties && matches(matchingDictionary, *properties))
            present.append(device);
    }
    usbDeviceAddedCallback(m_matchingDictionaries.size() - 1, present);
    return true;
}

std::optional<QVariantMap> ZVUSBDeviceManager::registryProperties(const USBDeviceDescription &device)
{
    using namespace USBDescriptors;
    const std::optional<quint32> vendor = hexAttribute(device.attribute(QStringLiteral("idVendor")));
    const std::optional<quint32> product = hexAttribute(device.attribute(QStringLiteral("idProduct")));
    const std::optional<quint32> release = hexAttribute(device.attribute(QStringLiteral("bcdDevice")));
    const std::optional<quint32> address = decimalAttribute(device.attribute(QStringLiteral("devnum")));
    const std::optional<qint64> location = locationIdForSysName(device.sysName);
    // The emptiness checks come first so that the range checks never dereference an empty
    // optional. Passing all of them guarantees that the ids and the address fit the 16-bit fields
    // of a record.
    if (!vendor || !product || !release || !address || !location || *vendor > 0xFFFF || *product > 0xFFFF ||
        *release > 0xFFFF || *address > 0xFFFF)
        return std::nullopt;

    QVariantMap properties;
    properties.insert(VendorKey, qint64(*vendor));
    properties.insert(ProductKey, qint64(*product));
    properties.insert(QStringLiteral("bcdDevice"), qint64(*release));
    properties.insert(QStringLiteral("USB Address"), qint64(*address));
    properties.insert(QStringLiteral("locationID"), *location);
    // The port is the last number of the path after the dash: "1-4.2" gives "4.2" and then 2,
    // while "1-4" gives 4. A name without a dash gives an empty path and port 0.
    const QString portPath = device.sysName.section(QLatin1Char('-'), 1);
    properties.insert(QStringLiteral("PortNum"), qint64(portPath.section(QLatin1Char('.'), -1).toUInt()));
    const std::pair<const char *, const char *> strings[] = {
        {"serial", "USB Serial Number"}, {"product", "USB Product Name"}, {"manufacturer", "USB Vendor Name"}};
    // A string the device lacks is left out rather than stored empty, so a dictionary that asks
    // for that key cannot match.
    for (const auto &[attribute, key] : strings) {
        const auto it = device.attributes.constFind(QString::fromLatin1(attribute));
        if (it != device.attributes.cend())
            properties.insert(QString::fromLatin1(key), it.value());
    }
    if (const std::optional<quint8> speed = speedCode(device.attribute(QStringLiteral("speed"))))
        properties.insert(QStringLiteral("Device Speed"), qint64(*speed));

    const QByteArray &d = device.descriptors;
    // A USB device descriptor is 18 bytes long and has type 1 in its second byte. Without one the
    // fields below are simply absent; the properties taken from attributes still stand.
    if (d.size() >= 18 && static_cast<quint8>(d.at(1)) == 1) {
        const auto byteAt = [&](int offset) { return qint64(static_cast<quint8>(d.at(offset))); };
        // Descriptor words are little-endian: bytes 0x10 and 0x02 give 0x0210.
        properties.insert(QStringLiteral("bcdUSB"), byteAt(2) | (byteAt(3) << 8));
        const std::pair<const char *, int> fields[] = {
            {"bDeviceClass", 4},   {"bDeviceSubClass", 5}, {"bDeviceProtocol", 6}, {"bMaxPacketSize0", 7},
            {"iManufacturer", 14}, {"iProduct", 15},       {"iSerialNumber", 16},  {"bNumConfigurations", 17}};
        for (const auto &[key, offset] : fields)
            properties.insert(QString::fromLatin1(key), byteAt(offset));
    }
    return properties;
}

// Every dictionary key must be present and equal, while properties the dictionary does not mention
// are ignored.
bool ZVUSBDeviceManager::matches(const QVariantMap &matchingDictionary, const QVariantMap &properties)
{
    for (auto it = matchingDictionary.cbegin(); it != matchingDictionary.cend(); ++it) {
        // The provider class names the macOS registry class of a USB device;
        // every device the bus lists is of that kind.
        if (it.key() == ProviderClassKey)
            continue;
        const auto found = properties.constFind(it.key());
        if (found == properties.cend() || !sameValue(it.value(), found.value()))
            return false;
    }
    return true;
}

// Pauses come only between attempts: four failures cost three pauses, and the last failure returns
// at once.
bool ZVUSBDeviceManager::openWithRetries(const USBDeviceDescription &device)
{
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        if (attempt > 0)
            m_bus->pauseBeforeRetry();
        if (m_bus->openDevice(device))
            return true;
    }
    return false;
}

void ZVUSBDeviceManager::usbDeviceAddedCallback(qsizetype dictionary, const QList<USBDeviceDescription> &services)
{
    for (const USBDeviceDescription &service : services) {
        const std::optional<QVariantMap> registry = registryProperties(service);
        if (!registry)
            continue;
        const quint32 vendorId = registry->value(VendorKey).toUInt();
        // The set holds the vendors of all watched dictionaries, not just the one that matched
        // here.
        if (!m_vendorSet.contains(vendorId))
            continue;

        QVariantMap properties = *registry;
        // The name falls back in order: the device's own product string, the bus's database name,
        // then a fixed text, so the entry is never empty.
        QString name = properties.value(ProductNameKey).toString();
        if (name.isEmpty())
            name = service.databaseName;
        if (name.isEmpty())
            name = UnknownDeviceName;
        properties.insert(QStringLiteral("IORegistryEntryName"), name);
        const quint32 addressId = registry->value(QStringLiteral("USB Address")).toUInt();
        const quint32 productId = registry->value(ProductKey).toUInt();
        const quint32 releaseId = registry->value(QStringLiteral("bcdDevice")).toUInt();
        properties.insert(QStringLiteral("addressId"), unsigned16(addressId));
        properties.insert(QStringLiteral("vendorId"), unsigned16(vendorId));
        properties.insert(QStringLiteral("productId"), unsigned16(productId));
        properties.insert(QStringLiteral("releaseId"), unsigned16(releaseId));
        if (const std::optional<quint8> speed = USBDescriptors::speedCode(service.attribute(QStringLiteral("speed")))) {
            properties.insert(QStringLiteral("speed"), QVariant::fromValue<quint8>(*speed));
            const QString description = USBDescriptors::speedDescription(*speed);
            if (!description.isEmpty())
                properties.insert(QStringLiteral("speedDes"), description);
        }

        // A device that cannot be opened gets no record from this watch, and the loop goes on with
        // the next device.
        if (m_shouldOpenDevice && !openWithRetries(service))
            continue;

        properties.insert(QStringLiteral("interfaces"), USBDescriptors::interfaceDictionaries(service.descriptors));

        // A device without a serial number yields an empty string here, so it passes and is
        // recorded.
        if (properties.value(SerialNumberKey).toString() == IgnoredSerialNumber)
            continue;

        const qint64 locationId = registry->value(QStringLiteral("locationID")).toLongLong();
        auto record = std::make_shared<ZVUSBDevice>(locationId);
        record->setAddressId(static_cast<quint16>(addressId));
        record->setVendorId(static_cast<quint16>(vendorId));
        record->setProductId(static_cast<quint16>(productId));
        record->setReleaseId(static_cast<quint16>(releaseId));
        record->setProperties(properties);
        // Handles start at 1, so the 0 of a fresh record means that no watch has been attached
        // yet.
        const quint32 handle = m_nextInterestHandle++;
        // The watch and its handle are in place before matchingDeviceAdded calls the delegate, so
        // a delegate that asks for removal by location during that call finds both the record and
        // its watch.
        m_interests.append({handle, locationId, dictionary, record});
        record->setNotification(handle);
        matchingDeviceAdded(record);
    }
}

void ZVUSBDeviceManager::usbDeviceInterestCallback(const ZVUSBDeviceRef &record, quint32 messageType)
{
    if (messageType == kIOMessageServiceIsTerminated)
        matchingDeviceRemoved(record->locationId());
}

void ZVUSBDeviceManager::busDeviceAdded(const USBDeviceDescription &device)
{
    const std::optional<QVariantMap> properties = registryProperties(device);
    if (!properties)
        return;
    // One report per watched dictionary the device matches, as each watch
    // reports on its own. A device that arrived while the watch was listing
    // the devices present is already recorded by that watch.
    const qint64 location = properties->value(QStringLiteral("locationID")).toLongLong();
    // Iterates over a copy, since the delegate reached through the callback may call watchDevice
    // and so append to the member list. Qt's implicit sharing makes the copy cheap.
    const QList<QVariantMap> dictionaries = m_matchingDictionaries;
    for (qsizetype i = 0; i < dictionaries.size(); ++i) {
        // Looks for the pair of location and dictionary, not the location alone, so a record made
        // by one watch does not suppress the report of another.
        const bool recorded = std::any_of(m_interests.cbegin(), m_interests.cend(), [&](const Interest &interest) {
            return interest.serviceLocation == location && interest.dictionary == i;
        });
        if (!recorded && matches(dictionaries.at(i), *properties))
            usbDeviceAddedCallback(i, {device});
    }
}

void ZVUSBDeviceManager::busDeviceRemoved(const USBDeviceDescription &device)
{
    // Only the system name is used, because a removed device may no longer have readable
    // attributes. It gives the same location id that was stored on arrival.
    const std::optional<qint64> location = USBDescriptors::locationIdForSysName(device.sysName);
    if (!location)
        return;
    // Collected first, because each callback ends in matchingDeviceRemoved, which erases from
    // m_interests and would break a loop running over it. A device matched by two dictionaries has
    // two entries and two records at one location; each call drops the first record still found
    // there, so two calls drop both.
    QList<Interest> watching;
    for (const Interest &interest : std::as_const(m_interests)) {
        if (interest.serviceLocation == *location)
            watching.append(interest);
    }
    for (const Interest &interest : watching)
        usbDeviceInterestCallback(interest.record, kIOMessageServiceIsTerminated);
    // The device is gone: no watch on it can fire again.
    m_interests.removeIf([&](const Interest &interest) { return interest.serviceLocation == *location; });
}

void ZVUSBDeviceManager::matchingDeviceAdded(const ZVUSBDeviceRef &device)
{
    if (!device)
        return;
    {
        // The lock covers only the append, so the delegate is called without it.
        QMutexLocker lock(&m_lock);
        m_devices.append(device);
    }
    if (m_delegate)
        m_delegate->didUSDDeviceArrived(device);
}

void ZVUSBDeviceManager::matchingDeviceRemoved(qint64 locationId)
{
    // Holds its own reference, which keeps the record alive after it leaves the list and lets its
    // handle be read below. An unknown location ends the call without telling the delegate.
    ZVUSBDeviceRef found;
    for (const ZVUSBDeviceRef &device : std::as_const(m_devices)) {
        if (device->locationId() == locationId) {
            found = device;
            break;
        }
    }
    if (!found)
        return;
    if (m_delegate)
        m_delegate->didUSDDeviceLeft(found);
    {
        QMutexLocker lock(&m_lock);
        m_devices.removeOne(found);
    }
    // Removes just the watch of this record; another dictionary's watch on the same location has a
    // different handle and stays.
    const quint32 handle = found->notification();
    m_interests.removeIf([handle](const Interest &interest) { return interest.handle == handle; });
}

void ZVUSBDeviceManager::removeDevice(const ZVUSBDeviceRef &device)
{
    QMutexLocker lock(&m_lock);
    if (m_delegate)
        m_delegate->didUSDDeviceLeft(device);
    // Records are compared by pointer, so one that is not in the list leaves it unchanged.
    m_devices.removeOne(device);
}

// Replaces the whole list without notifying the delegate or changing m_interests.
void ZVUSBDeviceManager::setDevices(const QList<ZVUSBDeviceRef> &devices)
{
    QMutexLocker lock(&m_lock);
    m_devices = devices;
}

std::optional<QVariantMap> ZVUSBDeviceManager::decodeBytesDeviceInterfaceConfigNumberCurrentConfigIsOtherSpeedDesc(
    const USBDeviceDescription &deviceInterface, int configNumber, bool currentConfig, bool isOtherSpeedDesc)
{
    // The other-speed descriptor is requested from the bus, while the ordinary one is cut from the
    // descriptors cached with the device. The currentConfig flag affects only the title, and only
    // for the ordinary kind.
    const std::optional<QByteArray> descriptor =
        isOtherSpeedDesc ? m_bus->otherSpeedConfigurationDescriptor(deviceInterface, configNumber)
                         : USBDescriptors::configurationDescriptor(deviceInterface.descriptors, configNumber);
    // The fixed part of a configuration descriptor is 9 bytes, so this check covers every fixed
    // offset read below, up to 8.
    if (!descriptor || descriptor->size() < 9)
        return std::nullopt;
    const QByteArray &d = *descriptor;
    const auto byteAt = [&](qsizetype offset) { return static_cast<quint8>(d.at(offset)); };
    // Little-endian total for the configuration and everything that follows it: bytes 0x22 and
    // 0x01 give 290.
    const quint32 totalLength = byteAt(2) | (byteAt(3) << 8);
    const quint8 attributes = byteAt(7);

    QVariantMap description;
    const QString name = m_bus->stringDescriptor(deviceInterface, byteAt(6));
    const QString title = isOtherSpeedDesc ? QStringLiteral("Other Speed Configuration Descriptor")
                          : currentConfig  ? QStringLiteral("Configuration Descriptor (current config)")
                                           : QStringLiteral("Configuration Descriptor");
    description.insert(title, name.isEmpty() ? QString() : QLatin1Char('"') + name + QLatin1Char('"'));
    description.insert(QStringLiteral("Length (and contents)"), QString::number(totalLength));
    description.insert(QStringLiteral("Number of Interfaces"), QString::number(byteAt(4)));
    description.insert(QStringLiteral("Configuration Value"), QString::number(byteAt(5)));
    QString attributeText = QString::asprintf("0x%02X", attributes);
    // Bit 6 means self-powered and bit 5 remote wakeup: 0xA0 reads as "0xA0 (bus-powered, remote
    // wakeup)".
    attributeText += (attributes & 0x40) ? QStringLiteral(" (self-powered") : QStringLiteral(" (bus-powered");
    if (attributes & 0x20)
        attributeText += QStringLiteral(", remote wakeup");
    attributeText += QLatin1Char(')');
    description.insert(QStringLiteral("Attributes"), attributeText);
    // The stored byte is doubled, so 50 is shown as "100 mA".
    description.insert(QStringLiteral("MaxPower"), QStringLiteral("%1 mA").arg(2u * byteAt(8)));

    // Walks the descriptors after the header by their length bytes, only to detect a zero length.
    // It stops at the smaller of the bytes held and the declared total, so a truncated descriptor
    // is not read past its end. If the header's own length is 0, the walk starts at offset 0 and
    // the check inside reports it.
    for (qsizetype offset = byteAt(0); offset < d.size() && offset < qsizetype(totalLength);) {
        const quint8 length = byteAt(offset);
        // A zero length would never advance the offset, so the loop has to end here; the fields
        // decoded so far are still returned.
        if (length == 0) {
            description.insert(QStringLiteral("Illegal Descriptor"), QStringLiteral("Length of 0"));
            break;
        }
        offset += length;
    }
    return description;
}

} // namespace tdagent
