// The utility library's managed code against the class library: decoding a
// 1 MB JSON document against the class library's JSON reader reading every
// token of it (target: at most 3 times), MD5 of a mebibyte against the class
// library's MD5 (target: at most 8 times), and modular powers at 1024 and 2048
// bits against System.Numerics (reported; a 2048-bit modulus is beyond the
// 2240-bit integer, whose squares it would need).
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct WebUtilWorld
{
    MonoClass* fixture = nullptr;
};

MonoMethod* Method(MonoClass* klass, const char* name) { return mono_class_get_method_from_name(klass, name, 1); }

int CallInt(MonoMethod* method, int argument)
{
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        MonoString* text = mono_object_to_string(exception, nullptr);
        char* utf8 = text != nullptr ? mono_string_to_utf8(text) : nullptr;
        fprintf(stderr, "%s\n", utf8 != nullptr ? utf8 : "a managed exception");
        mono_free(utf8);
        return -2;
    }
    if (result == nullptr)
        return -2;
    return *static_cast<int*>(mono_object_unbox(result));
}

MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        RegisterScriptManagerClassOnly();
        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("webutilbench")))
            return nullptr;
        MonoManager* manager = LoadBenchFixtureAssembly("WebUtilBenchFixture.dll");
        MonoClass* klass = manager->FindClass("WebUtilBenchFixture.dll", "WebUtilBench", "Fixture");
        if (klass == nullptr || CallInt(Method(klass, "Prepare"), 0) != 1)
            return nullptr;
        return klass;
    });
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Times the library's body against the baseline's, alternating, each pass
// after a collection; the counters are the medians.
void Compare(benchmark::State& state, const char* ours, const char* theirs, int argument, const char* label)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the web client or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* collect = Method(fixture, "Collect");
    MonoMethod* library = Method(fixture, ours);
    MonoMethod* baseline = Method(fixture, theirs);
    if (CallInt(library, argument) == -1)
    {
        state.SkipWithError("beyond the big integer's 2240 bits: a 2048-bit modulus needs 4096-bit squares");
        return;
    }
    std::vector<double> a, b;
    for (auto _ : state)
    {
        CallInt(collect, 0);
        a.push_back(SecondsFor([&] { benchmark::DoNotOptimize(CallInt(library, argument)); }));
        CallInt(collect, 0);
        b.push_back(SecondsFor([&] { benchmark::DoNotOptimize(CallInt(baseline, argument)); }));
    }
    const double mine = Median(a), reference = Median(b);
    state.counters["library_ms"] = mine * 1e3;
    state.counters["baseline_ms"] = reference * 1e3;
    state.counters["ratio"] = reference > 0 ? mine / reference : 0;
    state.SetLabel(label);
}

void BM_JsonDecodeAgainstClassLibraryReader(benchmark::State& state)
{
    Compare(state, "DecodeWithLibrary", "DecodeWithReference", 0, "1 MB document; target ratio <= 3");
}
BENCHMARK(BM_JsonDecodeAgainstClassLibraryReader)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Md5AgainstClassLibrary(benchmark::State& state)
{
    Compare(state, "Md5WithLibrary", "Md5WithReference", 0, "1 MiB; target ratio <= 8");
}
BENCHMARK(BM_Md5AgainstClassLibrary)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ModPowAgainstNumerics(benchmark::State& state)
{
    Compare(state, "ModPowWithLibrary", "ModPowWithNumerics", static_cast<int>(state.range(0)),
            state.range(0) == 0 ? "1024-bit base, exponent and modulus" : "2048-bit base, exponent and modulus");
}
BENCHMARK(BM_ModPowAgainstNumerics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(9);
} // namespace
