#pragma once
// What a listing of the computer's library read of each photo (its identity
// hashes, dates and picture facts), kept for the next listing: a rerun over
// a library of 100,000 photos would otherwise open and hash every one of them
// again. An entry stands only while the file's stamp (inode, size, times)
// stays the same and was settled when it was read; any rewrite, replacement
// or touch of the file reads it anew. One cache serves the process; it may
// be used from any thread.

#include "platform/FileStamp.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <optional>

class ZVSyncProbeCache
{
public:
    struct Probe
    {
        QString prefixMD5;
        QString checksum;
        qint64 size = 0; // 0 when the file went before it was read
        QDateTime createdDate;
        QDateTime modifiedDate;
        bool hasPictureSize = false;
        double width = 0;
        double height = 0;
        QDateTime takenDate;
    };

    static ZVSyncProbeCache &shared();

    // What was read of the file at path while it had this stamp.
    std::optional<Probe> find(const QString &path, const platform::FileStamp &stamp) const;
    // Keeps what was read of the file from readStartNs on, when its stamp was
    // settled by then (see FileStamp::settledAt); else nothing is kept.
    void store(const QString &path, const platform::FileStamp &stamp, qint64 readStartNs, const Probe &probe);
    // Drops the entries below folder that are not in seen: the files a whole
    // listing of the folder no longer found.
    void keepOnlyUnder(const QString &folder, const QSet<QString> &seen);
    void clear();
    qsizetype count() const;

private:
    struct Entry
    {
        platform::FileStamp stamp;
        Probe probe;
    };
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};
