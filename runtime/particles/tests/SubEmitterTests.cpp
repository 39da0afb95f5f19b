// Sub-emitters: the module's lists, death and birth spawning through the
// frame's queue, the spawn frame, the catch-up of a queued spawn, the
// queue's cap and the references that count as absent.
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

class SubEmitterTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassParticleSystem; }),
                       standIns.end());
        RegisterClass_ParticleSystem();
    }
    void TearDown() override
    {
        ParticleSystem::WaitForUpdateJobs();
        SceneTest::TearDown();
    }
    // A system that starts still particles at its emitter: none on its own
    // but a burst of burst at time 0, living lifetime seconds.
    ParticleSystem* NewSystem(const char* name, int burst, float lifetime)
    {
        ParticleSystem* system = Add<ParticleSystem>(NewObject(name), kClassParticleSystem);
        ParticleSimulation& sim = system->GetSimulation();
        sim.emission.rate.SetScalar(0.0f);
        sim.emission.m_BurstCount = burst > 0 ? 1 : 0;
        sim.emission.time[0] = 0.0f;
        sim.emission.count[0] = uint16_t(burst);
        sim.initial.startLifetime.SetScalar(lifetime);
        sim.initial.startSpeed.SetScalar(0.0f);
        sim.initial.maxNumParticles = 5000;
        sim.shape.SetEnabled(false);
        // Silent until played: playing on awake started it already.
        system->Stop();
        system->Clear();
        return system;
    }
    static void Link(ParticleSystem& parent, int slot, ParticleSystem* sub)
    {
        parent.GetSimulation().sub.SetEnabled(true);
        parent.GetSimulation().sub.emitters[slot] = PPtr<ParticleSystem>(sub);
    }
    static void Frame(float dt)
    {
        ParticleSystem::UpdateAllWithDeltaTime(dt);
        ParticleSystem::WaitForUpdateJobs();
    }
};

TEST_F(SubEmitterTest, ListsOfTheModuleSkipAbsentReferences)
{
    ParticleSystem* parent = NewSystem("parent", 0, 1.0f);
    ParticleSystem* b = NewSystem("b", 0, 1.0f);
    ParticleSystem* c = NewSystem("c", 0, 1.0f);
    SubModule& sub = parent->GetSimulation().sub;
    sub.emitters[1] = PPtr<ParticleSystem>(b); // only the second birth slot
    sub.emitters[4] = PPtr<ParticleSystem>(c);
    ParticleSystem* out[2] = { nullptr, nullptr };
    EXPECT_EQ(sub.GetBirthSubEmitters(out), 1);
    EXPECT_EQ(out[0], b);
    EXPECT_EQ(sub.CountSubEmitters(SubModule::kBirth), 1);
    EXPECT_EQ(sub.CountSubEmitters(SubModule::kCollision), 0);
    EXPECT_EQ(sub.CountSubEmitters(3), 0);
    EXPECT_EQ(sub.CountSubEmitters(-1), 0);
    ParticleSystem* all[SubModule::kSlots];
    EXPECT_EQ(sub.GetAllSubEmitters(all), 2);
    EXPECT_EQ(all[0], b);
    EXPECT_EQ(all[1], c);
    EXPECT_EQ(all[2], nullptr);

    // A destroyed system is no longer listed.
    DestroyGameObjectHierarchy(b->GetGameObject());
    EXPECT_EQ(sub.CountSubEmitters(SubModule::kBirth), 0);
    EXPECT_EQ(sub.CountSubEmitters(SubModule::kDeath), 1);
}

// A dying particle's death sub-emitter starts its burst at time 0 where the
// particle ended, in world space; the silent sub-emitter starts playing
// without emitting on its own.
TEST_F(SubEmitterTest, DeathBurstStartsAtTheFinalPositionAndTheSubEmitterPlays)
{
    ParticleSystem* parent = NewSystem("parent", 1, 0.09f);
    parent->GetSimulation().initial.startSpeed.SetScalar(2.0f); // along the emitter's z
    TransformOf(&parent->GetGameObject())->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ParticleSystem* spark = NewSystem("spark", 3, 5.0f);
    Link(*parent, 4, spark);
    parent->Play();
    EXPECT_FALSE(spark->IsInActiveList());
    Vector3f last(0.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 20; ++frame)
    {
        if (parent->GetParticleCount() == 1)
            last = parent->GetMainBuffer().position[0];
        Frame(0.02f); // one step a frame
        if (spark->GetParticleCount() > 0)
            break;
    }
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    ASSERT_EQ(spark->GetParticleCount(), 3u);
    EXPECT_GT(last.z, 0.1f); // it had moved
    for (size_t i = 0; i < 3; ++i)
    {
        const Vector3f p = spark->GetMainBuffer().position[i];
        EXPECT_NEAR(p.x, 1.0f + last.x, 1e-5f);
        EXPECT_NEAR(p.y, 2.0f + last.y, 1e-5f);
        EXPECT_NEAR(p.z, 3.0f + last.z, 1e-5f);
    }
    const ParticleSystemRunState& state = spark->GetSimulation().state;
    EXPECT_TRUE(state.playing);
    EXPECT_TRUE(state.stopEmitting);
    EXPECT_TRUE(state.isSubEmitter);
    EXPECT_TRUE(spark->IsInActiveList());
    // Its own burst never fires: the three stay three.
    Frame(0.02f);
    EXPECT_EQ(spark->GetParticleCount(), 3u);
}

// Birth sub-emitters emit by their rate while each parent particle lives.
TEST_F(SubEmitterTest, BirthSubEmitterEmitsAlongTheParentsLife)
{
    ParticleSystem* parent = NewSystem("parent", 1, 10.0f);
    ParticleSystem* trail = NewSystem("trail", 0, 10.0f);
    trail->GetSimulation().emission.rate.SetScalar(50.0f);
    Link(*parent, 0, trail);
    parent->Play();
    for (int frame = 0; frame < 26; ++frame)
        Frame(0.02f);
    // 25 steps of 0.02 s after the parent's birth at 50 a second.
    EXPECT_NEAR(float(trail->GetParticleCount()), 25.0f, 1.0f);

    // A window of length 0 emits nothing.
    ParticleSystem* parent2 = NewSystem("parent2", 1, 10.0f);
    ParticleSystem* silent = NewSystem("silent", 0, 10.0f);
    silent->GetSimulation().emission.rate.SetScalar(50.0f);
    silent->GetSimulation().settings.looping = false;
    silent->GetSimulation().settings.lengthInSec = 0.0f;
    Link(*parent2, 0, silent);
    parent2->Play();
    for (int frame = 0; frame < 10; ++frame)
        Frame(0.02f);
    EXPECT_EQ(silent->GetParticleCount(), 0u);
}

// The spawn frame looks along the parent's motion; its up hint turns from z
// to y as the motion turns to z, so motion along z still has a frame.
TEST_F(SubEmitterTest, SpawnFrameAndCatchUpOfAQueuedRecord)
{
    ParticleSimulation sub;
    sub.settings.looping = false;
    sub.initial.startLifetime.SetScalar(10.0f);
    sub.initial.startSpeed.SetScalar(1.0f);
    sub.shape.SetEnabled(false);
    sub.emission.rate.SetScalar(0.0f);
    struct Case
    {
        Vector3f velocity, expectedDirection;
    };
    const Case cases[] = { { Vector3f(0, 0, 3), Vector3f(0, 0, 1) },
                           { Vector3f(2, 0, 0), Vector3f(1, 0, 0) },
                           { Vector3f(0, 0, 0), Vector3f(0, 0, 1) } }; // no motion: the identity
    for (const Case& c : cases)
    {
        sub.Clear();
        SubEmitterSpawnRecord record;
        record.position = Vector3f(4, 5, 6);
        record.velocity = c.velocity;
        record.total = 1;
        record.timeStep = 0.02f;
        EXPECT_TRUE(sub.SpawnFrom(record, false, 0.02f));
        ASSERT_EQ(sub.buffer.Count(), 1u);
        const Vector3f v = sub.buffer.velocity[0];
        EXPECT_NEAR(v.x, c.expectedDirection.x, 1e-6f);
        EXPECT_NEAR(v.y, c.expectedDirection.y, 1e-6f);
        EXPECT_NEAR(v.z, c.expectedDirection.z, 1e-6f);
        EXPECT_NEAR(sub.buffer.position[0].x, 4.0f, 1e-6f);
    }
    // Motion along z: the frame is the identity (up y), not a turn about z.
    const Matrix4x4f frame = SubEmitterSpawnFrame(Vector3f(1, 2, 3), Vector3f(0, 0, 5));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(frame.Get(r, k), r == k ? 1.0f : 0.0f, 1e-6f);
    EXPECT_EQ(frame.GetPosition().z, 3.0f);
    // Motion along x: forward x, up z.
    const Matrix4x4f sideways = SubEmitterSpawnFrame(Vector3f(0, 0, 0), Vector3f(2, 0, 0));
    EXPECT_NEAR(sideways.GetAxis(2).x, 1.0f, 1e-6f);
    EXPECT_NEAR(sideways.GetAxis(1).z, 1.0f, 1e-6f);

    // A record that waited 0.05 s catches up by two steps of 0.02 s.
    sub.Clear();
    SubEmitterSpawnRecord waited;
    waited.velocity = Vector3f(0, 0, 1);
    waited.total = 1;
    waited.timeStep = 0.02f;
    waited.age = 0.05f;
    sub.SpawnFrom(waited, false, 0.02f);
    ASSERT_EQ(sub.buffer.Count(), 1u);
    EXPECT_NEAR(sub.buffer.position[0].z, 0.04f, 1e-6f);
    EXPECT_NEAR(sub.buffer.lifetime[0], 10.0f - 0.04f, 1e-5f);
}

// 1,100 deaths in one frame queue at most 1024 spawns; a system never
// spawns into itself (with one warning), so a self reference cannot
// double its particles.
TEST_F(SubEmitterTest, QueueCapAndSelfReference)
{
    ParticleSystem* parent = NewSystem("parent", 0, 0.05f);
    ParticleSimulation& sim = parent->GetSimulation();
    sim.emission.m_BurstCount = 4;
    for (int i = 0; i < 4; ++i)
        sim.emission.time[i] = 0.0f, sim.emission.count[i] = 275;
    ParticleSystem* spark = NewSystem("spark", 1, 5.0f);
    Link(*parent, 4, spark);
    parent->Play();
    for (int frame = 0; frame < 8; ++frame)
        Frame(0.02f);
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    EXPECT_EQ(spark->GetParticleCount(), ParticleSimulation::kMaxSpawnQueue);

    ParticleSystem* loop = NewSystem("loop", 2, 0.05f);
    Link(*loop, 4, loop);
    std::string printed = Output([&] {
        loop->Play();
        for (int frame = 0; frame < 8; ++frame)
            Frame(0.02f);
    });
    EXPECT_EQ(loop->GetParticleCount(), 0u);
    ParticleSystem* listed[2];
    EXPECT_EQ(loop->ListSubEmitters(SubModule::kDeath, listed), 0);
    size_t warnings = 0;
    for (size_t at = printed.find("its own sub-emitter"); at != std::string::npos;
         at = printed.find("its own sub-emitter", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// A bounce feeds the collision sub-emitters where the particle left the
// plane, along its new motion; off the jobs straight into staging.
TEST(SubEmitterSimulationTests, CollisionSpawnsAtTheBouncedParticle)
{
    ParticleSimulation spark;
    spark.shape.SetEnabled(false);
    spark.initial.startSpeed.SetScalar(1.0f);
    spark.initial.startLifetime.SetScalar(5.0f);
    spark.settings.moveWithTransform = false;

    ParticleSimulation parent;
    parent.shape.SetEnabled(false);
    parent.collision.SetEnabled(true);
    parent.collision.bounce = 1.0f;
    parent.state.collisionPlanes = { CollisionPlane{ Vector3f(0, 1, 0), 0.0f } };
    parent.buffer.Resize(1);
    parent.buffer.position[0] = Vector3f(0, 0.05f, 0);
    parent.buffer.velocity[0] = Vector3f(0, -10, 0);
    parent.buffer.lifetime[0] = parent.buffer.startLifetime[0] = 10.0f;
    SubEmitterSnapshot snapshot;
    snapshot.emission.rate.SetScalar(0.0f);
    snapshot.emission.m_BurstCount = 1;
    snapshot.emission.count[0] = 2;
    snapshot.target.simulation = &spark;
    parent.subEmitters[SubModule::kCollision].push_back(snapshot);

    parent.UpdateParticles(0, 0.01f);
    ASSERT_EQ(parent.buffer.Count(), 1u);
    ASSERT_EQ(spark.staging.Count(), 2u);
    EXPECT_EQ(spark.buffer.Count(), 0u);
    for (size_t i = 0; i < 2; ++i)
    {
        const Vector3f p = spark.staging.position[i], bounced = parent.buffer.position[0];
        EXPECT_NEAR(p.y, bounced.y, 1e-6f);
        EXPECT_NEAR(spark.staging.velocity[i].y, 1.0f, 1e-6f); // along the bounce
    }
    // No plane crossed: nothing more.
    parent.UpdateParticles(0, 0.001f);
    EXPECT_EQ(spark.staging.Count(), 2u);
}

// Two systems that name each other (A's deaths start B, B's deaths start A)
// keep to their room: each frame's spawns are bounded by the queue and the
// systems' caps, in frames and in a direct simulation.
TEST_F(SubEmitterTest, SystemsNamingEachOtherStayWithinTheirRoom)
{
    ParticleSystem* a = NewSystem("a", 4, 0.03f);
    ParticleSystem* b = NewSystem("b", 4, 0.03f);
    a->GetSimulation().initial.maxNumParticles = 300;
    b->GetSimulation().initial.maxNumParticles = 300;
    Link(*a, 4, b);
    Link(*b, 4, a);
    a->Play();
    size_t most = 0;
    for (int frame = 0; frame < 40; ++frame)
    {
        Frame(0.02f);
        most = std::max({ most, a->GetParticleCount(), b->GetParticleCount() });
    }
    EXPECT_GT(b->GetParticleCount() + a->GetParticleCount(), 0u);
    EXPECT_LE(most, 300u);
    a->Simulate(0.5f, false);
    EXPECT_LE(a->GetParticleCount(), 300u);
    EXPECT_LE(b->GetParticleCount(), 300u);
}

// A sub-emitter destroyed after the frame queued spawns for it: the flush
// finds its slot empty and drops them.
TEST_F(SubEmitterTest, ASubEmitterDestroyedWhileSpawnsAreQueuedGetsNone)
{
    ParticleSystem* parent = NewSystem("parent", 5, 0.01f);
    ParticleSystem* spark = NewSystem("spark", 2, 5.0f);
    Link(*parent, 4, spark);
    parent->Play();
    Frame(0.02f); // the burst starts
    ParticleSystem::UpdateAllWithDeltaTime(0.02f); // they die on the jobs
    DestroyGameObjectHierarchy(spark->GetGameObject());
    ParticleSystem::WaitForUpdateJobs();
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    Frame(0.02f);
}

// Simulating a system with sub-emitters over a time so long that taking a
// step off leaves it unchanged ends (the spawn room's walk is bounded).
TEST_F(SubEmitterTest, SimulatingAnEndlessTimeWithSubEmittersEnds)
{
    ParticleSystem* parent = NewSystem("parent", 0, 1.0f);
    ParticleSystem* spark = NewSystem("spark", 1, 1.0f);
    Link(*parent, 4, spark);
    parent->Simulate(1e6f, false);
    EXPECT_EQ(parent->GetParticleCount(), 0u);
}

// A playing system that a system later in the frame's list names as its
// sub-emitter stops emitting before its own step of that frame: the frame
// takes every snapshot before it steps any system.
TEST_F(SubEmitterTest, ASubEmitterEarlierInTheFrameIsMarkedBeforeItSteps)
{
    ParticleSystem* spark = NewSystem("spark", 3, 5.0f);
    ParticleSystem* parent = NewSystem("parent", 0, 1.0f);
    spark->Play();
    parent->Play();
    Link(*parent, 4, spark);
    Frame(0.02f);
    EXPECT_EQ(spark->GetParticleCount(), 0u);
    EXPECT_TRUE(spark->GetSimulation().state.isSubEmitter);
}

namespace
{
// Stands in for the persistent manager: the instance IDs it is asked for load
// as whatever the test makes of them.
class LoadingStandIn : public ObjectPersistence
{
public:
    explicit LoadingStandIn(std::function<Object*(int)> load) : m_Load(std::move(load)) {}
    Object* LoadObjectImmediately(int instanceID) override { return m_Load(instanceID); }
    Object* LoadObjectById(int) override { return nullptr; }
    bool IsLoadableInstanceID(int) override { return true; }
    void DetachObjectFromFile(int, int) override {}
    void InstanceIDToFileReference(int, FileReference& reference) override { reference = FileReference{0, 0}; }
    void FileReferenceToInstanceID(const FileReference&, int& instanceID) override { instanceID = 0; }

private:
    std::function<Object*(int)> m_Load;
};
} // namespace

// A sub-emitter loaded from its file while the frame prepares its parent joins
// the list after the raycast budget was shared out: it raycasts by its own
// settings (all its particles at quality 0, in the group the frame waits for;
// nothing at a cached quality, whose share it missed), not by a stale flag.
TEST_F(SubEmitterTest, ASystemLoadedWhileTheFrameIsPreparedRaycastsByItsOwnSettings)
{
    struct Case { int quality; bool raycasts; };
    const Case cases[] = { {0, true}, {1, false}, {2, false} };
    ParticleSystem* loaded = nullptr;
    int quality = 0;
    LoadingStandIn persistence([&](int) -> Object* {
        if (loaded == nullptr)
        {
            loaded = NewSystem("loaded", 0, 1.0f);
            CollisionModule& collision = loaded->GetSimulation().collision;
            collision.SetEnabled(true);
            collision.type = CollisionModule::kWorld;
            collision.quality = quality;
            loaded->Play();
        }
        return loaded;
    });
    struct Installed
    {
        ObjectPersistence* previous = GetObjectPersistence();
        explicit Installed(ObjectPersistence* own) { SetObjectPersistence(own); }
        ~Installed() { SetObjectPersistence(previous); }
    } installed(&persistence);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        loaded = nullptr;
        quality = c.quality;
        ParticleSystem* parent = NewSystem("parent", 0, 1.0f);
        Link(*parent, 0, nullptr);
        parent->GetSimulation().sub.emitters[0] = PPtr<ParticleSystem>(int(1 << 28) + 2 * int(i));
        parent->Play();
        ParticleSystem::UpdateAllWithDeltaTime(0.02f);
        ASSERT_NE(loaded, nullptr) << "quality " << c.quality << ": the frame's preparation loaded the sub-emitter";
        EXPECT_TRUE(loaded->IsInActiveList()) << "quality " << c.quality;
        EXPECT_EQ(loaded->RaycastsThisFrame(), c.raycasts) << "quality " << c.quality;
        EXPECT_EQ(loaded->GetSimulation().state.raycastBudget, 0) << "quality " << c.quality << ": no share";
        ParticleSystem::WaitForUpdateJobs();
        DestroyGameObjectHierarchy(parent->GetGameObject());
        DestroyGameObjectHierarchy(loaded->GetGameObject());
    }
}
