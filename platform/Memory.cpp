#include "platform/Memory.h"

#include <malloc.h>

namespace platform::Memory {

void returnLargeBlocksWhenFreed()
{
    // Setting the bar, even to glibc's own first value, keeps it from rising.
    constexpr int LargeBlockBytes = 128 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
}

} // namespace platform::Memory
