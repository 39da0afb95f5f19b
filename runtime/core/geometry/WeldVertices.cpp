/*
 * Removes repeated positions with a chained hash table: head holds the newest kept vertex of each
 * bucket, and next leads to the older ones. Each vertex either takes the number of an equal kept
 * one or is kept under the next number. Positions A, B, A, C leave A, B, C and the remap 0, 1, 0,
 * 2.
 */
#include "runtime/core/geometry/WeldVertices.h"

#include <cstring>

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t WeldHash(const Vector3f& position, uint32_t mask)
{
    uint32_t h = (FloatBits(position.x) + 11u * FloatBits(position.y) - 17u * FloatBits(position.z)) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}
} // namespace

bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap)
{
    const size_t count = positions.size();
    // A power of two, so that buckets - 1 works as the hash mask: 5 vertices give 8 buckets and
    // mask 7.
    size_t buckets = 1;
    while (buckets < count)
        buckets <<= 1;
    std::vector<int> head(buckets, -1);
    std::vector<int> next(count, -1);
    std::vector<Vector3f> kept;
    kept.reserve(count);
    remap.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& position = positions[i];
        uint32_t bucket = WeldHash(position, (uint32_t)(buckets - 1));
        int found = -1;
        for (int candidate = head[bucket]; candidate >= 0; candidate = next[(size_t)candidate])
        {
            const Vector3f& other = kept[(size_t)candidate];
            if (other.x == position.x && other.y == position.y && other.z == position.z)
            {
                found = candidate;
                break;
            }
        }
        if (found >= 0)
        {
            remap[i] = (uint16_t)found;
            continue;
        }
        int slot = (int)kept.size();
        kept.push_back(position);
        remap[i] = (uint16_t)slot;
        next[(size_t)slot] = head[bucket];
        head[bucket] = slot;
    }
    if (kept.size() == count)
        return false;
    positions.swap(kept);
    // The count is still the one before merging, and an index beyond it stays unchanged.
    for (uint16_t& index : indices)
        if (index < count)
            index = remap[index];
    return true;
}
