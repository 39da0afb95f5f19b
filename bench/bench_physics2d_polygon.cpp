// A kinematic body carrying a 20-corner concave PolygonCollider2D, moved every
// fixed step, which rebuilds the collider (tessellation into convex pieces,
// validation, fixtures), against the raw baseline: GLU's triangulation of the
// same outline through the tessellator and one hand-made Box2D polygon
// fixture per triangle on a plain body, the old fixtures destroyed first.
// The baseline and the adapter are the only code here that include Box2D.
#include "bench/support/BenchScene.h"
#include "platform/tess/Tessellator.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
// Measures the cost of rebuilding a moving concave collider, on the engine's path and on a bare
// Box2D path. Each side keeps one scene in a function-local static, and its Step does one whole
// cycle: shift the body along x, replace the fixtures, advance physics by kDt. The engine side
// only moves the transform and calls FixedUpdate, while the raw side rebuilds by hand. The
// benchmarks share these scenes, so x and the body's place carry over from one benchmark to the
// next.
const float kDt = 0.02f;

// A star of 20 corners: ten outer points of radius 2, ten inner of radius 1.
std::vector<Vector2f> StarOutline()
{
    std::vector<Vector2f> points;
    for (int i = 0; i < 20; ++i)
    {
        // Corners lie 18 degrees apart and run counterclockwise: i = 0 gives (2, 0), i = 1 gives
        // about (0.95, 0.31). The odd, inner corners are the ones that make the outline concave.
        const float angle = i * 6.2831855f / 20.0f;
        const float radius = (i & 1) ? 1.0f : 2.0f;
        points.push_back(Vector2f(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return points;
}

struct EngineScene
{
    Transform* transform = nullptr;
    PolygonCollider2D* collider = nullptr;
    Physics2DManager* manager = nullptr;
    float x = 0.0f;

    EngineScene()
    {
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_TimeManager();
        RegisterPhysics2DModuleClasses(nullptr);
        CreateMessageHandlerTable();
        RegisterAllClasses();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        TimeManager* time = InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        // The same kDt goes to world.Step in RawScene, so change it for both sides together.
        time->SetFixedDeltaTime(kDt);
        Physics2DSettings* settings = InstallGlobalManager<Physics2DSettings>(kClassPhysics2DSettings,
                                                                            kPhysics2DSettingsSlot);
        settings->AwakeAfterLoad(0);
        manager = GetPhysics2DManager();

        Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        object->ResetToDefaults();
        AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
        object->Activate();
        transform = object->FindTransformComponent();
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponentByClassID(*object, kClassRigidbody2D, nullptr, nullptr));
        body->SetIsKinematic(true);
        collider = static_cast<PolygonCollider2D*>(AddComponentByClassID(*object, kClassPolygonCollider2D, nullptr, nullptr));
        const std::vector<Vector2f> star = StarOutline();
        // The path is written straight into the collider's polygon, so OnPolygonChanged has to
        // follow the edit.
        collider->GetPolygonForEdit().SetOnePath(star.data(), (int)star.size());
        collider->OnPolygonChanged();
    }

    void Step()
    {
        // x takes a new value on each step, even when it wraps to 0 after about 10,000 steps, so
        // no step goes by without a move. The wrap also keeps x small enough for adding 0.01 to
        // register in a float. RawScene::Step uses the same rule.
        x = x > 100.0f ? 0.0f : x + 0.01f;
        // The move rebuilds the collider (its transform changed).
        transform->SetWorldPosition(Vector3f(x, 0.0f, 0.0f));
        manager->FixedUpdate();
    }
};

EngineScene& Engine()
{
    static EngineScene scene;
    return scene;
}

struct RawScene
{
    b2World world{b2Vec2(0.0f, -9.81f)};
    b2Body* body = nullptr;
    std::vector<b2Fixture*> fixtures;
    // Filled before the constructor body runs, which matters because the constructor already calls
    // Rebuild.
    std::vector<Vector2f> star = StarOutline();
    float x = 0.0f;

    RawScene()
    {
        b2BodyDef def;
        // A kinematic body ignores gravity and has no velocity here, so world.Step leaves it where
        // SetTransform put it.
        def.type = b2_kinematicBody;
        body = world.CreateBody(&def);
        Rebuild();
    }

    // Must run outside world.Step, since Box2D does not allow fixtures to be created or destroyed
    // while the world is stepping. On the first call the list is empty and nothing is destroyed.
    void Rebuild()
    {
        for (b2Fixture* fixture : fixtures)
            body->DestroyFixture(fixture);
        // DestroyFixture has freed what these pointers refer to, so they must go before new ones
        // are added.
        fixtures.clear();
        Tessellator* tess = NewTessellator();
        TessAddContour(tess, star.data(), (int)sizeof(Vector2f), (int)star.size());
        // If tessellation fails, the body stays without fixtures and the pieces counter reads 0.
        if (TessTessellate(tess))
        {
            const float* v = TessGetVertices(tess);
            const int* e = TessGetElements(tess);
            for (int t = 0; t < TessGetElementCount(tess); ++t)
            {
                b2Vec2 corners[3];
                // Elements hold three vertex indices per triangle, and vertices hold two floats
                // each. For t = 2, k = 1 the index is e[7]; if that is 5, the corner is (v[10],
                // v[11]).
                for (int k = 0; k < 3; ++k)
                    corners[k].Set(v[e[t * 3 + k] * 2], v[e[t * 3 + k] * 2 + 1]);
                b2PolygonShape shape;
                shape.Set(corners, 3);
                b2FixtureDef fixture;
                // CreateFixture clones the shape, so a local one that dies with each pass of the
                // loop is enough.
                fixture.shape = &shape;
                fixtures.push_back(body->CreateFixture(&fixture));
            }
        }
        // Placed after the branch so that the tessellator is released on failure too; v and e are
        // no longer used by then.
        DeleteTessellator(tess);
    }

    void Step()
    {
        x = x > 100.0f ? 0.0f : x + 0.01f;
        // Moving first means the new fixtures enter the broad phase at the body's new position.
        body->SetTransform(b2Vec2(x, 0.0f), 0.0f);
        Rebuild();
        world.Step(kDt, 8, 3);
    }
};

RawScene& Raw()
{
    static RawScene scene;
    return scene;
}

void BM_EnginePolygonRebuild(benchmark::State& state)
{
    for (auto _ : state)
        Engine().Step();
    // Counts the collider's shapes, to be read beside the triangle count that the raw benchmark
    // reports under the same name.
    state.counters["pieces"] = Engine().collider->GetShapeCount();
}

void BM_RawTriangulatedFixtures(benchmark::State& state)
{
    for (auto _ : state)
        Raw().Step();
    state.counters["pieces"] = (double)Raw().fixtures.size();
}

// Both in turn, each step timed on its own; the counter is the engine's total
// over the raw one.
void BM_EngineOverRawInterleaved(benchmark::State& state)
{
    double engineSeconds = 0.0, rawSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        Engine().Step();
        const auto t1 = std::chrono::steady_clock::now();
        Raw().Step();
        const auto t2 = std::chrono::steady_clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Totals of 3 ms and 2 ms give 1.5; a raw total of zero gives 0 instead of a division by zero.
    state.counters["ratio"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
}
} // namespace

BENCHMARK(BM_EnginePolygonRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawTriangulatedFixtures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineOverRawInterleaved)->Unit(benchmark::kMicrosecond);
