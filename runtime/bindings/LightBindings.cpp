// Internal calls of the managed Light and RenderSettings classes.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gfx/Texture.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"
#include "runtime/settings/QualitySettings.h"

#include <vector>

namespace
{
Light* LightSelf(MonoObject* self) { return ScriptingObjectToChecked<Light>(self, kClassLight); }

int Light_get_type(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetType() : 0;
}
void Light_set_type(MonoObject* self, int value)
{
    if (Light* light = LightSelf(self))
        light->SetType(value);
}
void Light_get_color(MonoObject* self, ColorRGBAf* value)
{
    if (Light* light = LightSelf(self))
        *value = light->GetColor();
}
void Light_set_color(MonoObject* self, const ColorRGBAf* value)
{
    if (Light* light = LightSelf(self))
        light->SetColor(*value);
}
float Light_get_intensity(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetIntensity() : 0.0f;
}
void Light_set_intensity(MonoObject* self, float value)
{
    if (Light* light = LightSelf(self))
        light->SetIntensity(value);
}
int Light_get_shadows(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetShadowType() : 0;
}
void Light_set_shadows(MonoObject* self, int value)
{
    if (Light* light = LightSelf(self))
        light->SetShadowType(value);
}
float Light_get_shadowStrength(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetShadowSettings().m_Strength : 0.0f;
}
void Light_set_shadowStrength(MonoObject* self, float value)
{
    if (Light* light = LightSelf(self))
        light->GetShadowSettings().m_Strength = value;
}
// The shadow floats other than the strength, stored unchanged.
template<float ShadowSettings::*Field>
float Light_get_shadowFloat(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetShadowSettings().*Field : 0.0f;
}
template<float ShadowSettings::*Field>
void Light_set_shadowFloat(MonoObject* self, float value)
{
    if (Light* light = LightSelf(self))
        light->GetShadowSettings().*Field = value;
}
float Light_get_range(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetRange() : 0.0f;
}
void Light_set_range(MonoObject* self, float value)
{
    if (Light* light = LightSelf(self))
        light->SetRange(value);
}
float Light_get_spotAngle(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetSpotAngle() : 0.0f;
}
void Light_set_spotAngle(MonoObject* self, float value)
{
    if (Light* light = LightSelf(self))
        light->SetSpotAngle(value);
}
float Light_get_cookieSize(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetCookieSize() : 0.0f;
}
void Light_set_cookieSize(MonoObject* self, float value)
{
    if (Light* light = LightSelf(self))
        light->SetCookieSize(value);
}
MonoObject* Light_get_cookie(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? GetOrCreateManagedWrapper(light->GetCookie()) : nullptr;
}
void Light_set_cookie(MonoObject* self, MonoObject* value)
{
    if (Light* light = LightSelf(self))
        light->SetCookie(ScriptingObjectTo<Texture>(value, kClassTexture));
}
int Light_get_renderMode(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetRenderMode() : 0;
}
void Light_set_renderMode(MonoObject* self, int value)
{
    Light* light = LightSelf(self);
    if (light != nullptr && !light->SetRenderMode(value))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Invalid value for renderMode"));
}
int Light_get_cullingMask(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? int(light->GetCullingMask()) : 0;
}
void Light_set_cullingMask(MonoObject* self, int value)
{
    if (Light* light = LightSelf(self))
        light->SetCullingMask(uint32_t(value));
}
MonoBoolean Light_get_alreadyLightmapped(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr && light->GetActuallyLightmapped() ? 1 : 0;
}
void Light_set_alreadyLightmapped(MonoObject* self, MonoBoolean value)
{
    if (Light* light = LightSelf(self))
        light->SetAlreadyLightmapped(value != 0);
}
int Light_get_pixelLightCount()
{
    QualitySettings* quality = QualitySettingsPointer();
    return quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
}
void Light_set_pixelLightCount(int value)
{
    if (QualitySettings* quality = QualitySettingsPointer())
        quality->SetPixelLightCount(value);
}
// The lights of the type whose culling mask has the layer's bit, in the
// global list's order (a layer of 32 or more matches none).
MonoArray* Light_GetLights(int type, int layer)
{
    std::vector<Light*> lights;
    if (LightManager* manager = Light::GetLights())
        lights = manager->CollectLights(type, layer);
    MonoArray* array = ScriptArrayNew(ManagedClassForClassID(kClassLight), (int)sizeof(void*), (int)lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
        ScriptArraySetObject(array, (int)i, GetOrCreateManagedWrapper(lights[i]));
    return array;
}

RenderSettings* Settings() { return RenderSettingsInstance(); }

MonoBoolean RenderSettings_get_fog()
{
    RenderSettings* s = Settings();
    return s != nullptr && s->GetUseFog() ? 1 : 0;
}
void RenderSettings_set_fog(MonoBoolean value)
{
    if (RenderSettings* s = Settings())
        s->SetUseFog(value != 0);
}
int RenderSettings_get_fogMode()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetFogMode() : 0;
}
void RenderSettings_set_fogMode(int value)
{
    if (RenderSettings* s = Settings())
        s->SetFogMode(value);
}
float RenderSettings_get_fogDensity()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetFogDensity() : 0.0f;
}
void RenderSettings_set_fogDensity(float value)
{
    if (RenderSettings* s = Settings())
        s->SetFogDensity(value);
}
void RenderSettings_get_fogColor(ColorRGBAf* value)
{
    if (RenderSettings* s = Settings())
        *value = s->GetFogColor();
}
void RenderSettings_set_fogColor(const ColorRGBAf* value)
{
    if (RenderSettings* s = Settings())
        s->SetFogColor(*value);
}
void RenderSettings_get_ambientLight(ColorRGBAf* value)
{
    if (RenderSettings* s = Settings())
        *value = s->GetAmbientLight();
}
void RenderSettings_set_ambientLight(const ColorRGBAf* value)
{
    if (RenderSettings* s = Settings())
        s->SetAmbientLight(*value);
}
float RenderSettings_get_fogStartDistance()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetLinearFogStart() : 0.0f;
}
void RenderSettings_set_fogStartDistance(float value)
{
    if (RenderSettings* s = Settings())
        s->SetLinearFogStart(value);
}
float RenderSettings_get_fogEndDistance()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetLinearFogEnd() : 0.0f;
}
void RenderSettings_set_fogEndDistance(float value)
{
    if (RenderSettings* s = Settings())
        s->SetLinearFogEnd(value);
}
float RenderSettings_get_flareStrength()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetFlareStrength() : 0.0f;
}
void RenderSettings_set_flareStrength(float value)
{
    if (RenderSettings* s = Settings())
        s->SetFlareStrength(value);
}
float RenderSettings_get_haloStrength()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetHaloStrength() : 0.0f;
}
void RenderSettings_set_haloStrength(float value)
{
    if (RenderSettings* s = Settings())
        s->SetHaloStrength(value);
}
float RenderSettings_get_flareFadeSpeed()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetFlareFadeSpeed() : 0.0f;
}
void RenderSettings_set_flareFadeSpeed(float value)
{
    if (RenderSettings* s = Settings())
        s->SetFlareFadeSpeed(value);
}
// A destroyed material stores no reference (0), so the sky reads back null.
MonoObject* RenderSettings_get_skybox()
{
    RenderSettings* s = Settings();
    return s != nullptr ? GetOrCreateManagedWrapper(s->GetSkyboxMaterial()) : nullptr;
}
void RenderSettings_set_skybox(MonoObject* value)
{
    if (RenderSettings* s = Settings())
        s->SetSkybox(ScriptingObjectTo<Qorta::Material>(value, Qorta::Material::kClassID));
}

const InternalCallRow kLightRows[] = {
    {"QortaEngine.Light::get_type", (const void*)&Light_get_type},
    {"QortaEngine.Light::set_type", (const void*)&Light_set_type},
    {"QortaEngine.Light::INTERNAL_get_color", (const void*)&Light_get_color},
    {"QortaEngine.Light::INTERNAL_set_color", (const void*)&Light_set_color},
    {"QortaEngine.Light::get_intensity", (const void*)&Light_get_intensity},
    {"QortaEngine.Light::set_intensity", (const void*)&Light_set_intensity},
    {"QortaEngine.Light::get_shadows", (const void*)&Light_get_shadows},
    {"QortaEngine.Light::set_shadows", (const void*)&Light_set_shadows},
    {"QortaEngine.Light::get_shadowStrength", (const void*)&Light_get_shadowStrength},
    {"QortaEngine.Light::set_shadowStrength", (const void*)&Light_set_shadowStrength},
    {"QortaEngine.Light::get_shadowBias", (const void*)&Light_get_shadowFloat<&ShadowSettings::m_Bias>},
    {"QortaEngine.Light::set_shadowBias", (const void*)&Light_set_shadowFloat<&ShadowSettings::m_Bias>},
    {"QortaEngine.Light::get_shadowSoftness", (const void*)&Light_get_shadowFloat<&ShadowSettings::m_Softness>},
    {"QortaEngine.Light::set_shadowSoftness", (const void*)&Light_set_shadowFloat<&ShadowSettings::m_Softness>},
    {"QortaEngine.Light::get_shadowSoftnessFade", (const void*)&Light_get_shadowFloat<&ShadowSettings::m_SoftnessFade>},
    {"QortaEngine.Light::set_shadowSoftnessFade", (const void*)&Light_set_shadowFloat<&ShadowSettings::m_SoftnessFade>},
    {"QortaEngine.Light::get_range", (const void*)&Light_get_range},
    {"QortaEngine.Light::set_range", (const void*)&Light_set_range},
    {"QortaEngine.Light::get_spotAngle", (const void*)&Light_get_spotAngle},
    {"QortaEngine.Light::set_spotAngle", (const void*)&Light_set_spotAngle},
    {"QortaEngine.Light::get_cookieSize", (const void*)&Light_get_cookieSize},
    {"QortaEngine.Light::set_cookieSize", (const void*)&Light_set_cookieSize},
    {"QortaEngine.Light::get_cookie", (const void*)&Light_get_cookie},
    {"QortaEngine.Light::set_cookie", (const void*)&Light_set_cookie},
    {"QortaEngine.Light::get_renderMode", (const void*)&Light_get_renderMode},
    {"QortaEngine.Light::set_renderMode", (const void*)&Light_set_renderMode},
    {"QortaEngine.Light::get_cullingMask", (const void*)&Light_get_cullingMask},
    {"QortaEngine.Light::set_cullingMask", (const void*)&Light_set_cullingMask},
    {"QortaEngine.Light::get_alreadyLightmapped", (const void*)&Light_get_alreadyLightmapped},
    {"QortaEngine.Light::set_alreadyLightmapped", (const void*)&Light_set_alreadyLightmapped},
    {"QortaEngine.Light::get_pixelLightCount", (const void*)&Light_get_pixelLightCount},
    {"QortaEngine.Light::set_pixelLightCount", (const void*)&Light_set_pixelLightCount},
    {"QortaEngine.Light::GetLights", (const void*)&Light_GetLights},
    {"QortaEngine.RenderSettings::get_fog", (const void*)&RenderSettings_get_fog},
    {"QortaEngine.RenderSettings::set_fog", (const void*)&RenderSettings_set_fog},
    {"QortaEngine.RenderSettings::get_fogMode", (const void*)&RenderSettings_get_fogMode},
    {"QortaEngine.RenderSettings::set_fogMode", (const void*)&RenderSettings_set_fogMode},
    {"QortaEngine.RenderSettings::get_fogDensity", (const void*)&RenderSettings_get_fogDensity},
    {"QortaEngine.RenderSettings::set_fogDensity", (const void*)&RenderSettings_set_fogDensity},
    {"QortaEngine.RenderSettings::INTERNAL_get_fogColor", (const void*)&RenderSettings_get_fogColor},
    {"QortaEngine.RenderSettings::INTERNAL_set_fogColor", (const void*)&RenderSettings_set_fogColor},
    {"QortaEngine.RenderSettings::INTERNAL_get_ambientLight", (const void*)&RenderSettings_get_ambientLight},
    {"QortaEngine.RenderSettings::INTERNAL_set_ambientLight", (const void*)&RenderSettings_set_ambientLight},
    {"QortaEngine.RenderSettings::get_fogStartDistance", (const void*)&RenderSettings_get_fogStartDistance},
    {"QortaEngine.RenderSettings::set_fogStartDistance", (const void*)&RenderSettings_set_fogStartDistance},
    {"QortaEngine.RenderSettings::get_fogEndDistance", (const void*)&RenderSettings_get_fogEndDistance},
    {"QortaEngine.RenderSettings::set_fogEndDistance", (const void*)&RenderSettings_set_fogEndDistance},
    {"QortaEngine.RenderSettings::get_flareStrength", (const void*)&RenderSettings_get_flareStrength},
    {"QortaEngine.RenderSettings::set_flareStrength", (const void*)&RenderSettings_set_flareStrength},
    {"QortaEngine.RenderSettings::get_haloStrength", (const void*)&RenderSettings_get_haloStrength},
    {"QortaEngine.RenderSettings::set_haloStrength", (const void*)&RenderSettings_set_haloStrength},
    {"QortaEngine.RenderSettings::get_flareFadeSpeed", (const void*)&RenderSettings_get_flareFadeSpeed},
    {"QortaEngine.RenderSettings::set_flareFadeSpeed", (const void*)&RenderSettings_set_flareFadeSpeed},
    {"QortaEngine.RenderSettings::get_skybox", (const void*)&RenderSettings_get_skybox},
    {"QortaEngine.RenderSettings::set_skybox", (const void*)&RenderSettings_set_skybox},
};
} // namespace

InternalCallGroup LightBindingRows() { return MakeInternalCallGroup(kLightRows); }
