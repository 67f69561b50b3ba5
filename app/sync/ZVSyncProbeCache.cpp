/*
 * Keeps probe results in memory behind one mutex and hands one back only while the given file
 * stamp equals the stored one. Path and hash bytes lie end to end in m_bytes, and the table's keys
 * and each entry's hashes pointer only point there, so table and blocks must change together under
 * the lock. A listing takes a number from beginListing, passes it to find and store, and ends with
 * keepOnlyUnder, which drops entries with a lower mark. Bytes of dropped entries are reclaimed
 * later, by compactIfMostlyDead.
 */
#include "sync/ZVSyncProbeCache.h"

#include <QFile>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <cstring>
#include <utility>

namespace {

QString hashText(const char *bytes, quint32 size, bool isNull)
{
    if (isNull)
        return {};
    // A non-null pointer keeps an empty text non-null.
    return size == 0 ? QString(QLatin1StringView("")) : QString::fromUtf8(bytes, qsizetype(size));
}

} // namespace

ZVSyncProbeCache &ZVSyncProbeCache::shared()
{
    static ZVSyncProbeCache cache;
    return cache;
}

quint64 ZVSyncProbeCache::beginListing()
{
    QMutexLocker lock(&m_mutex);
    // The first number is 1, so an entry stored with the default listing 0 ranks below every
    // numbered listing.
    return ++m_lastListing;
}

std::optional<ZVSyncProbeCache::Probe> ZVSyncProbeCache::find(const QString &path, const platform::FileStamp &stamp,
                                                              quint64 listing)
{
    const QByteArray key = QFile::encodeName(path);
    Probe probe;
    QVarLengthArray<char, 96> hashes;
    quint32 prefixBytes = 0;
    bool prefixIsNull = true;
    bool checksumIsNull = true;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end() || !(it->stamp == stamp))
            return std::nullopt;
        // An older listing still running cannot lower the mark: an entry at 7 found by listing 5
        // stays at 7.
        it->listing = std::max(it->listing, listing);
        static_cast<Facts &>(probe) = it->facts;
        prefixBytes = it->prefixMD5Bytes;
        prefixIsNull = it->prefixMD5IsNull;
        checksumIsNull = it->checksumIsNull;
        // Copied while locked, since a store on another thread may compact and free the blocks
        // this pointer leads into.
        hashes.append(it->hashes, qsizetype(it->prefixMD5Bytes) + qsizetype(it->checksumBytes));
    }
    // The texts are made outside the lock: listings look on several threads.
    probe.prefixMD5 = hashText(hashes.constData(), prefixBytes, prefixIsNull);
    probe.checksum =
        hashText(hashes.constData() + prefixBytes, quint32(hashes.size() - qsizetype(prefixBytes)), checksumIsNull);
    return probe;
}

void ZVSyncProbeCache::store(const QString &path, const platform::FileStamp &stamp, qint64 readStartNs,
                             const Probe &probe, quint64 listing)
{
    const QByteArray path8 = QFile::encodeName(path);
    // A read that cannot be kept also drops what was stored earlier for the path; its bytes wait
    // for the next call that compacts.
    if (!stamp.settledAt(readStartNs)) {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(path8);
        if (it != m_entries.end())
            forget(it);
        return;
    }
    const QByteArray prefix8 = probe.prefixMD5.toUtf8();
    const QByteArray checksum8 = probe.checksum.toUtf8();
    // Only the Facts part of the probe is copied here; the hashes go in through keep, and
    // readError is left out.
    Entry entry{stamp, probe, listing};
    entry.prefixMD5IsNull = probe.prefixMD5.isNull();
    entry.checksumIsNull = probe.checksum.isNull();
    QMutexLocker lock(&m_mutex);
    // The key an entry was made with names its own copy of the path: an
    // entry is replaced whole, key and all.
    const auto old = m_entries.find(path8);
    if (old != m_entries.end())
        forget(old);
    const QByteArray key = keep(path8, prefix8, checksum8, &entry);
    m_entries.insert(key, entry);
    compactIfMostlyDead();
}

QByteArray ZVSyncProbeCache::keep(const QByteArray &path, const QByteArray &prefixMD5, const QByteArray &checksum,
                                  Entry *entry)
{
    // One reservation keeps the three parts adjacent: an 8-byte path with hashes of 32 and 40
    // bytes takes 80, with the hashes at offset 8 and the checksum at 40.
    char *at = m_bytes.reserve(path.size() + prefixMD5.size() + checksum.size());
    std::memcpy(at, path.constData(), size_t(path.size()));
    std::memcpy(at + path.size(), prefixMD5.constData(), size_t(prefixMD5.size()));
    std::memcpy(at + path.size() + prefixMD5.size(), checksum.constData(), size_t(checksum.size()));
    entry->hashes = at + path.size();
    entry->prefixMD5Bytes = quint32(prefixMD5.size());
    entry->checksumBytes = quint32(checksum.size());
    return QByteArray::fromRawData(at, path.size());
}

qsizetype ZVSyncProbeCache::keptBytes(const QByteArray &key, const Entry &entry)
{
    return key.size() + qsizetype(entry.prefixMD5Bytes) + qsizetype(entry.checksumBytes);
}

QHash<QByteArray, ZVSyncProbeCache::Entry>::iterator ZVSyncProbeCache::forget(QHash<QByteArray, Entry>::iterator it)
{
    // Counted before the erase, which ends the key and entry the size is read from.
    m_bytes.forget(keptBytes(it.key(), it.value()));
    return m_entries.erase(it);
}

void ZVSyncProbeCache::compactIfMostlyDead()
{
    // With no entry left, nothing points into the blocks, so they can go at once; clear() relies
    // on this.
    if (m_entries.isEmpty()) {
        m_bytes.clear();
        return;
    }
    if (!m_bytes.isMostlyForgotten())
        return;
    QHash<QByteArray, Entry> entries;
    entries.reserve(m_entries.size());
    // m_bytes is emptied first so that keep fills new blocks, while the old ones stay alive for
    // the loop to read through it.key() and entry.hashes.
    platform::ByteBlocks old = std::exchange(m_bytes, {});
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        Entry entry = it.value();
        const QByteArray prefix = QByteArray::fromRawData(entry.hashes, entry.prefixMD5Bytes);
        const QByteArray checksum = QByteArray::fromRawData(entry.hashes + entry.prefixMD5Bytes, entry.checksumBytes);
        const QByteArray key = keep(it.key(), prefix, checksum, &entry);
        entries.insert(key, entry);
    }
    // The old keys point into the old blocks: the table goes first.
    m_entries = std::move(entries);
    old.clear();
}

void ZVSyncProbeCache::keepOnlyUnder(const QString &folder, quint64 listing)
{
    // The closing slash keeps siblings out: for folder /a/b, the entry /a/bc.jpg does not match.
    const QByteArray prefix = QFile::encodeName(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    QMutexLocker lock(&m_mutex);
    // An entry a later listing saw stands: that listing found the file
    // after this one began.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix) && it->listing < listing)
            it = forget(it);
        else
            ++it;
    }
    compactIfMostlyDead();
}

void ZVSyncProbeCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    compactIfMostlyDead();
}

qsizetype ZVSyncProbeCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}
