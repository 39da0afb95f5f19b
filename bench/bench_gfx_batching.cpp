// A static batch of 100 triangle-list sub-meshes of one vertex buffer, opened,
// filled and drawn through the device that draws nothing, against memcpy of
// the same indices into one buffer: what batching adds over copying.
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceNull.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kSubmeshCount = 100;
const int kIndicesPerSubmesh = 300; // 100 triangles each: 30,000 indices in all

struct Submeshes
{
    Submeshes()
    {
        indices.resize((size_t)kSubmeshCount * kIndicesPerSubmesh);
        // The modulus keeps values within uint16_t; with 30,000 entries it never wraps, so they
        // run 0 to 29,999.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = (uint16_t)(i % 60000);
    }
    std::vector<uint16_t> indices;
};

const Submeshes& TheSubmeshes()
{
    // Built on the first call and shared by both benchmarks, which fetch it before their loops, so
    // filling it is not timed.
    static const Submeshes submeshes;
    return submeshes;
}

void BM_StaticBatch100Submeshes(benchmark::State& state)
{
    const Submeshes& meshes = TheSubmeshes();
    GfxDeviceNull device;
    VBO* vbo = device.MakeVBO();
    const int channelsStorage = 0;
    const ChannelAssigns& channels = *reinterpret_cast<const ChannelAssigns*>(&channelsStorage);
    const Matrix4x4f identity;
    for (auto _ : state)
    {
        device.OpenStaticBatch(channels, kPrimitiveTriangles);
        // The index pointer is the same for every sub-mesh; only the byte offset tells them apart:
        // s = 2 gives 2 * 300 * 2 = 1200.
        for (int s = 0; s < kSubmeshCount; ++s)
            device.AddStaticBatchSubmesh((uint32_t)s * 100, 100, (uint32_t)(s * kIndicesPerSubmesh * sizeof(uint16_t)),
                                         meshes.indices.data(), kIndicesPerSubmesh);
        device.CloseStaticBatch(*vbo, identity.GetPtr(), 0);
        benchmark::ClobberMemory();
    }
    device.ReleaseVBO(vbo);
    // Items are sub-meshes, as in the memcpy benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kSubmeshCount);
}
BENCHMARK(BM_StaticBatch100Submeshes);

void BM_MemcpyOf100Submeshes(benchmark::State& state)
{
    const Submeshes& meshes = TheSubmeshes();
    // Sized to all 30,000 indices before the loop, so no allocation is timed.
    std::vector<uint16_t> destination(meshes.indices.size());
    for (auto _ : state)
    {
        uint16_t* out = destination.data();
        // One 600-byte copy per sub-mesh rather than a single 60,000-byte one, to match the
        // batch's granularity.
        for (int s = 0; s < kSubmeshCount; ++s, out += kIndicesPerSubmesh)
            memcpy(out, meshes.indices.data() + (size_t)s * kIndicesPerSubmesh, kIndicesPerSubmesh * sizeof(uint16_t));
        // Nothing reads the destination, so without this and the clobber the compiler could drop
        // the copies.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSubmeshCount);
}
BENCHMARK(BM_MemcpyOf100Submeshes);
} // namespace
