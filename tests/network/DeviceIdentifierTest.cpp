// The device identifier the service knows this computer by: the decimal
// CRC-32 of the platform UUID text, left-padded with zeros to 15 characters.
#include "network/ZVNetworkUtil.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Holds one checksum in two forms: 8151da89 in hex is 2169625225 in decimal, whose ten digits gain
// five zeros to make 000002169625225.
struct IdentifierCase
{
    const char *name;
    // No UUID and an empty text differ: nullopt gives an empty identifier, while the empty text
    // has checksum 0 and gives fifteen zeros.
    std::optional<QString> uuid;
    // Lowercase hex without padding, so 5a48233 has seven digits.
    QString crc32;
    QString identifier;
};

class DeviceIdentifierTest : public ::testing::TestWithParam<IdentifierCase>
{
};

TEST_P(DeviceIdentifierTest, IdentifierIsThePaddedDecimalChecksum)
{
    const IdentifierCase &c = GetParam();
    EXPECT_EQ(ZVNetworkUtil::cloudDeviceId(c.uuid), c.identifier);
    // Without a UUID there is no text to checksum. The UTF-8 bytes are what counts: "ü-Ä" is five
    // bytes long.
    if (c.uuid) {
        EXPECT_EQ(ZVNetworkUtil::CRC32(c.uuid->toUtf8()), c.crc32);
    }
}

TEST_P(DeviceIdentifierTest, GetDeviceIDReadsThePlatformUUIDOnEveryCall)
{
    const IdentifierCase &c = GetParam();
    ZVNetworkUtil::setDeviceUUIDOverride(c.uuid);
    EXPECT_EQ(ZVNetworkUtil::getDeviceID(), c.identifier);
    // A second override within the same test would expose a cached identifier.
    ZVNetworkUtil::setDeviceUUIDOverride(QStringLiteral("A"));
    EXPECT_EQ(ZVNetworkUtil::getDeviceID(), QStringLiteral("000003554254475"));
    // The override is set through static calls and would otherwise outlast this test, hiding the
    // machine's own id from the test below.
    ZVNetworkUtil::resetDeviceUUIDOverride();
}

// Checksums computed independently (zlib.crc32 in Python).
INSTANTIATE_TEST_SUITE_P(
    Vectors, DeviceIdentifierTest,
    ::testing::Values(IdentifierCase{"ZeroUUID", QStringLiteral("00000000-0000-0000-0000-000000000000"),
                                     QStringLiteral("8151da89"), QStringLiteral("000002169625225")},
                      IdentifierCase{"MachineUUID", QStringLiteral("4C4C4544-0042-3510-8052-B4C04F4A4E32"),
                                     QStringLiteral("a398b275"), QStringLiteral("000002744693365")},
                      IdentifierCase{"ShortChecksumKeepsNoLeadingZeroInHex", QString::fromUtf8("ü-Ä"),
                                     QStringLiteral("5a48233"), QStringLiteral("000000094667315")},
                      IdentifierCase{"EmptyText", QStringLiteral(""), QStringLiteral("0"),
                                     QStringLiteral("000000000000000")},
                      IdentifierCase{"NoUUID", std::nullopt, QString(), QString()}),
    testsupport::CaseName());

TEST(DeviceIdentifierSourceTest, WithoutOverrideTheMachineIdGivesFifteenDigits)
{
    const QString identifier = ZVNetworkUtil::getDeviceID();
    // A machine without an id has no digits to check, so the test is skipped there instead of
    // failing.
    if (!ZVNetworkUtil::deviceUUID())
        GTEST_SKIP() << "this machine has no machine id";
    EXPECT_EQ(identifier.size(), 15);
    EXPECT_EQ(identifier, ZVNetworkUtil::cloudDeviceId(ZVNetworkUtil::deviceUUID()));
}

} // namespace
