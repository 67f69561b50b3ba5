// In-place edits of the computer page's album models after files change.

#include "photos/browser/ZVPhotoViewController.h"

void ZVPhotoViewController::addSyncFiles(const QList<ZVSyncFilePtr> &files)
{
    (void)files;
}

void ZVPhotoViewController::deleteSyncFilesToGarbage(const QList<ZVSyncFilePtr> &files, bool toGarbage)
{
    (void)files, (void)toGarbage;
}

void ZVPhotoViewController::updateMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas)
{
    (void)metaDatas;
}

void ZVPhotoViewController::reloadDataRememberState() {}

void ZVPhotoViewController::addPhotosToAlbum(const ZVViewModelList &items, const ZVPhotoAlbumViewModelPtr &album)
{
    (void)items, (void)album;
}

void ZVPhotoViewController::deletePhotosFromAlbumToGarbage(const ZVViewModelList &items,
                                                           const ZVPhotoAlbumViewModelPtr &album, bool toGarbage)
{
    (void)items, (void)album, (void)toGarbage;
}

void ZVPhotoViewController::movePhotosToAlbum(const ZVViewModelList &objects, const ZVPhotoAlbumViewModelPtr &target)
{
    (void)objects, (void)target;
}

void ZVPhotoViewController::resumePhotos(const ZVViewModelList &items)
{
    (void)items;
}
