// One camera frame of a 1025 x 1025 terrain (six levels of 17 x 17 patches,
// two splats, a moving camera) into a 64 x 64 target on the OpenGL ES 2.0
// device on Mesa, through the player's camera path: Camera::Cull runs the
// terrain pass (CullAllTerrains: level of detail, neighbour levels, one
// pooled patch renderer per drawn patch and pass), Camera::Render draws the
// queued patches with the splat or base-map material under one directional
// light, rebuilding the buffers of patches that changed. Against plain GL
// drawing the same patches from the same 289-vertex buffers and index strips:
// one program (the device's last), per patch the model-view-projection
// uniform and glDrawElements. Both end with glFinish; paired frames give the
// ratio under shared load. The engine's frame also reports its allocations
// per frame after warm-up (a sanitizer build's pool blocks aside: its pools
// take a system block for each), which fail it unless there are none; the
// suite runs that check (CTest entry terrain_frame_allocations).
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/GraphicsSettings.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/lights/Light.h"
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
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainInstance.h"
#include "runtime/terrain/TerrainRenderer.h"
#include "tools/writers/TerrainShaderText.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kTargetSize = 64;
const int kSide = 1025;
const int kPathSteps = 240;

template<class Manager>
Manager* MakeGlobalManager(ClassID classID, int slot)
{
    auto* manager = static_cast<Manager*>(Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetGlobalManagerSlot(slot, manager);
    return manager;
}

Texture2D* SolidTexture(const ColorRGBA32& color)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->ResetFormatAndSize(16, 16, kTexFormatRGBA32, 0, 1, 0);
    std::vector<ColorRGBA32> pixels(16 * 16, color);
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    texture->Apply(false, false);
    return texture;
}

// One drawn patch as plain GL draws it.
struct RawPatch
{
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    uintptr_t firstByte = 0;
    GLsizei indexCount = 0;
    Matrix4x4f mvp;
};

struct TerrainFrameFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    Camera* camera = nullptr;
    std::unique_ptr<TerrainInstance> terrain;
    int step = 0;
    uint64_t patchRenderers = 0; // queued over every engine frame
    uint64_t engineDraws = 0, engineFrames = 0; // the device's draw calls
    uint64_t rawDraws = 0, rawFrames = 0;

    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    GLint rawPosition = -1, rawNormal = -1, rawUV = -1;
    std::vector<RawPatch> rawPatches;
    bool ready = false;

    TerrainFrameFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "terrainframe", kTargetSize))
            return;
        // The core class list brings the engine modules, terrain among them.
        device = StartBenchPlayerClassesAndGLES2Device();
        MakeGlobalManager<PlayerSettings>(kClassPlayerSettings, kPlayerSettingsSlot);
        MakeGlobalManager<TagManager>(kClassTagManager, kTagManagerSlot);
        MakeGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        MakeGlobalManager<BuildSettings>(kClassBuildSettings, kBuildSettingsSlot);
        MakeGlobalManager<QualitySettings>(kClassQualitySettings, kQualitySettingsSlot);
        MakeGlobalManager<GraphicsSettings>(kClassGraphicsSettings, kGraphicsSettingsSlot);
        MakeGlobalManager<RenderSettings>(kClassRenderSettings, kRenderSettingsSlot);
        auto* mapper = MakeGlobalManager<ScriptMapper>(kClassScriptMapper, kScriptMapperSlot);
        if (RendererSceneInstance() == nullptr)
            CreateRendererScene();
        if (CameraRenderDriverInstanceUnchecked() == nullptr)
            CreateCameraRenderDriver();
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, float(kTargetSize), float(kTargetSize)));

        // The first pass last: it names the other two.
        for (const std::string& text : {TerrainBaseMapShaderText(), TerrainAddPassShaderText(), TerrainFirstPassShaderText()})
        {
            auto* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
            shader->ResetToDefaults();
            shader->AssignScript(EngineString(text.c_str()));
            shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            if (!shader->IsSupported())
                return;
            mapper->AddShader(shader);
        }

        // Gentle hills 1024 m across, two splats blended along x.
        auto* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(kSide);
        map.SetSize(Vector3f(1024.0f, 60.0f, 1024.0f));
        std::vector<float> heights(size_t(kSide) * kSide);
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i)
                heights[size_t(j) * kSide + i] = 0.5f + 0.3f * std::sin(0.011f * float(i)) * std::cos(0.013f * float(j)) +
                                                 0.05f * std::sin(0.07f * float(i + 2 * j));
        map.SetHeights(0, 0, kSide, kSide, heights.data(), false);
        SplatDatabase& splats = data->GetSplatDatabase();
        std::vector<SplatPrototype> prototypes(2);
        prototypes[0].texture = PPtr<Texture2D>(SolidTexture(ColorRGBA32(120, 160, 60, 255)));
        prototypes[1].texture = PPtr<Texture2D>(SolidTexture(ColorRGBA32(150, 130, 100, 255)));
        splats.SetSplatPrototypes(prototypes);
        splats.SetAlphamapResolution(64);
        std::vector<float> weights(64 * 64 * 2);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                weights[(size_t(y) * 64 + x) * 2] = 1.0f - float(x) / 63.0f;
                weights[(size_t(y) * 64 + x) * 2 + 1] = float(x) / 63.0f;
            }
        splats.SetAlphamaps(0, 0, 64, 64, weights.data());
        splats.RecalculateBasemapIfDirty();

        Qorta::GameObject* ground = NewGameObjectWithFlagsAndComponents("Terrain", false, 0, "Transform", nullptr);
        ground->Activate();
        terrain = std::make_unique<TerrainInstance>(ground);
        terrain->terrainData = PPtr<TerrainData>(data);
        terrain->OnEnable();

        Qorta::GameObject* cameraObject = NewGameObjectWithFlagsAndComponents("Camera", false, 0, "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(cameraObject->FindComponentExactClass(kClassCamera));
        camera->ResetToDefaults();
        camera->SetRenderingPath(kRenderPathForward);
        camera->SetFar(2000.0f);
        camera->SetEnabledStored(true);
        cameraObject->Activate();
        cameraObject->FindTransformComponent()->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.35f, 0.0f, 0.0f)));
        MoveCamera();

        Qorta::GameObject* lightObject = NewGameObjectWithFlagsAndComponents("Light", false, 0, "Transform", "Light", nullptr);
        lightObject->FindTransformComponent()->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.8f, 0.4f, 0.0f)));
        auto* light = static_cast<Light*>(lightObject->FindComponentExactClass(kClassLight));
        light->ResetToDefaults();
        light->SetType(kLightDirectional);
        light->SetEnabledStored(true);
        lightObject->Activate();

        rawPatches.reserve(4096);
        EngineFrame();
        ready = !rawPatches.empty();
    }

    // Along x and back over the terrain, 40 m up (the ground under the path
    // lies at about 30 m), looking ahead and down.
    void MoveCamera()
    {
        const float t = float(step % kPathSteps) / float(kPathSteps);
        const float x = 200.0f + 600.0f * (0.5f - 0.5f * std::cos(6.2831853f * t));
        camera->GetGameObject().FindTransformComponent()->SetLocalPosition(Vector3f(x, 40.0f, 120.0f));
        ++step;
    }

    // The patches the frame drew, for plain GL: the drawn patches inside the
    // camera's frustum (the camera culls the queued ones outside it, which
    // keep the buffers of an earlier frame); false when one has no GL buffers.
    bool TakePatches()
    {
        rawPatches.clear();
        const std::vector<TerrainRendererSet>& sets = terrain->GetRendererSets();
        if (sets.empty())
            return false;
        const TerrainRenderer& renderer = *sets[0].terrain;
        Matrix4x4f viewProjection, world;
        MultiplyMatrices4x4(&camera->GetProjectionMatrix(), &camera->GetWorldToCameraMatrix(), &viewProjection);
        world = Matrix4x4f::FromTranslation(renderer.GetPosition());
        RawPatch raw;
        MultiplyMatrices4x4(&viewProjection, &world, &raw.mvp);
        FrustumPlane planes[6];
        ExtractFrustumPlanesFromMatrix(viewProjection, planes);
        bool complete = true;
        for (const TerrainPatch& patch : renderer.GetPatches())
        {
            if (patch.state != kPatchDrawn)
                continue;
            // One patch renderer each (two splats: one splat pass); the
            // camera draws, and so fills, only those in its view.
            ++patchRenderers;
            if (patch.mesh == nullptr || !IntersectAABBFrustum(patch.worldBounds, planes))
                continue;
            const auto* vbo = static_cast<const GLES2VBO*>(patch.mesh);
            raw.vertexBuffer = vbo->GetVertexBuffer(0);
            raw.indexBuffer = vbo->GetIndexBuffer();
            raw.firstByte = patch.draw.firstByte;
            raw.indexCount = GLsizei(patch.draw.indexCount);
            complete = complete && raw.vertexBuffer != 0 && raw.indexBuffer != 0;
            rawPatches.push_back(raw);
        }
        return complete;
    }

    void EngineFrame()
    {
        MoveCamera();
        PrepareSceneForRendering();
        device->GetFrameStats().ClearCounters();
        CameraRenderDriverInstance()->RenderCameras();
        GL().glFinish();
        engineDraws += uint64_t(device->GetFrameStats().m_Counters.drawCalls);
        ++engineFrames;
        if (!TakePatches())
            rawPatches.clear();
    }

    bool TakeRawState()
    {
        if (!TakeDeviceMVPProgram(rawProgram, rawMVP))
            return false;
        rawPosition = GL().glGetAttribLocation(rawProgram, "_glesVertex");
        rawNormal = GL().glGetAttribLocation(rawProgram, "_glesNormal");
        rawUV = GL().glGetAttribLocation(rawProgram, "_glesMultiTexCoord0");
        return rawPosition >= 0 && rawNormal >= 0 && rawUV >= 0;
    }

    void RawFrame()
    {
        const float black[4] = {0, 0, 0, 1};
        device->ClearTargets(kGfxClearAll, black, 1.0f, 0);
        GL().glUseProgram(rawProgram);
        GL().glEnableVertexAttribArray(GLuint(rawPosition));
        GL().glEnableVertexAttribArray(GLuint(rawNormal));
        GL().glEnableVertexAttribArray(GLuint(rawUV));
        for (const RawPatch& patch : rawPatches)
        {
            GL().glBindBuffer(GL_ARRAY_BUFFER, patch.vertexBuffer);
            GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch.indexBuffer);
            GL().glVertexAttribPointer(GLuint(rawPosition), 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(0));
            GL().glVertexAttribPointer(GLuint(rawNormal), 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
            GL().glVertexAttribPointer(GLuint(rawUV), 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(24));
            GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, patch.mvp.GetPtr());
            GL().glDrawElements(GL_TRIANGLE_STRIP, patch.indexCount, GL_UNSIGNED_SHORT,
                                reinterpret_cast<const void*>(patch.firstByte));
        }
        GL().glFinish();
        rawDraws += rawPatches.size();
        ++rawFrames;
    }
};

TerrainFrameFixture& Fixture()
{
    static TerrainFrameFixture* fixture = new TerrainFrameFixture();
    return *fixture;
}

bool Ready(benchmark::State& state, TerrainFrameFixture& f)
{
    if (!f.ready)
        state.SkipWithError("no OpenGL ES 2.0 context, the terrain shaders unsupported or no patch drawn from GL buffers");
    return f.ready;
}

bool ReadyForRaw(benchmark::State& state, TerrainFrameFixture& f)
{
    if (!Ready(state, f))
        return false;
    f.device->InvalidateState();
    f.EngineFrame();
    if (!f.TakeRawState() || f.rawPatches.empty())
    {
        state.SkipWithError("the device drew with no program of a model-view-projection matrix");
        return false;
    }
    f.device->InvalidateState();
    return true;
}

void BM_TerrainFrame(benchmark::State& state)
{
    TerrainFrameFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    f.device->InvalidateState();
    // A whole pass of the path first: every level the path sees has its buffers.
    BenchWarmUp([&f] { f.EngineFrame(); }, kPathSteps);
    state.counters["patches"] = double(f.rawPatches.size());
    f.engineDraws = f.engineFrames = 0;
    const uint64_t renderersBefore = f.patchRenderers;
    // The patch renderers' blocks come back from their pool's free list and
    // the trees' light list keeps its storage: a frame allocates nothing.
    BenchFramesAllocatingNothing(state, "the terrain frame", [&f] { f.EngineFrame(); });
    // Equal to the plain frame's patches: both draw the same ones.
    state.counters["draws per frame"] = double(f.engineDraws) / double(f.engineFrames);
    state.counters["patch renderers per frame"] = double(f.patchRenderers - renderersBefore) / double(state.iterations());
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

void BM_RawTerrainPatches(benchmark::State& state)
{
    TerrainFrameFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.RawFrame(); });
    BenchTimedRuns(state, int64_t(f.rawPatches.size()), [&f] { f.RawFrame(); });
}
BENCHMARK(BM_RawTerrainPatches)->Unit(benchmark::kMillisecond);

// Both frames in turn, plain GL drawing what the engine's frame just drew;
// the ratio is of the two medians.
void BM_PairedTerrainFrames(benchmark::State& state)
{
    TerrainFrameFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.EngineFrame(); f.RawFrame(); });
    f.engineDraws = f.engineFrames = f.rawDraws = f.rawFrames = 0;
    RunPairedFrames<true>(state, "terrain", [&f] { f.EngineFrame(); }, [&f] { f.RawFrame(); });
    // The same patches on both sides: the engine's draw calls and plain GL's.
    state.counters["draws per frame"] = double(f.engineDraws) / double(f.engineFrames);
    state.counters["plain GL draws per frame"] = double(f.rawDraws) / double(f.rawFrames);
}
BENCHMARK(BM_PairedTerrainFrames)->Unit(benchmark::kMillisecond)->Iterations(200);
} // namespace
