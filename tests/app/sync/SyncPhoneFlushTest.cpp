// A run's record says which photos the phone holds, and the next run takes
// a recorded photo that is gone from the phone for one the user deleted. So
// what a run wrote to the phone (its photos, each only started on its way to
// the phone's disk, and its moves into the phone's trash) is flushed to that
// disk before the record is written: once the run has ended nothing of it
// waits, and the record lists the photos sent.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "zorviacore/ZVPhoneWrites.h"

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
const QString Sent = QStringLiteral("DCIM/Camera/sent.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 61) % 360, 200, 170), 40 + 8 * n, 30);
}

enum class Change { NewPhoto, EditedPhoto, DeletedPhoto };

struct FlushCase
{
    const char *name;
    Change change; // made in the library, so the run writes to the phone
};

void PrintTo(const FlushCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncPhoneFlushTest : public ::testing::TestWithParam<FlushCase>
{
};

TEST_P(SyncPhoneFlushTest, WhatARunWroteToThePhoneIsOnItsDiskWhenTheRecordSaysSo)
{
    const FlushCase &c = GetParam();
    SyncHarness h;
    h.putOnPhone(Keep, photo(1));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    ASSERT_FALSE(ZVPhoneWrites::hasUnflushed()) << "a run that wrote nothing to the phone leaves nothing waiting";

    QString changed = Keep;
    QByteArray expected;
    switch (c.change) {
    case Change::NewPhoto:
        changed = Sent;
        expected = photo(2);
        SyncHarness::putInLibrary(Sent, expected);
        break;
    case Change::EditedPhoto:
        expected = photo(3);
        SyncHarness::putInLibrary(Keep, expected);
        break;
    case Change::DeletedPhoto:
        SyncHarness::deleteInLibrary(Keep);
        break;
    }
    bool waitingAtEnd = true;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, ZVSyncSyncCompleteNotification, nullptr,
        [&](const platform::Notification &) { waitingAtEnd = ZVPhoneWrites::hasUnflushed(); });
    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
    EXPECT_EQ(h.onPhone(changed), expected);
    EXPECT_FALSE(waitingAtEnd) << "the phone's disk has what the run wrote there";
    const ZVSyncSessionPtr record = SyncHarness::newestRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(SyncHarness::recordedPaths(record->filesDict2AfterSync()).contains(changed.toLower()),
              !expected.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Writes, SyncPhoneFlushTest,
                         ::testing::Values(FlushCase{"ANewPhotoSentToThePhone", Change::NewPhoto},
                                           FlushCase{"AnEditReplacingThePhonesPhoto", Change::EditedPhoto},
                                           FlushCase{"ADeletionIntoThePhonesTrash", Change::DeletedPhoto}),
                         testsupport::CaseName());

} // namespace
