// RenderSettings: fog into the device's built-in values, ambient, the global
// light and halo textures, and the class callbacks that own the light manager.
#include "runtime/render/RenderSettings.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/ShaderBuildHooks.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// Written by ApplyFog and reset by CleanupClass. It lives outside the object so that GlobalFogMode
// can answer when there is no RenderSettings instance.
int gGlobalFogMode = 0;
// Looked up again only while it does not resolve.
PPtr<Texture2D> gBuiltinSpotCookie;

void SetDeviceBuiltinVector(const char* name, const Vector4f& value)
{
    // Settings can load or change before a device exists. The value is then dropped here, and the
    // next ApplyFog with a device pushes it from the members.
    if (!HasCurrentGfxDevice())
        return;
    const FastPropertyName property(name);
    // A name that is not a built-in vector has no index into the device's values, so it is passed
    // over.
    if (property.IsBuiltinVector())
        CurrentGfxDevice().GetBuiltinParamValues().SetVectorParam(property.BuiltinIndex(), value);
}

void SetGlobalTexture(const char* name, Texture* texture)
{
    // Without a global sheet the texture is not recorded; AwakeAfterLoad sets it again on the next
    // load.
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetTextureProperty(FastPropertyName(name), texture);
}

// Fills all four components, so a scalar reads the same from whichever one a shader uses.
Vector4f Replicated(float value) { return Vector4f(value, value, value, value); }
} // namespace

int GlobalFogMode() { return gGlobalFogMode; }

// The cast gives null both for an empty slot and for a manager of another class, so callers test
// one result.
RenderSettings* RenderSettingsInstance() { return dynamic_cast<RenderSettings*>(GlobalManagerAt(kRenderSettingsSlot)); }

RenderSettings::RenderSettings(MemoryLabel label, int creationMode) : LevelGameManager(label, creationMode) {}

RenderSettings::~RenderSettings() = default;

Object* RenderSettings::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<RenderSettings>(label, creationMode);
}

void RenderSettings::ResetToDefaults()
{
    LevelGameManager::ResetToDefaults();
    // Only the members change here. The device keeps its earlier fog until ApplyFog runs, and the
    // texture, cookie and skybox references are left as they are.
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    // Brings loaded values into range: a density of 1.5 becomes 1 and a halo strength of -0.2
    // becomes 0.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    // Global textures and fog live outside this object, so each load has to push them again to
    // replace what the previous settings left there.
    SetGlobalTexture("_LightTextureB0", BuiltinAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    // Switches off the device lights from index 0 up, so none set before the load stays on.
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().SwitchOffLightsFrom(0);
    // With bit 0 of the mode set, the pass over the lights is skipped.
    if ((mode & 1) == 0)
        RefreshLightEffects();
}

// --- fog

void RenderSettings::SetUseFog(bool value) { m_Fog = value; ApplyFog(); }
// Like the other fog setters, stores first and then applies, because ApplyFog reads the members.
// While fog is off the new mode is kept but the global mode stays 0.
void RenderSettings::SetFogMode(int mode) { m_FogMode = mode; ApplyFog(); }
void RenderSettings::SetFogColor(const ColorRGBAf& color) { m_FogColor = color; ApplyFog(); }
void RenderSettings::SetFogDensity(float value) { m_FogDensity = value; ApplyFog(); }
void RenderSettings::SetLinearFogStart(float value) { m_LinearFogStart = value; ApplyFog(); }
void RenderSettings::SetLinearFogEnd(float value) { m_LinearFogEnd = value; ApplyFog(); }

void RenderSettings::ApplyFog()
{
    gGlobalFogMode = m_Fog ? m_FogMode : 0;
    const bool off = gGlobalFogMode == 0;
    // Off is expressed by values that give no fog, and the members keep the scene's own for when
    // it returns. With the usual linear factor (end - distance) / (end - start), a distance of
    // 1000 gives 19000 / 10000 = 1.9, which clamps to fully clear.
    SetDeviceBuiltinVector("qorta_FogStart", Replicated(off ? 10000.0f : m_LinearFogStart));
    SetDeviceBuiltinVector("qorta_FogEnd", Replicated(off ? 20000.0f : m_LinearFogEnd));
    SetDeviceBuiltinVector("qorta_FogDensity", Replicated(off ? 0.0f : m_FogDensity));
    // The conversion is made on a copy, so applying the fog repeatedly does not convert the colour
    // twice.
    const ColorRGBAf color = ActiveColorSpaceOrNone() == 1 ? LightColorForColorSpace(m_FogColor) : m_FogColor;
    SetDeviceBuiltinVector("qorta_FogColor", Vector4f(color.r, color.g, color.b, color.a));
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Result runs from 0 (no fog) towards 1. With the default density 0.01, a distance of 100
    // gives 1 - exp(-1), about 0.63.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

// --- ambient

ColorRGBAf RenderSettings::GetAmbientLightInActiveColorSpace() const { return LightColorForColorSpace(m_AmbientLight); }

ColorRGBAf RenderSettings::GetDeviceAmbient() const
{
    const ColorRGBAf c = GetAmbientLightInActiveColorSpace();
    // Alpha is halved too: where the colour space leaves the colour alone, the default (0.2, 0.2,
    // 0.2, 1) becomes (0.1, 0.1, 0.1, 0.5).
    return ColorRGBAf(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f);
}

void RenderSettings::SetupAmbient(GfxDevice& device) const { device.AssignAmbient(GetDeviceAmbient()); }

// --- halo, flare and cookie

void RenderSettings::SetHaloStrength(float value) { m_HaloStrength = value; RefreshLightEffects(); }
// Lights do not watch these settings, so each strength or fade change has them rebuild their
// effects.
void RenderSettings::SetFlareStrength(float value) { m_FlareStrength = value; RefreshLightEffects(); }
void RenderSettings::SetFlareFadeSpeed(float value) { m_FlareFadeSpeed = value; RefreshLightEffects(); }

Texture2D* RenderSettings::GetSpotCookie() const
{
    // The scene's own cookie wins, then the cached built-in one, then the slot that looks it up.
    if (Texture2D* cookie = m_SpotCookie.Resolve())
        return cookie;
    if (Texture2D* builtin = gBuiltinSpotCookie.Resolve())
        return builtin;
    const RenderSettingsSlots& slots = Registered<RenderSettingsSlots>();
    Texture2D* builtin = slots.FindBuiltinSpotCookie != nullptr ? slots.FindBuiltinSpotCookie() : nullptr;
    // A null result is stored as well, but it does not resolve, so the next call asks the slot
    // again.
    gBuiltinSpotCookie = builtin;
    return builtin;
}

void RenderSettings::ApplyHaloTexture()
{
    Texture2D* texture = m_HaloTexture.Resolve();
    // Shaders get the built-in falloff when the reference is empty or its texture no longer
    // resolves.
    SetGlobalTexture("_HaloFalloff", texture != nullptr ? texture : BuiltinHaloFalloffTexture());
}

void RenderSettings::RefreshLightEffects()
{
    std::vector<int> lights;
    // Collects instance IDs first and resolves each in the loop, so an ID that no longer leads to
    // a light is skipped.
    Object::FindAllDerivedObjects(kClassLight, &lights, 0);
    for (int id : lights)
        if (Light* light = AsLight(Object::InstanceIDToObjectNoLock(id)))
        {
            light->UpdateHalo();
            light->UpdateFlare();
        }
}

// --- class

void RenderSettings::RegisterClass()
{
    RegisterClassWithBase(kClassRenderSettings, kClassLevelGameManager, LevelGameManager::RegisterClass,
                          "RenderSettings", sizeof(RenderSettings), Produce, false);
}

void RenderSettings::InitializeClass()
{
    // Lets data saved under the older field name load into m_AmbientLight.
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    CreateLightManager();
    Tintwork::GetShaderBuildHooks().globalFogMode = GlobalFogMode;
}

void RenderSettings::PostInitializeClass()
{
    // Runs apart from InitializeClass and needs a device; without one the built-in textures are
    // not built here.
    if (HasCurrentGfxDevice())
        BuildBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    DestroyLightManager();
    // File-level state outlives the class, so it is emptied for a later set-up: shader builds then
    // see fog off, and the cookie is looked up afresh.
    gGlobalFogMode = 0;
    gBuiltinSpotCookie = PPtr<Texture2D>();
}

void RegisterClass_RenderSettings()
{
    RegisterClassCallbacks(kClassRenderSettings, RenderSettings::RegisterClass, RenderSettings::InitializeClass,
                           RenderSettings::PostInitializeClass, RenderSettings::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
