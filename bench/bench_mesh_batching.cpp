// One frame of 10,000 mesh renderers of a 24-vertex cube (position, normal,
// uv; each with its own world matrix; one pass) handed to BatchRenderer and
// drawn on the OpenGL ES 2.0 device into a 16 x 16 Mesa target, three ways:
// dynamic batches (the cubes transformed on the processor, 12 draws), static
// batches (4 combined meshes of 2,500 cubes, 8 draws) and unbatched (dynamic
// batching off, 10,000 draws). Each batched way runs against plain GL doing
// the same work with the program the device drew with: for the dynamic
// batches a plain loop transforms every cube into one client array and offsets
// its indices, then draws the same index ranges; for the static batches the
// same index ranges of the combined meshes' own buffers. Every frame ends with
// glFinish. The engine's frames report their draw calls and their allocations
// per frame after warm-up.
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchScene.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshCombiner.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/serialize/BuildSettings.h"

#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One shared fixture holds the cubes twice, as separate renderers of one small mesh and as
// sub-meshes of four combined meshes. The engine frames add renderers to a BatchRenderer and flush
// it, and the raw frames issue their own GL calls from draw ranges computed once in the
// constructor. A raw benchmark first runs the matching engine frame, because it takes over the
// program that frame drew with and the GL state it left. Raw calls bypass the device, so its
// cached state is invalidated before engine frames are drawn again.
const int kCubes = 10000;
const int kStaticMeshes = 4;
// 2,500 cubes of 24 vertices are 60,000 vertices per combined mesh, which 16-bit indices can still
// address. Fewer, larger meshes would pass that limit.
const int kCubesPerStaticMesh = kCubes / kStaticMeshes;
const int kCubeVertices = 24;
const int kCubeIndices = 36;
const int kTargetSize = 16;
// The batching code's limits, which decide where the baselines split their draws.
const int kDynamicBatchIndexLimit = 32000;
// 49,152 indices hold 1,365 whole cubes of 36, so the 2,500 cubes of a combined mesh take two
// draws.
const int kStaticBatchIndexLimit = 0xC000;
// The device program's attribute locations of the three channels.
const GLuint kPositionLocation = 0, kNormalLocation = 2, kUVLocation = 3;

struct RawVertex
{
    // The size of this struct is the stride given to GL for the three attributes.
    Vector3f position;
    Vector3f normal;
    Vector2f uv;
};

// Four vertices per face, each face its own normal.
void MakeCube(std::vector<Vector3f>& positions, std::vector<Vector3f>& normals, std::vector<Vector2f>& uv,
              std::vector<uint32_t>& indices)
{
    // Half the edge length. A cube is 0.02 wide in a clip range of 2, about 0.16 of a pixel on the
    // 16-pixel target, so the cost lies in vertices and draw calls and hardly in filling pixels.
    const float s = 0.01f;
    const int faces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    const Vector3f faceNormals[6] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const Vector2f corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int f = 0; f < 6; ++f)
    {
        for (int c = 0; c < 4; ++c)
        {
            positions.emplace_back(s * faces[f][c][0], s * faces[f][c][1], s * faces[f][c][2]);
            normals.push_back(faceNormals[f]);
            uv.push_back(corners[c]);
        }
        // Four vertices were just added for this face, so its first index is 4 times the face
        // number: face 2 gives the triangles 8, 9, 10 and 8, 10, 11.
        const uint32_t b = uint32_t(4 * f);
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
}

// Cube i's world matrix: spread over the target, each turned a little
// differently about z.
Matrix4x4f CubeWorld(int i)
{
    // The cubes form a grid of 100 by 100 from -0.95 to 0.95. Cube 250 is in column 50 and row 2,
    // near x 0.01 and y -0.91, turned by 0.25 radians.
    const float angle = 0.001f * float(i);
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix4x4f m = Matrix4x4f::FromTranslation(
        Vector3f(-0.95f + 1.9f * float(i % 100) / 99.0f, -0.95f + 1.9f * float(i / 100) / 99.0f, 0.0f));
    // The matrix is stored by columns, so elements 0 and 1 are the first column and 4 and 5 the
    // second. Only this 2 x 2 part is replaced, and the translation set above stays.
    m.m_Data[0] = c;
    m.m_Data[1] = s;
    m.m_Data[4] = -s;
    m.m_Data[5] = c;
    return m;
}

// Draw counts of one engine frame, read from GL.
struct FrameCounts
{
    int drawElements = 0;
    int drawArrays = 0;
};

// Owns everything the benchmarks share. The constructor returns early when a step fails and leaves
// ready false, so the frame methods may only be called once ready has been tested.
struct BatchingFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    BuildSettings* buildSettings = nullptr;
    ChannelAssigns channels;
    BatchRenderer batches;

    std::vector<Vector3f> cubePositions, cubeNormals;
    std::vector<Vector2f> cubeUV;
    std::vector<uint32_t> cubeIndices;
    Mesh* cube = nullptr;
    std::vector<Matrix4x4f> worlds;
    std::vector<MeshRenderer*> renderers;

    // Starts as null pointers, which lets the test at the end of the constructor see a mesh that
    // was not made.
    Mesh* combined[kStaticMeshes] = {};
    std::vector<MeshRenderer*> staticRenderers;

    // The plain GL side.
    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    std::vector<RawVertex> rawVertices;
    std::vector<uint16_t> rawIndices;
    // [first cube, end cube) of each draw.
    std::vector<std::pair<int, int>> dynamicDraws;
    std::vector<std::pair<int, int>> staticDraws; // within one combined mesh
    bool ready = false;

    BatchingFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "meshbatching", kTargetSize))
            return;
        device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        const Matrix4x4f identity;
        device->AssignProjectionMatrix(identity.GetPtr());
        device->AssignViewMatrix(identity.GetPtr());
        device->AssignViewport(0, 0, kTargetSize, kTargetSize);
        device->ApplyBlendState(device->MakeBlendState(GfxBlendStateDesc{}), 0.0f);
        device->ApplyDepthState(device->MakeDepthState(GfxDepthStateDesc{}));
        device->ApplyRasterState(device->MakeRasterState(GfxRasterStateDesc{}));

        // The single classes are registered first, then RegisterAllClasses and
        // InitializeAllClasses run, and only after that are objects created by class ID.
        Object::InitializeRegistry();
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Renderer();
        RegisterClass_MeshRenderer();
        RegisterClass_BuildSettings();
        CreateMessageHandlerTable();
        RegisterAllClasses();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        GlobalManagerTable::SetupClassIDs();
        CreateRendererScene();
        buildSettings = static_cast<BuildSettings*>(
            Object::CreateByClassID(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault));
        buildSettings->ResetToDefaults();
        // The same object stays reachable through buildSettings, which is how SetDynamicBatching
        // changes the setting between benchmarks.
        SetGlobalManagerSlot(kBuildSettingsSlot, buildSettings);

        // Position, normal and one uv set. RawStaticFrame asks for its vertex buffer with the mask
        // of these same bindings, so both ways read the same channels.
        for (ShaderChannel c : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTexCoord0})
            channels.Bind(c, ShaderChannelBinding::DefaultSlotForChannel(c));

        MakeCube(cubePositions, cubeNormals, cubeUV, cubeIndices);
        cube = NewCubeMesh();
        // worlds and renderers are filled in step and share the cube's number as index, which the
        // frame loops rely on.
        for (int i = 0; i < kCubes; ++i)
        {
            worlds.push_back(CubeWorld(i));
            renderers.push_back(NewRenderer(cube));
        }
        for (int first = 0; first < kCubes;)
        {
            // 32,000 / 36 gives 888 whole cubes per draw. 10,000 cubes make 11 full draws and a
            // last one of 232, so 12 in all.
            const int end = std::min(kCubes, first + kDynamicBatchIndexLimit / kCubeIndices);
            dynamicDraws.emplace_back(first, end);
            first = end;
        }

        // The static meshes: each cube a sub-mesh of its combined mesh, in
        // world space.
        for (int m = 0; m < kStaticMeshes; ++m)
        {
            std::vector<CombineInstance> instances;
            for (int k = 0; k < kCubesPerStaticMesh; ++k)
            {
                CombineInstance instance;
                instance.mesh = cube;
                // Mesh m takes the cubes from m times 2,500 on: mesh 1 with k = 3 holds cube
                // 2,503. staticRenderers is filled in this order too.
                instance.transform = worlds[size_t(m * kCubesPerStaticMesh + k)];
                instances.push_back(instance);
            }
            combined[m] = Mesh::CreateForScript();
            // A failed combination ends the constructor here with ready still false.
            if (!StaticBatching::InternalCombineVertices(instances, "combined", *combined[m], true))
                return;
            StaticBatching::InternalCombineIndices(instances, *combined[m], false, false);
            combined[m]->SetKeepIndices(true);
            combined[m]->UploadMeshData(false);
            for (int k = 0; k < kCubesPerStaticMesh; ++k)
            {
                MeshRenderer* renderer = NewRenderer(combined[m]);
                // One material slot, drawing the cube's sub-mesh of the combined mesh.
                renderer->SetMaterialCount(1);
                // Material slot 0 is pointed at sub-mesh k, so a renderer draws its own cube and
                // not the whole combined mesh.
                renderer->AssignSubsetIndex(0, k);
                staticRenderers.push_back(renderer);
            }
        }
        for (int first = 0; first < kCubesPerStaticMesh;)
        {
            // The same split for one combined mesh: cubes 0 to 1,364, then 1,365 to 2,499. The
            // ranges hold for each of the four meshes.
            const int end = std::min(kCubesPerStaticMesh, first + kStaticBatchIndexLimit / kCubeIndices);
            staticDraws.emplace_back(first, end);
            first = end;
        }

        // Sized once for 240,000 vertices and 360,000 indices. The raw frame then writes in place
        // and allocates nothing for them.
        rawVertices.resize(size_t(kCubes) * kCubeVertices);
        rawIndices.resize(size_t(kCubes) * kCubeIndices);
        // The combined meshes must exist with one sub-mesh per cube, and a renderer must carry
        // static batch information, since otherwise the static benchmarks would not measure static
        // batches.
        ready = combined[kStaticMeshes - 1] != nullptr && combined[0]->GetSubMeshCount() == kCubesPerStaticMesh &&
                staticRenderers[0]->ReadStaticBatchInfo() != 0;
    }

    Mesh* NewCubeMesh()
    {
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(cubePositions.data(), kCubeVertices);
        mesh->SetNormals(cubeNormals.data(), kCubeVertices);
        mesh->SetUV(0, cubeUV.data(), kCubeVertices);
        mesh->SetTrianglesFromScript(cubeIndices.data(), kCubeIndices, 0, kPrimitiveTriangles);
        return mesh;
    }

    // The defaults are applied before the mesh is set, so the reset cannot undo it.
    static MeshRenderer* NewRenderer(Mesh* mesh)
    {
        auto* renderer = static_cast<MeshRenderer*>(
            Object::CreateByClassID(kClassMeshRenderer, 0, kMemBaseObject, kCreateObjectDefault));
        renderer->ResetToDefaults();
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    }

    void SetDynamicBatching(bool on) { buildSettings->m_EnableDynamicBatching = on; }

    // Every cube through the batch renderer, one pass.
    void EngineDynamicFrame()
    {
        // Add takes the renderers in cube order, and Flush submits what is still pending. Without
        // it the end of the frame would not be drawn before glFinish.
        for (int i = 0; i < kCubes; ++i)
            batches.Add(renderers[size_t(i)], 0, &channels, worlds[size_t(i)], 0);
        batches.Flush();
        GL().glFinish();
    }

    void EngineStaticFrame()
    {
        // The combined vertices are already in world space, so the renderers share the identity
        // matrix.
        const Matrix4x4f identity;
        // The renderer index runs over all meshes, while the sub-mesh number starts again at 0 for
        // each: renderer 2,503 draws sub-mesh 3.
        for (int i = 0; i < kCubes; ++i)
            batches.Add(staticRenderers[size_t(i)], i % kCubesPerStaticMesh, &channels, identity, 0);
        batches.Flush();
        GL().glFinish();
    }

    // Runs one frame with a counting GL table in place. The proxy is local to this call, so the
    // timed frames do not pay for the counting, and its counts are read while it still exists.
    FrameCounts CountDraws(void (BatchingFixture::*frame)())
    {
        GLCountingProxy proxy(GL());
        (this->*frame)();
        return FrameCounts{int(proxy.Calls(kGLFunction_glDrawElements)), int(proxy.Calls(kGLFunction_glDrawArrays))};
    }

    // The program the device drew its last draw with; plain GL then draws
    // with the same shading.
    bool TakeDeviceProgram() { return TakeDeviceMVPProgram(rawProgram, rawMVP); }

    void RawBegin()
    {
        // Vertices are in world space and view and projection are identity.
        const Matrix4x4f identity;
        GL().glUseProgram(rawProgram);
        // With identity view and projection and vertices in world space, the combined matrix is
        // the identity and one upload serves the whole frame.
        GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, identity.GetPtr());
        for (GLuint location : {kPositionLocation, kNormalLocation, kUVLocation})
            GL().glEnableVertexAttribArray(location);
    }

    // A plain loop moves every cube into world space in one client array and
    // offsets its indices from the start of its draw.
    void RawDynamicFrame()
    {
        // All cubes are transformed before the first draw, and a cube keeps the same place in both
        // arrays, 24 vertices and 36 indices from the next.
        for (const auto& [first, end] : dynamicDraws)
            for (int i = first; i < end; ++i)
            {
                const Matrix4x4f& m = worlds[size_t(i)];
                RawVertex* out = &rawVertices[size_t(i) * kCubeVertices];
                for (int v = 0; v < kCubeVertices; ++v)
                {
                    out[v].position = m.MultiplyPoint3(cubePositions[size_t(v)]);
                    // The matrices only rotate and translate, so the normals keep unit length and
                    // need no normalizing.
                    out[v].normal = m.MultiplyVector3(cubeNormals[size_t(v)]);
                    out[v].uv = cubeUV[size_t(v)];
                }
                uint16_t* indices = &rawIndices[size_t(i) * kCubeIndices];
                // Indices count from the first cube of the draw and not from cube 0. Cube 900 is
                // the 13th of the second draw, which starts at 888, so its base is 12 x 24 = 288.
                // The highest index of a full draw is 21,311, which fits 16 bits; counted from
                // cube 0 the indices would overflow.
                const uint32_t base = uint32_t(i - first) * kCubeVertices;
                for (int k = 0; k < kCubeIndices; ++k)
                    indices[k] = uint16_t(cubeIndices[size_t(k)] + base);
            }
        RawBegin();
        // With both buffers unbound, GL takes the vertex and index pointers below as client memory
        // addresses.
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        for (const auto& [first, end] : dynamicDraws)
        {
            // The attribute pointers move to the first cube of each draw, which is what makes the
            // relative indices above correct.
            const RawVertex* vertices = &rawVertices[size_t(first) * kCubeVertices];
            GL().glVertexAttribPointer(kPositionLocation, 3, GL_FLOAT, GL_FALSE, sizeof(RawVertex), &vertices->position);
            GL().glVertexAttribPointer(kNormalLocation, 3, GL_FLOAT, GL_FALSE, sizeof(RawVertex), &vertices->normal);
            GL().glVertexAttribPointer(kUVLocation, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), &vertices->uv);
            GL().glDrawElements(GL_TRIANGLES, (end - first) * kCubeIndices, GL_UNSIGNED_SHORT,
                                &rawIndices[size_t(first) * kCubeIndices]);
        }
        GL().glFinish();
    }

    // The combined meshes' own buffers, the same index ranges.
    void RawStaticFrame()
    {
        RawBegin();
        for (Mesh* mesh : combined)
        {
            // The cast holds because the current device is the OpenGL ES 2.0 one. The VBO's GL
            // names are needed to draw from the very buffers the engine uses.
            auto* vbo = static_cast<GLES2VBO*>(mesh->PrepareVertexBuffer(channels.GetSourceMask()));
            const VertexData& data = mesh->GetVertexData();
            GL().glBindBuffer(GL_ARRAY_BUFFER, vbo->GetVertexBuffer(0));
            GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo->GetIndexBuffer());
            for (auto [channel, location] : {std::pair{kShaderChannelVertex, kPositionLocation},
                                             std::pair{kShaderChannelNormal, kNormalLocation},
                                             std::pair{kShaderChannelTexCoord0, kUVLocation}})
            {
                const ChannelInfo& info = data.GetChannel(channel);
                const StreamInfo& stream = data.GetStream(info.stream);
                // With a buffer bound, the last argument is a byte offset: where the stream begins
                // plus where the channel lies in a vertex. The component type is fixed as float,
                // so the three channels must be stored as floats.
                GL().glVertexAttribPointer(location, info.dimension, GL_FLOAT, GL_FALSE, stream.stride,
                                           reinterpret_cast<const void*>(uintptr_t(stream.offset + info.offset)));
            }
            // The byte offset is cubes x 36 indices x 2 bytes, so the second draw, from cube
            // 1,365, starts at byte 98,280. This relies on the sub-meshes lying one after another
            // in the index buffer.
            for (const auto& [first, end] : staticDraws)
                GL().glDrawElements(GL_TRIANGLES, (end - first) * kCubeIndices, GL_UNSIGNED_SHORT,
                                    reinterpret_cast<const void*>(uintptr_t(first) * kCubeIndices * 2));
        }
        // The index buffer is unbound so that later draws with client-side indices do not read
        // their pointer as an offset.
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GL().glFinish();
    }
};

BatchingFixture& Fixture()
{
    // Built by the first benchmark that runs and kept until the process ends, since setting up
    // 20,000 renderers should happen once and outside the timed loops.
    static BatchingFixture* fixture = new BatchingFixture();
    return *fixture;
}

void RunEngineFrames(benchmark::State& state, BatchingFixture& f, void (BatchingFixture::*frame)())
{
    // Raw frames change GL without telling the device, so what it remembers of the GL state may no
    // longer hold when this runs after one of them.
    f.device->InvalidateState();
    BenchWarmUp([&f, frame] { (f.*frame)(); });
    // The device's counter runs on across frames, so one frame's batches are the difference around
    // it.
    const int batchesBefore = f.device->GetFrameStats().m_Counters.batchedDrawCalls;
    // Counted on a single frame after the warm-up, ahead of the timed runs.
    const FrameCounts counts = f.CountDraws(frame);
    state.counters["draw calls"] = counts.drawElements + counts.drawArrays;
    state.counters["batches"] = f.device->GetFrameStats().m_Counters.batchedDrawCalls - batchesBefore;
    // The divisor of 1 keeps the allocation figure per frame, while the item count is the number
    // of cubes.
    BenchTimedRunsCountingAllocations(state, kCubes, "allocations per frame", 1, [&f, frame] { (f.*frame)(); });
}

// SkipWithError only marks the run as skipped, so the caller still has to return when this gives
// false.
bool Ready(benchmark::State& state, BatchingFixture& f)
{
    if (!f.ready)
        state.SkipWithError("no OpenGL ES 2.0 context or no combined meshes");
    return f.ready;
}

void BM_DynamicBatches(benchmark::State& state)
{
    BatchingFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    // Set here because the fixture is shared and the flag may hold whatever another benchmark
    // left.
    f.SetDynamicBatching(true);
    RunEngineFrames(state, f, &BatchingFixture::EngineDynamicFrame);
}
BENCHMARK(BM_DynamicBatches)->Unit(benchmark::kMillisecond);

void BM_RawDynamicBatches(benchmark::State& state)
{
    BatchingFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    f.SetDynamicBatching(true);
    f.device->InvalidateState();
    // This frame leaves the device's program bound with its GL state. TakeDeviceProgram then reads
    // that program, so no other draw may come between.
    f.EngineDynamicFrame();
    if (!f.TakeDeviceProgram())
    {
        state.SkipWithError("the device drew with no program of a model-view-projection matrix");
        return;
    }
    BenchWarmUp([&f] { f.RawDynamicFrame(); });
    BenchTimedRuns(state, kCubes, [&f] { f.RawDynamicFrame(); });
    // The number of ranges, 12, to set beside the engine's counted draw calls.
    state.counters["draw calls"] = double(f.dynamicDraws.size());
}
BENCHMARK(BM_RawDynamicBatches)->Unit(benchmark::kMillisecond);

void BM_StaticBatches(benchmark::State& state)
{
    BatchingFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    // Dynamic batching stays on here too, so the two batched engine runs use the same setting.
    f.SetDynamicBatching(true);
    RunEngineFrames(state, f, &BatchingFixture::EngineStaticFrame);
}
BENCHMARK(BM_StaticBatches)->Unit(benchmark::kMillisecond);

void BM_RawStaticBatches(benchmark::State& state)
{
    BatchingFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    f.device->InvalidateState();
    // The static frame and not the dynamic one, so that the program taken is the one used for the
    // combined meshes.
    f.EngineStaticFrame();
    if (!f.TakeDeviceProgram())
    {
        state.SkipWithError("the device drew with no program of a model-view-projection matrix");
        return;
    }
    BenchWarmUp([&f] { f.RawStaticFrame(); });
    BenchTimedRuns(state, kCubes, [&f] { f.RawStaticFrame(); });
    // Two ranges in each of four meshes give 8 draws.
    state.counters["draw calls"] = double(f.staticDraws.size() * kStaticMeshes);
}
BENCHMARK(BM_RawStaticBatches)->Unit(benchmark::kMillisecond);

void BM_Unbatched(benchmark::State& state)
{
    BatchingFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    // The same frame as the dynamic benchmark with just this flag changed, so the difference
    // between the two is the gain from batching.
    f.SetDynamicBatching(false);
    RunEngineFrames(state, f, &BatchingFixture::EngineDynamicFrame);
    // Switched back on for the shared fixture, because BM_RawStaticBatches draws an engine frame
    // without setting the flag itself.
    f.SetDynamicBatching(true);
}
BENCHMARK(BM_Unbatched)->Unit(benchmark::kMillisecond);
} // namespace
