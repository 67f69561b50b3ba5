/*
 * Keeps one process-wide callback under a mutex, with an atomic flag beside it so that calls
 * without a hook return before locking.
 */
#include "zorviacore/ZVPlacementHook.h"

#include <QMutex>

#include <atomic>

namespace {

QMutex hookMutex;
ZVPlacementHook::Hook &hookSlot()
{
    static ZVPlacementHook::Hook hook;
    return hook;
}
std::atomic<bool> hookSet{false};

} // namespace

void ZVPlacementHook::set(Hook hook)
{
    const QMutexLocker locked(&hookMutex);
    hookSet = bool(hook);
    hookSlot() = std::move(hook);
}

void ZVPlacementHook::call(ZVPlacementMoment moment, const QString &path)
{
    if (!hookSet)
        return;
    // Copied out so the hook runs unlocked and may itself call set.
    Hook hook;
    {
        const QMutexLocker locked(&hookMutex);
        hook = hookSlot();
    }
    if (hook)
        hook(moment, path);
}

bool ZVPlacementHook::isSet()
{
    return hookSet;
}
