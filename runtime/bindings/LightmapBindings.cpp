// Internal calls of the managed LightProbes and LightmapSettings classes:
// probe positions and coefficients with their interpolation, the scene's
// lightmap list (as new LightmapData objects each read), its mode and its
// light-probe asset.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <vector>

namespace
{
// Modes 0 to 3 are stored; anything else (negatives too) is refused.
constexpr uint32_t kLightmapsModeCount = 4;

// Shared entry for the LightProbes calls that take a managed object; each of them must handle
// null, returning null, 0 or nothing.
LightProbes* ProbesSelf(MonoObject* self) { return ScriptingObjectToChecked<LightProbes>(self, kClassLightProbes); }

void LightProbes_INTERNAL_CALL_GetInterpolatedLightProbe(MonoObject* self, const Vector3f* position, MonoObject* renderer,
                                                         MonoArray* coefficients)
{
    // The probe code gets a bare float pointer without a length, so the size has to be settled
    // here. Exactly 27 floats (9*3) are accepted; a longer array is refused as well.
    if (ScriptArrayLength(coefficients) != kLightProbeCoefficientCount)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Coefficients array must have 9*3 elements"));
    LightProbes* probes = ProbesSelf(self);
    if (probes == nullptr)
        return;
    Renderer* target = ScriptingObjectTo<Renderer>(renderer, kClassRenderer);
    // The result is written directly into the script's array, so nothing has to be copied back.
    // Element 0 exists because the length was checked above.
    float* out = static_cast<float*>(ScriptArrayElementAddress(coefficients, 0, sizeof(float)));
    // Starts at -1 on every call and is dropped afterwards, so no tetrahedron is remembered from
    // one query to the next.
    int tetrahedron = -1;
    probes->GetInterpolatedLightProbe(*position, target, out, tetrahedron);
}
// Returns a copy, so changing the array does not move any probe. Null means there is no probe
// asset, while an asset without probes gives an empty array.
MonoArray* LightProbes_get_positions(MonoObject* self)
{
    LightProbes* probes = ProbesSelf(self);
    if (probes == nullptr)
        return nullptr;
    const std::vector<Vector3f>& positions = probes->GetPositions();
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinVector3), (int)sizeof(Vector3f), (int)positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        *static_cast<Vector3f*>(ScriptArrayElementAddress(array, (int)i, sizeof(Vector3f))) = positions[i];
    return array;
}
MonoArray* LightProbes_get_coefficients(MonoObject* self)
{
    LightProbes* probes = ProbesSelf(self);
    if (probes == nullptr)
        return nullptr;
    const std::vector<LightProbeCoefficients>& sets = probes->GetCoefficients();
    // The sets are flattened into one float array: 4 probes give 4 * 27 = 108 elements.
    const int count = (int)sets.size() * kLightProbeCoefficientCount;
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinSingle), (int)sizeof(float), count);
    // Coefficient j of probe p lands at p * 27 + j, so coefficient 5 of probe 2 is element 59. The
    // setter takes a flat array of the same length, so this layout must stay in step with
    // SetCoefficients.
    for (size_t p = 0; p < sets.size(); ++p)
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            *static_cast<float*>(ScriptArrayElementAddress(array, (int)p * kLightProbeCoefficientCount + j, sizeof(float))) =
                sets[p].sh[j];
    return array;
}
void LightProbes_set_coefficients(MonoObject* self, MonoArray* coefficients)
{
    LightProbes* probes = ProbesSelf(self);
    if (probes == nullptr)
        return;
    // Tested before the length is read, so null gets its own exception and not the one about the
    // element count.
    if (coefficients == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    const int length = ScriptArrayLength(coefficients);
    // Only a full set is accepted: with 4 probes, 108 floats pass while 27 or 135 raise. The probe
    // count itself cannot be changed this way.
    if (length != probes->GetProbeCount() * kLightProbeCoefficientCount)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Coefficients array must have probeCount*9*3 elements"));
    // An asset without probes accepts an empty array. It has no element 0, so the call must end
    // before its address is taken.
    if (length == 0)
        return;
    // The length is passed in floats, not in probes.
    probes->SetCoefficients(static_cast<const float*>(ScriptArrayElementAddress(coefficients, 0, sizeof(float))), length);
}
int LightProbes_get_count(MonoObject* self)
{
    LightProbes* probes = ProbesSelf(self);
    return probes != nullptr ? probes->GetProbeCount() : 0;
}
// The cells scripts see are the tetrahedra between the probes.
int LightProbes_get_cellCount(MonoObject* self)
{
    LightProbes* probes = ProbesSelf(self);
    return probes != nullptr ? probes->GetTetrahedronCount() : 0;
}

// The managed record of one lightmap pair, looked up by name on each use.
MonoClass* LightmapDataClass() { return FindScriptClassByName("QortaEngine.dll", "QortaEngine", "LightmapData"); }
// These must match the managed class's field names, since the fields are found by string. Getter
// and setter share both constants, which keeps the two directions consistent.
const char* const kFarLightmapField = "m_Lightmap";
const char* const kNearLightmapField = "m_IndirectLightmap";

void SetTextureField(MonoObject* record, MonoClass* klass, const char* name, const PPtr<Texture2D>& texture)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    // For a reference field Mono expects the object pointer itself here, whereas
    // mono_field_get_value below takes the address of a variable. A field that is not found is
    // skipped and keeps its default.
    if (field != nullptr)
        mono_field_set_value(record, field, GetOrCreateManagedWrapper(texture.Resolve()));
}
PPtr<Texture2D> TextureField(MonoObject* record, MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    // Stays null if the field is not found, so the conversion below then starts from null.
    MonoObject* value = nullptr;
    if (field != nullptr)
        mono_field_get_value(record, field, &value);
    return PPtr<Texture2D>(ScriptingObjectTo<Texture2D>(value, kClassTexture2D));
}

MonoArray* LightmapSettings_get_lightmaps()
{
    MonoClass* klass = LightmapDataClass();
    if (klass == nullptr)
        return nullptr;
    LightmapSettings* settings = LightmapSettingsInstance();
    // Without settings the count is 0, so the loop that dereferences them does not run and the
    // script gets an empty array. Null is returned only when the managed class is not found.
    const int count = settings != nullptr ? (int)settings->GetLightmaps().size() : 0;
    MonoArray* array = ScriptArrayNew(klass, (int)sizeof(void*), count);
    for (int i = 0; i < count; ++i)
    {
        const LightmapData& data = settings->GetLightmaps()[size_t(i)];
        // Each element is a fresh object, so editing one does not alter the scene; a script has to
        // assign the whole array back.
        MonoObject* record = ScriptObjectNew(klass);
        SetTextureField(record, klass, kFarLightmapField, data.m_Lightmap);
        SetTextureField(record, klass, kNearLightmapField, data.m_IndirectLightmap);
        ScriptArraySetObject(array, i, record);
    }
    return array;
}
void LightmapSettings_set_lightmaps(MonoArray* lightmaps)
{
    MonoClass* klass = LightmapDataClass();
    const int count = ScriptArrayLength(lightmaps);
    // An empty array needs no record class, so the list can still be cleared when the class is not
    // found.
    if (klass == nullptr && count > 0)
        return;
    std::vector<LightmapData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = ScriptArrayGetObject(lightmaps, i);
        // Raised before anything is stored: a null at index 2 leaves the previous list in place,
        // even though elements 0 and 1 were already converted.
        if (element == nullptr)
            SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("Element %d is null", i));
        records[size_t(i)].m_Lightmap = TextureField(element, klass, kFarLightmapField);
        records[size_t(i)].m_IndirectLightmap = TextureField(element, klass, kNearLightmapField);
    }
    // Replaces the list as a whole, and only after every element has been read.
    if (LightmapSettings* settings = LightmapSettingsInstance())
        settings->SetLightmaps(records);
}
int LightmapSettings_get_lightmapsMode()
{
    LightmapSettings* settings = LightmapSettingsInstance();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}
void LightmapSettings_set_lightmapsMode(int value)
{
    // The unsigned cast lets one comparison cover both ends: -1 becomes 4294967295 and is refused
    // like 4, while 3 passes. The test precedes the settings lookup, so a bad value raises even
    // without settings.
    if (uint32_t(value) >= kLightmapsModeCount)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Invalid value for lightmapsmode"));
    if (LightmapSettings* settings = LightmapSettingsInstance())
        settings->SetLightmapsMode(value);
}
int LightmapSettings_get_bakedColorSpace()
{
    LightmapSettings* settings = LightmapSettingsInstance();
    return settings != nullptr ? settings->GetBakedColorSpace() : 0;
}
// The baked colour space is the bake's: scripts cannot change it.
void LightmapSettings_set_bakedColorSpace(int) {}
MonoObject* LightmapSettings_get_lightProbes()
{
    LightmapSettings* settings = LightmapSettingsInstance();
    return settings != nullptr ? GetOrCreateManagedWrapper(settings->GetLightProbes()) : nullptr;
}
void LightmapSettings_set_lightProbes(MonoObject* value)
{
    // Stores the native asset behind the script's object, the counterpart of the wrapper that the
    // getter returns.
    if (LightmapSettings* settings = LightmapSettingsInstance())
        settings->SetLightProbes(ScriptingObjectTo<LightProbes>(value, kClassLightProbes));
}

// Covers both LightProbes and LightmapSettings. The setter for the baked colour space needs its
// row although it does nothing, because Mono raises an exception when a script calls an internal
// call that is not registered.
const InternalCallRow kLightmapRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.LightProbes::INTERNAL_CALL_GetInterpolatedLightProbe", &LightProbes_INTERNAL_CALL_GetInterpolatedLightProbe),
    INTERNAL_CALL_ROW("QortaEngine.LightProbes::get_positions", &LightProbes_get_positions),
    INTERNAL_CALL_ROW("QortaEngine.LightProbes::get_coefficients", &LightProbes_get_coefficients),
    INTERNAL_CALL_ROW("QortaEngine.LightProbes::set_coefficients", &LightProbes_set_coefficients),
    INTERNAL_CALL_ROW("QortaEngine.LightProbes::get_count", &LightProbes_get_count),
    INTERNAL_CALL_ROW("QortaEngine.LightProbes::get_cellCount", &LightProbes_get_cellCount),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::get_lightmaps", &LightmapSettings_get_lightmaps),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::set_lightmaps", &LightmapSettings_set_lightmaps),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::get_lightmapsMode", &LightmapSettings_get_lightmapsMode),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::set_lightmapsMode", &LightmapSettings_set_lightmapsMode),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::get_bakedColorSpace", &LightmapSettings_get_bakedColorSpace),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::set_bakedColorSpace", &LightmapSettings_set_bakedColorSpace),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::get_lightProbes", &LightmapSettings_get_lightProbes),
    INTERNAL_CALL_ROW("QortaEngine.LightmapSettings::set_lightProbes", &LightmapSettings_set_lightProbes),
};
} // namespace

InternalCallGroup LightmapBindingRows() { return MakeInternalCallGroup(kLightmapRows); }
