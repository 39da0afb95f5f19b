// Projector: consistency, its place among the driver's renderables, the
// per-draw matrices and the projected passes.
#include "runtime/render/Projector.h"

#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <cmath>

namespace
{
// Draws a projector's material over the culled renderers that touch its frustum. The component
// registers with the camera driver in JoinUpdateLists and leaves in LeaveUpdateLists or on
// destruction. DrawForCamera filters by camera and layer, builds the matrices with
// ComputeMatrices, then sets them for each renderer in reach and draws its subsets pass by pass.
// CheckConsistency keeps the depth range from being zero, because ComputeMatrices divides by it.
Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.Get(0, 0) = x;
    m.Get(1, 1) = y;
    m.Get(2, 2) = z;
    return m;
}

// Its x output is the local z.
Matrix4x4f DepthToX()
{
    Matrix4x4f m;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

float AwayFromZero(float v)
{
    // Keeps the sign of small values: 0 becomes 1e-8 and -1e-9 becomes -1e-8.
    if (std::fabs(v) < 1e-8f)
        return v < 0.0f ? -1e-8f : 1e-8f;
    return v;
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    const FastPropertyName property(name);
    // A name that is no builtin matrix is skipped silently.
    if (property.IsBuiltinMatrix())
        device.GetBuiltinParamValues().SetMatrixParam(property.BuiltinIndex(), value);
}
} // namespace

Projector::Projector(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

Projector::~Projector()
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->RemoveRenderable(*this);
}

Object* Projector::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Projector>(label, creationMode); }

void Projector::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_Orthographic)
    {
        // Only the gap matters here, so negative planes and a far plane below the near one are
        // kept. With near 5, a far of 5.005 becomes 5.01 and one of 4.995 becomes 4.99.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane - m_NearClipPlane >= 0.0f ? m_NearClipPlane + 0.01f : m_NearClipPlane - 0.01f;
    }
    else
    {
        // The near plane is clamped first because the far limit builds on it: near -1 and far 0
        // become 0.01 and 0.02.
        if (m_NearClipPlane < 0.01f)
            m_NearClipPlane = 0.01f;
        if (m_FarClipPlane < m_NearClipPlane + 0.01f)
            m_FarClipPlane = m_NearClipPlane + 0.01f;
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

int Projector::RenderQueue() const
{
    Qorta::Material* material = m_Material.Resolve();
    if (material == nullptr)
        return kDefaultQueue;
    const int queue = material->GetRenderQueue();
    // Exactly 2000 is treated like having no material; 2001 is kept.
    return queue == 2000 ? kDefaultQueue : queue;
}

void Projector::JoinUpdateLists()
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
    {
        // Removing first keeps a repeated join from adding a second entry. The queue is read at
        // this moment.
        driver->RemoveRenderable(*this);
        driver->AddRenderable(*this, RenderQueue());
    }
}

void Projector::LeaveUpdateLists()
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->RemoveRenderable(*this);
}

Projector::MatrixSet Projector::ComputeMatrices(const Matrix4x4f& w) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio, -m_OrthographicSize,
                            m_OrthographicSize, m_NearClipPlane, m_FarClipPlane);
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    // Local z grows ahead of the projector, so it is flipped before the projection.
    const Matrix4x4f z = Scale(1, 1, -1);
    MatrixSet set;
    // The last factor acts on a point first. Halving x and y and then adding 0.5 takes the
    // projected range -1..1 to 0..1: an edge at clip x = w gives 0.5w + 0.5w, which divides to 1.
    set.projector = Matrix4x4f::FromTranslation(Vector3f(0.5f, 0.5f, 0.0f));
    set.projector *= projection;
    set.projector *= z;
    set.projector *= Scale(0.5f, 0.5f, 1.0f);
    set.projector *= w;
    const float inverseFar = 1.0f / m_FarClipPlane;
    // Its x output is local z over the far plane: z 25 with far 100 gives 0.25.
    set.distance = DepthToX();
    set.distance *= Scale(inverseFar, inverseFar, inverseFar);
    set.distance *= w;
    const float inverseDepth = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    // Its x output runs from 0 at the near plane to 1 at the far one: with near 10 and far 110, z
    // 35 gives 0.25.
    set.clip = DepthToX();
    set.clip *= Scale(inverseDepth, inverseDepth, inverseDepth);
    set.clip *= Matrix4x4f::FromTranslation(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    set.clip *= w;
    // Left without the 0..1 remapping, since the culling planes are extracted from it. Ending in w
    // makes them world-space planes, to match the nodes' bounds.
    set.frustum = projection;
    set.frustum *= z;
    set.frustum *= w;
    return set;
}

void Projector::DrawForCamera(CameraCullOutput& output)
{
    Qorta::Material* material = m_Material.Resolve();
    if (material == nullptr || output.replacementShader != nullptr)
        return;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    // The mask keeps the shift below within 0..31. Without a game object, layer 0 is tested.
    const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() & 31u : 0u;
    if (camera == nullptr || (camera->GetCullingMask() >> layer & 1u) == 0)
        return;
    Shader* shader = material->GetShaderOrError();
    Tintwork::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty())
        return;
    const int passCount = int(runtime->subShaders[0]->passes.size());

    GfxDevice& device = CurrentGfxDevice();
    Matrix4x4f savedView, savedWorld;
    // Saved after the last early return, so each path that changes the device matrices also
    // reaches the restore at the end.
    device.ReadViewMatrix(savedView.GetPtr());
    device.ReadWorldMatrix(savedWorld.GetPtr());

    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    const MatrixSet set = ComputeMatrices(transform != nullptr ? transform->WorldToLocalMatrixNoScale() : Matrix4x4f());
    Plane planes[6];
    ExtractFrustumPlanesFromMatrix(set.frustum, planes);

    for (CulledNode& node : output.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustum(node.info.worldAABB, planes))
            continue;
        // A set bit excludes: with bits 0x100, renderers on layer 8 are skipped.
        if ((m_IgnoreLayers.m_Bits >> (uint32_t(renderer->ReadLayer()) & 31u) & 1u) != 0)
            continue;
        AABB bounds;
        const TransformInfo& info = renderer->GetWorldAABB(bounds);
        // The renderer's world matrix goes in on the right, so the shader matrices take
        // object-space positions. They differ for each renderer and are set before its passes are
        // applied.
        Matrix4x4f m = set.projector;
        m *= info.worldMatrix;
        SetBuiltinMatrix(device, "_Projector", m);
        m = set.distance;
        m *= info.worldMatrix;
        SetBuiltinMatrix(device, "_ProjectorDistance", m);
        m = set.clip;
        m *= info.worldMatrix;
        SetBuiltinMatrix(device, "_ProjectorClip", m);
        AssignDeviceWorldMatrix(info.worldMatrix, info.transformType);
        for (int pass = 0; pass < passCount; ++pass)
        {
            // Null means there are no channels to draw with, so only this pass is skipped.
            const ShaderChannelBinding* channels = material->SetPassWithShader(pass, shader, 0);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < renderer->ReadMaterialCount(); ++slot)
            {
                // A slot whose material does not resolve still receives the pass.
                Qorta::Material* own = renderer->ReadMaterial(slot);
                Shader* ownShader = own != nullptr ? own->GetShader() : nullptr;
                Tintwork::RuntimeShader* ownRuntime = ownShader != nullptr ? ownShader->GetRuntimeShader() : nullptr;
                // Skips just this slot; the renderer's other materials can still receive the pass.
                if (ownRuntime != nullptr && ownRuntime->ignoreProjector)
                    continue;
                renderer->RenderSubsetWithChannels(renderer->ReadSubsetIndex(slot),
                                                   static_cast<const ChannelAssigns&>(*channels));
            }
        }
    }
    device.AssignViewMatrix(savedView.GetPtr());
    device.AssignWorldMatrix(savedWorld.GetPtr());
}

void Projector::RegisterClass()
{
    RegisterClassWithBase(kClassProjector, kClassBehaviour, Behaviour::RegisterClass, "Projector", sizeof(Projector),
                          Factory, false);
}

void Projector::InitializeClass()
{
    // Data stored under the older spellings is matched to the present field names.
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void RegisterClass_Projector()
{
    RegisterClassCallbacks(kClassProjector, Projector::RegisterClass, Projector::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Projector)
