// The event list file under load: a list left far over its limit by an
// earlier run or another program is read once, not once per record, and is
// trimmed to the newest records as it is read; records keep arriving in the
// file while the list is written in the background.

#include "component/UsageStatistics/StatisticsFixture.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace statstest;

namespace {

// Counts the times a file of a folder was opened for reading and closed
// again, as the kernel saw it.
class ReadCounter
{
public:
    ReadCounter(const QString &folder, const QString &name) : m_name(name.toUtf8())
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE);
    }
    ~ReadCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadCounter(const ReadCounter &) = delete;
    ReadCounter &operator=(const ReadCounter &) = delete;

    bool isValid() const { return m_fd >= 0; }

    // Collects what the kernel reported so far. Called after each action:
    // the kernel merges an event into an identical one not read yet.
    int reads()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && m_name == QByteArray(event->name))
                    ++m_reads;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_reads;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_reads = 0;
};

class EventListFileTest : public StatisticsTest
{
protected:
    static QString eventsFile() { return logsFile(QStringLiteral("events.plist")); }

    static void seedEvents(int count)
    {
        QVariantList list;
        list.reserve(count);
        for (int i = 0; i < count; ++i)
            list.append(QVariantMap{{QStringLiteral("event_id"), QStringLiteral("SEED%1").arg(i)},
                                    {QStringLiteral("timestamp"), qint64(i)}});
        QDir().mkpath(logsFolder());
        ASSERT_TRUE(platform::PropertyList::writeFile(list, eventsFile()));
    }

    static QStringList eventIds(const QVariantList &records)
    {
        QStringList ids;
        for (const QVariant &record : records)
            ids << record.toMap().value(QStringLiteral("event_id")).toString();
        return ids;
    }
};

} // namespace

TEST_F(EventListFileTest, AHugeListIsReadOnceAndTrimmedToTheNewest)
{
    seedEvents(60000);
    FRLog log;
    ReadCounter counter(logsFolder(), QStringLiteral("events.plist"));
    ASSERT_TRUE(counter.isValid());
    int reads = 0;
    for (int i = 0; i < 30; ++i) {
        log.logEventEventData(QStringLiteral("E%1").arg(i));
        reads = counter.reads();
    }
    // Reading happens as a record is stored; only the first one read the list.
    EXPECT_EQ(reads, 1);

    // The list in the file is trimmed to the newest 500 once the background
    // write has run.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return eventIds(plistArray(eventsFile())).value(499) == QStringLiteral("E29"); }));
    const QVariantList records = plistArray(eventsFile());
    ASSERT_EQ(records.size(), 500);
    EXPECT_EQ(eventIds(records).first(), QStringLiteral("SEED59530"));
}

TEST_F(EventListFileTest, AListOverTheLimitIsTrimmedAsItIsRead)
{
    seedEvents(600);
    consent(true);
    FRLog log;
    server.queue(200, R"({"code":1})"); // the service keeps nothing: the list stays
    QSignalSpy answered(&log, &FRLog::eventUploadAnswered);
    log.sendAppEvents();
    ASSERT_TRUE(testsupport::waitFor([&] { return answered.count() > 0; }));

    ASSERT_EQ(server.received().size(), 1);
    const QJsonDocument posted = QJsonDocument::fromJson(gunzip(server.received().first().body));
    const QVariantList sent = posted.array().toVariantList();
    ASSERT_EQ(sent.size(), 500);
    EXPECT_EQ(eventIds(sent).first(), QStringLiteral("SEED100"));
    EXPECT_EQ(eventIds(sent).last(), QStringLiteral("SEED599"));
    EXPECT_TRUE(testsupport::waitFor([&] { return plistArray(eventsFile()).size() == 500; }));
}

TEST_F(EventListFileTest, SaveLeavesEveryRecordInTheFile)
{
    FRLog log;
    for (int i = 0; i < 50; ++i)
        log.logEventEventData(QStringLiteral("E%1").arg(i));
    log.save();
    const QStringList ids = eventIds(plistArray(eventsFile()));
    ASSERT_EQ(ids.size(), 50);
    EXPECT_EQ(ids.last(), QStringLiteral("E49"));
}
