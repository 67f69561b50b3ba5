#pragma once
// Keyed chains of action callbacks, for running steps that each finish later
// (a file copy, a transfer to the phone) strictly one after another, each step
// starting the next when it is done.
//
// Any QObject can be a handler: it gains a strong `next` link and an action,
// kept beside the object until it is destroyed. Two process-wide tables hold,
// for every chain key, the chain's first and last handler; they keep the chain
// alive until the key is removed.
//
// Building and running a chain:
//   1. For each step make a handler with linkedHandler() and give it its action
//      with setActionBlock().
//   2. Register the first step under a fresh key (a new random UUID text) with
//      setFirstLinkedHandlerForKey(); append each further step with
//      appendLinkedHandler(lastLinkedHandlerForKey(key), handler).
//   3. Start with runLinkedHandler(firstLinkedHandlerForKey(key)).
//   4. When a step's work is done its action runs runLinkedHandler(next(handler));
//      the step without a next handler ends the operation and calls
//      removeFirstLinkedHandlerForKey(key). Stopping early removes the key the
//      same way; steps not started never run.
//
// The tables are guarded by a mutex, so chains under different keys may be
// built and ended on different threads. Actions run on whatever thread calls
// them.

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace NSObjectLinkedHandler {

using Handler = std::shared_ptr<QObject>;
using ActionBlock = std::function<void(const Handler &handler)>;

// ---- values every object gains ----
Handler next(const QObject *object);
void setNext(QObject *object, const Handler &next);
ActionBlock actionBlock(const QObject *object);
void setActionBlock(QObject *object, ActionBlock block);

// Links the handler behind the receiver and makes it the last handler of the
// receiver's chain. Appending is only done to a chain's last handler: when the
// receiver is the last handler of no key, the link is still made, the mistake
// is reported at CRITICAL level ("not found last linked handler") and the
// answer is false. A null handler changes nothing (answer false).
bool appendLinkedHandler(QObject *receiver, const Handler &handler);

// Calls the handler's action with the handler; false when either is missing.
bool runLinkedHandler(const Handler &handler);

// ---- the process-wide tables ----
// A new MyLinkedHandler.
Handler linkedHandler();
// Copies of the tables: chain key → first (last) handler.
QHash<QString, Handler> sharedFirstLinkedHandlers();
QHash<QString, Handler> sharedLastLinkedHandlers();

// Null for an empty, missing or unregistered key.
Handler firstLinkedHandlerForKey(const QString &key);
Handler lastLinkedHandlerForKey(const QString &key);
// Registers the handler as first and last handler of the key (a chain of one),
// replacing earlier entries; nothing for an empty key or a null handler.
void setFirstLinkedHandlerForKey(const Handler &handler, const QString &key);
void setLastLinkedHandlerForKey(const Handler &handler, const QString &key);
// Removes both entries of the key (the first-handler entry first).
void removeFirstLinkedHandlerForKey(const QString &key);
void removeLastLinkedHandlerForKey(const QString &key);

} // namespace NSObjectLinkedHandler
