#pragma once
// The computer's Wi-Fi facts, from one source: its IPv4 address on the
// wireless network, the network's name, whether the internet is reached
// through Wi-Fi, and a signal when the address changes.
//
// Real facts: the first IPv4 address of the first wireless interface that is
// up and running (an interface is wireless when /sys/class/net/<name>/ holds
// "wireless" or "phy80211"); the network name from NetworkManager over the
// system D-Bus (the active access point's SSID of the Wi-Fi device); address
// changes from a NETLINK_ROUTE socket (IPv4 address groups).
//
// A simulated wireless network stands in when its file is set and exists (a
// JSON object: "ssid", "address", "connected"); the file is watched, so a
// tool that rewrites it changes the facts of a running program. Main thread
// for the signals; the readers are safe from any thread.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace platform {

class WifiFacts : public QObject
{
    Q_OBJECT
public:
    enum class Reachability { NotReachable = 0, ViaWifi = 1, ViaOther = 2 };

    static WifiFacts &shared();
    ~WifiFacts() override;

    std::optional<QString> address() const;
    // The network's name; empty when it is not known (wired, no NetworkManager).
    QString networkName() const;
    Reachability reachability() const;

    // The simulated network's file; empty: the real facts again.
    void setSimulatedNetworkFile(const QString &path);
    QString simulatedNetworkFile() const;
    bool isSimulated() const;

    // The folder holding one entry per network interface (tests); empty:
    // /sys/class/net again.
    static void setNetworkInterfacesFolder(const QString &folder);

Q_SIGNALS:
    // Once per change of what address() answers (also to or from nothing).
    void addressChanged();
    // Any change of the address, the name or the reachability.
    void factsChanged();

private:
    WifiFacts();
    void recheck();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
