#pragma once
// What a listing of the computer's library read of each photo (its identity
// hashes, dates and picture facts), kept for the next listing: a rerun over
// a library of 100,000 photos would otherwise open and hash every one of them
// again. An entry stands only while the file's stamp (inode, size, times)
// stays the same and was settled when it was read; any rewrite, replacement
// or touch of the file reads it anew. One cache serves the process; it may
// be used from any thread.

#include "platform/ByteBlocks.h"
#include "platform/FileStamp.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

class ZVSyncProbeCache
{
public:
    // What a listing read of a photo besides its identity hashes.
    struct Facts
    {
        qint64 size = 0; // 0 when the file went before it was read
        QDateTime createdDate;
        QDateTime modifiedDate;
        bool hasPictureSize = false;
        double width = 0;
        double height = 0;
        QDateTime takenDate;
    };
    struct Probe : Facts
    {
        QString prefixMD5;
        QString checksum;
        // Why the file could not be read (then it has no hashes); such a
        // probe is never kept.
        QString readError;
    };

    static ZVSyncProbeCache &shared();

    // A number for one whole listing of a folder: what it finds or keeps is
    // marked with it, so that its end can drop what it did not see without
    // holding every path it saw.
    quint64 beginListing();
    // What was read of the file at path while it had this stamp; a listing
    // (from beginListing) that finds it marks it as seen.
    std::optional<Probe> find(const QString &path, const platform::FileStamp &stamp, quint64 listing = 0);
    // Keeps what was read of the file from readStartNs on, when its stamp was
    // settled by then (see FileStamp::settledAt); else nothing is kept.
    void store(const QString &path, const platform::FileStamp &stamp, qint64 readStartNs, const Probe &probe,
               quint64 listing = 0);
    // Drops the entries below folder that the listing did not mark, nor any
    // later one: the files a whole listing of the folder no longer found.
    void keepOnlyUnder(const QString &folder, quint64 listing);
    void clear();
    qsizetype count() const;

private:
    struct Entry
    {
        platform::FileStamp stamp;
        Facts facts;
        quint64 listing = 0; // the latest listing that saw the file
        // The two hashes as UTF-8, one after the other, in the cache's own
        // blocks right behind the path's bytes (which the key names).
        const char *hashes = nullptr;
        quint32 prefixMD5Bytes = 0;
        quint32 checksumBytes = 0;
        bool prefixMD5IsNull = true;
        bool checksumIsNull = true;
    };
    // Copies the path's bytes and the hashes into the blocks; the key names
    // the path's copy.
    QByteArray keep(const QByteArray &path, const QByteArray &prefixMD5, const QByteArray &checksum, Entry *entry);
    static qsizetype keptBytes(const QByteArray &key, const Entry &entry);
    // Drops the entry; its bytes stay in the blocks until they are compacted.
    QHash<QByteArray, Entry>::iterator forget(QHash<QByteArray, Entry>::iterator it);
    // Copies what stands into new blocks once most of the old ones is dead.
    void compactIfMostlyDead();

    mutable QMutex m_mutex;
    // Keyed by the path's bytes as the file system names it. The cache lives
    // as long as the program and is filled while a listing makes its files,
    // so its paths and hashes lie in blocks of its own (see ByteBlocks), which
    // the keys only point into.
    QHash<QByteArray, Entry> m_entries;
    platform::ByteBlocks m_bytes;
    quint64 m_lastListing = 0;
};
