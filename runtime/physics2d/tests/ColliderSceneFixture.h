// Scene tests of the 2D colliders: the scene classes with the real 2D
// physics classes in place of their stand-ins, a Physics2DSettings in its
// global slot, and the one world that the settings' class set-up makes.
#pragma once

#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/CircleCollider2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <initializer_list>
#include <string>

// The floats' bytes in memory order, as a stored body holds them.
inline std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

class ColliderSceneTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override;
    void SetUp() override;

    // A game object at the position (z included) and z angle in degrees.
    Qorta::GameObject* NewPlaced(const char* name, const Vector3f& position, float degrees = 0.0f);
    BoxCollider2D* AddBox(Qorta::GameObject* gameObject, const Vector2f& size, const Vector2f& center = Vector2f());
    CircleCollider2D* AddCircle(Qorta::GameObject* gameObject, float radius);
    EdgeCollider2D* AddEdge(Qorta::GameObject* gameObject, std::initializer_list<Vector2f> points);
    Rigidbody2D* AddBody(Qorta::GameObject* gameObject, bool kinematic = false);
    // One fixed step of the world.
    void Step(int count = 1);

    Physics2DSettings* m_Settings = nullptr;
};

// Close enough for float geometry through the library.
#define EXPECT_VEC2_NEAR(actual, ex, ey, tolerance)                  \
    do                                                                \
    {                                                                 \
        const Vector2f actualValue = (actual);                        \
        EXPECT_NEAR(actualValue.x, (ex), (tolerance)) << #actual ".x"; \
        EXPECT_NEAR(actualValue.y, (ey), (tolerance)) << #actual ".y"; \
    } while (0)
