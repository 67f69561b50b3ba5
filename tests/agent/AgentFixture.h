/*
 * Sets up tests of the USB device manager without hardware: the fixture builds a manager on a fake
 * bus and points it at two temporary folders, where writeDeviceList() puts the property list of
 * devices to match. Tests act through the bus pointer and read the outcome as text lines in the
 * delegate's events, in the order the calls came.
 */
#pragma once
// A watcher over a FakeUSBBus with a device list written to a temporary
// folder, and a delegate that records what it is told.

#include "FakeUSBBus.h"
#include "ZVUSBDeviceManager.h"

#include "support/TestSupport.h"

#include "platform/PropertyList.h"

#include <gtest/gtest.h>

namespace agenttest {

inline QVariantMap matching(qint64 vendor, qint64 product, const QString &providerClass = QStringLiteral("IOUSBDevice"))
{
    return {{QStringLiteral("IOProviderClass"), providerClass},
            {QStringLiteral("idVendor"), vendor},
            {QStringLiteral("idProduct"), product}};
}

inline QVariantMap listEntry(const QVariantMap &matchingDictionary)
{
    return {{QStringLiteral("name"), QStringLiteral("Phone")},
            {QStringLiteral("matchingDictionary"), matchingDictionary}};
}

struct RecordingDelegate : tdagent::ZVUSBDeviceManagerDelegate
{
    tdagent::ZVUSBDeviceManager *manager = nullptr;
    QStringList events; // "arrived <location>" / "left <location> listed|unlisted"

    void didUSDDeviceArrived(const tdagent::ZVUSBDeviceRef &device) override
    {
        events.append(QStringLiteral("arrived %1").arg(device->locationId()));
    }
    void didUSDDeviceLeft(const tdagent::ZVUSBDeviceRef &device) override
    {
        // Asks the manager during the callback itself, so the event shows whether the device was
        // still in its list at that moment; without a manager it reads "unlisted".
        const bool listed = manager && manager->devices().contains(device);
        events.append(QStringLiteral("left %1 %2")
                          .arg(device->locationId())
                          .arg(listed ? QStringLiteral("listed") : QStringLiteral("unlisted")));
    }
};

class AgentFixture : public ::testing::Test
{
public:
    AgentFixture()
    {
        // The manager takes ownership of the bus; the raw pointer is kept beforehand so that tests
        // can still reach it.
        auto owned = std::make_unique<FakeUSBBus>();
        bus = owned.get();
        manager = std::make_unique<tdagent::ZVUSBDeviceManager>(std::move(owned));
        manager->setResourceDirectories({agentDir.path(), applicationDir.path()});
        delegate.manager = manager.get();
    }

    void writeDeviceList(const QVariant &list, const testsupport::TempDir &where) const
    {
        // A failed ASSERT_TRUE leaves just this helper; the calling test is marked failed but runs
        // on.
        ASSERT_TRUE(platform::PropertyList::writeFile(list, where.filePath(QStringLiteral("matchingdevices.plist"))));
    }
    void writeDeviceList(const QList<QVariantMap> &dictionaries) const
    {
        QVariantList list;
        for (const QVariantMap &dictionary : dictionaries)
            list.append(listEntry(dictionary));
        writeDeviceList(list, agentDir);
    }

    // Both folders are declared before the manager, so they are destroyed after it.
    testsupport::TempDir agentDir;
    testsupport::TempDir applicationDir;
    FakeUSBBus *bus = nullptr;
    std::unique_ptr<tdagent::ZVUSBDeviceManager> manager;
    RecordingDelegate delegate;
};

// 6353 / 20199: the vendor and product the tests list.
constexpr quint16 ListedVendor = 0x18D1;
constexpr quint16 ListedProduct = 0x4EE7;
// "1-2.3": bus 1, port 2, then port 3 of the hub there.
constexpr qint64 PhoneLocation = 0x01230000;

} // namespace agenttest
