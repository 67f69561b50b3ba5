#include "platform/Memory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

// Where the blocks are handed, so that the compiler keeps each allocation.
void *volatile lastBlock = nullptr;

void *allocate(size_t bytes)
{
    void *block = ::malloc(bytes);
    if (block)
        std::memset(block, 1, 64);
    lastBlock = block;
    return block;
}

// A large block freed must not raise the bar: the next large block is mapped
// on its own too, and so goes back to the system when freed.
TEST(MemoryTest, LargeBlocksStayOffTheHeapAfterALargerOneWasFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own blocks";
#else
    platform::Memory::returnLargeBlocksWhenFreed();
    void *large = allocate(8 * 1024 * 1024);
    ASSERT_NE(large, nullptr);
    ::free(large);
    const size_t mappedBefore = ::mallinfo2().hblks;
    void *next = allocate(512 * 1024);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(::mallinfo2().hblks, mappedBefore + 1);
    ::free(next);
    EXPECT_EQ(::mallinfo2().hblks, mappedBefore);
#endif
}

} // namespace
