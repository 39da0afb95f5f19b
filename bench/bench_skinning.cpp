// Skinning: DeformSkinnedMesh of 10,000 position-normal-tangent vertices with
// four influences each out of 32 bones, against a plain scalar loop (the
// weighted matrix, then position, normal and tangent); and the frame's
// UpdateAllSkinning of eight such skinned mesh renderers on 1, 2 and 4
// threads (the calling thread plus 0, 1 and 3 job workers).
#include "bench/support/BenchScene.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/SkinRecord.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/mesh/SkinDeformation.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Times skinning at two levels: one call on raw vertex arrays, and whole renderers driven through
// the frame update. Both single-mesh benchmarks share one SkinData, so they read the same
// vertices, influences and bones and write the same destination array. The scene benchmark copies
// that source and those influences into eight meshes, and its device hands out vertex buffers in
// plain memory that can be locked and written. Data and scene are built once on first use and kept
// for later calls, while the job scheduler is created and destroyed within each call.
const int kVertices = 10000;
const int kBones = 32;
const int kRenderers = 8;

// Packed to 40 bytes, with the normal at byte 12 and the tangent at byte 24. Record() gives these
// offsets as plain numbers, so a change of members here needs the same change there.
struct PNTVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

struct SkinData
{
    std::vector<PNTVertex> source, destination;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones;

    // The fixed seed gives each run of one build the same numbers. All draws come from one
    // generator, so adding or moving a draw changes everything filled after it.
    SkinData() : source(kVertices), destination(kVertices), influences(kVertices), bones(kBones)
    {
        std::mt19937 random(57);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (PNTVertex& v : source)
            for (float* f : { v.position, v.normal })
                for (int i = 0; i < 3; ++i)
                    f[i] = value(random);
        for (PNTVertex& v : source)
            for (int i = 0; i < 4; ++i)
                v.tangent[i] = value(random);
        // Four quarters add up to 1, so the blended matrix keeps a last row of 0, 0, 0, 1. The
        // indices fall in 0 to 31 and may repeat within a vertex.
        for (BoneInfluence& influence : influences)
            for (int k = 0; k < 4; ++k)
            {
                influence.weight[k] = 0.25f;
                influence.boneIndex[k] = (int32_t)(random() % kBones);
            }
        // Bone b turns about y by 0.1 * b radians, as a quaternion holds the sine and cosine of
        // half the angle: bone 10 has sin 0.5 and cos 0.5, a turn of 1 radian. The squares add to
        // 1, so no normalisation is needed.
        for (int b = 0; b < kBones; ++b)
            bones[(size_t)b] = Matrix4x4f::FromRotationTranslation(
                Vector3f(value(random), value(random), value(random)),
                Quaternionf(0, std::sin(0.05f * (float)b), 0, std::cos(0.05f * (float)b)));
    }
    // The record points into the vectors and owns nothing, so it must not outlive this object or a
    // resize of them.
    SkinRecord Record()
    {
        SkinRecord record;
        record.bonesPerVertex = 4;
        record.influences = influences.data();
        record.boneCount = kBones;
        record.boneMatrices = bones.data();
        record.source = source.data();
        record.destination = destination.data();
        record.sourceStride = record.destinationStride = (int32_t)sizeof(PNTVertex);
        record.normalOffset = 12;
        record.tangentOffset = 24;
        record.hasNormals = record.hasTangents = true;
        record.vertexCount = kVertices;
        return record;
    }
};

// Callers fetch the data before their timed loop, so the cost of filling the arrays stays out of
// the figures.
SkinData& Data()
{
    static SkinData data;
    return data;
}

void BM_DeformSkinnedMesh(benchmark::State& state)
{
    SkinData& data = Data();
    for (auto _ : state)
    {
        SkinRecord record = data.Record();
        DeformSkinnedMesh(record);
        // Together with the clobber this makes the destination count as read, so the compiler
        // can't drop the writes.
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_DeformSkinnedMesh);

// The baseline: per vertex the weighted sum of its four bone matrices, then
// the position, normal and tangent through it, one float at a time.
void BM_ScalarSkinningLoop(benchmark::State& state)
{
    SkinData& data = Data();
    for (auto _ : state)
    {
        for (int v = 0; v < kVertices; ++v)
        {
            const BoneInfluence& influence = data.influences[(size_t)v];
            float m[16] = {};
            for (int k = 0; k < 4; ++k)
            {
                // The four matrices are summed first and applied once, so each attribute needs one
                // transform instead of four.
                const float* bone = data.bones[(size_t)influence.boneIndex[k]].m_Data;
                for (int i = 0; i < 16; ++i)
                    m[i] += bone[i] * influence.weight[k];
            }
            const PNTVertex& in = data.source[(size_t)v];
            PNTVertex& out = data.destination[(size_t)v];
            // The matrix is column-major with the translation in m[12] to m[14]: for r = 1 the row
            // is m[1], m[5], m[9] and m[13]. Normal and tangent are directions and leave the
            // translation out; neither is normalised afterwards.
            for (int r = 0; r < 3; ++r)
            {
                out.position[r] = m[r] * in.position[0] + m[4 + r] * in.position[1] + m[8 + r] * in.position[2] + m[12 + r];
                out.normal[r] = m[r] * in.normal[0] + m[4 + r] * in.normal[1] + m[8 + r] * in.normal[2];
                out.tangent[r] = m[r] * in.tangent[0] + m[4 + r] * in.tangent[1] + m[8 + r] * in.tangent[2];
            }
            // The fourth component is not part of the direction, so it passes through unblended.
            out.tangent[3] = in.tangent[3];
        }
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_ScalarSkinningLoop);

// A vertex buffer whose stream 0 is memory of its own.
class MemoryVBO : public VBO
{
public:
    // Takes over only the size of stream 0: the bytes start as zero and the vertex data is not
    // copied. A new upload may move the memory, which ends the use of pointers from earlier locks.
    void UploadVertexData(const VertexBufferData& data) override
    {
        stream0.assign((size_t)data.streams[0].stride * (size_t)data.vertexCount, 0);
    }
    void UploadIndexData(const uint16_t*, int) override {}
    void DrawSubmesh(const ChannelAssigns&, uint32_t, int, int, uint32_t, int) override {}
    void DrawIndexArray(const ChannelAssigns&, const uint16_t*, int, int, uint32_t, uint32_t, int) override {}
    using VBO::LockVertexStream;
    // Succeeds only for stream 0 and only after an upload of non-zero size. The pointer leads
    // straight into stream0, so unlocking has nothing to write back.
    bool LockVertexStream(VertexStreamLock& outLock, int stream) override
    {
        outLock = VertexStreamLock{};
        outLock.data = stream0.data();
        return stream == 0 && !stream0.empty();
    }
    void UnlockVertexStream(int) override {}
    bool VertexBufferWasLost() const override { return false; }
    int ReadMemorySize() const override { return (int)stream0.size(); }
    void DeleteBuffers() override {}
    std::vector<uint8_t> stream0;
};

class MemoryDevice : public GfxDeviceNull
{
public:
    MemoryDevice() : GfxDeviceNull(kGfxRendererOpenGLES20) {}
    // Allocated with new to match the delete in ReleaseVBO; the two must change together.
    VBO* MakeVBO() override { return new MemoryVBO(); }
    void ReleaseVBO(VBO* vbo) override { delete vbo; }
};

struct SkinnedScene
{
    std::vector<SkinnedMeshRenderer*> renderers;

    SkinnedScene()
    {
        // The device is set before any mesh exists, so buffers made later come from MemoryDevice.
        // Class registration and initialisation also have to come before the first object is
        // created below.
        SetCurrentGfxDevice(QORTA_NEW(MemoryDevice, kMemGfxDevice)());
        RegisterSceneClasses();
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Renderer();
        RegisterClass_SkinnedMeshRenderer();
        CreateMessageHandlerTable();
        RegisterAllClasses();
        InitializeAllClasses();
        BuildMessageHandlerTable();

        SkinData& data = Data();
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        for (const PNTVertex& v : data.source)
        {
            positions.emplace_back(v.position[0], v.position[1], v.position[2]);
            normals.emplace_back(v.normal[0], v.normal[1], v.normal[2]);
            tangents.emplace_back(v.tangent[0], v.tangent[1], v.tangent[2], v.tangent[3]);
        }
        std::vector<uint32_t> triangles;
        // Each vertex is used at most once: the last triangle is 9996, 9997, 9998, which makes
        // 3,333 triangles and leaves vertex 9999 out.
        for (uint32_t t = 0; t + 2 < (uint32_t)kVertices; t += 3)
            triangles.insert(triangles.end(), { t, t + 1, t + 2 });
        std::vector<Matrix4x4f> bindPoses(kBones, Matrix4x4f::Identity());
        for (int r = 0; r < kRenderers; ++r)
        {
            // Each renderer gets its own mesh and its own 32 bone objects, so the renderers share
            // neither.
            Mesh* mesh = Mesh::CreateForScript();
            mesh->SetVertices(positions.data(), kVertices);
            mesh->SetNormals(normals.data(), kVertices);
            mesh->SetTangents(tangents.data(), kVertices);
            mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
            mesh->SetBindposes(bindPoses.data(), kBones);
            mesh->SetBoneWeights(data.influences.data(), kVertices);

            Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
            object->ResetToDefaults();
            AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
            object->Activate();
            auto* renderer = static_cast<SkinnedMeshRenderer*>(
                AddComponentByClassID(*object, kClassSkinnedMeshRenderer, nullptr, nullptr));
            renderer->SetQuality(4);
            renderer->SetMesh(mesh);
            SkinnedMeshRenderer::BoneArray bones;
            for (int b = 0; b < kBones; ++b)
            {
                Qorta::GameObject* boneObject =
                    Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
                boneObject->ResetToDefaults();
                Transform* bone = static_cast<Transform*>(AddComponentByClassID(*boneObject, kClassTransform, nullptr, nullptr));
                boneObject->Activate();
                bone->SetLocalPosition(Vector3f(0.01f * (float)b, 0, 0));
                bones.push_back(PPtr<Transform>(bone));
            }
            renderer->SetBones(bones);
            // The first skinning runs here, before BM_UpdateAllSkinning creates its scheduler, so
            // its cost falls outside the timed loop.
            renderer->BecameVisible();
            renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTangent);
            renderers.push_back(renderer);
        }
    }
};

void BM_UpdateAllSkinning(benchmark::State& state)
{
    // Static because the library may call this function several times, and the classes and the
    // scene are to be set up only once.
    static SkinnedScene scene;
    const int threads = (int)state.range(0);
    CreateJobSchedulerWithWorkers(threads - 1);
    for (auto _ : state)
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    DestroyJobScheduler();
    // One iteration covers 8 * 10,000 = 80,000 vertices.
    state.SetItemsProcessed(state.iterations() * kVertices * kRenderers);
}
// Wall time is the measure, since the calling thread's CPU time would leave out the workers'
// share.
BENCHMARK(BM_UpdateAllSkinning)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();
} // namespace
