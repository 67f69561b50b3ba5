// An upload counts a file as copied only once it is on the phone's disk: the
// files are flushed a batch at a time, and whether the upload ends whole,
// is stopped midway or fails, no file is reported done (post-upload success,
// the finish's count) before its flush has answered, and a file whose flush
// failed is reported failed.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVTransfer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <gtest/gtest.h>

using platform::Error;
using testsupport::TempDir;
using testsupport::waitFor;

namespace {

// A phone that notes every file flushed to its disk, by its phone path: a
// file's own flush covers it, a flush of the storage every file committed
// before it. Once one given file is committed, flushes fail.
class FlushWatchingPhone : public ZVSimulatedPhone
{
public:
    using ZVSimulatedPhone::ZVSimulatedPhone;

    std::unique_ptr<ZVByteSink> openForWriting(const QString &path, bool replace, const QDateTime &modified,
                                               Error *error) override
    {
        std::unique_ptr<ZVByteSink> sink = ZVSimulatedPhone::openForWriting(path, replace, modified, error);
        if (!sink)
            return sink;
        return std::make_unique<WatchedSink>(std::move(sink), *this, path);
    }

    bool wasFlushed(const QString &path) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_flushed.contains(path);
    }
    qsizetype flushedCount() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_flushed.size();
    }

    QString failingFlush; // flushes fail once this phone path is committed

private:
    class WatchedSink : public ZVByteSink
    {
    public:
        WatchedSink(std::unique_ptr<ZVByteSink> sink, FlushWatchingPhone &phone, QString path)
            : m_sink(std::move(sink)), m_phone(phone), m_path(std::move(path))
        {}
        bool write(const char *data, qint64 size, Error *error) override { return m_sink->write(data, size, error); }
        int nativeDescriptor() const override { return m_sink->nativeDescriptor(); }
        void didWriteNatively(qint64 size) override { m_sink->didWriteNatively(size); }
        qint64 storageFullCode() const override { return m_sink->storageFullCode(); }
        bool commit(Error *error) override
        {
            if (!m_sink->commit(error))
                return false;
            const QMutexLocker lock(&m_phone.m_mutex);
            m_phone.m_committed.insert(m_path);
            return true;
        }
        bool needsFlush() const override { return m_sink->needsFlush(); }
        void startWriteBack() override { m_sink->startWriteBack(); }
        bool flushToDisk(Error *error) override
        {
            if (failing(error) || !m_sink->flushToDisk(error))
                return false;
            const QMutexLocker lock(&m_phone.m_mutex);
            m_phone.m_flushed.insert(m_path);
            return true;
        }
        bool flushStorageToDisk(Error *error) override
        {
            if (failing(error))
                return false;
            // What was committed before the flush began is covered by it.
            QSet<QString> covered;
            {
                const QMutexLocker lock(&m_phone.m_mutex);
                covered = m_phone.m_committed;
            }
            if (!m_sink->flushStorageToDisk(error))
                return false;
            const QMutexLocker lock(&m_phone.m_mutex);
            m_phone.m_flushed.unite(covered);
            return true;
        }

    private:
        bool failing(Error *error) const
        {
            const QMutexLocker lock(&m_phone.m_mutex);
            if (m_phone.failingFlush.isEmpty() || !m_phone.m_committed.contains(m_phone.failingFlush))
                return false;
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, m_path);
            return true;
        }

        std::unique_ptr<ZVByteSink> m_sink;
        FlushWatchingPhone &m_phone;
        QString m_path;
    };

    mutable QMutex m_mutex;
    QSet<QString> m_committed;
    QSet<QString> m_flushed;
};

enum class Ending { Whole, StoppedMidway, OneFlushFails };

struct FlushCase
{
    const char *name;
    Ending ending;
};

class TransferFlushTest : public ::testing::TestWithParam<FlushCase>
{
};

TEST_P(TransferFlushTest, NoFileIsReportedCopiedBeforeItIsOnThePhonesDisk)
{
    const FlushCase &c = GetParam();
    TempDir phones;
    TempDir host;
    const QString folder = testsupport::SimulatedPhone::createFolder(phones.path(), QStringLiteral("phone"), {});
    const auto phone = std::make_shared<FlushWatchingPhone>(folder);
    // More files than one batch holds.
    const int files = int(ZVTransfer::FlushBatchFiles) + 6;
    for (int i = 0; i < files; ++i)
        host.writeFile(QStringLiteral("album/%1.jpg").arg(i, 3, 10, QLatin1Char('0')), QByteArray(4096 + i, 'p'));
    const QString target = ZVPhoneFolder::InternalStoragePath + QStringLiteral("/DCIM/Flushed");
    if (c.ending == Ending::OneFlushFails)
        phone->failingFlush = target + QStringLiteral("/album/010.jpg");

    const auto operation = std::make_shared<ZVOperation>();
    QStringList reportedDone;
    QStringList reportedFailed;
    QStringList doneBeforeFlush;
    int progressed = 0;
    Error finished;
    quint64 count = 0;
    bool ended = false;
    ZVTransfer::UploadRequest request;
    request.hostPaths = {host.filePath(QStringLiteral("album"))};
    request.targetFolder = target;
    request.progress = [&](const QUrl &, quint64 fileDone, quint64 fileSize, quint64) {
        // Stopped while the file after the first batch is on its way.
        if (fileDone == fileSize && ++progressed == int(ZVTransfer::FlushBatchFiles) + 2 &&
            c.ending == Ending::StoppedMidway)
            operation->cancel();
        return true;
    };
    request.post = [&](const QString &, bool success) {
        const QString written = ZVTransfer::uploadedDevicePath();
        (success ? reportedDone : reportedFailed).append(written);
        if (success && !phone->wasFlushed(written))
            doneBeforeFlush.append(written);
    };
    request.finish = [&](const Error &error, quint64 copied, bool) {
        finished = error;
        count = copied;
        ended = true;
    };
    ZVTransfer::runUpload(phone, operation, request);
    ASSERT_TRUE(waitFor([&] { return ended; }, 20000));

    EXPECT_EQ(doneBeforeFlush, QStringList());
    EXPECT_EQ(count, quint64(reportedDone.size()));
    switch (c.ending) {
    case Ending::Whole:
        EXPECT_FALSE(finished) << finished.description().toStdString();
        EXPECT_EQ(reportedDone.size(), files);
        EXPECT_EQ(phone->flushedCount(), files);
        break;
    case Ending::StoppedMidway:
        EXPECT_FALSE(finished) << finished.description().toStdString();
        // The files whose copy had ended are flushed and told; the rest never began.
        EXPECT_GE(reportedDone.size(), int(ZVTransfer::FlushBatchFiles));
        EXPECT_LT(reportedDone.size(), files);
        EXPECT_EQ(phone->flushedCount(), reportedDone.size());
        break;
    case Ending::OneFlushFails:
        EXPECT_TRUE(finished);
        EXPECT_EQ(finished.code(), ZVDeviceError::IOFailure);
        EXPECT_TRUE(reportedFailed.contains(phone->failingFlush)) << testing::PrintToString(reportedFailed);
        for (const QString &failed : std::as_const(reportedFailed))
            EXPECT_FALSE(reportedDone.contains(failed)) << failed.toStdString();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, TransferFlushTest,
                         ::testing::Values(FlushCase{"Whole", Ending::Whole},
                                           FlushCase{"StoppedMidway", Ending::StoppedMidway},
                                           FlushCase{"OneFlushFails", Ending::OneFlushFails}),
                         testsupport::CaseName());

} // namespace
