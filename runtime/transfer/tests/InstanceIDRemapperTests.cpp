// The remapper: IDs handed out per (file, local ID), the active block of
// whole-file loads with its refusal of local IDs outside it, and removal.
#include "runtime/transfer/InstanceIDRemapper.h"
#include "runtime/transfer/MemoryPoolAllocator.h"

#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

namespace
{
SerializedObjectIdentifier Lookup(const InstanceIDRemapper& remapper, int instanceID, bool* found = nullptr)
{
    SerializedObjectIdentifier identifier = {99, 99};
    bool known = remapper.FileReferenceFor(instanceID, identifier);
    if (found != nullptr)
        *found = known;
    return identifier;
}
}

TEST(InstanceIDRemapper, HandsOutEvenIDsOncePerPair)
{
    InstanceIDRemapper remapper;
    struct Case { int file; int local; int expected; } cases[] = {
        {3, 10, 2}, {3, 11, 4}, {4, 10, 6}, {3, 10, 2}, {-1, 10, 0}, {-1, 0, 0}, {4, 10, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "file " << c.file << " local " << c.local);
        EXPECT_EQ(remapper.InstanceIDFor(c.file, c.local), c.expected);
    }
    EXPECT_EQ(remapper.GetHighestInstanceID(), 6);
    EXPECT_EQ(Lookup(remapper, 4), (SerializedObjectIdentifier{3, 11}));
    bool found = true;
    EXPECT_EQ(Lookup(remapper, 8, &found), (SerializedObjectIdentifier{-1, 0}));
    EXPECT_FALSE(found);
}

TEST(InstanceIDRemapper, ActiveBlockComputesIDsWithoutEntries)
{
    InstanceIDRemapper remapper;
    remapper.RaiseHighestInstanceID(20000);
    ASSERT_TRUE(remapper.BeginActiveBlock(7, 5));
    EXPECT_EQ(remapper.GetActiveBlockBase(), 20002);
    EXPECT_EQ(remapper.GetActiveBlockEnd(), 20012);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 20012);

    struct Case { int file; int local; int expected; const char* why; } cases[] = {
        {7, 5, 20012, "base + 2 x local"},
        {7, 1, 20004, "base + 2 x local"},
        {7, 6, 0, "past the block end: would name an ID handed out later"},
        {7, -3, 0, "below the block base"},
        {8, 1, 20014, "other files still get mapped IDs after the block"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(remapper.InstanceIDFor(c.file, c.local), c.expected);
    }
    EXPECT_EQ(Lookup(remapper, 20012), (SerializedObjectIdentifier{7, 5}));
    EXPECT_TRUE(remapper.IsInActiveBlock(20002));

    remapper.EndActiveBlock();
    bool found = true;
    Lookup(remapper, 20012, &found);
    EXPECT_FALSE(found) << "block IDs are known to no map";
    EXPECT_EQ(remapper.InstanceIDFor(7, 5), 20016) << "outside a block the pair gets a mapped ID";
}

TEST(InstanceIDRemapper, RefusesIDsPastThePositiveRange)
{
    InstanceIDRemapper remapper;
    remapper.RaiseHighestInstanceID(2147483646 - 4);
    EXPECT_FALSE(remapper.BeginActiveBlock(1, 3)) << "the block would wrap negative";
    EXPECT_FALSE(remapper.HasActiveBlock());
    EXPECT_EQ(remapper.InstanceIDFor(1, 1), 2147483644);
    EXPECT_EQ(remapper.InstanceIDFor(1, 2), 2147483646);
    EXPECT_EQ(remapper.InstanceIDFor(1, 3), 0) << "no ID is left";
}

TEST(InstanceIDRemapper, RemovesFilesAndSingleIDs)
{
    InstanceIDRemapper remapper;
    for (int local : {5, 1, 9})
        remapper.InstanceIDFor(2, local); // 2, 4, 6
    remapper.InstanceIDFor(1, 4);         // 8
    remapper.InstanceIDFor(3, 1);         // 10

    std::vector<int> listed;
    remapper.InstanceIDsOfFile(2, listed);
    EXPECT_EQ(listed, (std::vector<int>{4, 2, 6})) << "local-ID order";
    std::vector<int> removed;
    remapper.RemoveFile(2, removed);
    EXPECT_EQ(removed, (std::vector<int>{4, 2, 6}));
    for (int gone : {2, 4, 6})
    {
        bool found = true;
        Lookup(remapper, gone, &found);
        EXPECT_FALSE(found) << gone;
    }
    EXPECT_EQ(Lookup(remapper, 8), (SerializedObjectIdentifier{1, 4}));
    EXPECT_EQ(Lookup(remapper, 10), (SerializedObjectIdentifier{3, 1}));

    remapper.RemoveInstanceID(8);
    remapper.RemoveInstanceID(12345);
    EXPECT_EQ(remapper.InstanceIDFor(1, 4), 12) << "a forgotten pair gets a new ID";
}

// The remapper's maps take their arrays from the heap: a block that cannot
// be had ends the process with the out-of-memory report, never a null that
// the container would write through.
TEST(MemoryPoolAllocatorDeathTest, AnArrayTheHeapCannotGiveAbortsWithTheReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static volatile size_t impossibleCount = ~size_t(0) / 2 / sizeof(uint64_t) + 1;
    EXPECT_DEATH(
        {
            MemoryPool pool(false, "test", 32, 1024, kMemSerialization);
            MemoryPoolAllocator<uint64_t> allocator(&pool);
            uint64_t* block = allocator.allocate(impossibleCount);
            fprintf(stderr, "got %p\n", static_cast<void*>(block));
        },
        "Could not allocate memory: System out of memory!\n.*MemoryLabel: Serialization");
}

// A pool that can give no node (here one told to stop growing) is out of
// memory too: the allocator aborts with the report rather than hand the map a
// null node to build in.
TEST(MemoryPoolAllocatorDeathTest, ANodeThePoolCannotGiveAbortsWithTheReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MemoryPool pool(false, "test", kMemoryPoolNodeSize, kMemoryPoolLargeBlockSize, kMemSerialization);
            pool.SetAllowGrowing(false);
            MemoryPoolAllocator<uint64_t> allocator(&pool);
            uint64_t* node = allocator.allocate(1);
            fprintf(stderr, "got %p\n", static_cast<void*>(node));
        },
        "Could not allocate memory: System out of memory!\n.*MemoryLabel: Serialization");
}
