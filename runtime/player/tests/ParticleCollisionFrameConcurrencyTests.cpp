// World-collision particle systems in the running player loop, stepped on
// worker threads, while a late-update behaviour destroys the wall their
// particles strike and builds a new one every frame: the world raycasts of
// the frame are over before any late update runs, and the particles go on
// bouncing off whichever wall stands.
#include "runtime/jobs/JobScheduler.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/tests/PlayerLoopTestFixture.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
enum : ClassID
{
    kClassLateWallBuilder = 230, // base Behaviour: runs its action in the late update
};

// The engine's raycast service with a count of the batches in flight; each
// batch lingers a little so that a late update that overlapped one would see it.
class CountingRaycast : public IRaycast
{
public:
    explicit CountingRaycast(IRaycast& service) : m_Service(service) {}
    int BatchRaycast(const RaycastSegment* segments, int count, RaycastSegmentHit* hits, uint32_t layerMask,
                     bool staticOnly) override
    {
        inFlight.fetch_add(1);
        batches.fetch_add(1);
        const int found = m_Service.BatchRaycast(segments, count, hits, layerMask, staticOnly);
        hitCount.fetch_add(found);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        inFlight.fetch_sub(1);
        return found;
    }
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastServiceHit& hit) override
    {
        return m_Service.Raycast(ray, distance, layerMask, hit);
    }

    std::atomic<int> inFlight{0};
    std::atomic<int> batches{0};
    std::atomic<int> hitCount{0};

private:
    IRaycast& m_Service;
};

// A behaviour in the late-update list that runs its action there.
class LateWallBuilder : public Behaviour
{
public:
    LateWallBuilder(MemoryLabel label, int mode) : Behaviour(label, mode) { m_Node.behaviour = this; }
    ~LateWallBuilder() override { LeaveUpdateLists(); }
    int DynamicClassID() const override { return kClassLateWallBuilder; }
    void LateFrameUpdate() override
    {
        if (action)
            action();
    }
    void JoinUpdateLists() override { LateBehaviourManagerInstance().AddBehaviour(m_Node, 0); }
    void LeaveUpdateLists() override { BaseBehaviourManager::RemoveBehaviour(m_Node); }

    std::function<void()> action;

private:
    BehaviourListNode m_Node;
};

void RegisterLateWallBuilder()
{
    RegisterClassWithBase(kClassLateWallBuilder, kClassBehaviour, Behaviour::RegisterClass, "LateWallBuilder",
                          sizeof(LateWallBuilder), ProduceObject<LateWallBuilder>, false);
}

template<class T>
T* Create(ClassID classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

class ParticleCollisionFrameConcurrency : public PlayerLoopTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == kClassParticleSystem || c.classID == 54 ||
                                                 c.classID == 56 || c.classID == 65;
                                      }),
                       standIns.end());
        RegisterClass_ParticleSystem();
        RegisterPhysicsClassCallbacks(nullptr);
        RegisterClassCallbacks(kClassLateWallBuilder, RegisterLateWallBuilder, nullptr, nullptr, nullptr);
    }

    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        ParticleSystem::InitializeClass();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        m_Physics = Create<PhysicsManager>(kClassPhysicsManager);
        SetGlobalManagerSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);
        ASSERT_NE(IRaycastInstance(), nullptr);
        m_Service = IRaycastInstance();
        m_Counting = new CountingRaycast(*m_Service);
        SetIRaycastInstance(m_Counting);
        ParticleSlots& particles = Registered<ParticleSlots>();
        particles.ParticleSystemUpdateAll = ParticleSystem::UpdateAll;
        particles.ParticleSystemFinishUpdateAll = ParticleSystem::FinishUpdateAll;
        particles.ParticleSystemWaitForUpdateJobs = ParticleSystem::WaitForUpdateJobs;
        particles.ParticleEmitterUpdateAll = nullptr;
        ParticleSystem::SetUpdateScheduler(&m_Scheduler);
    }

    void TearDown() override
    {
        ParticleSystem::WaitForUpdateJobs();
        ParticleSystem::SetUpdateScheduler(nullptr);
        SetIRaycastInstance(m_Service);
        delete m_Counting;
        PlayerLoopTest::TearDown();
    }

    // A wall across the particles' way, 2 units ahead of the emitters.
    Qorta::GameObject* NewWall()
    {
        Qorta::GameObject* wall = NewObject("wall");
        TransformOf(wall)->SetWorldPosition(Vector3f(0.0f, 0.0f, 2.0f));
        BoxCollider* box = Add<BoxCollider>(wall, kClassBoxCollider);
        box->SetSize(Vector3f(40.0f, 40.0f, 0.2f));
        return wall;
    }

    JobScheduler m_Scheduler{3, 4, -1};
    PhysicsManager* m_Physics = nullptr;
    IRaycast* m_Service = nullptr;
    CountingRaycast* m_Counting = nullptr;
};

// Four systems of quality 0 (every particle raycast every frame) throw their
// particles along +z at a wall that a late update replaces each frame, over
// 120 frames: no late update meets a raycast in flight, and the particles hit.
TEST_F(ParticleCollisionFrameConcurrency, ALateUpdateReplacesTheWallUnderWorldCollision)
{
    for (int i = 0; i < 4; ++i)
    {
        ParticleSystem* system = Add<ParticleSystem>(NewObject("fountain"), kClassParticleSystem);
        ParticleSimulation& sim = system->GetSimulation();
        sim.emission.rate.SetScalar(3000.0f);
        sim.initial.startLifetime.SetScalar(2.0f);
        sim.initial.startSpeed.SetScalar(8.0f);
        sim.collision.SetEnabled(true);
        sim.collision.type = CollisionModule::kWorld;
        sim.collision.quality = 0;
        system->Play();
    }
    Qorta::GameObject* wall = NewWall();
    int lateUpdates = 0, overlapped = 0;
    LateWallBuilder* builder = Add<LateWallBuilder>(NewObject("builder"), kClassLateWallBuilder);
    builder->action = [&] {
        ++lateUpdates;
        if (m_Counting->inFlight.load() != 0)
            ++overlapped;
        DestroyGameObjectHierarchy(*wall);
        wall = NewWall();
    };
    builder->ChangeEnabled(true);

    WarmUp();
    for (int frame = 0; frame < 120; ++frame)
    {
        Clock() += 1.0 / 60.0;
        RunFrame();
    }
    EXPECT_GE(lateUpdates, 120);
    EXPECT_EQ(overlapped, 0) << "late updates that ran while a world raycast was in flight";
    EXPECT_GT(m_Counting->batches.load(), 100);
    EXPECT_GT(m_Counting->hitCount.load(), 1000);
}
