// One-frame mesh draws: a frame of 10,000 ScheduleMeshDraw calls and the
// frame's Clear, against appending the same (matrix, world bounds) records to
// an array reserved once. After the first frame a steady number of draws must
// take nothing from the heap: the renderers reuse their pool's blocks and the
// list keeps its capacity.
#include "bench/support/AllocationCount.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryPool.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <benchmark/benchmark.h>

#include <new>
#include <vector>

namespace
{
const int kDrawsPerFrame = 10000;

struct DrawRecord
{
    Matrix4x4f matrix;
    AABB worldBounds;
};

struct IntermediateFixture
{
    Mesh* mesh = nullptr;
    std::vector<Matrix4x4f> matrices;

    IntermediateFixture()
    {
        Object::InitializeRegistry();
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterAllClasses();
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        CreateRendererScene();
        mesh = Mesh::CreateForScript();
        const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
        for (int i = 0; i < kDrawsPerFrame; ++i)
            matrices.push_back(Matrix4x4f::FromTranslation(Vector3f(float(i % 100), float(i / 100), 0)));
    }
};

IntermediateFixture& Fixture()
{
    static IntermediateFixture fixture;
    return fixture;
}

void BM_ScheduleMeshDrawFrame(benchmark::State& state)
{
    IntermediateFixture& fixture = Fixture();
    IntermediateRenderers& list = RendererSceneInstance()->GetIntermediateRenderers();
    const PPtr<Qorta::Material> material;
    auto frame = [&] {
        for (const Matrix4x4f& matrix : fixture.matrices)
            benchmark::DoNotOptimize(ScheduleMeshDraw(matrix, fixture.mesh, material, 0, true, true, 0, nullptr));
        list.Clear(0);
    };
    frame(); // the first frame grows the pool and the list
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = AllocationCount();
        frame();
        allocations += AllocationCount() - before;
    }
    state.counters["heap_allocations_per_frame"] = double(allocations) / double(state.iterations());
}

void BM_AppendRecordsToReservedArray(benchmark::State& state)
{
    IntermediateFixture& fixture = Fixture();
    const AABB localBounds = fixture.mesh->GetLocalAABB();
    std::vector<DrawRecord> records;
    records.reserve(kDrawsPerFrame);
    for (auto _ : state)
    {
        for (const Matrix4x4f& matrix : fixture.matrices)
        {
            DrawRecord& record = records.emplace_back();
            record.matrix = matrix;
            TransformAABBByAbsMatrix(localBounds, matrix, record.worldBounds);
        }
        benchmark::DoNotOptimize(records.data());
        records.clear();
    }
}
} // namespace

// The counting library wraps the pool's calls for other programs; this one
// is linked without those wraps (pool blocks are not heap allocations), so
// the wrappers' calls to the real functions are satisfied here.
extern "C" void* __real__ZN10MemoryPool8AllocateEm(MemoryPool* pool, size_t size) { return pool->Allocate(size); }
extern "C" void __real__ZN10MemoryPool10DeallocateEPv(MemoryPool* pool, void* block) { pool->Deallocate(block); }
extern "C" void __real__ZN10MemoryPool13DeallocateAllEv(MemoryPool* pool) { pool->DeallocateAll(); }
extern "C" void __real__ZN10MemoryPoolC1EbPKciii(MemoryPool* pool, bool threadSafe, const char* name, int blockSize,
                                                 int largeBlockSize, int label)
{
    new (pool) MemoryPool(threadSafe, name, blockSize, largeBlockSize, label);
}

BENCHMARK(BM_ScheduleMeshDrawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendRecordsToReservedArray)->Unit(benchmark::kMicrosecond);
