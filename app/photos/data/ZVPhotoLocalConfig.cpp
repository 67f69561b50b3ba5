/*
 * Fills in the switches for the computer-side library on top of the base's all-off state, once the
 * base constructor is done.
 */
#include "photos/data/ZVPhotoLocalConfig.h"

#include "photos/data/ZVPhotoPreviewLocalConfig.h"

ZVPhotoLocalConfig::ZVPhotoLocalConfig()
{
    ZVPhotoLocalConfig::defaultConfig();
}

void ZVPhotoLocalConfig::defaultConfig()
{
    setFolderType(FolderTabAll | FolderTabCamera | FolderTabAlbum);
    setIsNavBarSyncItemVisable(true);
    // The one switch this page leaves off.
    setIsNavBarClearItemVisable(false);
    setIsNavBarDelItemVisable(true);
    setIsNavBarTimePopupItemVisable(true);
    setIsNavBarAddAlbumItemVisable(true);
    setIsRightMenuSyncItemVisable(true);
    setIsRightMenuResumeItemVisable(true);
    setIsRightMenuRenameItemVisable(true);
    setIsRightMenuMovePhotoItemVisable(true);
    setIsRightMenuStarItemVisable(true);
    setIsCellStarItemVisable(true);
    setIsCellStarItemEnabled(true);
    setIsMemoryCacheEnabled(true);
    // Each configuration gets a preview object of its own, so pages do not share one.
    setPreviewConfig(std::make_shared<ZVPhotoPreviewLocalConfig>());
}
