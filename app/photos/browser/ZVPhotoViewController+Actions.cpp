// Actions on the selected photos: copying them to the other side, restoring
// them from the recycle bin, starring and unstarring them (which on the
// computer library also reaches the phone through a one-way real-time sync).

#include "photos/browser/ZVPhotoViewController.h"

struct ZVPhotoViewController::ResumeRun
{
};

void ZVPhotoViewController::syncMenuAction(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::resumeMenuAction(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::favoriteMenuAction(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::unFavoriteMenuAction(QObject *sender)
{
    (void)sender;
}
void ZVPhotoViewController::favoriteTypeActionWithFavoriteForItems(bool favorite, ZVViewModelList items)
{
    (void)favorite, (void)items;
}
bool ZVPhotoViewController::isFirstItemStar() const
{
    return false;
}
bool ZVPhotoViewController::shouldShowInfoMenuItem() const
{
    return false;
}
void ZVPhotoViewController::updateSyncMenuEnableState() {}
void ZVPhotoViewController::resumeNext(const std::shared_ptr<ResumeRun> &run)
{
    (void)run;
}
void ZVPhotoViewController::finishResume(const std::shared_ptr<ResumeRun> &run)
{
    (void)run;
}
