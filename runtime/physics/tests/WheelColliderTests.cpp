// Wheel colliders: the body they need, the illegal-parameter refusal, steer,
// mass and scale rules, a 1,000 kg box resting on four wheels, the motor,
// and what a rebuilt shape keeps.
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/WheelCollider.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"

#include <cmath>
#include <string>

namespace
{
// Adds to the shared physics fixture the pieces these tests repeat: making a wheel, counting log
// messages, and building a four-wheeled car.
class WheelColliderTest : public PhysicsTest
{
protected:
    WheelCollider* AddWheel(Qorta::GameObject* gameObject)
    {
        return static_cast<WheelCollider*>(AddComponentByClassID(*gameObject, kClassWheelCollider, nullptr, nullptr));
    }
    // Counts messages holding the text, not occurrences: one message with the text twice adds 1.
    static int Count(LogCapture& log, const char* text)
    {
        int n = 0;
        for (const std::string& message : log.Messages())
            n += message.find(text) != std::string::npos;
        return n;
    }

    // A 2 x 0.5 x 4 box of 1,000 kg with a wheel at each corner, 0.3 below
    // its centre: radius 0.4, travel 0.3.
    Rigidbody* Car(WheelCollider* wheels[4], float y = 1.0f)
    {
        Qorta::GameObject* car = NewObject("car", Vector3f(0, y, 0));
        AddBox(car, Vector3f(2, 0.5f, 4));
        Rigidbody* body = AddBody(car, 1000.0f);
        for (int i = 0; i < 4; ++i)
        {
            // Bit 0 of i picks the side and bit 1 the end: 0 is (-0.9, -1.6), 1 is (0.9, -1.6), 2
            // is (-0.9, 1.6) and 3 is (0.9, 1.6) in x and z.
            Qorta::GameObject* corner = NewObject("wheel", Vector3f((i & 1) ? 0.9f : -0.9f, -0.3f, (i & 2) ? 1.6f : -1.6f));
            TransformOf(corner)->SetParent(TransformOf(car), 0);
            // The car has its body and the corner its parent before the wheel comes, because a
            // wheel that finds no body gets no shape.
            wheels[i] = AddWheel(corner);
            wheels[i]->SetRadius(0.4f);
            wheels[i]->SetSuspensionDistance(0.3f);
            // For a linear spring of 20000, a quarter of the weight, 2452.5, takes up about 0.12
            // of the 0.3 travel.
            wheels[i]->SetSuspensionSpring(JointSpring{20000.0f, 2500.0f, 0.0f});
        }
        return body;
    }
};

TEST_F(WheelColliderTest, AWheelNeedsABodyAndIsBuiltWhenOneArrives)
{
    LogCapture log;
    Qorta::GameObject* object = NewObject("w");
    WheelCollider* wheel = AddWheel(object);
    EXPECT_EQ(wheel->GetShape(), nullptr);
    // At least one, so a build that is tried and refused more than once still passes.
    EXPECT_GE(Count(log, kWheelColliderNeedsRigidbody), 1);
    // Nothing here asks the wheel to build; the body's arrival alone must do it.
    AddBody(object);
    ASSERT_NE(wheel->GetShape(), nullptr);
    EXPECT_EQ(wheel->GetShape()->getType(), qphys::ShapeType::Wheel);
    EXPECT_FALSE(wheel->GetIsTrigger());
}

TEST_F(WheelColliderTest, StoredRulesSteerMassAndScale)
{
    LogCapture log;
    Qorta::GameObject* object = NewObject("w");
    WheelCollider* wheel = AddWheel(object);
    // Without a shape the angle is dropped, while the mass set next is stored and raised to its
    // floor of 1e-5.
    wheel->SetSteerAngle(30.0f);
    EXPECT_EQ(wheel->GetSteerAngle(), 0.0f) << "no shape: nothing";
    wheel->SetMass(0.0f);
    EXPECT_EQ(wheel->GetMass(), 1e-5f);

    // Three different factors show which axis counts: 0.5 gives 1.0 by Y, but 2.5 by X or 3.5 by
    // Z.
    TransformOf(object)->SetLocalScale(Vector3f(5, 2, 7));
    wheel->SetRadius(0.5f);
    AddBody(object);
    ASSERT_NE(wheel->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(wheel->GetShape()->getRadius(), 1.0f) << "only the Y scale counts";
    // 1 / 1e-5: the mass stored before the shape existed reaches it at the build.
    EXPECT_FLOAT_EQ(wheel->GetShape()->getInverseWheelMass(), 100000.0f);
    wheel->SetSteerAngle(30.0f);
    EXPECT_NEAR(wheel->GetSteerAngle(), 30.0f, 1e-4f);
    // The component speaks degrees and the shape radians: 30 * pi / 180 = 0.5235988.
    EXPECT_NEAR(wheel->GetShape()->getSteerAngle(), 0.52359879f, 1e-6f);

    // An illegal curve goes straight to a live wheel (refused there) and
    // fails the next build with the illegal-parameters message.
    wheel->SetForwardFriction(WheelFrictionCurve{2.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(wheel->GetShape()->getLongitudalTireForceFunction().extremumSlip, 1.0f);
    // Counted from here, so messages logged earlier in the test can't satisfy the check for
    // exactly one more.
    const int before = Count(log, kColliderIllegalParameters);
    wheel->CreateShape(nullptr);
    // A failed build leaves no shape at all, not the previous one.
    EXPECT_EQ(wheel->GetShape(), nullptr);
    EXPECT_EQ(Count(log, kColliderIllegalParameters), before + 1);
}

// The mend: torques and steering given to a wheel survive its rebuild.
TEST_F(WheelColliderTest, MotorBrakeAndSteerReachARebuiltShape)
{
    Qorta::GameObject* object = NewObject("w");
    AddBody(object);
    WheelCollider* wheel = AddWheel(object);
    wheel->SetMotorTorque(200.0f);
    wheel->SetBrakeTorque(50.0f);
    wheel->SetSteerAngle(-20.0f);
    wheel->SetRadius(0.25f);
    wheel->CreateShape(nullptr);
    ASSERT_NE(wheel->GetShape(), nullptr);
    EXPECT_EQ(wheel->GetMotorTorque(), 200.0f);
    EXPECT_EQ(wheel->GetBrakeTorque(), 50.0f);
    // Near, not equal: the angle goes through radians and back, while the torques return
    // unchanged.
    EXPECT_NEAR(wheel->GetSteerAngle(), -20.0f, 1e-4f);
}

TEST_F(WheelColliderTest, ABoxOnFourWheelsRestsOnItsSuspensionsAndTheMotorDrivesIt)
{
    // One unit thick and centred at -0.5, so the floor's top is at y = 0.
    Qorta::GameObject* floor = NewObject("floor", Vector3f(0, -0.5f, 0));
    BoxCollider* floorBox = AddBox(floor, Vector3f(200, 1, 200));
    WheelCollider* wheels[4];
    Rigidbody* body = Car(wheels);

    WheelGroundHit untouched{};
    // A marker value: a refused query must not write to the record.
    untouched.force = -7.0f;
    EXPECT_FALSE(wheels[0]->GetGroundHit(untouched)) << "in the air before any step";
    EXPECT_EQ(untouched.force, -7.0f) << "the record is left as it was";

    // Long enough for the drop and the spring's swing to die out before the loads are read.
    Step(300);
    for (WheelCollider* wheel : wheels)
    {
        WheelGroundHit hit{};
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        // 1000 * 9.81 / 4 = 2452.5, within 2 percent.
        EXPECT_NEAR(hit.force, 2452.5f, 2452.5f * 0.02f) << "m g / 4";
        EXPECT_EQ(hit.collider, floorBox);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_TRUE(wheel->IsGrounded());
    }
    // The box is 0.5 high, so a centre above 0.25 keeps its underside clear of y = 0.
    EXPECT_GT(body->GetPosition().y, 0.25f) << "the box itself stays off the floor";

    for (WheelCollider* wheel : wheels)
        wheel->SetMotorTorque(400.0f);
    Step(50);
    // 400 at radius 0.4 is a push of 1000 per wheel, at most 4 m/s² for the whole car, so 0.5
    // leaves room for tire slip.
    EXPECT_GT(body->GetVelocity().z, 0.5f);
    EXPECT_GT(wheels[0]->GetRpm(), 0.0f);
}
// The largest torques on the lightest wheels, turned about, leave the car and
// its wheels with numbers: no infinite axle speed meets its opposite.
TEST_F(WheelColliderTest, HostileTorquesLeaveTheCarFinite)
{
    Qorta::GameObject* floor = NewObject("floor", Vector3f(0, -0.5f, 0));
    AddBox(floor, Vector3f(200, 1, 200));
    WheelCollider* wheels[4];
    Rigidbody* body = Car(wheels);
    Step(60);
    for (float torque : {3e38f, -3e38f, 3e38f})
    {
        for (WheelCollider* wheel : wheels)
        {
            // Zero becomes the 1e-5 floor; 3e38 divided by that is far beyond the float range.
            wheel->SetMass(0.0f);
            wheel->SetMotorTorque(torque);
        }
        Step(5);
    }
    const Vector3f p = body->GetPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Checked apart from the position, since a wheel's spin could go bad without moving the body.
    for (WheelCollider* wheel : wheels)
        EXPECT_TRUE(std::isfinite(wheel->GetRpm()));
}

} // namespace
