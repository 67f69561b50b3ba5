#pragma once
// Main and background queues. main() queues a function to the Qt main event
// loop; global() runs it on the global thread pool; after() runs it on the main
// loop once the delay has passed. A SerialQueue runs its functions one at a
// time, in the order given, on a pool thread. A context object, when given,
// cancels the call if it is destroyed before the call runs. apply() runs a
// loop's ranges at once and waits for them.

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <deque>
#include <functional>

namespace platform::Dispatch {

using Task = std::function<void()>;

// Queued to the main thread's event loop (also when already on it).
void main(Task task, const QObject *context = nullptr);
// Runs now when on the main thread, otherwise queues and waits for it.
// False only when the application quits before the main thread took the
// task: it then never runs, and the caller goes on without it (the quitting
// main thread waits for the pool's threads, so waiting for it would hang).
bool mainSync(const Task &task);
// Runs on the global thread pool.
void global(Task task);
// Runs on the main thread after the delay, unless the context is gone.
void after(int milliseconds, Task task, const QObject *context = nullptr);

bool isMainThread();

// Runs work over [0, count) in contiguous ranges at once, on up to four
// threads (the calling one among them), no range shorter than
// minimumPerThread, and returns once every range has run: a loop over many
// independent items, such as the entries of a folder of 100,000 photos. The
// helpers are threads of their own, so a pool thread may call it without
// waiting for the pool.
void apply(size_t count, size_t minimumPerThread, const std::function<void(size_t from, size_t to)> &work);

class SerialQueue
{
public:
    explicit SerialQueue(QString label = {});
    ~SerialQueue(); // waits for queued work to finish
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void async(Task task);
    // Runs the task on the queue and waits for it; safe to call from the queue itself.
    void sync(const Task &task);
    bool isCurrent() const;
    const QString &label() const { return m_label; }
    void waitUntilIdle();

private:
    void drain();

    QString m_label;
    QMutex m_mutex;
    std::deque<Task> m_tasks;
    bool m_running = false;
    QThreadPool m_pool;
};

} // namespace platform::Dispatch
