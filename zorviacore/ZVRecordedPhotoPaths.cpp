/*
 * Hands one set of paths from a providing thread to a waiting one: the state leaves Waiting once,
 * under the mutex, and that change wakes the waiters.
 */
#include "zorviacore/ZVRecordedPhotoPaths.h"

#include <QDeadlineTimer>

#include <utility>

namespace {

// How often a waiting listing looks at its cancel flag: a quit must not wait
// for the computer's record.
constexpr int CancelCheckMilliseconds = 50;

} // namespace

void ZVRecordedPhotoPaths::provide(Paths paths)
{
    const QMutexLocker lock(&m_mutex);
    if (m_state != State::Waiting)
        return;
    m_paths = std::move(paths);
    m_state = State::Provided;
    m_settled.wakeAll();
}

void ZVRecordedPhotoPaths::withdraw()
{
    const QMutexLocker lock(&m_mutex);
    if (m_state != State::Waiting)
        return;
    m_state = State::Withdrawn;
    m_settled.wakeAll();
}

bool ZVRecordedPhotoPaths::isSettled() const
{
    const QMutexLocker lock(&m_mutex);
    return m_state != State::Waiting;
}

std::optional<ZVRecordedPhotoPaths::Paths> ZVRecordedPhotoPaths::wait(const std::function<bool()> &cancelled)
{
    QMutexLocker lock(&m_mutex);
    while (m_state == State::Waiting) {
        // Called with the mutex held, which is not recursive: cancelled must not call back into
        // this object.
        if (cancelled && cancelled())
            return std::nullopt;
        // Sleeping releases the mutex so provide or withdraw can get in; a wake-up or timeout just
        // leads back to the state check.
        m_settled.wait(&m_mutex, QDeadlineTimer(CancelCheckMilliseconds));
    }
    if (m_state != State::Provided)
        return std::nullopt;
    Paths given;
    given.paths = std::exchange(m_paths.paths, {});
    given.recordedCount = m_paths.recordedCount;
    return given;
}
