// A run whose sync records are all damaged cannot tell a deletion from a new
// photo: it keeps the photos of both sides, as a first sync does, so a photo
// deleted on the phone comes back from the library. The run says so, naming
// the record it could not read. (A run that reads an earlier record back
// says nothing: see the record reader's tests.)

#include "SyncNotSyncedTestSupport.h"
#include "SyncPushSupport.h"

#include "sync/ZVSyncRecordError.h"
#include "zorviacore/ZVImageFile.h"

namespace {

using syncharness::SyncHarness;

const QString Kept = QStringLiteral("DCIM/Camera/kept.jpg");
const QString Deleted = QStringLiteral("DCIM/Camera/deleted.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 59) % 360, 150, 180), 8 * (4 + n), 8 * (4 + n));
}

class SyncRecordUnreadableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        syncharness::startWithNothingSynced();
        h.putOnPhone(Kept, photo(1));
        h.putOnPhone(Deleted, photo(2));
        const syncharness::RunOutcome first = h.runTwoWay();
        ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
        ASSERT_EQ(SyncHarness::recordFiles().size(), 1);
        h.removeFromPhone(Deleted);
    }

    static QString trackFile(const QString &name)
    {
        return QDir::cleanPath(ZVSynchManager::trackDirPathWithItem(SyncHarness::item()) + QLatin1Char('/') + name);
    }
    // Leaves the first half of the record, garbage after it, as a failing
    // disk or a write cut short does.
    static void damage(const QString &path)
    {
        QFile record(path);
        ASSERT_TRUE(record.open(QIODevice::ReadWrite));
        const qint64 size = record.size();
        ASSERT_GT(size, 16);
        ASSERT_TRUE(record.resize(size / 2));
        record.seek(size / 2);
        ASSERT_EQ(record.write(QByteArray(16, '\xA5')), 16);
    }
    static platform::Error recordError(const syncharness::RunOutcome &run)
    {
        for (const platform::Error &error : run.session->sufProcessErrors())
            if (error.code() == ZVSyncErrorCodeRecordUnreadable.toLongLong())
                return error;
        return {};
    }

    SyncHarness h;
};

TEST_F(SyncRecordUnreadableTest, TheRunKeepsBothSidesAndSaysTheRecordCouldNotBeRead)
{
    const QString record = trackFile(SyncHarness::recordFiles().constFirst());
    damage(record);

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(run.session);
    const platform::Error told = recordError(run);
    ASSERT_FALSE(told.isNull()) << testing::PrintToString(run.errorCodes());
    EXPECT_EQ(told.userInfo().value(platform::Error::FilePathKey).toString().toStdString(), record.toStdString());
    EXPECT_TRUE(told.localizedDescription().contains(record)) << told.localizedDescription().toStdString();
    EXPECT_TRUE(told.localizedDescription().contains(QStringLiteral("kept the photos of both sides")));
    EXPECT_EQ(run.errorCodes(), QList<qint64>{ZVSyncErrorCodeRecordUnreadable.toLongLong()}) << "nothing else failed";
    // Nothing lost: the photo came back from the library.
    EXPECT_EQ(h.onPhone(Deleted), photo(2));
    EXPECT_EQ(h.onPhone(Kept), photo(1));
    EXPECT_EQ(SyncHarness::inLibrary(Deleted), photo(2));

    // Its own record reads back: the next run says nothing more.
    const syncharness::RunOutcome next = h.runTwoWay();
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
}

// A push over records none of which reads back stores no record of its own,
// which would hide them: the full run it asks for (sync starts by itself)
// still says why the photo came back.
TEST_F(SyncRecordUnreadableTest, APushLeavesTheDamagedRecordsForTheFullRunToTell)
{
    ZVSynchManager::sharedManager()->updateStartTypeWithItemTypeCompletion(SyncHarness::item(), 1, nullptr);
    ZVSynchManager::waitingStartDelayMilliseconds() = 10;
    damage(trackFile(SyncHarness::recordFiles().constFirst()));
    syncharness::PhoneNoticePusher ends;
    const ZVFilePtr gone =
        std::make_shared<ZVImageFile>(ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + Deleted);
    TDMasterWindowController::startRealTimePhotoSync(ZVFileListMap{{ZVDeviceClientFileChangedTypeDel, {gone}}});
    const auto fullRunEnd = [&]() -> std::optional<QVariantMap> {
        for (const QVariantMap &end : ends.completions()) {
            const ZVSyncItemPtr item = end.value(ZVSyncSyncItemUserInfoKey).value<ZVSyncItemPtr>();
            if (item && item->kind() == ZVSyncItem::Kind::Equal)
                return end;
        }
        return std::nullopt;
    };
    const bool ended = testsupport::waitFor(
        [&] { return fullRunEnd() && !ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()); }, 60000);
    ZVSynchManager::waitingStartDelayMilliseconds() = 10000;
    ASSERT_TRUE(ended);
    QList<qint64> codes;
    for (const platform::Error &error :
         fullRunEnd()->value(ZVSyncSufPrecessErrorUserInfoKey).value<QList<platform::Error>>())
        codes.append(error.code());
    EXPECT_TRUE(codes.contains(ZVSyncErrorCodeRecordUnreadable.toLongLong())) << testing::PrintToString(codes);
    EXPECT_EQ(h.onPhone(Deleted), photo(2)) << "both sides kept";
    EXPECT_EQ(SyncHarness::inLibrary(Deleted), photo(2));
}

} // namespace
