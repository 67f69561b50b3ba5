#include "UsageStatistics/FRLogEvents.h"

#include "UsageStatistics/FRLog.h"
#include "UsageStatistics/SystemProfile.h"
#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QMutexLocker>

#include <utility>

#include <sys/stat.h>

using namespace FRLogSupport;

namespace {

// Enough of a file's identity to tell that someone replaced or changed it.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNSecs = 0;
    qint64 changedNSecs = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true,
            st.st_dev,
            st.st_ino,
            st.st_size,
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

} // namespace

// What the background writer shares with the log; outlives neither, but is
// never reached through the log.
struct FRLogEvents::EventListFile
{
    QMutex mutex; // guards the fields below
    QString path;
    QVariantList pending;  // the newest records handed to the writer
    bool dirty = false;    // pending is not on disk yet
    bool inFlight = false; // a write is queued or running
    FileStamp stamp;       // the file as our last read or write left it
};

FRLogEvents::FRLogEvents(FRLog &log, QMutex &logLock)
    : m_log(log), m_logLock(logLock), m_eventFile(std::make_shared<EventListFile>())
{}

FRLogEvents::~FRLogEvents()
{
    waitForEventListWrites();
}

void FRLogEvents::readVersions()
{
    m_romVersion = SystemProfile::osversion();
    if (m_romVersion.isNull())
        m_romVersion = QLatin1String("");
    m_hardwareVersion = SystemProfile::machinemodel().value_or(QLatin1String(""));
}

QVariantMap FRLogEvents::eventRecord(const QString &eventId, const QVariantMap &eventData) const
{
    QVariantMap record;
    const QString uid = m_log.appConfigUid();
    if (!uid.isEmpty())
        record.insert(QStringLiteral("uid"), uid);
    if (!eventId.isNull())
        record.insert(QStringLiteral("event_id"), eventId);
    record.insert(QStringLiteral("event_data"), eventData);
    record.insert(QStringLiteral("timestamp"), platform::Clock::currentMSecsSinceEpoch());
    record.insert(QStringLiteral("platform"), 4);
    record.insert(QStringLiteral("channel"), qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID")
                                                 ? QStringLiteral("00998")
                                                 : QStringLiteral("00000"));
    record.insert(QStringLiteral("device_id"), QVariantMap());
    record.insert(QStringLiteral("app_version"),
                  QStringLiteral("%1(%2)").arg(
                      platform::AppInfo::infoValue(QStringLiteral("CFBundleShortVersionString")).toString(),
                      platform::AppInfo::infoValue(QStringLiteral("CFBundleVersion")).toString()));
    if (!m_romVersion.isNull())
        record.insert(QStringLiteral("rom_version"), m_romVersion);
    if (!m_hardwareVersion.isNull())
        record.insert(QStringLiteral("hardware_version"), m_hardwareVersion);
    return record;
}

QVariantList &FRLogEvents::eventList()
{
    const QString path = m_log.eventsFilePath();
    if (m_eventList) {
        const QMutexLocker locker(&m_eventFile->mutex);
        // While a write of ours is pending, the records in memory are newer
        // than the file; otherwise a file someone else changed is read again.
        if (m_eventFile->dirty || m_eventFile->inFlight || stampOf(path) == m_eventFile->stamp)
            return *m_eventList;
    }
    adoptList(readNewestRecords(path, EventListLimit), path);
    return *m_eventList;
}

void FRLogEvents::adoptList(NewestRecords read, const QString &path)
{
    const bool storedMeanwhile = !m_recordsBeforeLoad.isEmpty();
    QVariantList list = std::move(read.records);
    list += std::exchange(m_recordsBeforeLoad, {});
    trimToLimit(&list, EventListLimit);
    m_eventList = std::move(list);
    {
        const QMutexLocker locker(&m_eventFile->mutex);
        m_eventFile->path = path;
        m_eventFile->stamp = stampOf(path);
    }
    if (read.trimmed || storedMeanwhile)
        scheduleEventListWrite();
}

void FRLogEvents::startLoading()
{
    const QString path = m_log.eventsFilePath();
    {
        const QMutexLocker locker(&m_logLock);
        if (path.isEmpty() || m_eventList || m_loading)
            return;
        m_loading = true;
    }
    // The queue is a member: the destructor waits for it before anything goes.
    m_writer.async([this, path] { loadInBackground(path); });
}

void FRLogEvents::loadInBackground(const QString &path)
{
    // Read without the log's lock, so records keep being stored meanwhile.
    NewestRecords read = readNewestRecords(path, EventListLimit);
    qsizetype count = 0;
    {
        const QMutexLocker locker(&m_logLock);
        m_loading = false;
        // A caller that could not wait has read the list itself.
        if (m_eventList)
            return;
        const bool storedMeanwhile = !m_recordsBeforeLoad.isEmpty();
        adoptList(std::move(read), path);
        if (!storedMeanwhile)
            return;
        count = m_eventList->size();
    }
    m_log.eventCountChanged(count);
}

void FRLogEvents::scheduleEventListWrite()
{
    const QMutexLocker locker(&m_eventFile->mutex);
    m_eventFile->path = m_log.eventsFilePath();
    m_eventFile->pending = *m_eventList;
    m_eventFile->dirty = true;
    if (m_eventFile->inFlight)
        return; // the queued write takes these records too
    m_eventFile->inFlight = true;
    m_writer.async([file = m_eventFile] { writeEventList(file); });
}

void FRLogEvents::writeEventList(const std::shared_ptr<EventListFile> &file)
{
    for (;;) {
        QVariantList list;
        QString path;
        {
            const QMutexLocker locker(&file->mutex);
            if (!file->dirty) {
                file->inFlight = false;
                return;
            }
            list = std::move(file->pending);
            file->pending.clear();
            file->dirty = false;
            path = file->path;
        }
        if (path.isEmpty())
            continue;
        if (list.isEmpty())
            QFile::remove(path);
        else if (!platform::PropertyList::writeFile(list, path))
            ZVLogger::error(QStringLiteral("cannot write %1").arg(path));
        const QMutexLocker locker(&file->mutex);
        file->stamp = stampOf(path);
    }
}

void FRLogEvents::waitForEventListWrites()
{
    // A first read that ends while this waits queues its write behind the
    // wait: wait again until no write is queued.
    for (;;) {
        m_writer.sync([] {});
        const QMutexLocker locker(&m_eventFile->mutex);
        if (!m_eventFile->inFlight)
            return;
    }
}

std::optional<qsizetype> FRLogEvents::storeEvent(const QVariantMap &record)
{
    const QMutexLocker locker(&m_logLock);
    // A record that a property list cannot hold would make every later write
    // of the list fail: it is counted, as the list was, but not kept.
    const bool writable = !platform::PropertyList::toData(QVariantList{record}).isEmpty();
    if (!writable)
        ZVLogger::error(QStringLiteral("cannot write %1").arg(m_log.eventsFilePath()));
    if (!m_eventList && m_loading) {
        if (writable)
            m_recordsBeforeLoad.append(record);
        return std::nullopt;
    }
    QVariantList &list = eventList();
    if (!writable)
        return std::min(list.size() + 1, EventListLimit);
    list.append(record);
    trimToLimit(&list, EventListLimit);
    scheduleEventListWrite();
    return list.size();
}

QVariantList FRLogEvents::storedEvents()
{
    const QMutexLocker locker(&m_logLock);
    return eventList();
}

QVariantList FRLogEvents::storeAppInfo(const QString &path, const QVariantMap &record)
{
    const QMutexLocker locker(&m_logLock);
    QVariantList list = readList(path);
    list.append(record);
    trimToLimit(&list, AppTrackListLimit);
    platform::PropertyList::writeFile(list, path);
    // What the file holds is what gets compared with the answer.
    QVariantList sent = readList(path);
    if (sent.isEmpty())
        sent = list;
    return sent;
}

void FRLogEvents::replaceSentRecords(FRLogSupport::ListKind kind, const QString &listPath, const QVariantList &sent,
                                     const QVariantList &retained)
{
    if (listPath.isEmpty())
        return;
    const bool events = kind == FRLogSupport::ListKind::Events;
    const QMutexLocker locker(&m_logLock);
    // Records stored while the upload was on its way were not sent: they stay,
    // after the retained ones.
    QVariantList remaining = events ? eventList() : readList(listPath);
    for (const QVariant &record : sent) {
        const qsizetype index = remaining.indexOf(record);
        if (index >= 0)
            remaining.removeAt(index);
    }
    QVariantList list = retained + remaining;
    trimToLimit(&list, events ? EventListLimit : AppTrackListLimit);
    if (events) {
        m_eventList = std::move(list);
        scheduleEventListWrite();
    } else if (list.isEmpty()) {
        QFile::remove(listPath);
    } else {
        platform::PropertyList::writeFile(list, listPath);
    }
}
