// Light: settings and their clamps, derived colour, texture and keyword, the
// halo and flare registrations, the light list and the class registration.
#include "runtime/render/lights/Light.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>
#include <cmath>

namespace
{
// Null before CreateLightManager and after DestroyLightManager. Lights can outlive the manager, so
// the code in Light tests this pointer before each use.
LightManager* gLightManager = nullptr;
const char kSpotCookieNotSquare[] = "Spotlight cookies must be square (width and height must be equal)";
const char kUnsupportedLightType[] = "Unsupported light type";
constexpr uint32_t kFlareIgnoredLayers = 6; // layers 1 and 2
} // namespace

// --- LightManager

LightManager::LightManager()
{
    // The head is a sentinel in a circular list: an empty list points at itself, and linking or
    // unlinking needs no special case for the ends.
    m_Head.previous = &m_Head;
    m_Head.next = &m_Head;
}

// The nodes live inside the lights, which the manager does not own. They are only detached, so no
// light keeps a pointer into the destroyed list.
LightManager::~LightManager()
{
    LightListNode* node = m_Head.next;
    while (node != &m_Head)
    {
        // Must be read before the node is cleared, or the walk would lose its way.
        LightListNode* next = node->next;
        node->previous = node->next = nullptr;
        node = next;
    }
}

// Appends at the tail. A light that is already linked is removed first, so adding it twice moves
// it to the end and leaves the count correct.
void LightManager::AddLight(Light& light)
{
    LightListNode& node = light.m_ListNode;
    if (node.IsLinked())
        RemoveLight(light);
    node.light = &light;
    node.previous = m_Head.previous;
    node.next = &m_Head;
    m_Head.previous->next = &node;
    m_Head.previous = &node;
    ++m_Count;
}

// Does nothing for a light that is not linked, so both LeaveUpdateLists and the destructor can
// call it for the same light.
void LightManager::RemoveLight(Light& light)
{
    LightListNode& node = light.m_ListNode;
    if (!node.IsLinked())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
    --m_Count;
}

std::vector<Light*> LightManager::CollectLights(int type, int layer) const
{
    std::vector<Light*> lights;
    CollectLights(type, layer, lights);
    return lights;
}

// Replaces the contents of the vector, which lets a caller reuse its storage between calls. The
// result follows the list order.
void LightManager::CollectLights(int type, int layer, std::vector<Light*>& lights) const
{
    lights.clear();
    // Shifting a 32-bit mask by a negative amount or by 32 and more is undefined, so such layers
    // yield an empty result.
    if (layer < 0 || layer >= 32)
        return;
    ForEach([&](Light& light) {
        if (light.GetType() == type && (light.GetCullingMask() >> layer & 1u) != 0)
            lights.push_back(&light);
    });
}

void CreateLightManager()
{
    if (gLightManager == nullptr)
        gLightManager = new LightManager();
}

// The pointer is reset so that lights destroyed later skip the removal, and so that
// CreateLightManager can build a new manager.
void DestroyLightManager()
{
    delete gLightManager;
    gLightManager = nullptr;
}

LightManager* LightManagerInstance() { return gLightManager; }

// --- helpers

float LightQuadraticAttenuation(float range) { return 25.0f / (range * range); }

// The sRGB decoding curve: 0.5 becomes about 0.214. Negative input takes the linear branch, so pow
// never sees a negative base. Values above 1 follow a plain power, so bright colours are not cut
// off: 2 becomes about 5.28.
float GammaToLinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// Converts only when the active colour space is 1, and otherwise returns the colour as it is.
// Alpha is never converted.
ColorRGBAf LightColorForColorSpace(const ColorRGBAf& color)
{
    if (ActiveColorSpaceOrNone() != 1)
        return color;
    return ColorRGBAf(GammaToLinearChannel(color.r), GammaToLinearChannel(color.g), GammaToLinearChannel(color.b),
                      color.a);
}

// NaN is handled first because converting it to an integer is undefined. Values above 1 saturate,
// negative ones become 0 and the rest are rounded: 0.5 gives 128.
uint8_t HaloChannelToByte(float channel)
{
    if (std::isnan(channel))
        return 0;
    if (channel > 1.0f)
        return 255;
    return uint8_t(int(std::max(channel, 0.0f) * 255.0f + 0.5f));
}

// The class check makes the static_cast valid; null and objects of other classes give null.
Light* AsLight(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassLight) ? static_cast<Light*>(object) : nullptr;
}

// --- Light

Light::Light(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    SetEnabledStored(true);
    m_VertexLight.position = Vector4f(0, 0, 0, 1);
    m_VertexLight.spotDirection = Vector4f(0, 0, 1, 1);
    m_VertexLight.color = ColorRGBAf(0, 0, 0, 1);
    m_VertexLight.range = 0.0f;
    m_VertexLight.quadAtten = 0.0f;
    m_VertexLight.spotAngle = 0.0f;
    m_VertexLight.type = kGfxLightDirectional;
}

// Unlinks the embedded list node, since the list would otherwise point into freed memory.
Light::~Light()
{
    if (gLightManager != nullptr)
        gLightManager->RemoveLight(*this);
}

Object* Light::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Light>(label, creationMode); }

void Light::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Shadows = ShadowSettings();
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // These two match the default 30 degree angle: the cotangent and the inverse cosine of 15
    // degrees. RecalculateDerivedData computes them again below.
    m_SpotCotangent = 3.7320509f;
    m_SpotInverseCosine = 1.0352762f;
    m_RenderMode = kLightRenderAuto;
    m_Lightmapping = kLightmappingAuto;
    m_Type = kLightPoint;
    m_DrawHalo = false;
    RecalculateDerivedData();
}

// Brings the settings into the ranges the rest of the class relies on. SetSpotAngle, SetCookieSize
// and SetCookie store the raw value first and then call this.
void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (Texture* cookie = m_Cookie.Resolve())
    {
        const bool isCube = cookie->IsDerivedFrom(kClassCubemap);
        // A point light needs a cubemap cookie and every other type a texture that is not a
        // cubemap. A mismatch clears the reference without a message, while a spot cookie that is
        // not square is also logged.
        if (m_Type == kLightPoint ? !isCube : isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->ReadDataWidth() != cookie->ReadDataHeight())
        {
            m_Cookie = PPtr<Texture>();
            LogString(1, kSpotCookieNotSquare, GetInstanceID());
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    // Keeps the half angle between 0.5 and 89.5 degrees, where neither the sine nor the cosine
    // that RecalculateDerivedData divides by is zero.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if ((mode & 1) == 0 && IsActiveAndEnabled())
    {
        RefreshCachedTransform();
        UpdateHalo();
        UpdateFlare();
    }
    MarkVertexLightStale();
    RecalculateDerivedData();
}

// The transform is cached first because the halo and the flare are placed with it.
void Light::JoinUpdateLists()
{
    RefreshCachedTransform();
    if (gLightManager != nullptr)
        gLightManager->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

// Deletes the halo and flare directly instead of through UpdateHalo and UpdateFlare, which would
// keep them while the light still counts as active and enabled. Resetting the handles to 0 and -1
// prevents a second deletion and lets a later join register them anew.
void Light::LeaveUpdateLists()
{
    if (gLightManager != nullptr)
        gLightManager->RemoveLight(*this);
    const LightEffectSlots& slots = Registered<LightEffectSlots>();
    if (m_HaloHandle != 0)
    {
        CallSlot(slots.DeleteHalo, m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        CallSlot(slots.DeleteFlare, m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// A light outside the update lists does not refresh its cached transform here; JoinUpdateLists
// does that when it joins.
void Light::OnTransformChanged()
{
    if (IsJoined())
    {
        RefreshCachedTransform();
        RecalculateDerivedData();
    }
    MarkVertexLightStale();
}

// Without a game object or transform the previously cached values stay in place. The matrix leaves
// out scale, so its rows can serve as unit directions.
void Light::RefreshCachedTransform()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    if (transform == nullptr)
        return;
    m_WorldToLight = transform->WorldToLocalMatrixNoScale();
    m_WorldPosition = transform->WorldPosition();
}

bool Light::IsActiveAndEnabled() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// One bit for the object's layer: layer 3 gives 8. Without a game object the result is 1, the bit
// of layer 0.
uint32_t Light::GameObjectLayerMask() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? 1u << (gameObject->GetLayer() & 31u) : 1u;
}

// --- setters

void Light::SetType(int type)
{
    m_Type = type;
    MarkVertexLightStale();
    RecalculateDerivedData();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    MarkVertexLightStale();
    RecalculateDerivedData();
}

void Light::SetIntensity(float value)
{
    // The range 0 to 8 is enforced only here; CheckConsistency does not touch the intensity.
    m_Intensity = std::clamp(value, 0.0f, 8.0f);
    MarkVertexLightStale();
    RecalculateDerivedData();
}

void Light::SetRange(float value)
{
    // Written as a comparison so that NaN, for which it is false, becomes 0 like a negative value.
    m_Range = value > 0.0f ? value : 0.0f;
    MarkVertexLightStale();
    RecalculateDerivedData();
}

void Light::SetSpotAngle(float value)
{
    m_SpotAngle = value;
    CheckConsistency();
    MarkVertexLightStale();
    RecalculateDerivedData();
}

void Light::SetCookieSize(float value)
{
    m_CookieSize = value;
    CheckConsistency();
    MarkVertexLightStale();
    RecalculateDerivedData();
}

void Light::SetCookie(Texture* texture)
{
    // Comparing references avoids the check and the recalculation when the cookie has not changed.
    // The vertex light record holds no cookie, so it stays valid.
    PPtr<Texture> reference(texture);
    if (reference == m_Cookie)
        return;
    m_Cookie = reference;
    CheckConsistency();
    RecalculateDerivedData();
}

// Resolves the reference on each call and checks the class, so a reference to some other kind of
// object counts as no flare.
Object* Light::GetFlare() const
{
    Object* flare = PPtrResolve(m_Flare.GetInstanceID());
    return flare != nullptr && flare->IsDerivedFrom(kClassFlare) ? flare : nullptr;
}

void Light::SetFlare(Object* flare)
{
    const int id = flare != nullptr ? flare->GetInstanceID() : 0;
    if (id != m_Flare.GetInstanceID())
        m_Flare.SetInstanceID(id);
    // Setting null on an active light also comes through here, and UpdateFlare then deletes the
    // registered flare.
    if (IsActiveAndEnabled())
        UpdateFlare();
}

bool Light::SetRenderMode(int mode)
{
    // The unsigned cast lets one test reject negative modes too, as -1 becomes a huge number. A
    // rejected mode leaves the light unchanged.
    if (uint32_t(mode) > 2u)
        return false;
    m_RenderMode = mode;
    MarkVertexLightStale();
    return true;
}

void Light::SetAlreadyLightmapped(bool value)
{
    if (value == m_ActuallyLightmapped)
        return;
    m_ActuallyLightmapped = value;
    MarkVertexLightStale();
}

void Light::SetDrawHalo(bool value)
{
    m_DrawHalo = value;
    UpdateHalo();
}

// A stored value of -1 defers to the current quality level; without quality settings the result is
// 0.
int Light::GetShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = QualitySettingsPointer();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

// --- derived data

Texture* Light::GetLightTexture() const { return dynamic_cast<Texture*>(Object::InstanceIDToObjectNoLock(m_LightTexture)); }

// The third row of a world-to-local rotation is the local z axis expressed in world space, so no
// inverse is needed. The value is as recent as the last RefreshCachedTransform.
Vector3f Light::GetWorldForward() const
{
    return Vector3f(m_WorldToLight.Get(2, 0), m_WorldToLight.Get(2, 1), m_WorldToLight.Get(2, 2));
}

// Area lights always count as baked. For other types the stored mode applies only once the light
// is marked as lightmapped; until then it counts as realtime.
int Light::GetEffectiveLightmapping() const
{
    if (m_Type == kLightArea)
        return kLightmappingBakedOnly;
    return m_ActuallyLightmapped ? m_Lightmapping : kLightmappingRealtimeOnly;
}

// Rejects point and spot lights with almost no range, whose attenuation would divide by a square
// near zero.
bool Light::IsValidToRender() const
{
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8f;
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    return true;
}

// Gives 1 at the light, 1 / 7.25 = 0.138 at half the range and 1 / 26 = 0.038 at the full range.
// It never reaches zero, so it does not cut the light off by itself.
float Light::AttenuationAtSquaredDistance(float squaredDistance) const
{
    return 1.0f / (1.0f + squaredDistance * 25.0f / (m_Range * m_Range));
}

// Derives the texture, keyword, final colour and spot factors from the settings, then passes them
// on to the halo and flare. It must run after any change to type, colour, intensity, range, angle
// or cookie.
void Light::RecalculateDerivedData()
{
    Texture* cookie = m_Cookie.Resolve();
    switch (m_Type)
    {
    case kLightPoint:
        if (cookie != nullptr)
        {
            m_LightTexture = cookie->GetInstanceID();
            m_LightKeyword = kLightKeywordPointCookie;
        }
        else
        {
            Texture2D* attenuation = BuiltinAttenuationTexture();
            m_LightTexture = attenuation != nullptr ? attenuation->GetInstanceID() : 0;
            m_LightKeyword = kLightKeywordPoint;
        }
        m_LightTextureKind = kLightTexturePoint;
        break;
    case kLightDirectional:
        m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_LightTextureKind = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureDirectional;
        m_LightKeyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightSpot:
    {
        Texture* texture = cookie;
        // Without a cookie of its own, a spot light uses the one from the render settings; if that
        // is missing too, the texture ID is 0.
        if (texture == nullptr)
            if (RenderSettings* settings = RenderSettingsInstance())
                texture = settings->GetSpotCookie();
        m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        m_LightTextureKind = kLightTextureSpot;
        m_LightKeyword = kLightKeywordSpot;
        break;
    }
    // Other types, area lights among them, keep the texture, kind and keyword they had before.
    default:
        break;
    }

    const ColorRGBAf color = LightColorForColorSpace(m_Color);
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity, color.a * m_Intensity);

    // Turns the full angle in degrees into half of it in radians: 30 degrees gives 0.2618, with a
    // cotangent of 3.732.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_SpotCotangent = std::cos(halfAngle) / std::sin(halfAngle);
    m_SpotInverseCosine = 1.0f / std::cos(halfAngle);

    // These come last because UpdateFlare passes on m_FinalColor, which was computed just above.
    UpdateHalo();
    UpdateFlare();
}

// Creates, updates or deletes the halo to match the current state, so it can be called after any
// change. A handle of 0 means that none is registered.
void Light::UpdateHalo()
{
    const LightEffectSlots& slots = Registered<LightEffectSlots>();
    if (m_DrawHalo && IsActiveAndEnabled())
    {
        RenderSettings* settings = RenderSettingsInstance();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
        if (m_HaloHandle == 0)
        {
            // With no AddHalo slot, or when it returns 0, the handle stays 0 and the next call
            // tries again.
            m_HaloHandle = slots.AddHalo != nullptr ? slots.AddHalo() : 0;
            if (m_HaloHandle == 0)
                return;
        }
        // The halo is built from the raw colour, not from m_FinalColor. White at intensity 1 and
        // strength 0.5 gives k = 0.5 and channels of 128; with range 10 the size passed is 5.
        const float k = strength * m_Intensity * m_Color.a;
        const ColorRGBA32 color(HaloChannelToByte(m_Color.r * k), HaloChannelToByte(m_Color.g * k),
                                HaloChannelToByte(m_Color.b * k), HaloChannelToByte(m_Color.a * k));
        CallSlot(slots.UpdateHalo, m_HaloHandle, m_WorldPosition, color, strength * m_Range, GameObjectLayerMask());
    }
    else if (m_HaloHandle != 0)
    {
        CallSlot(slots.DeleteHalo, m_HaloHandle);
        m_HaloHandle = 0;
    }
}

// Works like UpdateHalo, but here -1 marks the absence of a registration, so 0 is a valid flare
// handle.
void Light::UpdateFlare()
{
    const LightEffectSlots& slots = Registered<LightEffectSlots>();
    Object* flare = GetFlare();
    if (flare != nullptr && IsActiveAndEnabled())
    {
        const bool infinite = m_Type == kLightDirectional;
        // A directional light has no meaningful position, so its forward direction is passed
        // instead, and the infinite flag tells the receiver which of the two it gets.
        const Vector3f position = infinite ? GetWorldForward() : m_WorldPosition;
        if (m_FlareHandle == -1)
        {
            m_FlareHandle = slots.AddFlare != nullptr ? slots.AddFlare() : -1;
            if (m_FlareHandle == -1)
                return;
        }
        RenderSettings* settings = RenderSettingsInstance();
        CallSlot(slots.UpdateFlare, m_FlareHandle, flare, position, infinite,
                 settings != nullptr ? settings->GetFlareStrength() : 1.0f, m_FinalColor,
                 settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f, GameObjectLayerMask(),
                 kFlareIgnoredLayers);
    }
    else if (m_FlareHandle != -1)
    {
        CallSlot(slots.DeleteFlare, m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// --- fixed-function record

void Light::BuildVertexLightData()
{
    GfxVertexLight& record = m_VertexLight;
    const Vector3f forward = GetWorldForward();
    switch (m_Type)
    {
    case kLightSpot:
        // The last component tells positions from directions: 1 for spot and point lights, 0 for
        // directional ones, which store their forward vector here. A spotAngle of -1 marks the
        // types without a cone.
        record.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        record.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        record.quadAtten = LightQuadraticAttenuation(m_Range);
        record.spotAngle = m_SpotAngle;
        break;
    case kLightDirectional:
        record.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        record.spotDirection = Vector4f(1, 0, 0, 0);
        record.quadAtten = 0.0f;
        record.spotAngle = -1.0f;
        break;
    case kLightPoint:
        record.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        record.spotDirection = Vector4f(1, 0, 0, 0);
        record.quadAtten = LightQuadraticAttenuation(m_Range);
        record.spotAngle = -1.0f;
        break;
    // Area lights and unknown types keep the earlier position, direction, attenuation and angle;
    // type, colour and range are still written below.
    case kLightArea:
        break;
    default:
        LogString(1, kUnsupportedLightType, GetInstanceID());
        break;
    }
    record.type = m_Type;
    record.color = m_FinalColor;
    record.range = m_Range;
}

void Light::AssignVertexLight(GfxDevice& device, int slot, float scale)
{
    // The record is built on first use after a change, so several setter calls in a row cost a
    // single rebuild.
    if (!m_VertexLightValid)
    {
        BuildVertexLightData();
        m_VertexLightValid = true;
    }
    // Scaling a copy keeps the cached record at full strength, so the same light can be assigned
    // with a different scale for the next object. Alpha is not scaled.
    GfxVertexLight record = m_VertexLight;
    record.color.r = m_FinalColor.r * scale;
    record.color.g = m_FinalColor.g * scale;
    record.color.b = m_FinalColor.b * scale;
    device.AssignLight(slot, record);
}

// --- class

void Light::RegisterClass()
{
    RegisterClassWithBase(kClassLight, kClassBehaviour, Behaviour::RegisterClass, "Light", sizeof(Light), Factory,
                          false);
}

void Light::InitializeClass()
{
    // The handler is registered for the Light class, which is what allows the receiver to be cast
    // without a check.
    RegisterMessageHandler(
        kClassLight, kTransformChanged,
        [](Object* receiver, int, MessageData&) { static_cast<Light*>(receiver)->OnTransformChanged(); },
        kMessageParameterInt);
}

void RegisterClass_Light()
{
    RegisterClassCallbacks(kClassLight, Light::RegisterClass, Light::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Light)
