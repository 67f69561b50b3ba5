// A run's record says which photos the phone holds, and the next run takes
// a recorded photo that is gone from the phone for one the user deleted. So
// the photos a run sent to the phone (each only started on its way to the
// phone's disk) are flushed to that disk before the record is written; a
// phone that cannot flush them gets no record saying it holds them, and the
// next run finds them there and records them then.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "zorviacore/ZVDeviceError.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
const QString Sent = QStringLiteral("DCIM/Camera/sent.jpg");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 61) % 360, 200, 170), 40 + 8 * n, 30);
}

// The harness phone, watched at the moment the sync asks it to flush: what
// was waiting for the disk, and which records stood by then.
class FlushWatchingPhone : public ZVSimulatedPhone
{
public:
    using ZVSimulatedPhone::ZVSimulatedPhone;
    bool flushWrittenFiles(platform::Error *error) override
    {
        {
            const QMutexLocker lock(&m_mutex);
            ++m_flushes;
            m_waitingAtFlush = hasUnflushedWrites();
            // Read here, decoded later on the test's thread.
            QStringList records = QDir(m_trackDir).entryList({QStringLiteral("*.db")});
            std::sort(records.begin(), records.end(), [](const QString &a, const QString &b) {
                return a.section(QLatin1Char('.'), 0, 0).toLongLong() < b.section(QLatin1Char('.'), 0, 0).toLongLong();
            });
            m_newestAtFlush = records.isEmpty() ? QByteArray()
                                                : testsupport::readFile(m_trackDir + QLatin1Char('/') + records.last());
            if (m_failing) {
                *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, storageRoot());
                return false;
            }
        }
        return ZVSimulatedPhone::flushWrittenFiles(error);
    }
    // Where the records lie, named on the test's thread.
    void setTrackDir(const QString &folder)
    {
        const QMutexLocker lock(&m_mutex);
        m_trackDir = folder;
    }
    void setFailing(bool failing)
    {
        const QMutexLocker lock(&m_mutex);
        m_failing = failing;
    }
    int flushes() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_flushes;
    }
    bool waitingAtFlush() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_waitingAtFlush;
    }
    ZVSyncSessionPtr newestAtFlush() const
    {
        const QMutexLocker lock(&m_mutex);
        return ZVSyncSession::sessionWithArchivedData(m_newestAtFlush);
    }

private:
    mutable QMutex m_mutex;
    bool m_failing = false;
    int m_flushes = 0;
    bool m_waitingAtFlush = false;
    QString m_trackDir;
    QByteArray m_newestAtFlush;
};

// The harness's phone folder opened through the watching transport.
class WatchedPhone
{
public:
    explicit WatchedPhone(SyncHarness &h)
    {
        h.disconnectPhone();
        m_transport = std::make_shared<FlushWatchingPhone>(h.phonePath());
        m_device = ZVGenericDevicePtr(new ZVUSBDevice(1));
        m_device->setSerialNumber(QString::fromLatin1(SyncHarness::Serial));
        m_device->setTransport(m_transport);
        m_client = std::make_unique<ZVDeviceClient>(m_device);
        bool read = false;
        m_client->updateDeviceInfoWithCallback([&](const QVariantMap &, const platform::Error &) { read = true; });
        EXPECT_TRUE(testsupport::waitFor([&] { return read; }, 20000));
        ZVSyncPhoneDevice::sharedInstance()->setClient(m_client.get());
    }
    ~WatchedPhone()
    {
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
        m_client->cleanUpForQuit();
        ZVDeviceClient::waitForIdle(10000);
    }
    WatchedPhone(const WatchedPhone &) = delete;
    WatchedPhone &operator=(const WatchedPhone &) = delete;

    FlushWatchingPhone &phone() const { return *m_transport; }

private:
    std::shared_ptr<FlushWatchingPhone> m_transport;
    ZVGenericDevicePtr m_device;
    std::unique_ptr<ZVDeviceClient> m_client;
};

bool recordsOnPhone(const ZVSyncSessionPtr &record, const QString &relative)
{
    return record && SyncHarness::recordedPaths(record->filesDict2AfterSync()).contains(relative.toLower());
}

struct FlushCase
{
    const char *name;
    bool flushFails;
};

void PrintTo(const FlushCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncPhoneFlushTest : public ::testing::TestWithParam<FlushCase>
{
};

TEST_P(SyncPhoneFlushTest, ThePhotosSentToThePhoneAreOnItsDiskBeforeTheRecordSaysSo)
{
    const FlushCase &c = GetParam();
    SyncHarness h;
    h.putOnPhone(Keep, photo(1));
    WatchedPhone watched(h);
    watched.phone().setTrackDir(ZVSynchManager::trackDirPathWithItem(SyncHarness::item()));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    // Nothing was sent to the phone: nothing to wait for.
    EXPECT_EQ(watched.phone().flushes(), 0);
    const ZVSyncSessionPtr before = SyncHarness::newestRecord();
    ASSERT_TRUE(before);

    SyncHarness::putInLibrary(Sent, photo(2));
    watched.phone().setFailing(c.flushFails);
    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(h.onPhone(Sent), photo(2));
    ASSERT_GE(watched.phone().flushes(), 1) << "the sync asked the phone to flush what it sent";
    EXPECT_TRUE(watched.phone().waitingAtFlush());
    EXPECT_FALSE(recordsOnPhone(watched.phone().newestAtFlush(), Sent))
        << "no record said the phone held the photo before it was flushed";

    if (!c.flushFails) {
        EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
        EXPECT_TRUE(recordsOnPhone(SyncHarness::newestRecord(), Sent));
        EXPECT_FALSE(watched.phone().hasUnflushedWrites());
        return;
    }
    EXPECT_TRUE(run.errorCodes().contains(ZVSyncErrorCodeUpdateRecord.toLongLong()))
        << testing::PrintToString(run.errorCodes());
    EXPECT_FALSE(recordsOnPhone(SyncHarness::newestRecord(), Sent));

    // The disk answers again: the next run finds the photo on both sides,
    // moves nothing and records it.
    watched.phone().setFailing(false);
    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_TRUE(recordsOnPhone(SyncHarness::newestRecord(), Sent));
    EXPECT_EQ(h.onPhone(Sent), photo(2));
    EXPECT_EQ(SyncHarness::inLibrary(Sent), photo(2));
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Flushes, SyncPhoneFlushTest,
                         ::testing::Values(FlushCase{"TheFlushSucceeds", false}, FlushCase{"TheFlushFails", true}),
                         testsupport::CaseName());

} // namespace
