// 2D physics test support: a fresh registry with the scene classes, the time
// manager, the 2D settings (whose class set-up makes the world) and the 2D
// components; helpers build game objects with rigidbodies and step the world.
#pragma once

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/time/TimeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

enum : ClassID
{
    kClassContactRecorder2D = 226,
};

// Records the 2D messages its game object receives: "<object> <message>
// <other object>", where the other object is the argument's collider's (a
// trigger's) or the collision's other side, with the contact normal.
class ContactRecorder2D : public Qorta::Component
{
public:
    ContactRecorder2D(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassContactRecorder2D; }
    static std::vector<std::string>& Log();
    // Normals and relative velocities of the collisions seen, in order.
    static std::vector<Vector2f>& Normals();
    static std::vector<Vector2f>& RelativeVelocities();
    // Runs after each recorded line (a callback's side effects).
    static std::function<void(const std::string&)>& AfterRecord();
};

class BoxCollider2D;
class EdgeCollider2D;

class Physics2DTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform at (x, y), active.
    Qorta::GameObject* NewObject(const char* name, float x = 0.0f, float y = 0.0f);
    Transform* NewChild(Transform* parent, const char* name);
    Rigidbody2D* AddRigidbody(Qorta::GameObject* gameObject);
    // A box of the size (the default size leaves a new box as it is).
    BoxCollider2D* AddBox(Qorta::GameObject* gameObject, Vector2f size = Vector2f(1.0f, 1.0f));
    // An edge chain through the points.
    EdgeCollider2D* AddGround(Qorta::GameObject* gameObject, const std::vector<Vector2f>& points);
    template<class T>
    T* AddComponent(Qorta::GameObject* gameObject, ClassID classID);
    static Transform* TransformOf(Qorta::GameObject* gameObject) { return gameObject->FindTransformComponent(); }

    // One fixed step of the manager at the time manager's fixed step.
    void Step(int count = 1);

    static double& Clock();

    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
    Physics2DManager* m_Manager = nullptr;
    b2World* m_World = nullptr;
};

Object* AddComponentOfClass(Qorta::GameObject* gameObject, ClassID classID);

template<class T>
T* Physics2DTest::AddComponent(Qorta::GameObject* gameObject, ClassID classID)
{
    return static_cast<T*>(AddComponentOfClass(gameObject, classID));
}
