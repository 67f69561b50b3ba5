/*
 * Turns kernel names, sysfs text and raw descriptor bytes into location ids, numbers and interface
 * dictionaries. The functions hold no state that changes, and report unusable input as an empty
 * optional, string or list. Descriptor access rests on configurationOffset, which checks each
 * length before stepping over it; configurationDescriptor cuts out the block it finds, and
 * interfaceDictionaries walks inside that block.
 */
#include "USBDeviceDescription.h"

#include <QVariantMap>

#include <algorithm>

namespace tdagent::USBDescriptors {

namespace {

constexpr int DeviceDescriptorLength = 18;
constexpr quint8 DeviceDescriptorType = 1;
constexpr quint8 ConfigurationDescriptorType = 2;
constexpr quint8 InterfaceDescriptorType = 4;
constexpr int ConfigurationHeaderLength = 9;
constexpr int InterfaceDescriptorLength = 9;

quint8 byteAt(const QByteArray &data, qsizetype offset)
{
    return static_cast<quint8>(data.at(offset));
}

quint16 wordAt(const QByteArray &data, qsizetype offset)
{
    // USB descriptors store words low byte first: the bytes 0x20 0x01 give 0x0120, which is 288.
    return static_cast<quint16>(byteAt(data, offset) | (byteAt(data, offset + 1) << 8));
}

QVariant byteValue(quint8 value)
{
    return QVariant::fromValue<quint8>(value);
}

// The caller must make sure that nine bytes are readable from `offset`. Class, subclass and
// protocol are also joined into one text: 255, 66 and 1 give "0xFF4201".
QVariantMap interfaceDictionary(const QByteArray &data, qsizetype offset)
{
    static const char *const keys[InterfaceDescriptorLength] = {
        "bLength",         "bDescriptorType",    "bInterfaceNumber",   "bAlternateSetting", "bNumEndpoints",
        "bInterfaceClass", "bInterfaceSubClass", "bInterfaceProtocol", "iInterface"};
    QVariantMap interface;
    for (int i = 0; i < InterfaceDescriptorLength; ++i)
        interface.insert(QString::fromLatin1(keys[i]), byteValue(byteAt(data, offset + i)));
    interface.insert(QStringLiteral("ClassCode"),
                     QString::asprintf("0x%02X%02X%02X", byteAt(data, offset + 5), byteAt(data, offset + 6),
                                       byteAt(data, offset + 7)));
    return interface;
}

// Offset of the configuration descriptor at `index`, or -1.
qsizetype configurationOffset(const QByteArray &descriptors, int index)
{
    if (descriptors.size() < DeviceDescriptorLength || byteAt(descriptors, 1) != DeviceDescriptorType)
        return -1;
    // Byte 17 is the device descriptor's count of configurations.
    if (index < 0 || index >= byteAt(descriptors, 17))
        return -1;
    // A device descriptor that states a greater length than 18 is skipped whole; a smaller stated
    // length is raised to 18.
    qsizetype offset =
        byteAt(descriptors, 0) < DeviceDescriptorLength ? DeviceDescriptorLength : byteAt(descriptors, 0);
    // The loop needs no upper bound: each pass either returns or moves at least nine bytes towards
    // the end of the data.
    for (int i = 0;; ++i) {
        if (offset + ConfigurationHeaderLength > descriptors.size())
            return -1;
        if (byteAt(descriptors, offset + 1) != ConfigurationDescriptorType || byteAt(descriptors, offset) == 0)
            return -1;
        const quint16 totalLength = wordAt(descriptors, offset + 2);
        // The total length covers the configuration with its interfaces and endpoints. Checking it
        // against the data here is what lets callers cut out that many bytes without checking
        // again.
        if (totalLength < ConfigurationHeaderLength || offset + totalLength > descriptors.size())
            return -1;
        if (i == index)
            return offset;
        offset += totalLength;
    }
}

} // namespace

std::optional<qint64> locationIdForSysName(const QString &sysName)
{
    quint32 bus = 0;
    QList<quint32> ports;
    bool ok = false;
    // A root hub has no ports, so "usb2" becomes 0x02000000.
    if (sysName.startsWith(QLatin1String("usb"))) {
        bus = sysName.mid(3).toUInt(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        const qsizetype dash = sysName.indexOf(QLatin1Char('-'));
        // A colon marks an interface name such as "1-2:1.0", which has no location of its own.
        if (dash <= 0 || sysName.contains(QLatin1Char(':')))
            return std::nullopt;
        bus = sysName.left(dash).toUInt(&ok);
        if (!ok)
            return std::nullopt;
        for (const QString &part : sysName.mid(dash + 1).split(QLatin1Char('.'))) {
            const quint32 port = part.toUInt(&ok);
            // Port 0 is refused because a zero in the id means that the tier is unused; "1-2.0"
            // would otherwise share the id of "1-2".
            if (!ok || port == 0)
                return std::nullopt;
            ports.append(port);
        }
    }
    // The bus gets eight bits in both layouts, and a sixth port already lands on shift 0 (20 - 4 *
    // 5, or 40 - 8 * 5).
    if (bus > 0xFF || ports.size() > 6)
        return std::nullopt;

    const bool fitsNibbles = std::all_of(ports.cbegin(), ports.cend(), [](quint32 p) { return p <= 0xF; });
    if (fitsNibbles) {
        // For "1-2.3" this gives 1 << 24, 2 << 20 and 3 << 16, together 0x01230000.
        qint64 id = qint64(bus) << 24;
        for (int tier = 0; tier < ports.size(); ++tier)
            id |= qint64(ports.at(tier)) << (20 - 4 * tier);
        return id;
    }
    if (std::any_of(ports.cbegin(), ports.cend(), [](quint32 p) { return p > 0xFF; }))
        return std::nullopt;
    // Bit 62 keeps these ids apart from the compact ones, which stay below 1 << 32. For "1-20.3"
    // the result is 0x4001140300000000.
    qint64 id = (qint64(1) << 62) | (qint64(bus) << 48);
    for (int tier = 0; tier < ports.size(); ++tier)
        id |= qint64(ports.at(tier)) << (40 - 8 * tier);
    return id;
}

std::optional<quint32> hexAttribute(const QString &text)
{
    bool ok = false;
    // "0310" is read as 784 here, where decimalAttribute would give 310.
    const quint32 value = text.trimmed().toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

std::optional<quint32> decimalAttribute(const QString &text)
{
    bool ok = false;
    const quint32 value = text.trimmed().toUInt(&ok, 10);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

std::optional<quint8> speedCode(const QString &mbitPerSecond)
{
    static const QMap<QString, quint8> codes = {{QStringLiteral("1.5"), 0},   {QStringLiteral("12"), 1},
                                                {QStringLiteral("480"), 2},   {QStringLiteral("5000"), 3},
                                                {QStringLiteral("10000"), 4}, {QStringLiteral("20000"), 5}};
    // The match is on the text, not the number, so "480" is found but "480.0" is not.
    const auto it = codes.constFind(mbitPerSecond.trimmed());
    if (it == codes.cend())
        return std::nullopt;
    return it.value();
}

QString speedDescription(quint8 code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Full");
    case 2:
        return QStringLiteral("High");
    case 3:
        return QStringLiteral("Super");
    default:
        return QString();
    }
}

std::optional<QByteArray> configurationDescriptor(const QByteArray &descriptors, int index)
{
    const qsizetype offset = configurationOffset(descriptors, index);
    if (offset < 0)
        return std::nullopt;
    return descriptors.mid(offset, wordAt(descriptors, offset + 2));
}

QVariantList interfaceDictionaries(const QByteArray &descriptors)
{
    QVariantList interfaces;
    // Data too short for a device descriptor counts as having no configurations, so byte 17 is not
    // read and the list stays empty.
    const int configurations = descriptors.size() >= DeviceDescriptorLength ? byteAt(descriptors, 17) : 0;
    for (int index = 0; index < configurations; ++index) {
        const std::optional<QByteArray> configuration = configurationDescriptor(descriptors, index);
        if (!configuration)
            break;
        const QByteArray &config = *configuration;
        // The walk starts behind the configuration's own header; configurationOffset has already
        // refused a length of zero.
        qsizetype offset = byteAt(config, 0);
        while (offset + 1 < config.size()) {
            const quint8 length = byteAt(config, offset);
            // A zero length would keep the walk on the same spot forever. Leaving here ends this
            // configuration only; the next is located by total length, independently of this walk.
            if (length == 0)
                break;
            if (byteAt(config, offset + 1) == InterfaceDescriptorType) {
                // A short or truncated interface descriptor ends the walk
                // rather than reading past it.
                if (length < InterfaceDescriptorLength || offset + InterfaceDescriptorLength > config.size())
                    break;
                interfaces.append(interfaceDictionary(config, offset));
            }
            // Endpoint and other descriptors are stepped over by their own stated length.
            offset += length;
        }
    }
    return interfaces;
}

} // namespace tdagent::USBDescriptors
