// The particle system component: stored form, clamps at load, playback with
// the active list, and the frame update on the job scheduler.
#include "runtime/jobs/JobScheduler.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/transfer/TypeTree.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
std::string WriteBytes(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, 0);
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}
void ReadBytes(Object& object, const std::string& stored)
{
    DynamicArray<UInt8> data;
    data.assign(stored.begin(), stored.end());
    ReadObjectFromMemory(object, data, 0);
}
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
        ParticleSystem::WaitForUpdateJobs();
        SceneTest::TearDown();
    }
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
    sim.initial.startLifetime.SetScalar(0.01f);
    sim.initial.maxNumParticles = 77;
    sim.emission.m_BurstCount = 9;
    const std::string stored = WriteBytes(*source);
    ParticleSystem* copy = NewSystem("copy", 1.0f);
    ReadBytes(*copy, stored);
    ParticleSimulation& loaded = copy->GetSimulation();
    EXPECT_FLOAT_EQ(loaded.settings.lengthInSec, 0.1f);
    EXPECT_FLOAT_EQ(loaded.initial.startLifetime.GetScalar(), 0.05f);
    EXPECT_EQ(loaded.initial.maxNumParticles, 77);
    EXPECT_EQ(loaded.emission.m_BurstCount, 4);
    EXPECT_FLOAT_EQ(loaded.emission.rate.GetScalar(), 12.0f);
    EXPECT_EQ(WriteBytes(*copy), WriteBytes(*source));

    sim.initial.startLifetime.SetScalar(1e6f);
    ReadBytes(*copy, WriteBytes(*source));
    EXPECT_FLOAT_EQ(loaded.initial.startLifetime.GetScalar(), 100000.0f);

    TypeTree root;
    BuildObjectLayout(*copy, root, 0);
    std::string names;
    TopLevelNames(root, names);
    EXPECT_EQ(names, "m_GameObject:PPtr<GameObject> lengthInSec:float startDelay:float speed:float "
                     "randomSeed:unsigned int looping:bool prewarm:bool playOnAwake:bool moveWithTransform:bool "
                     "InitialModule:InitialModule EmissionModule:EmissionModule ");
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
    EXPECT_NEAR(float(system->GetParticleCount()), 25.0f, 1.0f);
    system->Stop();
    EXPECT_TRUE(system->IsAlive());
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
    ParticleSystem::WaitForUpdateJobs();
    EXPECT_GT(other->GetParticleCount(), 0u);
    other->GetGameObject().Deactivate(0);
    EXPECT_EQ(other->GetParticleCount(), 0u);
    EXPECT_FALSE(other->IsInActiveList());
    EXPECT_TRUE(other->GetSimulation().state.stopped);
}

// Eight systems updated on the process's worker threads while the main
// thread waits for them.
class ParticleSystemConcurrency : public ParticleSystemTest
{
};

TEST_F(ParticleSystemConcurrency, EightSystemsOnWorkers)
{
    CreateJobScheduler();
    ASSERT_NE(JobSchedulerInstance(), nullptr);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        systems.push_back(NewSystem("system", 100.0f + 10.0f * float(i)));
        systems.back()->Play();
    }
    for (int frame = 0; frame < 20; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.05f);
        ParticleSystem::WaitForUpdateJobs();
        ParticleSystem::FinishUpdateAll();
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(float(systems[i]->GetParticleCount()), 100.0f + 10.0f * float(i), 2.0f) << i;
    DestroyJobScheduler();
}
