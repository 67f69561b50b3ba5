// The free-disk check before a run: what each side must take in, read
// against the computer's free space and a simulated phone's disk-space
// answer, the 10 MiB margin, the error that names the short side, the usage
// events and the notification of the estimate.

#include "SyncStepTestSupport.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncCheckFreeDiskCapacityProcess.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncStep.h"
#include "sync/ZVSyncStepGroup.h"
#include "sync/ZVSyncUnequalItem.h"

#include "UsageStatistics/FRLog.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

using testsupport::SimulatedPhone;
using testsupport::waitFor;

constexpr double MiB = 1048576.0;
const QString PhoneUUID = QStringLiteral("DISKPHONE");
const QString PathA = QStringLiteral("/ROOT__DIR/DCIM/a.jpg");

ZVSyncFilePtr photo(const QString &uniPath, qint64 size)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setChecksum(QStringLiteral("C%1").arg(size));
    file->setSize(size);
    file->setType(ZVSyncFile::TypePhoto);
    return file;
}

// A step as the plan makes it; a metadata step carries a record.
ZVSyncStepPtr step(qint64 type, const QString &effected, const QString &fetched)
{
    return syncsteptest::makeStep(type, effected, fetched,
                                  type == ZVSyncStepTypeUpdateMetaData ? std::make_shared<ZVSyncFileMetaData>()
                                                                       : nullptr);
}

ZVSyncStepGroupPtr group(const QString &uniPath, const QList<ZVSyncStepPtr> &steps)
{
    auto made = std::make_shared<ZVSyncStepGroup>();
    made->setUniPath(uniPath);
    made->steps() = steps;
    return made;
}

QString mac()
{
    return ZVSyncMacDevice::sharedInstance()->deviceUUID();
}

// ------------------------------------------------------------ needs

// Needs are counted from the groups alone: the computer library and a phone
// side known by its UUID; the photo is 3 MiB on the computer and 5 MiB on
// the phone.
struct NeedCase
{
    const char *name;
    QList<std::pair<qint64, bool>> steps; // type, toward the computer
    double need1;
    double need2;
    double total;
};

void PrintTo(const NeedCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncFreeDiskNeedTest : public ::testing::TestWithParam<NeedCase>
{
};

TEST_P(SyncFreeDiskNeedTest, EachSideNeedsWhatItReceivesAndTheTotalCountsEveryFileTouched)
{
    const NeedCase &c = GetParam();
    ZVSyncDevice phone(PhoneUUID);
    auto process = std::make_shared<ZVSyncCheckFreeDiskCapacityProcess>();
    process->setDevice1(ZVSyncMacDevice::sharedInstance());
    process->setDevice2(&phone);
    const QString k = ZVSyncFile::lowerUniPathForUniPath(PathA);
    process->setFilesDict1BeforeSync({{k, photo(PathA, qint64(3 * MiB))}});
    process->setFilesDict2BeforeSync({{k, photo(PathA, qint64(5 * MiB))}});
    QList<ZVSyncStepPtr> steps;
    for (const auto &[type, towardComputer] : c.steps)
        steps << (towardComputer ? step(type, mac(), PhoneUUID) : step(type, PhoneUUID, mac()));
    process->setStepGroupDict({{k, group(k, steps)}});

    process->updateTotalMinFreeDiskCapacity();
    EXPECT_EQ(process->resultMinFreeDiskCapacity1(), c.need1);
    EXPECT_EQ(process->resultMinFreeDiskCapacity2(), c.need2);
    EXPECT_EQ(process->resultExchangedFilesTotalSize(), c.total);
}

constexpr bool ToMac = true;
constexpr bool ToPhone = false;

INSTANTIATE_TEST_SUITE_P(
    Groups, SyncFreeDiskNeedTest,
    ::testing::Values(
        NeedCase{"AddToTheComputer", {{ZVSyncStepTypeAdd, ToMac}}, 5 * MiB, 0, 5 * MiB},
        NeedCase{"ReplaceOnThePhone", {{ZVSyncStepTypeReplace, ToPhone}}, 0, 3 * MiB, 3 * MiB},
        NeedCase{"DeleteOnThePhoneNeedsNothing", {{ZVSyncStepTypeDel, ToPhone}}, 0, 0, 5 * MiB},
        NeedCase{"OnlyMetadataCountsTowardTheTotalOnly", {{ZVSyncStepTypeUpdateMetaData, ToMac}}, 0, 0, 3 * MiB},
        NeedCase{"FileAndMetadataStepCountOnlyTheReceivingSide",
                 {{ZVSyncStepTypeAdd, ToMac}, {ZVSyncStepTypeUpdateMetaData, ToMac}},
                 5 * MiB,
                 0,
                 5 * MiB},
        NeedCase{"DeleteWithMetadataTowardTheOtherSideNeedsNothing",
                 {{ZVSyncStepTypeDel, ToPhone}, {ZVSyncStepTypeUpdateMetaData, ToMac}},
                 0,
                 0,
                 5 * MiB},
        // A conflict: each side takes the other's version, and the phone
        // also takes the copy of its own version that the conflict keeps.
        NeedCase{"AConflictGivesThePhoneTheComputersVersionAndACopyOfItsOwn",
                 {{ZVSyncStepTypeReplace, ToMac}, {ZVSyncStepTypeReplace, ToPhone}},
                 5 * MiB,
                 8 * MiB,
                 13 * MiB},
        NeedCase{
            "AConflictWithMetadataIsCountedAlike",
            {{ZVSyncStepTypeReplace, ToMac}, {ZVSyncStepTypeReplace, ToPhone}, {ZVSyncStepTypeUpdateMetaData, ToMac}},
            5 * MiB,
            8 * MiB,
            13 * MiB}),
    testsupport::CaseName());

TEST(SyncFreeDiskNeedRuleTest, AFileMissingFromItsListingCountsNothing)
{
    ZVSyncDevice phone(PhoneUUID);
    auto process = std::make_shared<ZVSyncCheckFreeDiskCapacityProcess>();
    process->setDevice1(ZVSyncMacDevice::sharedInstance());
    process->setDevice2(&phone);
    const QString k = ZVSyncFile::lowerUniPathForUniPath(PathA);
    process->setStepGroupDict({{k, group(k, {step(ZVSyncStepTypeAdd, mac(), PhoneUUID)})}});
    process->updateTotalMinFreeDiskCapacity();
    EXPECT_EQ(process->resultMinFreeDiskCapacity1(), 0);
    EXPECT_EQ(process->resultExchangedFilesTotalSize(), 0);
}

TEST(SyncFreeDiskNeedRuleTest, AOneWayRunCountsWhatItSendsAgainstTheReceivingSide)
{
    ZVSyncDevice phone(PhoneUUID);
    for (const bool fromComputer : {true, false}) {
        SCOPED_TRACE(fromComputer ? "pushed from the computer" : "pushed from the phone");
        auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &phone, 1);
        item->setMasterDevice(fromComputer ? static_cast<ZVSyncDevice *>(ZVSyncMacDevice::sharedInstance()) : &phone);
        ZVSyncFileList changed;
        // Kinds 2 to 6, 1 MiB to 5 MiB: added, deleted, modified, metadata
        // only, modified with metadata.
        for (qint64 kind = ZVSyncFile::ChangedAdded; kind <= ZVSyncFile::ChangedFileAndMetaDataModified; ++kind) {
            auto file = photo(QStringLiteral("/ROOT__DIR/%1.jpg").arg(kind), qint64((kind - 1) * MiB));
            file->setChangedType(kind);
            changed << file;
        }
        item->setChangedFiles(changed);
        auto process = std::make_shared<ZVSyncCheckFreeDiskCapacityProcess>();
        process->setDevice1(ZVSyncMacDevice::sharedInstance());
        process->setDevice2(&phone);
        process->setUnequalItem(item);
        process->updateTotalMinFreeDiskCapacity();
        // Added (1 MiB), modified (3 MiB), modified with metadata (5 MiB).
        const double received = 9 * MiB;
        EXPECT_EQ(process->resultMinFreeDiskCapacity1(), fromComputer ? 0 : received);
        EXPECT_EQ(process->resultMinFreeDiskCapacity2(), fromComputer ? received : 0);
        EXPECT_EQ(process->resultExchangedFilesTotalSize(), 15 * MiB);
    }
}

// ------------------------------------------------------------ whole check

// The whole check against the computer's free space (set through the test
// override) and a simulated phone bound to the phone device.
class SyncFreeDiskCheckTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(std::nullopt);
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
        platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    }

    // A phone whose disk-space answer reports the free MiB, bound as the
    // sync's phone.
    void connectPhone(qint64 freeMiB)
    {
        phone = std::make_unique<SimulatedPhone>(SimulatedPhone::Options{
            QStringLiteral("DISKSERIAL"), {{QStringLiteral("freeDiskSpace"), freeMiB * 1024}}, false});
        bool read = false;
        phone->client()->updateDeviceInfoWithCallback(
            [&](const QVariantMap &, const platform::Error &) { read = true; });
        ASSERT_TRUE(waitFor([&] { return read; }, 20000));
        ZVSyncPhoneDevice::sharedInstance()->setClient(phone->client());
        ASSERT_FALSE(ZVSyncPhoneDevice::sharedInstance()->deviceUUID().isEmpty());
    }

    QString phoneUUID() const { return ZVSyncPhoneDevice::sharedInstance()->deviceUUID(); }

    // A process of the two shared devices whose groups take in need1 bytes
    // on the computer (a photo of the phone at PathA) and need2 bytes on the
    // phone (a photo of the computer at PathB).
    std::shared_ptr<ZVSyncCheckFreeDiskCapacityProcess> processNeeding(double need1, double need2)
    {
        auto process = std::make_shared<ZVSyncCheckFreeDiskCapacityProcess>();
        process->setDevice1(ZVSyncMacDevice::sharedInstance());
        process->setDevice2(ZVSyncPhoneDevice::sharedInstance());
        const QString pathB = QStringLiteral("/ROOT__DIR/DCIM/b.jpg");
        const QString a = ZVSyncFile::lowerUniPathForUniPath(PathA);
        const QString b = ZVSyncFile::lowerUniPathForUniPath(pathB);
        process->setFilesDict1BeforeSync({{b, photo(pathB, qint64(need2))}});
        process->setFilesDict2BeforeSync({{a, photo(PathA, qint64(need1))}});
        ZVSyncStepGroupMap groups;
        if (need1 > 0)
            groups.insert(a, group(a, {step(ZVSyncStepTypeAdd, mac(), phoneUUID())}));
        if (need2 > 0)
            groups.insert(b, group(b, {step(ZVSyncStepTypeAdd, phoneUUID(), mac())}));
        process->setStepGroupDict(groups);
        return process;
    }

    // Runs the check to its end; answers whether it ended.
    bool run(const std::shared_ptr<ZVSyncCheckFreeDiskCapacityProcess> &process)
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, ZVSyncDidCheckFreeDiskCapacity, nullptr, [this](const platform::Notification &n) {
                notices << n.userInfo;
                noticesOnMain = noticesOnMain && platform::Dispatch::isMainThread();
            });
        if (eventsBefore < 0)
            eventsBefore = allDiskSpaceEventReasons().size();
        bool ended = false;
        process->execOperationWithEnd([&] { ended = true; });
        return waitFor([&] { return ended; }, 20000);
    }

    // The reasons of the disk-space usage events recorded since the first run
    // of this test.
    QList<int> diskSpaceEventReasons() const
    {
        return allDiskSpaceEventReasons().mid(std::max<qsizetype>(0, eventsBefore));
    }

    static QList<int> allDiskSpaceEventReasons()
    {
        QList<int> reasons;
        FRLog::sharedReporter()->waitForEventListWrites();
        const QVariantList records =
            platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
        for (const QVariant &record : records)
            if (record.toMap().value(QStringLiteral("event_id")) == QStringLiteral("A120004"))
                reasons << record.toMap()
                               .value(QStringLiteral("event_data"))
                               .toMap()
                               .value(QStringLiteral("reason"))
                               .toInt();
        return reasons;
    }

    std::unique_ptr<SimulatedPhone> phone;
    QObject observer;
    QList<QVariantMap> notices;
    bool noticesOnMain = true;
    qsizetype eventsBefore = -1;
};

TEST_F(SyncFreeDiskCheckTest, BothSidesWithRoomGoOnAndTheEstimateIsAnnouncedOnTheMainThread)
{
    connectPhone(1000);
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(500 * MiB);
    const auto process = processNeeding(20 * MiB, 30 * MiB);
    ASSERT_TRUE(run(process));
    EXPECT_FALSE(process->resultError());
    EXPECT_TRUE(process->resultIsFreeDiskCapacityEnough1());
    EXPECT_TRUE(process->resultIsFreeDiskCapacityEnough2());
    EXPECT_EQ(process->resultCurrentFreeDiskCapacity1(), 500 * MiB);
    EXPECT_EQ(process->resultCurrentFreeDiskCapacity2(), 1000 * MiB);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(noticesOnMain);
    // The needs and the total, not the free spaces.
    EXPECT_EQ(notices[0].value(QStringLiteral("resultMinFreeDiskCapacity1")).toDouble(), 20 * MiB);
    EXPECT_EQ(notices[0].value(QStringLiteral("resultMinFreeDiskCapacity2")).toDouble(), 30 * MiB);
    EXPECT_EQ(notices[0].value(QStringLiteral("resultExchangedFilesTotalSize")).toDouble(), 50 * MiB);
    EXPECT_TRUE(diskSpaceEventReasons().isEmpty());
}

// Free space against need plus margin, on one side at a time, the other side
// with plenty of room.
struct MarginCase
{
    const char *name;
    bool computerSide;
    double freeBytes;
    double need;
    qint64 code; // 0: enough
    QList<int> reasons;
};

void PrintTo(const MarginCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncFreeDiskMarginTest : public SyncFreeDiskCheckTest, public ::testing::WithParamInterface<MarginCase>
{
};

TEST_P(SyncFreeDiskMarginTest, ASideMustKeepMoreThanTenMiBBeyondItsNeed)
{
    const MarginCase &c = GetParam();
    // The phone's figure comes in whole MiB and is shifted into bytes.
    connectPhone(c.computerSide ? 100000 : qint64(c.freeBytes / MiB));
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(c.computerSide ? c.freeBytes : 100000 * MiB);
    const auto process = processNeeding(c.computerSide ? c.need : 0, c.computerSide ? 0 : c.need);
    ASSERT_TRUE(run(process));
    EXPECT_EQ(c.computerSide ? process->resultCurrentFreeDiskCapacity1() : process->resultCurrentFreeDiskCapacity2(),
              c.freeBytes);
    EXPECT_EQ(process->resultError().code(), c.code);
    if (c.code) {
        EXPECT_EQ(process->resultError().domain(), ZVSyncErrorDomain);
        EXPECT_TRUE(notices.isEmpty());
    } else {
        EXPECT_EQ(notices.size(), 1);
    }
    EXPECT_EQ(diskSpaceEventReasons(), c.reasons);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SyncFreeDiskMarginTest,
    ::testing::Values(
        MarginCase{"ComputerExactlyAtNeedPlusMarginIsShort", true, 50 * MiB + 10 * MiB, 50 * MiB, -1100, {3}},
        MarginCase{"ComputerOneByteMoreIsEnough", true, 50 * MiB + 10 * MiB + 1, 50 * MiB, 0, {}},
        MarginCase{"PhoneHundredMiBAgainstNinetyMiBNeedIsShort", false, 100 * MiB, 90 * MiB, -1200, {2}},
        MarginCase{"PhoneHundredMiBAgainstJustUnderNinetyMiBIsEnough", false, 100 * MiB, 90 * MiB - 1, 0, {}}),
    testsupport::CaseName());

TEST_F(SyncFreeDiskCheckTest, BothSidesShortFailWithBothCodeTwoEventsPhoneFirstAndNoNotice)
{
    connectPhone(15);
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(15 * MiB);
    const auto process = processNeeding(10 * MiB, 10 * MiB);
    ASSERT_TRUE(run(process));
    EXPECT_EQ(process->resultError().code(), -1210);
    EXPECT_FALSE(process->resultIsFreeDiskCapacityEnough1());
    EXPECT_FALSE(process->resultIsFreeDiskCapacityEnough2());
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(diskSpaceEventReasons(), (QList<int>{2, 3}));
}

TEST_F(SyncFreeDiskCheckTest, APhoneThatCannotAnswerFailsTheCheckWithoutEventOrNotice)
{
    connectPhone(1000);
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(500 * MiB);
    phone->folder().setTransport(ZVPhoneFolder::TransportNone);
    const auto process = processNeeding(1 * MiB, 1 * MiB);
    ASSERT_TRUE(run(process));
    EXPECT_EQ(process->resultError().code(), -1140);
    EXPECT_EQ(process->resultError().domain(), ZVSyncErrorDomain);
    EXPECT_EQ(process->resultMinFreeDiskCapacity1(), 0);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(diskSpaceEventReasons().isEmpty());
}

// A run reads both sides' free space while it plans; the check judges by
// those readings, waiting for one still on its way.
TEST_F(SyncFreeDiskCheckTest, FreeSpaceReadAheadIsWaitedForAndJudged)
{
    connectPhone(50);
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(500 * MiB);
    const auto process = processNeeding(1 * MiB, 45 * MiB);
    process->readFreeSpaceAhead();
    // The computer's reading is taken now: a later figure does not count.
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(1 * MiB);
    ASSERT_TRUE(run(process));
    EXPECT_EQ(process->resultCurrentFreeDiskCapacity1(), 500 * MiB);
    EXPECT_EQ(process->resultCurrentFreeDiskCapacity2(), 50 * MiB);
    EXPECT_EQ(process->resultError().code(), -1200);
    EXPECT_EQ(diskSpaceEventReasons(), (QList<int>{2}));
}

TEST_F(SyncFreeDiskCheckTest, APhoneThatCannotAnswerTheReadingAheadFailsTheCheck)
{
    connectPhone(1000);
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(500 * MiB);
    phone->folder().setTransport(ZVPhoneFolder::TransportNone);
    const auto process = processNeeding(1 * MiB, 1 * MiB);
    process->readFreeSpaceAhead();
    ASSERT_TRUE(run(process));
    EXPECT_EQ(process->resultError().code(), -1140);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(SyncFreeDiskCheckTest, NoBoundPhoneOrAnUnknownSideCannotBeReadAndFailsTheCheck)
{
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(500 * MiB);
    // The phone device without a phone.
    auto unbound = processNeeding(0, 0);
    ASSERT_TRUE(run(unbound));
    EXPECT_EQ(unbound->resultError().code(), -1140);

    // A side that is neither the computer library nor the phone.
    ZVSyncDevice stranger(QStringLiteral("STRANGER"));
    auto process = std::make_shared<ZVSyncCheckFreeDiskCapacityProcess>();
    process->setDevice1(&stranger);
    process->setDevice2(ZVSyncMacDevice::sharedInstance());
    ASSERT_TRUE(run(process));
    EXPECT_EQ(process->resultError().code(), -1140);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(diskSpaceEventReasons().isEmpty());
}

TEST_F(SyncFreeDiskCheckTest, WithoutTheOverrideTheComputersRealFreeSpaceIsRead)
{
    connectPhone(1000);
    const auto process = processNeeding(0, 0);
    ASSERT_TRUE(run(process));
    EXPECT_GT(process->resultCurrentFreeDiskCapacity1(), 0);
}

} // namespace
