/*
 * Writes false explicitly, so calling defaultConfig again also undoes switches turned on since
 * construction.
 */
#include "photos/data/ZVPhotoPreviewPhoneConfig.h"

ZVPhotoPreviewPhoneConfig::ZVPhotoPreviewPhoneConfig()
{
    ZVPhotoPreviewPhoneConfig::defaultConfig();
}

void ZVPhotoPreviewPhoneConfig::defaultConfig()
{
    setIsNavBarMovePhotoItemVisable(false);
    setIsNavBarStarItemVisable(false);
    setIsNavBarRotateItemVisable(false);
}
