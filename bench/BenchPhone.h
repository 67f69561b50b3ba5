#pragma once
// The simulated phone a benchmark runs against, connected as the program
// connects a plugged-in one: a phone folder laid out in the private home, and
// the transport, device and client that pages and models are handed.

#include "platform/Error.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace benchsupport {

// The main window's content size, at which the page benchmarks show a page.
inline const QSize PageSize(836, 640);

// Lays out an empty phone with the serial number in `folder`; answers the
// path of its storage, where the benchmark writes the phone's files.
inline QString createPhoneFolder(const QString &folder, const QString &serialNumber)
{
    platform::Error error;
    ZVPhoneFolder::create(folder, {{QStringLiteral("serialNumber"), serialNumber}}, {}, &error);
    return ZVPhoneFolder(folder).storagePath();
}

struct BenchPhone
{
    std::shared_ptr<ZVSimulatedPhone> transport;
    ZVUSBDevicePtr device;
    std::unique_ptr<ZVDeviceClient> client;

    // Connects to the phone laid out in `folder`.
    void connect(const QString &folder, const QString &serialNumber)
    {
        transport = std::make_shared<ZVSimulatedPhone>(folder);
        device = ZVUSBDevicePtr::create(1);
        device->setSerialNumber(serialNumber);
        device->setTransport(transport);
        client = std::make_unique<ZVDeviceClient>(device);
    }

    // Ends the client's work before the process ends.
    void disconnect()
    {
        client->cleanUpForQuit();
        ZVDeviceClient::waitForIdle(10000);
    }
};

// Shows a phone page at the main window's content size and hands it the
// phone's client, as the main window does when the phone is ready;
// `beforeClient` runs just before (to watch for what the client starts).
template <class Page>
void showPageOnPhone(Page &page, BenchPhone &phone, const std::function<void()> &beforeClient = {})
{
    page.view()->resize(PageSize);
    page.view()->show();
    if (beforeClient)
        beforeClient();
    page.setClient(phone.client.get());
    page.setDeviceDone();
}

} // namespace benchsupport
