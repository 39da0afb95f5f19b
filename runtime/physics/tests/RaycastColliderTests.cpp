// Raycast colliders: the segment's kit capsule under scale, the trigger
// radius at creation only, and a body's mass left alone.
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/RaycastCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"

namespace
{
// Checks which kit capsule a raycast collider makes of its segment, and that the collider leaves
// the body above it unchanged. One test turns and stretches the transform, then reads the size and
// world pose back from the kit; the other hangs the collider on a child of a body and compares
// mass, centre and inertia with values taken before.
class RaycastColliderTest : public PhysicsTest
{
protected:
    RaycastCollider* AddRay(Qorta::GameObject* gameObject)
    {
        return static_cast<RaycastCollider*>(
            AddComponentByClassID(*gameObject, kClassRaycastCollider, nullptr, nullptr));
    }
};

TEST_F(RaycastColliderTest, ASegmentOfLengthTwoUnderYScaleThreeRunsSixDown)
{
    Qorta::GameObject* object = NewObject("ray", Vector3f(1, 10, 2));
    // Turned a quarter about Z: the transform's −Y points along +X.
    TransformOf(object)->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    TransformOf(object)->SetLocalScale(Vector3f(1, 3, 1));
    RaycastCollider* ray = AddRay(object);
    ray->SetLength(2.0f);
    qphys::Shape* shape = ray->GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getType(), qphys::ShapeType::Capsule);
    EXPECT_FLOAT_EQ(shape->getHeight(), 6.0f);
    EXPECT_FLOAT_EQ(shape->getRadius(), 1e-5f);
    EXPECT_EQ(shape->getCapsuleFlags(), (uint32_t)qphys::kCapsuleSweptShape);
    // The middle of the segment 3 along the world direction of −Y (+X).
    const qphys::Pose pose = shape->getGlobalPose();
    // Half the scaled length from the object's place: 1 + 6 / 2 = 4 in x, with y and z unchanged.
    EXPECT_NEAR(pose.p.x, 4.0f, 1e-4f);
    EXPECT_NEAR(pose.p.y, 10.0f, 1e-4f);
    EXPECT_NEAR(pose.p.z, 2.0f, 1e-4f);
    // Its own +Y runs down the transform's −Y.
    const qphys::Quat& q = pose.q;
    // This is where q takes (0, 1, 0). A quarter turn back about Z, (0, 0, -0.7071, 0.7071), gives
    // x = 2 * 0.5 = 1 and y = 1 - 2 * 0.5 = 0. Comparing the axis leaves the capsule's spin about
    // itself open.
    const Vector3f axis(2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x));
    EXPECT_NEAR(axis.x, 1.0f, 1e-4f);
    EXPECT_NEAR(axis.y, 0.0f, 1e-4f);
}

TEST_F(RaycastColliderTest, TheTriggerRadiusComesAtCreationAndTheBodysMassStays)
{
    Qorta::GameObject* object = NewObject("car");
    AddBox(object, Vector3f(2, 1, 2));
    Rigidbody* body = AddBody(object, 10.0f);
    // Taken while the box is the only collider, as the baseline for the checks below.
    const Vector3f centre = body->GetCenterOfMass();
    const Vector3f inertia = body->GetInertiaTensor();
    // Placed off to the side, so a collider that counted as mass would pull the centre along X.
    Qorta::GameObject* child = NewObject("probe", Vector3f(3, 0, 0));
    TransformOf(child)->SetParent(TransformOf(object), 0);
    RaycastCollider* ray = AddRay(child);
    ASSERT_NE(ray->GetShape(), nullptr);
    EXPECT_EQ(body->GetMass(), 10.0f);
    EXPECT_VEC3_NEAR(body->GetCenterOfMass(), centre.x, centre.y, centre.z, 1e-6f);
    EXPECT_VEC3_NEAR(body->GetInertiaTensor(), inertia.x, inertia.y, inertia.z, 1e-4f);

    ray->SetIsTrigger(true);
    ASSERT_NE(ray->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(ray->GetShape()->getRadius(), 1e-5f) << "the live shape keeps its radius";
    // Makes the shape again with the trigger flag already set; only now does the radius go from
    // 1e-5 to 0.05.
    ray->CreateShape(nullptr);
    EXPECT_FLOAT_EQ(ray->GetShape()->getRadius(), 0.05f);
    EXPECT_EQ(body->GetMass(), 10.0f);
}
} // namespace
