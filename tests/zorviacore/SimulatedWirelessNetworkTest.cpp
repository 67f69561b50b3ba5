// The simulated wireless network: the computer's side that the Wi-Fi facts
// read, each phone's own loopback address, trust answers, and the strict
// reading of addresses.

#include "zorviacore/ZVSimulatedWirelessNetwork.h"

#include "platform/WifiFacts.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Drives the simulated network through folders on disk: each test makes its own temporary folder
// of phones and passes its path to the calls, so addresses and settings don't carry over from one
// test to the next. The exception is the shared WifiFacts object, which the first test points at
// its folder and must let go of at the end. The helper makes one phone whose folder name is also
// its serial number, and it returns the path even when creation failed, since EXPECT_TRUE records
// the failure without stopping the test.
QString makePhoneFolder(const QString &phones, const QString &name)
{
    platform::Error error;
    const QString path = phones + QLatin1Char('/') + name;
    EXPECT_TRUE(ZVPhoneFolder::create(path, {{QStringLiteral("serialNumber"), name}}, QString(), &error))
        << error.description().toStdString();
    return path;
}

TEST(SimulatedWirelessNetworkTest, TheFactsFollowTheNetworkFileOnceInstalled)
{
    testsupport::TempDir phones;
    ASSERT_TRUE(ZVSimulatedWirelessNetwork::turnOn(phones.path(), QStringLiteral("Office")));
    ZVSimulatedWirelessNetwork::install(phones.path());
    platform::WifiFacts &facts = platform::WifiFacts::shared();
    EXPECT_TRUE(facts.isSimulated());
    EXPECT_EQ(facts.address(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(facts.networkName(), QStringLiteral("Office"));
    EXPECT_EQ(facts.reachability(), platform::WifiFacts::Reachability::ViaWifi);

    // The spy starts after install, so signals sent while the facts were first set up are not in
    // its count.
    QSignalSpy changed(&facts, &platform::WifiFacts::addressChanged);
    ASSERT_TRUE(ZVSimulatedWirelessNetwork::changeAddress(phones.path(), QString()));
    // Waits for at least one signal, not exactly one, so a duplicate fails the count below instead
    // of timing out here. Running the queued events first gives a late duplicate the chance to
    // arrive.
    ASSERT_TRUE(testsupport::waitFor([&] { return changed.count() >= 1; }));
    EXPECT_EQ(facts.address(), QStringLiteral("127.0.1.1"));
    EXPECT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(changed.count(), 1); // one change, one signal

    ASSERT_TRUE(ZVSimulatedWirelessNetwork::turnOff(phones.path()));
    // The spy is not cleared, so the second change brings its count from 1 to 2.
    ASSERT_TRUE(testsupport::waitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(facts.address(), std::nullopt);
    EXPECT_NE(facts.reachability(), platform::WifiFacts::Reachability::ViaWifi);
    // The shared facts outlive this test while its temporary folder does not, so the path is
    // emptied before the folder goes.
    facts.setSimulatedNetworkFile(QString());
}

TEST(SimulatedWirelessNetworkTest, OnlyALoopbackAddressCanBeGivenToTheComputer)
{
    testsupport::TempDir phones;
    platform::Error error;
    EXPECT_FALSE(ZVSimulatedWirelessNetwork::changeAddress(phones.path(), QStringLiteral("10.0.0.1"), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(ZVSimulatedWirelessNetwork::changeAddress(phones.path(), QStringLiteral("127.0.2.1")));
    // Reads the stored value back from the folder, because this test never installs the network
    // into the shared facts.
    EXPECT_EQ(ZVSimulatedWirelessNetwork::read(phones.path()).value(QStringLiteral("address")).toString(),
              QStringLiteral("127.0.2.1"));
}

TEST(SimulatedWirelessNetworkTest, EachPhoneKeepsItsOwnAddressAndIsFoundByIt)
{
    testsupport::TempDir phones;
    const QString a = makePhoneFolder(phones.path(), QStringLiteral("A"));
    const QString b = makePhoneFolder(phones.path(), QStringLiteral("B"));
    EXPECT_EQ(ZVSimulatedWirelessNetwork::addressOfPhone(a), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(ZVSimulatedWirelessNetwork::addressOfPhone(b), QStringLiteral("127.0.0.3"));
    // Asking for A again after B has its address must give the same answer: a lookup that handed
    // out a new address each time would fail here.
    EXPECT_EQ(ZVSimulatedWirelessNetwork::addressOfPhone(a), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(ZVSimulatedWirelessNetwork::phoneFolderWithAddress(phones.path(), QStringLiteral("127.0.0.3")),
              QDir(b).absolutePath());
    EXPECT_TRUE(
        ZVSimulatedWirelessNetwork::phoneFolderWithAddress(phones.path(), QStringLiteral("127.0.0.9")).isEmpty());
    EXPECT_TRUE(
        ZVSimulatedWirelessNetwork::phoneFolderWithAddress(phones.path(), QStringLiteral("127.0.0.3 ")).isEmpty());
}

TEST(SimulatedWirelessNetworkTest, ATrustAnswerIsReadOnceAndOnlyTheThreeAnswersAreTaken)
{
    testsupport::TempDir phones;
    const QString a = makePhoneFolder(phones.path(), QStringLiteral("A"));
    EXPECT_FALSE(ZVSimulatedWirelessNetwork::writeTrustAnswer(a, QStringLiteral("maybe")));
    ASSERT_TRUE(ZVSimulatedWirelessNetwork::writeTrustAnswer(a, QStringLiteral("refuse")));
    EXPECT_EQ(ZVSimulatedWirelessNetwork::takeTrustAnswer(a), QStringLiteral("refuse"));
    // Taking an answer uses it up, so a second take finds an empty string.
    EXPECT_TRUE(ZVSimulatedWirelessNetwork::takeTrustAnswer(a).isEmpty());
    // The phone's address stays beside its answers.
    EXPECT_EQ(ZVSimulatedWirelessNetwork::addressOfPhone(a), QStringLiteral("127.0.0.2"));
}

struct AddressCase
{
    const char *name;
    QString text;
    bool valid;
};

class StrictAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(StrictAddressTest, OnlyFourPlainDecimalPartsUpTo255AreADottedAddress)
{
    EXPECT_EQ(ZVSimulatedWirelessNetwork::isStrictIPv4(GetParam().text), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrictAddressTest,
                         ::testing::Values(AddressCase{"plain", QStringLiteral("192.168.1.20"), true},
                                           AddressCase{"zeros", QStringLiteral("0.0.0.0"), true},
                                           AddressCase{"top", QStringLiteral("255.255.255.255"), true},
                                           AddressCase{"too big", QStringLiteral("256.1.1.1"), false},
                                           AddressCase{"leading zero", QStringLiteral("192.168.01.2"), false},
                                           AddressCase{"three parts", QStringLiteral("10.0.1"), false},
                                           AddressCase{"five parts", QStringLiteral("10.0.0.1.5"), false},
                                           AddressCase{"sign", QStringLiteral("+10.0.0.1"), false},
                                           AddressCase{"space", QStringLiteral("10.0.0.1 "), false},
                                           AddressCase{"port", QStringLiteral("10.0.0.1:80"), false},
                                           AddressCase{"empty part", QStringLiteral("10..0.1"), false},
                                           AddressCase{"Arabic-Indic digits", QStringLiteral("\u0661.0.0.1"), false},
                                           AddressCase{"empty", QString(), false}),
                         testsupport::CaseName());

} // namespace
