#pragma once
// The preview of a photo of the library kept on this computer: it offers the
// move-to-album, star and rotate buttons. The values are applied when the
// object is made (a base constructor cannot reach this class's values).

#include "photos/data/ZVPhotoPreviewConfig.h"

class ZVPhotoPreviewLocalConfig : public ZVPhotoPreviewConfig
{
public:
    ZVPhotoPreviewLocalConfig();
    void defaultConfig() override;
};
