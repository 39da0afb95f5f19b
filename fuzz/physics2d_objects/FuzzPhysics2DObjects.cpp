// Stored 2D polygon colliders and joints: the selected class reads its stored
// form from the input on an active game object (a joint beside a rigidbody
// and connected to a second one), is repaired and woken as after a load, so
// its outline is cut into fixtures or its joint made, then the world steps
// and answers the queries that touch it.
//
// Input: a selector byte (the class, by remainder; with bit 0 of the quotient
// set the component keeps the game object link it read, else it is put back
// on its own game object so that its outline or joint is built), then the
// object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DQueries.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <cmath>

namespace
{
// Builds one 2D collider or joint, fills it from the input, then steps and queries it; the seeds
// are made from objects set up through the same helpers. The order of this table gives the
// selector byte its meaning: each seed passes an index into it and the fuzz entry takes the byte
// by remainder, so a reordering makes stored inputs name other classes. The fuzz entry registers
// the settings first, then creates, reads, relinks, repairs, wakes and queries, in that order.
// Both entry points end by destroying all objects.
const ClassID kPhysics2DClasses[] = {kClassPolygonCollider2D, kClassDistanceJoint2D, kClassHingeJoint2D,
                                     kClassSliderJoint2D, kClassSpringJoint2D, kClassWheelJoint2D};
// Follows the table, so the remainder stays in range when a class is added. It also divides the
// selector for the link bit, so a new class changes what existing selector bytes mean.
const int kClassCount = sizeof(kPhysics2DClasses) / sizeof(kPhysics2DClasses[0]);

// The flags 0 match those passed to ReadObjectFromMemory in the fuzz entry; the two must agree for
// a seed to be read in the layout it was written in.
std::string Stored(Object& object, uint8_t selector) { return StoredObjectSeed(object, selector, 0); }

Qorta::GameObject* NewActiveObject(float x)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    // The transform has to exist before the position is set below, because the result of
    // FindTransformComponent is used without a null test.
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    gameObject->FindTransformComponent()->SetWorldPosition(Vector3f(x, 0.0f, 0.0f));
    return gameObject;
}

// A joint beside a rigidbody and a box; a polygon collider on its own.
Object* NewPhysics2DObject(ClassID classID)
{
    Qorta::GameObject* gameObject = NewActiveObject(0.0f);
    if (classID != kClassPolygonCollider2D)
    {
        // The body and box go on before the joint, so the joint is added to a game object that
        // already has its own body.
        AddComponentByClassID(*gameObject, kClassRigidbody2D, nullptr, nullptr);
        AddComponentByClassID(*gameObject, kClassBoxCollider2D, nullptr, nullptr);
    }
    return AddComponentByClassID(*gameObject, classID, nullptr, nullptr);
}

// Stands two units along x from the object under test, which is made at the origin.
Rigidbody2D* NewConnectedBody()
{
    Qorta::GameObject* gameObject = NewActiveObject(2.0f);
    AddComponentByClassID(*gameObject, kClassBoxCollider2D, nullptr, nullptr);
    return static_cast<Rigidbody2D*>(AddComponentByClassID(*gameObject, kClassRigidbody2D, nullptr, nullptr));
}

// The casts are tested one after another, not as alternatives, so an object can pass through its
// own block and then a more general one.
void StepAndQuery(Object& object)
{
    // Without a manager only the steps are skipped; the queries below still run.
    if (Physics2DManager* manager = GetPhysics2DManager())
        for (int i = 0; i < 5; ++i)
            manager->FixedUpdate();
    RaycastHit2D hits[4];
    // Starts at x = -10 and runs along +x at height 0, so it heads for the origin and then for the
    // second body at x = 2. The last argument must not exceed the size of hits.
    Physics2DQueries::Raycast(Vector2f(-10.0f, 0.0f), Vector2f(1.0f, 0.0f), INFINITY, -1, -INFINITY, INFINITY, hits, 4);
    Physics2DQueries::OverlapPoint(Vector2f(0.0f, 0.0f), -1, -INFINITY, INFINITY);
    if (auto* polygon = dynamic_cast<PolygonCollider2D*>(&object))
    {
        polygon->GetBounds();
        // For the first seed's outline this point lies within both paths, the outer square and the
        // inner one.
        polygon->OverlapPoint(Vector2f(0.5f, 0.5f));
    }
    if (auto* hinge = dynamic_cast<HingeJoint2D*>(&object))
    {
        hinge->GetJointAngle();
        hinge->GetLimitState();
        hinge->GetReactionForce(0.02f);
        hinge->GetMotorTorque(0.02f);
    }
    if (auto* slider = dynamic_cast<SliderJoint2D*>(&object))
    {
        slider->GetLimitState();
        slider->GetMotorForce(0.02f);
    }
    if (auto* joint = dynamic_cast<Joint2D*>(&object))
    {
        // Comes last, so the getters above read the joint that was woken and stepped, not one just
        // made again.
        joint->ReCreate(false);
        joint->SetCollideConnected(true);
    }
}
} // namespace

void WriteFuzzSeeds()
{
    PolygonCollider2D* polygon = static_cast<PolygonCollider2D*>(NewPhysics2DObject(kClassPolygonCollider2D));
    const std::vector<Vector2f> ring = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    // Both paths run counter-clockwise, so the winding alone does not tell the inner square from
    // the outer one.
    const std::vector<Vector2f> hole = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The path count is set first because SetPath addresses a path by its index.
    polygon->GetPolygonForEdit().SetPathCount(2);
    polygon->GetPolygonForEdit().SetPath(0, ring);
    polygon->GetPolygonForEdit().SetPath(1, hole);
    FuzzSeeds::Add("polygon-collider", Stored(*polygon, 0));
    polygon->CreatePrimitive(20, Vector2f(1.0f, 2.0f), Vector2f(0.5f, 0.0f));
    FuzzSeeds::Add("polygon-primitive", Stored(*polygon, 0));
    // Same object as the seed before, other selector: 6 % 6 = 0 still picks the polygon collider,
    // and 6 / 6 = 1 sets the bit that keeps the link it read.
    FuzzSeeds::Add("polygon-own-link", Stored(*polygon, kClassCount));

    // One body serves both the hinge and the wheel seed; the distance, slider and spring seeds are
    // stored with no connected body set.
    Rigidbody2D* connected = NewConnectedBody();
    DistanceJoint2D* distance = static_cast<DistanceJoint2D*>(NewPhysics2DObject(kClassDistanceJoint2D));
    distance->SetMaxDistanceOnly(true);
    distance->SetDistance(1.5f);
    FuzzSeeds::Add("distance-joint", Stored(*distance, 1));
    HingeJoint2D* hinge = static_cast<HingeJoint2D*>(NewPhysics2DObject(kClassHingeJoint2D));
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(connected));
    hinge->SetLimits(JointAngleLimit2D{-30.0f, 45.0f});
    hinge->SetMotor(JointMotor2D{90.0f, 100.0f});
    FuzzSeeds::Add("hinge-joint", Stored(*hinge, 2));
    SliderJoint2D* slider = static_cast<SliderJoint2D*>(NewPhysics2DObject(kClassSliderJoint2D));
    slider->SetAngle(30.0f);
    slider->SetLimits(JointTranslationLimits2D{-1.0f, 2.0f});
    FuzzSeeds::Add("slider-joint", Stored(*slider, 3));
    SpringJoint2D* spring = static_cast<SpringJoint2D*>(NewPhysics2DObject(kClassSpringJoint2D));
    spring->SetFrequency(3.0f);
    spring->SetDampingRatio(0.5f);
    FuzzSeeds::Add("spring-joint", Stored(*spring, 4));
    WheelJoint2D* wheel = static_cast<WheelJoint2D*>(NewPhysics2DObject(kClassWheelJoint2D));
    wheel->SetConnectedBody(PPtr<Rigidbody2D>(connected));
    wheel->SetMotor(JointMotor2D{180.0f, 1000.0f});
    FuzzSeeds::Add("wheel-joint", Stored(*wheel, 5));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t selector = input.Take<uint8_t>();
    const ClassID classID = kPhysics2DClasses[selector % kClassCount];
    // With six classes, byte 8 gives class 2 (hinge) and quotient 1, so the link is kept; byte 14
    // gives class 2 again but quotient 2, whose bit 0 is clear, so the link is put back.
    const bool keepReadLink = ((selector / kClassCount) & 1) != 0;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    Physics2DSettings* settings =
        static_cast<Physics2DSettings*>(Object::CreateByClassID(kClassPhysics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->ResetToDefaults();
    // Registered before the first body is created, so whatever looks the settings up from here on
    // finds this run's defaults.
    SetGlobalManagerSlot(kPhysics2DSettingsSlot, settings);
    NewConnectedBody();
    if (Object* object = NewPhysics2DObject(classID))
    {
        Qorta::Component* component = static_cast<Qorta::Component*>(object);
        // Taken before the read, since the stored form carries a game object link that replaces
        // the component's own.
        Qorta::GameObject* gameObject = component->GetGameObjectPtr();
        ReadObjectFromMemory(*object, bytes, 0);
        if (!keepReadLink)
            component->SetGameObjectInternal(gameObject);
        // The repair comes before waking, so that fixtures and joints are built from the repaired
        // values and not from the raw input.
        object->CheckConsistency();
        object->AwakeAfterLoad(0);
        StepAndQuery(*object);
    }
    DestroyAllObjects();
    // The settings object went with the others, so the slot is cleared lest the next run in this
    // process find a dangling pointer.
    SetGlobalManagerSlot(kPhysics2DSettingsSlot, nullptr);
    return 0;
}
