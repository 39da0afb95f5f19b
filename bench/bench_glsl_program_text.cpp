// Cutting the "VERTEX" block out of program text that nests many "#if"
// lines, as a downloaded bundle may carry: the time per byte must stay flat
// as the nesting deepens (the reported complexity is linear).
#include "runtime/gfx/gles/GlslProgramText.h"

#include <benchmark/benchmark.h>

namespace
{
EngineString NestedText(int depth)
{
    EngineString text = "#ifdef VERTEX\n";
    for (int level = 0; level < depth; ++level)
        text += "#if A\n";
    for (int level = 0; level <= depth; ++level)
        text += "#endif\n";
    return text;
}

void BM_ExtractDeeplyNestedSection(benchmark::State& state)
{
    const EngineString text = NestedText(int(state.range(0)));
    EngineString section;
    for (auto _ : state)
    {
        ExtractShaderSection(section, "VERTEX", text, nullptr);
        benchmark::DoNotOptimize(section.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExtractDeeplyNestedSection)->RangeMultiplier(4)->Range(256, 16384)->Complexity();
} // namespace
