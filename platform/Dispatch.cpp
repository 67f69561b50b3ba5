/*
 * Passes tasks to the main event loop, to the global pool or to a queue's own single-thread pool.
 * Without an application object main() and after() drop their task, while mainSync() runs it on
 * the calling thread. A SerialQueue starts one drain when work arrives and none is running; that
 * drain empties the queue and ends. A thread-local pointer names the queue being drained, which
 * lets sync() and waitUntilIdle() avoid waiting for themselves.
 */
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace platform::Dispatch {

namespace {
thread_local const SerialQueue *currentQueue = nullptr;
}

bool isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void main(Task task, const QObject *context)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    if (context) {
        QPointer<const QObject> guard(context);
        QMetaObject::invokeMethod(
            app,
            [guard, task = std::move(task)] {
                if (guard)
                    task();
            },
            Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    }
}

bool mainSync(const Task &task)
{
    auto *app = QCoreApplication::instance();
    if (isMainThread() || !app) {
        task();
        return true;
    }
    enum State { Waiting, Taken, Abandoned };
    // Shared with the queued call, which may still be pending after this function has given up and
    // returned; hence also the copy of the task.
    struct Call
    {
        Task task;
        QSemaphore done;
        std::atomic<int> state{Waiting};
    };
    auto call = std::make_shared<Call>();
    call->task = task;
    QMetaObject::invokeMethod(
        app,
        [call] {
            int expected = Waiting;
            if (!call->state.compare_exchange_strong(expected, Taken))
                return;
            call->task();
            call->done.release();
        },
        Qt::QueuedConnection);
    // The wait wakes now and then to see whether the application is quitting.
    while (!call->done.tryAcquire(1, 50)) {
        if (QCoreApplication::instance() && !QCoreApplication::closingDown())
            continue;
        // Both sides try to move the state away from Waiting, and only one can succeed. If this
        // one does, the queued call finds Abandoned and skips the task; if the main thread does,
        // the loop goes on until the task has finished.
        int expected = Waiting;
        if (call->state.compare_exchange_strong(expected, Abandoned))
            return false;
        // Taken already: the main thread is running it; wait for the end.
    }
    return true;
}

void global(Task task)
{
    QThreadPool::globalInstance()->start(std::move(task));
}

void after(int milliseconds, Task task, const QObject *context)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    auto schedule = [milliseconds, context, task = std::move(task)]() mutable {
        if (context) {
            QPointer<const QObject> guard(context);
            QTimer::singleShot(milliseconds, QCoreApplication::instance(), [guard, task = std::move(task)] {
                if (guard)
                    task();
            });
        } else {
            QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(task));
        }
    };
    // From another thread the timer is set up on the main thread, so the delay counts from when
    // the main loop gets to it.
    if (isMainThread())
        schedule();
    else
        QMetaObject::invokeMethod(app, std::move(schedule), Qt::QueuedConnection);
}

SerialQueue::SerialQueue(QString label) : m_label(std::move(label))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(5000);
}

SerialQueue::~SerialQueue()
{
    waitUntilIdle();
}

void SerialQueue::async(Task task)
{
    QMutexLocker lock(&m_mutex);
    m_tasks.push_back(std::move(task));
    // The flag changes only under the mutex, together with the look at the queue. A task added
    // before drain() finds the queue empty is run by it; one added later sees false and starts a
    // new drain.
    if (!m_running) {
        m_running = true;
        m_pool.start([this] { drain(); });
    }
}

void SerialQueue::drain()
{
    const SerialQueue *previous = currentQueue;
    currentQueue = this;
    for (;;) {
        Task task;
        {
            QMutexLocker lock(&m_mutex);
            if (m_tasks.empty()) {
                m_running = false;
                break;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs without the mutex, so a task may add more work to its own queue.
        task();
    }
    currentQueue = previous;
}

void SerialQueue::sync(const Task &task)
{
    // Queueing and waiting here would never end, since the waiting task occupies the only thread.
    // Run at once, the task goes ahead of those already queued.
    if (isCurrent()) {
        task();
        return;
    }
    QSemaphore done;
    async([&] {
        task();
        done.release();
    });
    done.acquire();
}

bool SerialQueue::isCurrent() const
{
    return currentQueue == this;
}

void SerialQueue::waitUntilIdle()
{
    if (isCurrent())
        return;
    // The drain ends only once the queue is empty, so this waits for queued tasks too, not just
    // the running one.
    m_pool.waitForDone();
}

void apply(size_t count, size_t minimumPerThread, const std::function<void(size_t from, size_t to)> &work)
{
    constexpr size_t MostThreads = 4;
    // For 1000 items and a minimum of 300 this gives 3 threads and a share of 334, so the ranges
    // hold 334, 334 and 332.
    const size_t threads = std::clamp<size_t>(count / std::max<size_t>(minimumPerThread, 1), 1, MostThreads);
    const size_t share = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        const size_t from = t * share;
        // Rounding the share up can leave late threads nothing: 5 items with a minimum of 1 give 4
        // threads and a share of 2, and the last would start at 6.
        if (from < count)
            helpers.emplace_back(work, from, std::min(count, from + share));
    }
    if (count > 0)
        work(0, std::min(count, share));
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace platform::Dispatch
