// One player-loop frame with 0 and 1,000 behaviours (every hook and slot
// empty, the null device) against a plain loop over the same managers'
// passes: the loop's own cost per frame, and the allocations it makes. The
// ratio is read from the two run side by side (batches of frames in turn).
// Allocations are counted by the shared wrappers of the engine's allocation
// entry points (bench/support/AllocationCount.h), on every thread.
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/time/TimeManager.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace
{
// Times a player-loop frame and the bare manager passes, first each alone and then in alternating
// batches. SetUpFrame registers the classes and installs the managers once; each benchmark then
// adds its behaviours, runs warm-up frames, times its loop and destroys the behaviours, so that
// none stay on the lists for the next run. The managers and the hand-driven clock are shared and
// carry on from run to run, so every frame must be preceded by a clock advance.
const ClassID kBenchBehaviourClass = 228;

// Gives the update hooks a small side effect, the same for each of them.
int gUpdates = 0;

// A script with all three update passes; "system" members join the UpdateManager.
class BenchBehaviour : public Behaviour
{
public:
    BenchBehaviour(MemoryLabel label, int mode) : Behaviour(label, mode)
    {
        // The managers' lists are given nodes, so each node needs a pointer back to its behaviour.
        // Set here, before anything can join a list.
        for (BehaviourListNode& node : m_Nodes)
            node.behaviour = this;
    }
    // The nodes are members and die with the object, so they must be unlinked first or the lists
    // would keep pointers into freed memory.
    ~BenchBehaviour() override { LeaveUpdateLists(); }
    int DynamicClassID() const override { return kBenchBehaviourClass; }
    void FrameUpdate() override { ++gUpdates; }
    void FixedStepUpdate() override { ++gUpdates; }
    void LateFrameUpdate() override { ++gUpdates; }
    // A node can sit in one list at a time, so each of the four managers gets its own. All join
    // with order 0.
    void JoinUpdateLists() override
    {
        FixedBehaviourManagerInstance().AddBehaviour(m_Nodes[0], 0);
        BehaviourManagerInstance().AddBehaviour(m_Nodes[1], 0);
        LateBehaviourManagerInstance().AddBehaviour(m_Nodes[2], 0);
        UpdateManagerInstance().AddBehaviour(m_Nodes[3], 0);
    }
    void LeaveUpdateLists() override
    {
        for (BehaviourListNode& node : m_Nodes)
            BaseBehaviourManager::RemoveBehaviour(node);
    }

private:
    // By index: fixed, frame and late updates, then the UpdateManager.
    BehaviourListNode m_Nodes[4];
};

// The time in seconds that the TimeManager reads. Only AdvanceClock moves it, so the number of
// fixed steps in a frame does not depend on how fast the machine runs.
double gClock = 0.0;

struct Frame
{
    TimeManager* time;
    DelayedCallManager* calls;
    InputManager* input;
};

Frame& SetUpFrame()
{
    static Frame frame{};
    // The time pointer doubles as the "already set up" mark: the static starts zeroed, and later
    // calls return here without registering or installing anything twice.
    if (frame.time != nullptr)
        return frame;
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterClass_TimeManager();
    RegisterClass_DelayedCallManager();
    RegisterClass_InputManager();
    RegisterBenchClass<BenchBehaviour, Behaviour>(kBenchBehaviourClass, kClassBehaviour, "BenchBehaviour");
    RegisterAllClasses();
    InitializeAllClasses();
    // Set before the TimeManager is installed, so it never takes a reading from another clock.
    SetTimeManagerClock([] { return gClock; });
    frame.time = InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
    frame.calls = InstallGlobalManager<DelayedCallManager>(kClassDelayedCallManager, kDelayedCallManagerSlot);
    frame.input = InstallGlobalManager<InputManager>(kClassInputManager, kInputManagerSlot);
    CreateScreenManager<ScreenManager>().SetScreenSize(640.0f, 480.0f);
    SetCurrentGfxDevice(CreateNullGfxDevice());
    return frame;
}

std::vector<BenchBehaviour*> AddBehaviours(int count)
{
    std::vector<BenchBehaviour*> behaviours;
    for (int i = 0; i < count; ++i)
    {
        auto* behaviour =
            static_cast<BenchBehaviour*>(Object::CreateByClassID(kBenchBehaviourClass, 0, kMemBaseObject, 0));
        // These behaviours are created without a game object, so they are put on the lists by
        // hand.
        behaviour->JoinUpdateLists();
        behaviours.push_back(behaviour);
    }
    return behaviours;
}

void RemoveBehaviours(std::vector<BenchBehaviour*>& behaviours)
{
    // Destroying a behaviour runs its destructor, which takes its nodes off the lists. The vector
    // is cleared afterwards as its pointers are then dangling.
    for (BenchBehaviour* behaviour : behaviours)
        DestroyObjectNoChecks(behaviour);
    behaviours.clear();
}

// One fixed step's worth of real time a frame.
void AdvanceClock(Frame& frame) { gClock += (double)frame.time->GetFixedDeltaTime(); }

void Report(benchmark::State& state, uint64_t allocations)
{
    // Holds only where one iteration is one frame. Dividing as doubles keeps rare allocations
    // visible: 5 in 1,000 frames give 0.005, not 0.
    state.counters["allocations per frame"] = benchmark::Counter((double)allocations / (double)state.iterations());
    state.SetItemsProcessed(state.iterations());
}

// Arg: behaviours.
void BM_PlayerLoopFrame(benchmark::State& state)
{
    Frame& frame = SetUpFrame();
    std::vector<BenchBehaviour*> behaviours = AddBehaviours((int)state.range(0));
    for (int i = 0; i < 3; ++i) // past the first frames after the reset, lists integrated
    {
        AdvanceClock(frame);
        PlayerLoop();
    }
    // Read after the warm-up, so that creating the behaviours and the first frames' allocations
    // are left out.
    uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
    {
        AdvanceClock(frame);
        benchmark::DoNotOptimize(PlayerLoop());
    }
    // The count is taken before RemoveBehaviours, which keeps the teardown out of it.
    Report(state, AllocationCount() - allocationsBefore);
    RemoveBehaviours(behaviours);
}
// With 0 behaviours the time is the loop's own fixed cost; with 1,000 it also holds the calls into
// them.
BENCHMARK(BM_PlayerLoopFrame)->Arg(0)->Arg(1000);

// The same managers' passes, in the frame's order, with nothing around them.
void PlainFrame(Frame& frame)
{
    // Time moves first, because the fixed steps due below follow from it.
    frame.time->Update();
    frame.input->ProcessInput();
    frame.calls->Update(kRunStartupFrame);
    // Runs once for each fixed step that is due. The clock gains one fixed delta a frame, so that
    // is normally a single pass.
    while (frame.time->StepFixedTime())
    {
        FixedBehaviourManagerInstance().RunFixedUpdates();
        frame.calls->Update(kRunFixedFrameRate);
    }
    BehaviourManagerInstance().RunFrameUpdates();
    frame.calls->Update(kRunDynamicFrameRate);
    LateBehaviourManagerInstance().RunLateUpdates();
    // The dynamic-rate calls run a second time, now after the late updates.
    frame.calls->Update(kRunDynamicFrameRate);
    UpdateManagerInstance().RunFrameUpdates();
    frame.calls->Update(kEndOfFrame);
    // Comes last, so that the input gathered by ProcessInput stays current for all the passes
    // above.
    frame.input->NewInputFrame();
}

void BM_PlainManagerPasses(benchmark::State& state)
{
    Frame& frame = SetUpFrame();
    std::vector<BenchBehaviour*> behaviours = AddBehaviours((int)state.range(0));
    // The same three warm-up frames as for the loop, so both start their counts from a settled
    // state.
    for (int i = 0; i < 3; ++i)
    {
        AdvanceClock(frame);
        PlainFrame(frame);
    }
    uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
    {
        AdvanceClock(frame);
        PlainFrame(frame);
    }
    Report(state, AllocationCount() - allocationsBefore);
    RemoveBehaviours(behaviours);
}
BENCHMARK(BM_PlainManagerPasses)->Arg(0)->Arg(1000);

// Batches of loop frames and of plain frames in turn, so that a busy machine
// slows both alike: "ratio" is the loop's time over the plain passes'.
void BM_PlayerLoopOverPlainPasses(benchmark::State& state)
{
    // The clock is read around a whole batch, which spreads the cost of timing over 256 frames.
    const int kBatch = 256;
    Frame& frame = SetUpFrame();
    std::vector<BenchBehaviour*> behaviours = AddBehaviours((int)state.range(0));
    for (int i = 0; i < 3; ++i)
    {
        AdvanceClock(frame);
        PlayerLoop();
        // Each frame needs its own advance: without it the second of the pair would see no time
        // pass and have no fixed step to run.
        AdvanceClock(frame);
        PlainFrame(frame);
    }
    uint64_t allocationsBefore = AllocationCount();
    double loopSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state)
    {
        loopSeconds += SecondsFor([&] {
            for (int i = 0; i < kBatch; ++i)
            {
                AdvanceClock(frame);
                benchmark::DoNotOptimize(PlayerLoop());
            }
        });
        plainSeconds += SecondsFor([&] {
            for (int i = 0; i < kBatch; ++i)
            {
                AdvanceClock(frame);
                PlainFrame(frame);
            }
        });
    }
    // Frames run in each of the two ways, not in total: 10 iterations make 2,560 loop frames and
    // 2,560 plain ones.
    const double frames = (double)state.iterations() * kBatch;
    // The count covers both kinds of batch, hence the division by twice the frames. It is an
    // average over the two ways and does not tell them apart.
    state.counters["allocations per frame"] = (double)(AllocationCount() - allocationsBefore) / (2 * frames);
    state.counters["loop_ns"] = loopSeconds * 1e9 / frames;
    state.counters["plain_ns"] = plainSeconds * 1e9 / frames;
    // The frame counts are equal and cancel out, so the summed times can be divided directly. A
    // plain time of zero gives 0 instead of a division by zero.
    state.counters["ratio"] = plainSeconds > 0 ? loopSeconds / plainSeconds : 0;
    RemoveBehaviours(behaviours);
}
// The time reported per iteration covers 512 frames; the cost of one frame is in loop_ns and
// plain_ns.
BENCHMARK(BM_PlayerLoopOverPlainPasses)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
