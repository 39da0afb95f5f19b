// Gathering a 10-parameter program layout (four vectors, two floats, two
// matrices, a texture and a buffer, from the sheet, the global sheet and the
// device's values) into its packed buffer: time per parameter and allocations
// per call, for a plain draw and for a recorded one (patches kept), against
// the same lookups written by hand in the same order.
#include "bench/support/AllocationCount.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramPatches.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/PropertySheet.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
// Times three ways of filling one packed parameter buffer, all from the same fixture. The fixture
// declares the layout, sets values and sizes the buffer; one benchmark then gathers without
// patches, one gathers into a patch set that is reused, and one replays the lookups from a
// prepared list of steps. Each takes an allocation count after its setup and hands it to a shared
// reporter when its loop ends. This constant divides the measured time, so it must equal the
// number of parameters the fixture adds.
const int kParameterCount = 10;

// Built anew by each benchmark before its timing starts. The values set here must cover the names
// in the layout that nothing else supplies, because the handwritten loop dereferences lookup
// results without a null check.
struct GatherFixture
{
    Tintwork::PropertySheet sheet;
    GpuProgramParamLayout layout;
    std::vector<uint8_t> buffer;

    GatherFixture()
    {
        Tintwork::InitializeModule();
        Tintwork::PropertySheet& global = *Tintwork::GlobalPropertySheet();
        const char* vectors[] = {"_Color", "_SpecColor", "_Emission", "_Time"}; // _Time: the device's
        for (int i = 0; i < 4; ++i)
            layout.AddVectorParam(i, kShaderParamFloat, 4, vectors[i], -1, nullptr);
        layout.AddVectorParam(4, kShaderParamFloat, 1, "_Shininess", -1, nullptr);
        layout.AddVectorParam(5, kShaderParamFloat, 1, "_GlobalFade", -1, nullptr); // the global sheet's
        layout.AddMatrixParam(6, kShaderParamFloat, "_Rotation", 4, 4, -1, nullptr);
        layout.AddMatrixParam(7, kShaderParamFloat, "qorta_MatrixVP", 4, 4, -1, nullptr);
        layout.AddTextureParam(8, 0, "_MainTex", 2, nullptr);
        layout.AddBufferParam(9, "_Bones", nullptr);
        // Sorting comes before the size is read and before the handwritten benchmark copies the
        // parameter order.
        layout.EnsureSorted();

        sheet.SetVectorProperty(FastPropertyName("_Color"), Vector4f(1, 0.5f, 0.25f, 1).GetPtr());
        sheet.SetVectorProperty(FastPropertyName("_SpecColor"), Vector4f(0.5f, 0.5f, 0.5f, 1).GetPtr());
        sheet.SetVectorProperty(FastPropertyName("_Emission"), Vector4f(0, 0, 0, 0).GetPtr());
        sheet.SetFloatProperty(FastPropertyName("_Shininess"), 0.7f);
        global.SetFloatProperty(FastPropertyName("_GlobalFade"), 0.3f);
        const float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The 16 floats match the 4 by 4 matrix declared above and the count the handwritten
        // lookup asks for.
        sheet.SetFloatArray(FastPropertyName("_Rotation"), 16, rotation);
        sheet.SetTextureFromID(FastPropertyName("_MainTex"), 12, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
        sheet.SetBuffer(FastPropertyName("_Bones"), 3);
        buffer.resize(size_t(layout.GetValuesSize()));
    }
};

void ReportPerCall(benchmark::State& state, uint64_t allocationsBefore)
{
    // Read first, so that allocations made by adding the counters below are not counted.
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    // An inverted rate gives seconds per parameter: 1,000,000 calls in 0.5 s are 10,000,000
    // parameters, so 5e-8, which the console prints with an n suffix as 50n.
    state.counters["ns per parameter"] = benchmark::Counter(
        double(state.iterations()) * kParameterCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations per call"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

void BM_GatherValues(benchmark::State& state)
{
    GatherFixture fixture;
    const uint64_t before = AllocationCount();
    for (auto _ : state)
    {
        uint8_t* end = fixture.layout.GatherValues(fixture.sheet, fixture.buffer.data(), fixture.buffer.data(),
                                                   nullptr, nullptr);
        benchmark::DoNotOptimize(end);
        // Makes the compiler treat the buffer's bytes as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    ReportPerCall(state, before);
}
BENCHMARK(BM_GatherValues);

void BM_GatherValuesForRecording(benchmark::State& state)
{
    GatherFixture fixture;
    GpuProgramPatchSet patches;
    bool missing = false;
    // The first recording sizes the patch lists; later ones reuse them.
    fixture.layout.GatherValues(fixture.sheet, fixture.buffer.data(), fixture.buffer.data(), &patches, &missing);
    // Taken after the untimed first recording, so growth of the lists there stays out of the
    // result.
    const uint64_t before = AllocationCount();
    for (auto _ : state)
    {
        // Each recording starts from an empty set, as the first one did.
        patches.Clear();
        uint8_t* end = fixture.layout.GatherValues(fixture.sheet, fixture.buffer.data(), fixture.buffer.data(),
                                                   &patches, &missing);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
    ReportPerCall(state, before);
}
BENCHMARK(BM_GatherValuesForRecording);

// The same ten lookups and writes, in the layout's sorted order, by hand.
void BM_HandWrittenLookups(benchmark::State& state)
{
    GatherFixture fixture;
    struct Step
    {
        FastPropertyName name;
        int kind; // 0 float, 1 vector, 2 matrix, 3 texture, 4 buffer
    };
    // Names and kinds are resolved here, outside the timing. One row and one column gives kind 0,
    // one row with more columns kind 1, and several rows kind 2, so _Rotation with 4 rows becomes
    // 2.
    std::vector<Step> steps;
    for (const GpuProgramParamLayout::ValueParam& param : fixture.layout.GetValueParams())
        steps.push_back({param.m_Name, param.m_RowCount != 1 ? 2 : param.m_ColCount == 1 ? 0 : 1});
    // Index 0 is enough, as the fixture adds one texture and one buffer; both follow the values.
    steps.push_back({fixture.layout.GetTextureParams()[0].m_Name, 3});
    steps.push_back({fixture.layout.GetBufferParams()[0].m_Name, 4});
    const uint64_t before = AllocationCount();
    for (auto _ : state)
    {
        // Every pass rewrites the buffer from its start and advances 6 * 16 + 2 * 68 + 80 + 4 =
        // 316 bytes.
        uint8_t* out = fixture.buffer.data();
        for (const Step& step : steps)
        {
            Tintwork::PropertySource source;
            switch (step.kind)
            {
            case 0:
            {
                // A float fills a whole 16-byte slot, padded with zeros.
                const float value[4] = {*fixture.sheet.LookupFloat(step.name, source), 0, 0, 0};
                std::memcpy(out, value, 16);
                out += 16;
                break;
            }
            case 1:
                std::memcpy(out, fixture.sheet.LookupVector(step.name, source), 16);
                out += 16;
                break;
            case 2:
            {
                // A matrix is preceded by its element count: 4 bytes plus 16 floats of 4 bytes
                // make 68.
                const int32_t count = 16;
                std::memcpy(out, &count, 4);
                std::memcpy(out + 4, fixture.sheet.LookupFloatArray(step.name, 16, source), 64);
                out += 68;
                break;
            }
            case 3:
            {
                TextureBindingRecord record;
                fixture.sheet.LookupTexture(step.name, 2, source)->PrepareBinding(0, FastPropertyName(),
                                                                                 &fixture.sheet, &record);
                std::memcpy(out, &record, sizeof(record));
                out += 80;
                break;
            }
            default:
                std::memcpy(out, fixture.sheet.LookupBuffer(step.name, source), 4);
                out += 4;
                break;
            }
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    ReportPerCall(state, before);
}
BENCHMARK(BM_HandWrittenLookups);
} // namespace
