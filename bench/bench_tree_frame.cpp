// One camera frame of 20,000 trees on a 1024 m terrain into a 64 x 64 target
// on the OpenGL ES 2.0 device on Mesa, through the player's camera path: the
// terrain pass runs TreeRenderer::Render (the walk of the spatial tree, the
// far leaves' billboard batches, the imposter check), Camera::Render draws
// the queued batches with the billboard tree shader. The camera stands still
// just off the terrain's edge, so every tree in range is in a far leaf and
// each batch keeps the order it was sorted in. Against plain GL drawing the
// same batch meshes from the same buffers: one program (the device's last),
// per batch the model-view-projection and billboard uniforms and
// glDrawElements. Both end with glFinish; paired frames give the ratio under
// shared load. The engine's frame also reports its allocations (a sanitizer
// build's pool blocks aside: its pools take a system block for each) and its
// batch index rebuilds per frame after warm-up; any allocation fails it, here
// and among the trees, and the suite runs that check (CTest entry
// tree_frame_allocations).
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/GraphicsSettings.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/terrain/ImposterRenderTexture.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainInstance.h"
#include "runtime/terrain/TreeBinaryTree.h"
#include "runtime/terrain/TreeRenderer.h"
#include "tools/writers/TerrainDetailShaderText.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kTargetSize = 64;
const int kTreeCount = 20000;

template<class Manager>
Manager* MakeTreeBenchManager(ClassID classID, int slot)
{
    auto* manager = static_cast<Manager*>(Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetGlobalManagerSlot(slot, manager);
    return manager;
}

// One drawn batch as plain GL draws it.
struct RawBatch
{
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    uintptr_t firstByte = 0;
    GLsizei indexCount = 0;
    uint32_t offsets[kShaderChannelCount] = {};
    int strides[kShaderChannelCount] = {};
};

const char* const kBillboardUniforms[5] = { "_TreeBillboardCameraRight", "_TreeBillboardCameraUp",
                                            "_TreeBillboardCameraFront", "_TreeBillboardCameraPos",
                                            "_TreeBillboardDistances" };

struct TreeFrameFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    Camera* camera = nullptr;
    std::unique_ptr<TerrainInstance> terrain;
    uint64_t engineDraws = 0, engineFrames = 0;
    uint64_t rawDraws = 0, rawFrames = 0;

    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    GLint rawPosition = -1, rawColor = -1, rawUV = -1, rawUV2 = -1;
    GLint rawBillboard[5] = { -1, -1, -1, -1, -1 };
    GLint rawTexture = 0;
    float billboardValues[5][4] = {};
    Matrix4x4f mvp;
    std::vector<RawBatch> rawBatches;
    std::vector<const Mesh*> batchMeshes;
    bool ready = false;

    TreeFrameFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "treeframe", kTargetSize))
            return;
        device = StartBenchPlayerClassesAndGLES2Device();
        MakeTreeBenchManager<PlayerSettings>(kClassPlayerSettings, kPlayerSettingsSlot);
        MakeTreeBenchManager<TagManager>(kClassTagManager, kTagManagerSlot);
        MakeTreeBenchManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        MakeTreeBenchManager<BuildSettings>(kClassBuildSettings, kBuildSettingsSlot);
        MakeTreeBenchManager<QualitySettings>(kClassQualitySettings, kQualitySettingsSlot);
        MakeTreeBenchManager<GraphicsSettings>(kClassGraphicsSettings, kGraphicsSettingsSlot);
        MakeTreeBenchManager<RenderSettings>(kClassRenderSettings, kRenderSettingsSlot);
        auto* mapper = MakeTreeBenchManager<ScriptMapper>(kClassScriptMapper, kScriptMapperSlot);
        if (RendererSceneInstance() == nullptr)
            CreateRendererScene();
        if (CameraRenderDriverInstanceUnchecked() == nullptr)
            CreateCameraRenderDriver();
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, float(kTargetSize), float(kTargetSize)));

        // The imposter and billboard shaders by name; the tree shader names
        // its billboard shader, so it comes last.
        Shader* treeShader = nullptr;
        for (const std::string& text :
             { TerrainTreeImposterShaderText(), TerrainBillboardTreeShaderText(), TerrainTreeShaderText() })
        {
            auto* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
            shader->ResetToDefaults();
            shader->AssignScript(EngineString(text.c_str()));
            shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            if (!shader->IsSupported())
                return;
            mapper->AddShader(shader);
            treeShader = shader;
        }

        // The prototype: an upright quad 2 m wide and 4 m tall.
        Qorta::Material* material = Qorta::Material::CreateWithShader(treeShader, 0);
        material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.3f, 0.6f, 0.2f, 1.0f));
        auto* white = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        white->ResetToDefaults();
        white->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 1, 0);
        const std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
        white->SetPixels32(0, texels.data(), int(texels.size()));
        white->Apply(false, false);
        material->SetTexture(FastPropertyName("_MainTex"), white);
        Mesh* mesh = Mesh::CreateForScript();
        const Vector3f corners[4] = { { -1, 0, 0 }, { 1, 0, 0 }, { 1, 4, 0 }, { -1, 4, 0 } };
        const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
        const Vector2f uvs[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        const uint32_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
        mesh->SetVertices(corners, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetUV(0, uvs, 4);
        mesh->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        Qorta::GameObject* prefab =
            NewGameObjectWithFlagsAndComponents("tree", false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        static_cast<MeshFilter*>(prefab->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
        auto* meshRenderer = static_cast<MeshRenderer*>(prefab->FindComponentExactClass(kClassMeshRenderer));
        meshRenderer->SetMaterialCount(1);
        meshRenderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));

        auto* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        data->GetHeightmap().SetResolution(33);
        data->GetHeightmap().SetSize(Vector3f(1024.0f, 20.0f, 1024.0f));
        TreeDatabase& trees = data->GetTreeDatabase();
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = PPtr<Qorta::GameObject>(prefab);
        trees.SetTreePrototypes(prototypes);
        // Scattered evenly by a fixed sequence: the same forest every run.
        std::vector<TreeInstance> instances((size_t)kTreeCount);
        uint32_t seed = 12345u;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (TreeInstance& tree : instances)
        {
            tree.position = Vector3f(next(), 0.0f, next());
            tree.widthScale = 2.0f + next();
            tree.heightScale = 2.0f + next();
            tree.color = ColorRGBA32(255, 255, 255, 255);
            tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            tree.index = 0;
        }
        trees.GetInstances() = instances;

        Qorta::GameObject* ground = NewGameObjectWithFlagsAndComponents("Terrain", false, 0, "Transform", nullptr);
        ground->Activate();
        terrain = std::make_unique<TerrainInstance>(ground);
        terrain->terrainData = PPtr<TerrainData>(data);
        // Trees only: the ground and details are other benchmarks' work.
        terrain->editorRenderFlags = 2;
        terrain->treeDistance = 2000.0f;
        terrain->treeBillboardDistance = 50.0f;
        terrain->treeCrossFadeLength = 5.0f;
        terrain->OnEnable();

        // 60 m off the terrain's near edge, 10 m up, looking across it.
        Qorta::GameObject* cameraObject =
            NewGameObjectWithFlagsAndComponents("Camera", false, 0, "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(cameraObject->FindComponentExactClass(kClassCamera));
        camera->ResetToDefaults();
        camera->SetRenderingPath(kRenderPathForward);
        camera->SetFar(2000.0f);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetEnabledStored(true);
        cameraObject->Activate();
        Transform* transform = cameraObject->FindTransformComponent();
        transform->SetLocalPosition(Vector3f(512.0f, 10.0f, -60.0f));
        transform->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.05f, 0.0f, 0.0f)));

        rawBatches.reserve(256);
        EngineFrame();
        ready = TakeBatches() && !rawBatches.empty();
    }

    const TreeRenderer* Trees() const
    {
        const std::vector<TerrainRendererSet>& sets = terrain->GetRendererSets();
        return sets.empty() ? nullptr : sets[0].tree.get();
    }

    // The batches the frame drew, for plain GL; false when one has no GL
    // buffers or a tree was drawn as a full mesh or a loose billboard.
    bool TakeBatches()
    {
        rawBatches.clear();
        const TreeRenderer* trees = Trees();
        if (trees == nullptr || !trees->GetFullTrees().empty())
            return false;
        bool complete = true;
        for (const TreeBinaryTree::Node* node : trees->GetBatches())
        {
            const auto* vbo = node->batch != nullptr ? static_cast<const GLES2VBO*>(node->batch->GetSharedVBO()) : nullptr;
            if (vbo == nullptr || !vbo->VerticesInGL() || !vbo->IndicesInGL())
            {
                complete = false;
                continue;
            }
            RawBatch raw;
            raw.vertexBuffer = vbo->GetVertexBuffer(0);
            raw.indexBuffer = vbo->GetIndexBuffer();
            raw.firstByte = node->batch->GetSubMesh(0).firstByte;
            raw.indexCount = GLsizei(node->batch->GetSubMesh(0).indexCount);
            vbo->GetChannelOffsetsAndStrides(raw.offsets, raw.strides);
            rawBatches.push_back(raw);
        }
        return complete;
    }

    // Batch meshes made since the last call: a kept batch keeps its mesh.
    // (A batch's index rebuild for a new camera cell takes two heap blocks,
    // so it shows among the allocations.)
    uint64_t RemadeBatches()
    {
        uint64_t remade = 0;
        std::vector<const Mesh*> now;
        if (const TreeRenderer* trees = Trees())
            for (const TreeBinaryTree::Node* node : trees->GetBatches())
                now.push_back(node->batch);
        for (size_t i = 0; i < now.size(); ++i)
            if (i >= batchMeshes.size() || batchMeshes[i] != now[i])
                ++remade;
        batchMeshes.swap(now);
        return remade;
    }

    void EngineFrame()
    {
        PrepareSceneForRendering();
        device->GetFrameStats().ClearCounters();
        CameraRenderDriverInstance()->RenderCameras();
        GL().glFinish();
        engineDraws += uint64_t(device->GetFrameStats().m_Counters.drawCalls);
        ++engineFrames;
    }

    // The device's last program is the billboard shader's; its uniforms as
    // the engine's frame set them.
    bool TakeRawState()
    {
        if (!TakeDeviceMVPProgram(rawProgram, rawMVP))
            return false;
        rawPosition = GL().glGetAttribLocation(rawProgram, "_glesVertex");
        rawColor = GL().glGetAttribLocation(rawProgram, "_glesColor");
        rawUV = GL().glGetAttribLocation(rawProgram, "_glesMultiTexCoord0");
        rawUV2 = GL().glGetAttribLocation(rawProgram, "_glesMultiTexCoord1");
        // A uniform the shader does not read has no location (-1): GL ignores
        // its value, as the device skips it.
        bool anyBillboardUniform = false;
        for (int i = 0; i < 5; ++i)
        {
            rawBillboard[i] = GL().glGetUniformLocation(rawProgram, kBillboardUniforms[i]);
            anyBillboardUniform = anyBillboardUniform || rawBillboard[i] >= 0;
        }
        if (!anyBillboardUniform)
            return false;
        // The values the tree renderer gives its batches: the imposter
        // camera's columns, the camera's position and the tree distance.
        const TreeRenderer* trees = Trees();
        if (trees == nullptr || trees->GetImposters() == nullptr)
            return false;
        float first = 0.0f, second = 1.0f;
        trees->GetImposters()->GetBillboardParams(first, second);
        const float* m = trees->GetImposters()->GetCameraToWorld().GetPtr();
        const Vector3f eye = camera->GetPosition();
        const float values[5][4] = { { m[0], m[1], m[2], 0.0f },
                                     { m[4], m[5], m[6], second },
                                     { m[8], m[9], m[10], 0.0f },
                                     { eye.x, eye.y, eye.z, first },
                                     { terrain->treeDistance * terrain->treeDistance, 0.0f, 0.0f, 0.0f } };
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 4; ++k)
                billboardValues[i][k] = values[i][k];
        MultiplyMatrices4x4(&camera->GetProjectionMatrix(), &camera->GetWorldToCameraMatrix(), &mvp);
        // The batches are the frame's last draws: unit 0 holds the imposter texture.
        GL().glActiveTexture(GL_TEXTURE0);
        GL().glGetIntegerv(GL_TEXTURE_BINDING_2D, &rawTexture);
        return rawPosition >= 0 && rawColor >= 0 && rawUV >= 0 && rawUV2 >= 0;
    }

    int CoveredPixels() const
    {
        std::vector<uint8_t> rgba(size_t(kTargetSize) * kTargetSize * 4);
        GL().glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int covered = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            covered += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
        return covered;
    }

    void RawFrame()
    {
        const float black[4] = { 0, 0, 0, 1 };
        device->ClearTargets(kGfxClearAll, black, 1.0f, 0);
        GL().glUseProgram(rawProgram);
        GL().glActiveTexture(GL_TEXTURE0);
        GL().glBindTexture(GL_TEXTURE_2D, GLuint(rawTexture));
        GL().glEnableVertexAttribArray(GLuint(rawPosition));
        GL().glEnableVertexAttribArray(GLuint(rawColor));
        GL().glEnableVertexAttribArray(GLuint(rawUV));
        GL().glEnableVertexAttribArray(GLuint(rawUV2));
        for (const RawBatch& batch : rawBatches)
        {
            GL().glBindBuffer(GL_ARRAY_BUFFER, batch.vertexBuffer);
            GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.indexBuffer);
            GL().glVertexAttribPointer(GLuint(rawPosition), 3, GL_FLOAT, GL_FALSE, batch.strides[kShaderChannelVertex],
                                       reinterpret_cast<const void*>(uintptr_t(batch.offsets[kShaderChannelVertex])));
            GL().glVertexAttribPointer(GLuint(rawColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, batch.strides[kShaderChannelColor],
                                       reinterpret_cast<const void*>(uintptr_t(batch.offsets[kShaderChannelColor])));
            GL().glVertexAttribPointer(GLuint(rawUV), 2, GL_FLOAT, GL_FALSE, batch.strides[kShaderChannelTexCoord0],
                                       reinterpret_cast<const void*>(uintptr_t(batch.offsets[kShaderChannelTexCoord0])));
            GL().glVertexAttribPointer(GLuint(rawUV2), 2, GL_FLOAT, GL_FALSE, batch.strides[kShaderChannelTexCoord1],
                                       reinterpret_cast<const void*>(uintptr_t(batch.offsets[kShaderChannelTexCoord1])));
            GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, mvp.GetPtr());
            for (int i = 0; i < 5; ++i)
                GL().glUniform4fv(rawBillboard[i], 1, billboardValues[i]);
            GL().glDrawElements(GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_SHORT,
                                reinterpret_cast<const void*>(batch.firstByte));
        }
        GL().glFinish();
        rawDraws += rawBatches.size();
        ++rawFrames;
    }
};

TreeFrameFixture& Fixture()
{
    static TreeFrameFixture* fixture = new TreeFrameFixture();
    return *fixture;
}

bool Ready(benchmark::State& state, TreeFrameFixture& f)
{
    if (!f.ready)
        state.SkipWithError("no OpenGL ES 2.0 context, the tree shaders unsupported or no batch drawn from GL buffers");
    return f.ready;
}

bool ReadyForRaw(benchmark::State& state, TreeFrameFixture& f)
{
    if (!Ready(state, f))
        return false;
    f.device->InvalidateState();
    f.EngineFrame();
    if (!f.TakeBatches() || !f.TakeRawState() || f.rawBatches.empty())
    {
        state.SkipWithError("the device drew the batches with no program of the billboard uniforms");
        return false;
    }
    f.device->InvalidateState();
    return true;
}

void BM_TreeFrame(benchmark::State& state)
{
    TreeFrameFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    f.device->InvalidateState();
    BenchWarmUp([&f] { f.EngineFrame(); }, 10);
    f.TakeBatches();
    state.counters["batches"] = double(f.rawBatches.size());
    f.engineDraws = f.engineFrames = 0;
    f.RemadeBatches();
    BenchFramesAllocatingNothing(state, "the tree frame", [&f] { f.EngineFrame(); });
    state.counters["batches remade"] = double(f.RemadeBatches());
    state.counters["draws per frame"] = double(f.engineDraws) / double(f.engineFrames);
}
BENCHMARK(BM_TreeFrame)->Unit(benchmark::kMillisecond);

void BM_RawTreeBatches(benchmark::State& state)
{
    TreeFrameFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.RawFrame(); });
    BenchTimedRuns(state, int64_t(f.rawBatches.size()), [&f] { f.RawFrame(); });
}
BENCHMARK(BM_RawTreeBatches)->Unit(benchmark::kMillisecond);

// Both frames in turn; the ratio is of the two medians.
void BM_PairedTreeFrames(benchmark::State& state)
{
    TreeFrameFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.EngineFrame(); f.RawFrame(); });
    f.engineDraws = f.engineFrames = f.rawDraws = f.rawFrames = 0;
    // Both sides cover the same pixels: the counts of pixels off the clear
    // colour after each.
    f.EngineFrame();
    state.counters["tree pixels"] = double(f.CoveredPixels());
    f.RawFrame();
    state.counters["plain GL tree pixels"] = double(f.CoveredPixels());
    f.device->InvalidateState();
    f.engineDraws = f.engineFrames = f.rawDraws = f.rawFrames = 0;
    RunPairedFrames<true>(state, "trees", [&f] { f.EngineFrame(); }, [&f] { f.RawFrame(); });
    state.counters["draws per frame"] = double(f.engineDraws) / double(f.engineFrames);
    state.counters["plain GL draws per frame"] = double(f.rawDraws) / double(f.rawFrames);
}
BENCHMARK(BM_PairedTreeFrames)->Unit(benchmark::kMillisecond)->Iterations(200);
} // namespace

namespace
{
// The engine's frame alone with the camera standing among the trees: full
// trees near it (their per-frame bend, wind, fade and tint properties),
// loose billboards in the leaves around it, far batches beyond. Its
// allocations per frame after warm-up, which fail it unless there are none.
void BM_TreeFrameAmongTrees(benchmark::State& state)
{
    TreeFrameFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    Transform* transform = f.camera->GetGameObject().FindTransformComponent();
    const Vector3f edge = transform->GetLocalPosition();
    transform->SetLocalPosition(Vector3f(512.0f, 10.0f, 300.0f));
    f.device->InvalidateState();
    BenchWarmUp([&f] { f.EngineFrame(); }, 10);
    BenchFramesAllocatingNothing(state, "the tree frame among the trees", [&f] { f.EngineFrame(); });
    if (const TreeRenderer* trees = f.Trees())
    {
        state.counters["full trees"] = double(trees->GetFullTrees().size());
        state.counters["batches"] = double(trees->GetBatches().size());
    }
    transform->SetLocalPosition(edge);
    f.EngineFrame();
}
BENCHMARK(BM_TreeFrameAmongTrees)->Unit(benchmark::kMillisecond);
} // namespace
