// The live bus against this machine's real USB devices, whatever is attached
// (possibly none): listing and watching work without error.

#include "UdevUSBBus.h"
#include "AgentFixture.h"

using namespace tdagent;

namespace {

TEST(UdevUSBBus, ListsTheAttachedDevicesWithTheirIdentity)
{
    UdevUSBBus bus;
    const QList<USBDeviceDescription> devices = bus.presentDevices();
    // With nothing attached the loop does not run and the test still passes, so it needs no
    // hardware.
    for (const USBDeviceDescription &device : devices) {
        // A failure inside the loop then names the device it is about.
        SCOPED_TRACE(device.sysPath.toStdString());
        EXPECT_FALSE(device.sysName.isEmpty());
        EXPECT_TRUE(USBDescriptors::locationIdForSysName(device.sysName).has_value());
        EXPECT_TRUE(USBDescriptors::hexAttribute(device.attribute(QStringLiteral("idVendor"))).has_value());
        EXPECT_TRUE(USBDescriptors::decimalAttribute(device.attribute(QStringLiteral("devnum"))).has_value());
        EXPECT_TRUE(ZVUSBDeviceManager::registryProperties(device).has_value());
    }
    bus.startMonitoring(); // may be refused where no udev daemon runs
    // Starting to watch must not change what is listed. The comparison assumes that nobody plugs
    // or unplugs a device during the test.
    EXPECT_EQ(bus.presentDevices().size(), devices.size());
}

TEST(UdevUSBBus, WatcherOverTheLiveBusRecordsOnlyListedDevices)
{
    // Declared before the manager, so the delegate outlives the manager that reports to it.
    agenttest::RecordingDelegate delegate;
    ZVUSBDeviceManager manager(std::make_unique<UdevUSBBus>());
    delegate.manager = &manager;
    manager.setResourceDirectories({testsupport::binaryDir() + QStringLiteral("/../share/tandemo")});

    ASSERT_TRUE(manager.startWatchingWithDelegate(&delegate));
    EXPECT_NE(manager.notificationPort(), nullptr);
    // Which phones are attached is unknown, so the test checks a rule and no count: a record's
    // vendor must come from the device list.
    for (const ZVUSBDeviceRef &device : manager.devices())
        EXPECT_TRUE(manager.vendorSet().contains(device->vendorId()));
    // One event for each record means that every arrival was reported once and that nothing has
    // left.
    EXPECT_EQ(delegate.events.size(), manager.devices().size());
}

} // namespace
