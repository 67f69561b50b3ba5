#pragma once
// Named notifications with a sender object and a user-info map. Observers
// register by name (empty = every name) and sender (null = any sender) and are
// called synchronously on the posting thread, in registration order. An
// observer belongs to an owner QObject and is dropped when the owner is
// destroyed, so a handler never runs for a dead owner.

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace platform {

struct Notification
{
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;
    using Token = quint64;

    static NotificationCenter &defaultCenter();

    // Registers a handler; answers a token that removeObserverToken() accepts.
    Token addObserver(const QObject *owner, const QString &name, const QObject *object, Handler handler);
    // Removes the owner's observers matching name (empty = all) and object (null = all).
    void removeObserver(const QObject *owner, const QString &name = {}, const QObject *object = nullptr);
    void removeObserverToken(Token token);

    void post(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});
    void post(const Notification &notification);

    int observerCount() const;

private:
    struct Entry
    {
        Token token;
        const QObject *owner;
        QString name;
        const QObject *object;
        QPointer<const QObject> ownerGuard;
        bool anyObject;
        std::shared_ptr<Handler> handler;
    };
    void ownerDestroyed(QObject *owner);

    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    Token m_nextToken = 1;
};

} // namespace platform
