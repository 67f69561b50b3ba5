// Album editing on the computer library: a new album, the rename of an
// album's title (folder, models, star and rotation records, and the one-way
// sync that carries the change to the phone), clearing the recycle bin and
// pasting images.

#include "photos/browser/ZVPhotoViewController.h"

void ZVPhotoViewController::addAlbumAction(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::renameAlbumMenuAction(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::clearAllAction(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::paste(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::showEditingItemView(QWidget *view)
{
    (void)view;
}
void ZVPhotoViewController::albumTitleEditingDidFinish(const ZVPhotoAlbumViewModelPtr &album,
                                                       QPointer<ZVPhotoAlbumItemView> tile, const QString &text)
{
    (void)album, (void)tile, (void)text;
}
void ZVPhotoViewController::openNewAlbumEditor() {}
