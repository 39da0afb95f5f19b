// Stored joints: a fixed, spring, hinge, character or configurable joint
// reads its stored form from the input on a body linked to a second body,
// wakes (its values reach the kit as a joint), runs its consistency check,
// steps the scene a few times and is read back.
//
// Input: a selector byte (the class, by remainder), then the joint's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/physics/Joint.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

namespace
{
// Makes a joint between two bodies, overwrites it with the input's bytes, and lets a manager
// created for the run step the result. The selector is an index into this table, taken by
// remainder in the fuzz entry and written out as plain numbers by the seeds, so the order here and
// those numbers must change together. NewManager has to run before any body is made, and whoever
// calls it must clear the global slot once the objects are destroyed.
const ClassID kJointClasses[] = {kClassFixedJoint, kClassSpringJoint, kClassHingeJoint, kClassCharacterJoint,
                                 kClassConfigurableJoint};
const int kClassCount = sizeof(kJointClasses) / sizeof(kJointClasses[0]);

std::string Stored(Object& object, uint8_t selector) { return StoredObjectSeed(object, selector, 0); }

// The game object is active and in place before the box and then the body are added, so both are
// created at the given position.
Rigidbody* NewBody(const Vector3f& position)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    gameObject->FindTransformComponent()->SetWorldPosition(position);
    AddComponentByClassID(*gameObject, kClassBoxCollider, nullptr, nullptr);
    return static_cast<Rigidbody*>(AddComponentByClassID(*gameObject, kClassRigidbody, nullptr, nullptr));
}

// Gives the second body back through connected, overwriting what it held; the seeds reuse one
// variable for all their joints. The bodies share a height and stand 1.5 apart along x.
Joint* NewJoint(ClassID classID, Rigidbody*& connected)
{
    Rigidbody* own = NewBody(Vector3f(0.0f, 3.0f, 0.0f));
    connected = NewBody(Vector3f(1.5f, 3.0f, 0.0f));
    Joint* joint = static_cast<Joint*>(AddComponentByClassID(own->GetGameObject(), classID, nullptr, nullptr));
    // This link is only the starting state in the fuzz entry: the stored form is read afterwards
    // and may replace it.
    joint->SetConnectedBody(PPtr<Rigidbody>(connected));
    return joint;
}

PhysicsManager* NewManager()
{
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->ResetToDefaults();
    // The manager is in its slot before it wakes, so a lookup made during the wake or by later
    // bodies finds it.
    SetGlobalManagerSlot(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(0);
    return manager;
}
} // namespace

void WriteFuzzSeeds()
{
    // The returned pointer is not needed here, but the manager must be registered before the first
    // body is created.
    NewManager();
    Rigidbody* connected = nullptr;
    Joint* fixed = NewJoint(kClassFixedJoint, connected);
    fixed->SetBreakForce(50.0f);
    FuzzSeeds::Add("fixed-joint", Stored(*fixed, 0));
    SpringJoint* spring = static_cast<SpringJoint*>(NewJoint(kClassSpringJoint, connected));
    // The minimum given, 2, is above the maximum, 1, so this seed starts from a reversed range.
    spring->SetMinDistance(2.0f);
    spring->SetMaxDistance(1.0f);
    FuzzSeeds::Add("spring-joint", Stored(*spring, 1));
    HingeJoint* hinge = static_cast<HingeJoint*>(NewJoint(kClassHingeJoint, connected));
    JointLimits limits;
    // The lower limit lies more than a full turn away, while the upper one is an ordinary angle.
    limits.min = -400.0f;
    limits.max = 90.0f;
    hinge->SetLimits(limits);
    // Limits and motor each have a separate switch; setting their values alone does not set it.
    hinge->SetUseLimits(true);
    hinge->SetMotor(JointMotor{360.0f, 5.0f, 1});
    hinge->SetUseMotor(true);
    FuzzSeeds::Add("hinge-joint", Stored(*hinge, 2));
    CharacterJoint* character = static_cast<CharacterJoint*>(NewJoint(kClassCharacterJoint, connected));
    character->SetLowTwistLimit(SoftJointLimit{30.0f, 0.5f, 10.0f, 1.0f});
    FuzzSeeds::Add("character-joint", Stored(*character, 3));
    ConfigurableJoint* configurable = static_cast<ConfigurableJoint*>(NewJoint(kClassConfigurableJoint, connected));
    // SetValue takes the field to change as well as its new value, so the same call form serves
    // motions and drives.
    configurable->SetValue(configurable->m_XMotion, 0);
    configurable->SetValue(configurable->m_AngularXMotion, 1);
    configurable->SetValue(configurable->m_SlerpDrive, JointDrive{3, 10.0f, 1.0f, 100.0f});
    configurable->SetSwapBodies(true);
    FuzzSeeds::Add("configurable-joint", Stored(*configurable, 4));
    DestroyAllObjects();
    SetGlobalManagerSlot(kPhysicsManagerSlot, nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // The byte is unsigned, so the remainder is a valid index: 7 % 5 = 2 picks the hinge joint.
    const ClassID classID = kJointClasses[input.Take<uint8_t>() % kClassCount];
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    PhysicsManager* manager = NewManager();
    Rigidbody* connected = nullptr;
    Joint* joint = NewJoint(classID, connected);
    ReadObjectFromMemory(*joint, bytes, 0);
    // Runs between the read and the wake, so the values are checked before waking hands them to
    // the physics scene.
    joint->CheckConsistency();
    joint->AwakeAfterLoad(0);
    for (int i = 0; i < 3; ++i)
        manager->FixedStep();
    // Asked after the steps, so angle and velocity come from a joint that has been simulated. The
    // cast to void drops the sum but both getters still run.
    if (HingeJoint* hinge = dynamic_cast<HingeJoint*>(joint))
        (void)(hinge->GetAngle() + hinge->GetVelocity());
    DestroyAllObjects();
    // The manager was destroyed with the rest, so its slot must not keep the old pointer for the
    // next run.
    SetGlobalManagerSlot(kPhysicsManagerSlot, nullptr);
    return 0;
}
