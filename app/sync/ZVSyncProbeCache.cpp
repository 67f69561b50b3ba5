#include "sync/ZVSyncProbeCache.h"

#include <QFile>
#include <QMutexLocker>

namespace {

enum HashSlot { PrefixMD5Slot, ChecksumSlot, HashSlots };

} // namespace

ZVSyncProbeCache &ZVSyncProbeCache::shared()
{
    static ZVSyncProbeCache cache;
    return cache;
}

quint64 ZVSyncProbeCache::beginListing()
{
    QMutexLocker lock(&m_mutex);
    return ++m_lastListing;
}

std::optional<ZVSyncProbeCache::Probe> ZVSyncProbeCache::find(const QString &path, const platform::FileStamp &stamp,
                                                              quint64 listing)
{
    const QByteArray key = QFile::encodeName(path);
    Probe probe;
    ZVSyncFileTexts hashes;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end() || !(it->stamp == stamp))
            return std::nullopt;
        it->listing = std::max(it->listing, listing);
        static_cast<Facts &>(probe) = it->facts;
        hashes = it->hashes;
    }
    // The texts are made outside the lock: listings look on several threads.
    QString texts[HashSlots];
    hashes.texts(texts, HashSlots);
    probe.prefixMD5 = texts[PrefixMD5Slot];
    probe.checksum = texts[ChecksumSlot];
    return probe;
}

void ZVSyncProbeCache::store(const QString &path, const platform::FileStamp &stamp, qint64 readStartNs,
                             const Probe &probe, quint64 listing)
{
    const QByteArray key = QFile::encodeName(path);
    if (!stamp.settledAt(readStartNs)) {
        QMutexLocker lock(&m_mutex);
        m_entries.remove(key);
        return;
    }
    Entry entry{stamp, probe, {}, listing};
    const QString texts[HashSlots] = {probe.prefixMD5, probe.checksum};
    entry.hashes.setTexts(texts, HashSlots, 0);
    QMutexLocker lock(&m_mutex);
    m_entries.insert(key, std::move(entry));
}

void ZVSyncProbeCache::keepOnlyUnder(const QString &folder, quint64 listing)
{
    const QByteArray prefix = QFile::encodeName(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    QMutexLocker lock(&m_mutex);
    // An entry a later listing saw stands: that listing found the file
    // after this one began.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix) && it->listing < listing)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

void ZVSyncProbeCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

qsizetype ZVSyncProbeCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}
