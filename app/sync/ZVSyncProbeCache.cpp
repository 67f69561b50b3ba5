#include "sync/ZVSyncProbeCache.h"

#include <QMutexLocker>

ZVSyncProbeCache &ZVSyncProbeCache::shared()
{
    static ZVSyncProbeCache cache;
    return cache;
}

std::optional<ZVSyncProbeCache::Probe> ZVSyncProbeCache::find(const QString &path,
                                                              const platform::FileStamp &stamp) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(path);
    if (it == m_entries.cend() || !(it->stamp == stamp))
        return std::nullopt;
    return it->probe;
}

void ZVSyncProbeCache::store(const QString &path, const platform::FileStamp &stamp, qint64 readStartNs,
                             const Probe &probe)
{
    QMutexLocker lock(&m_mutex);
    if (!stamp.settledAt(readStartNs)) {
        m_entries.remove(path);
        return;
    }
    m_entries.insert(path, Entry{stamp, probe});
}

void ZVSyncProbeCache::keepOnlyUnder(const QString &folder, const QSet<QString> &seen)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QMutexLocker lock(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix) && !seen.contains(it.key()))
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
