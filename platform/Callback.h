#pragma once
// The one way an asynchronous operation hands its result back to whoever asked.
//
// A Callback made from a function alone runs wherever and whenever the
// operation documents (often a worker thread). A Callback bound to a context
// object, as Qt's connect and QTimer::singleShot take one, guarantees instead:
// - it runs on the context's thread: called there, at once; called from
//   another thread, queued to that thread's event loop;
// - it never runs once the context has been destroyed, also when the
//   context goes while the call is queued.
// So a page that asks the phone for something and is closed before the answer
// comes is simply not called: no caller keeps its own guard for that.
//
// A bound Callback must be made on its context's thread (pages make them on
// the main thread). Only results without a return value can be bound; the
// answers a transfer waits for on its worker thread stay plain functions.
// Copies share nothing but the function; arguments are copied when queued.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

namespace detail {
// A QObject living in the calling thread for as long as that thread runs (the
// application object on the main thread): where queued calls are posted.
QObject *threadAnchor();
} // namespace detail

template <typename Signature>
class Callback;

template <typename... Args>
class Callback<void(Args...)>
{
public:
    using Function = std::function<void(Args...)>;

    Callback() = default;
    Callback(std::nullptr_t) {}

    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                      std::is_invocable_v<F &, Args...>>>
    Callback(F &&function) : m_function(std::forward<F>(function))
    {}

    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F &, Args...>>>
    Callback(const QObject *context, F &&function)
        : m_function(std::forward<F>(function)), m_context(context), m_bound(true)
    {
        if (context) {
            m_thread = context->thread();
            m_anchor = detail::threadAnchor();
        }
    }

    // False when there is nothing to call: no function, or a bound one whose
    // context has gone (read on the context's thread only).
    explicit operator bool() const { return m_function && (!m_bound || !m_context.isNull()); }

    bool isBound() const { return m_bound; }

    void operator()(Args... args) const
    {
        if (!m_function)
            return;
        // Called at most once below: an argument taken by value is handed
        // on, so that the callee may keep or let go of what it holds.
        if (!m_bound) {
            m_function(std::forward<Args>(args)...);
            return;
        }
        if (QThread::currentThread() == m_thread) {
            if (!m_context.isNull())
                m_function(std::forward<Args>(args)...);
            return;
        }
        QObject *anchor = m_anchor.data();
        if (!anchor)
            return;
        QMetaObject::invokeMethod(
            anchor,
            [function = m_function, context = m_context, ... copies = std::decay_t<Args>(args)]() mutable {
                if (!context.isNull())
                    function(copies...);
            },
            Qt::QueuedConnection);
    }

private:
    Function m_function;
    QPointer<const QObject> m_context;
    QThread *m_thread = nullptr;
    QPointer<QObject> m_anchor;
    bool m_bound = false;
};

} // namespace platform
