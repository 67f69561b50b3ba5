#pragma once
// Facts about the machine: the platform UUID (from /etc/machine-id, formatted
// as an upper-case UUID), the operating-system version and name, the computer
// model and host name.

#include <QString>

namespace platform::SystemInfo {

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"; empty when the machine id is
// unreadable. Read on the first call; later calls answer the same text
// without reading the file again.
QString platformUUID();
// Reads the machine id from another file (tests).
QString platformUUIDFromFile(const QString &machineIdPath);
QString osVersion();     // e.g. "12"
QString osName();        // e.g. "Debian GNU/Linux 12 (bookworm)"
QString kernelVersion(); // e.g. "6.1.0-18-amd64"
QString computerModel(); // DMI product name, or the CPU architecture
QString hostName();
QString userName();

} // namespace platform::SystemInfo
