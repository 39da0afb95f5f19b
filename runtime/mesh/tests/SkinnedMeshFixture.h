// Skinned mesh tests: the real SkinnedMeshRenderer over a device whose
// buffers keep stream 0 in memory and that records the skinning jobs and the
// GPU skinning; a stand-in Animator (class 95) with a test animation
// interface over a small skeleton, and a physics interface that records what
// the cloth receives.
#pragma once

#include "runtime/gfx/GPUSkinningInfo.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/StreamHashes.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "testing/GravityOnlyPhysics.h"

#include <cstring>
#include <map>

// Keeps stream 0 of every upload, and hands it out when locked.
class SkinVBO : public UploadRecordingVBO
{
public:
    // Replaces stream0 with the upload's stream 0, so a pointer from an earlier lock must not be
    // used after a new upload. The size is stride times vertex count: 8 vertices of 24 bytes keep
    // 192 bytes.
    void UploadVertexData(const VertexBufferData& data) override
    {
        UploadRecordingVBO::UploadVertexData(data);
        const VertexStreamRecord& stream = data.streams[0];
        // Zero-filled first, because an upload may bring a layout without data; the buffer then
        // has its full size and can still be locked.
        stream0.assign((size_t)stream.stride * (size_t)data.vertexCount, 0);
        if (data.data != nullptr && !stream0.empty())
            std::memcpy(stream0.data(), data.data + stream.offset, stream0.size());
        stride = stream.stride;
    }
    using VBO::LockVertexStream;
    // Hands out the kept bytes themselves, so what a skinning job writes through the lock can be
    // read back from stream0. Another stream, or a lock before the first non-empty upload, fails
    // with a cleared outLock and isn't counted.
    bool LockVertexStream(VertexStreamLock& outLock, int stream) override
    {
        outLock = VertexStreamLock{};
        if (stream != 0 || stream0.empty())
            return false;
        outLock.data = stream0.data();
        ++locks;
        return true;
    }
    bool VertexBufferWasLost() const override { return lost; }
    // Indexes are in floats, not bytes: with a stride of 24, vertex v starts at v * 6 and its
    // normal at v * 6 + 3.
    const float* Floats() const { return reinterpret_cast<const float*>(stream0.data()); }

    std::vector<uint8_t> stream0;
    int stride = 0;
    int locks = 0;
    bool lost = false;
};

// Writes no vertices: it notes the force flag of each source upload and the bone count of each
// bone upload, and counts the runs. A test that turns GPU skinning on can check the calls but not
// the deformed positions.
class RecordingGpuSkinning : public GPUSkinningInfo
{
public:
    void UpdateSourceData(const void*, const void*, bool force) override { sourceUploads.push_back(force); }
    void UpdateSourceBones(int boneCount, const Matrix4x4f*) override { boneUploads.push_back(boneCount); }
    void SkinToBuffer(bool) override { ++runs; }
    std::vector<bool> sourceUploads;
    std::vector<int> boneUploads;
    int runs = 0;
};

class SkinningDevice : public MeshRecordingDevice
{
public:
    // Every buffer of this device is a SkinVBO, which is what makes the downcast in
    // SkinnedMeshTest::OwnVBO valid.
    VBO* MakeVBO() override
    {
        auto* vbo = new SkinVBO();
        made.push_back(vbo);
        return vbo;
    }
    // The three job calls are logged and then passed on to GfxDevice, so the jobs really run and
    // the log shows the order of the batch: "open N", one entry per job, "close".
    void OpenSkinningJobs(int count) override
    {
        log.push_back("open " + std::to_string(count));
        GfxDevice::OpenSkinningJobs(count);
    }
    bool QueueSkinningJob(SkinRecord& record, VBO* destination) override
    {
        // A null destination means that the result goes to the renderer's processor copy instead
        // of a vertex buffer, as in the cloth pass; the two cases get different entries.
        log.push_back(destination != nullptr ? "queue" : "queue to copy");
        return GfxDevice::QueueSkinningJob(record, destination);
    }
    void CloseSkinningJobs() override
    {
        log.push_back("close");
        GfxDevice::CloseSkinningJobs();
    }
    GPUSkinningInfo* MakeGpuSkinningInfo() override
    {
        // Null tells the renderer that the device has no GPU skinning. The tests that want it set
        // gpuSkinning here and m_GPUSkinning in the player settings, both before skinning.
        return gpuSkinning ? new RecordingGpuSkinning() : nullptr;
    }
    void ReleaseGpuSkinningInfo(GPUSkinningInfo* info) override { delete info; }
    void RunGpuSkinning(GPUSkinningInfo* info, VBO*) override
    {
        log.push_back("gpu");
        info->SkinToBuffer(true);
    }
    void UpdateGpuSkinBones(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* bones) override
    {
        info->UpdateSourceBones(boneCount, bones);
    }

    bool gpuSkinning = false;
};

// The Animator as the skinning sees it: a component of class 95.
class TestAnimator : public Qorta::Component
{
public:
    static constexpr ClassID kClassID = kClassAnimator;
    TestAnimator(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassID; }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "Animator",
                              sizeof(TestAnimator), ProduceObject<TestAnimator>, false);
    }
};

// A skeleton of named nodes with world matrices; bone-name hashes map to
// nodes by the table.
class TestAnimation : public IAnimation
{
public:
    // With posed set, the pose is this object itself, which comes back as SkinPoseJob::pose in
    // RunPoseJob. With posed clear there is no pose, and the matrices are asked for through
    // GetSkeletonWorldMatrices.
    const void* GetSkeletonPose(Object&) override { return posed ? this : nullptr; }
    // Gives the plain node matrices, without root or bind pose. A node index past the table fails
    // the call, and the entries before it have by then been written to out.
    bool GetSkeletonWorldMatrices(Object&, const uint16_t* nodes, int count, Matrix4x4f* out) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (nodes[i] >= nodeMatrices.size())
                return false;
            out[i] = nodeMatrices[nodes[i]];
        }
        return true;
    }
    SkinPoseJobFunction GetPoseJobFunction() override { return RunPoseJob; }
    // One unknown hash fails the whole mapping, though outNodes may already hold the nodes of the
    // hashes before it. With the table { 11 to 1, 22 to 0 }, the hashes { 11, 22 } give the nodes
    // { 1, 0 }.
    bool MapBoneHashesToNodes(Object&, const uint32_t* hashes, int count, uint16_t* outNodes) override
    {
        for (int i = 0; i < count; ++i)
        {
            auto found = nodeForHash.find(hashes[i]);
            if (found == nodeForHash.end())
                return false;
            outNodes[i] = found->second;
        }
        return true;
    }
    // Static because the job system takes a plain function; the object arrives through job.pose.
    // The skeleton indices aren't checked here, so they must come from a successful
    // MapBoneHashesToNodes and nodeMatrices must not shrink while a job runs.
    static int RunPoseJob(void* data)
    {
        SkinPoseJob& job = *static_cast<SkinPoseJob*>(data);
        const TestAnimation& self = *static_cast<const TestAnimation*>(job.pose);
        for (int i = 0; i < job.boneCount; ++i)
        {
            // The product is root x node x bind pose, and the order matters: a vertex is first
            // moved into its bone's space, then by the node, then into the root's space. With an
            // identity root, a bind pose of -2 along x and a node at (0, 1, 0), the point (2, 0,
            // 0) becomes (0, 1, 0).
            Matrix4x4f world = job.rootMatrix;
            world *= self.nodeMatrices[job.skeletonIndices[i]];
            // Without bind poses the destination receives the node matrices relative to the root.
            if (job.bindPoses != nullptr)
                world *= job.bindPoses[i];
            job.destination[i] = world;
        }
        return 0;
    }

    std::vector<Matrix4x4f> nodeMatrices;
    std::map<uint32_t, uint16_t> nodeForHash;
    bool posed = false;
};

// Records what each cloth receives.
class ClothRecordingPhysics : public GravityOnlyPhysics
{
public:
    // Keeps the addresses, not the vertices, so a test can compare them with the renderer's
    // processor copy but should not read through them once that copy has changed.
    void UpdateClothFromSkin(Object& cloth, const void* positions, const void* normals, const void*, int stride) override
    {
        received.push_back({ &cloth, positions, normals, stride });
    }
    struct Received
    {
        Object* cloth;
        const void* positions;
        const void* normals;
        int stride;
    };
    std::vector<Received> received;
};

// Puts the real renderer into a scene with the recording device, the test animation and physics,
// and fresh settings objects. Skinning runs on the CPU unless a test turns the GPU path on.
class SkinnedMeshTest : public MeshSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshSceneTest::AddStandIns(standIns);
        RegisterClass_SkinnedMeshRenderer();
        RegisterClassCallbacks(TestAnimator::kClassID, TestAnimator::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClass_PlayerSettings();
        RegisterClass_QualitySettings();
    }
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        SkinnedMeshRenderer::InitializeClass();
        BuildMessageHandlerTable();
        // The interfaces are global pointers to members of this fixture, so TearDown has to clear
        // them before the fixture goes away.
        SetIAnimationInstance(&m_Animation);
        SetIPhysicsInstance(&m_Physics);
        m_PlayerSettings = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_PlayerSettings->ResetToDefaults();
        // Set after ResetToDefaults, which could otherwise overwrite it; the tests then start on
        // the CPU path whatever the default is.
        m_PlayerSettings->m_GPUSkinning = false;
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_PlayerSettings);
        m_QualitySettings = static_cast<QualitySettings*>(
            Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        m_QualitySettings->ResetToDefaults();
        SetGlobalManagerSlot(kQualitySettingsSlot, m_QualitySettings);
    }
    // The global pointers and slots are emptied before the settings are destroyed, so nothing can
    // reach a dead object through them. The scene goes next, while the renderer class is still set
    // up, and the job scheduler goes last.
    void TearDown() override
    {
        SetIAnimationInstance(nullptr);
        SetIPhysicsInstance(nullptr);
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectNoChecks(m_PlayerSettings);
        DestroyObjectNoChecks(m_QualitySettings);
        MeshSceneTest::TearDown();
        SkinnedMeshRenderer::CleanupClass();
        DestroyJobScheduler();
    }
    MeshRecordingDevice* MakeDevice() override
    {
        // The typed pointer is kept beside the returned one so that tests can read the log and set
        // gpuSkinning without a cast.
        m_SkinDevice = QORTA_NEW(SkinningDevice, kMemGfxDevice)();
        return m_SkinDevice;
    }

    // A strip of quads along x, one bone per quad (4 vertices each: the quad
    // at x in [2q, 2q + 1], y in [0, 1]), with normals and one full weight on
    // the quad's bone; bind poses the inverse of each bone's rest position.
    static Mesh* NewStripMesh(int quads, bool normals = true)
    {
        std::vector<Vector3f> positions, normalValues;
        std::vector<uint32_t> triangles;
        std::vector<BoneInfluence> skin;
        std::vector<Matrix4x4f> bindPoses;
        for (int q = 0; q < quads; ++q)
        {
            // Quad 1, for example, starts at x = 2 and vertex 4, has the triangles 4 5 6 and 4 6
            // 7, and a bind pose that moves it by -2. A bone at (2, 0, 0) therefore leaves it
            // where it is.
            const float x = 2.0f * (float)q;
            const uint32_t first = (uint32_t)positions.size();
            positions.insert(positions.end(), { { x, 0, 0 }, { x + 1, 0, 0 }, { x + 1, 1, 0 }, { x, 1, 0 } });
            normalValues.insert(normalValues.end(), 4, Vector3f(0, 0, 1));
            triangles.insert(triangles.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
            BoneInfluence influence;
            influence.weight[0] = 1.0f;
            influence.boneIndex[0] = q;
            skin.insert(skin.end(), 4, influence);
            bindPoses.push_back(Matrix4x4f::FromTranslation(Vector3f(-x, 0, 0)));
        }
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetObjectName("strip");
        mesh->SetVertices(positions.data(), (int)positions.size());
        if (normals)
            mesh->SetNormals(normalValues.data(), (int)normalValues.size());
        mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
        mesh->SetBindposes(bindPoses.data(), (int)bindPoses.size());
        mesh->SetBoneWeights(skin.data(), (int)skin.size());
        return mesh;
    }

    // Channel i moves vertex 0 by (i + 1) along y at full weight 100.
    static void AddBlendShapeChannels(Mesh& mesh, int channels)
    {
        // Fills the blend-shape data directly, with one frame and one delta per channel. The
        // indices count from 0, so the mesh must not have any shapes yet.
        BlendShapeData& data = mesh.GetBlendShapeData();
        for (int i = 0; i < channels; ++i)
        {
            BlendShapeVertex delta;
            delta.vertex = Vector3f(0, (float)(i + 1), 0);
            delta.index = 0;
            data.vertices.push_back(delta);
            MeshBlendShape shape;
            shape.firstVertex = (uint32_t)i;
            shape.vertexCount = 1;
            data.shapes.push_back(shape);
            MeshBlendShapeChannel channel;
            const std::string name = "shape" + std::to_string(i);
            channel.name.Assign(name.c_str(), kMemGeometry);
            channel.nameHash = BlendShapeNameHash(name.c_str());
            // The frame index points into both shapes and fullWeights, so each channel adds
            // exactly one entry to each and the arrays stay in step.
            channel.frameIndex = i;
            channel.frameCount = 1;
            data.channels.push_back(channel);
            data.fullWeights.push_back(100.0f);
        }
        // The data was changed behind the mesh's back, so its layout has to be refreshed by hand.
        mesh.RefreshVertexLayout();
    }
    static uint32_t BlendShapeNameHash(const char* name)
    {
        // Starting from all ones and inverting the result is the usual CRC-32 convention; the
        // update function takes the running value, so both steps are done here.
        return Crc32Update(0xFFFFFFFFu, name, std::strlen(name)) ^ 0xFFFFFFFFu;
    }

    // A renderer with the mesh and one bone transform per bind pose, children
    // of its game object, each at its quad's rest position.
    SkinnedMeshRenderer* NewSkinnedObject(const char* name, Mesh* mesh, std::vector<Transform*>* outBones = nullptr)
    {
        Qorta::GameObject* gameObject = NewObject(name);
        SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(gameObject, kClassSkinnedMeshRenderer);
        renderer->SetMesh(mesh);
        SkinnedMeshRenderer::BoneArray bones;
        // The number of bones follows the bind poses: a mesh without any, such as a plain quad,
        // gets an empty bone array and leaves outBones as it was.
        for (size_t b = 0; b < mesh->GetBindposes().size(); ++b)
        {
            Transform* bone = NewChild(TransformOf(gameObject), ("bone" + std::to_string(b)).c_str());
            // The rest position cancels the bind pose of NewStripMesh, so until a test moves a
            // bone, skinning returns the source positions.
            bone->SetLocalPosition(Vector3f(2.0f * (float)b, 0, 0));
            bones.push_back(PPtr<Transform>(bone));
            if (outBones != nullptr)
                outBones->push_back(bone);
        }
        renderer->SetBones(bones);
        // Called last, so the renderer awakes with its mesh and bones in place.
        renderer->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return renderer;
    }
    // Null until the renderer has been skinned or drawn for the first time, so check it where that
    // may not have happened.
    SkinVBO* OwnVBO(SkinnedMeshRenderer& renderer) { return static_cast<SkinVBO*>(renderer.GetOwnVertexBuffer()); }
    // Compares whole entries: counting "queue" leaves out "queue to copy".
    int CountLog(const char* entry) const
    {
        return (int)std::count(m_SkinDevice->log.begin(), m_SkinDevice->log.end(), std::string(entry));
    }

    // Set by MakeDevice, so it is null before the base SetUp has made the device.
    SkinningDevice* m_SkinDevice = nullptr;
    PlayerSettings* m_PlayerSettings = nullptr;
    QualitySettings* m_QualitySettings = nullptr;
    TestAnimation m_Animation;
    ClothRecordingPhysics m_Physics;
};
