#include "Categories/NSObject+LinkedHandler.h"

#include "Categories/MyLinkedHandler.h"
#include "Utils/ZVLogger.h"

#include <QMutex>

namespace NSObjectLinkedHandler {

namespace {

struct Associated
{
    Handler next;
    ActionBlock action;
};

// The values objects gain, kept until the object is destroyed.
struct AssociatedValues
{
    QMutex mutex;
    QHash<const QObject *, Associated> values;
};

// Both stores live until the process ends and are never destroyed: handlers
// still held at exit must not outlive the store their destruction updates.
AssociatedValues &associatedValues()
{
    static auto *store = new AssociatedValues;
    return *store;
}

struct Tables
{
    QMutex mutex;
    QHash<QString, Handler> first;
    QHash<QString, Handler> last;
};

Tables &tables()
{
    static auto *t = new Tables;
    return *t;
}

void forget(const QObject *object)
{
    Associated released; // freed after the lock is let go: it may end other handlers
    {
        AssociatedValues &store = associatedValues();
        QMutexLocker lock(&store.mutex);
        released = store.values.take(object);
    }
}

// Runs the change on the object's values, making the entry on first use.
template <typename Change>
void change(QObject *object, Change &&apply)
{
    if (!object)
        return;
    Associated old;
    bool isNew = false;
    {
        AssociatedValues &store = associatedValues();
        QMutexLocker lock(&store.mutex);
        auto it = store.values.find(object);
        if (it == store.values.end()) {
            it = store.values.insert(object, Associated{});
            isNew = true;
        }
        old = *it;
        apply(*it);
    }
    if (isNew)
        QObject::connect(
            object, &QObject::destroyed, object, [object] { forget(object); }, Qt::DirectConnection);
}

Associated valuesOf(const QObject *object)
{
    AssociatedValues &store = associatedValues();
    QMutexLocker lock(&store.mutex);
    return store.values.value(object);
}

} // namespace

Handler next(const QObject *object)
{
    return object ? valuesOf(object).next : nullptr;
}

void setNext(QObject *object, const Handler &nextHandler)
{
    change(object, [&](Associated &a) { a.next = nextHandler; });
}

ActionBlock actionBlock(const QObject *object)
{
    return object ? valuesOf(object).action : nullptr;
}

void setActionBlock(QObject *object, ActionBlock block)
{
    change(object, [&](Associated &a) { a.action = std::move(block); });
}

bool appendLinkedHandler(QObject *receiver, const Handler &handler)
{
    if (!receiver || !handler)
        return false;
    setNext(receiver, handler);
    Handler replaced;
    {
        Tables &t = tables();
        QMutexLocker lock(&t.mutex);
        for (auto it = t.last.begin(); it != t.last.end(); ++it) {
            if (it.value().get() == receiver) {
                replaced = std::exchange(it.value(), handler);
                return true;
            }
        }
    }
    // A programming error of the caller; reported, never thrown, so that a
    // step running inside an event handler cannot end the program.
    ZVLogger::critical(QStringLiteral("not found last linked handler"));
    return false;
}

bool runLinkedHandler(const Handler &handler)
{
    const ActionBlock action = actionBlock(handler.get());
    if (!action)
        return false;
    action(handler);
    return true;
}

Handler linkedHandler()
{
    return std::make_shared<MyLinkedHandler>();
}

QHash<QString, Handler> sharedFirstLinkedHandlers()
{
    QMutexLocker lock(&tables().mutex);
    return tables().first;
}

QHash<QString, Handler> sharedLastLinkedHandlers()
{
    QMutexLocker lock(&tables().mutex);
    return tables().last;
}

Handler firstLinkedHandlerForKey(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    QMutexLocker lock(&tables().mutex);
    return tables().first.value(key);
}

Handler lastLinkedHandlerForKey(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    QMutexLocker lock(&tables().mutex);
    return tables().last.value(key);
}

void setFirstLinkedHandlerForKey(const Handler &handler, const QString &key)
{
    if (key.isEmpty() || !handler)
        return;
    Handler oldFirst;
    Handler oldLast;
    QMutexLocker lock(&tables().mutex);
    oldFirst = std::exchange(tables().first[key], handler);
    oldLast = std::exchange(tables().last[key], handler);
    lock.unlock(); // the replaced chain may end here, outside the lock
}

void setLastLinkedHandlerForKey(const Handler &handler, const QString &key)
{
    if (key.isEmpty() || !handler)
        return;
    Handler oldLast;
    QMutexLocker lock(&tables().mutex);
    oldLast = std::exchange(tables().last[key], handler);
    lock.unlock();
}

void removeFirstLinkedHandlerForKey(const QString &key)
{
    if (key.isEmpty())
        return;
    Handler oldFirst;
    Handler oldLast;
    QMutexLocker lock(&tables().mutex);
    oldFirst = tables().first.take(key);
    oldLast = tables().last.take(key);
    lock.unlock();
}

void removeLastLinkedHandlerForKey(const QString &key)
{
    if (key.isEmpty())
        return;
    Handler oldLast;
    QMutexLocker lock(&tables().mutex);
    oldLast = tables().last.take(key);
    lock.unlock();
}

} // namespace NSObjectLinkedHandler
