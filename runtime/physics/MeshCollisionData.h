// MeshCollisionData: what the 3D simulation keeps per mesh, its cooked
// triangle and convex kit meshes, made on first request and shared by every
// unscaled mesh collider on that mesh. A mesh loaded with collision usage
// flags has its cooked bytes made on the loading thread ("baked"), turned
// into kit meshes on the main thread. The engine's meshes reach it through
// their collision slots, which the physics module fills.
#pragma once

#include <cstdint>

class Mesh;
class MemoryStream;

enum : int
{
    kCollisionTriangleMesh = 0,
    kCollisionConvexMesh = 1,
};

// Usage-flag bits of a mesh that ask for collision data made while loading.
enum : int32_t
{
    kMeshUsageBakeConvex = 2,
    kMeshUsageBakeTriangles = 4,
};

struct MeshCollisionData
{
    // A kit mesh, or cooked bytes waiting to become one.
    struct Handle
    {
        void* kitMesh = nullptr;
        MemoryStream* baked = nullptr;
        bool Empty() const { return kitMesh == nullptr && baked == nullptr; }
    };
    Handle convex;
    Handle triangles;
    bool stale = false;

    void Clear();
    void Release();
    void MarkStale();
    // The kit mesh of the kind, cooked now (or made from baked bytes) when
    // there is none yet; null when cooking fails.
    void* GetKitMesh(Mesh& mesh, int kind);
    void LoadBakedData(Mesh& mesh);
    void AwakeAfterLoad(int mode);
};

// The record of a mesh (made on first use) or null when it has none.
MeshCollisionData& CollisionDataOf(Mesh& mesh);
MeshCollisionData* FindCollisionData(const Mesh& mesh);

// Fills the mesh's collision slots with the records above.
void RegisterMeshCollisionSlots();
