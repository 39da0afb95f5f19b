// The particle system component: stored form, clamps at load, playback with
// the active list, and the frame update on the job scheduler.
#include "runtime/jobs/JobScheduler.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/transfer/TypeTree.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <gtest/gtest.h>

namespace
{
// Returns the stored form as a string, so that two forms can be compared with one EXPECT_EQ and
// handed to ReadBytes. The length is passed on its own because the bytes may hold zeros, at which
// a plain C string would end.
std::string WriteBytes(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, 0);
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}
// Reads another system's stored bytes into `system`, which stays on its own
// game object: the stored form names the writer's, and a component left
// pointing at another object's game object is destroyed through a freed one.
void ReadBytes(ParticleSystem& system, const std::string& stored)
{
    // Fetched before the read, which replaces the system's game object with the one named in the
    // bytes.
    Qorta::GameObject* own = system.GetGameObjectPtr();
    DynamicArray<UInt8> data;
    data.assign(stored.begin(), stored.end());
    ReadObjectFromMemory(system, data, 0);
    system.SetGameObjectInternal(own);
}
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kEndless = std::numeric_limits<float>::infinity();

// Appends "name:type " for the direct children only, without going into the modules. Each entry
// ends with a space, so an expected string must end with one too.
void TopLevelNames(const TypeTree& root, std::string& out)
{
    for (const TypeTree& child : root.m_Children)
        out += child.m_Name + ":" + child.m_Type + " ";
}
} // namespace

class ParticleSystemTest : public SceneTest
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
        // Waits before the base tear-down, so that no job is left stepping a system of a scene
        // that is going away.
        ParticleSystem::WaitForUpdateJobs();
        SceneTest::TearDown();
    }
    // Makes a system that is not yet playing; tests call Play or Simulate themselves. The lifetime
    // of one second makes counts easy to foretell: during the first second no particle dies, so
    // the count is about rate times time, and after that it stays near the rate.
    ParticleSystem* NewSystem(const char* name, float rate)
    {
        ParticleSystem* system = Add<ParticleSystem>(NewObject(name), kClassParticleSystem);
        ParticleSimulation& sim = system->GetSimulation();
        sim.emission.rate.SetScalar(rate);
        sim.initial.startLifetime.SetScalar(1.0f);
        return system;
    }
};

TEST_F(ParticleSystemTest, StoredFormRoundTripsAndClamps)
{
    ParticleSystem* source = NewSystem("source", 12.0f);
    ParticleSimulation& sim = source->GetSimulation();
    sim.settings.lengthInSec = 0.0f; // loads as 0.1
    // Below the lower bound of 0.05, which is what the copy is expected to load.
    sim.initial.startLifetime.SetScalar(0.01f);
    sim.initial.maxNumParticles = 77;
    // More bursts than the four that the load lets through.
    sim.emission.m_BurstCount = 9;
    const std::string stored = WriteBytes(*source);
    ParticleSystem* copy = NewSystem("copy", 1.0f);
    Qorta::GameObject* copyObject = copy->GetGameObjectPtr();
    // The copy was made with rate 1 and ends with rate 12, which shows that its own values are
    // replaced and not merely clamped.
    ReadBytes(*copy, stored);
    ParticleSimulation& loaded = copy->GetSimulation();
    EXPECT_FLOAT_EQ(loaded.settings.lengthInSec, 0.1f);
    EXPECT_FLOAT_EQ(loaded.initial.startLifetime.GetScalar(), 0.05f);
    EXPECT_EQ(loaded.initial.maxNumParticles, 77);
    EXPECT_EQ(loaded.emission.m_BurstCount, 4);
    EXPECT_FLOAT_EQ(loaded.emission.rate.GetScalar(), 12.0f);
    // The copy's stored form is the source's but for the game object it names.
    copy->SetGameObjectInternal(source->GetGameObjectPtr());
    const std::string copied = WriteBytes(*copy);
    // Put back at once, so that the copy is not left naming the source's game object when the
    // scene is torn down.
    copy->SetGameObjectInternal(copyObject);
    // The source was given 0, 0.01 and 9 where the copy holds 0.1, 0.05 and 4. Equal bytes
    // therefore also mean that the writer puts out values already brought into range.
    EXPECT_EQ(copied, WriteBytes(*source));

    // Now the upper bound: 1e6 loads as 100000. `sim` and `loaded` are references taken before
    // this second pass and stay good because the read fills the same simulation in place.
    sim.initial.startLifetime.SetScalar(1e6f);
    ReadBytes(*copy, WriteBytes(*source));
    EXPECT_FLOAT_EQ(loaded.initial.startLifetime.GetScalar(), 100000.0f);

    TypeTree root;
    BuildObjectLayout(*copy, root, 0);
    std::string names;
    TopLevelNames(root, names);
    // The string fixes names, types and order together. A field that is renamed, retyped, moved or
    // added at the top level fails here, as it would change the stored form.
    EXPECT_EQ(names, "m_GameObject:PPtr<GameObject> lengthInSec:float startDelay:float speed:float "
                     "randomSeed:unsigned int looping:bool prewarm:bool playOnAwake:bool moveWithTransform:bool "
                     "InitialModule:InitialModule ShapeModule:ShapeModule EmissionModule:EmissionModule "
                     "SizeModule:SizeModule RotationModule:RotationModule ColorModule:ColorModule UVModule:UVModule "
                     "VelocityModule:VelocityModule ForceModule:ForceModule ExternalForcesModule:ExternalForcesModule "
                     "ClampVelocityModule:ClampVelocityModule SizeBySpeedModule:SizeBySpeedModule "
                     "RotationBySpeedModule:RotationBySpeedModule ColorBySpeedModule:ColorBySpeedModule "
                     "CollisionModule:CollisionModule SubModule:SubModule ");
    // The shape module's node carries version 2; a colour's stored form is one word.
    const TypeTree& shapeNode = *std::next(root.m_Children.begin(), 10);
    // Child 10 counted from zero: m_GameObject is 0, the eight plain settings are 1 to 8,
    // InitialModule is 9 and ShapeModule follows. A new field ahead of it means a new index here.
    EXPECT_EQ(shapeNode.m_Version, 2);
    std::string shape;
    for (const TypeTree& child : shapeNode.m_Children)
        shape += child.m_Name + " ";
    EXPECT_EQ(shape, "enabled type radius angle length boxX boxY boxZ placementMode m_Mesh randomDirection ");
}

// NaN read from outside bytes fails every comparison: it loads as the lower bound.
TEST_F(ParticleSystemTest, NaNDurationAndLifetimeLoadAsTheirLowerBounds)
{
    ParticleSystem* source = NewSystem("source", 1.0f);
    ParticleSimulation& sim = source->GetSimulation();
    sim.settings.lengthInSec = std::numeric_limits<float>::quiet_NaN();
    sim.initial.startLifetime.SetScalar(std::numeric_limits<float>::quiet_NaN());
    ParticleSystem* copy = NewSystem("copy", 1.0f);
    ReadBytes(*copy, WriteBytes(*source));
    EXPECT_FLOAT_EQ(copy->GetSimulation().settings.lengthInSec, 0.1f);
    EXPECT_FLOAT_EQ(copy->GetSimulation().initial.startLifetime.GetScalar(), 0.05f);
}

// Spoils several modules of one source at once and reads them into a fresh copy, so each
// expectation below shows the bound for one value, such as a type of 12 loading as 9 or an angle
// of 120 as 90.
TEST_F(ParticleSystemTest, ModuleValuesAreKeptInRangeAtLoad)
{
    ParticleSystem* source = NewSystem("source", 1.0f);
    ParticleSimulation& sim = source->GetSimulation();
    sim.shape.type = 12, sim.shape.angle = 120.0f, sim.shape.radius = 0.0f, sim.shape.boxX = -1.0f;
    sim.collision.dampen = 3.0f, sim.collision.bounce = -1.0f, sim.collision.particleRadius = 0.0f;
    // These bounds depend on each other: with three rows the last valid row index is 2, so 9 loads
    // as 2. Cycles lose their fraction, 2.7 becoming 2, and zero tiles become one.
    sim.uv.tilesX = 0, sim.uv.tilesY = 3, sim.uv.rowIndex = 9, sim.uv.cycles = 2.7f, sim.uv.animationType = 5;
    sim.clampVelocity.dampen = -2.0f;
    // Both ranges are given upside down, with the lower end at 2 and the upper at 1, but they are
    // mended at different ends, as the checks show.
    sim.sizeBySpeed.range = Vector2f(2.0f, 1.0f);
    sim.rotationBySpeed.range = Vector2f(2.0f, 1.0f);
    sim.collision.collisionMessages = true;
    sim.sub.SetEnabled(true);
    ParticleSystem* copy = NewSystem("copy", 1.0f);
    ReadBytes(*copy, WriteBytes(*source));
    const ParticleSimulation& l = copy->GetSimulation();
    EXPECT_EQ(l.shape.type, 9);
    EXPECT_EQ(l.shape.angle, 90.0f);
    EXPECT_EQ(l.shape.radius, 0.01f);
    EXPECT_EQ(l.shape.boxX, 0.0f);
    EXPECT_EQ(l.collision.dampen, 1.0f);
    EXPECT_EQ(l.collision.bounce, 0.0f);
    EXPECT_EQ(l.collision.particleRadius, 0.01f);
    EXPECT_TRUE(l.collision.collisionMessages);
    EXPECT_EQ(l.uv.tilesX, 1);
    EXPECT_EQ(l.uv.rowIndex, 2);
    EXPECT_EQ(l.uv.cycles, 2.0f);
    EXPECT_EQ(l.uv.animationType, 1);
    EXPECT_EQ(l.clampVelocity.dampen, 0.0f);
    // The size range keeps its upper end 1 and moves the lower to 0.999; the rotation range keeps
    // its lower end 2 and moves the upper to 2.001. Either way the ends stay 0.001 apart, so the
    // width is not zero.
    EXPECT_FLOAT_EQ(l.sizeBySpeed.range.x, 0.999f);
    EXPECT_FLOAT_EQ(l.rotationBySpeed.range.y, 2.001f);
    EXPECT_TRUE(l.sub.GetEnabled());
    EXPECT_FALSE(l.state.proceduralSupported); // a sub-emitter module rules out the closed form
}

// Values that are no numbers or endless, read from outside bytes: each loads
// as a finite value in range, and a few steps of the loaded system give
// finite particles and bounds.
TEST_F(ParticleSystemTest, NaNAndEndlessStoredValuesLoadFiniteAndKeepParticlesFinite)
{
    // One row of the table: `spoil` puts bad values into the source, and `loaded` tells whether
    // the copy read from it holds the expected ones. Both are plain function pointers, so the
    // lambdas must not capture; the two constants they use live at namespace scope.
    struct Case
    {
        const char* name;
        void (*spoil)(ParticleSimulation&);
        bool (*loaded)(const ParticleSimulation&);
    };
    const Case cases[] = {
        { "limit dampen NaN",
          [](ParticleSimulation& s) { s.clampVelocity.SetEnabled(true), s.clampVelocity.dampen = kNaN; },
          [](const ParticleSimulation& l) { return l.clampVelocity.dampen == 0.0f; } },
        { "limit scalar endless",
          [](ParticleSimulation& s) { s.clampVelocity.SetEnabled(true), s.clampVelocity.magnitude.SetScalar(kEndless); },
          [](const ParticleSimulation& l) { return l.clampVelocity.magnitude.GetScalar() == 0.0f; } },
        { "shape angle NaN", [](ParticleSimulation& s) { s.shape.angle = kNaN; },
          [](const ParticleSimulation& l) { return l.shape.angle == 0.0f; } },
        { "shape radius endless", [](ParticleSimulation& s) { s.shape.radius = kEndless; },
          [](const ParticleSimulation& l) { return l.shape.radius == 0.01f; } },
        { "endless box",
          [](ParticleSimulation& s) { s.shape.type = ShapeModule::kBox, s.shape.boxX = kEndless, s.shape.boxY = kNaN; },
          [](const ParticleSimulation& l) { return l.shape.boxX == 0.0f && l.shape.boxY == 0.0f; } },
        { "collision values NaN",
          [](ParticleSimulation& s) {
              s.collision.dampen = s.collision.bounce = s.collision.energyLossOnCollision = kNaN;
              s.collision.particleRadius = kNaN;
          },
          [](const ParticleSimulation& l) {
              // The three factors fall to 0 but the radius falls to 0.01, its lower bound, so a
              // bad value does not turn into a radius of zero.
              return l.collision.dampen == 0.0f && l.collision.bounce == 0.0f &&
                     l.collision.energyLossOnCollision == 0.0f && l.collision.particleRadius == 0.01f;
          } },
        { "sheet NaN frame and endless cycles",
          [](ParticleSimulation& s) {
              // Enabled so that the check covers a sheet in use. Endless cycles load as 1, unlike
              // a finite 2.7, which is only cut to 2.
              s.uv.SetEnabled(true), s.uv.frameOverTime.SetScalar(kNaN), s.uv.cycles = kEndless;
          },
          [](const ParticleSimulation& l) { return l.uv.frameOverTime.GetScalar() == 0.0f && l.uv.cycles == 1.0f; } },
        { "start speed NaN, velocity endless",
          [](ParticleSimulation& s) {
              s.initial.startSpeed.SetScalar(kNaN);
              s.velocity.SetEnabled(true), s.velocity.x.SetScalar(kEndless), s.force.SetEnabled(true);
              // Minus infinity loads as 0 as well: an endless value is replaced and not pulled to
              // the nearest end of a range.
              s.force.y.SetScalar(-kEndless);
          },
          [](const ParticleSimulation& l) {
              return l.initial.startSpeed.GetScalar() == 0.0f && l.velocity.x.GetScalar() == 0.0f &&
                     l.force.y.GetScalar() == 0.0f;
          } },
        { "speed ranges NaN",
          [](ParticleSimulation& s) {
              s.sizeBySpeed.SetEnabled(true), s.sizeBySpeed.range = Vector2f(kNaN, 1.0f);
              s.rotationBySpeed.range = Vector2f(0.0f, kEndless), s.colorBySpeed.range = Vector2f(kNaN, kNaN);
          },
          [](const ParticleSimulation& l) {
              // Only the bad end is replaced: (NaN, 1) loads as (0, 1), and (0, endless) as (0,
              // 1).
              return l.sizeBySpeed.range.x == 0.0f && l.sizeBySpeed.range.y == 1.0f &&
                     l.rotationBySpeed.range.y == 1.0f && l.colorBySpeed.range.x == 0.0f;
          } },
    };
    for (const Case& c : cases)
    {
        // The copy takes over this rate with the read. Five steps of 1/30 s at 200 a second start
        // about 33 particles, while the copy's own rate of 1 would give none to look at.
        ParticleSystem* source = NewSystem("source", 200.0f);
        c.spoil(source->GetSimulation());
        ParticleSystem* copy = NewSystem("copy", 1.0f);
        ReadBytes(*copy, WriteBytes(*source));
        const ParticleSimulation& l = copy->GetSimulation();
        EXPECT_TRUE(c.loaded(l)) << c.name;
        copy->Play();
        for (int step = 0; step < 5; ++step)
            copy->Simulate(1.0f / 30.0f, false);
        // Without this guard the check on finite particles could pass with nothing in the buffer,
        // as 0 equals 0.
        ASSERT_GT(l.buffer.Count(), 0u) << c.name;
        size_t finite = 0;
        // One test covers six numbers: a NaN or an infinity in any term makes the whole sum NaN or
        // infinite, and opposite infinities add up to NaN.
        for (size_t i = 0; i < l.buffer.Count(); ++i)
            finite += std::isfinite(l.buffer.position[i].x + l.buffer.position[i].y + l.buffer.position[i].z +
                                    l.buffer.velocity[i].x + l.buffer.velocity[i].y + l.buffer.velocity[i].z);
        EXPECT_EQ(finite, l.buffer.Count()) << c.name;
        const Vector3f& a = l.state.boundsMin;
        const Vector3f& b = l.state.boundsMax;
        EXPECT_TRUE(std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z)) << c.name;
    }
}

// A system with rate 1e9 and no bound on its count would start tens of
// millions of particles in one frame: it loads capped and stays within it.
TEST_F(ParticleSystemTest, HugeStoredCountLoadsAsAMillionAndAFrameStaysWithinIt)
{
    ParticleSystem* system = NewSystem("system", 1e9f);
    ParticleSimulation& sim = system->GetSimulation();
    // The cap itself and the largest int: the first must pass unchanged, the second must come down
    // to it. The system reads back its own bytes here, and `sim` goes on naming the same
    // simulation.
    for (const int stored : { 1000000, std::numeric_limits<int>::max() })
    {
        sim.initial.maxNumParticles = stored;
        ReadBytes(*system, WriteBytes(*system));
        EXPECT_EQ(sim.initial.maxNumParticles, 1000000) << stored;
    }
    system->Play();
    system->Simulate(1.0f / 30.0f, false);
    // The step asks for about 33 million particles, 1e9 times 1/30 s, so the count lands exactly
    // on the cap.
    EXPECT_EQ(sim.buffer.Count(), 1000000u);
    // The capacity is checked too, because a buffer that grows by doubling could hold far more
    // memory than its count shows.
    EXPECT_LE(sim.buffer.position.capacity(), 1000000u);
}

TEST_F(ParticleSystemTest, SimulateWithRestartWaitsOutTheDelay)
{
    ParticleSystem* system = NewSystem("delayed", 50.0f);
    system->GetSimulation().settings.startDelay = 0.5f;
    // The restart sets the delay to 0.5 and the step uses up 0.2 of it, leaving 0.3 and no
    // particles. The system is then neither playing nor stopped, so Play goes on from there.
    system->Simulate(0.2f, true);
    const ParticleSystemRunState& state = system->GetSimulation().state;
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_FALSE(state.playing);
    EXPECT_FALSE(state.stopped);
    EXPECT_NEAR(state.delayRemaining, 0.3f, 1e-6f);
    system->Play();
    EXPECT_NEAR(state.delayRemaining, 0.3f, 1e-6f); // no restart
    // The first frame leaves 0.05 of the delay, so nothing starts. The second uses that up and has
    // about 0.2 s left to emit in, worth some ten particles at rate 50.
    ParticleSystem::UpdateAllWithDeltaTime(0.25f);
    ParticleSystem::FinishUpdateAll();
    EXPECT_EQ(system->GetParticleCount(), 0u);
    ParticleSystem::UpdateAllWithDeltaTime(0.25f);
    ParticleSystem::FinishUpdateAll();
    EXPECT_GT(system->GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, SubEmitterCyclesEndTheLifetimeWalk)
{
    ParticleSystem* a = NewSystem("a", 1.0f);
    ParticleSystem* b = NewSystem("b", 1.0f);
    ParticleSystem* c = NewSystem("c", 1.0f);
    b->GetSimulation().initial.startLifetime.SetScalar(2.0f);
    c->GetSimulation().initial.startLifetime.SetScalar(3.0f);
    // The links sit in slots 0, 4 and 2, so a walk that looked only at the first slot would miss
    // part of the chain.
    a->GetSimulation().sub.emitters[0] = PPtr<ParticleSystem>(b);
    b->GetSimulation().sub.emitters[4] = PPtr<ParticleSystem>(c);
    c->GetSimulation().sub.emitters[2] = PPtr<ParticleSystem>(a); // back to the start
    // The argument is the total so far, here a's own second; b adds 2 and c adds 3. The walk then
    // meets a again and must end without counting it twice.
    EXPECT_FLOAT_EQ(a->MaxSubEmitterLifetime(1.0f), 6.0f);
    EXPECT_FLOAT_EQ(c->MaxSubEmitterLifetime(0.0f), 3.0f); // c, a (1), b (2): back at c
}

TEST_F(ParticleSystemTest, PlaybackAndTheActiveList)
{
    ParticleSystem* system = NewSystem("fountain", 50.0f);
    system->Play();
    EXPECT_TRUE(system->IsInActiveList());
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.05f);
        ParticleSystem::FinishUpdateAll();
    }
    // Ten frames of 0.05 s at 50 a second make 25, and with a lifetime of one second none has died
    // yet.
    EXPECT_NEAR(float(system->GetParticleCount()), 25.0f, 1.0f);
    system->Stop();
    // Stop ends the emission but not the particles, so the system counts as alive and needs
    // further frames to run them out.
    EXPECT_TRUE(system->IsAlive());
    // Thirty frames cover 1.5 s, longer than the one-second lifetime, so the last particle dies
    // and the system leaves the active list by itself.
    for (int frame = 0; frame < 30; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.05f);
        ParticleSystem::FinishUpdateAll();
    }
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_FALSE(system->IsInActiveList());

    // Deactivating a playing system clears it and leaves it stopped.
    ParticleSystem* other = NewSystem("other", 50.0f);
    other->Play();
    ParticleSystem::UpdateAllWithDeltaTime(0.1f);
    // The count may be read only once the jobs are done. The frame is not finished here, so the
    // deactivation below falls between a frame's start and its end.
    ParticleSystem::WaitForUpdateJobs();
    EXPECT_GT(other->GetParticleCount(), 0u);
    other->GetGameObject().Deactivate(0);
    EXPECT_EQ(other->GetParticleCount(), 0u);
    EXPECT_FALSE(other->IsInActiveList());
    EXPECT_TRUE(other->GetSimulation().state.stopped);
}

// A system whose component was taken off its game object leaves the list at
// the next frame; the system moved into its slot still gets that frame.
TEST_F(ParticleSystemTest, FrameDropsASystemWithoutGameObjectAndUpdatesTheOneMovedIntoItsSlot)
{
    ParticleSystem* detached = NewSystem("detached", 50.0f);
    ParticleSystem* middle = NewSystem("middle", 50.0f);
    ParticleSystem* last = NewSystem("last", 50.0f);
    for (ParticleSystem* system : { detached, middle, last })
        system->Play();
    // Taken before the removal, since the detached system can no longer lead to its game object
    // afterwards.
    Qorta::GameObject& owner = detached->GetGameObject();
    owner.RemoveComponentAtIndex(owner.FindComponentIndex(detached));
    ParticleSystem::UpdateAllWithDeltaTime(0.1f);
    ParticleSystem::FinishUpdateAll();
    EXPECT_FALSE(detached->IsInActiveList());
    EXPECT_EQ(ParticleSystem::ActiveCount(), 2u);
    // Both remaining systems are checked because the one that fills the freed slot would miss its
    // step if the loop simply went on to the next index.
    EXPECT_GT(middle->GetParticleCount(), 0u);
    EXPECT_GT(last->GetParticleCount(), 0u);
    // Given back to its game object, so that the tear-down finds the component where it was made.
    owner.AddComponentInternal(detached);
}

// Eight systems updated on three worker threads while the main thread waits
// for them.
class ParticleSystemConcurrency : public ParticleSystemTest
{
};

TEST_F(ParticleSystemConcurrency, EightSystemsOnWorkers)
{
    JobScheduler scheduler(3, 4, -1);
    ParticleSystem::SetUpdateScheduler(&scheduler);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        // The rates run from 100 to 170 in steps of 10. With a tolerance of 2 in the check below,
        // a count that ended up with the wrong system would show.
        systems.push_back(NewSystem("system", 100.0f + 10.0f * float(i)));
        systems.back()->Play();
    }
    // Twenty frames of 0.05 s make one second, exactly the lifetime, so each system should hold
    // about as many particles as its rate.
    for (int frame = 0; frame < 20; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.05f);
        ParticleSystem::WaitForUpdateJobs();
        ParticleSystem::FinishUpdateAll();
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(float(systems[i]->GetParticleCount()), 100.0f + 10.0f * float(i), 2.0f) << i;
    // The scheduler is a local that goes away with this function, while the pointer to it is set
    // for the whole class. It must be cleared before the return, as the tear-down waits for jobs
    // once more; an ASSERT that left the test early would skip this line.
    ParticleSystem::SetUpdateScheduler(nullptr);
}

// A system destroyed between the frame's start and its wait: the destruction
// waits for the job still stepping it, and the others finish their frame.
TEST_F(ParticleSystemConcurrency, SystemDestroyedWhileItsJobRuns)
{
    JobScheduler scheduler(3, 4, -1);
    ParticleSystem::SetUpdateScheduler(&scheduler);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 4; ++i)
    {
        // At this rate a frame starts about 1000 particles per system, which gives the job some
        // work to be busy with when the destruction arrives.
        systems.push_back(NewSystem("system", 20000.0f));
        systems.back()->Play();
    }
    for (int frame = 0; frame < 4; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.05f);
        // Even frames destroy the whole game object and odd ones only the component, so both ways
        // out are met while a frame is open.
        if (frame % 2 == 0)
            DestroyGameObjectHierarchy(systems.back()->GetGameObject());
        else
            DestroyObjectWithChecks(systems.back(), 1); // the component alone
        // The pointer is dead after either destruction and leaves the vector before its size is
        // compared. The active count should then go 3, 2, 1, 0.
        systems.pop_back();
        ParticleSystem::FinishUpdateAll();
        EXPECT_EQ(ParticleSystem::ActiveCount(), systems.size());
    }
    ParticleSystem::SetUpdateScheduler(nullptr);
}

// A batch destruction (as an unload does) frees the game object before its
// components and does not deactivate them: the system's own destruction must
// not run the frame's post-update on itself, whose game object is gone.
TEST_F(ParticleSystemConcurrency, BatchDestroyedWhileItsJobRuns)
{
    JobScheduler scheduler(3, 4, -1);
    ParticleSystem::SetUpdateScheduler(&scheduler);
    ParticleSystem* doomed = NewSystem("doomed", 20000.0f);
    ParticleSystem* kept = NewSystem("kept", 20000.0f);
    doomed->Play();
    kept->Play();
    ParticleSystem::UpdateAllWithDeltaTime(0.05f);
    Qorta::GameObject& gameObject = doomed->GetGameObject();
    // The IDs are collected first, since nothing may be asked of the objects once the batch has
    // begun. The game object leads the array, ahead of its transform and the system.
    const int ids[] = { gameObject.GetInstanceID(), TransformOf(&gameObject)->GetInstanceID(), doomed->GetInstanceID() };
    DestroyObjectsByInstanceID(ids, 3);
    ParticleSystem::FinishUpdateAll();
    // The doomed system must be gone from the active list although it was not deactivated, and the
    // kept one must still have its particles from this frame.
    EXPECT_EQ(ParticleSystem::ActiveCount(), 1u);
    EXPECT_GT(kept->GetParticleCount(), 0u);
    ParticleSystem::SetUpdateScheduler(nullptr);
}

TEST_F(ParticleSystemTest, CollisionEventsOfEveryColliderOfAGameObject)
{
    // Events are sorted by owner component: the game object's two owners
    // need not lie next to each other.
    Qorta::GameObject* a = NewObject("a");
    Qorta::GameObject* b = NewObject("b");
    ParticleSystem* secondOwnerOfA = Add<ParticleSystem>(a, kClassParticleSystem);
    const int ownersInOrder[] = { TransformOf(a)->GetInstanceID(), TransformOf(b)->GetInstanceID(),
                                  secondOwnerOfA->GetInstanceID() };
    CollisionEventStore store;
    // The x position is the event's number, so words[0] tells below which event came back. The 7
    // is the collider's ID, which is kept apart from the owner given last.
    for (int i = 0; i < 3; ++i)
        store.Add(CollisionEventStore::MakeEvent(Vector3f(float(i), 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), 7,
                                                 ownersInOrder[i]));
    // Added events can be read only after the flip.
    store.Flip();
    ScriptCollisionEvent out[4];
    // The query takes the game object's ID although the events carry component IDs. Events 0 and 2
    // belong to a, and the one of b between them must be passed over without ending the search.
    EXPECT_EQ(store.GetEvents(a->GetInstanceID(), out, 4), 2);
    EXPECT_EQ(out[0].words[0], 0.0f);
    EXPECT_EQ(out[1].words[0], 2.0f);
    EXPECT_EQ(out[1].colliderInstanceID, 7);
    // With room for one, the result is the number written and not the two that match, so a caller
    // can use it as the length of `out`.
    EXPECT_EQ(store.GetEvents(a->GetInstanceID(), out, 1), 1);
    EXPECT_EQ(store.GetEvents(b->GetInstanceID(), out, 4), 1);
    EXPECT_EQ(store.GetEvents(NewObject("none")->GetInstanceID(), out, 4), 0);
}
