/*
 * Leaves every switch at the false its field starts with.
 */
#include "photos/data/ZVPhotoPreviewConfig.h"

ZVPhotoPreviewConfig::ZVPhotoPreviewConfig()
{
    ZVPhotoPreviewConfig::defaultConfig();
}

ZVPhotoPreviewConfig::~ZVPhotoPreviewConfig() = default;

void ZVPhotoPreviewConfig::defaultConfig() {}
