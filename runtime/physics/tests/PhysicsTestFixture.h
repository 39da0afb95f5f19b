// 3D physics test support: a fresh registry with the scene classes, the
// physics classes (whose class set-up brings up the kit) and a PhysicsManager
// in its global slot; helpers place game objects with colliders.
#pragma once

#include "runtime/core/tests/LogCapture.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class Rigidbody;

enum : ClassID
{
    kClassTestJoint = 57,            // stands in for the joint base in the break tests
    kClassContactRecorder3D = 228,
};

// Stands in for a joint component: the break report needs only a component.
class TestJoint : public Qorta::Component
{
public:
    TestJoint(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassTestJoint; }
};

// Records the physics messages its game object receives: "<object>
// <message> <other>", the other being the trigger argument's game object or,
// for a collision, the other side's collider's game object; a velocity
// change records the velocity's y, a joint break the impulse.
class ContactRecorder3D : public Qorta::Component
{
public:
    ContactRecorder3D(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassContactRecorder3D; }
    // As a script with the collision methods (bits 1 and 2) and, with 0x20,
    // "OnDidVelocityChange" would ask.
    uint32_t MessageInterestMask() override { return InterestMask(); }
    static uint32_t& InterestMask();
    static std::vector<std::string>& Log();
    static std::function<void(const std::string&)>& AfterRecord();
};

class PhysicsTest : public ObjectModelTest
{
public:
    // The scene and physics classes registered and set up (the kit with them).
    static void SetUpClassesForTest();

protected:
    void SetUp() override;
    void TearDown() override;
    // Fixtures that need more classes (meshes) register them here.
    virtual void RegisterMoreClasses() {}

    // An active game object with a transform at the position.
    Qorta::GameObject* NewObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider* AddBox(Qorta::GameObject* gameObject, const Vector3f& size = Vector3f(1.0f, 1.0f, 1.0f));
    SphereCollider* AddSphere(Qorta::GameObject* gameObject, float radius = 0.5f);
    CapsuleCollider* AddCapsule(Qorta::GameObject* gameObject);
    PhysicMaterial* NewMaterial(const char* name);
    Rigidbody* AddBody(Qorta::GameObject* gameObject, float mass = 1.0f);
    ContactRecorder3D* AddRecorder(Qorta::GameObject* gameObject);
    // Steps the main scene n times by the fixed step (0.02 s, no time manager).
    void Step(int n = 1);
    static Transform* TransformOf(Qorta::GameObject* gameObject) { return gameObject->FindTransformComponent(); }

    PhysicsManager* m_Manager = nullptr;
};

// The stored bytes of an object and reading them back.
std::string StoredBytes(Object& object);
void LoadBytes(Object& object, const std::string& bytes);

template<class T>
T StoredAt(const std::string& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

#define EXPECT_VEC3_NEAR(actual, ex, ey, ez, tolerance)                \
    do                                                                  \
    {                                                                   \
        const Vector3f actualValue = (actual);                          \
        EXPECT_NEAR(actualValue.x, (ex), (tolerance)) << #actual ".x";  \
        EXPECT_NEAR(actualValue.y, (ey), (tolerance)) << #actual ".y";  \
        EXPECT_NEAR(actualValue.z, (ez), (tolerance)) << #actual ".z";  \
    } while (0)
