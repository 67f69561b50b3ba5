#pragma once
// What the bus tells about one USB device: its kernel name, its sysfs
// attributes and its raw descriptors. Everything the agent learns about a
// device goes through this value, so the watcher can be fed recorded devices
// as well as live ones. The helpers below turn the raw facts into the numbers
// the agent records; they never trust the descriptor bytes to be well formed.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tdagent {

struct USBDeviceDescription
{
    // Kernel name: "<bus>-<port>.<port>…" for a device, "usb<bus>" for a root hub.
    QString sysName;
    // The device's folder in sysfs (empty for recorded devices).
    QString sysPath;
    // sysfs attributes by name, trimmed: "idVendor", "idProduct", "bcdDevice"
    // (hexadecimal), "serial", "product", "manufacturer", "busnum", "devnum",
    // "speed" (Mbit/s) …
    QMap<QString, QString> attributes;
    // The name the hardware database gives the device (empty when none).
    QString databaseName;
    // Raw descriptors as the kernel caches them: the device descriptor, then
    // every configuration descriptor with all it contains, in order.
    QByteArray descriptors;

    QString attribute(const QString &name) const { return attributes.value(name); }
};

namespace USBDescriptors {

// The USB location id: bus number in bits 24-31, then one nibble per hub
// tier from bit 20 down, as the ports lead from the root hub to the device.
// Port paths that do not fit that layout (a port above 15 or more than six
// tiers) use bit 62, the bus in bits 48-55 and a byte per tier, so two
// devices never share an id. Derived from the kernel name alone, which the
// bus still reports when a device has gone.
std::optional<qint64> locationIdForSysName(const QString &sysName);

// Parses a sysfs number attribute: hexadecimal for ids and class codes,
// decimal for counts and addresses.
std::optional<quint32> hexAttribute(const QString &text);
std::optional<quint32> decimalAttribute(const QString &text);

// The device speed code (0 low, 1 full, 2 high, 3 super, 4 super+, 5 super+ x2)
// of the sysfs "speed" attribute in Mbit/s.
std::optional<quint8> speedCode(const QString &mbitPerSecond);
// "Full", "High" or "Super"; empty for any other code.
QString speedDescription(quint8 code);

// One dictionary per interface descriptor of every configuration, alternate
// settings included, in the order they appear. The walk ends at the first
// configuration that cannot be read.
QVariantList interfaceDictionaries(const QByteArray &descriptors);

// The configuration descriptor at `index` with everything it contains, or
// nothing when the descriptors hold no such configuration.
std::optional<QByteArray> configurationDescriptor(const QByteArray &descriptors, int index);

} // namespace USBDescriptors
} // namespace tdagent
