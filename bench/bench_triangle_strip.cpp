// Triangle strips from grids (long strips) and from separate triangle pairs
// (many short strips) of 1k, 10k and 100k triangles: time per triangle
// should stay flat as the mesh grows. The "Fresh" runs make a new builder per
// mesh and so also pay for first-touch memory.
#include "runtime/core/geometry/TriangleStripBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<uint32_t> Grid(int triangles)
{
    const int width = (int)std::sqrt((double)triangles / 2.0);
    const int height = triangles / 2 / width;
    std::vector<uint32_t> indices;
    const uint32_t row = (uint32_t)width + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v = (uint32_t)y * row + (uint32_t)x;
            indices.insert(indices.end(), {v, v + row, v + 1, v + 1, v + row, v + row + 1});
        }
    return indices;
}

std::vector<uint32_t> Pairs(int triangles)
{
    std::vector<uint32_t> indices;
    for (uint32_t pair = 0; pair < (uint32_t)triangles / 2; ++pair)
    {
        const uint32_t v = pair * 4;
        indices.insert(indices.end(), {v, v + 1, v + 2, v + 2, v + 1, v + 3});
    }
    return indices;
}

// A builder kept across meshes, as a mesh tool keeps it: after the first mesh
// its scratch is in place, which leaves the strip work itself.
void Run(benchmark::State& state, const std::vector<uint32_t>& indices)
{
    const uint32_t triangles = (uint32_t)(indices.size() / 3);
    TriangleStripBuilder builder;
    for (auto _ : state)
    {
        TriangleStripResult result;
        builder.Init(triangles, indices.data());
        builder.Compute(result);
        benchmark::DoNotOptimize(result.vertices);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * triangles);
}

void RunFresh(benchmark::State& state, const std::vector<uint32_t>& indices)
{
    const uint32_t triangles = (uint32_t)(indices.size() / 3);
    for (auto _ : state)
    {
        TriangleStripBuilder builder;
        TriangleStripResult result;
        builder.Init(triangles, indices.data());
        builder.Compute(result);
        benchmark::DoNotOptimize(result.vertices);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * triangles);
}

void BM_TriangleStripGrid(benchmark::State& state) { Run(state, Grid((int)state.range(0))); }
void BM_TriangleStripPairs(benchmark::State& state) { Run(state, Pairs((int)state.range(0))); }
void BM_TriangleStripGridFresh(benchmark::State& state) { RunFresh(state, Grid((int)state.range(0))); }
void BM_TriangleStripPairsFresh(benchmark::State& state) { RunFresh(state, Pairs((int)state.range(0))); }
} // namespace

BENCHMARK(BM_TriangleStripGrid)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriangleStripPairs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriangleStripGridFresh)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriangleStripPairsFresh)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
