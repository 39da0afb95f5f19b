// Sprite image geometry: a tiled image at the tile cap (10,000 centre quads)
// and a nine-sliced image, each rebuilt and uploaded through its canvas
// renderer, against the same quads (same positions and uvs) emitted into one
// reused list by a plain C# loop and uploaded the same way. Each sample is
// one rebuild, in blocks of one side. Counters: "ratio" of the two medians
// for each image (target <= 1.3) and "managed_bytes_per_rebuild" of the image
// side after warm-up (target 0).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const int kRebuildsPerBlock = 10;

MonoClass* StartFixture()
{
    static MonoClass* fixture = nullptr;
    static const bool ready = [] {
        StartBenchPlayerEngine();
        CreateScreenManager<ScreenManager>().SetScreenSize(1024.0f, 768.0f);
        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("uispritebench")))
            return false;
        auto* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        manager->SetAssemblyNames({"QortaEngine.dll", "", "QortaEngine.UI.dll", "UiSpriteGeometryBenchFixture.dll"});
        manager->ReloadAssembly();
        fixture = manager->FindClass("UiSpriteGeometryBenchFixture.dll", "UiSpriteGeometryBench", "Fixture");
        return fixture != nullptr && CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), 0) == 1;
    }();
    return ready ? fixture : nullptr;
}

void RunImageAgainstPlain(benchmark::State& state, const char* image, const char* plain)
{
    MonoClass* fixture = BenchFixtureOrSkip(state, StartFixture(), "the managed runtime or the benchmark's assemblies are not available, or the plain quads differ from the image's");
    if (fixture == nullptr)
        return;
    MonoMethod* imageSide = BenchFixtureMethod(fixture, image);
    MonoMethod* plainSide = BenchFixtureMethod(fixture, plain);
    for (int warm = 0; warm < 5; ++warm)
    {
        CallBenchInt(imageSide, 0);
        CallBenchInt(plainSide, 0);
    }
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        MonoMethod* method = side == 0 ? imageSide : plainSide;
        for (int n = 0; n < kRebuildsPerBlock; ++n)
            sideTimes.push_back(SecondsFor([method] { CallBenchInt(method, 0); }));
    });
    const double imageMedian = BenchMedian(times[0]), plainMedian = BenchMedian(times[1]);
    state.counters["image_us"] = imageMedian * 1e6;
    state.counters["plain_us"] = plainMedian * 1e6;
    state.counters["ratio"] = plainMedian > 0 ? imageMedian / plainMedian : 0;

    const int kCounted = 50;
    CallBenchInt(BenchFixtureMethod(fixture, "MarkHeap"), 0);
    for (int n = 0; n < kCounted; ++n)
        CallBenchInt(imageSide, 0);
    state.counters["managed_bytes_per_rebuild"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 1.3, 0 bytes a rebuild");
}

void BM_TiledImageAtTheCapAgainstPlainQuads(benchmark::State& state) { RunImageAgainstPlain(state, "TiledImage", "TiledPlain"); }
void BM_NineSlicedImageAgainstPlainQuads(benchmark::State& state) { RunImageAgainstPlain(state, "SlicedImage", "SlicedPlain"); }
BENCHMARK(BM_TiledImageAtTheCapAgainstPlainQuads)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_NineSlicedImageAgainstPlainQuads)->Unit(benchmark::kMicrosecond)->Iterations(40);
} // namespace
