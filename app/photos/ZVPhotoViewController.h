#pragma once
// The class side of the photo page that the shell asks before it picks the
// row to show after a phone reload: whether photo sync of the Mac library and
// the connected phone starts automatically, and whether the user is still to
// be offered automatic sync. The page itself (albums, grids, transfers) is
// not built yet; these two answers read the sync manager.

class ZVPhotoViewController
{
public:
    // The pair's start type is 1 (automatic).
    static bool isEnableAutoSync();
    // The pair has never been set up for sync (start type 0).
    static bool isNeedRemindEnableAutoSync();
};
