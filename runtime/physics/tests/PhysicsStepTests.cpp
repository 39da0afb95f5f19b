// The simulation step: write-back order, depth buckets, reports at time
// scale 0, the trigger rules, collision sides, velocity messages, joint
// breaks and the smoothing between steps.
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/PhysicsReports.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"

#include "runtime/physics/Joint.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"

#include <algorithm>
#include <cmath>

namespace
{
// Builds small scenes, runs them with Step or ZeroTimeStep and reads back the lines that
// ContactRecorder3D wrote for the messages it received. The recorder's log, interest mask and
// callback are static, so tests that run several rounds clear or set them at the start of each.
// Some tests skip the simulation: they hand a report to the queues themselves or call the helper
// functions with made-up records.
class PhysicsStepTest : public PhysicsTest
{
protected:
    // Matches a whole line at any position, so it says nothing about order or repeats.
    static bool Logged(const std::string& line)
    {
        const auto& log = ContactRecorder3D::Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // For messages that must arrive exactly once, where Logged would let a duplicate pass.
    static int CountLogged(const std::string& line)
    {
        const auto& log = ContactRecorder3D::Log();
        return (int)std::count(log.begin(), log.end(), line);
    }
};

TEST_F(PhysicsStepTest, BodiesAreFiledByDepthParentsFirst)
{
    Qorta::GameObject* a = NewObject("A");
    Qorta::GameObject* b = NewObject("B");
    Qorta::GameObject* c = NewObject("C");
    TransformOf(b)->SetParent(TransformOf(a));
    TransformOf(c)->SetParent(TransformOf(b));
    // The bodies are added in the order C, A, B, so that the right buckets can only come from the
    // depth and not from the order of adding.
    Rigidbody* bc = AddBody(c);
    Rigidbody* ba = AddBody(a);
    Rigidbody* bb = AddBody(b);
    EXPECT_EQ(m_Manager->BucketMembers(0), std::vector<Rigidbody*>{ba});
    EXPECT_EQ(m_Manager->BucketMembers(1), std::vector<Rigidbody*>{bb});
    EXPECT_EQ(m_Manager->BucketMembers(2), std::vector<Rigidbody*>{bc});
}

TEST_F(PhysicsStepTest, ADeepBodyIsFiledInTheLastBucketWithOneErrorPerFiling)
{
    Qorta::GameObject* parent = NewObject("Root");
    for (int i = 0; i < 70; ++i)
    {
        Qorta::GameObject* child = NewObject("Link");
        TransformOf(child)->SetParent(TransformOf(parent));
        parent = child;
    }
    // The last link lies 70 levels below the root, but the buckets end at 63. Adding the body
    // files it once, before the log capture starts.
    Rigidbody* body = AddBody(parent);
    EXPECT_EQ(m_Manager->BucketMembers(63), std::vector<Rigidbody*>{body});
    LogCapture log;
    // Filing the body again must neither list it twice nor log more than one error.
    body->UpdateDepthBucket();
    EXPECT_EQ(m_Manager->BucketMembers(63), std::vector<Rigidbody*>{body});
    int errors = 0;
    // Counts the depth error alone, so that other messages do not matter.
    for (const std::string& message : log.Messages())
        errors += message.find("Too deep hierarchy") != std::string::npos ? 1 : 0;
    EXPECT_EQ(errors, 1);
}

// Time scale 0 runs no fixed step; the zero-time step still reports a
// trigger that a kinematic move made overlap.
TEST_F(PhysicsStepTest, AKinematicMoveIntoATriggerAtTimeScaleZeroEnters)
{
    Qorta::GameObject* zone = NewObject("Zone", Vector3f(5.0f, 0.0f, 0.0f));
    AddBox(zone)->SetIsTrigger(true);
    AddRecorder(zone);
    Qorta::GameObject* mover = NewObject("Mover");
    Rigidbody* body = AddBody(mover);
    body->SetIsKinematic(true);
    AddBox(mover);
    AddRecorder(mover);
    // A first pass without overlap: the mover ends at 0.5 and the zone starts at 4.5. The enter
    // reported later is therefore due to the move.
    m_Manager->ZeroTimeStep();
    EXPECT_TRUE(ContactRecorder3D::Log().empty());
    // Moved through the transform with no fixed step after it, so the zero-time step has to see
    // the new position.
    TransformOf(mover)->SetWorldPosition(Vector3f(5.0f, 0.0f, 0.0f));
    m_Manager->ZeroTimeStep();
    EXPECT_TRUE(Logged("Zone OnTriggerEnter Mover"));
    EXPECT_TRUE(Logged("Mover OnTriggerEnter Zone"));
}

// A trigger on a child of a body: the child's object and the body's object
// both hear it (rule d); the other object hears it once, on its body.
TEST_F(PhysicsStepTest, ATriggerOnAChildOfABodyReachesTheBodyToo)
{
    Qorta::GameObject* holder = NewObject("Holder");
    Rigidbody* holderBody = AddBody(holder);
    holderBody->SetIsKinematic(true);
    AddRecorder(holder);
    Qorta::GameObject* sensor = NewObject("Sensor", Vector3f(0.0f, 0.0f, 0.0f));
    // As a child without a body of its own, the sensor's collider belongs to the holder's body.
    TransformOf(sensor)->SetParent(TransformOf(holder));
    AddBox(sensor)->SetIsTrigger(true);
    AddRecorder(sensor);
    Qorta::GameObject* visitor = NewObject("Visitor", Vector3f(0.2f, 0.0f, 0.0f));
    AddBody(visitor)->SetIsKinematic(true);
    AddBox(visitor);
    AddRecorder(visitor);
    m_Manager->ZeroTimeStep();
    // Counted, because two receivers on one side could easily lead to a second message. The
    // visitor is told of the sensor, the object that has the collider.
    EXPECT_EQ(CountLogged("Sensor OnTriggerEnter Visitor"), 1);
    EXPECT_EQ(CountLogged("Holder OnTriggerEnter Visitor"), 1);
    EXPECT_EQ(CountLogged("Visitor OnTriggerEnter Sensor"), 1);
}

// Each side of a collision hears about the other.
TEST_F(PhysicsStepTest, CollisionsReachBothSidesWithTheOtherAsArgument)
{
    Qorta::GameObject* floor = NewObject("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(floor, Vector3f(10.0f, 1.0f, 10.0f));
    AddRecorder(floor);
    // The floor's top is at 0 and the ball's lowest point at 0.1. Falling that far takes about
    // seven steps of 0.02, so twenty leave room for the contact.
    Qorta::GameObject* ball = NewObject("Ball", Vector3f(0.0f, 0.6f, 0.0f));
    AddSphere(ball, 0.5f);
    AddBody(ball);
    AddRecorder(ball);
    Step(20);
    EXPECT_TRUE(Logged("Ball OnCollisionEnter Floor"));
    EXPECT_TRUE(Logged("Floor OnCollisionEnter Ball"));
}

TEST_F(PhysicsStepTest, SidesSeeTheOtherWithNegatedVelocityAndNormals)
{
    // Made-up addresses that are compared but not followed, so no real colliders are needed.
    Collider* c0 = reinterpret_cast<Collider*>(0x10);
    Collider* c1 = reinterpret_cast<Collider*>(0x20);
    ContactRecord record;
    record.colliders[0] = c0;
    record.colliders[1] = c1;
    record.relativeVelocity = Vector3f(1.0f, 2.0f, 3.0f);
    const ContactPointRecord point{{c0, c1}, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)};
    struct Case
    {
        // Side 0 gets the other collider, the velocity negated (1 becomes -1) and the normal as
        // recorded. Side 1 gets the velocity as recorded and the normal negated.
        int side;
        Collider* other;
        float velocitySign;
        Collider* thisCollider;
        float normalY;
    } cases[] = {{0, c1, -1.0f, c0, 1.0f}, {1, c0, 1.0f, c1, -1.0f}};
    for (const Case& c : cases)
    {
        const ScriptCollisionView view = CollisionSeenBy(record, c.side);
        EXPECT_EQ(view.collider, c.other) << "side " << c.side;
        EXPECT_EQ(view.relativeVelocity.x, c.velocitySign) << "side " << c.side;
        // The colliders are swapped for side 1, so that index 0 is the viewer's own collider on
        // both sides.
        const ContactPointRecord seen = ContactPointSeenBy(point, c.side);
        EXPECT_EQ(seen.colliders[0], c.thisCollider) << "side " << c.side;
        EXPECT_EQ(seen.normal.y, c.normalY) << "side " << c.side;
    }
}

TEST_F(PhysicsStepTest, VelocityChangeIsSentWhenTheMaskAsks)
{
    for (uint32_t mask : {3u, 0x20u})
    {
        // Log and mask are static and would otherwise carry over from the round before.
        ContactRecorder3D::Log().clear();
        ContactRecorder3D::InterestMask() = mask;
        Qorta::GameObject* object = NewObject("Falling", Vector3f(0.0f, 10.0f, 0.0f));
        AddBody(object);
        AddRecorder(object);
        Step(1);
        // Takes the object out of the scene, so that it adds no messages to the next round.
        object->Deactivate(0);
        if (mask == 3u)
        {
            EXPECT_TRUE(ContactRecorder3D::Log().empty());
            continue;
        }
        ASSERT_EQ(ContactRecorder3D::Log().size(), 1u);
        // One step of gravity: -9.81 x 0.02.
        EXPECT_EQ(ContactRecorder3D::Log()[0].rfind("Falling OnDidVelocityChange -0.19", 0), 0u)
            << ContactRecorder3D::Log()[0];
    }
}

// A body the step does not write back (a moved kinematic one) still hears of
// its velocity when its game object asks, whichever came first, the script
// or the body; and not once the script is gone.
TEST_F(PhysicsStepTest, VelocityChangeReachesABodyNotWrittenBackWhicheverCameFirst)
{
    ContactRecorder3D::InterestMask() = 0x20u;
    for (bool scriptFirst : {true, false})
    {
        ContactRecorder3D::Log().clear();
        Qorta::GameObject* object = NewObject("Panel", Vector3f(0.0f, 10.0f, 0.0f));
        ContactRecorder3D* recorder = scriptFirst ? AddRecorder(object) : nullptr;
        Rigidbody* body = AddBody(object);
        if (!scriptFirst)
            recorder = AddRecorder(object);
        body->SetIsKinematic(true);
        // Moving a kinematic body through its transform makes it transform driven, the case in
        // which the step does not write the pose back.
        object->FindTransformComponent()->SetWorldPosition(Vector3f(1.0f, 10.0f, 0.0f));
        ASSERT_TRUE(body->IsTransformDriven());
        Step(1);
        EXPECT_EQ(ContactRecorder3D::Log().size(), 1u) << "script first " << scriptFirst;
        // With the script gone the body must stop asking for the message, or the next step would
        // still send it.
        DestroyObjectWithChecks(recorder, 0);
        ContactRecorder3D::Log().clear();
        Step(1);
        EXPECT_TRUE(ContactRecorder3D::Log().empty()) << "script first " << scriptFirst;
        object->Deactivate(0);
    }
}

// A script's "OnDidVelocityChange" may deactivate the next body of the same
// depth: the step goes on with the bodies still there. It may not destroy
// anything immediately: the step's reports still point at the colliders.
TEST_F(PhysicsStepTest, VelocityChangeHandlerMayRemoveAnotherBody)
{
    for (bool destroy : {false, true})
    {
        ContactRecorder3D::Log().clear();
        ContactRecorder3D::InterestMask() = 0x20 | 3;
        Qorta::GameObject* floor = NewObject("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        AddBox(floor, Vector3f(10.0f, 1.0f, 10.0f));
        // The box's underside is at -0.01, just inside the floor, so the very first step reports a
        // contact.
        Qorta::GameObject* first = NewObject("First", Vector3f(0.0f, 0.49f, 0.0f));
        AddBody(first);
        AddBox(first);
        AddRecorder(first);
        // Far from the floor, so it falls freely. Both bodies are roots and share a depth, and
        // First was added before Second.
        Qorta::GameObject* second = NewObject("Second", Vector3f(20.0f, 10.0f, 0.0f));
        AddBody(second);
        AddRecorder(second);
        // IDs are taken beforehand, because the checks must also work if an object were gone.
        const int floorID = floor->GetInstanceID(), secondID = second->GetInstanceID();
        ContactRecorder3D::AfterRecord() = [&](const std::string& line) {
            // Acts on First's velocity line alone, while Second can still be resolved.
            if (line.rfind("First OnDidVelocityChange", 0) != 0 || PPtrResolve(secondID) == nullptr)
                return;
            if (destroy)
                DestroyObjectWithChecks(floor, 0);
            else
                second->Deactivate(0);
        };
        Step(1);
        // The callback refers to local variables and is static, so it has to be cleared before
        // they go out of scope.
        ContactRecorder3D::AfterRecord() = nullptr;
        // A deactivated Second is skipped in the same step. In the other round it is still there
        // and reports one step of gravity, -9.81 x 0.02.
        EXPECT_EQ(CountLogged("Second OnDidVelocityChange -0.196200"), destroy ? 1 : 0) << destroy;
        EXPECT_NE(PPtrResolve(floorID), nullptr) << "immediate destruction is refused";
        // The contact is delivered after the velocity messages and still needs the floor's
        // collider, which is why destroying it at once is refused.
        EXPECT_TRUE(Logged("First OnCollisionEnter Floor")) << destroy;
        for (Qorta::GameObject* object : {floor, first, second})
            object->Deactivate(0);
    }
}

// The break report queues the joint; delivery sends the message while the
// object is active and destroys the joint in any case.
TEST_F(PhysicsStepTest, JointBreaksAreDeliveredThenTheJointIsDestroyed)
{
    struct Case
    {
        // The third case destroys the joint between the report and its delivery. The queue may
        // then not use the joint it was given.
        bool active, destroyedFirst, wantMessage;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases)
    {
        ContactRecorder3D::Log().clear();
        Qorta::GameObject* object = NewObject("Hinge");
        AddBody(object);
        AddRecorder(object);
        Object* joint = AddComponentByClassID(*object, kClassFixedJoint, nullptr, nullptr);
        const int jointID = joint->GetInstanceID();
        // Calls the kit's break callback directly, so no joint has to be broken by force. The test
        // owns this object and deletes it at the end of the round.
        qphys::Notify* notify = CreateBrokenJointMessage(m_Manager->ReportQueues());
        EXPECT_TRUE(notify->onJointBreak(12.5f, joint));
        if (c.destroyedFirst)
            DestroyObjectWithChecks(joint, 0);
        if (!c.active)
            object->Deactivate(0);
        m_Manager->DeliverReports();
        EXPECT_EQ(Logged("Hinge OnJointBreak 12.500000"), c.wantMessage) << c.active << c.destroyedFirst;
        // Holds even without a message: an inactive object's joint is removed as well.
        EXPECT_EQ(PPtrResolve(jointID), nullptr);
        DeleteReports(nullptr, nullptr, notify);
    }
}

TEST_F(PhysicsStepTest, DeliveryForbidsImmediateDestruction)
{
    Qorta::GameObject* zone = NewObject("Zone");
    AddBox(zone)->SetIsTrigger(true);
    AddRecorder(zone);
    Qorta::GameObject* mover = NewObject("Mover");
    AddBody(mover)->SetIsKinematic(true);
    AddBox(mover);
    bool forbidden = false;
    // Reads the state from inside a message. If no message arrived, the flag would stay false and
    // the check below would fail.
    ContactRecorder3D::AfterRecord() = [&](const std::string&) { forbidden = IsDestroyImmediateForbidden(); };
    m_Manager->ZeroTimeStep();
    EXPECT_TRUE(forbidden);
    // The ban has to end with the delivery, or later code could not destroy anything at once.
    EXPECT_FALSE(IsDestroyImmediateForbidden());
}

TEST_F(PhysicsStepTest, InterpolationFactorClampsAndKeepsTheElapsedTime)
{
    struct Case
    {
        // The factor is the elapsed time over the step, held between 0 and 1, while the elapsed
        // time itself is not clamped: 0.05 over 0.02 is 2.5 and becomes 1, with 0.05 kept. The
        // times are doubles because after a day, at 86400, neighbouring floats are about 0.008
        // apart, too coarse for a difference of 0.01.
        double now, last;
        float step, wantFactor, wantDelta;
    } cases[] = {{10.01, 10.0, 0.02f, 0.5f, 0.01f},
                 {10.05, 10.0, 0.02f, 1.0f, 0.05f},
                 {9.99, 10.0, 0.02f, 0.0f, -0.01f},
                 {86400.01, 86400.0, 0.02f, 0.5f, 0.01f}};
    for (const Case& c : cases)
    {
        float delta = 0.0f;
        EXPECT_NEAR(InterpolationFactor3D(c.now, c.last, c.step, delta), c.wantFactor, 1e-3f) << c.now;
        EXPECT_NEAR(delta, c.wantDelta, 1e-4f) << c.now;
    }
}

TEST_F(PhysicsStepTest, ATeleportedBodyIsNotSmoothedAndPosesAreRestored)
{
    Qorta::GameObject* object = NewObject("Body", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody* body = AddBody(object);
    body->SetInterpolation(kRigidbodyInterpolate);
    ASSERT_NE(body->GetInterpolationNode(), nullptr);
    Step(1);
    // An ordinary step leaves the node unmarked, so the restore below applies to it.
    EXPECT_FALSE(body->GetInterpolationNode()->poseReset);
    // Moved silently away from the actor's pose: the restore brings it back.
    TransformOf(object)->SetWorldPositionAndRotationSilently(Vector3f(3.0f, 3.0f, 3.0f), Quaternionf::Identity());
    m_Manager->RestoreInterpolatedPoses();
    EXPECT_VEC3_NEAR(TransformOf(object)->WorldPosition(), 0.0f, body->GetPosition().y, 0.0f, 1e-5f);
    // A script teleport marks the node; the restore leaves it alone.
    body->SetPosition(Vector3f(7.0f, 7.0f, 7.0f));
    EXPECT_TRUE(body->GetInterpolationNode()->poseReset);
    TransformOf(object)->SetWorldPositionAndRotationSilently(Vector3f(3.0f, 3.0f, 3.0f), Quaternionf::Identity());
    m_Manager->RestoreInterpolatedPoses();
    // Still at 3 and not at 7: a marked node keeps whatever pose its transform has.
    EXPECT_VEC3_NEAR(TransformOf(object)->WorldPosition(), 3.0f, 3.0f, 3.0f, 1e-6f);
}
} // namespace
