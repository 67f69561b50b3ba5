// Location ids, speeds and the interface dictionaries read from raw descriptors.

#include "FakeUSBBus.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace tdagent;
using namespace agenttest;

namespace {

// A name and the id it must give; nullopt means that the name has to be refused.
struct LocationCase
{
    const char *sysName;
    std::optional<qint64> location;
};

class LocationIdTest : public ::testing::TestWithParam<LocationCase>
{
};

TEST_P(LocationIdTest, DerivedFromBusAndPortPath)
{
    const LocationCase &c = GetParam();
    EXPECT_EQ(USBDescriptors::locationIdForSysName(QString::fromLatin1(c.sysName)), c.location) << c.sysName;
}

INSTANTIATE_TEST_SUITE_P(
    SysNames, LocationIdTest,
    ::testing::Values(LocationCase{"usb1", 0x01000000}, LocationCase{"1-2", 0x01200000},
                      LocationCase{"1-2.3", 0x01230000}, LocationCase{"3-1.4.2.1", 0x03142100},
                      LocationCase{"2-1.2.3.4.5.6", 0x02123456},
                      // A port above 15 moves to the wide layout instead of spilling into the next tier.
                      LocationCase{"1-16", (qint64(1) << 62) | (qint64(1) << 48) | (qint64(16) << 40)},
                      LocationCase{"1-1.16",
                                   (qint64(1) << 62) | (qint64(1) << 48) | (qint64(1) << 40) | (qint64(16) << 32)},
                      LocationCase{"1-2:1.0", std::nullopt}, LocationCase{"1-", std::nullopt},
                      LocationCase{"x-1", std::nullopt}, LocationCase{"1-0", std::nullopt},
                      LocationCase{"1-1.2.3.4.5.6.7", std::nullopt}, LocationCase{"", std::nullopt}),
    testsupport::CaseName());

TEST(LocationId, DistinctPortPathsNeverShareAnId)
{
    // The names are chosen to collide under a careless layout. "1-1.1" and "1-11" have the same
    // digits but give 0x01110000 and 0x01B00000.
    const QStringList names = {QStringLiteral("1-1"),    QStringLiteral("1-1.1"), QStringLiteral("1-11"),
                               QStringLiteral("1-1.16"), QStringLiteral("1-16"),  QStringLiteral("1-1.1.6"),
                               QStringLiteral("2-1"),    QStringLiteral("usb1"),  QStringLiteral("usb2")};
    QSet<qint64> ids;
    // value() throws for a refused name, so a missing id fails the test instead of counting as an
    // id.
    for (const QString &name : names)
        ids.insert(USBDescriptors::locationIdForSysName(name).value());
    EXPECT_EQ(ids.size(), names.size());
}

TEST(Speed, SysfsSpeedsMapToSpeedCodesAndNames)
{
    // Code 0 is a real speed, 1.5 Mbit/s, and differs from having no code. Codes 0, 4 and 5 are
    // known but have an empty name.
    const struct
    {
        const char *mbit;
        std::optional<quint8> code;
        const char *name;
    } cases[] = {{"1.5", 0, ""},
                 {"12", 1, "Full"},
                 {"480", 2, "High"},
                 {"5000", 3, "Super"},
                 {"10000", 4, ""},
                 {"20000", 5, ""},
                 {"UNKNOWN", std::nullopt, ""},
                 {"", std::nullopt, ""}};
    for (const auto &c : cases) {
        const std::optional<quint8> code = USBDescriptors::speedCode(QString::fromLatin1(c.mbit));
        EXPECT_EQ(code, c.code) << c.mbit;
        // Without a code there is nothing to look up, and dereferencing an empty optional is
        // undefined.
        if (code) {
            EXPECT_EQ(USBDescriptors::speedDescription(*code), QString::fromLatin1(c.name)) << c.mbit;
        }
    }
}

TEST(InterfaceDictionaries, EveryInterfaceOfEveryConfigurationIncludingAlternateSettings)
{
    // The second configuration holds interface 0 twice, as settings 0 and 1, and both must be
    // listed. With the one interface of the first configuration that makes three entries, in
    // descriptor order.
    const QByteArray descriptors =
        deviceDescriptor(2) + configuration(1, {Interface{0, 0, 0x06, 0x01, 0x01, 3}}) +
        configuration(2, {Interface{0, 0, 0xFF, 0x42, 0x01, 2}, Interface{0, 1, 0xFF, 0x42, 0x01, 0, 7}});

    const QVariantList interfaces = USBDescriptors::interfaceDictionaries(descriptors);
    ASSERT_EQ(interfaces.size(), 3);
    const QVariantMap first = interfaces.at(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("bLength")).toInt(), 9);
    EXPECT_EQ(first.value(QStringLiteral("bDescriptorType")).toInt(), 4);
    EXPECT_EQ(first.value(QStringLiteral("bInterfaceClass")).toInt(), 6);
    EXPECT_EQ(first.value(QStringLiteral("bNumEndpoints")).toInt(), 3);
    // Class, subclass and protocol are joined as two hex digits each: 06, 01 and 01 give 0x060101.
    EXPECT_EQ(first.value(QStringLiteral("ClassCode")).toString(), QStringLiteral("0x060101"));
    const QVariantMap alternate = interfaces.at(2).toMap();
    EXPECT_EQ(alternate.value(QStringLiteral("bInterfaceNumber")).toInt(), 0);
    EXPECT_EQ(alternate.value(QStringLiteral("bAlternateSetting")).toInt(), 1);
    EXPECT_EQ(alternate.value(QStringLiteral("bNumEndpoints")).toInt(), 0);
    EXPECT_EQ(alternate.value(QStringLiteral("iInterface")).toInt(), 7);
    EXPECT_EQ(alternate.value(QStringLiteral("ClassCode")).toString(), QStringLiteral("0xFF4201"));
    // The nine fields of an interface descriptor and ClassCode make ten keys.
    EXPECT_EQ(alternate.keys().size(), 10);
}

TEST(InterfaceDictionaries, DamagedDescriptorsEndTheWalkWithoutReadingPastThem)
{
    // This is 25 bytes long: 9 for the configuration, 9 for the interface and 7 for its endpoint.
    const QByteArray good = configuration(1, {Interface{0, 0, 0x06, 0x01, 0x01, 1}});
    QByteArray zeroLength = configuration(1, {Interface{0, 0}, Interface{1, 0}});
    // A walk that steps on by the length byte would stay here for ever. It has to stop, which
    // keeps the first interface and loses the second.
    zeroLength[9 + 9] = 0; // the first endpoint claims zero length
    QByteArray shortInterface = configuration(1, {Interface{0, 0, 0x06, 0x01, 0x01, 0}});
    // The total length of the configuration is unchanged, so the walk does reach this descriptor;
    // it is dropped because five bytes can't hold the nine-byte fields.
    shortInterface[9] = 5; // an interface descriptor of five bytes

    // A configuration counts only if all its announced bytes are there. Cut by 4 it has 21 of 25
    // bytes and gives nothing, although its interface is whole. Damage in a later configuration
    // leaves the interfaces found before it, and a first descriptor that is not a device
    // descriptor ends the walk before the good configuration behind it.
    const struct
    {
        const char *name;
        QByteArray descriptors;
        int interfaces;
    } cases[] = {
        {"no descriptors", QByteArray(), 0},
        {"device descriptor only", deviceDescriptor(1), 0},
        {"fewer configurations than announced", deviceDescriptor(3) + good + good, 2},
        {"configuration cut short", deviceDescriptor(1) + good.left(good.size() - 4), 0},
        {"second configuration unreadable", deviceDescriptor(2) + good + QByteArray("\x09\x05", 2), 1},
        {"zero-length descriptor", deviceDescriptor(1) + zeroLength, 1},
        {"short interface descriptor", deviceDescriptor(1) + shortInterface, 0},
        {"not a device descriptor", QByteArray(18, '\0') + good, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(USBDescriptors::interfaceDictionaries(c.descriptors).size(), c.interfaces) << c.name;
}

} // namespace
