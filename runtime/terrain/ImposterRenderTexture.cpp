// The tree imposter texture: slot layout, the hidden camera, and rendering
// each prototype's billboard materials into its slot.
#include "runtime/terrain/ImposterRenderTexture.h"

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kImposterPi = 3.14159265f;
// Alpha is zero, so a texel that no billboard covers, or the slot of a prototype that is skipped,
// reads as fully transparent.
const ColorRGBAf kImposterBackground(0.2f, 0.2f, 0.2f, 0.0f);
const int kImposterRenderFlags = 10;

// Subtracting the floored number of full turns brings the difference into one turn from zero, and
// anything above half a turn is folded back, so the result is the shorter way round. For 0.01 and
// 6.27 the raw difference is -6.26, which becomes about 0.023. A plain subtraction would see
// almost a full turn whenever a view crosses zero. NaN passes through, which NeedsRender relies
// on.
float WrappedAngleDifference(float a, float b)
{
    float d = a - b;
    d -= std::floor(d / (2.0f * kImposterPi)) * 2.0f * kImposterPi;
    if (d > kImposterPi)
        d -= 2.0f * kImposterPi;
    return std::fabs(d);
}

bool RendersLinear() { return ActiveColorSpaceOrNone() == 1; }
} // namespace

// Each prototype weighs its picture width in pixels at full texture height, with aspects above 1
// cut to 1, and one more pixel is added per slot. Aspects 0.5 and 2 give weights 128 and 256 and a
// sum of 386. Slots are fractions of the texture, so they shrink in proportion when the width is
// capped.
void ImposterRenderTexture::LayoutSlots(const std::vector<float>& aspects, std::vector<Rectf>& slots, int& width)
{
    std::vector<float> weights(aspects.size());
    float sum = 0.0f;
    for (size_t i = 0; i < aspects.size(); ++i)
    {
        weights[i] = (float)kTextureHeight * std::min(aspects[i], 1.0f);
        sum += weights[i] + 1.0f;
    }
    const int c = (int)(sum + 0.5f);
    int d = 1;
    while (d < c)
        d *= 2;
    // Takes the nearer power of two, the larger one on a tie: 386 lies 130 above 256 and 126 below
    // 512, so the width is 512. An empty list ends with width 0, which the constructor raises to 1
    // for the texture.
    width = c - d / 2 < d - c ? d / 2 : d;
    width = std::min(width, kMaxTextureWidth);
    slots.resize(aspects.size());
    float x = 0.0f;
    for (size_t i = 0; i < aspects.size(); ++i)
    {
        const float w = (float)width;
        // One texel is left free at both sides of the slot, so filtering at its edge does not pick
        // up the neighbouring tree.
        slots[i] = Rectf(x + 1.0f / w, 0.0f, weights[i] / sum - 2.0f / w, 1.0f);
        x += weights[i] / sum;
    }
}

// Pitches above 90 degrees are taken as negative ones, so 350 becomes -10. The first factor is 0
// for a level view and 0.5 at 60 degrees. The second is a smoothstep from 40 to 90 degrees, 0.5 at
// 65, and is held at 0.1 or more, which covers views up to about 50 degrees.
void ImposterRenderTexture::BillboardParams(float pitch, float& first, float& second)
{
    float p = pitch / kImposterPi * 180.0f;
    if (p > 90.0f)
        p -= 360.0f;
    first = 1.0f - std::cos(p * kImposterPi / 180.0f);
    float f = 0.0f;
    if (std::fabs(p) >= 40.0f)
    {
        const float s = std::clamp((std::fabs(p) - 40.0f) / 50.0f, 0.0f, 1.0f);
        f = 3.0f * s * s - 2.0f * s * s * s;
    }
    second = std::max(f, 0.1f);
}

bool ImposterRenderTexture::NeedsRender(float lastPitch, float lastYaw, float pitch, float yaw, bool surfacesCreated)
{
    if (!surfacesCreated || !std::isfinite(lastPitch))
        return true;
    // Written as a negated "less than" so that a NaN angle, which fails every comparison, leads to
    // a render.
    return !(WrappedAngleDifference(pitch, lastPitch) < kRerenderAngle &&
             WrappedAngleDifference(yaw, lastYaw) < kRerenderAngle);
}

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database) : m_Database(database)
{
    if (!RenderTexturesEnabled())
        return;
    m_Supported = true;
    std::vector<float> aspects;
    // A null prototype still gets a slot, because slot numbers have to stay equal to prototype
    // indices in RenderPrototype.
    for (const TreeDatabase::Prototype* prototype : database.GetPrototypes())
        aspects.push_back(prototype != nullptr ? prototype->treeAspectRatio : 1.0f);
    LayoutSlots(aspects, m_Slots, m_Width);
    RenderTexture* texture = CreateTexture(std::max(m_Width, 1), kTextureHeight);
    m_Texture = PPtr<RenderTexture>(texture);
    Qorta::GameObject* holder =
        NewGameObjectWithFlagsAndComponents("Imposter Camera", true, kTerrainOwnedHideFlags, "Camera", nullptr);
    Camera* camera = holder != nullptr ? static_cast<Camera*>(holder->FindComponentExactClass(kClassCamera)) : nullptr;
    // Without a camera m_Camera stays unset, and UpdateImposters then returns early.
    if (camera == nullptr)
        return;
    camera->SetTargetTexture(m_Texture);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(kImposterBackground);
    camera->SetOrthographic(true);
    // No scene layer is drawn and the camera stays disabled. It renders only when
    // RenderImmediately is called, and the trees come from DrawMeshNow.
    camera->SetCullingMask(0);
    camera->ChangeEnabled(false);
    m_Camera = PPtr<Camera>(camera);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // The holder object was made by the constructor for this camera alone, so destroying its
    // hierarchy removes the camera too.
    if (Camera* camera = m_Camera.Resolve())
        DestroyGameObjectHierarchy(camera->GetGameObject());
    DestroyObjectNoChecks(m_Texture.Resolve());
}

RenderTexture* ImposterRenderTexture::GetTexture() const { return m_Texture.Resolve(); }

// All settings are made before AwakeAfterLoad. The sRGB flag is fixed here from the current color
// space, so a later change of color space needs a new texture.
RenderTexture* ImposterRenderTexture::CreateTexture(int width, int height)
{
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(kClassRenderTexture, 0, kMemTexture, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->ApplyHideFlags(4);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetFormat(0);
    texture->SetDepthFormat(1);
    texture->SetSRGBReadWrite(RendersLinear());
    texture->SetObjectName("Tree Imposter Texture");
    GfxDevice* device = CurrentGfxDeviceOrNull();
    const bool gles = device != nullptr && (device->GetRenderer() == kGfxRendererOpenGLES20 || device->GetRenderer() == kGfxRendererOpenGLES30);
    texture->SetMipMap(!gles);
    texture->SetMipMapBias(-1.0f);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

bool ImposterRenderTexture::UpdateImposters(Camera& viewer)
{
    Camera* camera = m_Camera.Resolve();
    RenderTexture* texture = m_Texture.Resolve();
    if (!m_Supported || camera == nullptr || texture == nullptr)
        return false;
    bool recreated = false;
    if (texture->GetSRGB() != RendersLinear())
    {
        // The camera is pointed at the new texture before the old one is destroyed, so its target
        // is valid throughout.
        RenderTexture* fresh = CreateTexture(texture->GetWidth(), texture->GetHeight());
        camera->SetTargetTexture(PPtr<RenderTexture>(fresh));
        DestroyObjectNoChecks(texture);
        texture = fresh;
        m_Texture = PPtr<RenderTexture>(fresh);
        recreated = true;
    }
    Quaternionf rotation = Quaternionf::Identity();
    if (const Transform* transform = viewer.GetGameObject().FindTransformComponent())
        rotation = transform->WorldRotation();
    const Vector3f euler = EulerAnglesOfQuaternion(rotation);
    // Even when no render is due, the replacement is reported, since the caller has to bind the
    // new texture.
    if (!NeedsRender(m_LastPitch, m_LastYaw, euler.x, euler.y, texture->IsCreated()))
        return recreated;
    m_LastPitch = euler.x;
    m_LastYaw = euler.y;
    Transform* own = camera->GetGameObject().FindTransformComponent();
    // Roll is dropped here and ignored by NeedsRender, so rolling the viewer neither tilts the
    // pictures nor renders them again. The factor turns radians into degrees.
    if (own != nullptr)
        own->SetLocalEulerAngles(Vector3f(euler.x * 57.29578f, euler.y * 57.29578f, 0.0f));
    // Taken after the turn but before RenderPrototype moves the camera, so the rotation matches
    // the viewer while the position is just where the camera was left.
    m_CameraToWorld = camera->GetCameraToWorldMatrix();

    CameraRenderDriver* driver = CameraRenderDriverInstance();
    Camera* previous = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    // RenderPrototype leaves the viewport on a slot and other clear flags behind, so both are set
    // back before this pass clears the whole texture.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetClearFlags(2);
    camera->RenderImmediately(kImposterRenderFlags, nullptr, std::string());
    for (size_t i = 0; i < m_Slots.size(); ++i)
        RenderPrototype(m_Slots[i], (int)i);
    // The driver gets its former camera back, so rendering that was under way goes on with it.
    if (driver != nullptr)
        driver->SetCurrentCamera(previous);
    return recreated;
}

void ImposterRenderTexture::RenderPrototype(const Rectf& slot, int index)
{
    const std::vector<TreeDatabase::Prototype*>& prototypes = m_Database.GetPrototypes();
    // Slots are laid out once in the constructor, while the prototype list is read anew here, so
    // the index is checked.
    const TreeDatabase::Prototype* prototype = (size_t)index < prototypes.size() ? prototypes[(size_t)index] : nullptr;
    Camera* camera = m_Camera.Resolve();
    Mesh* mesh = prototype != nullptr ? prototype->mesh.Resolve() : nullptr;
    if (prototype == nullptr || camera == nullptr || mesh == nullptr || prototype->imposterMaterials.empty())
        return;
    const float height = prototype->treeHeight, width = prototype->treeWidth;
    Transform* transform = camera->GetGameObject().FindTransformComponent();
    if (transform != nullptr)
    {
        const Quaternionf rotation = transform->WorldRotation();
        // Backs away from the tree along the view direction by twice its height plus width: 32
        // units for a tree 10 high and 6 wide. The projection is orthographic, so the distance
        // does not change the picture's size.
        const Vector3f back = rotation.ToMatrix4x4f().MultiplyVector3(Vector3f(0, 0, -2.0f * (height + width)));
        transform->SetWorldPosition(Vector3f(0, prototype->treeVisibleHeight - height / 2.0f, 0) + back);
    }
    camera->SetClearFlags(4);
    camera->SetNormalizedViewportRect(slot);
    camera->SetAspect(std::min(prototype->treeAspectRatio, 1.0f));
    // The size is half the visible height. A tree 10 high and 14 wide has its aspect cut to 1, as
    // in LayoutSlots, and needs 7 here to fit its width.
    camera->SetOrthographicSize(std::max(height, width) / 2.0f);
    camera->RenderImmediately(kImposterRenderFlags, nullptr, std::string());
    const Matrix4x4f identity;
    for (size_t i = 0; i < prototype->imposterMaterials.size(); ++i)
    {
        // The material's index is also handed to DrawMeshNow, so a null material is skipped
        // without shifting the ones after it.
        Qorta::Material* material = prototype->imposterMaterials[i].Resolve();
        if (material == nullptr)
            continue;
        // The color and cutoff lists may be shorter than the material list; a material beyond
        // their end keeps its own value.
        if (i < prototype->originalMaterialColors.size())
            material->SetColor(FastPropertyName("_Color"), prototype->originalMaterialColors[i]);
        if (i < prototype->inverseAlphaCutoff.size())
            material->SetFloat(FastPropertyName("_HalfOverCutoff"), prototype->inverseAlphaCutoff[i]);
        material->SetMatrix(FastPropertyName("_TerrainEngineBendTree"), identity);
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
            if (const ShaderChannelBinding* channels = material->SetPass(pass))
                DrawMeshNow(static_cast<const ChannelAssigns&>(*channels), mesh, identity, (int)i);
    }
}
