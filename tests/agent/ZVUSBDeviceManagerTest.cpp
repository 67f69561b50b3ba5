// The watcher: which devices become records, what a record holds, the order
// of arrival and removal reports, and when watching may start.

#include "AgentFixture.h"
#include "support/CaseName.h"

using namespace tdagent;
using namespace agenttest;

namespace {

using RecordsTest = AgentFixture;

TEST_F(RecordsTest, ListedPhonePresentAtStartIsRecordedWithItsIdentity)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    // The name "1-2.3" leads to location 0x01230000, and the other numbers come from the
    // attributes that phone() writes as text: hex for vendor, product and release, decimal for the
    // address.
    bus->present = {phone(QStringLiteral("1-2.3"), ListedVendor, ListedProduct, QStringLiteral("ABC123"))};

    ASSERT_TRUE(manager->startWatchingWithDelegate(&delegate));

    // An assertion that stops the test is needed here, since first() on an empty list is not
    // allowed.
    ASSERT_EQ(manager->devices().size(), 1);
    const ZVUSBDeviceRef record = manager->devices().first();
    EXPECT_EQ(record->locationId(), PhoneLocation);
    EXPECT_EQ(record->addressId(), 5);
    EXPECT_EQ(record->vendorId(), ListedVendor);
    EXPECT_EQ(record->productId(), ListedProduct);
    EXPECT_EQ(record->releaseId(), 0x0440);
    // These two stay at their defaults even for a recorded device. The serial number is found
    // under "USB Serial Number" in the properties, so code that needs it has to read it there.
    EXPECT_EQ(record->busLocation(), 0);
    EXPECT_TRUE(record->serialNumber().isEmpty());
    EXPECT_NE(record->notification(), 0u);

    const QVariantMap p = record->properties();
    EXPECT_EQ(p.value(QStringLiteral("USB Serial Number")).toString(), QStringLiteral("ABC123"));
    EXPECT_EQ(p.value(QStringLiteral("USB Product Name")).toString(), QStringLiteral("Pixel 7"));
    EXPECT_EQ(p.value(QStringLiteral("USB Vendor Name")).toString(), QStringLiteral("Google"));
    EXPECT_EQ(p.value(QStringLiteral("IORegistryEntryName")).toString(), QStringLiteral("Pixel 7"));
    EXPECT_EQ(p.value(QStringLiteral("idVendor")).toInt(), ListedVendor);
    EXPECT_EQ(p.value(QStringLiteral("locationID")).toLongLong(), PhoneLocation);
    EXPECT_EQ(p.value(QStringLiteral("bNumConfigurations")).toInt(), 1);
    // toInt would convert a number stored in another type without complaint, so the stored type is
    // checked as well: 16 bits for these four, 8 bits for the speed.
    const std::pair<const char *, int> numbers[] = {
        {"addressId", 5}, {"vendorId", ListedVendor}, {"productId", ListedProduct}, {"releaseId", 0x0440}};
    for (const auto &[key, value] : numbers) {
        EXPECT_EQ(p.value(QString::fromLatin1(key)).typeId(), QMetaType::UShort) << key;
        EXPECT_EQ(p.value(QString::fromLatin1(key)).toInt(), value) << key;
    }
    EXPECT_EQ(p.value(QStringLiteral("speed")).typeId(), QMetaType::UChar);
    // The attribute "480" gives code 2 and the name "High".
    EXPECT_EQ(p.value(QStringLiteral("speed")).toInt(), 2);
    EXPECT_EQ(p.value(QStringLiteral("speedDes")).toString(), QStringLiteral("High"));
    EXPECT_EQ(p.value(QStringLiteral("interfaces")).toList().size(), 2);

    // Comparing the whole list also shows that there was one report and no second one.
    EXPECT_EQ(delegate.events, QStringList{QStringLiteral("arrived %1").arg(PhoneLocation)});
}

TEST_F(RecordsTest, EntryNameFallsBackToTheDatabaseNameThenUnknownDevice)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    USBDeviceDescription named = phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A"));
    // Without the product attribute the entry name has to come from elsewhere. The first phone has
    // a database name, whose slash, brackets and plus sign must come through unchanged; the second
    // has none.
    named.attributes.remove(QStringLiteral("product"));
    named.databaseName = QStringLiteral("Nexus/Pixel Device (charging + debug)");
    USBDeviceDescription nameless = phone(QStringLiteral("1-2"), ListedVendor, ListedProduct, QStringLiteral("B"));
    nameless.attributes.remove(QStringLiteral("product"));
    bus->present = {named, nameless};

    manager->startWatchingWithDelegate(&delegate);

    ASSERT_EQ(manager->devices().size(), 2);
    const auto name = [&](int i) {
        return manager->devices().at(i)->properties().value(QStringLiteral("IORegistryEntryName")).toString();
    };
    EXPECT_EQ(name(0), named.databaseName);
    EXPECT_EQ(name(1), QStringLiteral("Unknown Device"));
    // The substitute name goes into the entry name alone. "USB Product Name" stays absent, so a
    // reader can tell that the device gave no name itself.
    EXPECT_FALSE(manager->devices().at(1)->properties().contains(QStringLiteral("USB Product Name")));
}

TEST_F(RecordsTest, SpeedIsRecordedOnlyWhenKnownAndNamedOnlyForFullHighSuper)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    const struct
    {
        const char *sysfs;
        std::optional<int> speed;
        const char *name;
    } cases[] = {{"1.5", 0, nullptr},
                 {"12", 1, "Full"},
                 {"5000", 3, "Super"},
                 {"10000", 4, nullptr},
                 {"UNKNOWN", std::nullopt, nullptr}};
    int port = 1;
    for (const auto &c : cases) {
        // Ports 1 to 5 give every case its own location. The empty braces pass a null serial, so
        // these phones have no serial attribute and are recorded all the same.
        USBDeviceDescription d = phone(QStringLiteral("1-%1").arg(port++), ListedVendor, ListedProduct, {});
        d.attributes.insert(QStringLiteral("speed"), QString::fromLatin1(c.sysfs));
        bus->present.append(d);
    }
    manager->startWatchingWithDelegate(&delegate);

    ASSERT_EQ(manager->devices().size(), int(std::size(cases)));
    // Records keep the order of the bus's list, so index i belongs to case i.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QVariantMap p = manager->devices().at(int(i))->properties();
        // Presence is checked apart from the value: 0 is a real speed, and toInt on a missing
        // entry gives 0 too.
        EXPECT_EQ(p.contains(QStringLiteral("speed")), cases[i].speed.has_value()) << cases[i].sysfs;
        if (cases[i].speed) {
            EXPECT_EQ(p.value(QStringLiteral("speed")).toInt(), *cases[i].speed) << cases[i].sysfs;
        }
        EXPECT_EQ(p.contains(QStringLiteral("speedDes")), cases[i].name != nullptr) << cases[i].sysfs;
        if (cases[i].name) {
            EXPECT_EQ(p.value(QStringLiteral("speedDes")).toString(), QString::fromLatin1(cases[i].name));
        }
    }
}

// A change that spoils a phone which would otherwise be recorded, so each case stands for one
// reason to ignore a device.
struct IgnoredCase
{
    const char *name;
    std::function<void(USBDeviceDescription &)> change;
};

// Joins the agent fixture with a test parameter; the cases are handed in below.
class IgnoredDeviceTest : public AgentFixture, public ::testing::WithParamInterface<IgnoredCase>
{
};

TEST_P(IgnoredDeviceTest, NeverRecordedNeitherPresentNorPluggedIn)
{
    // 0x04E8 is listed too, with another product: its vendor is known.
    writeDeviceList({matching(ListedVendor, ListedProduct), matching(0x04E8, 0x6860)});
    // The same spoiled phone is offered in both ways, once on the bus before the start and once
    // plugged in later, because each way must filter. The names differ so that the second can't
    // pass for a repeat of the first.
    USBDeviceDescription present = phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("X1"));
    USBDeviceDescription plugged = phone(QStringLiteral("1-2"), ListedVendor, ListedProduct, QStringLiteral("X2"));
    GetParam().change(present);
    GetParam().change(plugged);
    bus->present = {present};

    ASSERT_TRUE(manager->startWatchingWithDelegate(&delegate));
    bus->plugIn(plugged);

    EXPECT_TRUE(manager->devices().isEmpty());
    EXPECT_TRUE(delegate.events.isEmpty());
}

// Vendor and product must match as a pair: the phone with 04e8 and 4ee7 has two values that both
// occur in the list, but in different entries. A missing or unreadable address, release or vendor
// rules a device out, and so does a name such as "1_1", from which no location can be derived.
INSTANTIATE_TEST_SUITE_P(
    Devices, IgnoredDeviceTest,
    ::testing::Values(IgnoredCase{"PlaceholderSerial",
                                  [](USBDeviceDescription &d) {
                                      d.attributes.insert(QStringLiteral("serial"), QStringLiteral("0123456789ABCDEF"));
                                  }},
                      IgnoredCase{"UnknownVendor",
                                  [](USBDeviceDescription &d) {
                                      d.attributes.insert(QStringLiteral("idVendor"), QStringLiteral("1234"));
                                  }},
                      IgnoredCase{"KnownVendorUnlistedProduct",
                                  [](USBDeviceDescription &d) {
                                      d.attributes.insert(QStringLiteral("idVendor"), QStringLiteral("04e8"));
                                      d.attributes.insert(QStringLiteral("idProduct"), QStringLiteral("4ee7"));
                                  }},
                      IgnoredCase{"UnreadableAddress",
                                  [](USBDeviceDescription &d) { d.attributes.remove(QStringLiteral("devnum")); }},
                      IgnoredCase{"UnreadableRelease",
                                  [](USBDeviceDescription &d) { d.attributes.remove(QStringLiteral("bcdDevice")); }},
                      IgnoredCase{"UnreadableVendor",
                                  [](USBDeviceDescription &d) {
                                      d.attributes.insert(QStringLiteral("idVendor"), QStringLiteral("zz"));
                                  }},
                      IgnoredCase{
                          "NoLocation",
                          [](USBDeviceDescription &d) { d.sysName.replace(QLatin1Char('-'), QLatin1Char('_')); }}),
    testsupport::CaseName());

TEST_F(RecordsTest, PlaceholderSerialDoesNotHideTheOtherDevices)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    // The two serials differ in their last character, so the placeholder has to be compared as a
    // whole. The ignored phone comes first, to show that the listing goes on after it.
    bus->present = {phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("0123456789ABCDEF")),
                    phone(QStringLiteral("1-2"), ListedVendor, ListedProduct, QStringLiteral("0123456789ABCDEE"))};

    manager->startWatchingWithDelegate(&delegate);

    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(manager->devices().first()->locationId(), 0x01200000);
}

using ArrivalRemovalTest = AgentFixture;

TEST_F(ArrivalRemovalTest, RemovalIsReportedWhileTheRecordIsStillListedThenItLeaves)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    manager->startWatchingWithDelegate(&delegate);

    // Two phones at different places make sure that the removal finds its record by location and
    // doesn't simply take the newest or the last one.
    bus->plugIn(phone(QStringLiteral("1-2.3"), ListedVendor, ListedProduct, QStringLiteral("ABC123")));
    bus->plugIn(phone(QStringLiteral("2-1"), ListedVendor, ListedProduct, QStringLiteral("DEF456")));
    ASSERT_EQ(manager->devices().size(), 2);

    bus->unplug(QStringLiteral("1-2.3"));
    bus->unplug(QStringLiteral("1-2.3")); // a second report finds nothing
    bus->unplug(QStringLiteral("3-4"));   // never recorded

    // "listed" means that the record was still in the manager's list when the delegate was told. A
    // delegate may rely on this, so a record must be taken out after the report and not before.
    // The repeated and the unknown removal add no event.
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("arrived %1").arg(PhoneLocation),
                                            QStringLiteral("arrived %1").arg(0x02100000),
                                            QStringLiteral("left %1 listed").arg(PhoneLocation)}));
    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(manager->devices().first()->locationId(), 0x02100000);
}

// Monitoring and listing overlap, so a device can be seen by both. The second sighting must add
// neither a record nor a report.
TEST_F(ArrivalRemovalTest, ArrivalReportedWhileListingIsRecordedOnce)
{
    writeDeviceList({matching(ListedVendor, ListedProduct), matching(ListedVendor, ListedProduct)});
    const USBDeviceDescription device = phone(QStringLiteral("1-4"), ListedVendor, ListedProduct, QStringLiteral("S"));
    bus->present = {device};
    manager->startWatchingWithDelegate(&delegate);
    // One phone and two equal dictionaries make two records. The check for repeats therefore can't
    // go by location alone, or the second dictionary would get no record.
    ASSERT_EQ(manager->devices().size(), 2);

    // The bus still delivers the arrival it saw while the watches listed the devices.
    Q_EMIT bus->deviceAdded(device);

    EXPECT_EQ(manager->devices().size(), 2);
    EXPECT_EQ(delegate.events.size(), 2);
}

TEST_F(ArrivalRemovalTest, ReplugAtTheSamePortIsANewRecord)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    manager->startWatchingWithDelegate(&delegate);
    const USBDeviceDescription device = phone(QStringLiteral("1-4"), ListedVendor, ListedProduct, QStringLiteral("S"));

    bus->plugIn(device);
    // Keeping this reference holds the old record alive, so a new one can't get the same address
    // and the comparison below means something.
    const ZVUSBDeviceRef first = manager->devices().value(0);
    bus->unplug(device.sysName);
    bus->plugIn(device);
    bus->unplug(device.sysName);
    bus->plugIn(device);

    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_NE(manager->devices().first(), first);
    // Three arrivals and two removals: each unplug is reported, and the device can come back at
    // the same port because its old record is gone.
    EXPECT_EQ(delegate.events.filter(QStringLiteral("left")).size(), 2);
}

TEST_F(ArrivalRemovalTest, DeviceMatchedByTwoDictionariesGetsARecordForEachAndLeavesTwice)
{
    writeDeviceList({matching(ListedVendor, ListedProduct), matching(ListedVendor, ListedProduct)});
    manager->startWatchingWithDelegate(&delegate);

    bus->plugIn(phone(QStringLiteral("1-2.3"), ListedVendor, ListedProduct, QStringLiteral("ABC123")));
    ASSERT_EQ(manager->devices().size(), 2);
    EXPECT_EQ(manager->devices().at(0)->locationId(), manager->devices().at(1)->locationId());
    // The two records agree in location but have different notification values, which is what
    // tells them apart.
    EXPECT_NE(manager->devices().at(0)->notification(), manager->devices().at(1)->notification());

    // One removal has to clear every record of the device. Both are reported as listed, so each is
    // still in the list at its own report.
    bus->unplug(QStringLiteral("1-2.3"));
    EXPECT_TRUE(manager->devices().isEmpty());
    EXPECT_EQ(delegate.events.filter(QStringLiteral("left")),
              (QStringList{QStringLiteral("left %1 listed").arg(PhoneLocation),
                           QStringLiteral("left %1 listed").arg(PhoneLocation)}));
}

TEST_F(ArrivalRemovalTest, RemoveDeviceTellsTheDelegateEvenForAnUnrecordedDevice)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    manager->startWatchingWithDelegate(&delegate);
    bus->plugIn(phone(QStringLiteral("1-2.3"), ListedVendor, ListedProduct, QStringLiteral("ABC123")));
    const ZVUSBDeviceRef recorded = manager->devices().value(0);
    // Location 42 belongs to no recorded device, so the manager has nothing to take out for it.
    const auto stranger = std::make_shared<ZVUSBDevice>(42);

    manager->removeDevice(stranger);
    EXPECT_EQ(manager->devices().size(), 1);
    manager->removeDevice(recorded);

    EXPECT_TRUE(manager->devices().isEmpty());
    // The delegate hears of the stranger too, marked "unlisted". It can't assume that a device
    // reported as gone was ever in the list.
    EXPECT_EQ(delegate.events.filter(QStringLiteral("left")),
              (QStringList{QStringLiteral("left 42 unlisted"), QStringLiteral("left %1 listed").arg(PhoneLocation)}));
}

using WatchingTest = AgentFixture;

TEST_F(WatchingTest, StartsOnlyOnceWithADelegate)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    // A start without a delegate is refused and leaves no port behind. It doesn't use up the one
    // start either, as the next call succeeds.
    EXPECT_FALSE(manager->startWatchingWithDelegate(nullptr));
    EXPECT_EQ(manager->notificationPort(), nullptr);

    ASSERT_TRUE(manager->startWatchingWithDelegate(&delegate));
    EXPECT_NE(manager->notificationPort(), nullptr);
    EXPECT_EQ(bus->monitorStarts, 1);

    // A new list and a second delegate change nothing once watching has begun.
    writeDeviceList({matching(0x04E8, 0x6860)});
    RecordingDelegate other;
    EXPECT_FALSE(manager->startWatchingWithDelegate(&other));
    // The second start was refused before the new list took effect, so 0x04E8 is not among the
    // vendors and events still go to the first delegate.
    EXPECT_EQ(manager->vendorSet(), QSet<qint64>{ListedVendor});
    bus->plugIn(phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A")));
    EXPECT_EQ(delegate.events.size(), 1);
    EXPECT_TRUE(other.events.isEmpty());
}

// The answer true does not mean that watching has begun; the missing notification port shows that
// it hasn't. A later start must then be accepted, so that a list that turns up afterwards is still
// used.
TEST_F(WatchingTest, WithoutAUsableListItAnswersYesAndALaterStartIsAccepted)
{
    const struct
    {
        const char *name;
        std::function<void(const AgentFixture &)> prepare;
    } cases[] = {
        {"missing", [](const AgentFixture &) {}},
        {"empty", [](const AgentFixture &f) { f.writeDeviceList(QList<QVariantMap>{}); }},
        {"not an array",
         [](const AgentFixture &f) {
             f.writeDeviceList(QVariant(QVariantMap{{QStringLiteral("a"), 1}}), f.agentDir);
         }},
        {"no usable dictionaries",
         [](const AgentFixture &f) {
             // None of these can be watched: a dictionary without the needed keys, one with a
             // vendor alone, and a plain text.
             f.writeDeviceList(QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("x")}},
                                            listEntry({{QStringLiteral("idVendor"), 1}}), QStringLiteral("text")},
                               f.agentDir);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The manager takes ownership of its bus, so each case needs a new one. The plain pointer
        // serves to fill the bus and is good for as long as the watcher lives.
        auto owned = std::make_unique<FakeUSBBus>();
        FakeUSBBus *fresh = owned.get();
        fresh->present = {phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A"))};
        ZVUSBDeviceManager watcher(std::move(owned));
        watcher.setResourceDirectories({agentDir.path()});
        // The end of each pass leaves a usable list in this directory. Without the removal the
        // "missing" case would depend on its place in the table.
        QFile::remove(agentDir.filePath(QStringLiteral("matchingdevices.plist")));
        c.prepare(*this);

        EXPECT_TRUE(watcher.startWatchingWithDelegate(&delegate));
        EXPECT_EQ(watcher.notificationPort(), nullptr);
        EXPECT_TRUE(watcher.devices().isEmpty());

        writeDeviceList({matching(ListedVendor, ListedProduct)});
        // The same watcher now finds a list and records the phone that was on the bus all along.
        EXPECT_TRUE(watcher.startWatchingWithDelegate(&delegate));
        EXPECT_EQ(watcher.devices().size(), 1);
    }
}

TEST_F(WatchingTest, UnusableEntriesAreSkippedAndTheRestWatched)
{
    // The text and the dictionary without a product are skipped, and the good entry comes last, so
    // an early stop at a bad one would show.
    writeDeviceList(QVariantList{QStringLiteral("not a dictionary"),
                                 listEntry({{QStringLiteral("IOProviderClass"), QStringLiteral("IOUSBDevice")},
                                            {QStringLiteral("idVendor"), 0x04E8}}),
                                 listEntry(matching(ListedVendor, ListedProduct))},
                    agentDir);
    bus->present = {phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A")),
                    phone(QStringLiteral("1-2"), 0x04E8, 0x6860, QStringLiteral("B"))};

    ASSERT_TRUE(manager->startWatchingWithDelegate(&delegate));

    // A skipped entry leaves no trace: its vendor 0x04E8 is not in the set, and the phone with
    // that vendor on the bus gets no record.
    EXPECT_EQ(manager->vendorSet(), QSet<qint64>{ListedVendor});
    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(manager->devices().first()->vendorId(), ListedVendor);
}

TEST_F(WatchingTest, MatchingDictionaryNeedsClassVendorAndProduct)
{
    // No list was written, so this start sets up no watch. The vendors and the port checked at the
    // end can then come from watchDevice alone.
    manager->startWatchingWithDelegate(&delegate);
    const QString keys[] = {QStringLiteral("IOProviderClass"), QStringLiteral("idVendor"), QStringLiteral("idProduct")};
    // Each pass leaves out one of the three keys from an otherwise good dictionary, which shows
    // that every one of them is needed by itself.
    for (const QString &key : keys) {
        QVariantMap dictionary = matching(ListedVendor, ListedProduct);
        dictionary.remove(key);
        EXPECT_FALSE(manager->watchDevice(dictionary)) << qPrintable(key);
    }
    EXPECT_FALSE(manager->watchDevice({}));
    EXPECT_TRUE(manager->vendorSet().isEmpty());
    EXPECT_EQ(manager->notificationPort(), nullptr);
}

TEST_F(WatchingTest, ProviderClassIsAcceptedAsWrittenAndOtherKeysMustMatch)
{
    manager->startWatchingWithDelegate(&delegate);
    // The phone is put on the bus without an arrival signal, so the records below come from the
    // listing that each new watch does itself.
    bus->present = {phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A"))};

    // The provider class has to be present but is not compared with the device: another class name
    // still finds the phone.
    ASSERT_TRUE(manager->watchDevice(matching(ListedVendor, ListedProduct, QStringLiteral("IOUSBHostDevice"))));
    EXPECT_EQ(manager->devices().size(), 1);

    // The phone reports release 0x0440, so this dictionary matches nothing. The answer is still
    // true, since it says that the watch was accepted and not that a device was found.
    QVariantMap otherRelease = matching(ListedVendor, ListedProduct);
    otherRelease.insert(QStringLiteral("bcdDevice"), 0x0100);
    EXPECT_TRUE(manager->watchDevice(otherRelease));
    EXPECT_EQ(manager->devices().size(), 1);

    QVariantMap sameRelease = matching(ListedVendor, ListedProduct);
    sameRelease.insert(QStringLiteral("bcdDevice"), 0x0440);
    sameRelease.insert(QStringLiteral("USB Serial Number"), QStringLiteral("A"));
    EXPECT_TRUE(manager->watchDevice(sameRelease));
    // The same phone gets a second record, now for the dictionary whose release and serial both
    // fit.
    EXPECT_EQ(manager->devices().size(), 2);
    // Three watches share one monitor, which is started with the first of them.
    EXPECT_EQ(bus->monitorStarts, 1);
}

TEST_F(WatchingTest, DevicesPresentAreRecordedEvenWithoutLiveEvents)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    // The bus refuses live events, as it may where no udev daemon runs. The phones already there
    // are recorded all the same.
    bus->monitorAnswer = false;
    bus->present = {phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A"))};

    EXPECT_TRUE(manager->startWatchingWithDelegate(&delegate));
    EXPECT_EQ(manager->devices().size(), 1);
    // The first start counts although monitoring was refused, so there is no second attempt.
    EXPECT_FALSE(manager->startWatchingWithDelegate(&delegate));
}

TEST_F(WatchingTest, DeviceListIsReadBesideTheAgentFirstThenBesideTheApplication)
{
    bus->present = {phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A")),
                    phone(QStringLiteral("1-2"), 0x04E8, 0x6860, QStringLiteral("B"))};
    // With a list in the application's directory alone, that one is used. Once the agent's
    // directory has its own, the path changes to it, so the choice goes by which file exists at
    // the time of the call.
    writeDeviceList(QVariantList{listEntry(matching(0x04E8, 0x6860))}, applicationDir);
    EXPECT_EQ(manager->matchingDevicesPath(), applicationDir.filePath(QStringLiteral("matchingdevices.plist")));
    writeDeviceList(QVariantList{listEntry(matching(ListedVendor, ListedProduct))}, agentDir);
    EXPECT_EQ(manager->matchingDevicesPath(), agentDir.filePath(QStringLiteral("matchingdevices.plist")));

    manager->startWatchingWithDelegate(&delegate);

    // Both phones are on the bus and each is in one of the two lists. A single record shows that
    // the lists are not merged: the first one found is the one that counts.
    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(manager->devices().first()->vendorId(), ListedVendor);
}

TEST_F(WatchingTest, ShippedDeviceListMatchesAListedPhoneAndNotOthers)
{
    // Reads the list that lies beside the built program instead of one written by the test, so a
    // broken or misplaced list file fails here.
    manager->setResourceDirectories({testsupport::binaryDir() + QStringLiteral("/../share/tandemo")});
    bus->present = {phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A")),
                    phone(QStringLiteral("1-2"), 0x1234, 0x5678, QStringLiteral("B"))};

    ASSERT_TRUE(manager->startWatchingWithDelegate(&delegate));

    EXPECT_TRUE(manager->vendorSet().contains(ListedVendor));
    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(manager->devices().first()->productId(), ListedProduct);
}

TEST_F(WatchingTest, OpeningIsRetriedThreeTimesOnlyWhenAsked)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    manager->startWatchingWithDelegate(&delegate);
    // Opening is off by default, and an arrival then leaves the device untouched.
    EXPECT_FALSE(manager->shouldOpenDevice());
    bus->plugIn(phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A")));
    EXPECT_TRUE(bus->opened.isEmpty());

    manager->setShouldOpenDevice(true);
    // Two failures and then a success make three attempts, with a pause after each failure, so two
    // pauses. The device is recorded as usual.
    bus->openAnswers = {false, false, true};
    bus->plugIn(phone(QStringLiteral("1-2"), ListedVendor, ListedProduct, QStringLiteral("B")));
    EXPECT_EQ(bus->opened.size(), 3);
    EXPECT_EQ(bus->pauses, 2);
    EXPECT_EQ(manager->devices().size(), 2);

    bus->opened.clear();
    bus->pauses = 0;
    // The first attempt and three retries all fail, which makes four attempts and three pauses.
    // The fifth answer would be a success but is never asked for, and the device gets no record,
    // so the count stays at 2.
    bus->openAnswers = {false, false, false, false, true};
    bus->plugIn(phone(QStringLiteral("1-3"), ListedVendor, ListedProduct, QStringLiteral("C")));
    EXPECT_EQ(bus->opened.size(), 4);
    EXPECT_EQ(bus->pauses, 3);
    EXPECT_EQ(manager->devices().size(), 2);
}

using ConfigurationDescriptionTest = AgentFixture;

TEST_F(ConfigurationDescriptionTest, DescribesAConfigurationInTheDeviceTreeForm)
{
    USBDeviceDescription device = phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A"));
    // The first configuration has one interface with the two default endpoints: 9 + 9 + 14 = 32
    // bytes. In 0xE0, bit 6 says self-powered and bit 5 remote wakeup. Power is counted in units
    // of 2 mA, so 50 stands for 100 mA and 250 for 500 mA.
    device.descriptors = deviceDescriptor(2) + configuration(1, {Interface{0, 0}}, 0xE0, 50, 4) +
                         configuration(2, {Interface{0, 0}, Interface{1, 0}}, 0x80, 250, 0);
    bus->strings.insert(4, QStringLiteral("MTP"));

    // The number passed in is an index from 0, while the configuration value inside the descriptor
    // starts at 1 here. The first flag adds "(current config)" to the title key, whose value is
    // the string at index 4 in quotes.
    const std::optional<QVariantMap> first =
        manager->decodeBytesDeviceInterfaceConfigNumberCurrentConfigIsOtherSpeedDesc(device, 0, true, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first,
              (QVariantMap{{QStringLiteral("Configuration Descriptor (current config)"), QStringLiteral("\"MTP\"")},
                           {QStringLiteral("Length (and contents)"), QStringLiteral("32")},
                           {QStringLiteral("Number of Interfaces"), QStringLiteral("1")},
                           {QStringLiteral("Configuration Value"), QStringLiteral("1")},
                           {QStringLiteral("Attributes"), QStringLiteral("0xE0 (self-powered, remote wakeup)")},
                           {QStringLiteral("MaxPower"), QStringLiteral("100 mA")}}));

    const std::optional<QVariantMap> second =
        manager->decodeBytesDeviceInterfaceConfigNumberCurrentConfigIsOtherSpeedDesc(device, 1, false, false);
    ASSERT_TRUE(second);
    // String index 0 means that there is no string, so the value is empty and has no quotes.
    EXPECT_EQ(second->value(QStringLiteral("Configuration Descriptor")), QString());
    EXPECT_EQ(second->value(QStringLiteral("Attributes")), QStringLiteral("0x80 (bus-powered)"));
    EXPECT_EQ(second->value(QStringLiteral("MaxPower")), QStringLiteral("500 mA"));
    EXPECT_EQ(second->value(QStringLiteral("Number of Interfaces")), QStringLiteral("2"));

    // The device has two configurations, at index 0 and 1, so index 2 gives no description.
    EXPECT_FALSE(manager->decodeBytesDeviceInterfaceConfigNumberCurrentConfigIsOtherSpeedDesc(device, 2, false, false));
}

TEST_F(ConfigurationDescriptionTest, OtherSpeedAndZeroLengthDescriptors)
{
    const USBDeviceDescription device = phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A"));
    // The fake bus has no other-speed descriptor yet, and the call then gives nothing instead of
    // falling back to the normal configuration.
    EXPECT_FALSE(manager->decodeBytesDeviceInterfaceConfigNumberCurrentConfigIsOtherSpeedDesc(device, 0, false, true));

    QByteArray otherSpeed = configuration(1, {Interface{0, 0}});
    // Descriptor type 7 is the other-speed configuration; apart from the type it is laid out like
    // a normal one.
    otherSpeed[1] = 7;
    otherSpeed[9 + 9] = 0; // the first endpoint has length 0
    bus->otherSpeed = otherSpeed;
    const std::optional<QVariantMap> description =
        manager->decodeBytesDeviceInterfaceConfigNumberCurrentConfigIsOtherSpeedDesc(device, 0, true, true);
    ASSERT_TRUE(description);
    // The title key is the plain one although the configuration was passed as current, so the mark
    // for the current one is not added here.
    EXPECT_TRUE(description->contains(QStringLiteral("Other Speed Configuration Descriptor")));
    // A zero length inside the block doesn't void the description. It is noted as an entry of its
    // own beside the fields already read.
    EXPECT_EQ(description->value(QStringLiteral("Illegal Descriptor")), QStringLiteral("Length of 0"));
}

} // namespace
