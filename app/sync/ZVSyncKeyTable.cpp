/*
 * Keeps one process-wide table through a weak pointer, so it lives as long as its holders, and
 * stores each key in the shard its hash picks.
 */
#include "sync/ZVSyncKeyTable.h"

#include <QHashFunctions>

namespace {

QMutex &currentLock()
{
    static QMutex lock;
    return lock;
}

std::weak_ptr<ZVSyncKeyTable> &currentTable()
{
    static std::weak_ptr<ZVSyncKeyTable> table;
    return table;
}

} // namespace

std::shared_ptr<ZVSyncKeyTable> ZVSyncKeyTable::hold()
{
    QMutexLocker locker(&currentLock());
    // Looking up and creating under one lock keeps two starting runs from making separate tables.
    std::shared_ptr<ZVSyncKeyTable> table = currentTable().lock();
    if (!table) {
        table = std::make_shared<ZVSyncKeyTable>();
        currentTable() = table;
    }
    return table;
}

std::shared_ptr<ZVSyncKeyTable> ZVSyncKeyTable::current()
{
    QMutexLocker locker(&currentLock());
    return currentTable().lock();
}

QString ZVSyncKeyTable::shared(const QString &key)
{
    Shard &shard = m_shards[qHash(key) % ShardCount];
    // The text is copied out before the lock is released, as another insert could invalidate the
    // iterator.
    QMutexLocker locker(&shard.mutex);
    // An existing equal key is left in place and handed back.
    return *shard.keys.insert(key);
}

qsizetype ZVSyncKeyTable::count() const
{
    qsizetype total = 0;
    for (const Shard &shard : m_shards) {
        QMutexLocker locker(&shard.mutex);
        total += shard.keys.size();
    }
    return total;
}
