#pragma once
// The list of albums a photo page (or the video page) shows for one source:
// the album models in display order, the all-photos album, and named
// references to the special albums (camera, SD-card camera, merged camera,
// from Mac, screenshots, star, self-taken, panorama, recycle bin).
//
// What it guarantees:
// - The list is always in the fixed order: the special albums first (camera,
//   star, self-taken, panorama, screenshots, from Mac, each when present),
//   then albums without a computer folder in the order they came, then albums
//   with a computer folder newest folder first, the recycle bin last. The
//   order is a strict weak ordering computed from keys read once per sort,
//   so sorting never crashes or loops, whatever the file system answers.
// - A reload keeps each album's sort and grouping choice (by album id and by
//   uniPath); special references persist across reloads.
// - The phone's change reports are applied in place: new folders become new
//   albums at the end of the list, albums emptied by deletes leave it.
// - The first qualifying parse of a process run sends the photo usage report
//   when the photo count, size or sync setting changed since it was stored.
//
// Threads: one caller at a time (the page's main thread). The lock is not
// re-entrant; no operation that holds it calls another one that takes it.

#include "Views/IBCollectionView/IBSectionIndexSet.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "zorviacore/ZVAlbum.h"
#include "zorviacore/ZVFile.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class ZVDeviceClient;
class ZVPhotoDataProvider;
class ZVPhotoAlbumsViewModel;
using ZVPhotoAlbumsViewModelPtr = std::shared_ptr<ZVPhotoAlbumsViewModel>;
using ZVPhotoAlbumViewModelList = QList<ZVPhotoAlbumViewModelPtr>;

class ZVPhotoAlbumsViewModel
{
public:
    // The photo usage report goes out once per run; a test that plays a new
    // run forgets the one made before.
    static void forgetPhotoUsageReport();
    // Album ids of the albums made here for the video page and the import.
    static constexpr qint64 FromMacAlbumId = -2;
    static constexpr qint64 VideoCameraAlbumId = -2;
    static constexpr qint64 PhotoCameraAlbumId = -1;
    // Path of the folder object behind the all-photos album.
    static inline const QString EntireAlbumPath = QStringLiteral("AllPhotos");
    static inline const QString GarbageScratchAlbumPath = QStringLiteral("AllGarbagePhotos");
    // The photo usage report: its event and its standard user-defaults keys.
    static inline const QString PhotoUsageEventId = QStringLiteral("A120002");
    static inline const QString SyncOpenKey = QStringLiteral("syn_open");
    static inline const QString PhotoNumKey = QStringLiteral("photo_num");
    static inline const QString PhotoSizeKey = QStringLiteral("photo_size");

    // The photo page's list over its provider (held weakly).
    static ZVPhotoAlbumsViewModelPtr initWithProvider(ZVPhotoDataProvider *provider);
    // The video page's list over its phone (held weakly).
    static ZVPhotoAlbumsViewModelPtr initWithClient(ZVDeviceClient *client);

    ZVPhotoAlbumsViewModel(const ZVPhotoAlbumsViewModel &) = delete;
    ZVPhotoAlbumsViewModel &operator=(const ZVPhotoAlbumsViewModel &) = delete;
    ~ZVPhotoAlbumsViewModel();

    // Filling and changing.
    // Rebuilds the list and the special albums from a library result; a
    // result without "albums" changes only the all-photos album.
    void parserPhotoLibraryData(const ZVFileListMap &library);
    // Fills the recycle-bin album from the recycle bin's library result.
    ZVPhotoAlbumViewModelPtr getGarbageAlbumWithPhotoLibraryData(const ZVFileListMap &library);
    // Replaces the list, carrying sort and group choices over by uniPath, in
    // the fixed order.
    void setItems(const ZVPhotoAlbumViewModelList &items);
    // Adds the album unless it, or one of the same uniPath (letter case and a
    // trailing "/" aside), is listed; then restores the fixed order.
    void addAlbum(const ZVPhotoAlbumViewModelPtr &album);
    // Removes each album (or the listed one of its exact uniPath) and empties it.
    void deleteAlbums(const ZVPhotoAlbumViewModelList &albums);
    void addedZVFilesDeletedZVFiles(const ZVFileList &added, const ZVFileList &deleted);
    // Applies a change report of the phone; new photo albums get groupType.
    void addedZVFilesDeletedZVFilesWithGroupType(const ZVFileList &added, const ZVFileList &deleted, qint64 groupType);
    // Empties the list and the all-photos album; forgets camera and from Mac.
    void removeAllObjects();
    // A new, unlisted album for a new computer-side folder.
    ZVPhotoAlbumViewModelPtr createGeneralAlbumWithUniPathLocalAbsPath(const QString &uniPath,
                                                                       const QString &localAbsPath);
    // Rebuilds the merged camera album from the camera and SD-card camera albums.
    void addToTotalCameraAlbum();

    // Reading.
    qint64 sectionNumber() const { return 0; }
    // Counting without empty albums removes them from the list for good.
    qint64 itemNumberForSection(qint64 section);
    qint64 itemNumberForSectionContainsEmptyContainsGarbage(qint64 section, bool containsEmpty, bool containsGarbage);
    qint64 totalItemNumber();
    qint64 totalItemNumberWithContainedEmptyContainedGarbage(bool containsEmpty, bool containsGarbage);
    // Null (and a warning) for an index outside the list.
    ZVPhotoAlbumViewModelPtr itemForIndex(qint64 index) const;
    // -1 when not listed.
    qint64 indexForItem(const ZVPhotoAlbumViewModelPtr &album) const;
    std::optional<IBSectionIndexSet> indexSetForItem(const ZVPhotoAlbumViewModelPtr &album) const;
    // The albums at the pairs' item indexes, in the pairs' order (pairs
    // outside the list are skipped).
    ZVPhotoAlbumViewModelList itemsForIndexSets(const QList<IBSectionIndexSet> &indexSets) const;
    ZVPhotoAlbumViewModelPtr itemForAlbumId(qint64 albumId);
    ZVPhotoAlbumViewModelPtr itemForAlbumUniPath(const QString &uniPath);
    ZVPhotoAlbumViewModelPtr albumByPath(const QString &path);
    // The list itself has no path.
    QString path() const { return QString(); }

    ZVDeviceClient *client() const { return m_client.data(); }
    ZVPhotoDataProvider *dataProvider() const { return m_dataProvider.data(); }
    ZVPhotoAlbumViewModelList itemlist() const { return m_itemlist; }
    ZVPhotoAlbumViewModelList::const_iterator begin() const { return m_itemlist.cbegin(); }
    ZVPhotoAlbumViewModelList::const_iterator end() const { return m_itemlist.cend(); }

    ZVPhotoAlbumViewModelPtr entireAlbum() const { return m_entireAlbum; }
    ZVPhotoAlbumViewModelPtr cameraAlbum() const { return m_cameraAlbum; }
    ZVPhotoAlbumViewModelPtr sdcardCameraAlbum() const { return m_sdcardCameraAlbum; }
    ZVPhotoAlbumViewModelPtr totalCameraAlbum() const { return m_totalCameraAlbum; }
    void setTotalCameraAlbum(const ZVPhotoAlbumViewModelPtr &album) { m_totalCameraAlbum = album; }
    ZVPhotoAlbumViewModelPtr fromMacAlbum() const { return m_fromMacAlbum; }
    // Made on first request when the library named none; never listed by it.
    ZVPhotoAlbumViewModelPtr screenshotsAlbum();
    ZVPhotoAlbumViewModelPtr starAlbum();
    ZVPhotoAlbumViewModelPtr selfieAlbum();
    ZVPhotoAlbumViewModelPtr panoramaAlbum();
    ZVPhotoAlbumViewModelPtr garbageAlbum();

    // Video page and import: the from-Mac album, listed on first request.
    ZVPhotoAlbumViewModelPtr fromMacAlbumUsedInVideo(bool video);
    // The camera album, made on first request and not listed.
    ZVPhotoAlbumViewModelPtr cameraAlbumUsedInVideo(bool video);
    ZVAlbumPtr fromMacDirectoryUsedInVideo(bool video) const;
    ZVAlbumPtr cameraRollDirectoryUsedInVideo(bool video) const;

private:
    ZVPhotoAlbumsViewModel() = default;

    bool isLocalProvider() const;
    // The phone behind the list: its own client, else the phone provider's.
    ZVDeviceClient *effectiveClient() const;
    // Photos of the SD card are dated by when they were taken.
    static void applySDCardTakenDate(const ZVViewModelPtr &model, const ZVFilePtr &file, const QString &sd);
    ZVPhotoAlbumViewModelPtr newAlbumModel(const ZVFilePtr &file) const;
    ZVViewModelPtr newItemModel(const ZVFilePtr &file) const;
    ZVPhotoAlbumViewModelPtr makeVirtualAlbum(const QString &name, const QString &uniPath, const QString &localAbsPath,
                                              qint64 sortType, qint64 groupType) const;
    // Sorts an album that setItems has just filled by its kind and may set a
    // special reference; answers whether it is the camera album.
    bool classifyAlbum(const ZVPhotoAlbumViewModelPtr &album);
    // The fixed order of a list (no lock; pure).
    static ZVPhotoAlbumViewModelList orderedAlbums(const ZVPhotoAlbumViewModelList &items);
    // Takes empty albums out of the list; the lock is held by the caller.
    void dropEmptyAlbumsLocked();
    void reportPhotoUsageOnce();

    mutable QMutex m_lock;
    ZVPhotoAlbumViewModelList m_itemlist;
    QPointer<ZVDeviceClient> m_client;
    QPointer<ZVPhotoDataProvider> m_dataProvider;
    ZVPhotoAlbumViewModelPtr m_entireAlbum;
    ZVPhotoAlbumViewModelPtr m_cameraAlbum;
    ZVPhotoAlbumViewModelPtr m_sdcardCameraAlbum;
    ZVPhotoAlbumViewModelPtr m_totalCameraAlbum;
    ZVPhotoAlbumViewModelPtr m_fromMacAlbum;
    ZVPhotoAlbumViewModelPtr m_screenshotsAlbum;
    ZVPhotoAlbumViewModelPtr m_starAlbum;
    ZVPhotoAlbumViewModelPtr m_selfieAlbum;
    ZVPhotoAlbumViewModelPtr m_panoramaAlbum;
    ZVPhotoAlbumViewModelPtr m_garbageAlbum;
};
