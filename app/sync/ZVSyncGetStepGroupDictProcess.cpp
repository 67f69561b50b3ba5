#include "sync/ZVSyncGetStepGroupDictProcess.h"

#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSyncUnequalItem.h"

#include "Utils/ZVLogger.h"

namespace {

// A plan of 100,000 paths must not format a line per path when nobody reads
// it: the level is asked once per plan, and lines are built only when it
// lets debug lines through.
bool debugLinesWanted()
{
    return ZVLogger::logLevelSatisfiesMinimumLogLevel(ZVLogger::levelNames().constFirst(), ZVLogger::minimumLogLevel());
}

QString uuidOf(const ZVSyncDevice *device)
{
    return device ? device->deviceUUID() : QString();
}

QString planWordForType(qint64 type)
{
    switch (type) {
    case ZVSyncStepTypeAdd:
        return QStringLiteral("add");
    case ZVSyncStepTypeDel:
        return QStringLiteral("del");
    case ZVSyncStepTypeReplace:
        return QStringLiteral("replace");
    case ZVSyncStepTypeUpdateMetaData:
        return QStringLiteral("updateMetaData");
    default:
        return QStringLiteral("undefined");
    }
}

ZVSyncStepPtr stepWith(qint64 type, const QString &effected, const QString &fetched)
{
    auto step = std::make_shared<ZVSyncStep>();
    step->setType(type);
    step->setEffectedDeviceUUID(effected);
    step->setFetchedDeviceUUID(fetched);
    return step;
}

// A metadata step of the two-way plan: a copy of the chosen record that names
// the file it belongs to on the device it is taken from.
ZVSyncStepPtr metaDataStepWith(const ZVSyncFileMetaDataPtr &record, const ZVSyncFilePtr &fetchedFile,
                               const QString &effected, const QString &fetched)
{
    ZVSyncFileMetaDataPtr copy = record->deepCopy();
    if (fetchedFile) {
        // A record read from the phone names no file: it is written under
        // the file it was read with.
        if (copy->uniPath().isEmpty())
            copy->setUniPath(fetchedFile->uniPath());
        copy->setRelatedFileChecksum(fetchedFile->checksum());
        copy->setRelatedFileSize(fetchedFile->size());
        const QDateTime created = fetchedFile->createdDate();
        copy->setRelatedFileCreateTime(created.isValid() ? double(created.toMSecsSinceEpoch()) / 1000.0 : 0);
    }
    auto step = stepWith(ZVSyncStepTypeUpdateMetaData, effected, fetched);
    step->setMetaData(copy);
    return step;
}

bool differ(const ZVSyncFileMetaData &a, const ZVSyncFileMetaData &b)
{
    return a.starred() != b.starred() || a.rotation() != b.rotation();
}

// The four dictionaries are sorted by the same key, and the plan visits the
// paths in rising order, so each is read by one cursor that only moves
// forward: no lookup per path.
class Cursor
{
public:
    explicit Cursor(const ZVSyncFileMap &map) : m_it(map.constBegin()), m_end(map.constEnd()) {}

    ZVSyncFilePtr seek(const QString &key)
    {
        while (m_it != m_end && m_it.key() < key)
            ++m_it;
        return m_it != m_end && m_it.key() == key ? m_it.value() : ZVSyncFilePtr();
    }

private:
    ZVSyncFileMap::const_iterator m_it;
    ZVSyncFileMap::const_iterator m_end;
};

// Sets or removes the after-sync entry of a path that is already in sync,
// leaving the dictionary untouched when it holds that very file already (the
// after dictionary is often the before dictionary itself, and an untouched
// map is never copied).
void recordInSync(ZVSyncFileMap &after, const QString &path, const ZVSyncFilePtr &file)
{
    const auto found = std::as_const(after).constFind(path);
    if (file) {
        if (found == after.constEnd() || found.value() != file)
            after.insert(path, file);
    } else if (found != after.constEnd()) {
        after.remove(path);
    }
}

} // namespace

void ZVSyncGetStepGroupDictProcess::execOperationWithEnd(EndBlock end)
{
    setResultError({});
    if (m_unequalItem)
        m_resultStepGroupDict = stepGroupDictForUnequalItem().value_or(ZVSyncStepGroupMap());
    else
        m_resultStepGroupDict = stepGroupDictForEqualItem();

    if (debugLinesWanted()) {
        ZVLogger::debug(
            QStringLiteral("[file_sync] get step group dict success {count=%1}").arg(m_resultStepGroupDict.size()));
        int number = 0;
        for (ZVSyncStepGroupPtr group = m_resultStepGroupsHeader; group; group = group->next()) {
            const QString next = group->next() ? group->next()->uniPath() : QStringLiteral("(null)");
            for (const ZVSyncStepPtr &step : group->steps()) {
                ZVLogger::debug(QStringLiteral("[file_sync] step group(%1) {path=%2,stepEffectId=%3,stepFetchId=%4,"
                                               "stepType=%5, next=%6}")
                                    .arg(number++)
                                    .arg(group->uniPath(), step->effectedDeviceUUID(), step->fetchedDeviceUUID(),
                                         planWordForType(step->type()), next));
                if (step->type() == ZVSyncStepTypeUpdateMetaData && step->metaData())
                    ZVLogger::debug(QStringLiteral("[file_sync] stepMetaData {start=%1, rotation=%2, updateDate=%3}")
                                        .arg(step->metaData()->starred())
                                        .arg(step->metaData()->rotation())
                                        .arg(step->metaData()->updateTime(), 0, 'f', 3));
            }
        }
        ZVLogger::debug(QStringLiteral("[file_sync]get step group dict success==========================end"));
        ZVLogger::debug(QStringLiteral("[file_sync] sync get step group dict pre process======================end"));
    }
    ZVSyncPreProcess::execOperationWithEnd(std::move(end));
}

QSet<QString> ZVSyncGetStepGroupDictProcess::totalFilePathSet()
{
    QSet<QString> paths;
    const ZVSyncSessionPtr session = currentSession();
    if (!session)
        return paths;
    const ZVSyncFileMap files1 = *session->filesDict1BeforeSync();
    const ZVSyncFileMap files2 = *session->filesDict2BeforeSync();
    paths.reserve(files1.size() + files2.size());
    for (auto it = files1.keyBegin(); it != files1.keyEnd(); ++it)
        paths.insert(*it);
    for (auto it = files2.keyBegin(); it != files2.keyEnd(); ++it)
        paths.insert(*it);
    return paths;
}

ZVSyncStepGroupMap ZVSyncGetStepGroupDictProcess::stepGroupDictForEqualItem()
{
    ZVSyncStepGroupMap result;
    m_resultStepGroupsHeader.reset();
    const ZVSyncSessionPtr session = currentSession();
    if (!session)
        return result;
    const bool logLines = debugLinesWanted();
    const ZVSyncItemPtr item = session->item();
    const QString uuid1 = uuidOf(item ? item->device1() : nullptr);
    const QString uuid2 = uuidOf(item ? item->device2() : nullptr);
    const bool withMetaData = session->needSyncMetaData();

    // Local handles on the dictionaries: writing an after entry may copy the
    // session's map, never the ones read here.
    const ZVSyncFileMap current1 = *session->filesDict1BeforeSync();
    const ZVSyncFileMap current2 = *session->filesDict2BeforeSync();
    const ZVSyncFileMap last1 = m_lastSession ? *m_lastSession->filesDict1AfterSync() : ZVSyncFileMap();
    const ZVSyncFileMap last2 = m_lastSession ? *m_lastSession->filesDict2AfterSync() : ZVSyncFileMap();

    if (logLines) {
        ZVLogger::debug(QStringLiteral("[file_sync] sync get step group dict pre process"));
        ZVLogger::debug(QStringLiteral("[file_sync] last session file"));
        int index = 0;
        for (auto it = last1.constBegin(); it != last1.constEnd(); ++it)
            ZVLogger::debug(QStringLiteral("[file_sync] last session file(%1) {path=%2, checksum=%3}")
                                .arg(index++)
                                .arg(it.value() ? it.value()->uniPath() : QString(),
                                     it.value() ? it.value()->checksum() : QString()));
        ZVLogger::debug(QStringLiteral("[file_sync] last session file======================end"));
    }

    // An after dictionary that is the side's listing itself holds every path
    // in sync as it is already: nothing to look up for it.
    const bool after1IsListing = session->filesDict1AfterSync() == session->filesDict1BeforeSync();
    const bool after2IsListing = session->filesDict2AfterSync() == session->filesDict2BeforeSync();

    ZVSyncStepGroupPtr tail;
    Cursor cursorLast1(last1);
    Cursor cursorLast2(last2);
    auto it1 = current1.constBegin();
    auto it2 = current2.constBegin();
    QList<ZVSyncStepPtr> steps;
    while (it1 != current1.constEnd() || it2 != current2.constEnd()) {
        // The next path of the union of both listings, in rising order.
        QString path;
        ZVSyncFilePtr c1;
        ZVSyncFilePtr c2;
        if (it2 == current2.constEnd() || (it1 != current1.constEnd() && it1.key() < it2.key())) {
            path = it1.key();
            c1 = (it1++).value();
        } else if (it1 == current1.constEnd() || it2.key() < it1.key()) {
            path = it2.key();
            c2 = (it2++).value();
        } else {
            path = it1.key();
            c1 = (it1++).value();
            c2 = (it2++).value();
        }
        const ZVSyncFilePtr l1 = cursorLast1.seek(path);
        const ZVSyncFilePtr l2 = cursorLast2.seek(path);
        // A file that could not be read has no identity to compare, and an
        // item of another kind (a folder, a link …) is listed as one that
        // cannot be read as a photo: the path is left alone on both sides
        // this run (the session keeps its record entries and names it to the
        // user).
        if ((c1 && c1->isUnreadable()) || (c2 && c2->isUnreadable()))
            continue;
        const bool same1 = ZVSyncFile::isSameWithEitherOther(l1, c1);
        const bool same2 = ZVSyncFile::isSameWithEitherOther(l2, c2);
        const bool sameNow = ZVSyncFile::isSameWithEitherOther(c1, c2);

        steps.clear();
        if (sameNow) {
            if (!after1IsListing)
                recordInSync(*session->filesDict1AfterSync(), path, c1);
            if (!after2IsListing)
                recordInSync(*session->filesDict2AfterSync(), path, c2);
        } else if (same2 && !same1) {
            // Only the computer side changed since the last run.
            const qint64 type = !c1 ? ZVSyncStepTypeDel : c2 ? ZVSyncStepTypeReplace : ZVSyncStepTypeAdd;
            steps << stepWith(type, uuid2, uuid1);
        } else if (same1 && !same2) {
            const qint64 type = !c2 ? ZVSyncStepTypeDel : c1 ? ZVSyncStepTypeReplace : ZVSyncStepTypeAdd;
            steps << stepWith(type, uuid1, uuid2);
        } else if (c1 && c2) {
            // Both changed to different content (or the last run left them
            // different): each side gets the other's copy.
            steps << stepWith(ZVSyncStepTypeReplace, uuid1, uuid2) << stepWith(ZVSyncStepTypeReplace, uuid2, uuid1);
        } else if (c1) {
            // A change beats a deletion.
            steps << stepWith(ZVSyncStepTypeAdd, uuid2, uuid1);
        } else {
            steps << stepWith(ZVSyncStepTypeAdd, uuid1, uuid2);
        }

        if (withMetaData)
            appendMetaDataSteps(steps, c1, c2, uuid1, uuid2);
        if (steps.isEmpty())
            continue;

        auto group = std::make_shared<ZVSyncStepGroup>();
        group->setItem(item);
        group->setDelegate(session);
        group->setUniPath(path);
        group->steps() = steps;
        keepGroup(result, tail, group);
    }
    return result;
}

void ZVSyncGetStepGroupDictProcess::appendMetaDataSteps(QList<ZVSyncStepPtr> &steps, const ZVSyncFilePtr &c1,
                                                        const ZVSyncFilePtr &c2, const QString &uuid1,
                                                        const QString &uuid2)
{
    const ZVSyncFileMetaDataPtr r1 = c1 ? c1->metaData() : nullptr;
    const ZVSyncFileMetaDataPtr r2 = c2 ? c2->metaData() : nullptr;
    if (r1 && r2) {
        if (r1->isEqual(r2.get()) || !differ(*r1, *r2))
            return;
        if (r1->updateTime() > r2->updateTime()) {
            steps << metaDataStepWith(r1, c1, uuid2, uuid1);
        } else if (r2->updateTime() > r1->updateTime()) {
            steps << metaDataStepWith(r2, c2, uuid1, uuid2);
        } else {
            const ZVSyncFileMetaDataPtr merged = ZVSyncFileMetaData::mergedMetaDataWithEitherOther(r1, r2);
            if (differ(*merged, *r1))
                steps << metaDataStepWith(merged, c2, uuid1, uuid2);
            if (differ(*merged, *r2))
                steps << metaDataStepWith(merged, c1, uuid2, uuid1);
        }
        return;
    }
    // One side only: a record that is not plainly "no star, not turned"
    // (the unset -1 and 9999 included) goes to the other side.
    if (r1 && (r1->starred() != 0 || r1->rotation() != 0))
        steps << metaDataStepWith(r1, c1, uuid2, uuid1);
    else if (r2 && (r2->starred() != 0 || r2->rotation() != 0))
        steps << metaDataStepWith(r2, c2, uuid1, uuid2);
}

void ZVSyncGetStepGroupDictProcess::keepGroup(ZVSyncStepGroupMap &result, ZVSyncStepGroupPtr &tail,
                                              const ZVSyncStepGroupPtr &group)
{
    if (tail)
        tail->setNext(group);
    else
        m_resultStepGroupsHeader = group;
    tail = group;
    result.insert(group->uniPath(), group);
}

std::optional<ZVSyncStepGroupMap> ZVSyncGetStepGroupDictProcess::stepGroupDictForUnequalItem()
{
    m_resultStepGroupsHeader.reset();
    const std::shared_ptr<ZVSyncUnequalItem> item = m_unequalItem;
    if (!item)
        return std::nullopt;
    ZVSyncDevice *master = item->masterDevice();
    ZVSyncDevice *slave = item->slaveDevice();
    if (!master || !slave)
        return std::nullopt;

    const bool logLines = debugLinesWanted();
    const ZVSyncFileList changed = item->changedFiles();
    // The photo item owns photos only, as its full runs list them: a video
    // or another file that a change report names is no change of its.
    const bool photosOnly = item->fileType() == ZVSyncFile::TypePhoto;
    ZVSyncFileList valid;
    valid.reserve(changed.size());
    for (const ZVSyncFilePtr &file : changed)
        if (file && !file->uniPath().isEmpty() && (!photosOnly || ZVSyncFile::isPhotoSyncUniPath(file->uniPath())))
            valid << file;
    if (logLines) {
        ZVLogger::debug(QStringLiteral("[file_sync] orig changed files {count=%1} ").arg(changed.size()));
        ZVLogger::debug(QStringLiteral("[file_sync] valid changed files {count=%1} ").arg(valid.size()));
    }

    const QString effected = slave->deviceUUID();
    const QString fetched = master->deviceUUID();
    const std::shared_ptr<ZVSyncSession> session = currentSession();
    // What the last run recorded of the slave side (a one-way run's lists
    // are the record's own).
    const ZVSyncFileMapRef slaveRecord = !session                   ? nullptr
                                         : slave == item->device1() ? session->filesDict1BeforeSync()
                                                                    : session->filesDict2BeforeSync();
    const auto recordedOnSlave = [&slaveRecord](const ZVSyncFilePtr &file) {
        return slaveRecord && slaveRecord->contains(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()));
    };
    ZVSyncStepGroupMap result;
    ZVSyncStepGroupPtr tail;
    for (const ZVSyncFilePtr &file : valid) {
        QList<ZVSyncStepPtr> steps;
        const auto metaDataStep = [&](const ZVSyncFileMetaDataPtr &record) {
            auto step = stepWith(ZVSyncStepTypeUpdateMetaData, effected, fetched);
            step->setMetaData(record);
            return step;
        };
        switch (file->changedType()) {
        case ZVSyncFile::ChangedAdded:
            // A file that appears at a path the other side held at the last
            // run (a save that writes a temporary and renames it over the
            // photo) is a new version of that photo, not a new photo.
            steps << stepWith(recordedOnSlave(file) ? ZVSyncStepTypeReplace : ZVSyncStepTypeAdd, effected, fetched)
                  << metaDataStep(file->metaData());
            break;
        case ZVSyncFile::ChangedDeleted:
            steps << stepWith(ZVSyncStepTypeDel, effected, fetched)
                  << metaDataStep(ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(file->uniPath()));
            break;
        case ZVSyncFile::ChangedModified:
            steps << stepWith(ZVSyncStepTypeReplace, effected, fetched);
            break;
        case ZVSyncFile::ChangedMetaDataModified:
            steps << metaDataStep(file->metaData());
            break;
        case ZVSyncFile::ChangedFileAndMetaDataModified:
            steps << stepWith(ZVSyncStepTypeReplace, effected, fetched) << metaDataStep(file->metaData());
            break;
        default:
            continue;
        }
        auto group = std::make_shared<ZVSyncStepGroup>();
        group->setItem(item);
        if (session)
            group->setDelegate(session);
        group->setUniPath(file->uniPath());
        group->steps() = steps;
        keepGroup(result, tail, group);
    }
    return result;
}
