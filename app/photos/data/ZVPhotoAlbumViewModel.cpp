#include "photos/data/ZVPhotoAlbumViewModel.h"

#include "Categories/NSDate+VTExtension.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "platform/Clock.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAlbum.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The key under which isSamePath finds a text: one trailing "/" dropped. A
// null text is the same path as nothing, so it has no key.
std::optional<QString> samePathKey(const QString &path)
{
    if (path.isNull())
        return std::nullopt;
    return path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

// A list whose entries can be found by a key and removed or appended in
// constant time, for changes that match many entries against many others.
// Entries keep their order; the entries of one key are chained in list
// order, so the first of a key is the oldest one still there.
// Positions of a list chained by key in list order: the first of a key is
// found in constant time, and the chain is walked for all of them.
template <class Key>
class PositionChains
{
public:
    void reserve(qsizetype size)
    {
        m_next.reserve(size_t(size));
        m_heads.reserve(size);
    }
    void append(qsizetype position, const std::optional<Key> &key)
    {
        m_next.push_back(-1);
        if (!key)
            return;
        auto chain = m_heads.find(*key);
        if (chain == m_heads.end()) {
            m_heads.insert(*key, {position, position});
        } else {
            m_next[size_t(chain.value().second)] = position;
            chain.value().second = position;
        }
    }
    std::optional<qsizetype> first(const std::optional<Key> &key, const std::vector<bool> &alive)
    {
        if (!key)
            return std::nullopt;
        auto found = m_heads.find(*key);
        if (found == m_heads.end())
            return std::nullopt;
        qsizetype &head = found.value().first;
        while (head >= 0 && !alive[size_t(head)])
            head = m_next[size_t(head)];
        if (head < 0)
            return std::nullopt;
        return head;
    }
    std::vector<qsizetype> all(const std::optional<Key> &key, const std::vector<bool> &alive) const
    {
        std::vector<qsizetype> out;
        if (!key)
            return out;
        const auto found = m_heads.constFind(*key);
        if (found == m_heads.constEnd())
            return out;
        for (qsizetype position = found.value().first; position >= 0; position = m_next[size_t(position)]) {
            if (alive[size_t(position)])
                out.push_back(position);
        }
        return out;
    }

private:
    // Next position with the same key, or -1.
    std::vector<qsizetype> m_next;
    // Key to the first and last position of its chain.
    QHash<Key, std::pair<qsizetype, qsizetype>> m_heads;
};

// A list of shared objects whose entries can be found by a text key or by
// identity and removed or appended in constant time, for changes that match
// many entries against many others. Entries keep their order; the first
// entry of a key is the oldest one still there.
template <class T>
class KeyedList
{
public:
    using KeyOf = std::optional<QString> (*)(const T &);

    // byObject: also find entries by identity (firstSame).
    KeyedList(const QList<T> &entries, KeyOf keyOf, bool byObject = false) : m_keyOf(keyOf), m_indexObjects(byObject)
    {
        m_entries.reserve(entries.size());
        m_alive.reserve(size_t(entries.size()));
        m_byKey.reserve(entries.size());
        if (m_indexObjects)
            m_byObject.reserve(entries.size());
        for (const T &entry : entries)
            append(entry);
    }

    std::optional<qsizetype> first(const std::optional<QString> &key) { return m_byKey.first(key, m_alive); }
    std::optional<qsizetype> firstSame(const T &entry)
    {
        return m_indexObjects ? m_byObject.first(entry.get(), m_alive) : std::nullopt;
    }
    // Every entry of the key still there, in order.
    std::vector<qsizetype> all(const std::optional<QString> &key) const { return m_byKey.all(key, m_alive); }
    const T &at(qsizetype position) const { return m_entries.at(position); }
    void removeAt(qsizetype position) { m_alive[size_t(position)] = false; }
    void append(const T &entry)
    {
        const qsizetype position = m_entries.size();
        m_entries.append(entry);
        m_alive.push_back(true);
        m_byKey.append(position, m_keyOf(entry));
        if (m_indexObjects)
            m_byObject.append(position, entry.get());
    }
    QList<T> entries() const
    {
        QList<T> out;
        out.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_alive[size_t(i)])
                out.append(m_entries.at(i));
        }
        return out;
    }

private:
    KeyOf m_keyOf;
    bool m_indexObjects = false;
    QList<T> m_entries;
    std::vector<bool> m_alive;
    PositionChains<QString> m_byKey;
    PositionChains<const void *> m_byObject;
};

// Keys of the change operations.
std::optional<QString> childUniPathKey(const ZVFilePtr &child)
{
    return samePathKey(child ? child->uniPath() : QString());
}

std::optional<QString> childPathKey(const ZVFilePtr &child)
{
    return samePathKey(child ? child->path() : QString());
}

// Exact text, a missing uniPath included (it equals the empty one).
std::optional<QString> itemUniPathKey(const ZVViewModelPtr &item)
{
    const ZVFilePtr file = item ? item->zvfile() : ZVFilePtr();
    return file ? file->uniPath() : QString();
}

// The key of the file objects' own equality (ZVFile::isEqual): the path when
// there is one, else a non-empty uniPath; a file with neither equals nothing.
std::optional<QString> equalityKey(const ZVFilePtr &file)
{
    if (!file)
        return std::nullopt;
    if (!file->path().isEmpty())
        return QLatin1Char('p') + file->path();
    if (!file->uniPath().isEmpty())
        return QLatin1Char('u') + file->uniPath();
    return std::nullopt;
}

bool isVideoAlbumFile(const ZVFilePtr &file)
{
    return dynamic_cast<const ZVVideoAlbum *>(file.get()) != nullptr;
}

// ---------------------------------------------------------------- sort keys

// Every comparison reads a key worked out once per entry, so a sort costs no
// date conversion or cast per comparison. Larger keys go first; an entry with
// no value (no file, no date) gets the smallest key and goes last.
constexpr qint64 NoDate = std::numeric_limits<qint64>::min();

qint64 createdMSecs(const ZVFilePtr &file)
{
    if (!file)
        return NoDate;
    const QDateTime created = file->createdDate();
    return created.isValid() ? created.toMSecsSinceEpoch() : NoDate;
}

double durationOf(const ZVFilePtr &file)
{
    double value = 0;
    if (const auto *video = dynamic_cast<const ZVVideoFile *>(file.get()))
        value = video->duration();
    else if (const auto *song = dynamic_cast<const ZVAudioFile *>(file.get()))
        value = song->duration();
    // A value that is not a number would break the order; it counts as none.
    return value == value ? value : -std::numeric_limits<double>::infinity();
}

// Whole seconds, truncated toward zero.
qint64 takenSeconds(const ZVFilePtr &file)
{
    const auto *visual = dynamic_cast<const ZVVisualFile *>(file.get());
    if (visual && visual->dateTaken() != 0)
        return visual->dateTaken() / 1000;
    const qint64 created = createdMSecs(file);
    return created == NoDate ? NoDate : created / 1000;
}

quint64 trashedValue(const ZVFilePtr &file)
{
    const auto *visual = dynamic_cast<const ZVVisualFile *>(file.get());
    return visual ? quint64(visual->dateTrashed()) : 0;
}

// Sorts the entries by a key, largest first; entries with equal keys keep
// their order, so the result is the same on every run. Answers whether any
// entry moved; finalKeys (when given) receives each entry's key in the
// final order.
template <class Key, class T, class FileOf, class KeyOfFile>
bool sortByKey(QList<T> &entries, FileOf fileOf, KeyOfFile keyOf, std::vector<Key> *finalKeys)
{
    std::vector<std::pair<Key, qsizetype>> keys;
    keys.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // fileOf answers a reference where it can: no count taken per entry.
        const ZVFilePtr &file = fileOf(entries.at(i));
        keys.emplace_back(file ? Key(keyOf(file)) : std::numeric_limits<Key>::lowest(), i);
    }
    const auto later = [](const auto &a, const auto &b) { return a.first > b.first; };
    // Already in order (a regrouping, a list sorted before): nothing moves.
    const bool moved = !std::is_sorted(keys.begin(), keys.end(), later);
    if (moved) {
        std::stable_sort(keys.begin(), keys.end(), later);
        QList<T> sorted;
        sorted.reserve(entries.size());
        for (const auto &key : keys)
            sorted.append(std::move(entries[key.second]));
        entries = std::move(sorted);
    }
    if (finalKeys) {
        finalKeys->clear();
        finalKeys->reserve(keys.size());
        for (const auto &key : keys)
            finalKeys->push_back(key.first);
    }
    return moved;
}

// createdKeys (when given, for the added-date order only) receives each
// entry's created-date key in the final order.
template <class T, class FileOf>
bool sortEntries(QList<T> &entries, qint64 sortType, FileOf fileOf, std::vector<qint64> *createdKeys = nullptr)
{
    switch (sortType) {
    case ZVPhotoAlbumViewModel::SortAddedDate:
        return sortByKey<qint64>(entries, fileOf, createdMSecs, createdKeys);
    case ZVPhotoAlbumViewModel::SortTakenDate:
        return sortByKey<qint64>(entries, fileOf, takenSeconds, static_cast<std::vector<qint64> *>(nullptr));
    case ZVPhotoAlbumViewModel::SortTrashedDate:
        return sortByKey<quint64>(entries, fileOf, trashedValue, static_cast<std::vector<quint64> *>(nullptr));
    default:
        return sortByKey<double>(entries, fileOf, durationOf, static_cast<std::vector<double> *>(nullptr));
    }
}

// ---------------------------------------------------------------- titles

// The four date forms of section titles, each a pattern from the localization
// table written with the locale of the language in use. Made once per
// language and kept.
struct DateForms
{
    QLocale locale;
    QString yearMonthDay;
    QString monthDay;
    QString yearMonth;
    QString month;
};

// A copy: another language may be added to the table meanwhile.
DateForms dateForms()
{
    static QMutex mutex;
    static QHash<QString, DateForms> made;
    const QString language = platform::Localization::language();
    QMutexLocker lock(&mutex);
    auto found = made.find(language);
    if (found == made.end()) {
        DateForms forms;
        forms.locale = QLocale(language);
        forms.yearMonthDay = platform::L(QStringLiteral("PhotoYearMonthDay"));
        forms.monthDay = platform::L(QStringLiteral("PhotoMonthDay"));
        forms.yearMonth = platform::L(QStringLiteral("PhotoYearMonth"));
        forms.month = platform::L(QStringLiteral("PhotoMonth"));
        found = made.insert(language, forms);
    }
    return found.value();
}

// The day's title in a week heading: "Today", "Yesterday", or the date, with
// its year unless withoutYear.
QString dayTitle(const DateForms &forms, const QDateTime &date, bool withoutYear)
{
    if (NSDateVTExtension::isToday(date))
        return platform::L(QStringLiteral("Today"));
    if (NSDateVTExtension::isYesterday(date))
        return platform::L(QStringLiteral("Yesterday"));
    return forms.locale.toString(date.date(), withoutYear ? forms.monthDay : forms.yearMonthDay);
}

// The item's instant by the grouping rule, in milliseconds since 1970; none
// when it has no such date.
std::optional<qint64> groupInstantOf(const ZVViewModelPtr &item, qint64 rule)
{
    if (!item)
        return std::nullopt;
    if (rule == ZVPhotoAlbumViewModel::GroupRuleTakenDate) {
        const auto *image = dynamic_cast<const ZVImageFile *>(item->zvfile().get());
        if (!image)
            return std::nullopt;
        if (image->dateTaken() != 0)
            return image->dateTaken();
    }
    const QDateTime created = item->createdDate();
    if (!created.isValid())
        return std::nullopt;
    return created.toMSecsSinceEpoch();
}

// Puts each item into its group (groupOf: the group's place in groups, -1
// for none), in list order, after making each group's list the right size.
void fillGroups(const ZVPhotoTimeGroupModelList &groups, const ZVViewModelList &items,
                const std::vector<qsizetype> &groupOf)
{
    std::vector<qsizetype> counts(size_t(groups.size()), 0);
    for (const qsizetype group : groupOf) {
        if (group >= 0)
            ++counts[size_t(group)];
    }
    for (qsizetype group = 0; group < groups.size(); ++group)
        groups.at(group)->reserve(counts[size_t(group)]);
    for (qsizetype position = 0; position < items.size(); ++position) {
        if (const qsizetype group = groupOf[size_t(position)]; group >= 0)
            groups.at(group)->addObject(items.at(position));
    }
}

// The local calendar day of an instant and the week and month it lies in.
// An album's items come in date order, so most lie on the day of the item
// before: the last day is remembered, and the calendar is asked once a day
// rather than once an item.
class LocalDays
{
public:
    struct Day
    {
        QDate date;
        int year = 0;
        int month = 0;
        int weekYear = 0;
        int week = 0;
    };

    const Day &dayOf(qint64 msecsSinceEpoch)
    {
        constexpr qint64 MSecsPerDay = 24 * 60 * 60 * 1000;
        constexpr qint64 JulianDayOf1970 = 2440588;
        const qint64 local = msecsSinceEpoch + qint64(platform::LocalZone::offsetFromUtc(msecsSinceEpoch)) * 1000;
        // Rounded down, so instants before 1970 fall on their own day.
        const qint64 julianDay = local / MSecsPerDay - (local % MSecsPerDay < 0 ? 1 : 0) + JulianDayOf1970;
        if (!m_known || julianDay != m_julianDay) {
            m_known = true;
            m_julianDay = julianDay;
            m_day.date = QDate::fromJulianDay(julianDay);
            m_day.date.getDate(&m_day.year, &m_day.month, nullptr);
            m_day.week = m_day.date.weekNumber(&m_day.weekYear);
        }
        return m_day;
    }

private:
    bool m_known = false;
    qint64 m_julianDay = 0;
    Day m_day;
};

} // namespace

// ---------------------------------------------------------------- creation

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumViewModel::initWithZVFileDataProvider(const ZVFilePtr &file,
                                                                           ZVPhotoDataProvider *provider)
{
    if (auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(provider))
        return initWithZVFileWithClient(file, phone->client());
    if (qobject_cast<ZVPhotoLocalDataProvider *>(provider))
        return initWithZVFileWithClient(file, nullptr);
    return {};
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumViewModel::initWithZVFileWithClient(const ZVFilePtr &file, ZVDeviceClient *client)
{
    ZVPhotoAlbumViewModelPtr model = create<ZVPhotoAlbumViewModel>();
    model->setClient(client);
    model->setZvfile(file);
    model->m_itemlist.clear();
    model->setGroupType(GroupNone);
    model->setPathDict({});
    if (file)
        file->setChildren({});
    model->decideInSDCard();
    return model;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(const ZVFilePtr &file,
                                                                                     ZVDeviceClient *client,
                                                                                     qint64 groupType)
{
    ZVPhotoAlbumViewModelPtr model = initWithZVFileWithClient(file, client);
    model->setGroupType(groupType);
    return model;
}

ZVPhotoAlbumViewModel::ZVPhotoAlbumViewModel() = default;

ZVPhotoAlbumViewModel::~ZVPhotoAlbumViewModel() = default;

void ZVPhotoAlbumViewModel::setZvfile(const ZVFilePtr &file)
{
    ZVViewModel::setZvfile(file);
    if (file)
        file->setChildren({});
    m_inSDCard = false;
    const ZVDirectoryFilePtr sdcard = client() ? client()->sdcardRootDir() : ZVDirectoryFilePtr();
    if (file && sdcard && !sdcard->path().isEmpty() && file->path().startsWith(sdcard->path()))
        m_inSDCard = true;
}

void ZVPhotoAlbumViewModel::decideInSDCard()
{
    m_inSDCard = false;
    const ZVFilePtr file = zvfile();
    const QString path = file ? file->path() : QString();
    const ZVDirectoryFilePtr sdcard = client() ? client()->sdcardRootDir() : ZVDirectoryFilePtr();
    if (sdcard) {
        const QString sdcardPath = sdcard->path();
        if (!sdcardPath.isEmpty())
            m_inSDCard = path.startsWith(sdcardPath) || NSStringPath::isSamePath(path, sdcardPath);
        return;
    }
    // Without a card folder: the albums that are not folders of their own are
    // never on a card; any other album is when it lies outside the storage
    // that holds the phone's root folder.
    const QString uniPath = file ? file->uniPath() : QString();
    if (uniPath == ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath() ||
        uniPath == ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath() ||
        uniPath == ZVImageAlbumVirtualAlbum::screenshotsUniPath())
        return;
    static const QStringList virtualPaths{
        QStringLiteral("PhotoAlbumFullScene"), QStringLiteral("PhotoAlbumSelfCapture"),
        QStringLiteral("PhotoAlbumScreenshot"), QStringLiteral("/storage/emulated/0/Pictures/__starred_album__")};
    if (virtualPaths.contains(path))
        return;
    const ZVDirectoryFilePtr root = client() ? client()->rootDir() : ZVDirectoryFilePtr();
    const QString rootParent = root ? NSStringZVPath::stringByDeletingLastPathComponent(root->path()) : QString();
    if (rootParent.isEmpty())
        return;
    m_inSDCard = !path.startsWith(rootParent);
}

// ---------------------------------------------------------------- keys

QString ZVPhotoAlbumViewModel::itemKey(const ZVViewModelPtr &item)
{
    const ZVFile *file = item ? item->zvfile().get() : nullptr;
    if (!file)
        return QString();
    return item->isImage() ? file->uniPath() : file->path();
}

bool ZVPhotoAlbumViewModel::isVideoAlbum() const
{
    return isVideo() || isVideoAlbumFile(zvfile());
}

QString ZVPhotoAlbumViewModel::matchKey(const ZVFilePtr &file, bool videoAlbum)
{
    if (!file)
        return QString();
    return videoAlbum ? file->path() : file->uniPath();
}

void ZVPhotoAlbumViewModel::ensureFileAndChildrenLocked()
{
    // A file object always carries a children list (possibly empty).
    if (!zvfile())
        setZvfile(std::make_shared<ZVAlbum>());
}

void ZVPhotoAlbumViewModel::syncPathDictLocked()
{
    // The keys are read now, so the index names the items under the keys
    // they had at this change even when a file's uniPath changes before the
    // index is read; a later item with the same key still replaces an
    // earlier one, as the entries are filed in this order.
    m_pendingPathDict.clear();
    m_pendingPathDict.reserve(size_t(m_itemlist.size()));
    for (const ZVViewModelPtr &item : std::as_const(m_itemlist)) {
        QString key = itemKey(item);
        if (!key.isEmpty())
            m_pendingPathDict.emplace_back(std::move(key), item);
    }
    m_pathDictPending = true;
}

void ZVPhotoAlbumViewModel::fillPendingPathDict() const
{
    if (!m_pathDictPending)
        return;
    m_pathDict.clear();
    m_pathDict.reserve(qsizetype(m_pendingPathDict.size()));
    for (auto &[key, item] : m_pendingPathDict)
        m_pathDict.insert(std::move(key), std::move(item));
    std::vector<std::pair<QString, ZVViewModelPtr>>().swap(m_pendingPathDict);
    m_pathDictPending = false;
}

const QHash<QString, ZVViewModelPtr> &ZVPhotoAlbumViewModel::pathDict() const
{
    fillPendingPathDict();
    return m_pathDict;
}

void ZVPhotoAlbumViewModel::setPathDict(const QHash<QString, ZVViewModelPtr> &pathDict)
{
    std::vector<std::pair<QString, ZVViewModelPtr>>().swap(m_pendingPathDict);
    m_pathDictPending = false;
    m_pathDict = pathDict;
}

// ---------------------------------------------------------------- changes

void ZVPhotoAlbumViewModel::setItems(const ZVViewModelList &items)
{
    {
        QMutexLocker lock(&m_lock);
        ensureFileAndChildrenLocked();
        ZVFileList children;
        children.reserve(items.size());
        m_itemlist.clear();
        m_itemlist.reserve(items.size());
        qint64 total = 0;
        for (const ZVViewModelPtr &item : items) {
            if (!item)
                continue;
            if (const ZVFilePtr &file = item->zvfile())
                children.append(file);
            m_itemlist.append(item);
            total += qint64(item->filesize());
        }
        zvfile()->setChildren(children);
        m_totalItemSize = total;
        syncPathDictLocked();
    }
    sortItems();
}

void ZVPhotoAlbumViewModel::addItems(const ZVViewModelList &items)
{
    {
        QMutexLocker lock(&m_lock);
        ensureFileAndChildrenLocked();
        const bool videoAlbum = isVideoAlbum();
        const QString albumKey = matchKey(zvfile(), videoAlbum);
        KeyedList<ZVFilePtr> children(zvfile()->children(), videoAlbum ? childPathKey : childUniPathKey);
        KeyedList<ZVViewModelPtr> list(m_itemlist, itemUniPathKey, true);

        for (const ZVViewModelPtr &item : items) {
            if (!item)
                continue;
            const ZVFilePtr file = item->zvfile();
            if (!file)
                continue;
            const QString key = matchKey(file, videoAlbum);
            if (const std::optional<qsizetype> child = children.first(samePathKey(key)))
                children.removeAt(*child);
            else
                ZVLogger::debug(QStringLiteral("add file %1 to album %2").arg(key, albumKey));
            children.append(file);

            if (videoAlbum)
                continue;
            const std::vector<qsizetype> sameUniPath = list.all(file->uniPath());
            if (!sameUniPath.empty()) {
                for (qsizetype position : sameUniPath)
                    list.removeAt(position);
            } else if (list.firstSame(item)) {
                continue;
            }
            list.append(item);
        }
        zvfile()->setChildren(children.entries());
        if (videoAlbum)
            m_itemlist.append(items);
        else
            m_itemlist = list.entries();
        syncPathDictLocked();
    }
    sortItems();
}

void ZVPhotoAlbumViewModel::deleteItems(const ZVViewModelList &items)
{
    {
        QMutexLocker lock(&m_lock);
        if (!zvfile())
            return;
        const bool videoAlbum = isVideoAlbum();
        const QString albumKey = matchKey(zvfile(), videoAlbum);
        KeyedList<ZVFilePtr> children(zvfile()->children(), videoAlbum ? childPathKey : childUniPathKey);
        KeyedList<ZVViewModelPtr> list(m_itemlist, itemUniPathKey, true);

        for (const ZVViewModelPtr &item : items) {
            const ZVFilePtr file = item ? item->zvfile() : ZVFilePtr();
            if (!file)
                continue;
            if (const std::optional<qsizetype> child = children.first(samePathKey(matchKey(file, videoAlbum)))) {
                ZVLogger::debug(QStringLiteral("delete file from from album %1").arg(albumKey));
                children.removeAt(*child);
            }
            if (const std::optional<qsizetype> self = list.firstSame(item)) {
                ZVLogger::debug(QStringLiteral("delete image from from album %1").arg(albumKey));
                list.removeAt(*self);
                continue;
            }
            // A video album goes on with the next item: every item given is
            // looked at.
            if (videoAlbum)
                continue;
            if (const std::optional<qsizetype> same = list.first(file->uniPath())) {
                ZVLogger::debug(QStringLiteral("delete image from from album %1").arg(albumKey));
                list.removeAt(*same);
            }
        }
        zvfile()->setChildren(children.entries());
        m_itemlist = list.entries();
    }
    if (m_groupType != GroupNone)
        calculateGroupBySortType(m_sortType == SortTakenDate ? GroupRuleTakenDate : 0);
}

void ZVPhotoAlbumViewModel::deleteZVFile(const ZVFilePtr &file)
{
    QMutexLocker lock(&m_lock);
    if (!file || !zvfile())
        return;
    ZVFileList children = zvfile()->children();
    qsizetype found = -1;
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (children.at(i) && NSStringPath::isSamePath(children.at(i)->path(), file->path())) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    ZVLogger::debug(QStringLiteral("delete file from from album %1").arg(path()));
    const ZVFilePtr child = children.takeAt(found);
    zvfile()->setChildren(children);
    for (qsizetype i = 0; i < m_itemlist.size(); ++i) {
        if (m_itemlist.at(i) && m_itemlist.at(i)->zvfile() == child) {
            m_totalItemSize -= qint64(m_itemlist.at(i)->filesize());
            m_itemlist.removeAt(i);
            break;
        }
    }
}

void ZVPhotoAlbumViewModel::addedZVFilesDeletedZVFiles(const ZVFileList &added, const ZVFileList &deleted)
{
    const ZVFilePtr album = zvfile();
    if (!album)
        return;
    bool changed = false;
    qsizetype before = 0;
    qsizetype after = 0;
    {
        QMutexLocker lock(&m_lock);
        const ZVFileList present = album->children();
        before = present.size();
        const bool allPhotos = NSStringPath::isSamePath(album->path(), QStringLiteral("AllPhotos"));
        // Only files directly inside the album's folder concern an ordinary album.
        const auto counts = [&](const ZVFilePtr &file) {
            return file &&
                   (allPhotos || NSStringPath::isSamePath(
                                     NSStringZVPath::stringByDeletingLastPathComponent(file->path()), album->path()));
        };
        KeyedList<ZVFilePtr> children(present, equalityKey);
        QSet<QString> presentKeys;
        for (const ZVFilePtr &child : present) {
            if (const std::optional<QString> key = equalityKey(child))
                presentKeys.insert(*key);
        }
        ZVFileList appended;
        for (const ZVFilePtr &file : added) {
            if (!counts(file))
                continue;
            const std::optional<QString> key = equalityKey(file);
            if (!key || !presentKeys.contains(*key)) {
                appended.append(file);
                continue;
            }
            for (qsizetype position : children.all(key))
                children.removeAt(position);
            children.append(file);
            changed = true;
        }
        for (const ZVFilePtr &file : std::as_const(appended)) {
            children.append(file);
            changed = true;
        }
        for (const ZVFilePtr &file : deleted) {
            if (!counts(file))
                continue;
            changed = true;
            for (qsizetype position : children.all(equalityKey(file)))
                children.removeAt(position);
        }
        const ZVFileList result = children.entries();
        after = result.size();
        album->setChildren(result);
        changed = changed || allPhotos;
    }
    if (!changed)
        return;
    ZVLogger::debug(QStringLiteral("update %1 %2 -> %3").arg(album->path()).arg(before).arg(after));
    rebuildItemsFromChildren();
}

void ZVPhotoAlbumViewModel::rebuildItemsFromChildren()
{
    {
        QMutexLocker lock(&m_lock);
        m_itemlist.clear();
        const ZVFileList children = zvfile() ? zvfile()->children() : ZVFileList();
        m_itemlist.reserve(children.size());
        for (const ZVFilePtr &child : children) {
            if (child)
                m_itemlist.append(ZVViewModel::initWithZVFileWithClient(child, client()));
        }
        syncPathDictLocked();
    }
    sortItems();
}

void ZVPhotoAlbumViewModel::updatePathsOfItemsUniPathLocalAbsPath(const ZVViewModelList &items, const QString &uniPath,
                                                                  const QString &localAbsPath)
{
    QMutexLocker lock(&m_lock);
    const ZVFilePtr album = zvfile();
    if (!album)
        return;
    const QString folderUniPath = !uniPath.isNull() ? uniPath : album->uniPath();
    const QString folderLocalPath = !localAbsPath.isNull() ? localAbsPath : album->localAbsPath();
    const bool recycleBin = NSStringPath::isSamePath(album->uniPath(), ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
    const ZVFileList children = album->children();
    // Children by their uniPath (exact text), the first of each kept.
    QHash<QString, ZVFilePtr> childByUniPath;
    for (const ZVFilePtr &child : children) {
        if (child && !childByUniPath.contains(child->uniPath()))
            childByUniPath.insert(child->uniPath(), child);
    }
    for (const ZVViewModelPtr &item : items) {
        const ZVFilePtr file = item ? item->zvfile() : ZVFilePtr();
        if (!file)
            continue;
        const QString oldUniPath = file->uniPath();
        const QString name = NSStringZVPath::lastPathComponent(oldUniPath);
        // Joined with exactly one "/": album uniPaths end in "/", and a doubled
        // separator would name no file on the phone.
        QString newUniPath = NSStringZVPath::stringByAppendingPathComponent(folderUniPath, name);
        QString newLocalPath = NSStringZVPath::stringByAppendingPathComponent(folderLocalPath, name);
        if (recycleBin) {
            // The bin keeps each photo under the two folders it came from.
            const QString parent = NSStringZVPath::stringByDeletingLastPathComponent(file->localAbsPath());
            const QString grandparent = NSStringZVPath::stringByDeletingLastPathComponent(parent);
            newUniPath = oldUniPath;
            newLocalPath = NSStringZVPath::stringByAppendingPathComponent(
                NSStringZVPath::stringByAppendingPathComponent(
                    NSStringZVPath::stringByAppendingPathComponent(album->localAbsPath(),
                                                                   NSStringZVPath::lastPathComponent(grandparent)),
                    NSStringZVPath::lastPathComponent(parent)),
                name);
        }
        const auto child = childByUniPath.constFind(oldUniPath);
        if (child != childByUniPath.constEnd()) {
            const ZVFilePtr moved = child.value();
            ZVLogger::debug(QStringLiteral("update file path %1 to %2").arg(moved->localAbsPath(), newLocalPath));
            moved->setUniPath(newUniPath);
            moved->setLocalAbsPath(newLocalPath);
            if (newUniPath != oldUniPath) {
                childByUniPath.erase(child);
                if (!childByUniPath.contains(newUniPath))
                    childByUniPath.insert(newUniPath, moved);
            }
        }
        file->setUniPath(newUniPath);
        file->setLocalAbsPath(newLocalPath);
    }
}

void ZVPhotoAlbumViewModel::removeAllObjects()
{
    QMutexLocker lock(&m_lock);
    m_itemlist.clear();
    m_grouplist.reset();
    setPathDict({});
}

void ZVPhotoAlbumViewModel::setGroupType(qint64 groupType)
{
    if (groupType == m_groupType)
        return;
    m_groupType = groupType;
    sortItems();
}

// ---------------------------------------------------------------- questions

bool ZVPhotoAlbumViewModel::isGrouped() const
{
    return (m_groupType == GroupWeek || m_groupType == GroupMonth) && m_grouplist.has_value();
}

qint64 ZVPhotoAlbumViewModel::sectionNumber() const
{
    return isGrouped() ? m_grouplist->size() : 0;
}

qint64 ZVPhotoAlbumViewModel::itemNumberForSection(qint64 section) const
{
    if (!isGrouped())
        return m_itemlist.size();
    const ZVPhotoTimeGroupModelPtr group = m_grouplist->value(section);
    return group ? group->itemNumber() : 0;
}

ZVViewModelPtr ZVPhotoAlbumViewModel::itemForSectionAndIndex(qint64 section, qint64 index) const
{
    if (!isGrouped())
        return m_itemlist.value(index);
    const ZVPhotoTimeGroupModelPtr group = m_grouplist->value(section);
    if (!group || index < 0 || index >= group->itemNumber())
        return {};
    return group->objectAtIndex(index);
}

QString ZVPhotoAlbumViewModel::titleLabelForSection(qint64 section) const
{
    if (isGrouped()) {
        if (const ZVPhotoTimeGroupModelPtr group = m_grouplist->value(section))
            return group->label();
    }
    return QStringLiteral("");
}

ZVViewModelList ZVPhotoAlbumViewModel::itemsForIndexSets(const QList<IBSectionIndexSet> &indexSets) const
{
    ZVViewModelList items;
    items.reserve(indexSets.size());
    for (const IBSectionIndexSet &pair : indexSets) {
        ZVViewModelPtr item = isGrouped() ? itemForSectionAndIndex(pair.sectionIndex(), pair.itemIndex())
                                          : m_itemlist.value(pair.itemIndex());
        if (item)
            items.append(std::move(item));
    }
    return items;
}

std::optional<IBSectionIndexSet> ZVPhotoAlbumViewModel::indexSetForItem(const ZVViewModelPtr &item) const
{
    if (!item)
        return std::nullopt;
    if (m_groupType != GroupNone) {
        const ZVPhotoTimeGroupModelList groups = m_grouplist.value_or(ZVPhotoTimeGroupModelList());
        for (qsizetype section = 0; section < groups.size(); ++section) {
            const ZVPhotoTimeGroupModelPtr &group = groups.at(section);
            if (!group || !group->containsObject(item))
                continue;
            const qint64 position = group->indexOfObject(item);
            if (position != ZVPhotoTimeGroupModel::NotFound)
                return IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(section, position);
        }
        return std::nullopt;
    }
    const qsizetype same = m_itemlist.indexOf(item);
    if (same >= 0)
        return IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, same);
    const bool image = item->isImage();
    const auto keyOf = [image](const ZVViewModelPtr &model) {
        const ZVFilePtr file = model ? model->zvfile() : ZVFilePtr();
        return file ? (image ? file->uniPath() : file->path()) : QString();
    };
    const QString key = keyOf(item);
    for (qsizetype i = 0; i < m_itemlist.size(); ++i) {
        if (NSStringPath::isSamePath(keyOf(m_itemlist.at(i)), key))
            return IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, i);
    }
    return std::nullopt;
}

ZVViewModelPtr ZVPhotoAlbumViewModel::itemForPath(const QString &path)
{
    fillPendingPathDict();
    if (m_pathDict.size() != m_itemlist.size()) {
        syncPathDictLocked();
        fillPendingPathDict();
    }
    return m_pathDict.value(path);
}

bool ZVPhotoAlbumViewModel::containsFilePath(const QString &path) const
{
    if (isGrouped()) {
        for (const ZVPhotoTimeGroupModelPtr &group : *m_grouplist) {
            if (group && group->containsFilepath(path))
                return true;
        }
        return false;
    }
    for (const ZVViewModelPtr &item : m_itemlist) {
        if (item && NSStringPath::isSamePath(item->path(), path))
            return true;
    }
    return false;
}

QString ZVPhotoAlbumViewModel::path() const
{
    const ZVFilePtr file = zvfile();
    if (!file)
        return QString();
    const ZVViewModelPtr first = m_itemlist.value(0);
    if (first && first->isImage())
        return file->uniPath();
    if (!file->uniPath().isEmpty())
        return file->uniPath();
    return file->path();
}

QString ZVPhotoAlbumViewModel::filename() const
{
    const ZVFilePtr file = zvfile();
    if (!file)
        return QString();
    if (dynamic_cast<const ZVAlbum *>(file.get()) && !file->name().isEmpty())
        return file->name();
    return NSStringZVPath::lastPathComponent(file->path());
}

qint64 ZVPhotoAlbumViewModel::albumId() const
{
    if (const auto *album = dynamic_cast<const ZVAlbum *>(zvfile().get()))
        return album->albumId();
    return -1;
}

ZVViewModelPtr ZVPhotoAlbumViewModel::dir() const
{
    const QString albumPath = path();
    auto folder = ZVDirectoryFile::directoryWithPath(albumPath);
    folder->setName(NSStringZVPath::lastPathComponent(albumPath));
    return ZVViewModel::initWithZVFileWithClient(folder, client());
}

ZVViewModelPtr ZVPhotoAlbumViewModel::getAlbumMarkFileViewModel() const
{
    const ZVFilePtr file = zvfile();
    // Without a folder on this computer there is no mark file; an empty
    // folder path would name one in the working folder.
    if (!file || file->localAbsPath().isEmpty())
        return {};
    const QString markPath =
        NSStringZVPath::stringByAppendingPathComponent(file->localAbsPath(), ZVImageAlbum::albumMarkFilename());
    const QFileInfo info(markPath);
    if (!info.exists() || info.isDir())
        return {};
    auto mark = std::make_shared<ZVImageFile>();
    mark->setLocalAbsPath(markPath);
    mark->setPath(QStringLiteral(""));
    return ZVViewModel::initWithZVFileWithClient(mark, nullptr);
}

QString ZVPhotoAlbumViewModel::description() const
{
    const ZVFilePtr file = zvfile();
    const QString fileText =
        file ? QStringLiteral("<%1 path=%2 uniPath=%3>").arg(file->className(), file->path(), file->uniPath())
             : QStringLiteral("(null)");
    QStringList items;
    items.reserve(m_itemlist.size());
    for (const ZVViewModelPtr &item : m_itemlist)
        items.append(item ? item->path() : QStringLiteral("(null)"));
    return QStringLiteral("zvfile=%1 itemlist=(%2)").arg(fileText, items.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------- sorting

void ZVPhotoAlbumViewModel::sortItems()
{
    switch (m_sortType) {
    case SortAddedDate:
        sortByAddedDate();
        break;
    case SortTakenDate:
        sortByTakenDate();
        break;
    case SortTrashedDate:
        sortByTrashedDate();
        break;
    default:
        sortByDuration();
        break;
    }
}

void ZVPhotoAlbumViewModel::sortByAddedDate()
{
    sortWithType(SortAddedDate);
}

void ZVPhotoAlbumViewModel::sortByDuration()
{
    sortWithType(SortDuration);
}

void ZVPhotoAlbumViewModel::sortByTakenDate()
{
    sortWithType(SortTakenDate);
}

void ZVPhotoAlbumViewModel::sortByTrashedDate()
{
    sortWithType(SortTrashedDate);
}

void ZVPhotoAlbumViewModel::sortWithType(qint64 sortType)
{
    // Sorting and the regrouping that follows it run in one hold of the
    // lock, so the dates the sort read can serve the grouping pass as well.
    QMutexLocker lock(&m_lock);
    m_sortType = sortType;
    const qint64 rule = sortType == SortTakenDate ? GroupRuleTakenDate : 0;
    std::vector<std::optional<qint64>> instants;
    bool haveInstants = false;
    if (!m_itemlist.isEmpty() && m_itemlist.first()) {
        static const ZVFilePtr noFile;
        const auto fileOfItem = [](const ZVViewModelPtr &item) -> const ZVFilePtr & {
            return item ? item->zvfile() : noFile;
        };
        const ZVFilePtr album = zvfile();
        ZVFileList children = album ? album->children() : ZVFileList();
        // Children and items usually stand in step, one file per item: the
        // same keys then give the same order, so the children follow the
        // sorted items instead of being sorted again.
        bool inStep = children.size() == m_itemlist.size();
        for (qsizetype i = 0; inStep && i < children.size(); ++i)
            inStep = m_itemlist.at(i) && children.at(i) == m_itemlist.at(i)->zvfile();
        // By date added, an item's grouping date is the sort key itself.
        const bool grouped = m_groupType == GroupWeek || m_groupType == GroupMonth;
        std::vector<qint64> createdKeys;
        const bool moved = sortEntries(m_itemlist, sortType, fileOfItem,
                                       grouped && sortType == SortAddedDate ? &createdKeys : nullptr);
        if (album) {
            if (!inStep) {
                sortEntries(children, sortType, [](const ZVFilePtr &file) -> const ZVFilePtr & { return file; });
                album->setChildren(children);
            } else if (moved) {
                for (qsizetype i = 0; i < children.size(); ++i)
                    children[i] = m_itemlist.at(i)->zvfile();
                album->setChildren(children);
            }
            // In step and nothing moved: the children already stand in order.
        }
        if (!createdKeys.empty()) {
            // The created-date rule dates an item by its model's created
            // date, which an album model does not have.
            instants.reserve(createdKeys.size());
            for (qsizetype i = 0; i < m_itemlist.size(); ++i) {
                const ZVViewModelPtr &item = m_itemlist.at(i);
                const qint64 key = createdKeys[size_t(i)];
                if (item && !item->isAlbum() && key != NoDate)
                    instants.emplace_back(key);
                else
                    instants.emplace_back(std::nullopt);
            }
            haveInstants = true;
        }
    }
    groupLockedLoggingFailure(rule, haveInstants ? &instants : nullptr);
}

// ---------------------------------------------------------------- grouping

void ZVPhotoAlbumViewModel::calculateGroup()
{
    calculateGroupBySortType(0);
}

void ZVPhotoAlbumViewModel::calculateGroupBySortType(qint64 rule)
{
    QMutexLocker lock(&m_lock);
    groupLockedLoggingFailure(rule, nullptr);
}

void ZVPhotoAlbumViewModel::groupLockedLoggingFailure(qint64 rule, const std::vector<std::optional<qint64>> *instants)
{
    try {
        groupLocked(rule, instants);
    } catch (const std::exception &failure) {
        ZVLogger::debug(QStringLiteral("%1").arg(QString::fromUtf8(failure.what())));
    }
}

QDateTime ZVPhotoAlbumViewModel::groupDate(const ZVViewModelPtr &item, qint64 rule)
{
    const std::optional<qint64> instant = groupInstantOf(item, rule);
    return instant ? platform::LocalZone::fromMSecsSinceEpoch(*instant) : QDateTime();
}

void ZVPhotoAlbumViewModel::groupLocked(qint64 rule, const std::vector<std::optional<qint64>> *instants)
{
    // The instants handed over by the sort stand for the list as it is now.
    if (instants && instants->size() != size_t(m_itemlist.size()))
        instants = nullptr;
    const auto instantAt = [&](qsizetype index) {
        return instants ? (*instants)[size_t(index)] : groupInstantOf(m_itemlist.at(index), rule);
    };
    if (m_groupType == GroupNone) {
        m_grouplist.reset();
        return;
    }
    if (m_groupType != GroupMonth && m_groupType != GroupWeek)
        return;
    const DateForms forms = dateForms();
    const int thisYear = platform::Clock::now().date().year();
    const platform::LocalZone::Batch oneZone;
    // Groups are filled in place, so a failure keeps them as far as they got.
    m_grouplist.emplace();
    ZVPhotoTimeGroupModelList &groups = *m_grouplist;

    LocalDays days;
    // A first walk notes each item's group (its place in groups, -1 for
    // none); the items are then put into groups whose lists were made the
    // right size at once.
    std::vector<qsizetype> groupOf(size_t(m_itemlist.size()), -1);
    if (m_groupType == GroupMonth) {
        QHash<qint64, qsizetype> byMonth;
        // Items of one month mostly follow each other: the group of the item
        // before is tried first.
        qint64 lastKey = 0;
        qsizetype lastGroup = -1;
        for (qsizetype position = 0; position < m_itemlist.size(); ++position) {
            const std::optional<qint64> instant = instantAt(position);
            if (!instant)
                continue;
            const LocalDays::Day &day = days.dayOf(*instant);
            const qint64 key = qint64(day.year) * 12 + day.month - 1;
            if (lastGroup < 0 || key != lastKey) {
                auto found = byMonth.constFind(key);
                if (found == byMonth.constEnd()) {
                    const ZVPhotoTimeGroupModelPtr group = ZVPhotoTimeGroupModel::create();
                    group->setHashKey(QStringLiteral("%1_%2").arg(day.year).arg(day.month));
                    group->setLabel(
                        forms.locale.toString(day.date, day.year == thisYear ? forms.month : forms.yearMonth));
                    groups.append(group);
                    found = byMonth.insert(key, groups.size() - 1);
                }
                lastKey = key;
                lastGroup = found.value();
            }
            groupOf[size_t(position)] = lastGroup;
        }
        fillGroups(groups, m_itemlist, groupOf);
        return;
    }

    const ZVFilePtr album = zvfile();
    if (album && album->uniPath() == ZVImageAlbumVirtualAlbum::garbageAlbumUniPath()) {
        auto bin = ZVPhotoTimeGroupModel::create();
        for (const ZVViewModelPtr &item : std::as_const(m_itemlist))
            bin->addObject(item);
        groups.append(bin);
        return;
    }

    // Weeks start on Monday; the key is the ISO week and its year, so the days
    // of one Monday-to-Sunday week share a group across the turn of the year.
    // A title depends on the group's earliest and latest day and on the group
    // that came before the group's last item; these are gathered in one walk
    // and each title is written once at the end.
    struct Week
    {
        ZVPhotoTimeGroupModelPtr group;
        qint64 key = 0;
        qint64 year = 0;
        // The earliest and latest instants, in milliseconds since 1970.
        qint64 first = 0;
        qint64 last = 0;
        bool previousAtLast = false;
        qint64 previousYearAtLast = 0;
    };
    std::vector<Week> weeks;
    QHash<qint64, size_t> byWeek;
    std::optional<size_t> previousIndex;
    for (qsizetype position = 0; position < m_itemlist.size(); ++position) {
        const std::optional<qint64> instant = instantAt(position);
        if (!instant)
            continue;
        const LocalDays::Day &day = days.dayOf(*instant);
        const qint64 key = qint64(day.weekYear) * 100 + day.week;
        size_t index = 0;
        // Items of one week mostly follow each other.
        if (previousIndex && weeks[*previousIndex].key == key) {
            index = *previousIndex;
        } else if (const auto found = byWeek.constFind(key); found != byWeek.constEnd()) {
            index = found.value();
        } else {
            Week fresh;
            fresh.group = ZVPhotoTimeGroupModel::create();
            fresh.group->setHashKey(QStringLiteral("%1_%2").arg(day.weekYear).arg(day.week));
            fresh.key = key;
            fresh.year = day.year;
            fresh.group->setYear(fresh.year);
            fresh.first = *instant;
            fresh.last = *instant;
            index = weeks.size();
            weeks.push_back(std::move(fresh));
            byWeek.insert(key, index);
            groups.append(weeks.back().group);
        }
        Week &current = weeks[index];
        current.first = std::min(current.first, *instant);
        current.last = std::max(current.last, *instant);
        current.previousAtLast = previousIndex.has_value();
        current.previousYearAtLast = previousIndex ? weeks[*previousIndex].year : 0;
        groupOf[size_t(position)] = qsizetype(index);
        previousIndex = index;
    }
    fillGroups(groups, m_itemlist, groupOf);
    for (const Week &week : weeks) {
        const QDateTime first = platform::LocalZone::fromMSecsSinceEpoch(week.first);
        const QDateTime last = platform::LocalZone::fromMSecsSinceEpoch(week.last);
        week.group->setFirstDate(first);
        week.group->setLastDate(last);
        const bool latestWithoutYear =
            week.previousAtLast && week.previousYearAtLast == week.year && last.date().year() == thisYear;
        const QString latest = dayTitle(forms, last, latestWithoutYear).trimmed();
        const QString earliest = NSDateVTExtension::isSameDayAsDate(first, last)
                                     ? QString()
                                     : dayTitle(forms, first, first.date().year() == thisYear).trimmed();
        if (earliest.isEmpty() || earliest == latest)
            week.group->setLabel(latest);
        else
            week.group->setLabel(QStringLiteral("%1 ~ %2").arg(latest, earliest));
    }
}
