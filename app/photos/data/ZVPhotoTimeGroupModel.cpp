/*
 * Finds items in a group and guards its descriptive fields. The searches try the very object first
 * and then compare paths, because the same file may be held by another model object. They read the
 * list without a lock, so the caller must keep it from changing; the mutex covers only the title,
 * key, year and dates.
 */
#include "photos/data/ZVPhotoTimeGroupModel.h"

#include "Categories/NSString+Path.h"

#include <QMutexLocker>

namespace {

// The text by which a file is matched: its uniPath for a photo, its path otherwise.
QString fileKey(const ZVViewModelPtr &item, bool image)
{
    const ZVFilePtr file = item ? item->zvfile() : ZVFilePtr();
    if (!file)
        return QString();
    return image ? file->uniPath() : file->path();
}

} // namespace

qint64 ZVPhotoTimeGroupModel::indexOfObject(const ZVViewModelPtr &item) const
{
    if (!item)
        return NotFound;
    // The pointer search covers the whole list first, so the item itself wins over an earlier one
    // with the same key.
    const qsizetype same = m_list.indexOf(item);
    if (same >= 0)
        return same;
    // The kind of the wanted item decides which key is compared for every element, whatever kind
    // the element is.
    const bool image = item->isImage();
    const QString key = fileKey(item, image);
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (NSStringPath::isSamePath(fileKey(m_list.at(i), image), key))
            return i;
    }
    return NotFound;
}

bool ZVPhotoTimeGroupModel::containsObject(const ZVViewModelPtr &item) const
{
    if (!item)
        return false;
    if (m_list.contains(item))
        return true;
    // This compares the models' own paths, not the file keys of indexOfObject, so the two can
    // differ for another object of the same file.
    return containsFilepath(item->path());
}

bool ZVPhotoTimeGroupModel::containsFilepath(const QString &path) const
{
    for (const ZVViewModelPtr &element : m_list) {
        if (element && NSStringPath::isSamePath(element->path(), path))
            return true;
    }
    return false;
}

QString ZVPhotoTimeGroupModel::label() const
{
    // The copy to return is made before the lock is released.
    QMutexLocker lock(&m_fieldsLock);
    return m_label;
}

void ZVPhotoTimeGroupModel::setLabel(const QString &label)
{
    QMutexLocker lock(&m_fieldsLock);
    m_label = label;
}

QString ZVPhotoTimeGroupModel::hashKey() const
{
    QMutexLocker lock(&m_fieldsLock);
    return m_hashKey;
}

void ZVPhotoTimeGroupModel::setHashKey(const QString &key)
{
    QMutexLocker lock(&m_fieldsLock);
    m_hashKey = key;
}

qint64 ZVPhotoTimeGroupModel::year() const
{
    QMutexLocker lock(&m_fieldsLock);
    return m_year;
}

void ZVPhotoTimeGroupModel::setYear(qint64 year)
{
    QMutexLocker lock(&m_fieldsLock);
    m_year = year;
}

QDateTime ZVPhotoTimeGroupModel::firstDate() const
{
    // Each date is locked by itself, so reading both during a pass can give a first and a last
    // date from different moments.
    QMutexLocker lock(&m_fieldsLock);
    return m_firstDate;
}

void ZVPhotoTimeGroupModel::setFirstDate(const QDateTime &date)
{
    QMutexLocker lock(&m_fieldsLock);
    m_firstDate = date;
}

QDateTime ZVPhotoTimeGroupModel::lastDate() const
{
    QMutexLocker lock(&m_fieldsLock);
    return m_lastDate;
}

void ZVPhotoTimeGroupModel::setLastDate(const QDateTime &date)
{
    QMutexLocker lock(&m_fieldsLock);
    m_lastDate = date;
}
