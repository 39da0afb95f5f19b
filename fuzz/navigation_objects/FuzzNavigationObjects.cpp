// Stored navigation mesh assets and navigation layers: the selected class
// reads its stored form from the input and wakes as after a load, so a mesh
// asset builds its mesh, query and height query from the blob it read; the
// asset then answers every scene question and the layers their look-ups.
//
// A stored agent (selector 2 modulo 4) reads its fields into a component of
// a game object standing on a loaded scene mesh, wakes, joins the crowd, is
// sent across the floor and walks a few crowd updates.
//
// A stored obstacle (selector 6) or off-mesh link (selector 10) reads its
// fields into a component on the loaded floor, wakes, and goes through a few
// navigation steps: carving, moves, link rebuilds.
//
// Input: a selector byte (0 modulo 4: a NavMesh, odd: NavMeshLayers, 6: a
// NavMeshObstacle, 10: an OffMeshLink, other 2 modulo 4: a NavMeshAgent),
// then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/OffMeshLink.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "tools/writers/NavMeshTileWriter.h"

#include <cstddef>
#include <string>

namespace
{
// heightMeshFlag: the tile claims a height mesh over its detail records,
// which the mesh then leaves unchecked for the height query to read.
std::string FloorSet(bool heightMeshFlag)
{
    NavMeshTileWriter tile;
    tile.bmin = {0, -1, 0};
    tile.bmax = {3, 1, 3};
    tile.bvTree = true;
    tile.AddQuadGrid(3, 3, 0.0f, [](int c, int r) { return c == 1 && r == 1; });
    NavMeshTileWriter::Connection link;
    link.start = {0.5f, 0, 0.5f};
    link.end = {2.5f, 0, 2.5f};
    tile.connections.push_back(link);
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 3;
    set.maxTiles = 1;
    set.maxPolys = 16;
    std::string blob = tile.Build();
    if (heightMeshFlag)
        blob[offsetof(dtMeshHeader, flags)] |= (char)kDtTileFlagHeightMesh;
    set.records = {{1u << 4, blob}};
    return set.Build();
}

void AskEverything(NavMesh& asset)
{
    dtQueryFilter filter;
    NavMeshPath path;
    asset.CalculatePolygonPath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 2.5f), filter);
    Vector3f corners[16];
    asset.CalculatePathCorners(corners, 16, path);
    NavMeshHit hit;
    asset.Raycast(hit, Vector3f(0.5f, 0, 1.5f), Vector3f(2.5f, 0, 1.5f), filter);
    asset.SamplePosition(hit, Vector3f(1.5f, 0.5f, 1.5f), filter, 2.0f);
    asset.FindClosestEdge(hit, Vector3f(0.5f, 0, 0.2f), filter);
    NavMeshTriangulation triangulation;
    asset.Triangulate(triangulation);
}
Qorta::GameObject* NewFloorObject(const Vector3f& position)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->FindTransformComponent()->SetLocalPosition(position);
    return gameObject;
}

// The component reads the bytes, wakes and lives through a few steps.
void StepComponent(Behaviour& component, const DynamicArray<UInt8>& bytes, void (*poke)(Behaviour&))
{
    Qorta::GameObject* gameObject = component.GetGameObjectPtr();
    ReadObjectFromMemory(component, bytes, 0);
    component.AwakeAfterLoad(0);
    if (component.GetGameObjectPtr() == nullptr)
        component.SetGameObjectInternal(gameObject);
    gameObject->Activate();
    component.ChangeEnabled(true);
    NavMeshManager* manager = NavMeshManagerInstance();
    for (int i = 0; i < 3 && manager != nullptr; ++i)
    {
        poke(component);
        gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(0.5f + 0.7f * (float)i, 0, 1.5f));
        manager->Update();
    }
    component.ChangeEnabled(false);
    if (manager)
        manager->Update();
}

NavMeshAgent* NewAgentObject()
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(0.5f, 0, 0.5f));
    return static_cast<NavMeshAgent*>(AddComponentByClassID(*gameObject, NavMeshAgent::kClassID, nullptr, nullptr));
}

// The scene's settings naming a fresh floor asset, awake (the crowd loads).
void LoadFloorScene()
{
    NavMesh* asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    const std::string blob = FloorSet(false);
    asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    auto* settings = static_cast<NavMeshSettings*>(
        Object::CreateByClassID(NavMeshSettings::kClassID, 0, kMemManager, kCreateObjectDefault));
    settings->SetNavMesh(asset);
    SetGlobalManagerSlot(kNavMeshSettingsSlot, settings);
    settings->AwakeAfterLoad(0);
}

void WalkAgent(NavMeshAgent& agent, const DynamicArray<UInt8>& bytes)
{
    Qorta::GameObject* gameObject = agent.GetGameObjectPtr();
    ReadObjectFromMemory(agent, bytes, 0);
    agent.AwakeAfterLoad(0);
    // A stored form may leave the component without its game object: every
    // operation must still hold, then it is attached again to walk.
    agent.SetDestination(Vector3f(2.5f, 0, 2.5f));
    agent.ApplyCrowdResult(1.0f / 30.0f);
    agent.Warp(Vector3f(0.5f, 0, 0.5f));
    if (agent.GetGameObjectPtr() == nullptr)
        agent.SetGameObjectInternal(gameObject);
    gameObject->Activate();
    agent.ChangeEnabled(true);
    agent.SetDestination(Vector3f(2.5f, 0, 2.5f));
    NavMeshManager* manager = NavMeshManagerInstance();
    dtCrowd* crowd = manager ? manager->GetCrowd() : nullptr;
    for (int i = 0; i < 8 && crowd != nullptr; ++i)
    {
        crowd->update(1.0f / 30.0f, nullptr);
        agent.PreCrowdUpdate();
        agent.ApplyCrowdResult(1.0f / 30.0f);
    }
    NavMeshHit hit;
    agent.SamplePathPosition(~0u, 2.0f, hit);
    agent.GetRemainingDistance();
    agent.GetNextOffMeshLinkData();
}
} // namespace

void WriteFuzzSeeds()
{
    NavMesh* asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    const std::string blob = FloorSet(false);
    asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    FuzzSeeds::Add("mesh", StoredObjectSeed(*asset, 0, 0));
    const std::string flagged = FloorSet(true);
    asset->SetData(reinterpret_cast<const uint8_t*>(flagged.data()), flagged.size());
    FuzzSeeds::Add("mesh-height-mesh", StoredObjectSeed(*asset, 0, 0));
    asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    asset->Heightmaps().resize(2);
    asset->Heightmaps()[1].position = Vector3f(1, 2, 3);
    FuzzSeeds::Add("mesh-heightmaps", StoredObjectSeed(*asset, 0, 0));
    NavMeshLayers* layers =
        static_cast<NavMeshLayers*>(Object::CreateByClassID(kClassNavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
    layers->ResetToDefaults();
    FuzzSeeds::Add("layers", StoredObjectSeed(*layers, 1, 0));
    NavMeshAgent* agent = NewAgentObject();
    agent->SetObstacleAvoidanceType(2);
    FuzzSeeds::Add("agent", StoredObjectSeed(*agent, 2, 0));
    auto* obstacle = static_cast<NavMeshObstacle*>(
        AddComponentByClassID(*NewFloorObject(Vector3f(1.5f, 0, 1.5f)), NavMeshObstacle::kClassID, nullptr, nullptr));
    obstacle->SetCarving(true);
    FuzzSeeds::Add("obstacle", StoredObjectSeed(*obstacle, 6, 0));
    auto* link = static_cast<OffMeshLink*>(
        AddComponentByClassID(*NewFloorObject(Vector3f(0.5f, 0, 0.5f)), OffMeshLink::kClassID, nullptr, nullptr));
    link->SetAutoUpdatePositions(true);
    link->SetStartTransform(PPtr<Transform>(link->GetGameObject().FindTransformComponent()));
    FuzzSeeds::Add("link", StoredObjectSeed(*link, 10, 0));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t selector = input.Take<uint8_t>();
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    NavMeshLayers* layers =
        static_cast<NavMeshLayers*>(Object::CreateByClassID(kClassNavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
    layers->ResetToDefaults();
    SetGlobalManagerSlot(kNavMeshLayersSlot, layers);
    if (selector == 6 || selector == 10)
    {
        LoadFloorScene();
        Qorta::GameObject* gameObject = NewFloorObject(Vector3f(1.5f, 0, 1.5f));
        if (selector == 6)
            StepComponent(*static_cast<Behaviour*>(AddComponentByClassID(*gameObject, NavMeshObstacle::kClassID, nullptr, nullptr)),
                          bytes, [](Behaviour& component) {
                              auto& obstacle = static_cast<NavMeshObstacle&>(component);
                              obstacle.SetCarving(!obstacle.GetCarving());
                              obstacle.SetRadius(obstacle.GetRadius() * 1.5f);
                          });
        else
            StepComponent(*static_cast<Behaviour*>(AddComponentByClassID(*gameObject, OffMeshLink::kClassID, nullptr, nullptr)),
                          bytes, [](Behaviour& component) {
                              auto& link = static_cast<OffMeshLink&>(component);
                              link.SetEndTransform(PPtr<Transform>(link.GetGameObject().FindTransformComponent()));
                              link.SetActivated(!link.GetActivated());
                              link.UpdatePositions();
                              link.GetOccupied();
                          });
        if (NavMeshManager* manager = NavMeshManagerInstance())
            manager->UnloadNavMesh();
    }
    else if ((selector & 3) == 2)
    {
        LoadFloorScene();
        WalkAgent(*NewAgentObject(), bytes);
        if (NavMeshManager* manager = NavMeshManagerInstance())
            manager->UnloadNavMesh();
    }
    else if ((selector & 1) == 0)
    {
        NavMesh* asset =
            static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromMemory(*asset, bytes, 0);
        asset->AwakeAfterLoad(0);
        AskEverything(*asset);
    }
    else
    {
        ReadObjectFromMemory(*layers, bytes, 0);
        layers->AwakeAfterLoad(0);
        layers->GetNavMeshLayerFromName("Jump");
        layers->SetLayerCost(4, layers->GetLayerCost(3));
    }
    DestroyAllObjects();
    SetGlobalManagerSlot(kNavMeshLayersSlot, nullptr);
    SetGlobalManagerSlot(kNavMeshSettingsSlot, nullptr);
    return 0;
}
