/*
 * Turns on all three preview buttons through the base class's setters, which works because the
 * base is already constructed.
 */
#include "photos/data/ZVPhotoPreviewLocalConfig.h"

ZVPhotoPreviewLocalConfig::ZVPhotoPreviewLocalConfig()
{
    ZVPhotoPreviewLocalConfig::defaultConfig();
}

void ZVPhotoPreviewLocalConfig::defaultConfig()
{
    setIsNavBarMovePhotoItemVisable(true);
    setIsNavBarStarItemVisable(true);
    setIsNavBarRotateItemVisable(true);
}
