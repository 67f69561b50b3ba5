#pragma once
// What this process wrote to the phones' disks and left to reach them by
// itself: a photo sync's files start their write-back as they take their
// names and do not wait for it, and neither do its moves into a phone's
// trash. Each write notes the folder it went to (the disk under it is kept
// open until the flush); a sync flushes them all, one flush of each disk,
// before its record says the phone holds those files.

#include "platform/Error.h"

#include <QString>

class ZVPhoneWrites
{
public:
    static void note(const QString &folder);
    static bool hasUnflushed();
    // True at once when nothing waits. A disk that fails its flush is tried
    // again by the next call; the error names a folder of that disk and
    // gives the system's reason.
    static bool flush(platform::Error *error);
};
