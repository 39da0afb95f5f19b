// The demo's title frame as the player draws it: the data builder writes the
// demo's Data folder (every assembly the player ships and the demo's scripts,
// OpenGL ES 3.0 allowed, as scripts/run-demo.sh writes it), and the shell
// starts in this process as the player's main starts it (the application
// controller launched and activated, the engine started on the next turn, on
// the OpenGL ES 3.0 device over Mesa's surfaceless context); each measured
// frame is one display-link tick and the run-loop turn after it. After the
// warm-up frames it reports
// - "render path allocations per frame": what the cameras' render passes
//   allocate (culling, the render loops, shadow maps, particles, text and
//   image effects of the render-texture cameras and the screen cameras),
//   counted by wrapping the camera render driver's two slots that the player
//   loop calls, less what the managed calls made inside them allocate (the
//   cameras' script callbacks, such as a script rebuilding its mesh in
//   OnPostRender; every call into managed code goes through the runtime's
//   invoke, which the benchmark wraps too). Scripts' updates, audio and the
//   rest of the frame stay out of it;
// - "camera script callback allocations per frame": those left out above;
// - "GUI repaint allocations per frame": the immediate-mode GUI pass after
//   the cameras, whose OnGUI scripts allocate as they please;
// - "allocations per frame": the whole tick on every thread (the jobs it
//   starts too), what the managed calls allocate inside the engine included;
//   any left fails the benchmark as well, except, in a sanitizer build, the
//   blocks taken from memory pools ("pool blocks per frame"), which are
//   system allocations there by design, unless a block takes its pool past
//   the most it ever had out (SteadyAllocationCount);
// - "engine over replay": the frame's time over that of its GL calls replayed
//   as plain calls on the same context (bench/support/GLFrameRecording.h):
//   exactly the calls of the frame, the present's flush and the shell's
//   invalidations too, and a replay that presents other pixels than the frame
//   fails the benchmark.
// The title scene's tour loads the next scene after 30 frames: the warm-up and
// the measured frames fit before that, and a frame that is no longer the
// title scene's fails the benchmark. Allocations are counted by the shared
// wrappers of the engine's allocation entry points (bench/support/
// AllocationCount.h) on every thread; the GL driver and the managed runtime
// are shared libraries whose own heap use is not the engine's and is not seen.
#include "Classes/GlesHelper.h"
#include "Classes/ProcessEntry.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellAnswers.h"
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchmarkProcess.h"
#include "bench/support/GLFrameRecording.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceRunLoop.h"
#include "runtime/bindings/InstallEngineRegistrations.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// Frames of the title scene before the measured ones: the first frames load
// shaders, fill the caches and pools and grow the kept lists. They are paced
// over a few seconds, each no shorter than kWarmUpFrameSeconds (under the
// time manager's longest step), so that the fountain reaches its steady count
// (its lifetime's worth of particles) and the measured frames see a title
// frame like the ones a player sees a few seconds in; they also pass the
// procedural quad's one colour change (the engine's frame 15, which starts a
// texture generation and logs a line), so the measured frames are the scene's
// steady ones.
const int kWarmUpFrames = 14;
const double kWarmUpFrameSeconds = 0.3;
// Measured frames; with the warm-up and the start's frames they stay under
// the tour's 30.
const int kMeasuredFrames = 12;
// Replays of the recorded frame a measured frame: each is timed alone.
const size_t kReplaysPerFrame = 3;

// The calling thread's processor seconds: the engine's own work and the
// driver's command processing on the main thread, without the rasterizer's
// threads.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string MakeFolder()
{
    char pattern[] = "/tmp/qorta-bench-title-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

// The allocations made inside the wrapped render slots and the GUI repaint,
// and those of the managed calls the render slots make (the cameras' script
// callbacks), which the render path's count leaves out.
int gInRenderSlot = 0;
thread_local int tManagedDepth = 0;
uint64_t gCallbackAllocations = 0;
uint64_t gRenderSlotAllocations = 0;
uint64_t gRepaintAllocations = 0;
void (*gRenderTextureTargetCameras)() = nullptr;
void (*gRenderScreenCameras)() = nullptr;
void (*gSendRepaint)() = nullptr;

template<void (**Slot)(), uint64_t* Count>
void CountedSlot()
{
    const uint64_t before = AllocationCount();
    const bool render = Count == &gRenderSlotAllocations;
    gInRenderSlot += render ? 1 : 0;
    if (*Slot != nullptr)
        (*Slot)();
    gInRenderSlot -= render ? 1 : 0;
    *Count += AllocationCount() - before;
}
} // namespace

// Every call into managed code goes through the runtime's invoke (wrapped at
// link time, bench/CMakeLists.txt): what one that a render slot makes
// allocates, from its start to its return, is the script's.
extern "C" MonoObject* __real_mono_runtime_invoke(MonoMethod* method, void* object, void** arguments,
                                                  MonoObject** exception);
extern "C" MonoObject* __wrap_mono_runtime_invoke(MonoMethod* method, void* object, void** arguments,
                                                  MonoObject** exception)
{
    const bool counted = gInRenderSlot > 0 && tManagedDepth == 0;
    const uint64_t before = AllocationCount();
    ++tManagedDepth;
    MonoObject* result = __real_mono_runtime_invoke(method, object, arguments, exception);
    --tManagedDepth;
    if (counted)
        gCallbackAllocations += AllocationCount() - before;
    return result;
}

// The present's flush (the platform's context calls the driver itself) and
// the shell's framebuffer invalidations (looked up apart from the engine's
// table) go through the engine's active table while the benchmark runs, so
// that a recorded frame holds every GL call the frame makes.
extern "C" void __real_glFlush();
extern "C" void __wrap_glFlush()
{
    if (gGLFunctions != nullptr && gGLFunctions->glFlush != nullptr)
        gGLFunctions->glFlush();
    else
        __real_glFlush();
}

namespace
{
void InvalidateThroughTable(unsigned target, int count, const unsigned* attachments)
{
    GL().glInvalidateFramebuffer(target, count, attachments);
}

// The pixels of the renderbuffer bound after a frame (the present binds the
// drawable's), read after the frame's own calls.
std::vector<uint8_t> PresentedPixels()
{
    GLint width = 0, height = 0;
    GL().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    GL().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    std::vector<uint8_t> pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
    if (!pixels.empty())
        GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

struct TitleFrame
{
    std::string bundle, root;
    QortaAppController* controller = nullptr;
    std::string failure;

    TitleFrame()
    {
        bundle = MakeFolder();
        root = MakeFolder();
        if (bundle.empty() || root.empty())
        {
            failure = "no temporary folder";
            return;
        }
        setenv(DeviceContainer::kRootEnvironmentVariable, root.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("QORTA_AUDIO_OUTPUT", "none", 1);
        setenv("QORTA_REACHABILITY", "none", 1);
        if (!WriteData())
            return;

        // main's order, over the bundle.
        DeviceContainer::SetBundlePath(bundle);
        PrepareProcess();
        InstallEngineRegistrations();
        static const char* argv[] = {"qorta-player", nullptr};
        EngineParseCommandLine(1, argv);
        RegisterModulesAndSymbols();
        RegisterShellAnswers();
        RegisterApplicationController();

        controller = new QortaAppController();
        DeviceApplicationHost::SetDelegate(controller);
        DeviceApplicationHost::Launch();
        DeviceRunLoop::RunOneTurn();
        DeviceApplicationHost::BecomeActive();
        DeviceRunLoop::RunOneTurn();
        if (!IsShellStarted() || !HasCurrentGfxDevice() || CurrentGfxDevice().GetRenderer() == kGfxRendererNull)
        {
            failure = "the shell did not start on an OpenGL ES device";
            return;
        }

        // Now that the engine filled them, the render slots count what they allocate.
        CameraRenderDriverSlots& cameras = Registered<CameraRenderDriverSlots>();
        gRenderTextureTargetCameras = cameras.RenderTextureTargetCameras;
        gRenderScreenCameras = cameras.RenderScreenCameras;
        cameras.RenderTextureTargetCameras = &CountedSlot<&gRenderTextureTargetCameras, &gRenderSlotAllocations>;
        cameras.RenderScreenCameras = &CountedSlot<&gRenderScreenCameras, &gRenderSlotAllocations>;
        GUISlots& gui = Registered<GUISlots>();
        gSendRepaint = gui.SendRepaint;
        gui.SendRepaint = &CountedSlot<&gSendRepaint, &gRepaintAllocations>;
        ShellGLExtensions& shellGL = GetShellGLExtensions();
        if (shellGL.invalidateFramebuffer != nullptr)
            shellGL.invalidateFramebuffer = &InvalidateThroughTable;
    }

    // The demo's Data folder as scripts/run-demo.sh writes it.
    bool WriteData()
    {
        CleanupAllClasses();
        Object::CleanupRegistry();
        RegisterClassesForDataBuilding();
        DataFolderOptions options;
        std::istringstream assemblies(QORTA_TITLE_FRAME_ASSEMBLIES);
        std::getline(assemblies, options.engineAssembly, '|');
        for (std::string path; std::getline(assemblies, path, '|');)
            options.gameAssemblies.push_back(path);
        options.targetIOSGraphics = 3;
        std::string error;
        const bool written = WriteDataFolder(bundle + "/Data", options, error);
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        UnregisterClassesForDataBuilding();
        if (!written)
            failure = "the data builder failed: " + error;
        return written;
    }

    // One display-link tick and the run-loop turn after it.
    static void Frame()
    {
        DeviceDisplayLink::FireAll();
        DeviceRunLoop::RunOneTurn();
    }

    void End()
    {
        if (controller != nullptr)
        {
            DeviceApplicationHost::Terminate();
            DeviceApplicationHost::SetDelegate(nullptr);
            delete controller;
            controller = nullptr;
        }
        std::error_code ignored;
        for (const std::string& folder : {bundle, root})
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
    }
};

TitleFrame*& TheTitleFrame()
{
    static TitleFrame* frame = nullptr;
    return frame;
}

void BM_TitleFrame(benchmark::State& state)
{
    TitleFrame*& frame = TheTitleFrame();
    if (frame != nullptr)
    {
        state.SkipWithError("the title scene runs once a process");
        return;
    }
    frame = new TitleFrame();
    if (!frame->failure.empty())
    {
        state.SkipWithError(frame->failure.c_str());
        return;
    }
    const auto warmUpStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        std::this_thread::sleep_until(warmUpStart + std::chrono::duration<double>(kWarmUpFrameSeconds * i));
        TitleFrame::Frame();
    }
    // The last warm-up frame's GL calls are recorded, and replayed once
    // before the measured frames so that the replay's own first use is done.
    GLFrameRecording recording;
    recording.Begin();
    TitleFrame::Frame();
    recording.End();
    if (GetLoadedLevelIndex() != 0)
    {
        state.SkipWithError("the title scene is gone before the measured frames");
        return;
    }
    const bool replayable = recording.Unreplayable().empty();
    // The replay draws what the frame drew, or it does not replay the frame.
    bool replayDrawsTheFrame = false;
    if (replayable)
    {
        const std::vector<uint8_t> framePixels = PresentedPixels();
        recording.StartState();
        recording.Replay();
        recording.Finish();
        replayDrawsTheFrame = !framePixels.empty() && PresentedPixels() == framePixels;
    }

    gRenderSlotAllocations = 0;
    gRepaintAllocations = 0;
    gCallbackAllocations = 0;
    // Each measured frame, then the replays of the recorded frame on the same
    // context, timed in turn so that both see the same load; each ends with
    // the same glFinish. The device forgets its state after the replays,
    // which change the context behind its caches.
    std::vector<double> frameSeconds, frameThreadSeconds, replaySeconds, replayThreadSeconds;
    frameSeconds.reserve(size_t(kMeasuredFrames));
    frameThreadSeconds.reserve(size_t(kMeasuredFrames));
    replaySeconds.reserve(size_t(kMeasuredFrames) * kReplaysPerFrame);
    replayThreadSeconds.reserve(size_t(kMeasuredFrames) * kReplaysPerFrame);
    uint64_t all = 0, steadyAllocations = 0, poolBlocks = 0;
    // Each measured frame's steady allocations, for a failed check to show
    // whether they came at once or frame after frame.
    std::vector<uint64_t> steadyByFrame;
    steadyByFrame.reserve(size_t(kMeasuredFrames));
    int measuredFrame = 0;
    for (auto _ : state)
    {
        SetAllocationTraceFrame(++measuredFrame);
        KeepAllocationTraces(true);
        const uint64_t before = AllocationCount(), steadyBefore = SteadyAllocationCount(),
                       poolBefore = PoolAllocationCount();
        const auto start = std::chrono::steady_clock::now();
        const double threadStart = ThreadSeconds();
        TitleFrame::Frame();
        recording.Finish();
        frameThreadSeconds.push_back(ThreadSeconds() - threadStart);
        frameSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        all += AllocationCount() - before;
        const uint64_t steady = SteadyAllocationCount() - steadyBefore;
        steadyAllocations += steady;
        steadyByFrame.push_back(steady);
        KeepAllocationTraces(false);
        poolBlocks += PoolAllocationCount() - poolBefore;
        if (!replayable)
            continue;
        for (size_t i = 0; i < kReplaysPerFrame; ++i)
        {
            recording.StartState();
            const auto replayStart = std::chrono::steady_clock::now();
            const double replayThreadStart = ThreadSeconds();
            recording.Replay();
            recording.Finish();
            replayThreadSeconds.push_back(ThreadSeconds() - replayThreadStart);
            replaySeconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - replayStart).count());
        }
        CurrentGfxDevice().InvalidateState();
    }
    const double frames = double(state.iterations());
    if (replayable)
    {
        const double engine = BenchMedian(frameSeconds), replay = BenchMedian(replaySeconds);
        state.counters["engine frame ms"] = engine * 1e3;
        state.counters["GL replay ms"] = replay * 1e3;
        state.counters["engine over replay"] = replay > 0 ? engine / replay : 0;
        state.counters["engine frame main thread CPU ms"] = BenchMedian(frameThreadSeconds) * 1e3;
        state.counters["GL replay main thread CPU ms"] = BenchMedian(replayThreadSeconds) * 1e3;
    }
    state.counters["GL calls per frame"] = double(recording.CallCount());
    state.counters["GL start state calls, untimed"] = double(recording.StartStateCallCount());
    state.counters["GL flushes per frame"] = double(recording.Calls(kGLFunction_glFlush));
    state.counters["GL framebuffer invalidations per frame"] = double(recording.Calls(kGLFunction_glInvalidateFramebuffer));
    state.counters["GL bytes handed over per frame"] = double(recording.DataBytes());
    const uint64_t renderPath = gRenderSlotAllocations - gCallbackAllocations;
    state.counters["allocations per frame"] = double(all) / frames;
    state.counters["pool blocks per frame"] = double(poolBlocks) / frames;
    state.counters["render path allocations per frame"] = double(renderPath) / frames;
    state.counters["camera script callback allocations per frame"] = double(gCallbackAllocations) / frames;
    state.counters["GUI repaint allocations per frame"] = double(gRepaintAllocations) / frames;
    if (GetLoadedLevelIndex() != 0)
        state.SkipWithError("the tour left the title scene during the measured frames");
    else if (!replayable)
    {
        const std::string error = "the recorded frame cannot be replayed: " + recording.Unreplayable();
        state.SkipWithError(error.c_str());
    }
    else if (!replayDrawsTheFrame)
        state.SkipWithError("the replay of the recorded frame presents other pixels than the frame");
    else if (steadyAllocations != 0)
    {
        std::string byFrame;
        for (uint64_t steady : steadyByFrame)
            byFrame += (byFrame.empty() ? "" : " ") + std::to_string(steady);
        const std::string error = "the title frame still allocates after warm-up: " + std::to_string(steadyAllocations) +
                                  " allocations in " + std::to_string(state.iterations()) + " frames (" +
                                  std::to_string(renderPath) + " in the render path, " +
                                  std::to_string(gCallbackAllocations) + " in the cameras' script callbacks, " +
                                  std::to_string(gRepaintAllocations) + " in the GUI repaint; " +
                                  std::to_string(all) + " allocations and " + std::to_string(poolBlocks) +
                                  " pool blocks in all; by measured frame: " + byFrame + ")";
        state.SkipWithError(error.c_str());
        std::fprintf(stderr, "%s", TracedAllocations().c_str());
    }
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);

void EndTitleFrame()
{
    if (TitleFrame* frame = TheTitleFrame())
        frame->End();
}
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProcess(argc, argv, &EndTitleFrame);
}
