// The TLSF pool allocator: pool bounds, a random workload that keeps the pool
// sound, in-place and moving reallocation.
#include "platform/tlsf/Tlsf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Owns the raw memory for one pool and frees it at the end of the scope, so the pool handle must
// not be used beyond that. The pool needs no teardown of its own.
struct PoolMemory
{
    explicit PoolMemory(size_t bytes) : memory(malloc(bytes)), bytes(bytes) {}
    ~PoolMemory() { free(memory); }
    void* memory;
    size_t bytes;
};

// Byte totals that the walk callback fills in through its user data pointer.
struct WalkTotals
{
    size_t used = 0;
    size_t free = 0;
};
} // namespace

TEST(Tlsf, RefusesPoolsOutsideItsBounds)
{
    // The cases sit on both sides of the lower bound: one byte too few, then the exact minimum.
    struct Case { size_t bytes; bool accepted; } cases[] = {
        {TlsfMinPoolBytes() - 1, false}, {TlsfMinPoolBytes(), true}, {64 * 1024, true},
    };
    // 3188 bytes of control data, 8 of overhead and the 12-byte minimum block; the maximum below
    // is 3188 + 8 + 2^30.
    EXPECT_EQ(3208u, TlsfMinPoolBytes());
    EXPECT_EQ(1073745020u, TlsfMaxPoolBytes());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        PoolMemory memory(c.bytes);
        // A refusal is reported on standard output, so the text is captured to check that it
        // appears exactly when the pool is refused.
        testing::internal::CaptureStdout();
        TlsfHandle pool = tlsf_create(memory.memory, c.bytes);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.accepted, pool != nullptr);
        EXPECT_EQ(c.accepted, printed.empty()) << printed;
        if (pool)
        {
            EXPECT_EQ(0, tlsf_check(pool));
        }
    }
}

TEST(Tlsf, RandomWorkloadKeepsThePoolSound)
{
    PoolMemory memory(256 * 1024);
    TlsfHandle pool = tlsf_create(memory.memory, memory.bytes);
    ASSERT_NE(nullptr, pool);

    // The fixed seed repeats the same sequence of operations on each run.
    std::mt19937 random(7);
    std::vector<std::pair<uint8_t*, size_t>> live;
    for (int step = 0; step < 4000; ++step)
    {
        // About two steps in three allocate, so the live blocks soon outgrow the pool and failing
        // allocations are exercised too.
        if (live.empty() || random() % 3 != 0)
        {
            size_t size = 1 + random() % 3000;
            uint8_t* block = static_cast<uint8_t*>(tlsf_malloc(pool, size));
            if (!block)
                continue;
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 4);
            EXPECT_GE(tlsf_block_size(block), size);
            // Fills the block with the low byte of its size, so a write from a neighbour of
            // another size would show when the block is released.
            memset(block, uint8_t(size), size);
            live.emplace_back(block, size);
        }
        else
        {
            size_t index = random() % live.size();
            // The pair is copied, because its slot in the vector is overwritten below.
            auto [block, size] = live[index];
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(uint8_t(size), block[i]) << "block contents survive other operations";
            tlsf_free(pool, block);
            // The last entry fills the gap; the order of the live blocks does not matter.
            live[index] = live.back();
            live.pop_back();
        }
    }
    EXPECT_EQ(0, tlsf_check(pool));
    for (auto& entry : live)
        tlsf_free(pool, entry.first);

    WalkTotals totals;
    // The conditional picks which total is increased. The lambda captures nothing, as it must
    // convert to a plain function pointer.
    tlsf_walk(pool, [](void*, size_t size, bool used, void* data) {
        (used ? static_cast<WalkTotals*>(data)->used : static_cast<WalkTotals*>(data)->free) += size;
    }, &totals);
    EXPECT_EQ(0u, totals.used);
    // The slack of 4096 covers the 3188 bytes of control data and the 8 of overhead.
    EXPECT_GT(totals.free, memory.bytes - 4096) << "everything coalesced back into one block";
    EXPECT_EQ(0, tlsf_check(pool));
}

TEST(Tlsf, ReallocGrowsInPlaceOrMovesKeepingContents)
{
    PoolMemory memory(64 * 1024);
    TlsfHandle pool = tlsf_create(memory.memory, memory.bytes);
    char* a = static_cast<char*>(tlsf_malloc(pool, 100));
    strcpy(a, "kept");
    EXPECT_EQ(a, tlsf_realloc(pool, a, 400)) << "free space follows: grows in place";
    // Cut from the start of the free space, so it lies directly behind a and blocks further growth
    // there.
    char* b = static_cast<char*>(tlsf_malloc(pool, 100));
    char* moved = static_cast<char*>(tlsf_realloc(pool, a, 2000));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(a, moved) << "a used neighbour forces a move";
    EXPECT_STREQ("kept", moved);
    // 1 MiB exceeds the 64 KiB pool, so the inner allocation fails before anything is copied or
    // freed.
    EXPECT_EQ(nullptr, tlsf_realloc(pool, moved, 1 << 20)) << "too large for the pool";
    EXPECT_STREQ("kept", moved) << "a failed realloc leaves the block alone";
    tlsf_free(pool, moved);
    tlsf_free(pool, b);
    EXPECT_EQ(0, tlsf_check(pool));
}
