// The world collision's cache of surfaces: a plane (and the hit's two ids)
// per voxel cell and dominant direction of motion, found by earlier raycasts
// and answered for the particles outside the frame's raycast window.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>

class ParticleCollisionCache
{
public:
    struct Entry
    {
        Vector3f normal;
        float distance;
        int32_t colliderID;
        int32_t bodyID;
    };

    ParticleCollisionCache();
    // Cells are voxelSize wide and four times as tall; the key takes the face
    // of direction's largest component (ties to x, then y).
    static uint64_t Key(const Vector3f& start, const Vector3f& direction, float voxelSize);
    void Insert(const Vector3f& start, const Vector3f& direction, const Entry& entry, float voxelSize);
    bool Lookup(const Vector3f& start, const Vector3f& direction, Entry& out, float voxelSize) const;
    size_t Size() const { return m_Map.size(); }

private:
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return size_t(key); }
    };
    // The map's two reserved keys; a real key equal to one moves off it.
    static constexpr uint64_t kEmptyKey = ~uint64_t(0), kDeletedKey = ~uint64_t(0) - 1;
    static uint64_t Storable(uint64_t key) { return key >= kDeletedKey ? key - 2 : key; }

    google::dense_hash_map<uint64_t, Entry, KeyHash> m_Map;
};
