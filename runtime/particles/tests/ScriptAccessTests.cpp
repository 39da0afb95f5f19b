// What scripts do to a particle system: emission by count and by record,
// the particle array in and out (counts from scripts kept within the array
// and the live particles), start colours from floats and the setters that
// break the closed form.
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

class ScriptAccessTest : public SceneTest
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
    // A stopped system that emits nothing on its own.
    ParticleSystem* NewStoppedSystem(const char* name)
    {
        ParticleSystem* system = Add<ParticleSystem>(NewObject(name), kClassParticleSystem);
        system->Stop();
        system->Clear();
        system->GetSimulation().initial.startLifetime.SetScalar(0.1f);
        system->GetSimulation().initial.startLifetime.Refresh();
        return system;
    }
    static ScriptParticle Record(float lifetime, float startLifetime, float x = 0.0f)
    {
        ScriptParticle p{};
        p.position = Vector3f(x, 0.0f, 0.0f);
        p.size = 1.0f;
        p.color = ColorRGBA32(255, 255, 255, 255);
        p.lifetime = lifetime;
        p.startLifetime = startLifetime;
        return p;
    }
};

TEST_F(ScriptAccessTest, EmitByCountPlaysASilentSystemUntilItsParticlesDie)
{
    ParticleSystem* system = NewStoppedSystem("emitter");
    TransformOf(&system->GetGameObject())->SetLocalPosition(Vector3f(0.0f, 7.0f, 0.0f));
    system->SetSimulationSpace(1); // world: the starts show the emitter's place
    system->Emit(0);
    system->Emit(-3);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_FALSE(system->GetSimulation().state.playing);
    system->Emit(5);
    ASSERT_EQ(system->GetParticleCount(), 5u);
    const ParticleSystemRunState& state = system->GetSimulation().state;
    EXPECT_TRUE(state.playing);
    EXPECT_TRUE(state.stopEmitting);
    // They start where the emitter is now (on the default cone's unit
    // disc); the frame's matrix stays.
    EXPECT_NEAR(system->GetMainBuffer().position[0].y, 7.0f, 1.0f + 1e-5f);
    EXPECT_EQ(state.localToWorld.GetPosition().y, 0.0f);
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.05f);
        ParticleSystem::FinishUpdateAll();
    }
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_FALSE(state.playing);
}

TEST_F(ScriptAccessTest, EmitARecordWithinItsStartLifetime)
{
    ParticleSystem* system = NewStoppedSystem("records");
    system->EmitX(Record(5.0f, 2.0f));
    ASSERT_EQ(system->GetParticleCount(), 1u);
    EXPECT_EQ(system->GetMainBuffer().lifetime[0], 2.0f);
    system->EmitX(Record(0.0f, 2.0f));
    system->EmitX(Record(std::nanf(""), 2.0f));
    EXPECT_EQ(system->GetParticleCount(), 1u);
    EXPECT_TRUE(system->GetSimulation().state.proceduralInvalidated);
}

TEST_F(ScriptAccessTest, ParticleArraysKeepToTheArrayAndTheLiveCount)
{
    ParticleSystem* system = NewStoppedSystem("array");
    for (int i = 0; i < 25; ++i)
        system->EmitX(Record(1.0f, 1.0f, float(i)));
    std::vector<ScriptParticle> out(10);
    EXPECT_EQ(system->GetParticles(out.data(), int(out.size())), 10);
    EXPECT_EQ(out[9].position.x, 9.0f);
    // Every record carries an axis, (0, 1, 0) where the particle had none.
    EXPECT_EQ(out[3].axisOfRotation.y, 1.0f);
    EXPECT_EQ(system->GetParticles(out.data(), -4), 0);

    // The second of three is dead: the third takes its slot; a sub-emitter
    // for deaths sees it.
    ParticleSystem* spark = NewStoppedSystem("spark");
    spark->GetSimulation().emission.m_BurstCount = 1;
    spark->GetSimulation().emission.count[0] = 2;
    system->GetSimulation().sub.SetEnabled(true);
    system->GetSimulation().sub.emitters[SubModule::kDeath * 2] = PPtr<ParticleSystem>(spark);
    const ScriptParticle three[3] = { Record(1.0f, 1.0f, 1.0f), Record(-1.0f, 1.0f, 2.0f), Record(1.0f, 1.0f, 3.0f) };
    struct Case
    {
        int n, expected;
    };
    // A negative count or one past the array takes the whole array.
    for (const Case& c : { Case{ 3, 2 }, Case{ -1, 2 }, Case{ 99, 2 }, Case{ 1, 1 }, Case{ 0, 0 } })
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(system->SetParticles(three, c.n, 3), c.expected);
        ASSERT_EQ(system->GetParticleCount(), size_t(c.expected));
        if (c.expected == 2)
            EXPECT_EQ(system->GetMainBuffer().position[1].x, 3.0f);
    }
    // Three of the five calls removed the dead record.
    EXPECT_EQ(spark->GetSimulation().staging.Count(), 6u);
}

TEST_F(ScriptAccessTest, StartColourAndTheSettersThatBreakTheClosedForm)
{
    ParticleSystem* system = NewStoppedSystem("settings");
    system->SetStartColor(ColorRGBAf(1.2f, 0.5f, -1.0f, std::nanf("")));
    EXPECT_EQ(system->GetSimulation().initial.startColor.maxColor.GetUInt32(),
              ColorRGBA32(255, 128, 0, 0).GetUInt32());
    EXPECT_FLOAT_EQ(system->GetStartColor().g, 128.0f / 255.0f);

    ParticleSimulation& sim = system->GetSimulation();
    sim.state.proceduralInvalidated = false;
    system->SetEmissionRate(30.0f);
    EXPECT_TRUE(sim.state.proceduralInvalidated);
    EXPECT_EQ(sim.emission.rate.GetScalar(), 30.0f);
    EXPECT_EQ(sim.emission.rate.Evaluate(0.5f, 0.0f), 30.0f);
    sim.state.proceduralInvalidated = false;
    system->SetStartSize(2.0f); // the closed form follows sizes
    EXPECT_FALSE(sim.state.proceduralInvalidated);

    system->SetSimulationSpace(1);
    EXPECT_FALSE(sim.settings.moveWithTransform);
    EXPECT_EQ(system->GetSimulationSpace(), 1);
    system->SetSimulationSpace(0);
    EXPECT_EQ(system->GetSimulationSpace(), 0);
}

// Records a script fills with NaN and infinities go through frames of every
// module (and a death sub-emitter) without harm; the render copies come out.
TEST_F(ScriptAccessTest, HostileRecordsStepThroughEveryModule)
{
    ParticleSystem* system = NewStoppedSystem("hostile");
    ParticleSystem* spark = NewStoppedSystem("spark");
    ParticleSimulation& sim = system->GetSimulation();
    sim.initial.startLifetime.SetScalar(std::numeric_limits<float>::infinity());
    sim.initial.startLifetime.Refresh();
    for (ParticleSystemModule* module : std::initializer_list<ParticleSystemModule*>{
             &sim.size, &sim.rotation, &sim.color, &sim.uv, &sim.velocity, &sim.force, &sim.clampVelocity,
             &sim.sizeBySpeed, &sim.rotationBySpeed, &sim.colorBySpeed, &sim.collision, &sim.sub })
        module->SetEnabled(true);
    sim.uv.tilesX = 4;
    sim.uv.tilesY = 4;
    sim.sub.emitters[SubModule::kDeath * 2] = PPtr<ParticleSystem>(spark);
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    ScriptParticle records[4] = { Record(inf, inf), Record(nan, nan), Record(1.0f, inf), Record(inf, 1.0f) };
    records[0].position = Vector3f(nan, inf, -inf);
    records[1].velocity = Vector3f(inf, nan, 0.0f);
    records[2].size = nan;
    records[3].rotation = inf;
    records[3].size = inf;
    EXPECT_EQ(system->SetParticles(records, 4, 4), 4);
    system->Play();
    for (int frame = 0; frame < 3; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.02f);
        ParticleSystem::WaitForUpdateJobs();
    }
    std::vector<ScriptParticle> out(4);
    EXPECT_LE(system->GetParticles(out.data(), 4), 4);
}

// A script's particle limit stays within 0 and the stored form's million:
// a negative one emits nothing instead of counting as four billion.
TEST_F(ScriptAccessTest, TheScriptsParticleLimitStaysWithinTheStoredRange)
{
    ParticleSystem* system = NewStoppedSystem("limit");
    struct Case
    {
        int set, stored;
    };
    for (const Case& c : { Case{ 50, 50 }, Case{ -5, 0 }, Case{ INT32_MAX, InitialModule::kMaxParticleLimit } })
    {
        system->SetMaxParticles(c.set);
        EXPECT_EQ(system->GetSimulation().initial.maxNumParticles, c.stored) << c.set;
    }
    system->SetMaxParticles(-5);
    system->Emit(1000);
    EXPECT_EQ(system->GetParticleCount(), 0u);
}
