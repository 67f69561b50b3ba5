#pragma once
// What "Stop sync" means on the photo pages (the strip's and the cover's stop
// button): the user confirms "The current %@ is in sync with the photos in
// Tandemo, please confirm whether to stop?" (the open phone's name, else the
// localized "Phone"); on "OK" automatic sync of the photo pair is turned off
// (start type 0, real-time flag cleared) and the running sync is stopped.
// Stopping ends the run through its usual end, so every view that follows
// the engine goes back to idle.
//
// Main thread only.

class ZVPhotoSyncStopAction
{
public:
    // Asks, then stops on "OK"; answers whether the user chose "OK".
    static bool confirmAndStop();
    // Stops without asking.
    static void stop();
};
