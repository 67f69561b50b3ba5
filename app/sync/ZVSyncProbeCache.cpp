#include "sync/ZVSyncProbeCache.h"

#include <QFile>
#include <QMutexLocker>

namespace {

// The value of a hexadecimal digit of this letter case, or -1.
int hexDigit(char16_t c, bool upper)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    const char16_t a = upper ? u'A' : u'a';
    if (c >= a && c <= a + 5)
        return c - a + 10;
    return -1;
}

} // namespace

ZVSyncProbeCache::PackedHash::PackedHash(const QString &text)
{
    if (text.size() == 32) {
        // The letter case is the first letter's; a digit-only hash reads
        // back in lower case, as it was.
        bool upper = false;
        for (const QChar c : text) {
            if (c.isLetter()) {
                upper = c.isUpper();
                break;
            }
        }
        bool packed = true;
        for (int i = 0; i < 16 && packed; ++i) {
            const int high = hexDigit(text.at(2 * i).unicode(), upper);
            const int low = hexDigit(text.at(2 * i + 1).unicode(), upper);
            packed = high >= 0 && low >= 0;
            m_bytes[size_t(i)] = quint8(high << 4 | low);
        }
        if (packed) {
            m_form = upper ? Upper : Lower;
            return;
        }
        m_bytes = {};
    }
    m_text = text;
}

QString ZVSyncProbeCache::PackedHash::text() const
{
    if (m_form == Text)
        return m_text;
    const char *digits = m_form == Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    QString text(32, Qt::Uninitialized);
    QChar *out = text.data();
    for (const quint8 byte : m_bytes) {
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 0xF]);
    }
    return text;
}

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

ZVSyncProbeCache::Entry ZVSyncProbeCache::entryOf(const platform::FileStamp &stamp, const Probe &probe, quint64 listing)
{
    Entry entry;
    entry.stamp = stamp;
    entry.prefixMD5 = PackedHash(probe.prefixMD5);
    entry.checksum = PackedHash(probe.checksum);
    entry.size = probe.size;
    entry.createdDate = probe.createdDate;
    entry.modifiedDate = probe.modifiedDate;
    entry.takenDate = probe.takenDate;
    entry.width = probe.width;
    entry.height = probe.height;
    entry.hasPictureSize = probe.hasPictureSize;
    entry.listing = listing;
    return entry;
}

ZVSyncProbeCache::Probe ZVSyncProbeCache::probeOf(const Entry &entry)
{
    Probe probe;
    probe.prefixMD5 = entry.prefixMD5.text();
    probe.checksum = entry.checksum.text();
    probe.size = entry.size;
    probe.createdDate = entry.createdDate;
    probe.modifiedDate = entry.modifiedDate;
    probe.takenDate = entry.takenDate;
    probe.width = entry.width;
    probe.height = entry.height;
    probe.hasPictureSize = entry.hasPictureSize;
    return probe;
}

std::optional<ZVSyncProbeCache::Probe> ZVSyncProbeCache::find(const QString &path, const platform::FileStamp &stamp,
                                                              quint64 listing)
{
    const QByteArray key = QFile::encodeName(path);
    Entry found;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end() || !(it->stamp == stamp))
            return std::nullopt;
        it->listing = std::max(it->listing, listing);
        found = *it;
    }
    // The texts are made outside the lock: listings look on several threads.
    return probeOf(found);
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
    Entry entry = entryOf(stamp, probe, listing);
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
