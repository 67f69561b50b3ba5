#pragma once
// Watches folder trees through inotify and reports what changed, by path, in
// batches: events are collected until the tree has been quiet for a short
// moment, so a file copied in pieces is reported once, complete. Only changes
// are reported (created, written and closed, moved, deleted, attributes):
// opening and reading a file, or closing one opened for writing without
// writing to it, is not a change. A change of mode, owner or times alone is
// reported as Modified with attributesOnly set, so that a reader that cares
// for the bytes only can pass it over. Folders that appear are watched
// too, and the files they already hold are reported as created. Batches
// arrive on the watcher's own thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

class ZVFolderWatcher
{
public:
    struct Event
    {
        enum Kind { Created, Modified, Deleted };
        Kind kind = Created;
        QString path; // absolute local path
        bool isDirectory = false;
        bool moved = false; // created by a move in, or deleted by a move out
        // Modified: only the mode, owner or times changed, not the bytes.
        bool attributesOnly = false;
    };
    using Handler = std::function<void(const QList<Event> &)>;

    // quietMs: how long the tree must be still before a batch is reported.
    explicit ZVFolderWatcher(Handler handler, int quietMs = 150);
    ~ZVFolderWatcher();
    ZVFolderWatcher(const ZVFolderWatcher &) = delete;
    ZVFolderWatcher &operator=(const ZVFolderWatcher &) = delete;

    // Watches a folder; recursive watches its whole tree. Names starting with
    // one of the ignored prefixes (temporary transfer files) are not reported.
    bool addPath(const QString &path, bool recursive = true);
    void setIgnoredPrefixes(const QStringList &prefixes);
    bool isRunning() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
