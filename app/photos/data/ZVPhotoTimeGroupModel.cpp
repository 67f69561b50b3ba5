#include "photos/data/ZVPhotoTimeGroupModel.h"

#include "Categories/NSString+Path.h"

#include <QMutexLocker>

qint64 ZVPhotoTimeGroupModel::indexOfObject(const ZVViewModelPtr &item) const
{
    (void)item;
    return NotFound;
}

bool ZVPhotoTimeGroupModel::containsObject(const ZVViewModelPtr &item) const
{
    (void)item;
    return false;
}

bool ZVPhotoTimeGroupModel::containsFilepath(const QString &path) const
{
    (void)path;
    return false;
}

QString ZVPhotoTimeGroupModel::label() const
{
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
