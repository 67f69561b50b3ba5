#pragma once
// The preview of a phone photo: it offers none of the move-to-album, star and
// rotate buttons, since the phone page does not change its photos that way.
// The values are applied when the object is made.

#include "photos/data/ZVPhotoPreviewConfig.h"

class ZVPhotoPreviewPhoneConfig : public ZVPhotoPreviewConfig
{
public:
    ZVPhotoPreviewPhoneConfig();
    void defaultConfig() override;
};
