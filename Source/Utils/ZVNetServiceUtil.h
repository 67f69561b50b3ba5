#pragma once
// What the Wi-Fi pairing code shows the phone: this computer's IPv4 address
// on its wireless network and a TCP port that was free when asked.
// Synchronous, stateless, any thread.

#include <QString>
#include <optional>

class ZVNetServiceUtil
{
public:
    // The first IPv4 address of the first wireless interface that is up and
    // running (in interface order); nothing when there is none, for instance
    // with only Ethernet connected. An interface is wireless when the kernel
    // lists "wireless" or "phy80211" for it in /sys/class/net/<name>/.
    static std::optional<QString> getWIFIIPAddress();

    // A port number, in decimal, that the system just handed out for a TCP
    // socket bound to port 0 on every address; the socket is closed again so
    // the pairing listener can take the port. Nothing (after an ERROR line)
    // when no socket could be had.
    static std::optional<QString> getFreePort();

    // The folder holding one entry per network interface; tests point it at a
    // folder of their own (empty: the system's /sys/class/net again).
    static void setNetworkInterfacesFolder(const QString &folder);
};
