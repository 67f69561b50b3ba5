#pragma once
// Every step of a sync run for one photo path: at most one file step per side
// and any number of metadata steps (only the first runs). The plan links the
// groups into a chain through `next`; the session starts the head and hears
// each group's reports through ZVSyncStepGroupDelegate. A chain started at its
// head runs its groups strictly one after another on the main thread;
// execChainWithEnd lets a few groups that only add a photo overlap, in chain
// order. Each group ends exactly once (success, failure, or a forced end that
// stops the chain: cancel at a group's start, the phone gone (code 44), or 31
// failed groups in a row), and the end block of the chain runs exactly once.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncStep.h"

#include "ZVBaseModel/ZVBaseModel.h"
#include "platform/Error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ZVSyncStepGroup;
struct ZVSyncStepChainRun;
using ZVSyncStepGroupPtr = std::shared_ptr<ZVSyncStepGroup>;
// Group key (uniPath) → group.
using ZVSyncStepGroupMap = QHash<QString, ZVSyncStepGroupPtr>;

// What a group reports to (the session). Every method is optional: the base
// forms do nothing, and a dictionary request the delegate does not answer
// (nullopt) reads as no dictionary, so every lookup in it finds nothing.
class ZVSyncStepGroupDelegate
{
public:
    virtual ~ZVSyncStepGroupDelegate() = default;
    virtual std::optional<ZVSyncFileMap> stepGroupNeedFilesDict1BeforeSync(ZVSyncStepGroup *group);
    virtual std::optional<ZVSyncFileMap> stepGroupNeedFilesDict2BeforeSync(ZVSyncStepGroup *group);
    // `path` is the deleted file's normalised key.
    virtual void stepGroupDidDelFileWithStepPathFile(ZVSyncStepGroup *group, const ZVSyncStepPtr &step,
                                                     const QString &path, const ZVSyncFilePtr &file);
    virtual void stepGroupDidAddFileWithStepFile(ZVSyncStepGroup *group, const ZVSyncStepPtr &step,
                                                 const ZVSyncFilePtr &file);
    virtual void stepGroupDidMetaDataUpdateWithStepMetaData(ZVSyncStepGroup *group, const ZVSyncStepPtr &step,
                                                            const ZVSyncFileMetaDataPtr &metaData);
    // A push carried a change from the side the step does not touch: that
    // side's record of the path becomes `file` as the step found it (none:
    // the path is gone there), so the record describes both sides as a full
    // run's would. Nothing on a device changed by it.
    virtual void stepGroupDidRecordSourceWithStepPathFile(ZVSyncStepGroup *group, const ZVSyncStepPtr &step,
                                                          const QString &path, const ZVSyncFilePtr &file);
    virtual void stepGroupDidComplete(ZVSyncStepGroup *group);
    // Called once, just before the chain's end block, when a group ends the
    // chain by force: with the phone's error when it is gone (code 44), a
    // sync-domain error with code -1060 on cancel, or the last failure's
    // error when too many groups failed in a row. Lets the listener end the
    // run with that error instead of reporting a finished sync.
    virtual void stepGroupDidForceEndWithError(ZVSyncStepGroup *group, const platform::Error &error);
    // Asked before each group touches a device: false once the phone bound
    // to the phone device is no longer the one the run started with (it left
    // and another took its place). The group then ends the run as if the
    // phone had gone (code 44), before it touches anything.
    virtual bool stepGroupCanReachTheRunsPhone(ZVSyncStepGroup *group);
};

class ZVSyncStepGroup : public ZVBaseModel
{
    Q_OBJECT
    friend struct ZVSyncStepChainRun;

public:
    using EndBlock = std::function<void()>;

    Q_INVOKABLE explicit ZVSyncStepGroup(QObject *parent = nullptr);
    ~ZVSyncStepGroup() override;

    QString uniPath() const { return m_uniPath; }
    void setUniPath(const QString &uniPath) { m_uniPath = uniPath; }
    QList<ZVSyncStepPtr> &steps() { return m_steps; }
    const QList<ZVSyncStepPtr> &steps() const { return m_steps; }
    void addStep(const ZVSyncStepPtr &step) { m_steps.append(step); }
    std::shared_ptr<ZVSyncStepGroupDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<ZVSyncStepGroupDelegate> &delegate) { m_delegate = delegate; }
    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    ZVSyncStepGroupPtr next() const { return m_next; }
    void setNext(const ZVSyncStepGroupPtr &next) { m_next = next; }
    EndBlock end() const { return m_end; }

    // Stores the end block and runs the group; returns at once, the group's
    // work finishes in device callbacks on the main queue.
    void execOperationWithEnd(EndBlock end);
    // Runs the chain from `head` as execOperationWithEnd does, except that up
    // to `overlap` groups whose only file step adds a file of a known size
    // run at once, as long as the files being added come to at most
    // `overlapBytes` (a larger one runs alone): one photo's transfer no longer
    // waits on the thread hops of the one before, and a stop still waits
    // for little more than one large file. Groups are started in chain
    // order; any other group (a delete, a replacement, a conflict, metadata
    // only) runs with no other group running, and a group never runs beside
    // one of the same path. A forced end starts nothing more; the delegate
    // hears of it and the end block runs once the groups still running have
    // ended. Returns at once.
    static void execChainWithEnd(const ZVSyncStepGroupPtr &head, int overlap, qint64 overlapBytes, EndBlock end);
    // The size of the file the group adds when its only file step is an add
    // of a file the delegate lists; -1 for any other group.
    qint64 addedFileSize();
    // Ends the group as succeeded or failed (31 failures in a row force the
    // end of the chain).
    void didCompleteWithSuccess(bool success);
    // NO: reports the group and starts the next one; YES: ends the chain.
    void didCompleteWithForcedEnd(bool forcedEnd);

    void notifyDelFileWithStepPathFile(const ZVSyncStepPtr &step, const QString &path, const ZVSyncFilePtr &file);
    void notifyAddFileWithStepFile(const ZVSyncStepPtr &step, const ZVSyncFilePtr &file);
    void notifyMetaDataUpdateWithStepMetaData(const ZVSyncStepPtr &step, const ZVSyncFileMetaDataPtr &metaData);
    // After a push's file step: the side the change came from holds `file`
    // at the path (none: nothing). Does nothing in a full run, whose
    // listing already is that side's record.
    void notifyPushSourceWithStepPathFile(const ZVSyncStepPtr &step, const QString &path, const ZVSyncFilePtr &file);
    void notifyComplete();

    bool isComplete() const;
    bool isSuccess() const;
    bool isFailure() const;
    // The error with which the group failed (a device's answer, or -1000
    // when it had none); null while it has not failed.
    platform::Error failureError() const { return m_failureError; }
    QString description() const;

    // The process-wide count of groups that failed in a row (tests read it).
    static int failedGroupsInARow();
    // Called on the main thread, with the photo's uniPath, in the moment a
    // conflict has kept the phone's version and is about to put the
    // computer's in its place on the phone. Empty unless a test sets it to
    // change the phone in that moment.
    static std::function<void(const QString &uniPath)> &conflictOverwriteHook();

    // The work of one group, by the number of its file steps.
    void execSingleStepMetaDataStepPathCompletion(const ZVSyncStepPtr &fileStep, const ZVSyncStepPtr &metaDataStep,
                                                  const QString &path, const std::function<void()> &completion);
    void execReplaceBothSidesWithStepsMetaDataStep(const QList<ZVSyncStepPtr> &fileSteps,
                                                   const ZVSyncStepPtr &metaDataStep);
    void execMetaDataOnlyWithSteps(const QList<ZVSyncStepPtr> &metaDataSteps);

private:
    // Ends the group as failed, keeping the error for a forced end by the
    // count of failures in a row.
    void endWithFailure(const platform::Error &error);
    // Ends the chain by force with the error that caused it.
    void forceEndWithError(const platform::Error &error);
    // A device failure of the listed steps: they get status 3; the phone gone
    // (code 44) ends the run, any other error fails the group.
    void failStepsWithError(const QList<ZVSyncStepPtr> &steps, const platform::Error &error);
    // Runs an end decided before any device was asked from the event loop,
    // so the caller of execOperationWithEnd never sees its end block run
    // inside that call and a chain of such groups never nests deeper.
    void endLater(std::function<void(ZVSyncStepGroup *)> ending);
    // When the item was cancelled: ends the chain (queued, error -1060) and
    // answers true; nothing is touched.
    bool endIfCancelled();
    // Whether the group may still end (false once it ended, with a log line).
    bool claimEnd();
    // The end itself, once claimed.
    void finishWithForcedEnd(bool forcedEnd);

    // The file of the path in the dictionary of device 1 (or 2) before the
    // sync, asked of the delegate; null when there is none.
    ZVSyncFilePtr fileBeforeSyncInDevice1(bool device1, const QString &path);
    // The whole dictionary of device 1 (or 2) as the delegate hands it out
    // now; empty without one.
    ZVSyncFileMap filesBeforeSync(bool device1);
    // The device a metadata step writes to: the item's device 1 when the step
    // changes it, else device 2.
    ZVSyncDevice *chosenDeviceForMetaDataStep(const ZVSyncStepPtr &metaDataStep) const;
    // Writes one record (file type 1, sync scene) and applies the outcome
    // rule: step status, an optional report, the group's end.
    void writeMetaDataThenEnd(ZVSyncDevice *device, const ZVSyncStepPtr &metaDataStep,
                              const ZVSyncFileMetaDataPtr &record, bool report);
    void execLocalFileStep(const ZVSyncStepPtr &fileStep, const ZVSyncStepPtr &metaDataStep, const QString &path,
                           const ZVSyncFilePtr &targetFile, const ZVSyncFilePtr &sourceFile);
    void execRemoteFileStep(const ZVSyncStepPtr &fileStep, const ZVSyncStepPtr &metaDataStep,
                            const ZVSyncFilePtr &targetFile, const ZVSyncFilePtr &sourceFile);
    // Copies the source file from the phone into the Mac library: an add, or,
    // with the library file it replaces, a replace (that file goes to the
    // bin once the phone's is whole on the computer).
    void uploadToLocalFromPhone(const ZVSyncStepPtr &fileStep, const ZVSyncStepPtr &metaDataStep, const QString &path,
                                const ZVSyncFilePtr &sourceFile, const ZVSyncFilePtr &replacedFile = nullptr);
    // 0.5 s after a photo reached the phone: record d toward the chosen
    // device, or record e to the phone.
    void phoneAddMetaDataTail(const ZVSyncStepPtr &metaDataStep, const ZVSyncFilePtr &sourceFile);
    // After a file step on the Mac: record a, or the group's success.
    void localMetaDataTail(const ZVSyncStepPtr &metaDataStep, const QString &path);

    QString m_uniPath = QStringLiteral("");
    QList<ZVSyncStepPtr> m_steps;
    std::weak_ptr<ZVSyncStepGroupDelegate> m_delegate;
    ZVSyncItemPtr m_item;
    ZVSyncStepGroupPtr m_next;
    EndBlock m_end;
    // The overlapping run this group was started by, if any (until it ends).
    std::shared_ptr<ZVSyncStepChainRun> m_chainRun;
    bool m_ended = false;
    platform::Error m_failureError;
    platform::Error m_forceEndError;
};
