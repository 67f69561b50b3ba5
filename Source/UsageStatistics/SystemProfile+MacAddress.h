#pragma once
// The hardware address of the machine's primary Ethernet interface, which the
// cloud device registration sends as "mac". The interfaces are read from the
// kernel's network class folder (/sys/class/net): only physical interfaces
// count (those with a "device" link; bridges, tunnels, loopback and other
// virtual ones have none) of the Ethernet link type. The primary one is the
// first wired interface by interface index, else the first wireless one.
// Failures print one status line to standard output and give no result.
// Any thread; nothing is cached.

#include <QString>
#include <QStringList>
#include <optional>

namespace SystemProfileMacAddress {

// The kernel's general failure status, answered when no interface matches.
inline constexpr int KernFailure = 5;

// The folder that holds one entry per network interface; tests point it at a
// fake tree. An empty text restores the default.
QString sysfsNetRoot();
void setSysfsNetRoot(const QString &root);

// "0a:1b:2c:3d:4e:5f" (lower case, colon-separated); none on failure.
std::optional<QString> getMacAddress();

} // namespace SystemProfileMacAddress

// The primary Ethernet interface as a list of at most one interface name.
// Status 0 on success (also when none matches).
int FindEthernetInterfaces(QStringList *interfaces);

// Zeroes the buffer, then copies the 6-byte address of each listed interface
// into it (the last one wins). Status KernFailure for a buffer below 6 bytes
// or an empty list.
int GetMACAddress(const QStringList &interfaces, quint8 *buffer, quint8 bufferSize);
