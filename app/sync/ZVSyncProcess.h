#pragma once
// One small asynchronous step of a sync run. A run is two chains of processes
// (the pre-processes before any file is touched, the post-processes after the
// file work). A concrete process overrides execOperationWithEnd: it does its
// work (on any queue), sets its results and `resultError` (null on success; a
// retried process sets it on every attempt), then calls the base
// execOperationWithEnd with the same end block. The base is the hand-off: on
// the main queue it retries (while `retryCountIfHasError` lasts, after
// `retryIntervalIfHasError` ms), else calls `completion` once, then starts
// `next` unless the process failed and blocks, else calls the end block. So
// the end block of a chain runs exactly once.
//
// Each process holds its successor, so the first keeps the chain alive; a
// running process is kept alive by its own pending work (the hand-off holds a
// shared reference). Processes are QObjects only so that they can be the
// object of a notification.

#include "platform/Error.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class ZVSyncProcess;
using ZVSyncProcessPtr = std::shared_ptr<ZVSyncProcess>;

class ZVSyncProcess : public QObject, public std::enable_shared_from_this<ZVSyncProcess>
{
public:
    using EndBlock = std::function<void()>;
    // Called with the process itself, on the main queue.
    using Completion = std::function<void(ZVSyncProcess *process)>;

    ZVSyncProcess();
    ~ZVSyncProcess() override;

    // The class name, for log lines.
    virtual QString processName() const;

    // Links each element to the one after it, in order; the last element's
    // `next` is left as it is.
    static void linkWithProcesses(const QList<ZVSyncProcessPtr> &processes);

    // Overridden by every concrete process; the base is the hand-off.
    virtual void execOperationWithEnd(EndBlock end);

    ZVSyncProcessPtr next() const { return m_next; }
    void setNext(const ZVSyncProcessPtr &next) { m_next = next; }
    bool blockedIfHasError() const { return m_blockedIfHasError; }
    void setBlockedIfHasError(bool blocked) { m_blockedIfHasError = blocked; }
    qint64 retryCountIfHasError() const { return m_retryCountIfHasError; }
    void setRetryCountIfHasError(qint64 count) { m_retryCountIfHasError = count; }
    // Milliseconds; 0 or less retries at once.
    double retryIntervalIfHasError() const { return m_retryIntervalIfHasError; }
    void setRetryIntervalIfHasError(double milliseconds) { m_retryIntervalIfHasError = milliseconds; }
    platform::Error resultError() const { return m_resultError; }
    void setResultError(const platform::Error &error) { m_resultError = error; }
    Completion completion() const { return m_completion; }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

private:
    // The work of the hand-off, on the main queue: retry, report, go on or end.
    void handOffWithEnd(EndBlock end);

    ZVSyncProcessPtr m_next;
    bool m_blockedIfHasError = true;
    qint64 m_retryCountIfHasError = 0;
    double m_retryIntervalIfHasError = 0;
    platform::Error m_resultError;
    Completion m_completion;
};

// Marks the family of the pre-processes (before the file work).
class ZVSyncPreProcess : public ZVSyncProcess
{
public:
    using ZVSyncProcess::ZVSyncProcess;
};

// Marks the family of the post-processes (after the file work).
class ZVSyncSufProcess : public ZVSyncProcess
{
public:
    using ZVSyncProcess::ZVSyncProcess;
};
