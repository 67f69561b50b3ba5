#pragma once
// The folder of simulated phones, watched for phones that come and go: a
// phone folder that appears, or whose connection.json changes, is reported to
// the USB or Wi-Fi manager as arriving, leaving, connecting or disconnecting.
// A phone that stops answering (the "heartbeatLost" fault) posts
// HeartBeatGoneNotification and is dropped; a leaving phone posts
// ZVDeviceWillLeftNotification first. Runs on the main thread; it starts when
// a device manager starts watching.

#include "zorviacore/ZVUSBDevice.h"
#include "zorviacore/ZVWifiDevice.h"

#include <QMap>
#include <QObject>
#include <memory>

class ZVFolderWatcher;
class ZVSimulatedPhone;

class ZVPhoneDirectory : public QObject
{
    Q_OBJECT
public:
    static ZVPhoneDirectory &sharedInstance();
    ~ZVPhoneDirectory() override;

    // Starts watching the folder (ZVPhoneFolder::phonesDirectory() when empty).
    void start(const QString &path = {});
    // Stops watching; every phone it knew leaves as if unplugged.
    void stop();
    bool isStarted() const { return m_started; }
    QString path() const { return m_path; }

    // Looks at every phone folder again; the watcher calls it on changes.
    void reconcile();

    // Applies the phone's connection again as if it had just changed: a
    // phone found on the network that is trusted since then connects.
    void reapply(const QString &folder);

    // The transport of a phone by serial number, for devices the application
    // builds itself (from the USB agent's arguments).
    std::shared_ptr<ZVSimulatedPhone> phoneWithSerialNumber(const QString &serialNumber) const;

private:
    ZVPhoneDirectory();
    struct Phone
    {
        std::shared_ptr<ZVSimulatedPhone> transport;
        QString wanted; // what connection.json asks for, or "lost"
        QString state;  // "usb", "wifi", "wifi-found", "none" or "lost"
        ZVUSBDevicePtr usb;
        ZVWifiDevicePtr wifi;
    };
    void apply(const QString &folder, Phone &phone, const QString &wanted);
    void leave(Phone &phone);
    void scheduleReconcile();

    bool m_started = false;
    bool m_reconcileQueued = false;
    QString m_path;
    QMap<QString, Phone> m_phones;
    std::unique_ptr<ZVFolderWatcher> m_watcher;
};
