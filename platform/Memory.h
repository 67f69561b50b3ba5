#pragma once
// How the process's heap hands memory back to the system.

namespace platform::Memory {

// From now on a block of 128 KiB or more is mapped on its own and goes back
// to the system as soon as it is freed. glibc starts there but raises that
// bar each time such a block is freed (up to 32 MiB); after that a sync's
// large tables and read buffers come from the heap, where what is freed
// stays with the process and the next run's peak builds on it. Called once,
// early, by a program that syncs.
void returnLargeBlocksWhenFreed();

} // namespace platform::Memory
