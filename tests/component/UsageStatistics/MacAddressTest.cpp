// The primary Ethernet address, read from a fake network class folder laid out
// as the kernel lays out /sys/class/net.
#include "UsageStatistics/SystemProfile+MacAddress.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One entry of the fake tree. The tests fill it by position, so the order of the fields matters,
// above all that of the two numbers and the two flags.
struct FakeInterface
{
    const char *name;
    const char *address;
    int type;
    int ifindex;
    bool physical;
    bool wireless;
};

class MacAddressTest : public ::testing::Test
{
protected:
    // The root set here is static state of the reader and outlives the fixture, so TearDown
    // replaces it. The folder itself does not exist until the first add() creates it.
    void SetUp() override { SystemProfileMacAddress::setSysfsNetRoot(tree.filePath(QStringLiteral("net"))); }
    void TearDown() override { SystemProfileMacAddress::setSysfsNetRoot(QString()); }

    // Builds the interface's files under devices/ first and then links that folder into net/.
    // Whether it counts as physical or wireless is told only by the presence of a device or
    // wireless entry, not by its name.
    void add(const FakeInterface &interface)
    {
        const QString name = QString::fromUtf8(interface.name);
        // The kernel's entries are links into the device tree; so are these.
        const QString real = QStringLiteral("devices/") + name;
        // The kernel ends these values with a newline, so the reader has to cope with one. An
        // empty address gives a file that holds just the newline.
        tree.writeFile(real + QStringLiteral("/address"), QByteArray(interface.address) + '\n');
        tree.writeFile(real + QStringLiteral("/type"), QByteArray::number(interface.type) + '\n');
        tree.writeFile(real + QStringLiteral("/ifindex"), QByteArray::number(interface.ifindex) + '\n');
        // Physical interfaces of one test share this target folder; mkpath succeeds when it is
        // already there. The links differ, since each sits in its own interface's folder.
        if (interface.physical) {
            QDir().mkpath(tree.filePath(QStringLiteral("pci/0000:00:1f.6")));
            QFile::link(tree.filePath(QStringLiteral("pci/0000:00:1f.6")),
                        tree.filePath(real + QStringLiteral("/device")));
        }
        if (interface.wireless)
            QDir().mkpath(tree.filePath(real + QStringLiteral("/wireless")));
        QDir().mkpath(tree.filePath(QStringLiteral("net")));
        QFile::link(tree.filePath(real), tree.filePath(QStringLiteral("net/") + name));
    }

    testsupport::TempDir tree;
};

} // namespace

TEST_F(MacAddressTest, LowerCaseColonSeparatedText)
{
    add({"enp0s31f6", "0A:1B:2C:3D:4E:5F", 1, 2, true, false});
    // getMacAddress() prints its outcome as well as returning it. The capture must begin before
    // the call, and GetCapturedStdout() ends it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(SystemProfileMacAddress::getMacAddress(), QStringLiteral("0a:1b:2c:3d:4e:5f"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "This system's built-in MAC address is 0a:1b:2c:3d:4e:5f.\n");
}

TEST_F(MacAddressTest, VirtualInterfacesAreSkipped)
{
    // The three interfaces without a device link have indexes 1, 3 and 4, all below eth1's 9, so a
    // choice by index alone would give the wrong one.
    add({"lo", "00:00:00:00:00:00", 772, 1, false, false});
    add({"docker0", "02:42:ac:11:00:01", 1, 3, false, false});
    add({"br-lan", "02:42:ac:11:00:02", 1, 4, false, false});
    add({"eth1", "00:16:3e:aa:bb:cc", 1, 9, true, false});
    EXPECT_EQ(SystemProfileMacAddress::getMacAddress(), QStringLiteral("00:16:3e:aa:bb:cc"));
}

TEST_F(MacAddressTest, WiredBeforeWirelessThenLowestIndex)
{
    // The wireless interface has the lowest index, 2, and still loses to the wired ones. Of those,
    // eth5 is added first but has index 7, so eth3 with 5 wins whatever the order of creation.
    add({"wlp2s0", "aa:aa:aa:aa:aa:01", 1, 2, true, true});
    add({"eth5", "bb:bb:bb:bb:bb:05", 1, 7, true, false});
    add({"eth3", "bb:bb:bb:bb:bb:03", 1, 5, true, false});
    EXPECT_EQ(SystemProfileMacAddress::getMacAddress(), QStringLiteral("bb:bb:bb:bb:bb:03"));
}

TEST_F(MacAddressTest, WirelessServesWhenNothingIsWired)
{
    add({"wlp2s0", "aa:aa:aa:aa:aa:01", 1, 2, true, true});
    // Physical and without a wireless entry, but with another type and a twelve-byte address.
    // Being wired is therefore not enough to come before the wireless interface.
    add({"ib0", "80:00:02:08:fe:80:00:00:00:00:00:00", 32, 3, true, false});
    EXPECT_EQ(SystemProfileMacAddress::getMacAddress(), QStringLiteral("aa:aa:aa:aa:aa:01"));
}

TEST_F(MacAddressTest, NoPhysicalInterfaceGivesNoneAndStatusFive)
{
    add({"lo", "00:00:00:00:00:00", 772, 1, false, false});
    add({"veth12", "7e:11:22:33:44:55", 1, 8, false, false});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SystemProfileMacAddress::getMacAddress());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetMACAddress returned 0x00000005\n");
}

TEST_F(MacAddressTest, MissingFolderGivesNone)
{
    // Replaces the root from SetUp. A folder that is not there must look the same to the caller as
    // one without a physical interface.
    SystemProfileMacAddress::setSysfsNetRoot(tree.filePath(QStringLiteral("absent")));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SystemProfileMacAddress::getMacAddress());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetMACAddress returned 0x00000005\n");
}

TEST_F(MacAddressTest, UnreadableAddressIsNotACandidate)
{
    // Both are physical, wired and of type 1, like the interfaces accepted elsewhere, so nothing
    // but the address text can rule them out.
    add({"eth0", "not an address", 1, 2, true, false});
    add({"eth1", "", 1, 3, true, false});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SystemProfileMacAddress::getMacAddress());
    testing::internal::GetCapturedStdout();
}

TEST_F(MacAddressTest, AddressBufferContract)
{
    add({"eth0", "01:02:03:04:05:06", 1, 2, true, false});
    QStringList interfaces;
    ASSERT_EQ(FindEthernetInterfaces(&interfaces), 0);
    EXPECT_EQ(interfaces, QStringList{QStringLiteral("eth0")});

    // The fill value 0xEE shows what each call touches. A size of 5 cannot hold six bytes and
    // fails with the buffer unchanged; an empty list fails too, but after zeroing all eight bytes;
    // success writes the six address bytes and leaves the last two zero.
    std::array<quint8, 8> buffer;
    buffer.fill(0xEE);
    EXPECT_EQ(GetMACAddress(interfaces, buffer.data(), 5), SystemProfileMacAddress::KernFailure);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(GetMACAddress({}, buffer.data(), 8), SystemProfileMacAddress::KernFailure);
    EXPECT_EQ(buffer, (std::array<quint8, 8>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(GetMACAddress(interfaces, buffer.data(), 8), 0);
    EXPECT_EQ(buffer, (std::array<quint8, 8>{1, 2, 3, 4, 5, 6, 0, 0}));
}

// Works without the fixture and its fake tree, so the result depends on the machine, and both
// outcomes pass. An address, if there is one, must have the exact lower-case form.
TEST(MacAddressSystemTest, ThisMachineGivesNoneOrAnAddress)
{
    testing::internal::CaptureStdout();
    const auto address = SystemProfileMacAddress::getMacAddress();
    testing::internal::GetCapturedStdout();
    if (address) {
        // Unlike $, \z does not accept a newline at the end, so an address left untrimmed would
        // fail.
        static const QRegularExpression form(QStringLiteral("\\A([0-9a-f]{2}:){5}[0-9a-f]{2}\\z"));
        EXPECT_TRUE(form.match(*address).hasMatch()) << address->toStdString();
    }
}
