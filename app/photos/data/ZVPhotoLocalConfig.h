#pragma once
// The photo page of the library kept on this computer: every tab, sync
// settings, delete, time grouping and new-album buttons, all context-menu
// items, stars shown and accepted, models kept in memory, and a preview that
// moves, stars and rotates. The values are applied when the object is made
// (a base constructor cannot reach this class's values).

#include "photos/data/ZVPhotoConfig.h"

class ZVPhotoLocalConfig : public ZVPhotoConfig
{
public:
    ZVPhotoLocalConfig();
    void defaultConfig() override;
};
