// NavMesh: building the run-time mesh, its query and height query from the
// stored tile set, and freeing them again.
#include "runtime/navigation/NavMeshAsset.h"

#include "runtime/core/log/Log.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cstdint>

// Turns the stored tile bytes into a live mesh with its queries, and takes them down again.
// Loading calls Create, which notes whether the manager is running on this mesh, has Build replace
// everything, and hands the new mesh over if so. Build starts with Destroy and falls back to it on
// failure, so the three pointers, null from construction on, are either freshly built or null. The
// mesh has to exist before its query, and the height query is attached last.
NavMesh::NavMesh(MemoryLabel label, int creationMode)
    : NamedObject(label, creationMode), m_QueryExtents(1.0f, 1.0f, 1.0f), m_NavMesh(nullptr), m_NavMeshQuery(nullptr),
      m_HeightMeshQuery(nullptr)
{
}

NavMesh::~NavMesh() { Destroy(); }

void NavMesh::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    Create();
}

void NavMesh::Create()
{
    // The scene's settings may awake before their asset does: the crowd then
    // already runs on the mesh this replaces, and follows it to the new one
    // instead of staying unloaded.
    NavMeshManager* manager = NavMeshManagerInstance();
    // Must be worked out before Build, which frees the old mesh and clears the pointer compared
    // here. On a first load m_NavMesh is null, so the result is false.
    const bool running = manager != nullptr && m_NavMesh != nullptr && manager->GetNavMesh() == m_NavMesh;
    Build();
    // Build can end without a mesh, on empty data, a failure or a set without tiles, and then
    // there is nothing to hand over.
    if (running && m_NavMesh != nullptr)
        manager->LoadNavMesh(m_NavMesh, m_HeightMeshQuery);
}

void NavMesh::Build()
{
    Destroy();
    if (m_MeshData.empty())
        return;
    // initFromTileSet takes its size as an int, so data above INT32_MAX bytes is treated like a
    // failed allocation instead of having its size cut down by the cast.
    m_NavMesh = m_MeshData.size() <= (size_t)INT32_MAX ? dtAllocNavMesh() : nullptr;
    if (m_NavMesh == nullptr || dtStatusFailed(m_NavMesh->initFromTileSet(m_MeshData.data(), (int)m_MeshData.size())))
    {
        LogString(kLogModeError, "Creating NavMesh failed");
        Destroy();
        return;
    }
    // A set without tiles counts as an empty asset and not as an error, so nothing is logged.
    if (m_NavMesh->getTileCount() == 0)
    {
        Destroy();
        return;
    }
    m_NavMeshQuery = dtAllocNavMeshQuery(m_NavMesh, kQueryNodeCount);
    if (m_NavMeshQuery == nullptr)
    {
        LogString(kLogModeError, "Creating NavMesh failed");
        Destroy();
        return;
    }
    // The first tile's header speaks for the whole mesh. If that slot is empty, the mesh and its
    // query are still kept, with default extents and no height query.
    const dtMeshTile* first = m_NavMesh->getMaxTiles() > 0 ? m_NavMesh->getTile(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
    {
        // Set again because Destroy leaves the extents of an earlier build in place.
        m_QueryExtents = Vector3f(1.0f, 1.0f, 1.0f);
        return;
    }
    const dtMeshHeader& header = *first->header;
    // The radius reaches sideways in x and z, the height up and down in y: radius 0.5 and height 2
    // give (0.5, 2, 0.5).
    m_QueryExtents = Vector3f(header.walkableRadius, header.walkableHeight, header.walkableRadius);
    if ((header.flags & kDtTileFlagHeightMesh) == 0 && m_Heightmaps.empty())
    {
        dtDeleteObject(m_HeightMeshQuery);
        m_HeightMeshQuery = nullptr;
        m_NavMeshQuery->setHeightQuery(nullptr);
        return;
    }
    if (m_HeightMeshQuery == nullptr)
        m_HeightMeshQuery = dtNewObject<HeightMeshQuery>();
    // Without room for the height query the polygons keep their detail heights.
    if (m_HeightMeshQuery == nullptr)
        return;
    // The limit is five percent above the climb height, so a climb of 0.4 gives 0.42.
    m_HeightMeshQuery->Init(&m_Heightmaps, 1.05f * header.walkableClimb);
    m_NavMeshQuery->setHeightQuery(m_HeightMeshQuery);
}

void NavMesh::Destroy()
{
    // The manager is told while the mesh still exists, so it can let go of it before the memory is
    // freed. Clearing each pointer afterwards lets Destroy run repeatedly, as it does when Build
    // fails.
    if (m_NavMesh != nullptr)
        if (NavMeshManager* manager = NavMeshManagerInstance())
            manager->CleanupMeshDependencies(m_NavMesh);
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
    dtFreeNavMeshQuery(m_NavMeshQuery);
    m_NavMeshQuery = nullptr;
    dtDeleteObject(m_HeightMeshQuery);
    m_HeightMeshQuery = nullptr;
}

Object* NavMesh::Factory(MemoryLabel label, int creationMode) { return ProduceObject<NavMesh>(label, creationMode); }

void NavMesh::RegisterClass()
{
    RegisterClassWithBase(kClassNavMesh, kClassNamedObject, NamedObject::RegisterClass, "NavMesh", sizeof(NavMesh),
                          Factory, false);
}

void RegisterClass_NavMesh() { RegisterClassCallbacks(kClassNavMesh, NavMesh::RegisterClass, nullptr, nullptr, nullptr); }

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NavMesh)
