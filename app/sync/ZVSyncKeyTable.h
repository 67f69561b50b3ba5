#pragma once
// The texts of the keys of a run's file lists, one per key. A two-way rerun
// over 100,000 photos a side keys four lists by the same paths (the
// record's two sides, the library's listing and the phone's), each list
// made on a thread of its own; every key was a text of its own, about a
// third of what each listed file took. While a run holds the table, the
// lists made for it take their keys from here and share one text per path.
//
// The table lives while some run holds it and goes with the last one; the
// keys handed out stay with the lists that hold them. Any thread may use it.

#include <QMutex>
#include <QSet>
#include <QString>
#include <array>
#include <memory>

class ZVSyncKeyTable
{
public:
    // The table of the runs in progress, made when none holds one.
    static std::shared_ptr<ZVSyncKeyTable> hold();
    // The table while a run holds it; null when none does.
    static std::shared_ptr<ZVSyncKeyTable> current();
    // The table's text equal to key, kept from now on when it had none.
    QString shared(const QString &key);
    // The key as the table holds it when there is a table, else the key.
    static QString sharedIn(ZVSyncKeyTable *table, const QString &key)
    {
        return table && !key.isEmpty() ? table->shared(key) : key;
    }
    qsizetype count() const;

private:
    // Lists are read side by side: the keys are spread over locks of their
    // own by hash so that their threads seldom wait on each other.
    static constexpr size_t ShardCount = 64;
    struct alignas(64) Shard
    {
        mutable QMutex mutex;
        QSet<QString> keys;
    };
    std::array<Shard, ShardCount> m_shards;
};
