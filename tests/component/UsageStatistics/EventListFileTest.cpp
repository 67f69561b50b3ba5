// The event list file under load: a list left far over its limit by an
// earlier run or another program is read once, not once per record, and is
// trimmed to the newest records as it is read; records keep arriving in the
// file while the list is written in the background.

#include "component/UsageStatistics/StatisticsFixture.h"
#include "support/CaseName.h"

#include "UsageStatistics/FRLogSupport.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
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
    ReadCounter counter(logsFolder(), QStringLiteral("events.plist"));
    ASSERT_TRUE(counter.isValid());
    FRLog log;
    for (int i = 0; i < 30; ++i)
        log.logEventEventData(QStringLiteral("E%1").arg(i));
    log.waitForEventListWrites();
    // Only one read of the list, however many records were stored.
    EXPECT_EQ(counter.reads(), 1);

    // The list in the file is trimmed to the newest 500, the new records last.
    const QVariantList records = plistArray(eventsFile());
    ASSERT_EQ(records.size(), 500);
    EXPECT_EQ(eventIds(records).first(), QStringLiteral("SEED59530"));
    EXPECT_EQ(eventIds(records).last(), QStringLiteral("E29"));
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

// --- The first read: off the storing thread and bounded -----------------------

TEST_F(EventListFileTest, ALargeListKeepsItsNewestRecordsExactlyAsAWholeReadGivesThem)
{
    seedEvents(20000);
    ASSERT_GT(QFileInfo(eventsFile()).size(), FRLogSupport::WholeReadLimitBytes);
    const QVariantList whole = plistArray(eventsFile());
    FRLog log;
    for (int i = 0; i < 3; ++i)
        log.logEventEventData(QStringLiteral("E%1").arg(i));
    log.save();

    const QVariantList records = plistArray(eventsFile());
    ASSERT_EQ(records.size(), 500);
    EXPECT_EQ(records.mid(0, 497), whole.mid(whole.size() - 497));
    EXPECT_EQ(eventIds(records).mid(497),
              QStringList({QStringLiteral("E0"), QStringLiteral("E1"), QStringLiteral("E2")}));
}

TEST_F(EventListFileTest, RecordsStoredBeforeTheListIsReadFollowItsRecordsInOrder)
{
    seedEvents(120);
    // A list that arrives only when the test sends it: the log's first read
    // waits for it, and storing must not.
    ASSERT_TRUE(QFile::remove(eventsFile()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(eventsFile()).constData(), 0600), 0);
    QVariantList seeds;
    for (int i = 0; i < 120; ++i)
        seeds.append(QVariantMap{{QStringLiteral("event_id"), QStringLiteral("SEED%1").arg(i)},
                                 {QStringLiteral("timestamp"), qint64(i)}});
    const QByteArray listBytes = platform::PropertyList::toData(seeds);

    // Sends the list once the records are stored, or after a while if
    // storing waits for it (which the test then reports).
    std::mutex mutex;
    std::condition_variable stored;
    bool storingReturned = false;
    bool hadToUnblock = false;
    std::thread sender([&] {
        {
            std::unique_lock lock(mutex);
            hadToUnblock = !stored.wait_for(lock, std::chrono::seconds(20), [&] { return storingReturned; });
        }
        const int fd = ::open(QFile::encodeName(eventsFile()).constData(), O_WRONLY);
        if (fd < 0)
            return;
        for (qsizetype done = 0; done < listBytes.size();) {
            const ssize_t n = ::write(fd, listBytes.constData() + done, size_t(listBytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
    });

    {
        FRLog log;
        for (int i = 0; i < 5; ++i)
            log.logEventEventData(QStringLiteral("E%1").arg(i));
        {
            const std::lock_guard lock(mutex);
            storingReturned = true;
        }
        stored.notify_one();
        log.save();
    }
    sender.join();
    EXPECT_FALSE(hadToUnblock) << "storing a record waited for the list to be read";

    const QStringList ids = eventIds(plistArray(eventsFile()));
    ASSERT_EQ(ids.size(), 125);
    EXPECT_EQ(ids.first(), QStringLiteral("SEED0"));
    EXPECT_EQ(ids.mid(119), QStringList({QStringLiteral("SEED119"), QStringLiteral("E0"), QStringLiteral("E1"),
                                         QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")}));
}

namespace {

// A large list file's text: the records between a head and a tail, with
// what a case puts around or inside them.
struct LargeListCase
{
    const char *name;
    QByteArray head;   // up to and including the list's opening
    QByteArray record; // one record, "%1" its number
    QByteArray tail;   // after the records
    bool keepsNewest;  // the newest three are read, or nothing is
};

void PrintTo(const LargeListCase &c, std::ostream *os)
{
    *os << c.name;
}

class LargeListFileTest : public ::testing::TestWithParam<LargeListCase>
{
protected:
    testsupport::TempDir dir;
};

const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n<array>\n";
const QByteArray kXmlTail = "</array>\n</plist>\n";
const QByteArray kRecord = "\t<dict>\n\t\t<key>event_id</key>\n\t\t<string>R%1</string>\n\t</dict>\n";

} // namespace

TEST_P(LargeListFileTest, KeepsTheNewestRecordsOrReadsAsEmpty)
{
    const LargeListCase &c = GetParam();
    QByteArray text = c.head;
    int count = 0;
    while (text.size() <= FRLogSupport::WholeReadLimitBytes + 1024)
        text += QString::fromLatin1(c.record).arg(count++).toUtf8();
    text += c.tail;
    const QString path = dir.writeFile(QStringLiteral("events.plist"), text);

    const FRLogSupport::NewestRecords read = FRLogSupport::readNewestRecords(path, 3);
    QStringList ids;
    for (const QVariant &record : read.records)
        ids << record.toMap().value(QStringLiteral("event_id")).toString();
    QStringList expected;
    if (c.keepsNewest)
        for (int i = count - 3; i < count; ++i)
            expected << QStringLiteral("R%1").arg(i);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(read.trimmed, c.keepsNewest);
}

INSTANTIATE_TEST_SUITE_P(
    UsageStatistics, LargeListFileTest,
    ::testing::Values(LargeListCase{"PlainList", kXmlHead, kRecord, kXmlTail, true},
                      // Markup-like text in comments and CDATA, nested lists and empty
                      // values inside records: only the list's own items count.
                      LargeListCase{"CommentsCdataAndNesting", kXmlHead + "<!-- <dict> not a record </dict> -->\n",
                                    "\t<dict><key>event_id</key><string>R%1</string><key>data</key>"
                                    "<array><dict/><array/><string><![CDATA[</dict></array>]]></string></array>"
                                    "<key>x</key><string/></dict>\n<!-- </array> -->\n",
                                    kXmlTail, true},
                      LargeListCase{"CutShort", kXmlHead, kRecord, "\t<dict>\n\t\t<key>event_", false},
                      LargeListCase{
                          "RootIsADictionary",
                          "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>all</key>\n<array>\n",
                          kRecord, "</array>\n</dict>\n</plist>\n", false},
                      LargeListCase{"NotAPropertyList", "bplist00", "\x01\x02<%1>", "", false}),
    testsupport::CaseName());
