/*
 * Compares the bytes a planned sync will bring onto each of two devices with the free space there,
 * and sets an error when either is short. Free space comes from a reading started ahead or from a
 * fresh one, device 1 before device 2; the needs then come from the one-way item or, without one,
 * from the step groups. Devices, file maps and plan must be set before execOperationWithEnd. The
 * stages pass their figures on through the m_result fields, so the needs have to be summed before
 * the comparison, and the comparison made before an error is chosen and tracked.
 */
#include "sync/ZVSyncCheckFreeDiskCapacityProcess.h"

#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVGenericDevice.h"

namespace {

const QString UsageEventId = QStringLiteral("A120004");
// The usage events' kind of a short side.
constexpr int ReasonPhone = 2;
constexpr int ReasonComputer = 3;

std::optional<double> &macFreeDiskCapacityOverride()
{
    // One value shared by all instances of the check; an empty optional means the real file system
    // is asked.
    static std::optional<double> bytes;
    return bytes;
}

bool isComputer(const ZVSyncDevice *device)
{
    // ZVSyncDevice::isEqual compares UUIDs, not addresses, so another object with the computer's
    // UUID counts as well.
    return device && device->isEqual(ZVSyncMacDevice::sharedInstance());
}

bool isPhone(const ZVSyncDevice *device)
{
    return device && device->isEqual(ZVSyncPhoneDevice::sharedInstance());
}

// The size of the file at the path in the dictionary; 0 when it is not there.
double sizeAt(const ZVSyncFileMap &files, const QString &path)
{
    const ZVSyncFilePtr file = files.value(path);
    return file ? double(file->size()) : 0;
}

// Whether the group replaces the file on both sides: the conflict of a path
// changed on both, which the step execution resolves by keeping both versions.
bool isConflict(const ZVSyncStepGroup &group, const QString &uuid1, const QString &uuid2)
{
    // A conflict is exactly two file steps, both replacements, one landing on each device.
    // Metadata steps are passed over; an add or a delete rules it out at once. Two replacements on
    // the same device leave one flag false, and the count keeps out a group with a third
    // replacement.
    bool toDevice1 = false;
    bool toDevice2 = false;
    int fileSteps = 0;
    for (const ZVSyncStepPtr &step : group.steps()) {
        if (!step || !step->isFileStep())
            continue;
        ++fileSteps;
        if (step->type() != ZVSyncStepTypeReplace)
            return false;
        toDevice1 = toDevice1 || step->effectedDeviceUUID() == uuid1;
        toDevice2 = toDevice2 || step->effectedDeviceUUID() == uuid2;
    }
    return fileSteps == 2 && toDevice1 && toDevice2;
}

} // namespace

void ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(std::optional<double> bytes)
{
    // Looked up at each reading, so a figure already read ahead is not changed by a later
    // override.
    macFreeDiskCapacityOverride() = bytes;
}

void ZVSyncCheckFreeDiskCapacityProcess::execOperationWithEnd(EndBlock end)
{
    // The pending reads keep the process alive until it hands on.
    const ZVSyncProcessPtr keep = weak_from_this().lock();
    // Both completions below copy handOn, and with it keep, which is what makes their raw this
    // pointers valid. If no shared_ptr owns the process, keep is null and the caller has to keep
    // the object alive itself.
    const auto handOn = [this, keep, end]() { ZVSyncPreProcess::execOperationWithEnd(end); };
    updateCurrentFreeDiskCapacity1WithCompletion([this, handOn](const platform::Error &error1) {
        // A failed reading ends the check here: device 2 is not asked, no needs are summed and no
        // usage event is recorded. The error is stored before the base class takes over.
        if (error1) {
            setResultError(error1);
            handOn();
            return;
        }
        updateCurrentFreeDiskCapacity2WithCompletion([this, handOn](const platform::Error &error2) {
            if (error2) {
                setResultError(error2);
                handOn();
                return;
            }
            // The needs come first, because the comparison in the next call reads them.
            updateTotalMinFreeDiskCapacity();
            updateTotalFreeDiskCapacityEnough();
            if (m_resultIsFreeDiskCapacityEnough1 && m_resultIsFreeDiskCapacityEnough2) {
                ZVLogger::debug(QStringLiteral("[file_sync] free disk capacity enough {min1=%1, min2=%2, total=%3}")
                                    .arg(m_resultMinFreeDiskCapacity1, 0, 'f', 0)
                                    .arg(m_resultMinFreeDiskCapacity2, 0, 'f', 0)
                                    .arg(m_resultExchangedFilesTotalSize, 0, 'f', 0));
                platform::NotificationCenter::defaultCenter().post(
                    ZVSyncDidCheckFreeDiskCapacity, nullptr,
                    {{QStringLiteral("resultMinFreeDiskCapacity1"), m_resultMinFreeDiskCapacity1},
                     {QStringLiteral("resultMinFreeDiskCapacity2"), m_resultMinFreeDiskCapacity2},
                     {QStringLiteral("resultExchangedFilesTotalSize"), m_resultExchangedFilesTotalSize}});
                // An empty error stands for success and makes trackWithError below return at once.
                setResultError({});
            } else if (!m_resultIsFreeDiskCapacityEnough1 && !m_resultIsFreeDiskCapacityEnough2) {
                setResultError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeBothDiskSpace));
            } else if (m_resultIsFreeDiskCapacityEnough2) {
                // Device 2 has room and the case where both have room is already handled, so
                // device 1 is the short side.
                setResultError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeDevice1DiskSpace));
            } else {
                setResultError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeDevice2DiskSpace));
            }
            trackWithError(resultError());
            handOn();
        });
    });
}

void ZVSyncCheckFreeDiskCapacityProcess::readFreeSpaceAhead()
{
    // Needs the devices to be set already. A reading not yet taken is kept, so calling this twice
    // does not ask the device again.
    if (!m_ahead1)
        m_ahead1 = readAhead(m_device1);
    if (!m_ahead2)
        m_ahead2 = readAhead(m_device2);
}

std::shared_ptr<ZVSyncCheckFreeDiskCapacityProcess::Reading>
ZVSyncCheckFreeDiskCapacityProcess::readAhead(ZVSyncDevice *device)
{
    // Held by both the caller and the answer's lambda. For the computer the answer arrives inside
    // the call below, so the reading may be done by the time it is returned.
    auto reading = std::make_shared<Reading>();
    readFreeDiskCapacity(device, [reading](double bytes, const platform::Error &error) {
        // The fields are filled before whenDone runs, since the waiting check reads them straight
        // away.
        reading->done = true;
        reading->bytes = bytes;
        reading->error = error;
        // The stored function holds a pointer to this same reading, so the two keep each other
        // alive. Emptying the slot before the call breaks that circle and lets the reading be
        // freed.
        if (reading->whenDone)
            std::exchange(reading->whenDone, nullptr)();
    });
    return reading;
}

void ZVSyncCheckFreeDiskCapacityProcess::takeReading(const std::shared_ptr<Reading> &reading, double *result,
                                                     std::function<void(const platform::Error &)> completion)
{
    // The result pointer leads into a field of the process, so the completion must keep the
    // process alive until it runs, as handOn does. On an error the field keeps its old value.
    const auto take = [reading, result, completion] {
        if (!reading->error)
            *result = reading->bytes;
        completion(reading->error);
    };
    // An answer already there is passed on within this call; otherwise it waits in whenDone. That
    // slot holds one function, so a reading can serve a single taker.
    if (reading->done)
        take();
    else
        reading->whenDone = take;
}

void ZVSyncCheckFreeDiskCapacityProcess::updateCurrentFreeDiskCapacity1WithCompletion(
    std::function<void(const platform::Error &)> completion)
{
    // The exchange empties m_ahead1, so a reading is used once and a repeated check asks the
    // device again.
    if (const std::shared_ptr<Reading> ahead = std::exchange(m_ahead1, nullptr))
        takeReading(ahead, &m_resultCurrentFreeDiskCapacity1, std::move(completion));
    else
        readFreeDiskCapacityInto(m_device1, &m_resultCurrentFreeDiskCapacity1, std::move(completion));
}

void ZVSyncCheckFreeDiskCapacityProcess::updateCurrentFreeDiskCapacity2WithCompletion(
    std::function<void(const platform::Error &)> completion)
{
    // Decided apart from device 1: one side can use its early reading while the other is read
    // anew.
    if (const std::shared_ptr<Reading> ahead = std::exchange(m_ahead2, nullptr))
        takeReading(ahead, &m_resultCurrentFreeDiskCapacity2, std::move(completion));
    else
        readFreeDiskCapacityInto(m_device2, &m_resultCurrentFreeDiskCapacity2, std::move(completion));
}

void ZVSyncCheckFreeDiskCapacityProcess::readFreeDiskCapacityInto(
    ZVSyncDevice *device, double *result, std::function<void(const platform::Error &)> completion)
{
    readFreeDiskCapacity(device, [result, completion](double bytes, const platform::Error &error) {
        // After a failure the field still holds its former value, so only the error tells the
        // caller that the figure is not new.
        if (!error)
            *result = bytes;
        completion(error);
    });
}

void ZVSyncCheckFreeDiskCapacityProcess::readFreeDiskCapacity(
    ZVSyncDevice *device, const std::function<void(double, const platform::Error &)> &completion)
{
    // Whatever goes wrong is reported under this one code; the client's own error is not passed
    // on.
    const auto unread = [] { return ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeCheckDiskSpace); };
    if (isComputer(device)) {
        // The optional is tested for presence, not value, so an override of 0 bytes counts as a
        // full disk. The completion runs before this method returns.
        const std::optional<double> override = macFreeDiskCapacityOverride();
        // The file system that holds the library, which may be another than
        // the one of the application's other files.
        completion(override ? *override
                            : ZVGenericDevice::freeDiskCapacityAtPath(
                                  device->fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypePhoto)),
                   {});
        return;
    }
    // A null device, or one that is neither the computer nor the phone, also ends up without a
    // client and is reported as unreadable.
    ZVDeviceClient *client = isPhone(device) ? ZVSyncPhoneDevice::sharedInstance()->client() : nullptr;
    if (!client) {
        completion(0, unread());
        return;
    }
    // The rest of the check posts a notification that views observe and
    // records events: it goes on on the main thread, wherever the answer
    // comes.
    client->updateDiskspaceInfo([completion, unread](const QVariantMap &info, const platform::Error &error) {
        // Info and error are copied, because the lambda may run on the main thread after the
        // client's callback has returned and its references are gone.
        const auto deliver = [completion, unread, info, error] {
            if (error) {
                completion(0, unread());
                return;
            }
            // Shifting by 20 multiplies by 1048576, so 512 MiB become 536870912 bytes. A missing
            // entry reads as 0 and so counts as no free space.
            const qint64 mebibytes = info.value(QStringLiteral("freeDiskSpaceMiB")).toLongLong();
            completion(double(mebibytes << 20), {});
        };
        if (platform::Dispatch::isMainThread())
            deliver();
        else
            platform::Dispatch::main(deliver);
    });
}

void ZVSyncCheckFreeDiskCapacityProcess::updateTotalMinFreeDiskCapacity()
{
    // The loops below only add to the needs, so both start from zero on each call.
    m_resultMinFreeDiskCapacity1 = 0;
    m_resultMinFreeDiskCapacity2 = 0;
    const QString uuid1 = m_device1 ? m_device1->deviceUUID() : QString();
    const QString uuid2 = m_device2 ? m_device2->deviceUUID() : QString();
    // Gives the need field of the device with this UUID, or null when it belongs to neither. The
    // pointer tests matter because a missing device has an empty UUID here, which an empty
    // argument would otherwise match.
    const auto needOf = [&](const QString &uuid) -> double * {
        if (m_device1 && uuid == uuid1)
            return &m_resultMinFreeDiskCapacity1;
        if (m_device2 && uuid == uuid2)
            return &m_resultMinFreeDiskCapacity2;
        return nullptr;
    };

    if (m_unequalItem) {
        // A one-way run sends the changed files to its slave side: that side
        // receives what is added or replaced; deletions and metadata changes
        // move no bytes onto it.
        ZVSyncDevice *slave = m_unequalItem->slaveDevice();
        // Without a slave, or with one that is neither device, need stays null and only the total
        // grows.
        double *need = slave ? needOf(slave->deviceUUID()) : nullptr;
        for (const ZVSyncFilePtr &file : m_unequalItem->changedFiles()) {
            if (!file)
                continue;
            const double size = double(file->size());
            // Added before the kind is looked at, so each changed file counts toward the total.
            // Adding a 5 MiB file and deleting a 3 MiB one gives a total of 8 MiB but a need of 5
            // MiB.
            m_resultExchangedFilesTotalSize += size;
            const qint64 kind = file->changedType();
            const bool bringsContent = kind == ZVSyncFile::ChangedAdded || kind == ZVSyncFile::ChangedModified ||
                                       kind == ZVSyncFile::ChangedFileAndMetaDataModified;
            if (need && bringsContent)
                *need += size;
        }
        // When a one-way item is set, the step groups are not counted at all.
        return;
    }

    // A UUID other than device 1's falls through to device 2's files, so a stray UUID is looked up
    // there.
    const auto filesOf = [&](const QString &uuid) -> const ZVSyncFileMap & {
        return m_device1 && uuid == uuid1 ? m_filesDict1BeforeSync : m_filesDict2BeforeSync;
    };
    for (auto it = m_stepGroupDict.constBegin(); it != m_stepGroupDict.constEnd(); ++it) {
        const ZVSyncStepGroupPtr &group = it.value();
        if (!group)
            continue;
        const QString path = group->uniPath();
        // Each file step that brings content onto a side adds the size of the
        // file it takes to that side's need; a deletion frees space and adds
        // to the total only.
        bool hasFileStep = false;
        for (const ZVSyncStepPtr &step : group->steps()) {
            if (!step || !step->isFileStep())
                continue;
            hasFileStep = true;
            if (step->type() == ZVSyncStepTypeAdd || step->type() == ZVSyncStepTypeReplace) {
                // The size is taken from the side the file comes from: the receiving side may have
                // no file at this path, or an older one of another size.
                const double size = sizeAt(filesOf(step->fetchedDeviceUUID()), path);
                m_resultExchangedFilesTotalSize += size;
                if (double *need = needOf(step->effectedDeviceUUID()))
                    *need += size;
            } else {
                m_resultExchangedFilesTotalSize += sizeAt(filesOf(step->effectedDeviceUUID()), path);
            }
        }
        // A group that only writes metadata touches the file it describes.
        if (!hasFileStep && !group->steps().isEmpty() && group->steps().constFirst())
            m_resultExchangedFilesTotalSize += sizeAt(filesOf(group->steps().constFirst()->effectedDeviceUUID()), path);
        // A conflict keeps the phone's version on both sides under a new
        // name: besides the computer's version, the phone takes in that copy
        // of its own version, and its old version goes to its trash, which
        // lies on the same disk.
        if (isConflict(*group, uuid1, uuid2)) {
            // With device 2 as the phone, 3 MiB there and 5 MiB on the computer, the two
            // replacements give the phone a need of 5 MiB and the computer 3 MiB. The copy raises
            // the phone to 8 MiB and the group's share of the total from 8 to 11 MiB.
            const bool phoneIsDevice1 = isPhone(m_device1) && !isPhone(m_device2);
            const double copy = sizeAt(phoneIsDevice1 ? m_filesDict1BeforeSync : m_filesDict2BeforeSync, path);
            m_resultExchangedFilesTotalSize += copy;
            (phoneIsDevice1 ? m_resultMinFreeDiskCapacity1 : m_resultMinFreeDiskCapacity2) += copy;
        }
    }
}

void ZVSyncCheckFreeDiskCapacityProcess::updateTotalFreeDiskCapacityEnough()
{
    // The comparison is strict: with a need of 50 MiB, exactly 60 MiB free is still too little.
    // Even a side that receives nothing must have more than the margin free. Below the margin the
    // difference is simply negative, as these are doubles.
    m_resultIsFreeDiskCapacityEnough1 = (m_resultCurrentFreeDiskCapacity1 - MarginBytes) > m_resultMinFreeDiskCapacity1;
    m_resultIsFreeDiskCapacityEnough2 = (m_resultCurrentFreeDiskCapacity2 - MarginBytes) > m_resultMinFreeDiskCapacity2;
    ZVLogger::debug(QStringLiteral("[file_sync] free disk capacity {min1=%1, min2=%2, free1=%3, free2=%4, "
                                   "enough1=%5, enough2=%6}")
                        .arg(m_resultMinFreeDiskCapacity1, 0, 'f', 0)
                        .arg(m_resultMinFreeDiskCapacity2, 0, 'f', 0)
                        .arg(m_resultCurrentFreeDiskCapacity1, 0, 'f', 0)
                        .arg(m_resultCurrentFreeDiskCapacity2, 0, 'f', 0)
                        .arg(m_resultIsFreeDiskCapacityEnough1)
                        .arg(m_resultIsFreeDiskCapacityEnough2));
}

void ZVSyncCheckFreeDiskCapacityProcess::trackWithError(const platform::Error &error)
{
    if (!error || error.domain() != ZVSyncErrorDomain)
        return;
    // The error constants are decimal texts, so the number is turned into text to compare with
    // them. A code matching none of the three leaves the list empty and records nothing.
    const QString code = QString::number(error.code());
    // A device that is neither the computer nor the phone has no reason, and no event is recorded
    // for it.
    const auto reasonOf = [](const ZVSyncDevice *device) {
        return isComputer(device) ? std::optional<int>(ReasonComputer)
               : isPhone(device)  ? std::optional<int>(ReasonPhone)
                                  : std::nullopt;
    };
    QList<int> reasons;
    if (code == ZVSyncErrorCodeDevice1DiskSpace) {
        if (const auto reason = reasonOf(m_device1))
            reasons << *reason;
    } else if (code == ZVSyncErrorCodeDevice2DiskSpace) {
        if (const auto reason = reasonOf(m_device2))
            reasons << *reason;
    } else if (code == ZVSyncErrorCodeBothDiskSpace) {
        // One event per side that is the phone or the computer, the phone's
        // first.
        const QList<ZVSyncDevice *> devices{m_device1, m_device2};
        // Two passes fix the order whichever slot the phone is in: computer and phone give 2, then
        // 3. The isComputer test keeps a device that matches both from being listed twice.
        for (ZVSyncDevice *device : devices)
            if (isPhone(device) && !isComputer(device))
                reasons << ReasonPhone;
        for (ZVSyncDevice *device : devices)
            if (isComputer(device))
                reasons << ReasonComputer;
    }
    for (int reason : std::as_const(reasons))
        FRLog::sharedReporter()->logEventEventData(UsageEventId, {{QStringLiteral("reason"), reason}});
}
