// A frame of the game's touch poll: touchCount and GetTouch for ten touches,
// against ten bare internal calls that return a 40-byte record. The figures
// are the ratio of the two and what one poll frame allocates, managed and
// native (it should be nothing).
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
// Sizes the snapshot table and the number of presses, and the benchmark refuses to run unless
// GetTouchCount agrees with it.
const int kTouches = 10;
const int kFramesPerIteration = 2000;

// Ten four-byte fields: 1 + 2 + 2 + 2 + 1 + 1 + 1 = 10, so 40 bytes with no padding. GetTouch
// writes straight into it, so field order matters as much as size.
struct TouchRecord
{
    int id;
    float position[2];
    float rawPosition[2];
    float deltaPosition[2];
    float deltaTime;
    int tapCount;
    int phase;
};
static_assert(sizeof(TouchRecord) == 40, "the touch table's record");

TouchRecord gBareTouches[kTouches];

// Returns the record by value with no range check; index must stay within 0 to 9.
TouchRecord BareTouch(int index) { return gBareTouches[index]; }

// A Mono unmanaged thunk takes the managed arguments, then a trailing slot that receives a thrown
// exception.
typedef float (*PollThunk)(int frames, MonoException** exception);

struct BenchWorld
{
    PollThunk readTouches = nullptr;
    PollThunk readBare = nullptr;
};

DeviceView gView{0, 0, 320, 480};
std::vector<DeviceTouch*> gDeviceTouches;

// Ten fingers down in one event, then a frame: ten stationary touches.
void PressTenFingers()
{
    Registered<TouchInputSlots>().MainView = [] { return &gView; };
    for (int i = 0; i < kTouches; ++i)
    {
        DeviceTouch* touch = new DeviceTouch(&gView);
        // Touches lie at x = 0, 10, up to 90, so their positions differ.
        touch->Update(kDeviceTouchBegan, 10.0f * float(i), 20.0f, 1.0);
        gDeviceTouches.push_back(touch);
    }
    DeviceTouchEvent event{gDeviceTouches};
    InputTouchesBegan(gDeviceTouches, event);
    // Both advances must come before the copy below: gBareTouches is a snapshot and does not
    // follow later changes to the touch table.
    AdvanceTouchFrame();
    AdvanceTouchFrame();
    // The bare calls hand back the very records the table holds.
    for (int i = 0; i < kTouches; ++i)
        GetTouch(i, &gBareTouches[i]);
}

// Finds a method by name with one parameter, or gives null. The cast checks nothing, so the
// managed signature must match PollThunk: an int in, a float out.
PollThunk ThunkOf(MonoClass* klass, const char* name)
{
    ScriptingMethod method = ScriptClassFindMethodByName(klass, name, 1);
    return method.IsNull() ? nullptr : reinterpret_cast<PollThunk>(mono_method_get_unmanaged_thunk(method.method));
}

// Does the setup once and hands later calls the same result, since the benchmark library may enter
// the benchmark function several times while choosing its iteration count.
const BenchWorld* StartWorld()
{
    static BenchWorld world;
    static bool started = false;
    if (started)
        return world.readTouches != nullptr && world.readBare != nullptr ? &world : nullptr;
    // Set before the work, so a failed start is not retried: the thunks stay null and later calls
    // return null too.
    started = true;

    RegisterScriptManagerClassOnly();

    if (!StartBenchScriptingRuntime())
        return nullptr;
    // Registered before any fixture method runs, because Mono binds an internal call by this full
    // name when it is first needed.
    mono_add_internal_call("BehaviourFixtures.TouchPolling::BareTouch", (const void*)BareTouch);
    MonoManager* manager = LoadBenchFixtureAssembly("BehaviourFixture.dll");
    MonoClass* klass = manager->FindClass("BehaviourFixture.dll", "BehaviourFixtures", "TouchPolling");
    if (klass == nullptr)
        return nullptr;
    world.readTouches = ThunkOf(klass, "ReadTouches");
    world.readBare = ThunkOf(klass, "ReadBareTouches");
    PressTenFingers();
    return world.readTouches != nullptr && world.readBare != nullptr ? &world : nullptr;
}

// Times one thunk call covering all the frames, so the cost of entering managed code is spread
// over them. A managed exception gives -1, which no real duration can be.
double SecondsFor(PollThunk poll, int frames, float* sum)
{
    auto start = std::chrono::steady_clock::now();
    MonoException* exception = nullptr;
    *sum = poll(frames, &exception);
    return exception != nullptr ? -1.0 : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TouchPollAgainstBareCalls(benchmark::State& state)
{
    const BenchWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime or the fixture assembly is not available");
        return;
    }
    if (GetTouchCount() != kTouches)
    {
        state.SkipWithError("the touch table does not hold ten touches");
        return;
    }
    float touchSum = 0, bareSum = 0;
    // Warm both paths (compilation, first binding) before anything is counted.
    SecondsFor(world->readTouches, 10, &touchSum);
    SecondsFor(world->readBare, 10, &bareSum);

    // The native count is read innermost, so whatever the heap size queries allocate stays out of
    // it.
    const int64_t managedBefore = mono_gc_get_used_size();
    const uint64_t nativeBefore = AllocationCount();
    SecondsFor(world->readTouches, kFramesPerIteration, &touchSum);
    const uint64_t nativeAllocations = AllocationCount() - nativeBefore;
    const int64_t managedGrowth = mono_gc_get_used_size() - managedBefore;

    double touchSeconds = 0, bareSeconds = 0;
    for (auto _ : state)
    {
        // The two polls alternate within an iteration, so a change in machine load tends to touch
        // both sides of the ratio.
        touchSeconds += SecondsFor(world->readTouches, kFramesPerIteration, &touchSum);
        bareSeconds += SecondsFor(world->readBare, kFramesPerIteration, &bareSum);
        benchmark::DoNotOptimize(touchSum);
        benchmark::DoNotOptimize(bareSum);
    }
    // Exact float comparison works only while both polls add the same values in the same order.
    if (touchSum != bareSum)
        state.SkipWithError("the two polls read different touches");
    // With 50 iterations this is 100,000 frames, so 0.2 s of touch polling reads as 2,000 ns per
    // frame.
    const double frames = double(state.iterations()) * kFramesPerIteration;
    state.counters["touch_frame_ns"] = touchSeconds * 1e9 / frames;
    state.counters["bare_frame_ns"] = bareSeconds * 1e9 / frames;
    state.counters["ratio"] = bareSeconds > 0 ? touchSeconds / bareSeconds : 0;
    // A collection during the counted run can shrink the used heap, so negative growth is reported
    // as zero.
    state.counters["managed_bytes_per_frame"] = double(managedGrowth > 0 ? managedGrowth : 0) / kFramesPerIteration;
    state.counters["native_allocations_per_frame"] = double(nativeAllocations) / kFramesPerIteration;
}
// The library's own time per iteration covers 2,000 frames of each poll together; the separate
// costs are in the counters.
BENCHMARK(BM_TouchPollAgainstBareCalls)->Unit(benchmark::kMillisecond);
} // namespace
