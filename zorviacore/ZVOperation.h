#pragma once
// The handle of a running device operation (a transfer, a thumbnail request).
// cancel() asks it to stop at its next step; a cancelled transfer still ends
// with its one finish callback, marked stopped. Safe from any thread.

#include <atomic>
#include <memory>

class ZVOperation
{
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }
    void markFinished() { m_finished = true; }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
};

using ZVOperationPtr = std::shared_ptr<ZVOperation>;
