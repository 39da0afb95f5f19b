/*
 * Checks a hash map with 32-bit integer keys: when its bucket count changes, what erasing leaves
 * behind, and what a failed allocation does. The fixed cases pin exact bucket counts, a long
 * seeded run compares results with std::unordered_map, and a death test calls the allocator on its
 * own. Each map gets its two reserved keys before the first insert.
 */
#include "runtime/scene/object/IntKeyHashMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <unordered_map>

namespace
{
// Reserved values that mark a bucket as empty or erased, so neither can serve as a real key; the
// tests insert only keys from zero up.
const int32_t kEmptyKey = -1;
const int32_t kDeletedKey = -2;

IntKeyHashMap<void*> MakeMap()
{
    IntKeyHashMap<void*> map;
    map.set_empty_key(kEmptyKey);
    map.set_deleted_key(kDeletedKey);
    return map;
}
} // namespace

TEST(IntKeyHashMap, GrowsPastHalfLoadAndReusesDeletedBuckets)
{
    IntKeyHashMap<void*> map = MakeMap();
    ASSERT_EQ(map.bucket_count(), 32u);
    for (int i = 0; i < 16; ++i)
        map.insert({i * 2, nullptr});
    EXPECT_EQ(map.bucket_count(), 32u) << "16 elements do not exceed the grow threshold";
    // The 17th element passes half of 32 buckets, so the table doubles to 64.
    map.insert({100, nullptr});
    EXPECT_EQ(map.bucket_count(), 64u);

    map.erase(100);
    EXPECT_EQ(map.find(100), map.end());
    map.insert({100, &map});
    EXPECT_EQ(map.find(100)->second, &map);
    EXPECT_EQ(map.size(), 17u);
}

TEST(IntKeyHashMap, FindInAMapWhoseElementsAreAllDeletedIsEnd)
{
    IntKeyHashMap<void*> map = MakeMap();
    for (int i = 0; i < 10; ++i)
        map.insert({i, &map});
    for (int i = 0; i < 10; ++i)
        map.erase(i);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(map.find(i), map.end()) << i;
    EXPECT_EQ(map.begin(), map.end()) << "iteration skips deleted buckets";
}

TEST(IntKeyHashMap, InsertAfterMostErasuresShrinksToTheSmallestTable)
{
    IntKeyHashMap<void*> map = MakeMap();
    for (int i = 0; i < 1000; ++i)
        map.insert({i * 2, nullptr});
    ASSERT_EQ(map.bucket_count(), 2048u);
    for (int i = 0; i < 990; ++i)
        map.erase(i * 2);
    EXPECT_EQ(map.bucket_count(), 2048u) << "erasing never rebuilds the table";

    // Only 10 live elements remain in 2048 buckets. This insert triggers the rebuild and is
    // counted in it: 11 elements fit within half of 32.
    map.insert({5000, nullptr});
    EXPECT_EQ(map.bucket_count(), 32u);
    EXPECT_EQ(map.size(), 11u);
    for (int i = 990; i < 1000; ++i)
        EXPECT_NE(map.find(i * 2), map.end()) << i * 2;
}

// Random inserts, erasures and lookups over a small key range (so keys come
// back after erasure) must agree with the standard map at every step.
TEST(IntKeyHashMap, AgreesWithTheStandardMapOverARandomSequence)
{
    IntKeyHashMap<intptr_t> map;
    map.set_empty_key(kEmptyKey);
    map.set_deleted_key(kDeletedKey);
    std::unordered_map<int32_t, intptr_t> model;
    std::mt19937 random(23);
    for (int step = 0; step < 200000; ++step)
    {
        // Even keys from 0 to 5998 stay clear of the negative reserved keys, and with only 3000 of
        // them inserts often meet a key already present.
        const int32_t key = (int32_t)(random() % 3000) * 2;
        switch (random() % 4)
        {
        case 0:
        case 1:
        {
            // For a key already present both maps return false and keep the old value, so the
            // stored step number tells which insert won.
            const bool inserted = map.insert({key, step}).second;
            EXPECT_EQ(inserted, model.insert({key, step}).second) << "step " << step;
            break;
        }
        case 2:
            EXPECT_EQ(map.erase(key), model.erase(key)) << "step " << step;
            break;
        default:
        {
            auto found = map.find(key);
            auto expected = model.find(key);
            // Must stop the test on a mismatch, because found is dereferenced below whenever the
            // model has the key.
            ASSERT_EQ(found == map.end(), expected == model.end()) << "step " << step;
            if (expected != model.end())
            {
                EXPECT_EQ(found->second, expected->second) << "step " << step;
            }
        }
        }
        ASSERT_EQ(map.size(), model.size()) << "step " << step;
    }
    size_t visited = 0;
    for (const auto& entry : map)
    {
        ++visited;
        EXPECT_EQ(model.at(entry.first), entry.second);
    }
    EXPECT_EQ(visited, model.size());
}

// The dense table writes into every block it is given: an allocation that
// cannot be had ends the process with the out-of-memory report, not a null,
// also when the count's bytes would wrap past a size_t to a small block.
TEST(IntKeyHashMapDeathTest, AFailedBucketAllocationAbortsWithTheReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    typedef std::pair<const int32_t, void*> Bucket;
    // volatile makes each count a run-time read, so the compiler cannot work out the oversized
    // request in advance.
    static volatile size_t counts[] = {
        ~size_t(0) / 2 / sizeof(Bucket) + 1, // half the address space
        ~size_t(0) / sizeof(Bucket) + 2,     // wraps to twice the bucket size
    };
    IntKeyHashMapAllocator<Bucket, kMemSTL> allocator;
    for (size_t count : counts)
    {
        SCOPED_TRACE(count);
        // If allocate returns, the child prints the pointer and lives on, which fails the
        // expectation.
        EXPECT_DEATH(
            {
                auto* buckets = allocator.allocate(count);
                fprintf(stderr, "got %p\n", static_cast<void*>(buckets));
            },
            "Could not allocate memory: System out of memory!\n.*MemoryLabel: STL\n");
    }
}
