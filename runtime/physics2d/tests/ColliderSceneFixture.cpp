// The 2D collider scene fixture.
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/physics2d/PhysicsMaterial2D.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/scene/managers/GlobalManagerTable.h"

#include <algorithm>

void ColliderSceneTest::AddStandIns(std::vector<StandInClass>& standIns)
{
    standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                  [](const StandInClass& c) {
                                      return c.classID == kClassRigidbody2D || c.classID == kClassCollider2D;
                                  }),
                   standIns.end());
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    // The collider base is registered ahead of the shapes that derive from it.
    RegisterClass_Collider2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_PhysicsMaterial2D();
    RegisterClass_Joint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_WheelJoint2D();
}

void ColliderSceneTest::SetUp()
{
    SceneTest::SetUp();
    // The class set-ups ran before the fixture made its message table.
    Collider2D::InitializeClass();
    Joint2D::InitializeClass();
    // Built after both class set-ups, so that the table takes in the message handlers they add.
    BuildMessageHandlerTable();
    m_Settings = static_cast<Physics2DSettings*>(Object::CreateByClassID(kClassPhysics2DSettings, 0, kMemBaseObject, 0));
    // The settings get their defaults before they go into the global slot, where other code can
    // find them.
    m_Settings->ResetToDefaults();
    SetGlobalManagerSlot(kPhysics2DSettingsSlot, m_Settings);
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
    // world.
    ASSERT_NE(GetPhysics2DWorld(), nullptr);
}

Qorta::GameObject* ColliderSceneTest::NewPlaced(const char* name, const Vector3f& position, float degrees)
{
    Qorta::GameObject* gameObject = NewObject(name);
    Transform* transform = TransformOf(gameObject);
    // These are local values. They are also the world pose as long as the object has no parent.
    transform->SetLocalPosition(position);
    transform->SetLocalEulerAngles(Vector3f(0.0f, 0.0f, degrees));
    return gameObject;
}

BoxCollider2D* ColliderSceneTest::AddBox(Qorta::GameObject* gameObject, const Vector2f& size, const Vector2f& center)
{
    // The collider is added with its default shape and then changed through its setters, so every
    // test that uses this helper also goes through the rebuild on change.
    BoxCollider2D* box = Add<BoxCollider2D>(gameObject, kClassBoxCollider2D);
    box->SetSize(size);
    box->SetCenter(center);
    return box;
}

CircleCollider2D* ColliderSceneTest::AddCircle(Qorta::GameObject* gameObject, float radius)
{
    CircleCollider2D* circle = Add<CircleCollider2D>(gameObject, kClassCircleCollider2D);
    circle->SetRadius(radius);
    return circle;
}

EdgeCollider2D* ColliderSceneTest::AddEdge(Qorta::GameObject* gameObject, std::initializer_list<Vector2f> points)
{
    EdgeCollider2D* edge = Add<EdgeCollider2D>(gameObject, kClassEdgeCollider2D);
    // SetPoints wants a pointer and a count, hence the vector. Pass at least two points: a single
    // one is refused, and the edge would keep its default points.
    std::vector<Vector2f> list(points);
    edge->SetPoints(list.data(), (int)list.size());
    return edge;
}

Rigidbody2D* ColliderSceneTest::AddBody(Qorta::GameObject* gameObject, bool kinematic)
{
    // The body is added first and made kinematic afterwards; without the flag its default stays.
    Rigidbody2D* rigidbody = Add<Rigidbody2D>(gameObject, kClassRigidbody2D);
    if (kinematic)
        rigidbody->SetIsKinematic(true);
    return rigidbody;
}

void ColliderSceneTest::Step(int count)
{
    // Runs that many whole steps in a row; a count of zero leaves the world as it is.
    for (int i = 0; i < count; ++i)
        GetPhysics2DManager()->FixedUpdate();
}
