// One camera frame of 1,000 visible mesh renderers (a sphere of 425
// vertices, over the dynamic-batching limit, so every renderer is a draw of
// its own), one material with a ForwardBase pass and one directional light,
// forward path, into a 16 x 16 target on the OpenGL ES 2.0 device on Mesa,
// through the player's camera path: the scene's pending registrations, then
// the camera render driver's on-screen pass (Camera::Cull, Camera::Render and
// the forward loop). Against the same 1,000 draws as plain GL on the same
// context: the program the device drew with, per draw the model-view-
// projection uniform and glDrawElements on the mesh's own buffers. Both
// frames end with glFinish; paired frames give the ratio under shared load.
// The engine's frame also reports its GL calls per draw (counted by the GL
// table's counting proxy over one frame) and its allocations per frame after
// warm-up.
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/player/CoreClassList.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/GraphicsSettings.h"
#include "runtime/render/RenderServices.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
const int kRenderers = 1000;
const int kColumns = 40;
const int kRows = kRenderers / kColumns;
const int kTargetSize = 16;
const int kSphereRings = 16;
const int kSphereSegments = 24;

const char kShaderText[] =
    "Shader \"Bench/Lit\" {\nProperties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
    "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass {\nTags { \"LightMode\" = \"ForwardBase\" }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
    "attribute vec3 _glesNormal;\nuniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\n"
    "uniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nvarying lowp vec3 xlv_LIGHT;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  vec3 n = normalize(mat3(_Object2World) * _glesNormal);\n"
    "  xlv_LIGHT = vec3(0.2) + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvarying lowp vec3 xlv_LIGHT;\n"
    "void main() { gl_FragColor = vec4(_Color.rgb * xlv_LIGHT, 1.0); }\n#endif\n\" } }\n"
    "} }\nFallback Off\n}\n";

// A unit sphere of rings x segments quads, the seam's vertices doubled.
Mesh* NewSphereMesh(float radius)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> indices;
    for (int r = 0; r <= kSphereRings; ++r)
    {
        const float theta = 3.14159265f * float(r) / float(kSphereRings);
        for (int s = 0; s <= kSphereSegments; ++s)
        {
            const float phi = 2.0f * 3.14159265f * float(s) / float(kSphereSegments);
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            normals.push_back(n);
            positions.push_back(n * radius);
        }
    }
    const uint32_t stride = kSphereSegments + 1;
    for (uint32_t r = 0; r < kSphereRings; ++r)
        for (uint32_t s = 0; s < kSphereSegments; ++s)
        {
            const uint32_t a = r * stride + s, b = a + stride;
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetNormals(normals.data(), int(normals.size()));
    mesh->SetTrianglesFromScript(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

template<class Manager>
Manager* MakeGlobalManager(ClassID classID, int slot)
{
    auto* manager = static_cast<Manager*>(Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetGlobalManagerSlot(slot, manager);
    return manager;
}

struct CameraFrameFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    Mesh* sphere = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    std::vector<Transform*> transforms;
    int indexCount = 0;

    // The plain GL side.
    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    std::vector<Matrix4x4f> rawMVPs;
    GLuint rawVertexBuffer = 0, rawIndexBuffer = 0;
    GLuint rawPositionLocation = 0, rawNormalLocation = 0;
    GLint rawPositionStride = 0, rawNormalStride = 0;
    uintptr_t rawPositionOffset = 0, rawNormalOffset = 0;
    bool ready = false;

    CameraFrameFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "cameraframe", kTargetSize))
            return;
        device = StartBenchPlayerClassesAndGLES2Device();

        // The managers the data folder would hold.
        MakeGlobalManager<PlayerSettings>(kClassPlayerSettings, kPlayerSettingsSlot);
        MakeGlobalManager<TagManager>(kClassTagManager, kTagManagerSlot);
        MakeGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        MakeGlobalManager<BuildSettings>(kClassBuildSettings, kBuildSettingsSlot);
        MakeGlobalManager<QualitySettings>(kClassQualitySettings, kQualitySettingsSlot);
        MakeGlobalManager<GraphicsSettings>(kClassGraphicsSettings, kGraphicsSettingsSlot);
        MakeGlobalManager<RenderSettings>(kClassRenderSettings, kRenderSettingsSlot);
        if (RendererSceneInstance() == nullptr)
            CreateRendererScene();
        if (CameraRenderDriverInstanceUnchecked() == nullptr)
            CreateCameraRenderDriver();
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, float(kTargetSize), float(kTargetSize)));

        Qorta::Material* material = Qorta::Material::CreateWithString(kShaderText, 0);
        if (material == nullptr || material->GetShader() == nullptr || !material->GetShader()->IsSupported())
            return;

        // The camera at the origin looking along +z; the spheres on a grid
        // 10 units ahead, all inside the view.
        Qorta::GameObject* cameraObject = NewGameObjectWithFlagsAndComponents("Camera", false, 0, "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(cameraObject->FindComponentExactClass(kClassCamera));
        camera->ResetToDefaults();
        camera->SetRenderingPath(kRenderPathForward);
        camera->SetEnabledStored(true);
        cameraObject->Activate();

        Qorta::GameObject* lightObject = NewGameObjectWithFlagsAndComponents("Light", false, 0, "Transform", "Light", nullptr);
        lightObject->FindTransformComponent()->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.5f, 0.3f, 0.0f)));
        light = static_cast<Light*>(lightObject->FindComponentExactClass(kClassLight));
        light->ResetToDefaults();
        light->SetType(kLightDirectional);
        light->SetEnabledStored(true);
        lightObject->Activate();

        sphere = NewSphereMesh(0.08f);
        for (int i = 0; i < kRenderers; ++i)
        {
            Qorta::GameObject* object = NewGameObjectWithFlagsAndComponents("Sphere", false, 0, "Transform", "MeshFilter",
                                                                            "MeshRenderer", nullptr);
            Transform* transform = object->FindTransformComponent();
            transform->SetLocalPosition(Vector3f(-4.0f + 8.0f * float(i % kColumns) / float(kColumns - 1),
                                                 -2.5f + 5.0f * float(i / kColumns) / float(kRows - 1), 10.0f));
            static_cast<MeshFilter*>(object->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(sphere));
            auto* renderer = static_cast<MeshRenderer*>(object->FindComponentExactClass(kClassMeshRenderer));
            renderer->ResetToDefaults();
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
            object->Activate();
            transforms.push_back(transform);
        }
        indexCount = kSphereRings * kSphereSegments * 6;
        // Every sphere in the camera's view, or the frame measures less than it says.
        PrepareSceneForRendering();
        CameraCullOutput output;
        camera->Cull(output);
        ready = CameraRenderDriverInstance()->GetOnscreenCameras().size() == 1 && output.nodes.size() == kRenderers;
    }

    void EngineFrame()
    {
        PrepareSceneForRendering();
        CameraRenderDriverInstance()->RenderCameras();
        GL().glFinish();
    }

    // Everything plain GL needs, taken once after an engine frame: the
    // device's program, the camera's matrices and the mesh's buffers.
    bool TakeRawState()
    {
        if (!TakeDeviceMVPProgram(rawProgram, rawMVP))
            return false;
        // Where the device bound the two channels in its program.
        const GLint positionLocation = GL().glGetAttribLocation(rawProgram, "_glesVertex");
        const GLint normalLocation = GL().glGetAttribLocation(rawProgram, "_glesNormal");
        if (positionLocation < 0 || normalLocation < 0)
            return false;
        rawPositionLocation = GLuint(positionLocation);
        rawNormalLocation = GLuint(normalLocation);
        Matrix4x4f viewProjection;
        MultiplyMatrices4x4(&camera->GetProjectionMatrix(), &camera->GetWorldToCameraMatrix(), &viewProjection);
        rawMVPs.clear();
        for (Transform* transform : transforms)
        {
            Matrix4x4f m;
            const Matrix4x4f world = transform->GetLocalToWorldMatrix();
            MultiplyMatrices4x4(&viewProjection, &world, &m);
            rawMVPs.push_back(m);
        }
        auto* vbo = static_cast<GLES2VBO*>(sphere->PrepareVertexBuffer((1u << kShaderChannelVertex) |
                                                                       (1u << kShaderChannelNormal)));
        if (vbo == nullptr)
            return false;
        rawVertexBuffer = vbo->GetVertexBuffer(0);
        rawIndexBuffer = vbo->GetIndexBuffer();
        const VertexData& data = sphere->GetVertexData();
        const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
        const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
        rawPositionStride = GLint(data.GetStream(position.stream).stride);
        rawNormalStride = GLint(data.GetStream(normal.stream).stride);
        rawPositionOffset = data.GetStream(position.stream).offset + position.offset;
        rawNormalOffset = data.GetStream(normal.stream).offset + normal.offset;
        return rawVertexBuffer != 0 && rawIndexBuffer != 0;
    }

    void RawFrame()
    {
        GL().glUseProgram(rawProgram);
        GL().glBindBuffer(GL_ARRAY_BUFFER, rawVertexBuffer);
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndexBuffer);
        GL().glEnableVertexAttribArray(rawPositionLocation);
        GL().glEnableVertexAttribArray(rawNormalLocation);
        GL().glVertexAttribPointer(rawPositionLocation, 3, GL_FLOAT, GL_FALSE, rawPositionStride,
                                   reinterpret_cast<const void*>(rawPositionOffset));
        GL().glVertexAttribPointer(rawNormalLocation, 3, GL_FLOAT, GL_FALSE, rawNormalStride,
                                   reinterpret_cast<const void*>(rawNormalOffset));
        for (const Matrix4x4f& mvp : rawMVPs)
        {
            GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, mvp.GetPtr());
            GL().glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        GL().glFinish();
    }
};

CameraFrameFixture& Fixture()
{
    static CameraFrameFixture* fixture = new CameraFrameFixture();
    return *fixture;
}

bool Ready(benchmark::State& state, CameraFrameFixture& f)
{
    if (!f.ready)
        state.SkipWithError("no OpenGL ES 2.0 context, the lit shader unsupported or not every sphere seen");
    return f.ready;
}

// Ready, and the plain GL side taken from one engine frame from a fresh
// device state.
bool ReadyForRaw(benchmark::State& state, CameraFrameFixture& f)
{
    if (!Ready(state, f))
        return false;
    f.device->InvalidateState();
    f.EngineFrame();
    if (!f.TakeRawState())
    {
        state.SkipWithError("the device drew with no program of a model-view-projection matrix");
        return false;
    }
    return true;
}

void BM_CameraFrame(benchmark::State& state)
{
    CameraFrameFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    f.device->InvalidateState();
    BenchWarmUp([&f] { f.EngineFrame(); });
    {
        GLCountingProxy proxy(GL());
        f.EngineFrame();
        const uint64_t draws = proxy.Calls(kGLFunction_glDrawElements) + proxy.Calls(kGLFunction_glDrawArrays);
        state.counters["draws"] = double(draws);
        state.counters["GL calls per draw"] = double(proxy.TotalCalls()) / double(kRenderers);
        // The calls made about once per draw, by name.
        for (int function = 0; function < kGLFunctionCount; ++function)
            if (proxy.Calls(GLFunctionIndex(function)) * 2 >= kRenderers)
                state.counters[std::string(GetGLFunctionName(function)) + " per draw"] =
                    double(proxy.Calls(GLFunctionIndex(function))) / double(kRenderers);
    }
    BenchTimedRunsCountingAllocations(state, kRenderers, "allocations per frame", 1, [&f] { f.EngineFrame(); });
}
BENCHMARK(BM_CameraFrame)->Unit(benchmark::kMillisecond);

// The same frame with the light casting hard shadows at the first quality
// level that has them: the shadow caster culling and lists and the shadow map
// (the material has no caster pass, so the map stays empty) join the frame.
void BM_CameraFrameWithShadows(benchmark::State& state)
{
    CameraFrameFixture& f = Fixture();
    if (!Ready(state, f))
        return;
    QualitySettings* quality = QualitySettingsPointer();
    int level = 0;
    while (level < 6 && QualitySettings::DefaultLevel(level).shadows == 0)
        ++level;
    if (quality == nullptr || level == 6)
    {
        state.SkipWithError("no quality level with shadows");
        return;
    }
    const int previousLevel = quality->GetCurrentIndex();
    quality->SetCurrentIndex(level, false);
    if (TempRenderTexturePoolInstance() == nullptr)
        CreateTempRenderTexturePool();
    InstallRenderServices();
    f.light->SetShadowType(1);
    f.device->InvalidateState();
    BenchWarmUp([&f] { f.EngineFrame(); });
    BenchTimedRunsCountingAllocations(state, kRenderers, "allocations per frame", 1, [&f] { f.EngineFrame(); });
    f.light->SetShadowType(0);
    quality->SetCurrentIndex(previousLevel, false);
}
BENCHMARK(BM_CameraFrameWithShadows)->Unit(benchmark::kMillisecond);

void BM_RawDraws(benchmark::State& state)
{
    CameraFrameFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.RawFrame(); });
    BenchTimedRuns(state, kRenderers, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_RawDraws)->Unit(benchmark::kMillisecond);

// Both frames in turn, so that both see the same load on a shared machine;
// the ratio is of the two medians.
void BM_PairedFrames(benchmark::State& state)
{
    CameraFrameFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.EngineFrame(); f.RawFrame(); });
    RunPairedFrames<true>(state, "camera", [&f] { f.EngineFrame(); }, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_PairedFrames)->Unit(benchmark::kMillisecond)->Iterations(40);
} // namespace
