// Stored physics objects: a physics manager, a physic material or a box,
// sphere or capsule collider or a character controller reads its stored form
// from the input, wakes (a collider on an active game object, so its values
// reach the kit as a shape) and then answers the queries that touch it: a
// ray, a sweep, an overlap and the collider's own bounds and raycast; a
// character controller moves, walks and takes root motion too.
//
// Input: a selector byte (the class, by remainder), then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/physics/CharacterController.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <cmath>

namespace
{
// Fills one physics object from the input, wakes it and sends a fixed set of world and object
// queries at it. The selector indexes this table by remainder, and the seeds write the same
// indices as plain numbers, so the order must stay in step with them. The fuzz entry always
// registers and wakes a manager first, because Query takes it from the global slot and does
// nothing without one. The seeds are only stored, never woken or queried.
const ClassID kPhysicsClasses[] = {kClassPhysicsManager, kClassPhysicMaterial, kClassBoxCollider,
                                   kClassSphereCollider, kClassCapsuleCollider, kClassCharacterController};
const int kClassCount = sizeof(kPhysicsClasses) / sizeof(kPhysicsClasses[0]);

std::string Stored(Object& object, uint8_t selector) { return StoredObjectSeed(object, selector, 0); }

// No position is set, so the object stays where the reset transform puts it; the queries aim at
// the origin.
Qorta::GameObject* NewActiveObject()
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    return gameObject;
}

// The object of the selected class; a collider on its own active game object.
Object* NewPhysicsObject(ClassID classID)
{
    // These two are not components: they are created on their own and have to be reset here, while
    // the others are added to a game object.
    if (classID == kClassPhysicsManager || classID == kClassPhysicMaterial)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        object->ResetToDefaults();
        return object;
    }
    // The game object is already active when the component is added to it.
    return AddComponentByClassID(*NewActiveObject(), classID, nullptr, nullptr);
}

// Runs the world queries first and then those of the object's own type. A material matches neither
// cast, so for it only the world queries run.
void Query(Object& object)
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        return;
    RaycastHit hit;
    // Starts five units above the origin and points straight down through it. The same ray serves
    // the scene queries and the collider's own raycast.
    const Ray ray(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    manager->Raycast(ray, INFINITY, hit, 0xFFFFFFFFu);
    manager->RaycastAll(ray, INFINITY, 0xFFFFFFFFu);
    // The segment from y = 5 to y = 6 with radius 0.5 fills y = 4.5 to 6.5, so the sweep starts
    // above the origin and moves down onto it.
    manager->CapsuleCastAll(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 6.0f, 0.0f), 0.5f, Vector3f(0.0f, -1.0f, 0.0f),
                            INFINITY, 0xFFFFFFFFu);
    manager->OverlapSphere(Vector3f(0.0f, 0.0f, 0.0f), 2.0f, 0xFFFFFFFFu);
    // Moves the controller only after the world queries, which therefore see it at its starting
    // place. The collider checks further down are a separate test, so they can follow on the moved
    // controller.
    if (CharacterController* controller = dynamic_cast<CharacterController*>(&object))
    {
        controller->Move(Vector3f(0.5f, -1.0f, 0.25f));
        controller->SimpleMove(Vector3f(1.0f, 0.0f, 0.0f));
        // Only the position delta and the weight are set; the other fields keep what the record's
        // construction gives them.
        RootMotionPayload record;
        record.positionDelta = Vector3f(0.1f, 0.2f, 0.0f);
        record.weight = 0.5f;
        controller->OnAnimatorMoveBuiltin(record);
        controller->ResetFromSiblings();
    }
    if (Collider* collider = dynamic_cast<Collider*>(&object))
    {
        collider->ReadBounds();
        Vector3f closest;
        float squared;
        // Both results come back through the last two arguments; nothing reads them afterwards.
        collider->ClosestPointOnBounds(Vector3f(3.0f, 3.0f, 3.0f), closest, squared);
        collider->Raycast(ray, INFINITY, hit);
        // Switched off and on again at the end, so the queries above meet the collider as waking
        // left it.
        collider->SetEnabled(false);
        collider->SetEnabled(true);
    }
}
} // namespace

void WriteFuzzSeeds()
{
    // This manager serves only as a source of stored bytes, so it is neither put in the global
    // slot nor woken.
    PhysicsManager* manager = static_cast<PhysicsManager*>(NewPhysicsObject(kClassPhysicsManager));
    manager->IgnoreLayerCollision(3, 5, true);
    FuzzSeeds::Add("physics-manager", Stored(*manager, 0));
    PhysicMaterial* material = static_cast<PhysicMaterial*>(NewPhysicsObject(kClassPhysicMaterial));
    material->SetObjectName("Ice");
    material->SetBounciness(0.5f);
    // The direction has length 2, so the seed starts from a vector that is not normalised.
    material->SetFrictionDirection2(Vector3f(0.0f, 0.0f, 2.0f));
    FuzzSeeds::Add("physic-material", Stored(*material, 1));
    BoxCollider* box = static_cast<BoxCollider*>(NewPhysicsObject(kClassBoxCollider));
    box->SetSize(Vector3f(2.0f, 1.0f, 0.5f));
    box->SetIsTrigger(true);
    FuzzSeeds::Add("box-collider", Stored(*box, 2));
    SphereCollider* sphere = static_cast<SphereCollider*>(NewPhysicsObject(kClassSphereCollider));
    sphere->SetRadius(1.5f);
    FuzzSeeds::Add("sphere-collider", Stored(*sphere, 3));
    CapsuleCollider* capsule = static_cast<CapsuleCollider*>(NewPhysicsObject(kClassCapsuleCollider));
    capsule->SetDirection(2);
    capsule->SetHeight(4.0f);
    FuzzSeeds::Add("capsule-collider", Stored(*capsule, 4));
    CharacterController* controller = static_cast<CharacterController*>(NewPhysicsObject(kClassCharacterController));
    controller->SetHeight(3.0f);
    controller->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    controller->SetSlopeLimit(60.0f);
    FuzzSeeds::Add("character-controller", Stored(*controller, 5));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // For example, 9 % 6 = 3 picks the sphere collider.
    const ClassID classID = kPhysicsClasses[input.Take<uint8_t>() % kClassCount];
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    PhysicsManager* manager = static_cast<PhysicsManager*>(NewPhysicsObject(kClassPhysicsManager));
    SetGlobalManagerSlot(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(0);
    // When the manager itself is selected, the registered one is reused, so the input is read into
    // the very manager that Query fetches from the slot. It then wakes a second time, now with the
    // stored values.
    if (Object* object = classID == kClassPhysicsManager ? manager : NewPhysicsObject(classID))
    {
        ReadObjectFromMemory(*object, bytes, 0);
        object->AwakeAfterLoad(0);
        Query(*object);
    }
    DestroyAllObjects();
    // Cleared after the objects are gone, since the slot would otherwise still point at the
    // destroyed manager.
    SetGlobalManagerSlot(kPhysicsManagerSlot, nullptr);
    return 0;
}
