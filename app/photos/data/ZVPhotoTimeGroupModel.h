#pragma once
// One section of an album grouped by week or by month: the items that fall in
// that week or month, in album order, with the section's title. The grouping
// pass of the album model fills a group under the album's lock; a group has no
// lock of its own, but its title, key and dates are read and written as whole
// values, so the grid may read them while a pass runs.

#include "content/ZVViewModel.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <memory>

class ZVPhotoTimeGroupModel;
using ZVPhotoTimeGroupModelPtr = std::shared_ptr<ZVPhotoTimeGroupModel>;
using ZVPhotoTimeGroupModelList = QList<ZVPhotoTimeGroupModelPtr>;

class ZVPhotoTimeGroupModel
{
public:
    // What indexOfObject answers when the group holds no such item.
    static constexpr qint64 NotFound = -1;

    ZVPhotoTimeGroupModel() = default;
    static ZVPhotoTimeGroupModelPtr create() { return std::make_shared<ZVPhotoTimeGroupModel>(); }

    qint64 itemNumber() const { return m_list.size(); }
    // Appends without a check.
    void addObject(const ZVViewModelPtr &item) { m_list.append(item); }
    // Makes room for that many items in all, so a grouping pass that counted
    // them first appends without growing the list step by step.
    void reserve(qsizetype itemCount) { m_list.reserve(itemCount); }
    // The index must be valid.
    ZVViewModelPtr objectAtIndex(qint64 index) const { return m_list.at(index); }
    // The very item's position; else the first item whose file has the same
    // key (uniPath for a photo, path otherwise); else NotFound.
    qint64 indexOfObject(const ZVViewModelPtr &item) const;
    // The very item, or an item whose model path is the same path.
    bool containsObject(const ZVViewModelPtr &item) const;
    bool containsFilepath(const QString &path) const;
    const ZVViewModelList &list() const { return m_list; }

    // Null for the single group of the recycle bin.
    QString label() const;
    void setLabel(const QString &label);
    QString hashKey() const;
    void setHashKey(const QString &key);
    // Week groups: the calendar year of the item that opened the group; 0 otherwise.
    qint64 year() const;
    void setYear(qint64 year);
    // Week groups: the earliest and latest item dates.
    QDateTime firstDate() const;
    void setFirstDate(const QDateTime &date);
    QDateTime lastDate() const;
    void setLastDate(const QDateTime &date);

private:
    ZVViewModelList m_list;
    mutable QMutex m_fieldsLock;
    QString m_label;
    QString m_hashKey;
    qint64 m_year = 0;
    QDateTime m_firstDate;
    QDateTime m_lastDate;
};
