// Rigidbody: the stored record, loading mends, the actor between scenes,
// colliders on the body, forces and the constant force.
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/ConstantForce.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/modules/RootMotionPayload.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
class RigidbodyTest : public PhysicsTest
{
};

int CountMessages(LogCapture& log, const char* text)
{
    int count = 0;
    for (const std::string& message : log.Messages())
        count += message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Component part (the game object reference, 8 bytes), then mass, drag,
// angular drag (floats at 8, 12, 16), use gravity (20), kinematic (21),
// interpolate (22), padding, constraints (24) and collision detection (28).
TEST_F(RigidbodyTest, StoredRecordRoundTripsAtItsOffsets)
{
    Qorta::GameObject* object = NewObject("Body");
    Rigidbody* body = AddBody(object, 2.5f);
    body->m_Drag = 0.25f;
    body->m_AngularDrag = 0.5f;
    body->m_UseGravity = false;
    body->m_IsKinematic = true;
    body->m_Interpolate = kRigidbodyExtrapolate;
    body->m_Constraints = 0x70;
    body->m_CollisionDetection = 2;
    const std::string bytes = StoredBytes(*body);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(StoredAt<float>(bytes, 8), 2.5f);
    EXPECT_EQ(StoredAt<float>(bytes, 12), 0.25f);
    EXPECT_EQ(StoredAt<float>(bytes, 16), 0.5f);
    EXPECT_EQ(StoredAt<uint8_t>(bytes, 20), 0);
    EXPECT_EQ(StoredAt<uint8_t>(bytes, 21), 1);
    EXPECT_EQ(StoredAt<uint8_t>(bytes, 22), 2);
    EXPECT_EQ(StoredAt<int>(bytes, 24), 0x70);
    EXPECT_EQ(StoredAt<int>(bytes, 28), 2);

    Rigidbody* copy = AddBody(NewObject("Copy"));
    LoadBytes(*copy, bytes);
    EXPECT_EQ(copy->m_Mass, 2.5f);
    EXPECT_EQ(copy->m_Constraints, 0x70);
    EXPECT_EQ(copy->m_Interpolate, kRigidbodyExtrapolate);
    EXPECT_EQ(copy->m_CollisionDetection, 2);
}

// Stored data skips the consistency check: the awake mends what the kit
// would refuse.
TEST_F(RigidbodyTest, StoredValuesTheKitRefusesTakeDefaultsOnAwake)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float mass, drag, angularDrag;
        float wantMass, wantDrag, wantAngularDrag;
    } cases[] = {
        {nan, 0.1f, 0.2f, 1.0f, 0.1f, 0.2f},
        {0.0f, inf, 0.2f, 1e-7f, 0.0f, 0.2f},
        {-3.0f, 0.1f, nan, 1e-7f, 0.1f, 0.05f},
        {4.0f, 0.1f, 0.2f, 4.0f, 0.1f, 0.2f},
        {1e25f, 0.1f, 0.2f, 1e20f, 0.1f, 0.2f},
    };
    for (const Case& c : cases)
    {
        Rigidbody* body = AddBody(NewObject("Stored"));
        body->m_Mass = c.mass;
        body->m_Drag = c.drag;
        body->m_AngularDrag = c.angularDrag;
        const std::string bytes = StoredBytes(*body);
        Rigidbody* loaded = AddBody(NewObject("Loaded"));
        loaded->ReleaseActor(false);
        LoadBytes(*loaded, bytes);
        loaded->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(loaded->m_Mass, c.wantMass) << "mass " << c.mass;
        EXPECT_FLOAT_EQ(loaded->GetMass(), c.wantMass) << "mass " << c.mass;
        EXPECT_FLOAT_EQ(loaded->GetDrag(), c.wantDrag) << "drag " << c.drag;
        EXPECT_FLOAT_EQ(loaded->GetAngularDrag(), c.wantAngularDrag) << "angular drag " << c.angularDrag;
    }
}

TEST_F(RigidbodyTest, CheckConsistencyKeepsTheMassInTheKitsRange)
{
    const float cases[][2] = {{0.0f, 1e-7f}, {1e25f, 1e20f}, {3.0f, 3.0f}};
    for (const auto& c : cases)
    {
        Rigidbody* body = AddBody(NewObject("Body"));
        body->m_Mass = c[0];
        body->CheckConsistency();
        EXPECT_FLOAT_EQ(body->m_Mass, c[1]) << "mass " << c[0];
    }
}

// Values set at run time keep the stored fields what the actor holds: a tiny
// or huge mass is brought into the kit's range as the consistency check would,
// a non-finite or negative one is refused and the body keeps its mass (and
// later colliders still share it).
TEST_F(RigidbodyTest, SettersKeepTheStoredFieldsTheActorTook)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float mass, drag;
        float wantMass, wantDrag;
    } cases[] = {
        {nan, nan, 2.0f, 0.3f},
        {inf, -1.0f, 2.0f, 0.3f},
        {0.0f, 0.0f, 1e-7f, 0.0f},
        {-5.0f, inf, 1e-7f, 0.3f},
        {4.0f, 0.5f, 4.0f, 0.5f},
        {1e25f, 0.5f, 1e20f, 0.5f},
    };
    for (const Case& c : cases)
    {
        Qorta::GameObject* object = NewObject("Body");
        Rigidbody* body = AddBody(object, 2.0f);
        body->SetDrag(0.3f);
        body->SetAngularDrag(0.3f);
        body->SetMass(c.mass);
        body->SetDrag(c.drag);
        body->SetAngularDrag(c.drag);
        EXPECT_FLOAT_EQ(body->m_Mass, c.wantMass) << "mass " << c.mass;
        EXPECT_FLOAT_EQ(body->GetMass(), c.wantMass) << "mass " << c.mass;
        EXPECT_FLOAT_EQ(body->m_Drag, c.wantDrag) << "drag " << c.drag;
        EXPECT_FLOAT_EQ(body->GetDrag(), c.wantDrag) << "drag " << c.drag;
        EXPECT_FLOAT_EQ(body->m_AngularDrag, c.wantDrag) << "angular drag " << c.drag;
        AddBox(object);
        EXPECT_FLOAT_EQ(body->GetMass(), c.wantMass) << "a collider added after mass " << c.mass;
    }
}

// The largest mass the field keeps is one the actor takes whatever its
// colliders' size.
TEST_F(RigidbodyTest, TheHeaviestMassReachesTheActorOfALargeBody)
{
    Qorta::GameObject* object = NewObject("Body");
    AddBox(object, Vector3f(20.0f, 20.0f, 20.0f));
    Rigidbody* body = AddBody(object, 2.0f);
    LogCapture log;
    body->SetMass(1e25f);
    EXPECT_FLOAT_EQ(body->m_Mass, 1e20f);
    EXPECT_FLOAT_EQ(body->GetMass(), 1e20f);
    EXPECT_TRUE(log.Messages().empty());
}

bool FiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Pushes near the float limit through every kind of push a script has, alone,
// summed or scaled by the mass, and a speed no step can carry: each is
// refused or its body stopped with a message, and neither the body nor its
// Transform takes a value that is not finite.
TEST_F(RigidbodyTest, HostileForcesLeaveTheBodyAndItsTransformFinite)
{
    const float huge = 3e38f;
    struct Case
    {
        const char* name;
        void (*push)(Rigidbody&, float);
    };
    const Case cases[] = {
        {"two forces", [](Rigidbody& b, float f) { b.AddForce(Vector3f(f, 0, 0), 0); b.AddForce(Vector3f(f, 0, 0), 0); }},
        {"a velocity change scaled by the mass",
         [](Rigidbody& b, float f) { b.SetMass(10.0f); b.AddForce(Vector3f(0, f, 0), 2); }},
        {"two relative torques",
         [](Rigidbody& b, float f) { b.AddRelativeTorque(Vector3f(0, f, 0), 0); b.AddRelativeTorque(Vector3f(0, f, 0), 0); }},
        {"a force far from the body", [](Rigidbody& b, float f) { b.AddForceAtPosition(Vector3f(0, f, 0), Vector3f(1e30f, 0, 0), 0); }},
        {"two explosions",
         [](Rigidbody& b, float f) {
             b.AddExplosionForce(f, Vector3f(0, 0, 0), 0.0f, 0.0f, 1);
             b.AddExplosionForce(f, Vector3f(0, 0, 0), 0.0f, 0.0f, 1);
         }},
        {"a force on the lightest body", [](Rigidbody& b, float f) { b.SetMass(0.0f); b.AddForce(Vector3f(f, 0, 0), 0); }},
        {"a speed one step cannot carry", [](Rigidbody& b, float) { b.SetVelocity(Vector3f(6e7f, 0, 0)); }},
    };
    float z = 0.0f; // each case's body out of the others' way
    for (const Case& c : cases)
    {
        Qorta::GameObject* object = NewObject("Body", Vector3f(0.0f, 5.0f, z += 10.0f));
        AddBox(object);
        Rigidbody* body = AddBody(object);
        body->SetUseGravity(false);
        LogCapture log;
        c.push(*body, huge);
        Step(2);
        EXPECT_FALSE(log.Messages().empty()) << c.name;
        const Transform* transform = TransformOf(object);
        const Quaternionf q = transform->WorldRotation();
        EXPECT_TRUE(FiniteVector(transform->WorldPosition())) << c.name;
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << c.name;
        EXPECT_TRUE(FiniteVector(body->GetVelocity())) << c.name;
        EXPECT_TRUE(FiniteVector(body->GetAngularVelocity())) << c.name;
        EXPECT_TRUE(FiniteVector(body->GetPosition())) << c.name;
        body->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
        const float x = transform->WorldPosition().x;
        Step(1);
        EXPECT_NEAR(transform->WorldPosition().x - x, 0.02f, 1e-4f) << c.name << ": the body still moves";
    }
}

// Bullet stops simulating a body its step would carry too far, for good: the
// step stops it where it was instead, with one report, and it moves again.
TEST_F(RigidbodyTest, ABodyTooFastForAStepIsStoppedOnceAndMovesAgain)
{
    Qorta::GameObject* object = NewObject("Body", Vector3f(0.0f, 5.0f, 0.0f));
    AddBox(object);
    Rigidbody* body = AddBody(object);
    body->SetUseGravity(false);
    LogCapture log;
    body->SetVelocity(Vector3f(6e7f, 0.0f, 0.0f));
    Step(3);
    EXPECT_EQ(CountMessages(log, "too fast for one step"), 1);
    EXPECT_EQ(log.Messages().size(), 1u);
    EXPECT_VEC3_NEAR(TransformOf(object)->WorldPosition(), 0.0f, 5.0f, 0.0f, 1e-5f);
    EXPECT_VEC3_NEAR(body->GetVelocity(), 0.0f, 0.0f, 0.0f, 0.0f);
    body->SetVelocity(Vector3f(0.0f, 1.0f, 0.0f));
    Step(1);
    EXPECT_VEC3_NEAR(TransformOf(object)->WorldPosition(), 0.0f, 5.02f, 0.0f, 1e-4f);
}

// A box dropped onto a floor comes to rest with its centre half its height
// above the floor's top.
TEST_F(RigidbodyTest, ABoxFallsOntoTheFloorAndRests)
{
    Qorta::GameObject* floor = NewObject("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(floor, Vector3f(20.0f, 1.0f, 20.0f));
    Qorta::GameObject* cube = NewObject("Cube", Vector3f(0.0f, 3.0f, 0.0f));
    AddBox(cube);
    AddBody(cube);
    Step(100);
    EXPECT_VEC3_NEAR(TransformOf(cube)->WorldPosition(), 0.0f, 0.5f, 0.0f, 0.01f);
}

TEST_F(RigidbodyTest, ConstraintsWakeOnlyWhenABitIsCleared)
{
    struct Case
    {
        int from, to;
        bool wakes;
    } cases[] = {{0x70, 0, true}, {0, 0x70, false}, {0x7E, 0x7C, true}, {0x02, 0x06, false}};
    for (const Case& c : cases)
    {
        Rigidbody* body = AddBody(NewObject("Body"));
        body->SetConstraints(c.from);
        body->Sleep();
        body->SetConstraints(c.to);
        EXPECT_EQ(!body->IsSleeping(), c.wakes) << c.from << " -> " << c.to;
        EXPECT_EQ(body->GetConstraints(), c.to & 0x7E);
    }
}

TEST_F(RigidbodyTest, ColliderOnAChildJoinsTheBodyAtItsRelativePose)
{
    Qorta::GameObject* parent = NewObject("Parent", Vector3f(1.0f, 2.0f, 3.0f));
    Rigidbody* body = AddBody(parent);
    Qorta::GameObject* child = NewObject("Child", Vector3f(1.0f, 4.0f, 3.0f));
    TransformOf(child)->SetParent(TransformOf(parent));
    BoxCollider* box = AddBox(child);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), body);
    EXPECT_VEC3_NEAR(FromKit(box->GetShape()->getLocalPose().p), 0.0f, 2.0f, 0.0f, 1e-5f);

    // To another body, then to the root: static with an actor of its own.
    Qorta::GameObject* other = NewObject("Other", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* otherBody = AddBody(other);
    TransformOf(child)->SetParent(TransformOf(other));
    EXPECT_EQ(box->GetAttachedRigidbody(), otherBody);
    TransformOf(child)->SetParent(nullptr);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
}

TEST_F(RigidbodyTest, ABodyOnAnInactiveObjectIsSkipped)
{
    Qorta::GameObject* top = NewObject("Top");
    Rigidbody* topBody = AddBody(top);
    Qorta::GameObject* middle = NewObject("Middle");
    TransformOf(middle)->SetParent(TransformOf(top));
    Rigidbody* middleBody = AddBody(middle);
    Qorta::GameObject* leaf = NewObject("Leaf");
    TransformOf(leaf)->SetParent(TransformOf(middle));
    BoxCollider* box = AddBox(leaf);
    EXPECT_EQ(box->FindAttachedRigidbody(nullptr), middleBody);
    EXPECT_EQ(box->FindAttachedRigidbody(middleBody), topBody) << "the ignored body is passed over";
}

TEST_F(RigidbodyTest, ATriggerGivesNoMassAndTheCentreMovesTheShape)
{
    Qorta::GameObject* object = NewObject("Body");
    Rigidbody* body = AddBody(object, 3.0f);
    BoxCollider* box = AddBox(object);
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    box->SetIsTrigger(true);
    EXPECT_VEC3_NEAR(body->GetInertiaTensor(), 1.0f, 1.0f, 1.0f, 1e-6f);
    box->SetIsTrigger(false);
    box->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_VEC3_NEAR(FromKit(box->GetShape()->getLocalPose().p), 0.0f, 1.0f, 0.0f, 1e-5f);
    EXPECT_VEC3_NEAR(body->GetCenterOfMass(), 0.0f, 1.0f, 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ContinuousDetectionGivesShapesSkeletons)
{
    struct Case
    {
        int mode;
        bool skeleton, dynamicFlag;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases)
    {
        Qorta::GameObject* object = NewObject("Body");
        Rigidbody* body = AddBody(object);
        BoxCollider* box = AddBox(object);
        body->SetCollisionDetectionMode(c.mode);
        ASSERT_NE(box->GetShape(), nullptr);
        EXPECT_EQ(box->GetShape()->getCCDSkeleton() != nullptr, c.skeleton) << "mode " << c.mode;
        EXPECT_EQ(box->GetShape()->getFlag(qphys::kShapeDynamicDynamicCcd), c.dynamicFlag) << "mode " << c.mode;
    }
}

TEST_F(RigidbodyTest, AnInactiveBodyKeepsItsVelocityAndIsNotHit)
{
    Qorta::GameObject* object = NewObject("Body", Vector3f(5.0f, 0.0f, 0.0f));
    Rigidbody* body = AddBody(object);
    AddBox(object);
    body->SetUseGravity(false);
    body->SetVelocity(Vector3f(0.0f, 0.0f, 2.0f));
    object->Deactivate(0);
    EXPECT_FALSE(body->IsInMainScene());
    RaycastHit hit;
    EXPECT_FALSE(m_Manager->Raycast(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), INFINITY, hit,
                                    0xFFFFFFFFu));
    object->Activate();
    EXPECT_TRUE(body->IsInMainScene());
    EXPECT_VEC3_NEAR(body->GetVelocity(), 0.0f, 0.0f, 2.0f, 1e-6f);
}

TEST_F(RigidbodyTest, ExplosionWithRadiusZeroPushesFully)
{
    Qorta::GameObject* object = NewObject("Body", Vector3f(10.0f, 0.0f, 0.0f));
    Rigidbody* body = AddBody(object);
    AddBox(object);
    body->SetUseGravity(false);
    body->AddExplosionForce(5.0f, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, qphys::kVelocityChange);
    Step(1);
    EXPECT_NEAR(body->GetVelocity().x, 5.0f, 1e-3f);
}

TEST_F(RigidbodyTest, InertiaTensorMustBePositive)
{
    LogCapture log;
    Rigidbody* body = AddBody(NewObject("Body"));
    body->SetInertiaTensor(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(CountMessages(log, kInertiaTensorError), 1);
    EXPECT_FALSE(body->HasAutomaticMassDistribution());
}

TEST_F(RigidbodyTest, RootMotionOnAKinematicBodyMovesIt)
{
    Qorta::GameObject* object = NewObject("Body", Vector3f(1.0f, 0.0f, 0.0f));
    Rigidbody* body = AddBody(object);
    body->SetIsKinematic(true);
    RootMotionPayload record;
    record.positionDelta = Vector3f(0.0f, 0.0f, 2.0f);
    record.rotation = Quaternionf::Identity();
    body->OnAnimatorMoveBuiltin(record);
    EXPECT_EQ(record.handled, 1);
    EXPECT_VEC3_NEAR(body->GetPosition(), 1.0f, 0.0f, 2.0f, 1e-6f);
    body->OnAnimatorMoveBuiltin(record);
    // A handled record is not applied twice.
    EXPECT_VEC3_NEAR(body->GetPosition(), 1.0f, 0.0f, 2.0f, 1e-6f);
}

// The game's panels: kinematic bodies without gravity moved by their
// transforms each frame; their widgets' colliders move with them for rays.
TEST_F(RigidbodyTest, APanelMovedEachFrameCarriesItsWidgetsColliders)
{
    Qorta::GameObject* panel = NewObject("Panel");
    Rigidbody* body = AddBody(panel);
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    Qorta::GameObject* widget = NewObject("Widget", Vector3f(0.0f, 1.0f, 0.0f));
    TransformOf(widget)->SetParent(TransformOf(panel));
    AddBox(widget, Vector3f(0.5f, 0.5f, 0.5f));
    for (int frame = 1; frame <= 5; ++frame)
    {
        TransformOf(panel)->SetWorldPosition(Vector3f(2.0f * (float)frame, 0.0f, 0.0f));
        Step(1);
        // The write-back leaves a transform-driven body alone.
        EXPECT_VEC3_NEAR(TransformOf(panel)->WorldPosition(), 2.0f * (float)frame, 0.0f, 0.0f, 1e-5f);
        RaycastHit hit;
        const Ray down(Vector3f(2.0f * (float)frame, 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
        ASSERT_TRUE(m_Manager->Raycast(down, INFINITY, hit, 0xFFFFFFFFu)) << "frame " << frame;
        EXPECT_NEAR(hit.distance, 3.75f, 1e-4f) << "frame " << frame;
    }
}

// A widget that changes on its own in the frame its panel moves (or whose
// panel is scaled) takes its new place on the body.
TEST_F(RigidbodyTest, AWidgetChangedWithItsPanelTakesItsNewPlace)
{
    struct Case
    {
        const char* name;
        Vector3f localPosition;
        float localTurnY, panelScale;
        Vector3f wantPosition;
    } cases[] = {
        {"panel only", Vector3f(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, Vector3f(0.0f, 1.0f, 0.0f)},
        {"widget moved", Vector3f(0.0f, 2.0f, 0.0f), 0.0f, 1.0f, Vector3f(0.0f, 2.0f, 0.0f)},
        {"widget turned", Vector3f(0.0f, 1.0f, 0.0f), 90.0f, 1.0f, Vector3f(0.0f, 1.0f, 0.0f)},
        {"panel scaled", Vector3f(0.0f, 1.0f, 0.0f), 0.0f, 3.0f, Vector3f(0.0f, 3.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        Qorta::GameObject* panel = NewObject("Panel");
        Rigidbody* body = AddBody(panel);
        body->SetIsKinematic(true);
        Qorta::GameObject* widget = NewObject("Widget", Vector3f(0.0f, 1.0f, 0.0f));
        TransformOf(widget)->SetParent(TransformOf(panel));
        BoxCollider* box = AddBox(widget);
        TransformOf(panel)->SetWorldPosition(Vector3f(1.0f, 0.0f, 0.0f));
        TransformOf(widget)->SetLocalPosition(c.localPosition);
        TransformOf(widget)->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.0f, c.localTurnY * 3.14159265f / 180.0f, 0.0f)));
        TransformOf(panel)->SetLocalScale(Vector3f(c.panelScale, c.panelScale, c.panelScale));
        TransformOf(panel)->SetWorldPosition(Vector3f(2.0f, 0.0f, 0.0f));
        const qphys::Pose pose = box->GetShape()->getLocalPose();
        SCOPED_TRACE(c.name);
        EXPECT_VEC3_NEAR(FromKit(pose.p), c.wantPosition.x, c.wantPosition.y, c.wantPosition.z, 1e-4f);
        const Quaternionf want = Quaternionf::FromEulerRadians(Vector3f(0.0f, c.localTurnY * 3.14159265f / 180.0f, 0.0f));
        EXPECT_NEAR(std::fabs(Dot(FromKit(pose.q), want)), 1.0f, 1e-5f) << c.name;
        panel->Deactivate(0);
    }
}

// The shape of a widget's collider on its body where the transforms put it.
void ExpectShapeWhereTransformsPutIt(BoxCollider& box, const char* what)
{
    SCOPED_TRACE(what);
    Rigidbody* body = static_cast<Rigidbody*>(box.GetAttachedRigidbody());
    ASSERT_NE(body, nullptr);
    Vector3f position;
    Quaternionf rotation;
    ASSERT_TRUE(box.ComputeRelativeTransform(*box.GetTransformPtr(), *body->GetGameObject().FindTransformComponent(),
                                             position, rotation));
    const qphys::Pose pose = box.GetShape()->getLocalPose();
    EXPECT_VEC3_NEAR(FromKit(pose.p), position.x, position.y, position.z, 1e-3f);
    EXPECT_NEAR(std::fabs(Dot(FromKit(pose.q), rotation)), 1.0f, 1e-4f);
}

// Moves of a panel reach its widgets' colliders only when they change
// something: whatever happens to the widgets between the moves (their own
// moves, deferred and silent ones, new parents, panels scaled or turned),
// after each round of moves every shape sits where its transforms put it.
TEST_F(RigidbodyTest, WidgetShapesFollowTheirTransformsThroughRandomChanges)
{
    std::mt19937 random(74);
    std::uniform_real_distribution<float> offset(-2.0f, 2.0f), angle(-3.0f, 3.0f);
    const auto anyOffset = [&] { return Vector3f(offset(random), offset(random), offset(random)); };
    const auto anyTurn = [&] { return Quaternionf::FromEulerRadians(Vector3f(angle(random), angle(random), angle(random))); };
    std::vector<Transform*> panels;
    std::vector<Transform*> widgets;
    std::vector<BoxCollider*> boxes;
    for (int p = 0; p < 3; ++p)
    {
        Qorta::GameObject* panel = NewObject("Panel", Vector3f(10.0f * (float)p, 0.0f, 0.0f));
        Rigidbody* body = AddBody(panel);
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        panels.push_back(TransformOf(panel));
        for (int w = 0; w < 4; ++w)
        {
            Qorta::GameObject* widget = NewObject("Widget", Vector3f(10.0f * (float)p, (float)w, 0.0f));
            TransformOf(widget)->SetParent(TransformOf(panel));
            widgets.push_back(TransformOf(widget));
            boxes.push_back(AddBox(widget, Vector3f(0.5f, 0.5f, 0.5f)));
        }
    }
    // A collider one level further down, on the body of its grandparent.
    Qorta::GameObject* nested = NewObject("Nested", Vector3f(0.0f, 0.0f, 1.0f));
    TransformOf(nested)->SetParent(widgets[0]);
    widgets.push_back(TransformOf(nested));
    boxes.push_back(AddBox(nested, Vector3f(0.5f, 0.5f, 0.5f)));

    for (int round = 0; round < 300; ++round)
    {
        Transform* widget = widgets[random() % widgets.size()];
        Transform* panel = panels[random() % panels.size()];
        switch (random() % 8)
        {
        case 0: widget->SetLocalPosition(anyOffset()); break;
        case 1: widget->SetLocalRotation(anyTurn()); break;
        case 2: widget->SetLocalPositionDeferred(anyOffset()); break;
        case 3: widget->SetLocalRotationDeferred(anyTurn()); break;
        case 4: widget->SetWorldPositionSilently(anyOffset()); break;
        case 5:
            if (widget != widgets.back())
                widget->SetParent(panel);
            break;
        case 6: panel->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f) * (random() % 2 == 0 ? 1.0f : 1.5f)); break;
        default: panel->SetLocalRotation(anyTurn()); break;
        }
        for (Transform* each : panels)
            each->SetWorldPositionAndRotation(each->WorldPosition() + anyOffset() * 0.1f, anyTurn());
        for (BoxCollider* box : boxes)
            ExpectShapeWhereTransformsPutIt(*box, ("round " + std::to_string(round)).c_str());
        if (HasFailure())
            break;
    }
}

// A widget given to another panel without messages stays on its old body
// until a message tells it otherwise; the move of its new panel is one, and
// the shape takes its place on the old body afresh.
TEST_F(RigidbodyTest, AWidgetReparentedWithoutMessagesHearsItsNewPanel)
{
    Qorta::GameObject* first = NewObject("First");
    Rigidbody* firstBody = AddBody(first);
    firstBody->SetIsKinematic(true);
    Qorta::GameObject* second = NewObject("Second", Vector3f(5.0f, 0.0f, 0.0f));
    AddBody(second)->SetIsKinematic(true);
    Qorta::GameObject* widget = NewObject("Widget", Vector3f(0.0f, 1.0f, 0.0f));
    TransformOf(widget)->SetParent(TransformOf(first));
    BoxCollider* box = AddBox(widget);
    TransformOf(first)->SetWorldPosition(Vector3f(1.0f, 0.0f, 0.0f));
    ExpectShapeWhereTransformsPutIt(*box, "on the first panel");

    TransformOf(widget)->SetParent(TransformOf(second), Transform::kDisableTransformMessages);
    TransformOf(second)->SetWorldPosition(Vector3f(7.0f, 0.0f, 0.0f));
    EXPECT_EQ(box->GetAttachedRigidbody(), firstBody);
    ExpectShapeWhereTransformsPutIt(*box, "after the new panel moved");
}

// A widget's pose on its panel's body depends on more than its own local
// pose when the transforms above the panel are scaled: a scale above it
// (uniform or stretched) that changes under it without a message, or, under a
// stretched scale, the panel's own turn that the widget never heard of. After
// any such change the next move of the root still puts the shape where the
// transforms put it.
TEST_F(RigidbodyTest, AWidgetFollowsChangesAboveItsPanelThatItDidNotHear)
{
    struct Scene
    {
        Transform* root;
        Transform* arm;   // between the root and the panel
        Transform* panel; // the body
        Transform* other; // another root, scaled
        BoxCollider* box;
    };
    const Quaternionf turn = Quaternionf::FromEulerRadians(Vector3f(0.0f, 0.0f, 1.2f));
    const Vector3f stretched(2.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* name;
        bool rootStretched;
        Vector3f otherScale;
        std::function<void(Scene&)> change;
        bool otherMoves;
    } cases[] = {
        {"the panel given to a scaled root without messages", false, Vector3f(2.0f, 2.0f, 2.0f),
         [](Scene& s) { s.panel->SetParent(s.other, Transform::kDisableTransformMessages); }, true},
        {"the arm given to a scaled root without messages", false, Vector3f(2.0f, 2.0f, 2.0f),
         [](Scene& s) { s.arm->SetParent(s.other, Transform::kDisableTransformMessages); }, true},
        {"the panel turned silently under a stretched root", true, Vector3f(1.0f, 1.0f, 1.0f),
         [&](Scene& s) { s.panel->SetWorldRotationSilently(turn); }, false},
        {"the panel turned silently after its root was stretched", false, Vector3f(1.0f, 1.0f, 1.0f),
         [&](Scene& s) {
             s.root->SetLocalScale(stretched);
             s.panel->SetWorldRotationSilently(turn);
         },
         false},
        {"the arm given to a stretched root, then the panel turned silently", false, stretched,
         [&](Scene& s) {
             s.arm->SetParent(s.other, 0);
             s.panel->SetWorldRotationSilently(turn);
         },
         true},
        {"the panel turned while collider messages are off, under a stretched root", true, Vector3f(1.0f, 1.0f, 1.0f),
         [&](Scene& s) {
             m_Manager->SetColliderTransformMessagesEnabled(false);
             s.panel->SetWorldRotation(turn);
             m_Manager->SetColliderTransformMessagesEnabled(true);
         },
         false},
    };
    for (const Case& c : cases)
    {
        Scene s;
        s.root = TransformOf(NewObject("Root"));
        if (c.rootStretched)
            s.root->SetLocalScale(stretched);
        s.other = TransformOf(NewObject("Other", Vector3f(0.0f, 5.0f, 0.0f)));
        s.other->SetLocalScale(c.otherScale);
        Qorta::GameObject* arm = NewObject("Arm");
        s.arm = TransformOf(arm);
        s.arm->SetParent(s.root, 0);
        Qorta::GameObject* panel = NewObject("Panel");
        s.panel = TransformOf(panel);
        s.panel->SetParent(s.arm, 0);
        AddBody(panel)->SetIsKinematic(true);
        Qorta::GameObject* widget = NewObject("Widget");
        TransformOf(widget)->SetParent(s.panel, Transform::kDisableTransformMessages);
        TransformOf(widget)->SetLocalPosition(Vector3f(1.0f, 0.5f, 0.0f));
        s.box = AddBox(widget, Vector3f(0.5f, 0.5f, 0.5f));
        s.root->SetWorldPosition(Vector3f(1.0f, 0.0f, 0.0f));
        ExpectShapeWhereTransformsPutIt(*s.box, c.name);
        // Below a stretched scale the widget hears every move.
        EXPECT_EQ(TransformOf(widget)->GetRigidCarryAnchor(), c.rootStretched ? nullptr : s.panel) << c.name;

        c.change(s);
        (c.otherMoves ? s.other : s.root)->SetWorldPosition(Vector3f(3.0f, 1.0f, 0.0f));
        ExpectShapeWhereTransformsPutIt(*s.box, c.name);
        s.root->GetGameObject().Deactivate(0);
        s.other->GetGameObject().Deactivate(0);
    }
}

// Changes of parents without messages: each transform keeps its local
// values, so a widget's pose on its panel's body is what it was only while
// the panel is a root and the widget's parent the one its pose was computed
// under. A panel taken out of a scaled parent loses that scale; a widget lent
// to another root and given back sat elsewhere on its body meanwhile. The
// next move that reaches the widget puts its shape where the transforms do.
TEST_F(RigidbodyTest, AWidgetHearsTheNextMoveAfterParentsChangedWithoutMessages)
{
    struct Scene
    {
        Transform* holder; // a scaled root
        Transform* panel;  // the body, in the holder at first
        Transform* widget;
    };
    const int quiet = Transform::kDisableTransformMessages;
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> change;
    } cases[] = {
        {"the panel taken out of its scaled parent",
         [&](Scene& s) {
             s.panel->SetParent(nullptr, quiet);
             s.panel->SetWorldPosition(Vector3f(3.0f, 1.0f, 0.0f));
         }},
        {"the widget lent to another root and given back",
         [&](Scene& s) {
             s.panel->SetParent(nullptr, 0);
             s.widget->SetParent(s.holder, quiet);
             s.holder->SetWorldPosition(Vector3f(0.0f, 4.0f, 0.0f));
             s.widget->SetParent(s.panel, quiet);
             s.panel->SetWorldPosition(Vector3f(3.0f, 1.0f, 0.0f));
         }},
    };
    for (const Case& c : cases)
    {
        Scene s;
        s.holder = TransformOf(NewObject("Holder"));
        s.holder->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        Qorta::GameObject* panel = NewObject("Panel");
        s.panel = TransformOf(panel);
        s.panel->SetParent(s.holder, 0);
        AddBody(panel)->SetIsKinematic(true);
        Qorta::GameObject* widget = NewObject("Widget");
        s.widget = TransformOf(widget);
        s.widget->SetParent(s.panel, 0);
        s.widget->SetLocalPosition(Vector3f(1.0f, 0.5f, 0.0f));
        BoxCollider* box = AddBox(widget, Vector3f(0.5f, 0.5f, 0.5f));
        s.holder->SetWorldPosition(Vector3f(1.0f, 0.0f, 0.0f));
        ExpectShapeWhereTransformsPutIt(*box, c.name);

        c.change(s);
        ExpectShapeWhereTransformsPutIt(*box, c.name);
        s.holder->GetGameObject().Deactivate(0);
        s.panel->GetGameObject().Deactivate(0);
    }
}

// ---- constant force

class ConstantForceTest : public PhysicsTest
{
protected:
    ConstantForce* AddConstantForce(Qorta::GameObject* object)
    {
        return static_cast<ConstantForce*>(AddComponentByClassID(*object, kClassConstantForce, nullptr, nullptr));
    }
};

TEST_F(ConstantForceTest, StoredRecordRoundTrips)
{
    Qorta::GameObject* object = NewObject("Body");
    AddBody(object);
    ConstantForce* force = AddConstantForce(object);
    force->m_Force = Vector3f(1.0f, 2.0f, 3.0f);
    force->m_RelativeTorque = Vector3f(4.0f, 5.0f, 6.0f);
    const std::string bytes = StoredBytes(*force);
    // Behaviour part (8 + the enabled byte padded to 12), then four vectors.
    ASSERT_EQ(bytes.size(), 12u + 48u);
    EXPECT_EQ(StoredAt<float>(bytes, 12), 1.0f);
    EXPECT_EQ(StoredAt<float>(bytes, 56), 6.0f);
    Qorta::GameObject* other = NewObject("Other");
    AddBody(other);
    ConstantForce* copy = AddConstantForce(other);
    LoadBytes(*copy, bytes);
    EXPECT_EQ(copy->m_Force, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy->m_RelativeTorque, Vector3f(4.0f, 5.0f, 6.0f));
}

TEST_F(ConstantForceTest, PushesEachStepAndSkipsKinematicBodies)
{
    struct Case
    {
        bool kinematic;
        float wantSpeed;
    } cases[] = {{false, 10.0f * 0.02f * 10.0f}, {true, 0.0f}};
    for (const Case& c : cases)
    {
        Qorta::GameObject* object = NewObject("Body");
        Rigidbody* body = AddBody(object);
        body->SetUseGravity(false);
        body->SetIsKinematic(c.kinematic);
        ConstantForce* force = AddConstantForce(object);
        force->m_Force = Vector3f(0.0f, 10.0f, 0.0f);
        for (int i = 0; i < 10; ++i)
        {
            force->FixedStepUpdate();
            Step(1);
        }
        EXPECT_NEAR(body->GetVelocity().y, c.wantSpeed, 1e-3f) << "kinematic " << c.kinematic;
    }
}

TEST_F(ConstantForceTest, RelativeForcePushesAlongTheBodysForward)
{
    Qorta::GameObject* object = NewObject("Body");
    TransformOf(object)->SetWorldRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    Rigidbody* body = AddBody(object);
    body->SetUseGravity(false);
    ConstantForce* force = AddConstantForce(object);
    force->m_RelativeForce = Vector3f(0.0f, 0.0f, 1.0f);
    force->FixedStepUpdate();
    Step(1);
    EXPECT_VEC3_NEAR(body->GetVelocity(), 0.02f, 0.0f, 0.0f, 1e-5f);
}

TEST_F(ConstantForceTest, WithoutABodyItLogsEachStep)
{
    LogCapture log;
    Qorta::GameObject* object = NewObject("Lonely");
    ConstantForce* force = static_cast<ConstantForce*>(Object::CreateByClassID(kClassConstantForce, 0,
                                                                                kMemBaseObject, kCreateObjectDefault));
    force->FixedStepUpdate();
    force->FixedStepUpdate();
    EXPECT_EQ(CountMessages(log, kConstantForceNeedsRigidbody), 2);
    (void)object;
    DestroyObjectWithChecks(force, 1);
}
} // namespace
