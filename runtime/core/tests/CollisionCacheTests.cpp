// The collision cache keyed by cell and main direction: which positions and
// directions share an entry, growth of the table, the origin cell whose key
// equals the table's deleted marker, and cells that cannot be represented.
#include "runtime/core/collision/CollisionCache.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// With a cell size of 1, the whole part of x and z, rounded down, is the cell number. Cells are
// four times as tall, so y is divided by 4 first.
const float kCell = 1.0f;
const Vector3f kPlusX{1.0f, 0.0f, 0.0f};

// The four components differ, so swapped or missing ones show up: Value(5) ends in 8.
Vector4f Value(float v) { return Vector4f{v, v + 1.0f, v + 2.0f, v + 3.0f}; }

// The two stored integers are dropped here, and only the first component is handed out. On a miss
// the caller's value is left untouched.
bool Finds(const CollisionCache& cache, const Vector3f& position, const Vector3f& direction, float* value = nullptr)
{
    Vector4f found;
    int a = 0, b = 0;
    if (!cache.Find(position, direction, found, a, b, kCell))
        return false;
    if (value != nullptr)
        *value = found.x;
    return true;
}
} // namespace

TEST(CollisionCacheTest, PositionsAndDirectionsThatShareAnEntry)
{
    struct Case
    {
        const char* what;
        Vector3f stored, storedDirection;
        Vector3f probe, probeDirection;
        bool shared;
    };
    // A direction counts only by its largest component and that component's sign, so (2, 1, 0)
    // matches plus x but minus x does not. Heights 0.2 and 3.2 fall into tall cell 0, while 4.2
    // falls into cell 1. Coordinates round down, not towards zero: -0.5 is cell -1 and 0.5 is cell
    // 0, so they stay apart, while -3.9 and -0.5 share tall cell -1.
    const Case cases[] = {
        {"0.1 apart in one cell", {0.2f, 0.5f, 0.3f}, kPlusX, {0.3f, 0.5f, 0.3f}, kPlusX, true},
        {"opposite direction", {0.2f, 0.5f, 0.3f}, kPlusX, {0.2f, 0.5f, 0.3f}, {-1.0f, 0.0f, 0.0f}, false},
        {"another direction on the same axis sign", {0.2f, 0.5f, 0.3f}, {2.0f, 1.0f, 0.0f}, {0.2f, 0.5f, 0.3f}, kPlusX, true},
        {"y dominates", {0.2f, 0.5f, 0.3f}, {0.5f, 1.0f, 0.0f}, {0.2f, 0.5f, 0.3f}, kPlusX, false},
        {"x wins a tie with y", {0.2f, 0.5f, 0.3f}, {1.0f, -1.0f, 0.0f}, {0.2f, 0.5f, 0.3f}, kPlusX, true},
        {"3 cells up: one tall cell", {0.5f, 0.2f, 0.5f}, kPlusX, {0.5f, 3.2f, 0.5f}, kPlusX, true},
        {"4 cells up: the next tall cell", {0.5f, 0.2f, 0.5f}, kPlusX, {0.5f, 4.2f, 0.5f}, kPlusX, false},
        {"one cell along x", {0.5f, 0.2f, 0.5f}, kPlusX, {1.5f, 0.2f, 0.5f}, kPlusX, false},
        {"one cell along z", {0.5f, 0.2f, 0.5f}, kPlusX, {0.5f, 0.2f, 1.5f}, kPlusX, false},
        {"negative side of zero", {-0.5f, -0.5f, -0.5f}, kPlusX, {0.5f, -0.5f, -0.5f}, kPlusX, false},
        {"within a negative cell", {-0.5f, -0.5f, -0.5f}, kPlusX, {-0.9f, -3.9f, -0.1f}, kPlusX, true},
    };
    for (const Case& c : cases)
    {
        // A fresh cache per case keeps an entry from an earlier case from answering the probe.
        CollisionCache cache;
        ASSERT_TRUE(cache.Store(c.stored, c.storedDirection, Value(7.0f), 1, 2, kCell)) << c.what;
        EXPECT_EQ(Finds(cache, c.probe, c.probeDirection), c.shared) << c.what;
    }
}

TEST(CollisionCacheTest, SecondStoreOverwritesAndFindReturnsEverything)
{
    CollisionCache cache;
    const Vector3f at{3.5f, 1.0f, -2.5f};
    ASSERT_TRUE(cache.Store(at, kPlusX, Value(1.0f), 10, 20, kCell));
    // The key is the same, so the entry is replaced as a whole and the size stays 1.
    ASSERT_TRUE(cache.Store(at, kPlusX, Value(5.0f), 30, 40, kCell));
    EXPECT_EQ(cache.Size(), 1u);
    Vector4f value;
    int a = 0, b = 0;
    ASSERT_TRUE(cache.Find(at, kPlusX, value, a, b, kCell));
    EXPECT_EQ(value.x, 5.0f);
    EXPECT_EQ(value.w, 8.0f);
    EXPECT_EQ(a, 30);
    EXPECT_EQ(b, 40);
}

TEST(CollisionCacheTest, TableGrowsPastHalfFullAndKeepsTheOriginCell)
{
    CollisionCache cache;
    // The origin cell moving along +x has the deleted marker's key.
    ASSERT_TRUE(cache.Store({0.5f, 0.5f, 0.5f}, kPlusX, Value(99.0f), 9, 9, kCell));
    float found = 0.0f;
    EXPECT_TRUE(Finds(cache, {0.1f, 0.1f, 0.1f}, kPlusX, &found));
    EXPECT_EQ(found, 99.0f);

    // These 15 cells and the origin cell make 16 entries, exactly half of the 32 buckets. The
    // origin entry is thus counted in the size like any other.
    for (int i = 1; i < 16; ++i)
        ASSERT_TRUE(cache.Store({(float)i + 0.5f, 0.0f, 0.0f}, kPlusX, Value((float)i), i, i, kCell));
    EXPECT_EQ(cache.Size(), 16u);
    EXPECT_EQ(cache.BucketCount(), 32u) << "16 entries fit without a rebuild";
    // One more entry passes the half-full limit and doubles the table. Growth has to reinsert the
    // old entries, and the origin cell must not be mistaken for a deleted slot and lost on the
    // way.
    ASSERT_TRUE(cache.Store({16.5f, 0.0f, 0.0f}, kPlusX, Value(16.0f), 16, 16, kCell));
    EXPECT_EQ(cache.BucketCount(), 64u) << "the 17th rebuilds";

    for (int i = 17; i < 200; ++i)
        ASSERT_TRUE(cache.Store({(float)i + 0.5f, 0.0f, 0.0f}, kPlusX, Value((float)i), i, i, kCell));
    EXPECT_EQ(cache.Size(), 200u);
    for (int i = 1; i < 200; ++i)
    {
        EXPECT_TRUE(Finds(cache, {(float)i + 0.5f, 0.0f, 0.0f}, kPlusX, &found)) << i;
        EXPECT_EQ(found, (float)i) << i;
    }
    EXPECT_TRUE(Finds(cache, {0.5f, 0.5f, 0.5f}, kPlusX, &found)) << "the origin cell survives rebuilds";
    EXPECT_EQ(found, 99.0f);
}

TEST(CollisionCacheTest, UnrepresentableCellsAreNotCached)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Cell numbers must fit a signed 32-bit integer. 2147483648 is one past the largest, while its
    // negative is exactly the smallest. Height is divided by 4 first, so 1e10 still gives 2.5e9,
    // which is too large. Both Store and Find must refuse such positions, or unrelated ones could
    // share an entry.
    const Vector3f positions[] = {
        {nan, 0.0f, 0.0f}, {0.0f, nan, 0.0f}, {0.0f, 0.0f, nan}, {inf, 0.0f, 0.0f}, {0.0f, 0.0f, -inf},
        {3e9f, 0.0f, 0.0f}, {0.0f, 0.0f, -3e9f}, {2147483648.0f, 0.0f, 0.0f}, {0.0f, 1e10f, 0.0f},
    };
    CollisionCache cache;
    for (const Vector3f& p : positions)
    {
        EXPECT_FALSE(cache.Store(p, kPlusX, Value(1.0f), 1, 1, kCell)) << p.x << " " << p.y << " " << p.z;
        EXPECT_FALSE(Finds(cache, p, kPlusX)) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(cache.Size(), 0u);
    // The largest cells that do convert are cached.
    EXPECT_TRUE(cache.Store({-2147483648.0f, 2147483520.0f, 0.0f}, kPlusX, Value(1.0f), 1, 1, kCell));
    EXPECT_TRUE(Finds(cache, {-2147483648.0f, 2147483520.0f, 0.0f}, kPlusX));
}

TEST(CollisionCacheTest, ClearEmptiesTheTableAndKeepsItsSize)
{
    CollisionCache cache;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(cache.Store({(float)i + 0.5f, 0.0f, 0.0f}, kPlusX, Value((float)i), i, i, kCell));
    const size_t grown = cache.BucketCount();
    ASSERT_GT(grown, 32u);

    // Clearing keeps the grown buckets, so refilling to a similar count needs no new rebuilds.
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.BucketCount(), grown);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(Finds(cache, {(float)i + 0.5f, 0.0f, 0.0f}, kPlusX)) << i;

    // Refilled past the old count, it grows from the kept size and finds all.
    float found = 0.0f;
    // Steps of 4 in height move one tall cell each time, giving 300 separate entries. The first is
    // the origin cell again, so its special key is also tried after a clear.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(cache.Store({0.5f, (float)i * 4.0f, 0.5f}, kPlusX, Value((float)i), i, i, kCell));
    EXPECT_EQ(cache.Size(), 300u);
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_TRUE(Finds(cache, {0.5f, (float)i * 4.0f, 0.5f}, kPlusX, &found)) << i;
        EXPECT_EQ(found, (float)i) << i;
    }
}
