// Mesh collision data: one record per mesh, kept beside the meshes in a
// table the loading thread may add to (baked bytes) while the main thread
// reads it, hence the lock around the table itself. A record's kit meshes
// belong to it until the mesh releases its data.
#include "runtime/physics/MeshCollisionData.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/MeshCooking.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
// Guards lookup, insertion and removal, not the contents of a record. Records are used after the
// lock is dropped and stay valid until SlotRelease removes them.
std::mutex gTableLock;
std::unordered_map<const Mesh*, std::unique_ptr<MeshCollisionData>> gTable;

void ReleaseHandle(MeshCollisionData::Handle& handle, int kind)
{
    if (handle.kitMesh != nullptr)
    {
        if (kind == kCollisionConvexMesh)
            ReleaseKitConvexMesh(handle.kitMesh);
        else
            ReleaseKitTriangleMesh(handle.kitMesh);
    }
    delete handle.baked;
    // Emptying the handle makes a second release do nothing.
    handle = {};
}

// Baked bytes become the kit mesh; the bytes go either way.
void MakeFromBaked(MeshCollisionData::Handle& handle, int kind)
{
    if (handle.baked == nullptr)
        return;
    // If this yields null, the handle has neither bytes nor kit mesh, and GetKitMesh cooks from
    // the mesh itself.
    handle.kitMesh = CreateKitMeshFromStream(kind, *handle.baked);
    delete handle.baked;
    handle.baked = nullptr;
}

void SlotMarkDirty(Mesh& mesh)
{
    // Looks up without creating, so changing a mesh that has no collision data adds no record.
    if (MeshCollisionData* data = FindCollisionData(mesh))
        data->MarkStale();
}

void SlotAwakeOnLoadingThread(Mesh& mesh) { CollisionDataOf(mesh).LoadBakedData(mesh); }

void SlotAwakeFromLoad(Mesh& mesh, int mode)
{
    if (MeshCollisionData* data = FindCollisionData(mesh))
        data->AwakeAfterLoad(mode);
}

void SlotRelease(Mesh& mesh)
{
    std::unique_ptr<MeshCollisionData> data;
    {
        std::lock_guard<std::mutex> lock(gTableLock);
        auto it = gTable.find(&mesh);
        if (it == gTable.end())
            return;
        // The record leaves the table under the lock but is freed after it, so other threads don't
        // wait on the kit's release calls. Shapes on its shared kit meshes must be gone by then.
        data = std::move(it->second);
        gTable.erase(it);
    }
    data->Release();
}

void* SlotGetCookedMesh(Mesh& mesh, int kind) { return CollisionDataOf(mesh).GetKitMesh(mesh, kind); }
} // namespace

// Forgets the handles without freeing what they hold; the freeing is done by Release.
void MeshCollisionData::Clear()
{
    convex = {};
    triangles = {};
    stale = false;
}

void MeshCollisionData::Release()
{
    ReleaseHandle(triangles, kCollisionTriangleMesh);
    ReleaseHandle(convex, kCollisionConvexMesh);
}

void MeshCollisionData::MarkStale()
{
    // With nothing cooked or baked there is nothing out of date: the first kit mesh will be made
    // from the mesh as it is then.
    if (!convex.Empty() || !triangles.Empty())
        stale = true;
}

// Baked bytes are used first, then a cook at identity scale, and the result is kept for later
// callers. A failed cook stays null and is tried again on the next call. The stale flag is not
// looked at here; MeshCollider::CreateShape tests it before calling.
void* MeshCollisionData::GetKitMesh(Mesh& mesh, int kind)
{
    Handle& handle = kind == kCollisionConvexMesh ? convex : triangles;
    MakeFromBaked(handle, kind);
    if (handle.kitMesh == nullptr)
        handle.kitMesh = CookPhysicsMesh(mesh, kind, Matrix4x4f::Identity(), 0);
    return handle.kitMesh;
}

void MeshCollisionData::LoadBakedData(Mesh& mesh)
{
    // The two usage bits are independent, so a mesh may get both streams. Only bytes are made
    // here; MakeFromBaked turns them into kit meshes later, from GetKitMesh or AwakeAfterLoad.
    const int32_t usage = mesh.GetMeshUsageFlags();
    if ((usage & kMeshUsageBakeTriangles) != 0 && triangles.Empty())
        triangles.baked = CookMeshToNewStream(mesh, kCollisionTriangleMesh);
    if ((usage & kMeshUsageBakeConvex) != 0 && convex.Empty())
        convex.baked = CookMeshToNewStream(mesh, kCollisionConvexMesh);
}

void MeshCollisionData::AwakeAfterLoad(int mode)
{
    // Bit 1 of mode keeps existing data current, and bit 2 turns baked bytes into kit meshes now.
    // Mode 3 does both; mode 2 makes the kit meshes but marks the record stale.
    if ((!convex.Empty() || !triangles.Empty()) && (mode & 1) == 0)
        stale = true;
    if ((mode & 2) != 0)
    {
        MakeFromBaked(triangles, kCollisionTriangleMesh);
        MakeFromBaked(convex, kCollisionConvexMesh);
    }
}

MeshCollisionData& CollisionDataOf(Mesh& mesh)
{
    std::lock_guard<std::mutex> lock(gTableLock);
    // Indexing adds a null entry for a new mesh, filled under the same lock so that two threads
    // cannot each create a record. The record is allocated on its own, so the returned reference
    // survives growth of the table.
    std::unique_ptr<MeshCollisionData>& data = gTable[&mesh];
    if (data == nullptr)
        data = std::make_unique<MeshCollisionData>();
    return *data;
}

MeshCollisionData* FindCollisionData(const Mesh& mesh)
{
    std::lock_guard<std::mutex> lock(gTableLock);
    auto it = gTable.find(&mesh);
    return it != gTable.end() ? it->second.get() : nullptr;
}

void RegisterMeshCollisionSlots()
{
    MeshCollisionSlots& slots = Registered<MeshCollisionSlots>();
    slots.MarkDirty = SlotMarkDirty;
    slots.AwakeOnLoadingThread = SlotAwakeOnLoadingThread;
    slots.AwakeFromLoad = SlotAwakeFromLoad;
    slots.Release = SlotRelease;
    slots.GetCookedMesh = SlotGetCookedMesh;
}
