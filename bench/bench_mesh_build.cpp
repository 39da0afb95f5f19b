// Building a 65,535-vertex mesh (positions, normals, colours, uv; 21,845
// triangles) through the mesh's setters and PrepareVertexBuffer on the OpenGL
// ES 2.0 device on Mesa, against filling one interleaved array from the same
// source arrays and glBufferData of it and of the indices (16-bit, converted
// from the same 32-bit source list) into two buffers made once. Both end
// with glFinish. A third benchmark prepares the built mesh again unchanged
// and reports its GL calls and allocations (both must be 0).
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchGLTarget.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times two ways of getting the same vertices and indices into OpenGL ES buffers, then the cost of
// preparing a mesh that has not changed. The three benchmarks share one lazily built fixture,
// which owns the context, the source arrays and the buffers, and each skips itself if that fixture
// is not ready. Both upload paths read the same source arrays and wait for GL to finish, so their
// times can be compared.
const int kVertexCount = 65535;
const int kTriangleCount = 21845;
const uint32_t kChannels = kVertexMaskPosition | kVertexMaskNormal | kVertexMaskColor | kVertexMaskUV;

// State stays usable only if ready is true; after a failed context the device and mesh are still
// null and the arrays empty.
struct MeshFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    std::vector<Vector3f> positions, normals;
    std::vector<ColorBytes> colors;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> triangles;
    Mesh* mesh = nullptr;
    // The plain path's array and buffers.
    std::vector<uint8_t> interleaved;
    std::vector<uint16_t> indices16;
    GLuint rawBuffers[2] = {};
    bool ready = false;

    MeshFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "mesh", 16))
            return;
        device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        Object::InitializeRegistry();
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterAllClasses();
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();

        for (int v = 0; v < kVertexCount; ++v)
        {
            // A 256-wide grid scaled to 0..1: vertex 65534 has column 254 and row 255, so x is
            // about 0.996 and y is 1.
            const float x = float(v % 256) / 255.0f, y = float(v / 256) / 255.0f;
            positions.emplace_back(x, y, 0.0f);
            normals.emplace_back(0.0f, 0.0f, 1.0f);
            colors.push_back(ColorBytes{ uint8_t(v), uint8_t(v >> 8), 128, 255 });
            uv.emplace_back(x, y);
        }
        // No vertex is shared: the last triangle, 21844, uses 65532, 65533 and 65534, so each
        // index fits in 16 bits.
        for (int t = 0; t < kTriangleCount; ++t)
            triangles.insert(triangles.end(), { uint32_t(3 * t), uint32_t(3 * t + 1), uint32_t(3 * t + 2) });
        mesh = Mesh::CreateForScript();
        // 36 bytes a vertex: position 12, normal 12, colour 4 and uv 8, or 2,359,260 bytes in all.
        // Sized here so that BuildRaw allocates nothing of its own.
        interleaved.resize(size_t(kVertexCount) * 36);
        indices16.resize(triangles.size());
        GL().glGenBuffers(2, rawBuffers);
        ready = mesh != nullptr;
    }

    void BuildMesh()
    {
        // Each run starts from a cleared mesh and sets every channel again, so repeated runs do
        // the whole job.
        mesh->Clear(true);
        mesh->SetVertices(positions.data(), kVertexCount);
        mesh->SetNormals(normals.data(), kVertexCount);
        mesh->SetColors32(colors.data(), kVertexCount);
        mesh->SetUV(0, uv.data(), kVertexCount);
        mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
        mesh->PrepareVertexBuffer(kChannels);
        // Waits for GL to complete the commands, so the measured time includes work the driver
        // deferred.
        GL().glFinish();
    }

    void BuildRaw()
    {
        uint8_t* out = interleaved.data();
        for (int v = 0; v < kVertexCount; ++v, out += 36)
        {
            // The offsets 0, 12, 24 and 28 and the 36-byte step go together; a changed channel
            // size also changes the resize in the constructor.
            memcpy(out, &positions[size_t(v)], 12);
            memcpy(out + 12, &normals[size_t(v)], 12);
            memcpy(out + 24, &colors[size_t(v)], 4);
            memcpy(out + 28, &uv[size_t(v)], 8);
        }
        for (size_t i = 0; i < triangles.size(); ++i)
            indices16[i] = uint16_t(triangles[i]);
        GL().glBindBuffer(GL_ARRAY_BUFFER, rawBuffers[0]);
        GL().glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size()), interleaved.data(), GL_STATIC_DRAW);
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawBuffers[1]);
        GL().glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices16.size() * 2), indices16.data(), GL_STATIC_DRAW);
        // Unbinds both buffers, since the mesh path uses the same context.
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GL().glFinish();
    }
};

MeshFixture& Fixture()
{
    // Built on first use and never deleted, so no GL clean-up runs at process exit.
    static MeshFixture* fixture = new MeshFixture();
    return *fixture;
}

void BM_MeshSettersAndPrepare(benchmark::State& state)
{
    MeshFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    // One untimed run first keeps first-use costs out of the loop.
    f.BuildMesh();
    for (auto _ : state)
        f.BuildMesh();
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_MeshSettersAndPrepare)->Unit(benchmark::kMillisecond);

void BM_RawInterleavedUpload(benchmark::State& state)
{
    MeshFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    f.BuildRaw();
    for (auto _ : state)
        f.BuildRaw();
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_RawInterleavedUpload)->Unit(benchmark::kMillisecond);

void BM_PrepareUnchanged(benchmark::State& state)
{
    MeshFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    // The mesh must already be prepared with the same channels, or the first timed call would do
    // the upload and be counted.
    f.BuildMesh();
    uint64_t glCalls = 0, allocations = 0;
    {
        GLCountingProxy proxy(GL());
        // Read after the proxy is made, so the proxy's own set-up is not counted.
        const uint64_t allocationsBefore = AllocationCount();
        for (auto _ : state)
            benchmark::DoNotOptimize(f.mesh->PrepareVertexBuffer(kChannels));
        allocations = AllocationCount() - allocationsBefore;
        glCalls = proxy.TotalCalls();
    }
    // Totals over all iterations, not per call: a single GL call anywhere in the loop shows up.
    state.counters["GL calls"] = double(glCalls);
    state.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_PrepareUnchanged);
} // namespace
