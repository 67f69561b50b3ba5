#pragma once
// The one builder of simulated phones for every test program that links the
// device framework: a phone folder in a temporary folder with the identity
// asked for, an optional SD card, reached over USB or Wi-Fi through a device
// and its client, optionally holding each deletion until the test lets it
// go, as a phone over a slow link would. The test
// areas wrap it in their own vocabulary; none builds a phone itself.
//
// A test that needs a phone found rather than opened (plugged into a folder
// that device managers watch) has the builder lay out only its folder, with
// the same identity rules, through createFolder.
//
// Lifetime: when the phone goes, its client's work is ended and every
// worker has finished before the folder is removed, so nothing reads a
// phone folder that is no longer there.
//
// Header-only, so the test support library itself needs no device framework.

#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"
#include "zorviacore/ZVWifiDevice.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QVariantMap>
#include <memory>

namespace testsupport {

// What a simulated phone is made with.
struct SimulatedPhoneOptions
{
    QString serialNumber = QStringLiteral("TESTSERIAL1");
    // Merged over the serial number and a phone clock in step with this computer's.
    QVariantMap identity;
    bool sdcard = false;
    bool wifi = false;
    // Each deletion waits until the test allows it (allowDeletions), so a
    // test decides when a deletion is under way instead of guessing a speed.
    bool holdDeletions = false;
};

class SimulatedPhone
{
public:
    using Options = SimulatedPhoneOptions;

    SimulatedPhone() : SimulatedPhone(Options()) {}
    explicit SimulatedPhone(const Options &options)
    {
        m_path = createFolder(m_dir.path(), QStringLiteral("phone"), options);
        m_serial = identityOf(options).value(QStringLiteral("serialNumber")).toString();
        if (options.holdDeletions) {
            m_heldDeletions = std::make_shared<HeldDeletionPhone>(m_path);
            m_transport = m_heldDeletions;
        } else
            m_transport = std::make_shared<ZVSimulatedPhone>(m_path);
        if (options.wifi)
            m_device = ZVGenericDevicePtr(new ZVWifiDevice());
        else
            m_device = ZVGenericDevicePtr(new ZVUSBDevice(1));
        m_device->setSerialNumber(m_serial);
        m_device->setTransport(m_transport);
        m_client = std::make_unique<ZVDeviceClient>(m_device);
    }

    ~SimulatedPhone()
    {
        allowAllDeletions();
        m_client->cleanUpForQuit();
        ZVDeviceClient::waitForIdle(10000);
    }
    SimulatedPhone(const SimulatedPhone &) = delete;
    SimulatedPhone &operator=(const SimulatedPhone &) = delete;

    // Lays out the phone folder `name` in parentDir with the identity and SD
    // card of the options and answers its path; nothing opens it. The
    // transport, when given, is written to its connection file (none counts
    // as plugged in over USB). The folder is made aside under a hidden name
    // and moved in whole, so a manager watching parentDir sees one phone
    // arrive, never part of one. How the builder reaches a phone (wifi,
    // holdDeletions) is not part of its folder and is not used here.
    static QString createFolder(const QString &parentDir, const QString &name, const Options &options,
                                const QString &transport = {})
    {
        const QDir parent(parentDir);
        const QString path = parent.filePath(name);
        const QString staging = parent.filePath(QStringLiteral(".staging-") + name);
        platform::Error error;
        ZVPhoneFolder::create(staging, identityOf(options), {}, &error);
        const ZVPhoneFolder folder(staging);
        if (!transport.isEmpty())
            folder.setTransport(transport);
        if (options.sdcard)
            folder.setSDCardPresent(true);
        QDir().rename(staging, path);
        return path;
    }

    QString path() const { return m_path; }
    ZVPhoneFolder folder() const { return ZVPhoneFolder(m_path); }
    QString serialNumber() const { return m_serial; }
    // Local path of a file on internal storage ("DCIM/Camera/a.jpg"), or on the SD card.
    QString local(const QString &relative) const { return folder().storagePath() + QLatin1Char('/') + relative; }
    QString sdLocal(const QString &relative) const { return folder().sdcardPath() + QLatin1Char('/') + relative; }
    // The phone path of a file on internal storage ("/storage/emulated/0/DCIM/Camera/a.jpg").
    static QString phonePath(const QString &relative)
    {
        return ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + relative;
    }
    // Writes a file on internal storage (or the SD card), making its folders; answers its local path.
    QString writeFile(const QString &relative, const QByteArray &bytes) const
    {
        return writeAt(local(relative), bytes);
    }
    QString writeSDCardFile(const QString &relative, const QByteArray &bytes) const
    {
        return writeAt(sdLocal(relative), bytes);
    }
    // The phone's own record of a file on internal storage.
    ZVFilePtr fileAt(const QString &relative) const
    {
        platform::Error error;
        return m_transport->fileAtPath(phonePath(relative), &error);
    }
    void setFault(const QString &name, const QVariant &value) const { folder().setFault(name, value); }

    std::shared_ptr<ZVSimulatedPhone> transport() const { return m_transport; }

    // With held deletions: lets the next n deletions go, or all from now on.
    void allowDeletions(int n) const
    {
        if (m_heldDeletions)
            m_heldDeletions->permits.release(n);
    }
    void allowAllDeletions() const
    {
        if (m_heldDeletions)
            m_heldDeletions->permits.release(1 << 20);
    }
    ZVGenericDevicePtr device() const { return m_device; }
    ZVDeviceClient *client() const { return m_client.get(); }

private:
    // The serial number and a phone clock in step with this computer's, with
    // the options' identity over them.
    static QVariantMap identityOf(const Options &options)
    {
        QVariantMap identity{{QStringLiteral("serialNumber"), options.serialNumber},
                             {QStringLiteral("clockOffset"), 0}};
        for (auto it = options.identity.begin(); it != options.identity.end(); ++it)
            identity.insert(it.key(), it.value());
        return identity;
    }

    // A simulated phone whose every deletion waits on the transfer's worker
    // for a permit from the test.
    class HeldDeletionPhone : public ZVSimulatedPhone
    {
    public:
        using ZVSimulatedPhone::ZVSimulatedPhone;
        bool removeItem(const QString &path, platform::Error *error) override
        {
            permits.acquire();
            return ZVSimulatedPhone::removeItem(path, error);
        }
        QSemaphore permits;
    };

    static QString writeAt(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }

    TempDir m_dir;
    QString m_path;
    QString m_serial;
    std::shared_ptr<ZVSimulatedPhone> m_transport;
    std::shared_ptr<HeldDeletionPhone> m_heldDeletions;
    ZVGenericDevicePtr m_device;
    std::unique_ptr<ZVDeviceClient> m_client;
};

} // namespace testsupport
