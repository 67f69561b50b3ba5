// A simulated phone can be told to refuse its device information with an
// error code of the framework (a phone that is not authorized, too old, with
// an app that cannot be installed …), so the application's error page of
// every code can be reached by opening a phone; once the fault is cleared
// the next request answers.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

struct InfoAnswer
{
    bool arrived = false;
    QVariantMap info;
    Error error;
};

InfoAnswer askDeviceInformation(ZVDeviceClient &client)
{
    auto answer = std::make_shared<InfoAnswer>();
    client.updateDeviceInfoWithCallback([answer](const QVariantMap &info, const Error &error) {
        answer->info = info;
        answer->error = error;
        answer->arrived = true;
    });
    EXPECT_TRUE(waitFor([&] { return answer->arrived; }, 10000));
    return *answer;
}

int runTool(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(testsupport::binaryDir() + QStringLiteral("/zorvia-phone"));
    process.setArguments(arguments);
    process.start();
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitCode();
}

struct FaultCase
{
    friend void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    qint64 code;
};

class DeviceInfoFaultTest : public ::testing::TestWithParam<FaultCase>
{
};

} // namespace

TEST_P(DeviceInfoFaultTest, FailsTheDeviceInformationWithItsCodeUntilCleared)
{
    TestPhone phone;
    phone.setFault(ZVPhoneFolder::DeviceInfoFault, GetParam().code);
    const InfoAnswer failed = askDeviceInformation(phone.client());
    EXPECT_EQ(failed.error.domain(), ZVDeviceError::Domain);
    EXPECT_EQ(failed.error.code(), GetParam().code);
    EXPECT_TRUE(failed.info.isEmpty());

    phone.folder().clearFaults();
    const InfoAnswer answered = askDeviceInformation(phone.client());
    EXPECT_FALSE(answered.error) << answered.error.description().toStdString();
    EXPECT_EQ(answered.info.value(QStringLiteral("serialNumber")).toString(), phone.serialNumber());
}

INSTANTIATE_TEST_SUITE_P(Codes, DeviceInfoFaultTest,
                         ::testing::Values(FaultCase{"unauthorized", 3}, FaultCase{"not supported", 5},
                                           FaultCase{"app too old", 40}, FaultCase{"negative", -7},
                                           FaultCase{"unknown", 999}),
                         testsupport::CaseName());

TEST(DeviceInfoFaultOtherRequestsTest, OnlyTheDeviceInformationFailsAndALostLinkStillWins)
{
    TestPhone phone;
    phone.setFault(ZVPhoneFolder::DeviceInfoFault, 3);
    // The disk figures and listings of the same phone still answer.
    bool answered = false;
    Error diskError;
    phone.client().updateDiskspaceInfo([&](const QVariantMap &, const Error &error) {
        diskError = error;
        answered = true;
    });
    ASSERT_TRUE(waitFor([&] { return answered; }, 10000));
    EXPECT_FALSE(diskError);

    // A phone that no longer answers fails as every request does.
    phone.setFault(QStringLiteral("heartbeatLost"), true);
    EXPECT_EQ(askDeviceInformation(phone.client()).error.code(), ZVDeviceError::SendFailure);
}

TEST(DeviceInfoFaultToolTest, SetsTheFaultByCodeAndClearEndsIt)
{
    testsupport::TempDir phones;
    ASSERT_EQ(runTool({QStringLiteral("--dir"), phones.path(), QStringLiteral("create"), QStringLiteral("p")}), 0);
    const ZVPhoneFolder folder(phones.filePath(QStringLiteral("p")));
    ASSERT_EQ(runTool({QStringLiteral("--dir"), phones.path(), QStringLiteral("fault"), QStringLiteral("p"),
                       QStringLiteral("deviceinfo"), QStringLiteral("41")}),
              0);
    EXPECT_EQ(folder.faults().value(ZVPhoneFolder::DeviceInfoFault).toLongLong(), 41);

    // A code that is not a number, or none, is refused and changes nothing.
    EXPECT_EQ(runTool({QStringLiteral("--dir"), phones.path(), QStringLiteral("fault"), QStringLiteral("p"),
                       QStringLiteral("deviceinfo"), QStringLiteral("three")}),
              2);
    EXPECT_EQ(runTool({QStringLiteral("--dir"), phones.path(), QStringLiteral("fault"), QStringLiteral("p"),
                       QStringLiteral("deviceinfo")}),
              2);
    EXPECT_EQ(folder.faults().value(ZVPhoneFolder::DeviceInfoFault).toLongLong(), 41);

    ASSERT_EQ(runTool({QStringLiteral("--dir"), phones.path(), QStringLiteral("fault"), QStringLiteral("p"),
                       QStringLiteral("clear")}),
              0);
    EXPECT_FALSE(folder.faults().contains(ZVPhoneFolder::DeviceInfoFault));
}
