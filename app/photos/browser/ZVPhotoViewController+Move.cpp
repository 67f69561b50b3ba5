// Moving photos of the computer library from one album to another, from the
// context menu or from the preview: the destinations offered, the move, and
// the library's records, lists, thumbnails, models and real-time sync
// brought up to date afterwards.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/preview/ZVPhotoPreviewController.h"

ZVViewModelList ZVPhotoViewController::moveDestinationAlbums() const
{
    return {};
}

void ZVPhotoViewController::movePhotoActionWithMenuItem(QObject *menuItem)
{
    (void)menuItem;
}

std::optional<ZVViewModelList>
ZVPhotoViewController::photoPreviewControllerCanMovedDestinationAlbums(ZVPhotoPreviewController *preview)
{
    (void)preview;
    return moveDestinationAlbums();
}

void ZVPhotoViewController::photoPreviewControllerMovePhotoWithResults(ZVPhotoPreviewController *preview,
                                                                       const MoveResults &results)
{
    (void)preview, (void)results;
}

std::optional<bool> ZVPhotoViewController::photoPreviewControllerShouldHandleMove(ZVPhotoPreviewController *preview)
{
    (void)preview;
    return true;
}
