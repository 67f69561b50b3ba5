/*
 * Runs the steps of a photo sync group by group, and decides when a chain of groups goes on, stops
 * or ends. A chain runs either serially, where each finished group starts its successor and passes
 * the end block along, or through a shared run object that keeps several plain adds going at once.
 * Both ways meet in finishWithForcedEnd, which is reached only after claimEnd has let a group's
 * first end through. A process-wide count of consecutive failures is shared by both ways and goes
 * back to zero before a chain's end block runs. Reports go to a weakly held delegate and are
 * dropped once it is gone.
 */
#include "sync/ZVSyncStepGroup.h"

#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSynchManager.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Groups that failed in a row, across chains; touched on the main thread only.
int s_failedGroupsInARow = 0;
// The 31st failed group in a row ends the run.
constexpr int MaxFailedGroupsInARow = 31;

void logGroup(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

} // namespace

// One overlapping run of a chain. Lives while a group it started runs or
// groups are left to start; touched on the main thread only.
struct ZVSyncStepChainRun : std::enable_shared_from_this<ZVSyncStepChainRun>
{
    // The head of the part not yet started; it keeps that part alive through the next links and is
    // null once the chain is used up.
    ZVSyncStepGroupPtr nextToStart;
    int overlap = 1;
    qint64 overlapBytes = 0;
    // The sizes of the files being added now.
    qint64 runningBytes = 0;
    // Sizes are remembered from the start of each group, because addedFileSize asks the delegate
    // again and could answer differently by the time the group ends. Groups that run alone have no
    // entry.
    QHash<const ZVSyncStepGroup *, qint64> runningSizes;
    ZVSyncStepGroup::EndBlock end;
    // The groups running now, and their keys (a path runs once at a time).
    QList<ZVSyncStepGroupPtr> running;
    QSet<QString> runningKeys;
    bool runningAlone = false;
    bool pumping = false;
    bool ended = false;
    // The first group that ended the chain by force, with its error.
    ZVSyncStepGroupPtr forcedBy;
    // Kept until the last running group has ended, since only then does the delegate hear of the
    // forced end.
    platform::Error forcedError;

    // Two paths count as the same when their normalised forms match, so differently written forms
    // of one path cannot run side by side.
    static QString keyOf(const ZVSyncStepGroup &group) { return ZVSyncFile::lowerUniPathForUniPath(group.uniPath()); }

    // Starts groups in chain order until a limit is met. With overlap 3, overlapBytes 100 and adds
    // of 60, 30 and 20 bytes, the first two start (90 in total) and the third waits, as 110 is
    // over the limit. When the 60 ends, 30 + 20 = 50 fits and the third starts. A group that has
    // to wait also holds back those behind it, which keeps the order.
    void pump()
    {
        // A group's end may come while a group is being started; the loop
        // that is already starting groups picks up its free place.
        if (pumping)
            return;
        pumping = true;
        // A group that ends during its own start lets go of its reference to this run, so the loop
        // holds one of its own until it has finished.
        const std::shared_ptr<ZVSyncStepChainRun> keep = shared_from_this();
        // The conditions are read afresh each round, because the group just started may already
        // have ended, or have forced the end of the chain.
        while (forcedBy == nullptr && nextToStart && !runningAlone && running.size() < overlap) {
            const ZVSyncStepGroupPtr group = nextToStart;
            const qint64 size = group->addedFileSize();
            // A size of -1 marks a group that is not a plain add of known size. It runs alone, as
            // does an add bigger than the whole byte limit.
            const bool alone = size < 0 || size > overlapBytes;
            // The limits count only while something is running. With nothing running the next
            // group starts whatever its size, so an oversized add cannot block the chain.
            if (!running.isEmpty() &&
                (alone || runningBytes + size > overlapBytes || runningKeys.contains(keyOf(*group))))
                break;
            // The chain moves on before the group starts, so an end that arrives during the start
            // already finds the right successor.
            nextToStart = group->next();
            running.append(group);
            runningKeys.insert(keyOf(*group));
            runningAlone = alone;
            if (!alone) {
                runningBytes += size;
                runningSizes.insert(group.get(), size);
            }
            // Has to be set before the group starts: finishWithForcedEnd looks at it to choose
            // between this run and the serial path. The group gets no end block, as the run keeps
            // the chain's own.
            group->m_chainRun = keep;
            group->execOperationWithEnd(nullptr);
        }
        // Cleared first, because finishIfDone refuses to end the run while groups are being
        // started.
        pumping = false;
        finishIfDone();
    }

    // Takes an ended group off the books, reports it and fills the free place. Groups still
    // running after a forced end also pass through here, and those that end normally are still
    // reported as complete.
    void groupEnded(ZVSyncStepGroup *group, bool forcedEnd)
    {
        const auto found = std::find_if(running.begin(), running.end(),
                                        [group](const ZVSyncStepGroupPtr &held) { return held.get() == group; });
        if (found == running.end())
            return;
        // Holds the group past its removal from the list, which may have been the last owner, so
        // that it can still be reported.
        const ZVSyncStepGroupPtr ending = *found;
        running.erase(found);
        runningKeys.remove(keyOf(*ending));
        // For a group that ran alone, take finds no entry and gives 0, so the sum stays right.
        runningBytes -= runningSizes.take(group);
        runningAlone = false;
        if (forcedEnd) {
            // Only the first forced end counts. A later one, such as a 32nd failure in a row from
            // a group that was still running, changes neither the group nor the error that the
            // delegate will get.
            if (!forcedBy) {
                forcedBy = ending;
                forcedError = ending->m_forceEndError.isNull()
                                  ? ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeUnknown)
                                  : ending->m_forceEndError;
                logGroup(
                    QStringLiteral("step group %1 ends the run: %2").arg(ending->uniPath(), forcedError.description()));
            }
        } else {
            ending->notifyComplete();
        }
        pump();
    }

    // Ends the run once nothing is running and either the chain is used up or a group forced the
    // end. It can be called at any time and does nothing until then.
    void finishIfDone()
    {
        if (ended || pumping || !running.isEmpty() || (nextToStart && !forcedBy))
            return;
        // Set before the delegate and the end block are called, so a call back into this run from
        // either of them cannot end it twice.
        ended = true;
        nextToStart.reset();
        if (forcedBy) {
            if (const auto delegate = forcedBy->delegate())
                delegate->stepGroupDidForceEndWithError(forcedBy.get(), forcedError);
        }
        forcedBy.reset();
        s_failedGroupsInARow = 0;
        // The block is moved out of the run before it is called, so whatever it captured is
        // released when this function returns.
        if (const ZVSyncStepGroup::EndBlock finished = std::exchange(end, nullptr))
            finished();
    }
};

std::optional<ZVSyncFileMap> ZVSyncStepGroupDelegate::stepGroupNeedFilesDict1BeforeSync(ZVSyncStepGroup *)
{
    return std::nullopt;
}

std::optional<ZVSyncFileMap> ZVSyncStepGroupDelegate::stepGroupNeedFilesDict2BeforeSync(ZVSyncStepGroup *)
{
    return std::nullopt;
}

void ZVSyncStepGroupDelegate::stepGroupDidDelFileWithStepPathFile(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                                  const QString &, const ZVSyncFilePtr &)
{}

void ZVSyncStepGroupDelegate::stepGroupDidAddFileWithStepFile(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                              const ZVSyncFilePtr &)
{}

void ZVSyncStepGroupDelegate::stepGroupDidMetaDataUpdateWithStepMetaData(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                                         const ZVSyncFileMetaDataPtr &)
{}

void ZVSyncStepGroupDelegate::stepGroupDidRecordSourceWithStepPathFile(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                                       const QString &, const ZVSyncFilePtr &)
{}

void ZVSyncStepGroupDelegate::stepGroupDidComplete(ZVSyncStepGroup *) {}

void ZVSyncStepGroupDelegate::stepGroupDidForceEndWithError(ZVSyncStepGroup *, const platform::Error &) {}

// The base answer lets groups go on, so a delegate that does not override this never stops a run
// for a changed phone.
bool ZVSyncStepGroupDelegate::stepGroupCanReachTheRunsPhone(ZVSyncStepGroup *)
{
    return true;
}

ZVSyncStepGroup::ZVSyncStepGroup(QObject *parent) : ZVBaseModel(parent) {}
ZVSyncStepGroup::~ZVSyncStepGroup() = default;

// Reads 0 from within a chain's end block, since the count is reset just before. The delegate's
// forced-end report comes earlier and still sees the count that led to it.
int ZVSyncStepGroup::failedGroupsInARow()
{
    return s_failedGroupsInARow;
}

// Hands out a reference to a single static object, so assigning to the result sets the hook for
// the whole process. Callers must test it before calling, as an empty std::function throws.
std::function<void(const QString &)> &ZVSyncStepGroup::conflictOverwriteHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void ZVSyncStepGroup::execChainWithEnd(const ZVSyncStepGroupPtr &head, int overlap, qint64 overlapBytes, EndBlock end)
{
    auto run = std::make_shared<ZVSyncStepChainRun>();
    run->nextToStart = head;
    // With an overlap of 0 or less the pump could start nothing and the end block would never run,
    // so at least one place is kept.
    run->overlap = std::max(1, overlap);
    run->overlapBytes = std::max<qint64>(0, overlapBytes);
    run->end = std::move(end);
    if (!head) {
        // Nothing to run: the end still comes from the event loop, as a
        // group's would.
        platform::Dispatch::main([run] { run->finishIfDone(); });
        return;
    }
    run->pump();
}

// Gives the size that execChainWithEnd uses to decide on overlap; -1 makes the group run alone. A
// second file step, a step other than an add, a missing item, an Unequal item, and a source that
// is not listed or has a negative size all give -1. Metadata steps do not matter here.
qint64 ZVSyncStepGroup::addedFileSize()
{
    ZVSyncStepPtr fileStep;
    for (const ZVSyncStepPtr &step : std::as_const(m_steps)) {
        if (!step || !step->isFileStep())
            continue;
        if (fileStep)
            return -1;
        fileStep = step;
    }
    if (!fileStep || fileStep->type() != ZVSyncStepTypeAdd || !m_item || m_item->kind() == ZVSyncItem::Kind::Unequal)
        return -1;
    // The file comes from the side the step does not change: a step that affects the local device
    // is looked up among device 2's files, any other among device 1's.
    const ZVSyncFilePtr source = fileBeforeSyncInDevice1(!fileStep->isEffectLocalDevice(), m_uniPath);
    return source && source->size() >= 0 ? source->size() : -1;
}

void ZVSyncStepGroup::execOperationWithEnd(EndBlock end)
{
    m_end = std::move(end);
    QList<ZVSyncStepPtr> fileSteps;
    QList<ZVSyncStepPtr> metaDataSteps;
    for (const ZVSyncStepPtr &step : std::as_const(m_steps)) {
        if (!step)
            continue;
        (step->isFileStep() ? fileSteps : metaDataSteps).append(step);
    }
    logGroup(QStringLiteral("step group %1: %2 file steps, %3 metadata steps")
                 .arg(m_uniPath)
                 .arg(fileSteps.size())
                 .arg(metaDataSteps.size()));
    // Null when the group has no metadata step. Where there are file steps, only this first one is
    // passed on.
    const ZVSyncStepPtr metaDataStep = metaDataSteps.value(0);
    if (fileSteps.size() == 1) {
        execSingleStepMetaDataStepPathCompletion(fileSteps.first(), metaDataStep, m_uniPath, {});
    } else if (fileSteps.size() == 2) {
        execReplaceBothSidesWithStepsMetaDataStep(fileSteps, metaDataStep);
    } else if (fileSteps.isEmpty()) {
        execMetaDataOnlyWithSteps(metaDataSteps);
    } else {
        // A plan never builds such a group; it fails rather than leave the
        // chain waiting, and touches no device.
        logGroup(QStringLiteral("step group %1 has %2 file steps; not run").arg(m_uniPath).arg(fileSteps.size()));
        endLater([fileSteps](ZVSyncStepGroup *group) {
            for (const ZVSyncStepPtr &step : fileSteps)
                step->setStatus(ZVSyncStepStatusFailure);
            group->endWithFailure(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeUnknown));
        });
    }
}

bool ZVSyncStepGroup::claimEnd()
{
    if (m_ended) {
        logGroup(QStringLiteral("step group %1 ended a second time; ignored").arg(m_uniPath));
        return false;
    }
    m_ended = true;
    return true;
}

// Counts the result before ending the group. 30 failures and then a success bring the count back
// to 0, while a 31st failure turns this end into a forced one that carries the group's own error.
// In an overlapping run the count follows the order in which groups end, not chain order.
void ZVSyncStepGroup::didCompleteWithSuccess(bool success)
{
    if (!claimEnd())
        return;
    if (success) {
        s_failedGroupsInARow = 0;
    } else {
        ++s_failedGroupsInARow;
    }
    if (s_failedGroupsInARow >= MaxFailedGroupsInARow) {
        logGroup(QStringLiteral("%1 step groups failed in a row; the run ends").arg(s_failedGroupsInARow));
        m_forceEndError = m_failureError;
        finishWithForcedEnd(true);
    } else {
        finishWithForcedEnd(false);
    }
}

// Leaves the failure count as it is, unlike didCompleteWithSuccess, so this end neither adds a
// failure nor breaks a row of them.
void ZVSyncStepGroup::didCompleteWithForcedEnd(bool forcedEnd)
{
    if (!claimEnd())
        return;
    finishWithForcedEnd(forcedEnd);
}

void ZVSyncStepGroup::finishWithForcedEnd(bool forcedEnd)
{
    // The delegate's answer or the end block may release the chain and this
    // group with it: what the end needs is taken first, and nothing of the
    // group is touched after them.
    if (const std::shared_ptr<ZVSyncStepChainRun> run = std::exchange(m_chainRun, nullptr)) {
        run->groupEnded(this, forcedEnd);
        return;
    }
    const ZVSyncStepGroupPtr next = m_next;
    const EndBlock end = m_end;
    if (!forcedEnd) {
        notifyComplete();
        if (next) {
            // The same end block travels down the chain, and the last group, or the one that
            // forces the end, runs it.
            next->execOperationWithEnd(end);
            return;
        }
    } else {
        const platform::Error error =
            m_forceEndError.isNull() ? ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeUnknown) : m_forceEndError;
        logGroup(QStringLiteral("step group %1 ends the run: %2").arg(m_uniPath, error.description()));
        if (const auto delegate = this->delegate())
            delegate->stepGroupDidForceEndWithError(this, error);
    }
    s_failedGroupsInARow = 0;
    if (end)
        end();
}

void ZVSyncStepGroup::endWithFailure(const platform::Error &error)
{
    m_failureError = error.isNull() ? ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeUnknown) : error;
    didCompleteWithSuccess(false);
}

// Checks for an earlier end before storing the error, so a late device error cannot replace the
// one the chain ended with.
void ZVSyncStepGroup::forceEndWithError(const platform::Error &error)
{
    if (m_ended)
        return;
    m_forceEndError = error;
    didCompleteWithForcedEnd(true);
}

void ZVSyncStepGroup::endLater(std::function<void(ZVSyncStepGroup *)> ending)
{
    platform::Dispatch::main([this, ending = std::move(ending)] { ending(this); }, this);
}

void ZVSyncStepGroup::notifyDelFileWithStepPathFile(const ZVSyncStepPtr &step, const QString &path,
                                                    const ZVSyncFilePtr &file)
{
    if (const auto delegate = this->delegate())
        delegate->stepGroupDidDelFileWithStepPathFile(this, step, path, file);
}

void ZVSyncStepGroup::notifyAddFileWithStepFile(const ZVSyncStepPtr &step, const ZVSyncFilePtr &file)
{
    if (const auto delegate = this->delegate())
        delegate->stepGroupDidAddFileWithStepFile(this, step, file);
}

void ZVSyncStepGroup::notifyPushSourceWithStepPathFile(const ZVSyncStepPtr &step, const QString &path,
                                                       const ZVSyncFilePtr &file)
{
    // Only an Unequal item is reported. The path is normalised here, whereas
    // notifyDelFileWithStepPathFile passes on its path as given.
    if (!m_item || m_item->kind() != ZVSyncItem::Kind::Unequal)
        return;
    if (const auto delegate = this->delegate())
        delegate->stepGroupDidRecordSourceWithStepPathFile(this, step, ZVSyncFile::lowerUniPathForUniPath(path), file);
}

void ZVSyncStepGroup::notifyMetaDataUpdateWithStepMetaData(const ZVSyncStepPtr &step,
                                                           const ZVSyncFileMetaDataPtr &metaData)
{
    if (const auto delegate = this->delegate())
        delegate->stepGroupDidMetaDataUpdateWithStepMetaData(this, step, metaData);
}

void ZVSyncStepGroup::notifyComplete()
{
    if (const auto delegate = this->delegate())
        delegate->stepGroupDidComplete(this);
}

// True once no step is ready or executing, whatever the results: one succeeded and one failed step
// make the group complete and a failure, but not a success. A group without steps is complete and
// successful.
bool ZVSyncStepGroup::isComplete() const
{
    return std::none_of(m_steps.begin(), m_steps.end(), [](const ZVSyncStepPtr &step) {
        return step && (step->status() == ZVSyncStepStatusReady || step->status() == ZVSyncStepStatusExecuting);
    });
}

bool ZVSyncStepGroup::isSuccess() const
{
    return std::all_of(m_steps.begin(), m_steps.end(),
                       [](const ZVSyncStepPtr &step) { return !step || step->status() == ZVSyncStepStatusSuccess; });
}

bool ZVSyncStepGroup::isFailure() const
{
    return std::any_of(m_steps.begin(), m_steps.end(),
                       [](const ZVSyncStepPtr &step) { return step && step->status() == ZVSyncStepStatusFailure; });
}

QString ZVSyncStepGroup::description() const
{
    QString text = QStringLiteral("\nStepGroup===============beigin===================\n");
    text += QStringLiteral("filePath=%1\n").arg(m_uniPath);
    for (const ZVSyncStepPtr &step : m_steps) {
        if (step)
            text += step->description();
    }
    text += QStringLiteral("StepGroup===============end======================\n");
    return text;
}
