// Collision query results remembered per small cell of space and main
// direction of travel, so that particles moving through one cell the same way
// share one query: an open-addressing table of 32-byte buckets keyed by a
// hash of the cell with the direction folded in.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"

#include <cstddef>
#include <cstdint>

class CollisionCache
{
public:
    CollisionCache();
    ~CollisionCache();
    CollisionCache(const CollisionCache&) = delete;
    CollisionCache& operator=(const CollisionCache&) = delete;

    // Inserts or overwrites the entry of the position's cell and the
    // direction. False, storing nothing, when the cell is not representable
    // (a coordinate that is not a number or beyond the 32-bit range).
    bool Store(const Vector3f& position, const Vector3f& direction, const Vector4f& value, int a, int b, float cellSize);
    // False when no entry exists (or the cell is not representable).
    bool Find(const Vector3f& position, const Vector3f& direction, Vector4f& value, int& a, int& b,
              float cellSize) const;

    // Empties the table but keeps its bucket block, so a table refilled every
    // frame starts at the size the last frame needed instead of regrowing.
    void Clear();

    size_t BucketCount() const { return m_BucketCount; }
    size_t Size() const { return m_ElementCount - m_DeletedCount; }

    // The key of a cell and direction; false when the cell is not representable.
    static bool ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize, uint64_t& key);

    struct alignas(16) Bucket
    {
        uint64_t key;
        Vector4f value;
        int32_t a;
        int32_t b;
    };

private:
    // The bucket holding the key, or kNotFound with the insertion slot.
    size_t Probe(uint64_t key, size_t& insertAt) const;
    void MakeRoomFor(size_t count);
    void Rebuild(size_t bucketCount);

    static const size_t kNotFound = ~(size_t)0;

    size_t m_DeletedCount = 0;
    uint64_t m_EmptyKey = 0;
    uint64_t m_DeletedKey = 0;
    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_ElementCount = 0; // deleted buckets included
    size_t m_GrowThreshold = 0;
};
