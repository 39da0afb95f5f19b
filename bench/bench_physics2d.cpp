// One 2D fixed step of 1,000 boxes and circles piling in a container: the
// engine's FixedUpdate (step, sensor pass, write-back into the transforms,
// contact report) against the same world (shapes, mass data, creation order)
// stepped with plain Box2D calls and the poses read into an array. The
// baseline is the only code outside the adapter that includes Box2D. After
// each run both worlds are brought to the same step count and every body's
// pose is compared: a run whose worlds part ways is reported as an error.
#include "bench/support/BenchScene.h"
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/CircleCollider2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
const int kBodies = 1000;
const int kColumns = 25;
const int kWarmSteps = 60;
const float kDt = 0.02f;
const Vector2f kContainer[] = {Vector2f(-15, 60), Vector2f(-15, 0), Vector2f(15, 0), Vector2f(15, 60)};

Vector2f Slot(int i) { return Vector2f(-12.0f + (i % kColumns) * 1.0f, 1.0f + (i / kColumns) * 1.1f); }
bool IsBox(int i) { return (i & 1) == 0; }

struct EngineScene
{
    std::vector<Rigidbody2D*> bodies;
    Physics2DManager* manager = nullptr;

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
        time->SetFixedDeltaTime(kDt);
        Physics2DSettings* settings = InstallGlobalManager<Physics2DSettings>(kClassPhysics2DSettings,
                                                                            kPhysics2DSettingsSlot);
        settings->AwakeAfterLoad(0);
        manager = GetPhysics2DManager();

        Qorta::GameObject* ground = NewObject(Vector2f());
        EdgeCollider2D* edge = static_cast<EdgeCollider2D*>(AddComponentByClassID(*ground, kClassEdgeCollider2D, nullptr, nullptr));
        edge->SetPoints(kContainer, 4);
        for (int i = 0; i < kBodies; ++i)
        {
            Qorta::GameObject* object = NewObject(Slot(i));
            bodies.push_back(static_cast<Rigidbody2D*>(AddComponentByClassID(*object, kClassRigidbody2D, nullptr, nullptr)));
            if (IsBox(i))
            {
                auto* box = static_cast<BoxCollider2D*>(AddComponentByClassID(*object, kClassBoxCollider2D, nullptr, nullptr));
                box->SetSize(Vector2f(0.8f, 0.8f));
            }
            else
            {
                auto* circle = static_cast<CircleCollider2D*>(AddComponentByClassID(*object, kClassCircleCollider2D, nullptr, nullptr));
                circle->SetRadius(0.4f);
            }
        }
    }

    static Qorta::GameObject* NewObject(const Vector2f& at)
    {
        Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        object->ResetToDefaults();
        AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
        object->Activate();
        object->FindTransformComponent()->SetWorldPosition(Vector3f(at.x, at.y, 0.0f));
        return object;
    }
};

EngineScene& Engine()
{
    static EngineScene scene;
    return scene;
}

// The same bodies in a world of their own: the ground body first, the
// container's two-sided edges on it, then each body with its fixture and the
// mass data the engine gave its twin.
struct RawScene
{
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<b2Body*> bodies;
    std::vector<float> poses; // x, y, angle per body

    explicit RawScene(const EngineScene& engine)
    {
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        for (int i = 0; i + 1 < 4; ++i)
        {
            b2EdgeShape edge;
            edge.SetTwoSided(b2Vec2(kContainer[i].x, kContainer[i].y), b2Vec2(kContainer[i + 1].x, kContainer[i + 1].y));
            edge.m_radius = 0.01f;
            b2FixtureDef def;
            def.shape = &edge;
            def.friction = 0.4f;
            def.density = 1.0f;
            ground->CreateFixture(&def);
        }
        for (int i = 0; i < kBodies; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = b2Vec2(Slot(i).x, Slot(i).y);
            def.angularDamping = 0.05f;
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape box;
            b2CircleShape circle;
            b2FixtureDef fixture;
            if (IsBox(i))
            {
                box.SetAsBox(0.4f, 0.4f);
                box.m_radius = 0.01f;
                fixture.shape = &box;
            }
            else
            {
                circle.m_radius = 0.4f;
                fixture.shape = &circle;
            }
            fixture.friction = 0.4f;
            fixture.density = 1.0f;
            body->CreateFixture(&fixture);
            b2Body* twin = engine.bodies[i]->GetBody();
            b2MassData mass;
            twin->GetMassData(&mass);
            body->SetMassData(&mass);
            bodies.push_back(body);
        }
        poses.resize(3 * kBodies);
    }

    void Step()
    {
        world.Step(kDt, 8, 3);
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const b2Vec2& p = bodies[i]->GetPosition();
            poses[3 * i] = p.x;
            poses[3 * i + 1] = p.y;
            poses[3 * i + 2] = bodies[i]->GetAngle();
        }
    }
};

RawScene& Raw()
{
    static RawScene scene(Engine());
    return scene;
}

// Steps each world has taken, so the poses are compared at the same step.
long gEngineSteps = 0;
long gRawSteps = 0;

void StepEngine()
{
    Engine().manager->FixedUpdate();
    ++gEngineSteps;
}

void StepRaw()
{
    Raw().Step();
    ++gRawSteps;
}

void Warm()
{
    static bool warmed = false;
    if (warmed)
        return;
    warmed = true;
    for (int i = 0; i < kWarmSteps; ++i)
    {
        StepEngine();
        StepRaw();
    }
}

// Brings the world behind up to the other's step and compares the poses:
// both worlds must agree body by body (position and angle).
void CheckPosesAgree(benchmark::State& state)
{
    while (gEngineSteps < gRawSteps)
        StepEngine();
    while (gRawSteps < gEngineSteps)
        StepRaw();
    const float kTolerance = 1e-4f;
    double worst = 0.0;
    for (int i = 0; i < kBodies; ++i)
    {
        const Rigidbody2D& engine = *Engine().bodies[(size_t)i];
        const b2Body& raw = *Raw().bodies[(size_t)i];
        const Vector2f position = engine.GetPosition();
        const float angle = engine.GetRotation() * (b2_pi / 180.0f);
        worst = std::max(worst, (double)std::fabs(position.x - raw.GetPosition().x));
        worst = std::max(worst, (double)std::fabs(position.y - raw.GetPosition().y));
        worst = std::max(worst, (double)std::fabs(angle - raw.GetAngle()));
    }
    state.counters["pose_difference"] = worst;
    if (!(worst <= kTolerance))
        state.SkipWithError("the engine's world and the raw Box2D world no longer agree");
}

void BM_EngineFixedUpdate(benchmark::State& state)
{
    Raw();
    Warm();
    for (auto _ : state)
        StepEngine();
    CheckPosesAgree(state);
    state.counters["awake"] = (double)std::count_if(Engine().bodies.begin(), Engine().bodies.end(),
                                                    [](Rigidbody2D* r) { return r->IsAwake(); });
    state.counters["contacts"] = GetPhysics2DWorld()->GetContactCount();
    state.counters["top"] = Engine().bodies.back()->GetPosition().y;
}

void BM_RawBox2DStep(benchmark::State& state)
{
    Raw();
    Warm();
    for (auto _ : state)
    {
        StepRaw();
        benchmark::DoNotOptimize(Raw().poses.data());
    }
    CheckPosesAgree(state);
    state.counters["awake"] = (double)std::count_if(Raw().bodies.begin(), Raw().bodies.end(),
                                                    [](b2Body* b) { return b->IsAwake(); });
    state.counters["contacts"] = Raw().world.GetContactCount();
    state.counters["top"] = Raw().bodies.back()->GetPosition().y;
}
// Both worlds stepped in turn, each step timed on its own, so that a busy
// machine slows both alike; the counter is the engine's total over the raw one.
void BM_EngineOverRawInterleaved(benchmark::State& state)
{
    Raw();
    Warm();
    double engineSeconds = 0.0, rawSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        StepEngine();
        const auto t1 = std::chrono::steady_clock::now();
        StepRaw();
        const auto t2 = std::chrono::steady_clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(Raw().poses.data());
    }
    state.counters["ratio"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
    CheckPosesAgree(state);
}
} // namespace

// The same number of steps for both, so both piles pass the same states.
BENCHMARK(BM_EngineFixedUpdate)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DStep)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineOverRawInterleaved)->Iterations(300)->Unit(benchmark::kMicrosecond);
