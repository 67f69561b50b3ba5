#include "zorviacore/ZVFolderWatcher.h"

#include "zorviacore/ZVLogging.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Only what alters a folder's content: never opens, reads or a close after
// reading. IN_MODIFY is watched only to tell a close after writing from a
// close of a file opened for writing that was left as it was.
constexpr uint32_t kMask =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_ATTRIB;
using Clock = std::chrono::steady_clock;
} // namespace

// Shared with the thread, so that a watcher destroyed from inside its own
// handler lets the thread finish safely.
struct ZVFolderWatcher::State
{
    Handler handler;
    int quietMs = 150;
    int m_fd = -1;
    int m_wakeFd = -1;
    QMutex m_mutex;
    QHash<int, QString> m_watches;
    QHash<int, bool> m_recursive;
    QStringList m_ignoredPrefixes;
    // Files written to since they were last closed (watcher thread only).
    QSet<QString> m_written;
    std::atomic<bool> m_stop{false};

    ~State()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
    }
    void run();
    void addTree(const QString &path, bool recursive, QList<Event> *created);
    void handle(const char *buffer, long length, QList<Event> *batch);
};

ZVFolderWatcher::ZVFolderWatcher(Handler handler, int quietMs) : m_state(std::make_shared<State>())
{
    m_state->handler = std::move(handler);
    m_state->quietMs = quietMs;
    m_state->m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_state->m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_state->m_fd < 0 || m_state->m_wakeFd < 0) {
        qCWarning(lcZorvia, "inotify is not available; changes on disk are not reported");
        return;
    }
    std::shared_ptr<State> state = m_state;
    m_thread = std::thread([state] { state->run(); });
}

ZVFolderWatcher::~ZVFolderWatcher()
{
    m_state->m_stop = true;
    if (m_state->m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_state->m_wakeFd, &one, sizeof one);
    }
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool ZVFolderWatcher::isRunning() const
{
    return m_state->m_fd >= 0;
}

void ZVFolderWatcher::setIgnoredPrefixes(const QStringList &prefixes)
{
    QMutexLocker lock(&m_state->m_mutex);
    m_state->m_ignoredPrefixes = prefixes;
}

bool ZVFolderWatcher::addPath(const QString &path, bool recursive)
{
    if (m_state->m_fd < 0 || !QFileInfo(path).isDir())
        return false;
    m_state->addTree(path, recursive, nullptr);
    return true;
}

void ZVFolderWatcher::State::addTree(const QString &path, bool recursive, QList<Event> *created)
{
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), kMask);
    if (wd < 0)
        return;
    {
        QMutexLocker lock(&m_mutex);
        // inotify answers one watch per folder: the same watch for a folder
        // above this path means the tree loops back into itself (a mount of
        // a folder inside itself), and it is watched already.
        const QString earlier = m_watches.value(wd);
        if (!earlier.isEmpty() && path.startsWith(earlier + QLatin1Char('/')))
            return;
        m_watches.insert(wd, path);
        m_recursive.insert(wd, recursive);
    }
    if (!recursive && !created)
        return;
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        if (created)
            created->append({Event::Created, info.absoluteFilePath(), info.isDir()});
        if (recursive && info.isDir() && !info.isSymLink())
            addTree(info.absoluteFilePath(), true, created);
    }
}

void ZVFolderWatcher::State::handle(const char *buffer, long length, QList<Event> *batch)
{
    long offset = 0;
    while (offset < length) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
        offset += long(sizeof(inotify_event) + event->len);
        QString folder;
        bool recursive = false;
        QStringList ignored;
        {
            QMutexLocker lock(&m_mutex);
            folder = m_watches.value(event->wd);
            recursive = m_recursive.value(event->wd);
            ignored = m_ignoredPrefixes;
            if (event->mask & IN_IGNORED) {
                m_watches.remove(event->wd);
                m_recursive.remove(event->wd);
            }
        }
        if (folder.isEmpty() || event->len == 0)
            continue;
        const QString name = QFile::decodeName(event->name);
        bool skip = false;
        for (const QString &prefix : ignored)
            skip = skip || name.startsWith(prefix);
        if (skip)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const bool isDir = event->mask & IN_ISDIR;
        if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
            m_written.remove(path);
            batch->append({Event::Deleted, path, isDir, bool(event->mask & IN_MOVED_FROM)});
        } else if (isDir && (event->mask & (IN_CREATE | IN_MOVED_TO))) {
            batch->append({Event::Created, path, true, bool(event->mask & IN_MOVED_TO)});
            if (recursive)
                addTree(path, true, batch);
        } else if (event->mask & IN_MOVED_TO) {
            batch->append({Event::Created, path, false, true});
        } else if (event->mask & IN_CREATE) {
            // Reported when the writer closes it (IN_CLOSE_WRITE), complete.
            batch->append({Event::Created, path, false});
        } else if (event->mask & IN_MODIFY) {
            m_written.insert(path);
        } else if (event->mask & IN_CLOSE_WRITE) {
            // A file opened for writing but closed untouched (as some tag
            // readers do) has not changed.
            if (m_written.remove(path))
                batch->append({Event::Modified, path, false});
        } else if (event->mask & IN_ATTRIB) {
            // chmod, chown, touch: the bytes are as they were.
            batch->append({Event::Modified, path, isDir, false, true});
        }
    }
}

void ZVFolderWatcher::State::run()
{
    alignas(inotify_event) char buffer[64 * 1024];
    QList<Event> batch;
    // When the batch last grew: events that report nothing (writes still
    // under way, ignored names) do not hold a batch back.
    Clock::time_point lastReported = Clock::now();
    while (!m_stop) {
        int timeout = -1;
        if (!batch.isEmpty()) {
            const auto quietFor =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastReported).count();
            timeout = int(std::max<qint64>(0, quietMs - quietFor));
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = timeout == 0 ? 0 : ::poll(fds, 2, timeout);
        if (m_stop)
            break;
        if (ready == 0) {
            // Quiet: fold the batch (a file created and then written is one
            // creation; a file created and deleted again is one deletion).
            QList<Event> folded;
            QHash<QString, int> index;
            for (const Event &event : batch) {
                const auto it = index.constFind(event.path);
                if (it == index.cend()) {
                    index.insert(event.path, int(folded.size()));
                    folded.append(event);
                    continue;
                }
                Event &earlier = folded[*it];
                if (event.kind == Event::Deleted)
                    earlier = event;
                else if (earlier.kind == Event::Deleted)
                    earlier = {Event::Modified, event.path, event.isDirectory, event.moved, event.attributesOnly};
                else
                    earlier.attributesOnly = earlier.attributesOnly && event.attributesOnly;
            }
            batch.clear();
            if (handler && !folded.isEmpty() && !m_stop)
                handler(folded);
            continue;
        }
        if (ready < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] auto got = ::read(m_wakeFd, &value, sizeof value);
        }
        if (fds[0].revents & POLLIN) {
            const qsizetype before = batch.size();
            for (;;) {
                const long length = ::read(m_fd, buffer, sizeof buffer);
                if (length <= 0)
                    break;
                handle(buffer, length, &batch);
            }
            if (batch.size() != before)
                lastReported = Clock::now();
        }
    }
}
