// The voxel-cell keys and the map of the world collision's cache.
#include "runtime/particles/modules/ParticleCollisionCache.h"

#include "runtime/core/utility/MurmurHash.h"

#include <cmath>
#include <cstring>

ParticleCollisionCache::ParticleCollisionCache()
{
    // dense_hash_map needs its empty key before the first insertion and its deleted key before any
    // erase. Neither may ever be stored as a real key.
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

uint64_t ParticleCollisionCache::Key(const Vector3f& start, const Vector3f& direction, float voxelSize)
{
    // Cells outside the int range (or from NaN) share the clamped ones.
    auto cell = [](float v) {
        const float f = std::floor(v);
        // A float to int cast outside the int range is undefined, so both ends are tested first.
        // NaN fails both comparisons and lands on INT32_MIN.
        return f >= 2147483520.0f ? INT32_MAX : (f >= -2147483648.0f ? int32_t(f) : INT32_MIN);
    };
    // With voxelSize 0.5, the start (1.2, 1.2, -0.1) gives 2.4, 0.6 and -0.2, so the cells are 2,
    // 0 and -1.
    const int32_t cells[3] = { cell(start.x / voxelSize), cell(start.y / (4.0f * voxelSize)),
                               cell(start.z / voxelSize) };
    constexpr uint64_t kSeed = (uint64_t(0xDEADBEEFu) << 32) | 0x186726FEu;
    const uint64_t hash = MurmurHash64A(cells, sizeof(cells), kSeed);
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y), az = std::fabs(direction.z);
    uint32_t face;
    if (ax >= ay && ax >= az)
        face = direction.x > 0.0f ? 0u : 1u;
    else if (ay >= az)
        face = direction.y > 0.0f ? 2u : 3u;
    else
        face = direction.z > 0.0f ? 4u : 5u;
    // The face changes only the low three bits, so one cell's six faces get six different keys.
    return hash ^ face;
}

void ParticleCollisionCache::Insert(const Vector3f& start, const Vector3f& direction, const Entry& entry,
                                    float voxelSize)
{
    // A later hit in the same cell and face replaces the earlier one.
    m_Map[Storable(Key(start, direction, voxelSize))] = entry;
}

bool ParticleCollisionCache::Lookup(const Vector3f& start, const Vector3f& direction, Entry& out,
                                    float voxelSize) const
{
    // The key must go through Storable as in Insert, and with the same voxelSize, or stored
    // entries are not found. A miss leaves out untouched.
    const auto found = m_Map.find(Storable(Key(start, direction, voxelSize)));
    if (found == m_Map.end())
        return false;
    out = found->second;
    return true;
}
