// Internal calls of the managed Light and RenderSettings classes.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gfx/Texture.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"
#include "runtime/settings/QualitySettings.h"

#include <vector>

namespace
{
// Each Light call that takes a managed object starts here. A null result makes the setters do
// nothing and the getters return 0, false or null, so callers must keep the test.
Light* LightSelf(MonoObject* self) { return ScriptingObjectToChecked<Light>(self, kClassLight); }

int Light_get_type(MonoObject* self)
{
    // The 0 returned without a light looks the same to the script as a light whose stored type is
    // 0.
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetType() : 0;
}
// The number reaches SetType unchanged and no result is looked at, unlike the render mode below,
// where a refusal becomes an exception.
void Light_set_type(MonoObject* self, int value)
{
    if (Light* light = LightSelf(self))
        light->SetType(value);
}
// The colour travels through a pointer in both directions, not as a return value. If there is no
// light, nothing is written and the caller's variable keeps its earlier contents, so it should be
// initialised on the managed side.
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
// Shadow type is a property of the light itself, while the strength and the other shadow floats
// below live in its ShadowSettings.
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
    // GetShadowSettings returns a reference, so this assignment changes the light's own settings.
    // No setter of Light runs, so anything that must react to a new strength has to read it from
    // the settings.
    if (Light* light = LightSelf(self))
        light->GetShadowSettings().m_Strength = value;
}
// The shadow floats other than the strength, stored unchanged.
template<float ShadowSettings::*Field>
float Light_get_shadowFloat(MonoObject* self)
{
    // The field is a template argument, so each instantiation is an ordinary function with its own
    // address, which the table needs. With m_Bias, for example, the expression reads
    // GetShadowSettings().m_Bias.
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetShadowSettings().*Field : 0.0f;
}
// Has to be instantiated with the same member as its getter in the table; a mismatched pair would
// still compile, since all these fields are floats.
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
    // The light holds a native texture, so the script is given the managed wrapper that belongs to
    // it.
    return light != nullptr ? GetOrCreateManagedWrapper(light->GetCookie()) : nullptr;
}
// SetCookie receives the native Texture behind the script's object, not the managed object itself.
// The flare setter works the same way with its own class ID.
void Light_set_cookie(MonoObject* self, MonoObject* value)
{
    if (Light* light = LightSelf(self))
        light->SetCookie(ScriptingObjectTo<Texture>(value, kClassTexture));
}
MonoObject* Light_get_flare(MonoObject* self)
{
    Light* light = LightSelf(self);
    // Same path as the cookie: native object from the light, managed wrapper to the script.
    return light != nullptr ? GetOrCreateManagedWrapper(light->GetFlare()) : nullptr;
}
void Light_set_flare(MonoObject* self, MonoObject* value)
{
    if (Light* light = LightSelf(self))
        light->SetFlare(ScriptingObjectTo<Flare>(value, kClassFlare));
}
int Light_get_renderMode(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr ? light->GetRenderMode() : 0;
}
void Light_set_renderMode(MonoObject* self, int value)
{
    Light* light = LightSelf(self);
    // SetRenderMode reports a refused value by returning false, and this is turned into an
    // ArgumentException. The null test comes first, so a missing light never leads to this
    // particular exception.
    if (light != nullptr && !light->SetRenderMode(value))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Invalid value for renderMode"));
}
int Light_get_cullingMask(MonoObject* self)
{
    Light* light = LightSelf(self);
    // Scripts see the 32-bit mask as a signed int. The bits stay the same and only the reading
    // changes: a mask with all 32 bits set arrives as -1.
    return light != nullptr ? int(light->GetCullingMask()) : 0;
}
void Light_set_cullingMask(MonoObject* self, int value)
{
    // The reverse cast of the getter: -1 becomes 0xFFFFFFFF, which selects all 32 layers, and 1 <<
    // 31, negative as an int, selects layer 31 alone.
    if (Light* light = LightSelf(self))
        light->SetCullingMask(uint32_t(value));
}
// This asks GetActuallyLightmapped, whereas the setter goes through SetAlreadyLightmapped, so do
// not treat the two as a plain load and store of one flag.
MonoBoolean Light_get_alreadyLightmapped(MonoObject* self)
{
    Light* light = LightSelf(self);
    return light != nullptr && light->GetActuallyLightmapped() ? 1 : 0;
}
void Light_set_alreadyLightmapped(MonoObject* self, MonoBoolean value)
{
    // Any nonzero byte counts as true, so the native side gets a proper bool.
    if (Light* light = LightSelf(self))
        light->SetAlreadyLightmapped(value != 0);
}
// Takes no managed object: the count belongs to the quality settings, not to a light, although
// scripts reach it through the Light class. The value read is that of the current quality entry.
int Light_get_pixelLightCount()
{
    QualitySettings* quality = QualitySettingsPointer();
    return quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
}
// Changes the shared quality settings, so the effect is not limited to one light. Without quality
// settings the value is dropped.
void Light_set_pixelLightCount(int value)
{
    if (QualitySettings* quality = QualitySettingsPointer())
        quality->SetPixelLightCount(value);
}
// The lights of the type whose culling mask has the layer's bit, in the
// global list's order (a layer of 32 or more matches none).
MonoArray* Light_GetLights(int type, int layer)
{
    // Stays empty when there is no light manager, so the script then gets an array of length 0 and
    // not null.
    std::vector<Light*> lights;
    if (LightManager* manager = Light::GetLights())
        lights = manager->CollectLights(type, layer);
    // Light is a reference type, so each element is one pointer wide. The array is created at its
    // final length and filled by index: three lights fill slots 0 to 2 in the order collected.
    MonoArray* array = ScriptArrayNew(ManagedClassForClassID(kClassLight), (int)sizeof(void*), (int)lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
        ScriptArraySetObject(array, (int)i, GetOrCreateManagedWrapper(lights[i]));
    return array;
}

// Looked up again on each call and not cached, so the calls below follow whichever instance is
// current. It can be null, and every caller tests for that: getters fall back to 0, false or null,
// and setters drop the value.
RenderSettings* Settings() { return RenderSettingsInstance(); }

MonoBoolean RenderSettings_get_fog()
{
    RenderSettings* s = Settings();
    // The comparison and the conditional yield exactly 0 or 1, the form a managed bool is passed
    // in.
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
// The mode goes on as a plain int; this call neither checks its range nor raises an exception.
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
// As with the light colour, the result goes through a pointer, and without settings the caller's
// variable is left as it was.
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
// Follows the same pointer convention as the fog colour, so the managed side has to pass a valid
// address for both reading and writing.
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
// The managed fog start and end distances map to the native linear fog values; the density above
// is a separate value that these calls do not touch.
float RenderSettings_get_fogStartDistance()
{
    RenderSettings* s = Settings();
    return s != nullptr ? s->GetLinearFogStart() : 0.0f;
}
// Start and end are set by separate calls, and neither compares the two. A script moving the range
// from 0..300 to 500..800 start first passes through a start of 500 with an end of 300.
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
// Independent of the start distance, so a script that changes both has to make both calls.
void RenderSettings_set_fogEndDistance(float value)
{
    if (RenderSettings* s = Settings())
        s->SetLinearFogEnd(value);
}
// Flare strength, halo strength and flare fade speed are three separate values of the scene-wide
// settings, not of a single light or flare. Without settings each reads as 0.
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
// Passed on as given; no clamping happens in this call.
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
// Resolves the script's object to its native material before storing. The class ID comes from
// Qorta::Material itself, unlike the kClass constants used for textures and flares.
void RenderSettings_set_skybox(MonoObject* value)
{
    if (RenderSettings* s = Settings())
        s->SetSkybox(ScriptingObjectTo<Qorta::Material>(value, Qorta::Material::kClassID));
}

// One table serves two managed classes, Light and RenderSettings. The colour rows are registered
// under names starting with INTERNAL_ although the C++ functions lack that prefix; the string is
// what has to match the managed declaration. The bias, softness and softness fade rows have no
// functions of their own and use instances of the two templates, where getter and setter must name
// the same member.
const InternalCallRow kLightRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Light::get_type", &Light_get_type),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_type", &Light_set_type),
    INTERNAL_CALL_ROW("QortaEngine.Light::INTERNAL_get_color", &Light_get_color),
    INTERNAL_CALL_ROW("QortaEngine.Light::INTERNAL_set_color", &Light_set_color),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_intensity", &Light_get_intensity),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_intensity", &Light_set_intensity),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_shadows", &Light_get_shadows),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_shadows", &Light_set_shadows),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_shadowStrength", &Light_get_shadowStrength),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_shadowStrength", &Light_set_shadowStrength),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_shadowBias", &Light_get_shadowFloat<&ShadowSettings::m_Bias>),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_shadowBias", &Light_set_shadowFloat<&ShadowSettings::m_Bias>),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_shadowSoftness", &Light_get_shadowFloat<&ShadowSettings::m_Softness>),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_shadowSoftness", &Light_set_shadowFloat<&ShadowSettings::m_Softness>),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_shadowSoftnessFade", &Light_get_shadowFloat<&ShadowSettings::m_SoftnessFade>),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_shadowSoftnessFade", &Light_set_shadowFloat<&ShadowSettings::m_SoftnessFade>),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_range", &Light_get_range),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_range", &Light_set_range),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_spotAngle", &Light_get_spotAngle),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_spotAngle", &Light_set_spotAngle),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_cookieSize", &Light_get_cookieSize),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_cookieSize", &Light_set_cookieSize),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_cookie", &Light_get_cookie),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_cookie", &Light_set_cookie),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_flare", &Light_get_flare),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_flare", &Light_set_flare),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_renderMode", &Light_get_renderMode),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_renderMode", &Light_set_renderMode),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_cullingMask", &Light_get_cullingMask),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_cullingMask", &Light_set_cullingMask),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_alreadyLightmapped", &Light_get_alreadyLightmapped),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_alreadyLightmapped", &Light_set_alreadyLightmapped),
    INTERNAL_CALL_ROW("QortaEngine.Light::get_pixelLightCount", &Light_get_pixelLightCount),
    INTERNAL_CALL_ROW("QortaEngine.Light::set_pixelLightCount", &Light_set_pixelLightCount),
    INTERNAL_CALL_ROW("QortaEngine.Light::GetLights", &Light_GetLights),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_fog", &RenderSettings_get_fog),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_fog", &RenderSettings_set_fog),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_fogMode", &RenderSettings_get_fogMode),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_fogMode", &RenderSettings_set_fogMode),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_fogDensity", &RenderSettings_get_fogDensity),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_fogDensity", &RenderSettings_set_fogDensity),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::INTERNAL_get_fogColor", &RenderSettings_get_fogColor),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::INTERNAL_set_fogColor", &RenderSettings_set_fogColor),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::INTERNAL_get_ambientLight", &RenderSettings_get_ambientLight),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::INTERNAL_set_ambientLight", &RenderSettings_set_ambientLight),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_fogStartDistance", &RenderSettings_get_fogStartDistance),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_fogStartDistance", &RenderSettings_set_fogStartDistance),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_fogEndDistance", &RenderSettings_get_fogEndDistance),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_fogEndDistance", &RenderSettings_set_fogEndDistance),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_flareStrength", &RenderSettings_get_flareStrength),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_flareStrength", &RenderSettings_set_flareStrength),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_haloStrength", &RenderSettings_get_haloStrength),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_haloStrength", &RenderSettings_set_haloStrength),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_flareFadeSpeed", &RenderSettings_get_flareFadeSpeed),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_flareFadeSpeed", &RenderSettings_set_flareFadeSpeed),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::get_skybox", &RenderSettings_get_skybox),
    INTERNAL_CALL_ROW("QortaEngine.RenderSettings::set_skybox", &RenderSettings_set_skybox),
};
} // namespace

// Gives the registration code access to the otherwise file-local rows for both classes.
InternalCallGroup LightBindingRows() { return MakeInternalCallGroup(kLightRows); }
