// Skybox: the sky cube, its projection with an infinitely far plane, the
// six-sided and cube-map forms, and the camera's sky lookup.
#include "runtime/render/Skybox.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/TargetClearing.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"

#include <cstring>

namespace
{
// Copied byte for byte into the dynamic buffer, so the fields must keep the order of the channels
// RenderSkybox locks: position, then the first texture coordinate.
struct SkyVertex
{
    float x, y, z, u, v;
};

// Four vertices a face, the faces in pass order: +z, -z, +x, -x, +y, -y.
const SkyVertex kSkyCube[24] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},
    {1, 1, -1, 0, 1},   {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},
    {1, 1, 1, 0, 1},    {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},
    {-1, 1, -1, 0, 1},  {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},
};

// World matrix for the cube: corners at -1 and 1 become a cube around the position whose half-size
// is the scale.
Matrix4x4f TranslateScale(const Vector3f& position, float scale)
{
    Matrix4x4f m = Matrix4x4f::FromTranslation(position);
    m.Scale(Vector3f(scale, scale, scale));
    return m;
}

int PassCount(const Tintwork::SubShader& subShader) { return int(subShader.passes.size()); }
} // namespace

// The component starts enabled, since FindSkyboxMaterial passes over a disabled one.
Skybox::Skybox(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }
Skybox::~Skybox() = default;

Object* Skybox::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Skybox>(label, creationMode); }

// Chooses a projection and cube size for the camera, then one of two ways to draw. The device's
// matrices are replaced only while it runs.
void Skybox::RenderSkybox(Qorta::Material* material, Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    Shader* shader = material->GetShaderOrError();
    Tintwork::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The first subshader is read by index further down, so an empty list has to leave here.
    if (runtime == nullptr || runtime->subShaders.empty())
        return;
    // Puts world, view and projection back on return, so the sky's own projection does not reach
    // later drawing.
    DeviceMatricesGuard guard(device);

    const Vector3f position = camera.GetPosition();
    // In stereo the projection on the device is kept, so the cube must fit inside its far plane.
    // The factor 0.57735026 is 1/sqrt(3), and a corner lies sqrt(3) half-sizes away. With far 1000
    // the half-size is about 571.6 and the corners are 990 from the camera.
    if (camera.GetStereoEnabled())
        device.AssignWorldMatrix(TranslateScale(position, camera.GetFar() * 0.99f * 0.57735026f).GetPtr());
    else
    {
        // The near plane is drawn in to a hundredth of the camera's: 0.3 becomes 0.003.
        const float nearPlane = camera.GetNear() * 0.01f;
        Matrix4x4f projection;
        if (!camera.GetOrthographic())
            camera.CalculateSkyboxProjection(nearPlane, projection);
        // An infinitely distant far plane: nothing of the cube is cut.
        projection.Get(2, 2) = -0.99999899f;
        // This makes clip w the distance d in front of the camera, while clip z is close to d - 2
        // * nearPlane. Depth after the divide is about -1 at the near plane and rises towards
        // 0.99999899 with distance, so it stays just short of the far limit of 1.
        projection.Get(3, 2) = -1.0f;
        projection.Get(2, 3) = -1.99999905f * nearPlane;
        device.AssignProjectionMatrix(projection.GetPtr());
        // With no far plane to cut it, the cube can be larger than the camera's range: far 1000
        // gives a half-size of 10000.
        device.AssignWorldMatrix(TranslateScale(position, camera.GetFar() * 10.0f).GetPtr());
    }

    const int activePasses = PassCount(runtime->GetActiveSubShader());
    // The passes drawn are those of the first subshader: never one it lacks.
    const int firstPasses = PassCount(*runtime->subShaders[0]);
    // The six-sided form needs six passes in both subshaders: the active one selects the form and
    // the first one supplies the passes. With 6 active and 4 first passes, the other branch runs
    // and draws 4 passes.
    if (activePasses == 6 && firstPasses >= 6)
    {
        DynamicVBO& buffer = device.AccessDynamicVBO();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            uint16_t* indices = nullptr;
            // A refused chunk loses this face only; the remaining faces are still tried.
            if (!buffer.LockChunk(channels, 4, 0, kChunkQuads, vertices, indices))
                continue;
            std::memcpy(vertices, &kSkyCube[face * 4], sizeof(SkyVertex) * 4);
            buffer.UnlockChunk(4, 0);
            // The face number is also the pass number, which is why kSkyCube must stay in pass
            // order.
            const ShaderChannelBinding* binding = material->SetPassWithShader(face, shader, 0);
            if (binding != nullptr)
                buffer.DrawLastChunk(static_cast<const ChannelAssigns&>(*binding));
        }
    }
    else if (activePasses > 0)
    {
        const int passes = std::min(activePasses, firstPasses);
        for (int pass = 0; pass < passes; ++pass)
        {
            material->SetPassWithShader(pass, shader, 0);
            device.ImmModeBegin(kVBOQuads);
            for (const SkyVertex& v : kSkyCube)
            {
                // The corner doubles as the texture coordinate, and the table's u and v are not
                // used here. It is set before the vertex because immediate mode attaches the
                // current coordinate to each vertex it receives.
                device.ImmModeTexCoordAllSlots(v.x, v.y, v.z);
                device.ImmModeVertex(v.x, v.y, v.z);
            }
            device.ImmModeEnd();
        }
    }
}

// Each failed step falls through to the scene's settings: no game object, no Skybox, a disabled
// one, or a material that does not resolve. The cast relies on the lookup matching the exact class
// ID.
Qorta::Material* FindSkyboxMaterial(Camera& camera)
{
    if (Qorta::GameObject* gameObject = camera.GetGameObjectPtr())
        if (Skybox* skybox = static_cast<Skybox*>(gameObject->FindComponentExactClass(kClassSkybox)))
            if (skybox->GetEnabled())
                if (Qorta::Material* material = skybox->GetMaterial())
                    return material;
    RenderSettings* settings = RenderSettingsInstance();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void ClearWithSkybox(bool clearDepth, Camera* camera)
{
    // The material is looked up before anything is changed, so without a sky even a requested
    // depth clear is not done.
    Qorta::Material* material = camera != nullptr ? FindSkyboxMaterial(*camera) : nullptr;
    if (material == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    Matrix4x4f projection;
    camera->CalculateSkyboxProjection(camera->GetNear(), projection);
    device.AssignProjectionMatrix(projection.GetPtr());
    device.AssignViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    // The planes are computed from the matrices on the device, so this has to follow both
    // assignments. Projection and view stay set after the function returns.
    UpdateCameraWorldClipPlanes(device);
    if (clearDepth)
        ClearActiveTarget(kClearDepth | kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    Skybox::RenderSkybox(material, *camera);
}

void Skybox::RegisterClass()
{
    RegisterClassWithBase(kClassSkybox, kClassBehaviour, Behaviour::RegisterClass, "Skybox", sizeof(Skybox), Factory,
                          false);
}

// Fills the camera's sky hook only if it is empty, so one installed earlier is kept. The lookup
// may give null, which RenderSkybox accepts.
void Skybox::InitializeClass()
{
    CameraSlots& slots = Registered<CameraSlots>();
    if (slots.RenderSkybox == nullptr)
        slots.RenderSkybox = [](Camera& camera) { Skybox::RenderSkybox(FindSkyboxMaterial(camera), camera); };
}

void RegisterClass_Skybox()
{
    RegisterClassCallbacks(kClassSkybox, Skybox::RegisterClass, Skybox::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Skybox)
