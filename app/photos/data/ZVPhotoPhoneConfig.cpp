/*
 * Fills the switches inherited from the base config with the phone page's values, from the
 * constructor and again whenever defaultConfig is called.
 */
#include "photos/data/ZVPhotoPhoneConfig.h"

#include "photos/data/ZVPhotoPreviewPhoneConfig.h"

ZVPhotoPhoneConfig::ZVPhotoPhoneConfig()
{
    // The call is qualified, so these values are applied even while a subclass is being
    // constructed.
    ZVPhotoPhoneConfig::defaultConfig();
}

void ZVPhotoPhoneConfig::defaultConfig()
{
    setFolderType(FolderTabAll | FolderTabCamera | FolderTabAlbum);
    setIsNavBarSyncItemVisable(false);
    setIsNavBarClearItemVisable(false);
    setIsNavBarDelItemVisable(true);
    setIsNavBarTimePopupItemVisable(true);
    setIsNavBarAddAlbumItemVisable(false);
    setIsRightMenuSyncItemVisable(true);
    setIsRightMenuResumeItemVisable(false);
    setIsRightMenuRenameItemVisable(false);
    setIsRightMenuMovePhotoItemVisable(false);
    setIsRightMenuStarItemVisable(false);
    setIsCellStarItemVisable(true);
    setIsCellStarItemEnabled(false);
    setIsMemoryCacheEnabled(false);
    // Each run installs a new preview config, which replaces the one set before.
    setPreviewConfig(std::make_shared<ZVPhotoPreviewPhoneConfig>());
}
