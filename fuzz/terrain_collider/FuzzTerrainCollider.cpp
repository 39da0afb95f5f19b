// Stored terrain colliders: a TerrainCollider on an active game object reads
// its stored form from the input and wakes (its stored terrain-data
// reference resolves or not), is then given a small terrain of this run with
// a tree whose prefab carries a capsule, and answers a raycast, the texture
// coordinate of the hit and its bounds; the terrain's destruction notice
// releases everything it made.
//
// Input: a selector byte (bit 0: the run's terrain is assigned after the
// wake-up), then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/math/Ray.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/terrain/TerrainCollider.h"
#include "runtime/terrain/TerrainData.h"

#include <vector>

namespace
{
Qorta::GameObject* NewActiveObject(const Vector3f& position)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    gameObject->FindTransformComponent()->SetWorldPosition(position);
    return gameObject;
}

// A 33 x 33 terrain of 32 x 4 x 32 metres with one tree of a capsule prefab.
TerrainData* NewTerrain()
{
    TerrainData* terrain =
        static_cast<TerrainData*>(Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    terrain->ResetToDefaults();
    Heightmap& map = terrain->GetHeightmap();
    map.SetResolution(33);
    map.SetSize(Vector3f(32.0f, 4.0f, 32.0f));
    std::vector<float> heights(33 * 33);
    for (size_t k = 0; k < heights.size(); ++k)
        heights[k] = float((k * 13) % 17) / 16.0f;
    map.SetHeights(0, 0, 33, 33, heights.data(), false);
    Qorta::GameObject* prefab = NewActiveObject(Vector3f(0.0f, -100.0f, 0.0f));
    AddComponentByClassID(*prefab, kClassCapsuleCollider, nullptr, nullptr);
    TreeDatabase& trees = terrain->GetTreeDatabase();
    TreePrototype prototype;
    prototype.prefab = PPtr<Qorta::GameObject>(prefab);
    trees.GetTreePrototypes().push_back(prototype);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.2f, 0.5f);
    trees.GetInstances().push_back(tree);
    return terrain;
}

void StartPhysics()
{
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetGlobalManagerSlot(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(0);
}

TerrainCollider* NewCollider()
{
    return static_cast<TerrainCollider*>(
        AddComponentByClassID(*NewActiveObject(Vector3f(1.0f, 0.0f, 2.0f)), kClassTerrainCollider, nullptr, nullptr));
}
} // namespace

void WriteFuzzSeeds()
{
    StartPhysics();
    TerrainCollider* bare = NewCollider();
    FuzzSeeds::Add("no-data", StoredObjectSeed(*bare, 1, 0));
    TerrainCollider* placed = NewCollider();
    placed->SetTerrainData(PPtr<TerrainData>(NewTerrain()));
    placed->SetCreateTreeColliders(false);
    FuzzSeeds::Add("with-data", StoredObjectSeed(*placed, 0, 0));
    DestroyAllObjects();
    SetGlobalManagerSlot(kPhysicsManagerSlot, nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const bool assign = (input.Take<uint8_t>() & 1) != 0;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    StartPhysics();
    TerrainData* terrain = NewTerrain();
    TerrainCollider* collider = NewCollider();
    ReadObjectFromMemory(*collider, bytes, 0);
    collider->AwakeAfterLoad(0);
    if (assign)
        collider->SetTerrainData(PPtr<TerrainData>(terrain));
    RaycastHit hit;
    if (collider->Raycast(Ray(Vector3f(17.0f, 50.0f, 18.0f), Vector3f(0.0f, -1.0f, 0.0f)), 100.0f, hit))
        CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceIndex, 0);
    collider->ReadBounds();
    terrain->AddUser(collider->GetGameObjectPtr());
    DestroyObjectNoChecks(terrain);
    DestroyAllObjects();
    SetGlobalManagerSlot(kPhysicsManagerSlot, nullptr);
    return 0;
}
