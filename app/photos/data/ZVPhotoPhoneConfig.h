#pragma once
// The phone's photo page: every tab, delete and time grouping, the copy-across
// context-menu item, stars shown but not accepted, models reloaded from the
// phone after each change, and a preview without move, star or rotate. The
// values are applied when the object is made.

#include "photos/data/ZVPhotoConfig.h"

class ZVPhotoPhoneConfig : public ZVPhotoConfig
{
public:
    ZVPhotoPhoneConfig();
    void defaultConfig() override;
};
