// The block arena: block sizes, where allocations land, and reset.
#include "runtime/core/memory/BlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Requests are carved one after another from the current block, and a new block is taken when the
// next piece does not fit. A request larger than the configured size gets a block big enough for
// it, so that size is not an upper limit.
TEST(BlockArena, RequestsBeyondTheBlockSizeAndAcrossBlocks)
{
    // size, alignment of each request in turn; blocks after each.
    struct Step { size_t size; size_t alignment; int blocks; };
    // After 1000 bytes only 24 of 1024 remain, so 100 more need a second block. In the third case,
    // the pieces end at 1012 when the block begins on a 16-byte boundary.
    struct Case { const char* name; size_t blockSize; Step steps[3]; int stepCount; } cases[] = {
        {"over the block size", 1024, {{3000, 16, 1}, {1, 1, 2}}, 2},
        {"1000 then 100", 1024, {{1000, 8, 1}, {100, 8, 2}}, 2},
        {"fits in one", 1024, {{500, 8, 1}, {100, 16, 1}, {400, 4, 1}}, 3},
        {"wide alignment", 64, {{64, 256, 1}, {241, 1, 2}}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockArena arena(c.blockSize, kMemTempAlloc);
        for (int i = 0; i < c.stepCount; ++i)
        {
            const Step& step = c.steps[i];
            char* piece = static_cast<char*>(arena.Allocate(step.size, step.alignment));
            ASSERT_NE(nullptr, piece);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(piece) % step.alignment) << "step " << i;
            memset(piece, 0x5A, step.size); // the sanitizer checks the piece is all ours
            EXPECT_EQ(step.blocks, arena.BlockCount()) << "step " << i;
        }
    }
}

// Reset(false) releases all but the first block, while Reset(true) releases that one as well.
TEST(BlockArena, ResetKeepsTheFirstBlockAndRewindsIt)
{
    BlockArena arena(1024, kMemPoolAlloc);
    char* first = static_cast<char*>(arena.Allocate(1000, 16));
    arena.Allocate(100, 16);
    arena.Allocate(5000, 16);
    EXPECT_EQ(3, arena.BlockCount());
    arena.Reset(false);
    EXPECT_EQ(1, arena.BlockCount());
    // The address matches only because the first request used the same alignment.
    EXPECT_EQ(first, arena.Allocate(8, 16)) << "the next allocation starts at the first block's beginning";
    arena.Reset(true);
    EXPECT_EQ(0, arena.BlockCount());
    EXPECT_NE(nullptr, arena.Allocate(8, 8)) << "an emptied arena takes a new block";
    EXPECT_EQ(1, arena.BlockCount());
}
