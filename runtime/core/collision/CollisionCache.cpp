/*
 * Stores and looks up collision results in a power-of-two hash table. Store and Find both turn
 * position and direction into a key through ComputeKey, then walk the same probe sequence until
 * they meet that key or an empty bucket. Store makes room first, so at least half the buckets stay
 * empty and each walk ends. The cell size is not part of the key, so a lookup must pass the size
 * the entry was stored with.
 */
#include "runtime/core/collision/CollisionCache.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/MurmurHash.h"

#include <cmath>
#include <new>

static_assert(sizeof(CollisionCache::Bucket) == 32, "buckets are 32 bytes");

namespace
{
const uint64_t kCellHashSeed = 0xdeadbeef186726feull;
// Must be a power of two: masks replace the modulo, and doubling keeps it so.
const size_t kMinimumBuckets = 32;
const float kGrowFactor = 0.5f;
// Cells are four times as tall as they are wide.
const float kVerticalCellScale = 4.0f;

// The direction lives in the key's low word; folding it into the start
// bucket keeps a cell's six directions from sharing one probe sequence.
inline size_t StartBucket(uint64_t key, size_t mask) { return (size_t)((key >> 32) ^ key) & mask; }

uint64_t HashCell(const int32_t cell[3]) { return MurmurHash64A(cell, sizeof(int32_t) * 3, kCellHashSeed); }

// floor(v) as a 32-bit int, refused when the conversion would be undefined.
bool ToCell(float v, int32_t& cell)
{
    // Floor rather than truncation, so -0.5 lands in cell -1 and cell 0 is not twice as wide.
    const float f = std::floor(v);
    // Written as a negated range test because NaN fails both comparisons and is refused too.
    if (!(f >= -2147483648.0f && f < 2147483648.0f))
        return false;
    cell = (int32_t)f;
    return true;
}

// Dominant axis and sign as 0 to 5. Ties go to x, then y; (0.2, -0.9, 0.3) gives 3, and a zero
// vector gives 1.
uint32_t DirectionIndex(const Vector3f& d)
{
    const float x = std::fabs(d.x), y = std::fabs(d.y), z = std::fabs(d.z);
    if (x >= y && x >= z)
        return d.x > 0.0f ? 0 : 1;
    if (y >= z)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

size_t BucketsFor(size_t elements)
{
    // The result is strictly more than twice the elements: 17 elements give 64 buckets.
    size_t count = kMinimumBuckets;
    while (count <= elements * 2)
        count *= 2;
    return count;
}

void FillEmpty(CollisionCache::Bucket* buckets, size_t count, uint64_t emptyKey)
{
    // The block may be raw memory, so each bucket is constructed in place.
    for (size_t i = 0; i < count; ++i)
        new (&buckets[i]) CollisionCache::Bucket{emptyKey, Vector4f{}, 0, 0};
}

CollisionCache::Bucket* AllocateBuckets(size_t count, uint64_t emptyKey)
{
    auto* buckets = static_cast<CollisionCache::Bucket*>(
        QORTA_MALLOC_ALIGNED(kMemSTL, count * sizeof(CollisionCache::Bucket), alignof(CollisionCache::Bucket)));
    FillEmpty(buckets, count, emptyKey);
    return buckets;
}
} // namespace

bool CollisionCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize, uint64_t& key)
{
    int32_t cell[3];
    if (!ToCell(position.x / cellSize, cell[0]) || !ToCell(position.y / (kVerticalCellScale * cellSize), cell[1]) ||
        !ToCell(position.z / cellSize, cell[2]))
        return false;
    // The index changes only the low three bits. With cell size 0.5, position (1.2, 3.0, -0.3)
    // hashes cell (2, 1, -1).
    key = HashCell(cell) ^ DirectionIndex(direction);
    return true;
}

CollisionCache::CollisionCache()
{
    // ToCell cannot produce this triple: the largest float below 2^31 is 2147483520.
    const int32_t emptyCell[3] = {2147483647, 2147483647, 2147483647};
    const int32_t deletedCell[3] = {0, 0, 0};
    m_EmptyKey = HashCell(emptyCell);
    m_DeletedKey = HashCell(deletedCell);
    m_BucketCount = kMinimumBuckets;
    m_Buckets = AllocateBuckets(m_BucketCount, m_EmptyKey);
    m_GrowThreshold = (size_t)(m_BucketCount * kGrowFactor);
}

CollisionCache::~CollisionCache() { QORTA_FREE(kMemSTL, m_Buckets); }

void CollisionCache::Clear()
{
    FillEmpty(m_Buckets, m_BucketCount, m_EmptyKey);
    m_ElementCount = 0;
    m_DeletedCount = 0;
}

size_t CollisionCache::Probe(uint64_t key, size_t& insertAt) const
{
    const size_t mask = m_BucketCount - 1;
    size_t index = StartBucket(key, mask);
    insertAt = kNotFound;
    for (size_t step = 1;; ++step)
    {
        const uint64_t held = m_Buckets[index].key;
        if (held == m_EmptyKey)
        {
            if (insertAt == kNotFound)
                insertAt = index;
            return kNotFound;
        }
        // A live entry may hold the deleted key's value (the cell at the
        // origin moving along +x): equality is tested first.
        if (held == key)
            return index;
        // The first reusable bucket is only remembered; the key may still sit further along the
        // sequence.
        if (m_DeletedCount != 0 && held == m_DeletedKey && insertAt == kNotFound)
            insertAt = index;
        // Growing steps give offsets 0, 1, 3, 6, 10, which reach every bucket of a power-of-two
        // table.
        index = (index + step) & mask;
    }
}

void CollisionCache::Rebuild(size_t bucketCount)
{
    Bucket* old = m_Buckets;
    const size_t oldCount = m_BucketCount;
    const size_t oldDeleted = m_DeletedCount;
    m_Buckets = AllocateBuckets(bucketCount, m_EmptyKey);
    m_BucketCount = bucketCount;
    m_ElementCount = 0;
    const size_t mask = bucketCount - 1;
    for (size_t i = 0; i < oldCount; ++i)
    {
        const Bucket& bucket = old[i];
        if (bucket.key == m_EmptyKey || (oldDeleted != 0 && bucket.key == m_DeletedKey))
            continue;
        // Keys in the old table are unique and the new one holds no deleted buckets, so the first
        // empty bucket will do.
        size_t index = StartBucket(bucket.key, mask);
        for (size_t step = 1; m_Buckets[index].key != m_EmptyKey; ++step)
            index = (index + step) & mask;
        m_Buckets[index] = bucket;
        ++m_ElementCount;
    }
    m_DeletedCount = 0;
    m_GrowThreshold = (size_t)(bucketCount * kGrowFactor);
    QORTA_FREE(kMemSTL, old);
}

// Nothing is ever erased, so the table never shrinks.
void CollisionCache::MakeRoomFor(size_t count)
{
    if (m_GrowThreshold >= m_ElementCount + count)
        return;
    if (m_BucketCount >= BucketsFor(m_ElementCount + count))
        return;
    // Deleted buckets are not carried over, so they need no space in the new table.
    Rebuild(BucketsFor(m_ElementCount + count - m_DeletedCount));
}

bool CollisionCache::Store(const Vector3f& position, const Vector3f& direction, const Vector4f& value, int a, int b,
                           float cellSize)
{
    uint64_t key;
    if (!ComputeKey(position, direction, cellSize, key))
        return false;
    // Must precede Probe: a rebuild moves the entries, and an index found earlier would point into
    // the wrong place.
    MakeRoomFor(1);
    size_t insertAt;
    size_t index = Probe(key, insertAt);
    if (index == kNotFound)
    {
        index = insertAt;
        // A reused deleted bucket is already in m_ElementCount, so only the deleted count changes.
        if (m_Buckets[index].key == m_EmptyKey)
            ++m_ElementCount;
        else
            --m_DeletedCount;
        m_Buckets[index].key = key;
    }
    Bucket& bucket = m_Buckets[index];
    bucket.value = value;
    bucket.a = a;
    bucket.b = b;
    return true;
}

bool CollisionCache::Find(const Vector3f& position, const Vector3f& direction, Vector4f& value, int& a, int& b,
                          float cellSize) const
{
    uint64_t key;
    if (!ComputeKey(position, direction, cellSize, key))
        return false;
    // Lookups only need the key or the end of the probe sequence; the
    // insertion slot is Store's business.
    const size_t mask = m_BucketCount - 1;
    // Start and steps must match Probe and Rebuild, or stored entries would not be found. On a
    // miss the outputs stay untouched.
    size_t index = StartBucket(key, mask);
    for (size_t step = 1;; ++step)
    {
        const Bucket& bucket = m_Buckets[index];
        if (bucket.key == key)
        {
            value = bucket.value;
            a = bucket.a;
            b = bucket.b;
            return true;
        }
        if (bucket.key == m_EmptyKey)
            return false;
        index = (index + step) & mask;
    }
}
