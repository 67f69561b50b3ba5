/*
 * Builds the bytes and attributes of made-up USB devices, so that the agent's parsing can be
 * tested without hardware. One function makes the device descriptor and one a whole configuration
 * with its interfaces and endpoints; joined in that order they form the raw block a device
 * reports. The phone builder puts such a block together with sysfs-style text attributes. Vendor
 * and product in the bytes are fixed, so a phone with other ids differs from them in its
 * attributes alone.
 */
#include "FakeUSBBus.h"

namespace agenttest {

QByteArray deviceDescriptor(quint8 configurations)
{
    // Two-byte fields are little-endian: 0xD1, 0x18 is vendor 0x18D1 and 0x40, 0x04 is release
    // 0x0440.
    const quint8 bytes[18] = {18,   1,    0x00, 0x02, 0,    0, 0, 64, 0xD1,
                              0x18, 0xE7, 0x4E, 0x40, 0x04, 1, 2, 3,  configurations};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

QByteArray configuration(quint8 value, const QList<Interface> &interfaces, quint8 attributes, quint8 maxPower,
                         quint8 stringIndex)
{
    QByteArray body;
    for (const Interface &i : interfaces) {
        const quint8 interface[9] = {9,          4,          i.number,     i.alternate, i.endpoints, i.interfaceClass,
                                     i.subClass, i.protocol, i.stringIndex};
        body.append(reinterpret_cast<const char *>(interface), sizeof interface);
        for (quint8 e = 0; e < i.endpoints; ++e) {
            // Bit 7 of the address marks an IN endpoint, so the addresses run 0x81, 0x82 and so
            // on. The packet size 0x00, 0x02 is 512.
            const quint8 endpoint[7] = {7, 5, quint8(0x81 + e), 2, 0x00, 0x02, 0};
            body.append(reinterpret_cast<const char *>(endpoint), sizeof endpoint);
        }
    }
    // The total covers the header and all that follows, so the body is built first. One interface
    // with two endpoints gives 9 + 9 + 2 * 7 = 32.
    const quint16 total = quint16(9 + body.size());
    const quint8 header[9] = {
        9,          2,       quint8(total & 0xFF), quint8(total >> 8), quint8(interfaces.size()), value, stringIndex,
        attributes, maxPower};
    return QByteArray(reinterpret_cast<const char *>(header), sizeof header) + body;
}

USBDeviceDescription phone(const QString &sysName, quint16 vendor, quint16 product, const QString &serial,
                           quint16 address)
{
    USBDeviceDescription d;
    d.sysName = sysName;
    // sysfs writes ids as four hex digits without a prefix, so 0x04E8 becomes "04e8".
    d.attributes = {{QStringLiteral("idVendor"), QStringLiteral("%1").arg(vendor, 4, 16, QLatin1Char('0'))},
                    {QStringLiteral("idProduct"), QStringLiteral("%1").arg(product, 4, 16, QLatin1Char('0'))},
                    {QStringLiteral("bcdDevice"), QStringLiteral("0440")},
                    {QStringLiteral("busnum"), sysName.section(QLatin1Char('-'), 0, 0)},
                    {QStringLiteral("devnum"), QString::number(address)},
                    {QStringLiteral("speed"), QStringLiteral("480")},
                    {QStringLiteral("product"), QStringLiteral("Pixel 7")},
                    {QStringLiteral("manufacturer"), QStringLiteral("Google")}};
    // A null serial leaves the attribute out, as for a device without one; an empty but non-null
    // string would still be inserted.
    if (!serial.isNull())
        d.attributes.insert(QStringLiteral("serial"), serial);
    d.descriptors = deviceDescriptor(1) +
                    configuration(1, {Interface{0, 0, 0x06, 0x01, 0x01, 3}, Interface{1, 0, 0xFF, 0x42, 0x01, 2}});
    return d;
}

} // namespace agenttest
