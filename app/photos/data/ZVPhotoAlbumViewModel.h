#pragma once
// The model of one album as the photo and video pages show it: a phone album,
// a folder of the computer-side library or a virtual album. It keeps the
// album's items (one file model per photo or video) in the album's sort
// order, splits them into week or month groups when asked, keeps the album
// file's list of children in step with the items, and answers the grid's
// questions by section and index.
//
// Guarantees: after every change operation `itemlist()` holds models of the
// album file's children in the order of `sortType()`, and `grouplist()`
// matches `groupType()` (null when not grouped). Sorting is a strict weak
// ordering over precomputed keys (ties keep their order), so a sort never
// misbehaves whatever the dates, and a grouping pass is one walk.
//
// The album's own answers to path(), isDir(), albumId(), description(),
// childrenViewModels() and setZvfile() override the file model's, so code
// that holds it as a plain file model gets the album's answers too.
//
// Threads: every change operation, sort and grouping pass takes the album's
// lock, which is not re-entrant: an operation releases it before it sorts or
// regroups, so none takes it twice (a sort regroups within its own hold).
// The questions read without the lock; the path index is filled on its first
// read after a change, so it is read from one thread at a time.

#include "content/ZVViewModel.h"
#include "photos/data/ZVPhotoTimeGroupModel.h"

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ZVPhotoDataProvider;
class ZVPhotoAlbumViewModel;
using ZVPhotoAlbumViewModelPtr = std::shared_ptr<ZVPhotoAlbumViewModel>;

class ZVPhotoAlbumViewModel : public ZVViewModel
{
public:
    enum GroupType : qint64 { GroupNone = 0, GroupWeek = 1, GroupMonth = 2 };
    enum SortType : qint64 { SortAddedDate = 0, SortDuration = 1, SortTakenDate = 2, SortTrashedDate = 3 };
    // The rule of the grouping pass that dates items by when they were taken.
    static constexpr qint64 GroupRuleTakenDate = 2;

    // Creation. A phone provider gives its client, the computer-side provider
    // none; any other provider (or none) gives no model.
    static ZVPhotoAlbumViewModelPtr initWithZVFileDataProvider(const ZVFilePtr &file, ZVPhotoDataProvider *provider);
    static ZVPhotoAlbumViewModelPtr initWithZVFileWithClient(const ZVFilePtr &file, ZVDeviceClient *client);
    static ZVPhotoAlbumViewModelPtr initWithZVFileWithClientAndGroupType(const ZVFilePtr &file, ZVDeviceClient *client,
                                                                         qint64 groupType);

    ZVPhotoAlbumViewModel();
    ~ZVPhotoAlbumViewModel() override;

    // Replacing the album file starts it with an empty children list.
    void setZvfile(const ZVFilePtr &file) override;

    // Changing the items; each takes the lock.
    void setItems(const ZVViewModelList &items);
    void addItems(const ZVViewModelList &items);
    void deleteItems(const ZVViewModelList &items);
    void deleteZVFile(const ZVFilePtr &file);
    void addedZVFilesDeletedZVFiles(const ZVFileList &added, const ZVFileList &deleted);
    // After a move: the items' files get the new folder's uniPath and local
    // path (the album's own when null is given).
    void updatePathsOfItemsUniPathLocalAbsPath(const ZVViewModelList &items, const QString &uniPath,
                                               const QString &localAbsPath);
    void removeAllObjects();

    qint64 groupType() const { return m_groupType; }
    // A new value re-sorts and regroups at once.
    void setGroupType(qint64 groupType);
    qint64 sortType() const { return m_sortType; }
    // Takes effect at the next sortItems.
    void setSortType(qint64 sortType) { m_sortType = sortType; }
    qint64 totalItemSize() const { return m_totalItemSize; }
    void setTotalItemSize(qint64 size) { m_totalItemSize = size; }
    // The path index; filled on first request after a change (see
    // syncPathDictLocked), so reading it from two threads at once is not safe.
    const QHash<QString, ZVViewModelPtr> &pathDict() const;
    void setPathDict(const QHash<QString, ZVViewModelPtr> &pathDict);
    // Null (not merely empty) when the album is not grouped.
    const std::optional<ZVPhotoTimeGroupModelList> &grouplist() const { return m_grouplist; }
    void setGrouplist(const std::optional<ZVPhotoTimeGroupModelList> &grouplist) { m_grouplist = grouplist; }
    const ZVViewModelList &itemlist() const { return m_itemlist; }
    bool inSDCard() const { return m_inSDCard; }

    // Questions; none takes the lock.
    qint64 totalItemNumber() const { return m_itemlist.size(); }
    // A range-for over the album runs over its items.
    ZVViewModelList::const_iterator begin() const { return m_itemlist.cbegin(); }
    ZVViewModelList::const_iterator end() const { return m_itemlist.cend(); }
    ZVViewModelList childrenViewModels() const override { return m_itemlist; }
    qint64 sectionNumber() const;
    qint64 itemNumberForSection(qint64 section) const;
    ZVViewModelPtr itemForSectionAndIndex(qint64 section, qint64 index) const;
    // Null for the recycle bin's single group; empty when not grouped or no such group.
    QString titleLabelForSection(qint64 section) const;
    ZVViewModelList itemsForIndexSets(const QList<IBSectionIndexSet> &indexSets) const;
    std::optional<IBSectionIndexSet> indexSetForItem(const ZVViewModelPtr &item) const;
    ZVViewModelPtr itemForPath(const QString &path);
    bool containsFilePath(const QString &path) const;

    QString path() const override;
    bool isDir() const override { return true; }
    QString filename() const;
    qint64 albumId() const override;
    ZVViewModelPtr dir() const;
    ZVViewModelPtr getAlbumMarkFileViewModel() const;
    QString description() const override;

    // Sorting and grouping; each takes the lock.
    void sortItems();
    void sortByAddedDate();
    void sortByDuration();
    void sortByTakenDate();
    void sortByTrashedDate();
    // rule GroupRuleTakenDate: by date taken; any other value: by date added.
    void calculateGroupBySortType(qint64 rule);
    void calculateGroup();

private:
    // The text by which an item is filed and matched: its file's uniPath for a
    // photo, its file's path otherwise.
    static QString itemKey(const ZVViewModelPtr &item);
    // The key by which added and deleted items meet the album file's
    // children: the path in a video album, the uniPath otherwise.
    static QString matchKey(const ZVFilePtr &file, bool videoAlbum);
    // A video album: the model is a video, or its file is a video album.
    bool isVideoAlbum() const;
    bool isGrouped() const;
    // The item's date by the grouping rule, in local time; invalid when none.
    static QDateTime groupDate(const ZVViewModelPtr &item, qint64 rule);
    // instants: when given, each item's date by the rule, in list order
    // (std::nullopt for an item without one), worked out by the sort.
    void groupLocked(qint64 rule, const std::vector<std::optional<qint64>> *instants = nullptr);
    void groupLockedLoggingFailure(qint64 rule, const std::vector<std::optional<qint64>> *instants);
    void sortWithType(qint64 sortType);
    void ensureFileAndChildrenLocked();
    // Rebuilds the path index from the items as they stand now. The keys
    // and their order are taken at once; the hash itself is filled when the
    // index is first read (most albums of a library are never asked).
    void syncPathDictLocked();
    void fillPendingPathDict() const;
    void rebuildItemsFromChildren();
    void decideInSDCard();

    mutable QMutex m_lock;
    ZVViewModelList m_itemlist;
    std::optional<ZVPhotoTimeGroupModelList> m_grouplist;
    qint64 m_groupType = GroupNone;
    qint64 m_sortType = SortAddedDate;
    mutable QHash<QString, ZVViewModelPtr> m_pathDict;
    // The entries the path index is to be filled with, in order, while
    // m_pathDictPending holds.
    mutable std::vector<std::pair<QString, ZVViewModelPtr>> m_pendingPathDict;
    mutable bool m_pathDictPending = false;
    qint64 m_totalItemSize = 0;
    bool m_inSDCard = false;
};
