#include "zorviacore/ZVPhoneWrites.h"

#include "zorviacore/ZVDiskFlushes.h"

namespace {

ZVDiskFlushes &phoneDisks()
{
    static ZVDiskFlushes disks;
    return disks;
}

} // namespace

void ZVPhoneWrites::note(const QString &folder)
{
    phoneDisks().note(folder);
}

bool ZVPhoneWrites::hasUnflushed()
{
    return phoneDisks().hasUnflushed();
}

bool ZVPhoneWrites::flush(platform::Error *error)
{
    // One flush per disk: the files and the names they took, the moves into
    // the trash, all that was written there since the last flush.
    return phoneDisks().flush(error);
}
