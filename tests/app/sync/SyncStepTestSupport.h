#pragma once
// Helpers for the step and step-group tests: steps and groups built as the
// plan builds them, a delegate that records every report in order and hands
// out the file lists it was given, a chain run that waits for its end block,
// and a simulated phone bound to the shared phone device with its listing
// and its stars read back.

#include "Categories/NSApplication+Zorvia.h"
#include "SyncDeviceTestSupport.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncStep.h"
#include "sync/ZVSyncStepGroup.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace syncsteptest {

inline const QString MacUUID = QStringLiteral("Mac");

inline ZVSyncStepPtr makeStep(qint64 type, const QString &effected, const QString &fetched,
                              const ZVSyncFileMetaDataPtr &metaData = nullptr)
{
    auto step = std::make_shared<ZVSyncStep>();
    step->setType(type);
    step->setEffectedDeviceUUID(effected);
    step->setFetchedDeviceUUID(fetched);
    step->setMetaData(metaData);
    return step;
}

// Records what a group reports, as short lines in the order they came, and
// answers the file lists it holds (none when unset).
class RecordingDelegate : public ZVSyncStepGroupDelegate
{
public:
    std::optional<ZVSyncFileMap> files1;
    std::optional<ZVSyncFileMap> files2;
    QStringList events;
    QList<ZVSyncFilePtr> added;
    QList<ZVSyncFilePtr> deleted;
    QList<ZVSyncFileMetaDataPtr> metaDatas;
    QList<platform::Error> forcedEndErrors;
    // The status of the file step as each add or delete was reported.
    QList<qint64> statusesAtFileReports;
    // The count of failed groups in a row as each completed group saw it.
    QList<int> failuresAtComplete;
    // Runs after a completion is recorded (a test sets cancel here).
    std::function<void(ZVSyncStepGroup *)> onComplete;
    // "start <path>" as each group begins (it asks whether the phone is still
    // the run's before it touches a device) and "end <path>" as it completes.
    QStringList timeline;

    std::optional<ZVSyncFileMap> stepGroupNeedFilesDict1BeforeSync(ZVSyncStepGroup *) override { return files1; }
    std::optional<ZVSyncFileMap> stepGroupNeedFilesDict2BeforeSync(ZVSyncStepGroup *) override { return files2; }
    void stepGroupDidDelFileWithStepPathFile(ZVSyncStepGroup *, const ZVSyncStepPtr &step, const QString &path,
                                             const ZVSyncFilePtr &file) override
    {
        events.append(QStringLiteral("del %1 %2").arg(side(step), path));
        deleted.append(file);
        statusesAtFileReports.append(step->status());
    }
    void stepGroupDidAddFileWithStepFile(ZVSyncStepGroup *, const ZVSyncStepPtr &step,
                                         const ZVSyncFilePtr &file) override
    {
        events.append(QStringLiteral("add %1 %2").arg(side(step), file ? file->uniPath() : QStringLiteral("(null)")));
        added.append(file);
        statusesAtFileReports.append(step->status());
    }
    void stepGroupDidMetaDataUpdateWithStepMetaData(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                    const ZVSyncFileMetaDataPtr &metaData) override
    {
        events.append(QStringLiteral("metadata %1").arg(metaData->uniPath()));
        metaDatas.append(metaData);
    }
    bool stepGroupCanReachTheRunsPhone(ZVSyncStepGroup *group) override
    {
        timeline.append(QStringLiteral("start %1").arg(group->uniPath()));
        return true;
    }
    void stepGroupDidComplete(ZVSyncStepGroup *group) override
    {
        timeline.append(QStringLiteral("end %1").arg(group->uniPath()));
        events.append(QStringLiteral("complete %1").arg(group->uniPath()));
        failuresAtComplete.append(ZVSyncStepGroup::failedGroupsInARow());
        if (onComplete)
            onComplete(group);
    }
    void stepGroupDidForceEndWithError(ZVSyncStepGroup *group, const platform::Error &error) override
    {
        events.append(QStringLiteral("forced end %1 %2").arg(group->uniPath()).arg(error.code()));
        forcedEndErrors.append(error);
    }

    static QString side(const ZVSyncStepPtr &step)
    {
        return step->effectedDeviceUUID() == MacUUID ? QStringLiteral("Mac") : QStringLiteral("phone");
    }

    int count(const QString &prefix) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString &event) { return event.startsWith(prefix); }));
    }
};

// Links the groups in order and runs the head; answers how often the end
// block ran once it has run (0 when it never did within the time).
inline int runChain(const QList<ZVSyncStepGroupPtr> &groups, int timeoutMs = 20000)
{
    for (int i = 0; i + 1 < groups.size(); ++i)
        groups[i]->setNext(groups[i + 1]);
    auto ends = std::make_shared<int>(0);
    groups.first()->execOperationWithEnd([ends] { ++*ends; });
    testsupport::waitFor([&] { return *ends > 0; }, timeoutMs);
    // A second end would come from the same queue: let it show itself.
    testsupport::runQueuedEvents();
    return *ends;
}

// The same, run with up to `overlap` groups that add a photo at once, within
// `overlapBytes`.
inline int runOverlappingChain(const QList<ZVSyncStepGroupPtr> &groups, int overlap, qint64 overlapBytes,
                               int timeoutMs = 20000)
{
    for (int i = 0; i + 1 < groups.size(); ++i)
        groups[i]->setNext(groups[i + 1]);
    auto ends = std::make_shared<int>(0);
    ZVSyncStepGroup::execChainWithEnd(groups.first(), overlap, overlapBytes, [ends] { ++*ends; });
    testsupport::waitFor([&] { return *ends > 0; }, timeoutMs);
    testsupport::runQueuedEvents();
    return *ends;
}

inline ZVSyncStepGroupPtr makeGroup(const QString &uniPath, const ZVSyncItemPtr &item,
                                    const std::shared_ptr<RecordingDelegate> &delegate,
                                    const QList<ZVSyncStepPtr> &steps)
{
    auto group = std::make_shared<ZVSyncStepGroup>();
    group->setUniPath(uniPath);
    group->setItem(item);
    if (delegate)
        group->setDelegate(delegate);
    for (const ZVSyncStepPtr &step : steps)
        group->addStep(step);
    return group;
}

inline QList<qint64> statuses(const ZVSyncStepGroupPtr &group)
{
    QList<qint64> result;
    for (const ZVSyncStepPtr &step : group->steps())
        result.append(step->status());
    return result;
}

// The Mac library's stored record of a uniPath, read from its metaDatas.db.
inline ZVSyncFileMetaDataPtr storedRecord(ZVSyncLocalDevice *device, const QString &uniPath)
{
    const auto records = device->metaDataWithFileTypeUniPath(1, uniPath);
    if (!records)
        return nullptr;
    return records->value(ZVSyncFile::lowerUniPathForUniPath(uniPath));
}

// The computer library's photos as the sync lists them.
inline ZVSyncFileMap macFiles()
{
    return ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
               ZVSyncMacDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(1), true, true)
        .value_or(ZVSyncFileMap());
}

// The library file of a uniPath ("/ROOT__DIR/DCIM/Camera/a.jpg").
inline QString macPath(const QString &uniPath)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setType(1);
    return ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(file);
}

// A simulated phone bound to the shared phone device for the test's life.
class BoundPhone
{
public:
    explicit BoundPhone(bool holdDeletions = false)
        : phone(testsupport::SimulatedPhone::Options{QStringLiteral("STEPPHONE1"), {}, false, false, holdDeletions})
    {
        bool read = false;
        phone.client()->updateDeviceInfoWithCallback(
            [&](const QVariantMap &, const platform::Error &) { read = true; });
        EXPECT_TRUE(testsupport::waitFor([&] { return read; }, 20000));
        device()->setClient(phone.client());
    }
    ~BoundPhone() { device()->setClient(nullptr); }
    BoundPhone(const BoundPhone &) = delete;
    BoundPhone &operator=(const BoundPhone &) = delete;

    static ZVSyncPhoneDevice *device() { return ZVSyncPhoneDevice::sharedInstance(); }
    QString uuid() const { return device()->deviceUUID(); }

    // The phone's photos as the sync lists them (with their stars).
    ZVSyncFileMap files() const
    {
        bool done = false;
        ZVSyncFileMap result;
        device()->fetchCurrentFilesWithLastFilesCompletion(
            {}, [&](qint64, const std::optional<QMap<QString, ZVSyncFilePtr>> &files, const platform::Error &) {
                result = files.value_or(ZVSyncFileMap());
                done = true;
            });
        EXPECT_TRUE(testsupport::waitFor([&] { return done; }, 20000));
        return result;
    }

    testsupport::SimulatedPhone phone;
};

// Unplugs the phone once a download from it is under way (FileSyncTmp holds
// something), then waits for the run's end block to have run (`ends`);
// answers whether both happened in time.
inline bool unplugOnceADownloadIsUnderWay(BoundPhone &phone, const int &ends)
{
    const QString downloads = NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTmp");
    if (!testsupport::waitFor(
            [&] {
                return !QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
            },
            20000))
        return false;
    phone.phone.folder().setTransport(ZVPhoneFolder::TransportNone);
    // No group waits forever.
    return testsupport::waitFor([&] { return ends > 0; }, 30000);
}

} // namespace syncsteptest
