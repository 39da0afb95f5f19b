// One spot light's shadow map over 500 casters (a sphere of 425 vertices, over
// the dynamic-batching limit, so every caster is a draw of its own) on the
// OpenGL ES 2.0 device on Mesa: RenderShadowMap with the camera's shadow view
// (cull, collect, sort, draw into the pooled depth texture, which goes back to
// the pool). Against the same 500 depth draws as plain GL into the same
// texture: the caster program the device drew with, per draw the model-view-
// projection uniform and glDrawElements on the mesh's own buffers. Both end
// with glFinish; paired maps give the ratio under shared load. The engine's
// side also reports its allocations per map after warm-up.
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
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
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/GraphicsSettings.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/render/shadows/ShadowMapRendering.h"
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
#include <vector>

namespace
{
// Times the engine's spot-light shadow path and a loop of bare GL depth draws over one shared
// scene. The fixture builds managers, light, camera and casters once, and culls the camera once;
// each engine map then reuses that cull output. The raw side has no set-up of its own: it borrows
// program, texture and mesh buffers from one engine map, so an engine map has to be drawn before
// the first raw one. The benchmarks share the fixture, and all three go through the same gate,
// which takes the raw state on first use.
const int kCasters = 500;
const int kColumns = 25;
// Must divide the caster count evenly: 500 / 25 gives 20 full rows. The grid positions divide by
// columns - 1 and rows - 1, so neither may drop to 1.
const int kRows = kCasters / kColumns;
const int kTargetSize = 64;
// 16 rings and 24 segments give 17 * 25 = 425 vertices and 16 * 24 * 6 = 2304 indices. The raw
// draws read the indices as unsigned shorts, so a finer sphere must stay within 65536 vertices.
const int kSphereRings = 16;
const int kSphereSegments = 24;
// Feeds both the light and the raw side's projection, so the two depth ranges change together.
const float kLightRange = 30.0f;

// The raw side finds the position attribute by the name _glesVertex, so renaming it here makes
// TakeRawState fail. In the caster pass the bias is added to clip-space z before the perspective
// divide; its colour output is constant, since depth is what the map keeps.
const char kShaderText[] =
    "Shader \"Bench/Caster\" {\nSubShader { Tags { \"RenderType\" = \"Opaque\" } Pass {\n"
    "Tags { \"LightMode\" = \"ForwardBase\" }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } }\n}\n"
    "Pass {\nTags { \"LightMode\" = \"ShadowCaster\" }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nuniform vec4 qorta_LightShadowBias;\n"
    "void main() { vec4 p = glstate_matrix_mvp * _glesVertex; p.z += qorta_LightShadowBias.x; gl_Position = p; }\n"
    "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n#endif\n\" } }\n"
    "} }\nFallback Off\n}\n";

// Builds a latitude-longitude grid of vertices and joins neighbouring rings with two triangles per
// cell. The caller gets a mesh that all casters then share.
Mesh* NewSphereMesh(float radius)
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    for (int r = 0; r <= kSphereRings; ++r)
    {
        const float theta = 3.14159265f * float(r) / float(kSphereRings);
        // Runs to kSphereSegments inclusive: the last vertex of a ring repeats the position of the
        // first, so the index loop needs no wrap-around at the seam.
        for (int s = 0; s <= kSphereSegments; ++s)
        {
            const float phi = 2.0f * 3.14159265f * float(s) / float(kSphereSegments);
            positions.push_back(
                Vector3f(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) * radius);
        }
    }
    const uint32_t stride = kSphereSegments + 1;
    for (uint32_t r = 0; r < kSphereRings; ++r)
        for (uint32_t s = 0; s < kSphereSegments; ++s)
        {
            // a lies on ring r and b directly below it on the next ring. For r = 1, s = 2: a = 27,
            // b = 52, giving triangles 27, 52, 28 and 28, 52, 53. At the top pole a and a + 1
            // coincide, so the first triangle of each cell there has no area.
            const uint32_t a = r * stride + s, b = a + stride;
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetTrianglesFromScript(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// The cast is unchecked, so classID has to name the class given as Manager. Defaults are set
// before the manager goes into its slot, and the pointer is returned so that a caller can adjust a
// setting on the spot.
template<class Manager>
Manager* MakeGlobalManager(ClassID classID, int slot)
{
    auto* manager = static_cast<Manager*>(Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetGlobalManagerSlot(slot, manager);
    return manager;
}

// Holds the scene and both sides' inputs for the whole run. The constructor leaves ready false on
// any early return, and the pointers may then still be null, so test ready before touching
// anything else.
struct ShadowMapFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    Mesh* sphere = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    std::vector<Transform*> transforms;
    // Filled by one Cull in the constructor and read again for every map; moving a caster or the
    // camera afterwards would leave it stale.
    CameraCullOutput output;
    ActiveLight active;
    AABB receivers;
    int indexCount = 0;

    // The plain GL side.
    RenderTexture* rawTexture = nullptr;
    // Belongs to the device, which made it for the caster pass; it is borrowed here and not
    // deleted.
    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    // One matrix per entry of transforms, computed once. The raw loop therefore times the upload
    // and the draw, not the matrix products.
    std::vector<Matrix4x4f> rawMVPs;
    GLuint rawVertexBuffer = 0, rawIndexBuffer = 0;
    GLuint rawPositionLocation = 0;
    GLint rawPositionStride = 0;
    uintptr_t rawPositionOffset = 0;
    bool ready = false;

    ShadowMapFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "shadowmap", kTargetSize))
            return;
        // Comes after the target is opened, because GL calls need a current context.
        device = StartBenchPlayerClassesAndGLES2Device();

        MakeGlobalManager<PlayerSettings>(kClassPlayerSettings, kPlayerSettingsSlot);
        MakeGlobalManager<TagManager>(kClassTagManager, kTagManagerSlot);
        MakeGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        MakeGlobalManager<BuildSettings>(kClassBuildSettings, kBuildSettingsSlot);
        // A distance of 40 leaves the casters, 10 units away, well within shadow range.
        MakeGlobalManager<QualitySettings>(kClassQualitySettings, kQualitySettingsSlot)->SetShadowDistance(40.0f);
        MakeGlobalManager<GraphicsSettings>(kClassGraphicsSettings, kGraphicsSettingsSlot);
        MakeGlobalManager<RenderSettings>(kClassRenderSettings, kRenderSettingsSlot);
        // The scene, the render driver and the texture pool are created only where none exists
        // yet, so an instance made during start-up is kept.
        if (RendererSceneInstance() == nullptr)
            CreateRendererScene();
        if (CameraRenderDriverInstanceUnchecked() == nullptr)
            CreateCameraRenderDriver();
        if (TempRenderTexturePoolInstance() == nullptr)
            CreateTempRenderTexturePool();
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, float(kTargetSize), float(kTargetSize)));

        Qorta::Material* material = Qorta::Material::CreateWithString(kShaderText, 0);
        if (material == nullptr || material->GetShader() == nullptr || !material->GetShader()->IsSupported())
            return;

        // Camera and light at the origin looking along +z; the casters on a
        // grid 10 units ahead, inside both views.
        Qorta::GameObject* cameraObject =
            NewGameObjectWithFlagsAndComponents("Camera", false, 0, "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(cameraObject->FindComponentExactClass(kClassCamera));
        camera->ResetToDefaults();
        camera->SetEnabledStored(true);
        cameraObject->Activate();
        Qorta::GameObject* lightObject =
            NewGameObjectWithFlagsAndComponents("Light", false, 0, "Transform", "Light", nullptr);
        light = static_cast<Light*>(lightObject->FindComponentExactClass(kClassLight));
        light->ResetToDefaults();
        light->SetType(kLightSpot);
        // A full angle of 60 degrees, 30 to each side, makes the cone's radius about 5.77 at z =
        // 10. The farthest sphere centre, at (3, 2.5), is about 3.9 off the axis, so the whole
        // grid is lit.
        light->SetSpotAngle(60.0f);
        light->SetRange(kLightRange);
        light->SetShadowType(1);
        light->GetShadowSettings().m_Resolution = 3;
        light->SetEnabledStored(true);
        lightObject->Activate();

        sphere = NewSphereMesh(0.08f);
        for (int i = 0; i < kCasters; ++i)
        {
            Qorta::GameObject* object = NewGameObjectWithFlagsAndComponents("Sphere", false, 0, "Transform",
                                                                            "MeshFilter", "MeshRenderer", nullptr);
            Transform* transform = object->FindTransformComponent();
            // Column is i % 25 and row is i / 25. Caster 0 sits at (-3, -2.5, 10), caster 26 at
            // about (-2.75, -2.24, 10), caster 499 at (3, 2.5, 10). Spacing is at least 0.25
            // against a sphere diameter of 0.16, so the casters do not overlap.
            transform->SetLocalPosition(Vector3f(-3.0f + 6.0f * float(i % kColumns) / float(kColumns - 1),
                                                 -2.5f + 5.0f * float(i / kColumns) / float(kRows - 1), 10.0f));
            static_cast<MeshFilter*>(object->FindComponentExactClass(kClassMeshFilter))
                ->SetSharedMesh(PPtr<Mesh>(sphere));
            auto* renderer = static_cast<MeshRenderer*>(object->FindComponentExactClass(kClassMeshRenderer));
            renderer->ResetToDefaults();
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
            object->Activate();
            transforms.push_back(transform);
        }
        // Has to match the index list NewSphereMesh builds: six per cell, 2304 in all.
        indexCount = kSphereRings * kSphereSegments * 6;
        // The scene is prepared once every object is active and before the cull that fills output.
        PrepareSceneForRendering();
        camera->Cull(output);
        // The light's record is filled in by hand instead of coming from a light cull; the screen
        // rectangle covers the full view.
        active.light = light;
        active.type = kLightSpot;
        active.castsShadows = true;
        active.screenRect = Rectf(0, 0, 1, 1);
        receivers = AABB(Vector3f(0, 0, 10.5f), Vector3f(4, 3, 1));
        // Demands exactly 500 visible nodes. With fewer, the engine could draw less than the raw
        // side, which always draws every transform, and the ratio would mean nothing.
        ready = output.shadowCullInfo != nullptr && output.nodes.size() == kCasters;
    }

    // Copies the camera's cull data into a fresh cascade record for each map, so no map starts
    // from what the previous one left in it. The matrices are required by the call and dropped
    // here. A non-null result must be released to the pool by the caller.
    RenderTexture* RenderMap()
    {
        ShadowCascadeInfo info;
        static_cast<ShadowCullData&>(info) = *output.shadowCullInfo;
        Matrix4x4f matrices[4];
        return RenderShadowMap(info, active, receivers, false, matrices);
    }

    // One map, given back to the pool as a render loop does after the light.
    bool EngineMap()
    {
        // Null means no map was rendered, and there is nothing to release.
        RenderTexture* map = RenderMap();
        if (map == nullptr)
            return false;
        GL().glFinish();
        TempRenderTexturePoolInstance()->Release(map);
        return true;
    }

    // The caster program and the map's texture, taken from one engine map.
    bool TakeRawState()
    {
        // The pool hands this texture out again to every later map (nothing
        // ages textures out here): both sides draw into the same one.
        rawTexture = RenderMap();
        if (rawTexture == nullptr)
            return false;
        TempRenderTexturePoolInstance()->Release(rawTexture);
        // Follows RenderMap directly, while the caster program is still the last one the device
        // drew with.
        if (!TakeDeviceMVPProgram(rawProgram, rawMVP))
            return false;
        const GLint positionLocation = GL().glGetAttribLocation(rawProgram, "_glesVertex");
        if (positionLocation < 0)
            return false;
        rawPositionLocation = GLuint(positionLocation);
        // The light's view: at the origin looking along +z, near 4 % of the range.
        Matrix4x4f projection, flip, viewProjection;
        projection.SetPerspectiveCotan(light->GetSpotCotangent(), 0.04f * kLightRange, kLightRange);
        // A default Matrix4x4f is the identity, so this only negates z: a caster at z = 10 lands
        // at -10, in front of a GL-style projection that looks down -z. The light is unrotated at
        // the origin, so the flip is its entire view matrix.
        flip.Get(2, 2) = -1.0f;
        MultiplyMatrices4x4(&projection, &flip, &viewProjection);
        rawMVPs.clear();
        for (Transform* transform : transforms)
        {
            Matrix4x4f m;
            const Matrix4x4f world = transform->GetLocalToWorldMatrix();
            MultiplyMatrices4x4(&viewProjection, &world, &m);
            rawMVPs.push_back(m);
        }
        // Asks for the position channel alone, the one attribute the caster program reads. The
        // cast relies on the device being the OpenGL ES 2.0 one.
        auto* vbo = static_cast<GLES2VBO*>(sphere->PrepareVertexBuffer(1u << kShaderChannelVertex));
        if (vbo == nullptr)
            return false;
        rawVertexBuffer = vbo->GetVertexBuffer(0);
        rawIndexBuffer = vbo->GetIndexBuffer();
        const VertexData& data = sphere->GetVertexData();
        const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
        rawPositionStride = GLint(data.GetStream(position.stream).stride);
        // Bytes from the start of the vertex buffer: where the stream begins plus where the
        // position lies within a vertex.
        rawPositionOffset = data.GetStream(position.stream).offset + position.offset;
        return rawVertexBuffer != 0 && rawIndexBuffer != 0;
    }

    // Sets the shared state once, then issues one uniform upload and one draw per caster. The bias
    // uniform is not set: uniform values stay with their program, so the one from the engine's
    // draws still applies. Depth state is likewise whatever the device left.
    void RawMap()
    {
        RenderTexture::SetActive(rawTexture, 0, -1, 0);
        GL().glClear(GL_DEPTH_BUFFER_BIT);
        GL().glUseProgram(rawProgram);
        // Must be bound before glVertexAttribPointer, which records the current array buffer and
        // takes its last argument as an offset into it.
        GL().glBindBuffer(GL_ARRAY_BUFFER, rawVertexBuffer);
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndexBuffer);
        GL().glEnableVertexAttribArray(rawPositionLocation);
        GL().glVertexAttribPointer(rawPositionLocation, 3, GL_FLOAT, GL_FALSE, rawPositionStride,
                                   reinterpret_cast<const void*>(rawPositionOffset));
        for (const Matrix4x4f& mvp : rawMVPs)
        {
            // Writes to the program in use, so glUseProgram has to come first. OpenGL ES 2.0
            // accepts only GL_FALSE for the transpose argument.
            GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, mvp.GetPtr());
            // With an element buffer bound, the null pointer means offset 0 in that buffer.
            GL().glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        GL().glFinish();
    }
};

ShadowMapFixture& Fixture()
{
    // Built on first use and never deleted, so every benchmark sees the same scene and no
    // destructor runs at exit.
    static ShadowMapFixture* fixture = new ShadowMapFixture();
    return *fixture;
}

bool Ready(benchmark::State& state, ShadowMapFixture& f)
{
    if (!f.ready)
        state.SkipWithError("no OpenGL ES 2.0 context, the caster shader unsupported or not every caster seen");
    return f.ready;
}

// A non-null rawTexture marks the raw state as taken, so later benchmarks reuse it without drawing
// another map for it.
bool ReadyForRaw(benchmark::State& state, ShadowMapFixture& f)
{
    if (!Ready(state, f))
        return false;
    if (f.rawTexture == nullptr)
    {
        f.device->InvalidateState();
        if (!f.TakeRawState())
        {
            state.SkipWithError("no map, or the device drew with no program of a model-view-projection matrix");
            return false;
        }
    }
    return true;
}

void BM_ShadowMap(benchmark::State& state)
{
    ShadowMapFixture& f = Fixture();
    // From the same state as the paired run: the raw side's state taken first.
    if (!ReadyForRaw(state, f))
        return;
    // Three maps before any counting let first-use work finish, and show that the light gets a map
    // at all.
    for (int i = 0; i < 3; ++i)
        if (!f.EngineMap())
        {
            state.SkipWithError("the spot light got no shadow map");
            return;
        }
    {
        // The block limits the proxy to a single map, keeping its counting out of the timed runs
        // below.
        GLCountingProxy proxy(GL());
        f.EngineMap();
        state.counters["draws"] =
            double(proxy.Calls(kGLFunction_glDrawElements) + proxy.Calls(kGLFunction_glDrawArrays));
        // Every GL call of the map counts, the clear, binds and glFinish included. 1500 calls over
        // 500 casters would read 3.
        state.counters["GL calls per draw"] = double(proxy.TotalCalls()) / double(kCasters);
    }
    const int createdBefore = TempRenderTexturePoolInstance()->GetCreatedCount();
    // Time is spread over the 500 casters, but allocations are reported for a whole map, hence the
    // 1.
    BenchTimedRunsCountingAllocations(state, kCasters, "allocations per map", 1, [&f] { f.EngineMap(); });
    // A total over the timed runs; 0 means the pool served every map from a texture it already
    // had.
    state.counters["textures made"] = double(TempRenderTexturePoolInstance()->GetCreatedCount() - createdBefore);
}
BENCHMARK(BM_ShadowMap)->Unit(benchmark::kMillisecond);

void BM_RawDepthDraws(benchmark::State& state)
{
    ShadowMapFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.RawMap(); });
    BenchTimedRuns(state, kCasters, [&f] { f.RawMap(); });
}
BENCHMARK(BM_RawDepthDraws)->Unit(benchmark::kMillisecond);

// Both maps in turn; the ratio is of the two medians.
void BM_PairedMaps(benchmark::State& state)
{
    ShadowMapFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    // Warms both sides together, so neither enters the paired run cold.
    BenchWarmUp([&f] { f.EngineMap(); f.RawMap(); });
    RunPairedFrames<true>(state, "shadow map", [&f] { f.EngineMap(); }, [&f] { f.RawMap(); });
}
BENCHMARK(BM_PairedMaps)->Unit(benchmark::kMillisecond)->Iterations(40);
} // namespace
