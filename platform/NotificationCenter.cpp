/*
 * Delivers named notifications to registered handlers. A single mutex guards the list of entries;
 * post() collects the matching handlers under it, then calls them with the mutex free, so a
 * handler may itself post, add or remove observers. Entries leave the list by owner, by token or
 * when their owner is destroyed.
 */
#include "platform/NotificationCenter.h"

#include <QMutexLocker>

namespace platform {

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Never deleted, so it is still there for objects destroyed at program exit.
    static NotificationCenter *center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QObject *owner, const QString &name,
                                                          const QObject *object, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    const Token token = m_nextToken++;
    bool ownerKnown = false;
    for (const Entry &e : m_entries)
        ownerKnown = ownerKnown || e.owner == owner;
    m_entries.push_back(Entry{token, owner, name, object, QPointer<const QObject>(owner), object == nullptr,
                              std::make_shared<Handler>(std::move(handler))});
    if (owner && !ownerKnown) {
        // One connection serves all entries the owner has at the time. It is direct so that they
        // are gone before the owner's destructor returns; a queued call would leave them until the
        // event loop runs.
        connect(owner, &QObject::destroyed, this, &NotificationCenter::ownerDestroyed, Qt::DirectConnection);
    }
    return token;
}

void NotificationCenter::removeObserver(const QObject *owner, const QString &name, const QObject *object)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_entries, [&](const Entry &e) {
        return e.owner == owner && (name.isEmpty() || e.name == name) && (!object || e.object == object);
    });
}

void NotificationCenter::removeObserverToken(Token token)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_entries, [&](const Entry &e) { return e.token == token; });
}

void NotificationCenter::ownerDestroyed(QObject *owner)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_entries, [&](const Entry &e) { return e.owner == owner; });
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification &notification)
{
    struct Pending
    {
        Token token;
        std::shared_ptr<Handler> handler;
    };
    // The shared pointer keeps a handler alive while it runs, even if it removes its own entry.
    // Observers added during the calls are not in this list and miss this notification.
    std::vector<Pending> pending;
    {
        QMutexLocker lock(&m_mutex);
        for (const Entry &e : m_entries) {
            if (!e.name.isEmpty() && e.name != notification.name)
                continue;
            if (!e.anyObject && e.object != notification.object.data())
                continue;
            // An owner address with a cleared guard means the owner is being destroyed and its
            // entry has not been erased yet. Entries without an owner pass.
            if (e.owner && !e.ownerGuard)
                continue;
            pending.push_back({e.token, e.handler});
        }
    }
    for (const Pending &p : pending) {
        // An earlier handler may have removed this observer; honour that.
        bool stillRegistered = false;
        {
            QMutexLocker lock(&m_mutex);
            for (const Entry &e : m_entries) {
                if (e.token == p.token) {
                    stillRegistered = !e.owner || e.ownerGuard;
                    break;
                }
            }
        }
        if (stillRegistered)
            (*p.handler)(notification);
    }
}

int NotificationCenter::observerCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

} // namespace platform
