// Object copy through memory: an object of any creatable class reads its data
// from the input as the cloner reads it (in-memory copy flags, a component on
// a fresh game object of its own), is awakened, written back, and copied into
// a second object. References in the input name the fixed objects of a small
// live scene, so they reach real game objects and transforms.
//
// Input: class ID (16 bits; an ID that names no creatable class picks one by
// remainder), an options byte (bit 0: awake as created from code rather than
// in the default mode), then the object's bytes.
#include "fuzz/FuzzProcess.h"
#include "fuzz/FuzzScene.h"

#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/TransferFlags.h"

#include <algorithm>
#include <vector>

namespace
{
const int kReadObjectID = FuzzScene::kFirstFreeID;
const int kOwnerID = FuzzScene::kFirstFreeID + 2;
const int kCopyID = FuzzScene::kFirstFreeID + 4;
const int kCopyOwnerID = FuzzScene::kFirstFreeID + 6;

const std::vector<ClassID>& CreatableClasses()
{
    static std::vector<ClassID> classes;
    if (classes.empty())
        Object::CollectDerivedClassIDs(kClassObject, classes, 1);
    return classes;
}

ClassID PickClass(uint16_t stored)
{
    const std::vector<ClassID>& classes = CreatableClasses();
    if (std::find(classes.begin(), classes.end(), (ClassID)stored) != classes.end())
        return (ClassID)stored;
    return classes[stored % classes.size()];
}

// A component is made on a game object of its own, as the cloner makes it.
Object* NewObject(ClassID classID, int instanceID, int ownerID)
{
    Object* object = Object::CreateByClassID(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetToDefaults();
    if (Qorta::Component* component = Qorta::AsComponent(object))
    {
        Qorta::GameObject* owner =
            Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, ownerID, kMemBaseObject, kCreateObjectDefault));
        owner->ResetToDefaults();
        owner->AddComponentInternal(component);
    }
    return object;
}

std::string SeedFor(Object& object, uint8_t options)
{
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    WriteObjectToMemory(object, bytes, kTransferInMemoryCopy);
    uint16_t classID = (uint16_t)object.GetClassID();
    std::string seed(reinterpret_cast<const char*>(&classID), sizeof(classID));
    seed += (char)options;
    seed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return seed;
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzScene scene;
    int index = 0;
    for (Object* object : scene.HierarchyObjects())
    {
        FuzzSeeds::Add("object-" + std::to_string(index) + "-" + Object::ClassName(object), SeedFor(*object, index & 1));
        ++index;
    }
    for (Object* manager : scene.Managers())
        FuzzSeeds::Add(std::string("manager-") + Object::ClassName(manager), SeedFor(*manager, 1));
    // A skinned mesh renderer with settings and a box of its own.
    if (auto* skinned = static_cast<SkinnedMeshRenderer*>(NewObject(kClassSkinnedMeshRenderer, kReadObjectID, kOwnerID)))
    {
        skinned->SetQuality(4);
        skinned->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)));
        FuzzSeeds::Add("object-SkinnedMeshRenderer", SeedFor(*skinned, 0));
    }
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    ClassID classID = PickClass(input.Take<uint16_t>());
    uint8_t options = input.Take<uint8_t>();
    std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    {
        FuzzScene scene;
        if (Object* object = NewObject(classID, kReadObjectID, kOwnerID))
        {
            ReadObjectFromMemory(*object, bytes, kTransferInMemoryCopy);
            object->AwakeAfterLoad((options & 1) != 0 ? kInstantiateOrCreateFromCodeAwakeFromLoad : kDefaultAwakeFromLoad);

            DynamicArray<UInt8> written(kMemTempAlloc);
            WriteObjectToMemory(*object, written, kTransferInMemoryCopy);
            if (Object* copy = NewObject(classID, kCopyID, kCopyOwnerID))
                CloneObjectDataViaMemory(*object, *copy);
        }
        DestroyAllObjects();
    }
    return 0;
}
