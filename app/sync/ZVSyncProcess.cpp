/*
 * Passes control along a chain of processes on the main queue. The base execOperationWithEnd only
 * queues handOffWithEnd, which retries the same process, starts the next one or runs the end
 * block. The end block is moved from step to step, so just one holder can run it.
 */
#include "sync/ZVSyncProcess.h"

#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"

#include <QPointer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

ZVSyncProcess::ZVSyncProcess() = default;
ZVSyncProcess::~ZVSyncProcess() = default;

QString ZVSyncProcess::processName() const
{
    // The dynamic class, so a process that names nothing itself still reads
    // as itself in the log.
    const char *mangled = typeid(*this).name();
    int status = 0;
    // Given no buffer, __cxa_demangle allocates the result with malloc, hence the free below; on
    // failure the mangled name is used.
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

void ZVSyncProcess::linkWithProcesses(const QList<ZVSyncProcessPtr> &processes)
{
    // A null element breaks the chain: {A, null, B} sets A's next to null and leaves B unlinked.
    // Lists of one or none change nothing.
    for (qsizetype i = 1; i < processes.size(); ++i) {
        if (processes.at(i - 1))
            processes.at(i - 1)->setNext(processes.at(i));
    }
}

void ZVSyncProcess::execOperationWithEnd(EndBlock end)
{
    // The queued block keeps the process alive until it has run; a process
    // made outside a shared pointer is only guarded against having gone.
    const ZVSyncProcessPtr self = weak_from_this().lock();
    const QPointer<ZVSyncProcess> guard(this);
    platform::Dispatch::main([self, guard, end = std::move(end)]() mutable {
        ZVSyncProcess *process = self ? self.get() : guard.data();
        if (process)
            process->handOffWithEnd(std::move(end));
    });
}

void ZVSyncProcess::handOffWithEnd(EndBlock end)
{
    // A count of 2 allows three attempts in all. The completion is skipped for an attempt that
    // will be retried.
    if (m_resultError && m_retryCountIfHasError > 0) {
        --m_retryCountIfHasError;
        ZVLogger::debug(QStringLiteral("[file_sync] pre process current is %1, will retrying {remaidRetryCount=%2} "
                                       "==========================end")
                            .arg(processName())
                            .arg(m_retryCountIfHasError));
        if (m_retryIntervalIfHasError > 0) {
            ZVLogger::debug(QStringLiteral("[file_sync] delay exec process"));
            const ZVSyncProcessPtr self = weak_from_this().lock();
            const QPointer<ZVSyncProcess> guard(this);
            // Capped before the cast, as a double beyond int's range has no defined conversion.
            platform::Dispatch::after(int(std::min(m_retryIntervalIfHasError, double(INT_MAX))),
                                      [self, guard, end = std::move(end)]() mutable {
                                          ZVSyncProcess *process = self ? self.get() : guard.data();
                                          if (process)
                                              process->execOperationWithEnd(std::move(end));
                                      });
        } else {
            execOperationWithEnd(std::move(end));
        }
        return;
    }

    // Runs before the error, the blocking flag and next are read below, so changes the completion
    // makes to them take effect.
    if (m_completion)
        m_completion(this);

    if (!m_resultError || !m_blockedIfHasError) {
        ZVLogger::debug(
            QStringLiteral("[file_sync] pre process current is %1==========================end").arg(processName()));
        // The local copy keeps the next process alive during the call, even if m_next is changed
        // meanwhile.
        if (const ZVSyncProcessPtr next = m_next) {
            ZVLogger::debug(QStringLiteral("[file_sync] pre process next is %1==========================end")
                                .arg(next->processName()));
            next->execOperationWithEnd(std::move(end));
            return;
        }
    }
    // Reached when the chain has no next process or a failed one blocks it; an empty end block is
    // allowed.
    if (end)
        end();
}
