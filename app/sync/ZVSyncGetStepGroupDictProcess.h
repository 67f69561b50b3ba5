#pragma once
// The sync plan: per photo path, what is to be added, replaced or deleted on
// which side and which star or rotation is to be written where. The two-way
// plan compares the files recorded after the last run with those found now on
// both sides (a change beats a deletion; changes on both sides to different
// content are a conflict with a replace each way; nothing is deleted at a
// first sync); the one-way plan turns a list of changed files into groups for
// the receiving side. Synchronous; it makes no device calls and never fails.
//
// The two-way plan visits the paths in rising key order (the listings are
// sorted maps) and builds a group only for a path that has work, so a run
// with no change costs a walk over the listings and nothing more.

#include "sync/ZVSyncProcess.h"
#include "sync/ZVSyncStepGroup.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class ZVSyncSession;
class ZVSyncUnequalItem;

class ZVSyncGetStepGroupDictProcess : public ZVSyncPreProcess
{
public:
    std::shared_ptr<ZVSyncSession> lastSession() const { return m_lastSession; }
    void setLastSession(const std::shared_ptr<ZVSyncSession> &session) { m_lastSession = session; }
    std::shared_ptr<ZVSyncSession> currentSession() const { return m_currentSession.lock(); }
    void setCurrentSession(const std::shared_ptr<ZVSyncSession> &session) { m_currentSession = session; }
    std::shared_ptr<ZVSyncUnequalItem> unequalItem() const { return m_unequalItem; }
    void setUnequalItem(const std::shared_ptr<ZVSyncUnequalItem> &item) { m_unequalItem = item; }
    const ZVSyncStepGroupMap &resultStepGroupDict() const { return m_resultStepGroupDict; }
    ZVSyncStepGroupPtr resultStepGroupsHeader() const { return m_resultStepGroupsHeader; }

    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncGetStepGroupDictProcess"); }

    ZVSyncStepGroupMap stepGroupDictForEqualItem();
    // None when the master device is neither of the item's devices.
    std::optional<ZVSyncStepGroupMap> stepGroupDictForUnequalItem();
    QSet<QString> totalFilePathSet();

private:
    // The metadata steps of one two-way path, after its file steps.
    static void appendMetaDataSteps(QList<ZVSyncStepPtr> &steps, const ZVSyncFilePtr &c1, const ZVSyncFilePtr &c2,
                                    const QString &uuid1, const QString &uuid2);
    // Appends the group to the chain (after `tail`) and to the dictionary.
    void keepGroup(ZVSyncStepGroupMap &result, ZVSyncStepGroupPtr &tail, const ZVSyncStepGroupPtr &group);

    std::shared_ptr<ZVSyncSession> m_lastSession;
    std::weak_ptr<ZVSyncSession> m_currentSession;
    std::shared_ptr<ZVSyncUnequalItem> m_unequalItem;
    ZVSyncStepGroupMap m_resultStepGroupDict;
    ZVSyncStepGroupPtr m_resultStepGroupsHeader;
};
