// The internal calls of the managed AnimationCurve and Gradient: each managed
// object owns one native value through the pointer field right after its
// header, made by Init and freed by Cleanup; a missing value raises
// NullReferenceException.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>

namespace
{
template<class T>
T* NativeOf(MonoObject* self)
{
    return self != nullptr ? static_cast<T*>(ScriptFields::NativeValueOf(self)) : nullptr;
}

MonoClass* EngineValueClass(MonoObject* self, const char* name)
{
    return mono_class_from_name(mono_class_get_image(mono_object_get_class(self)), "QortaEngine", name);
}

void SetCurveKeys(AnimationCurve& curve, MonoArray* keys)
{
    const int count = keys != nullptr ? (int)mono_array_length(keys) : 0;
    curve.GetKeys().resize((size_t)count);
    if (count > 0)
        memcpy(curve.GetKeys().data(), mono_array_addr_with_size(keys, sizeof(Keyframe), 0), (size_t)count * sizeof(Keyframe));
    curve.InvalidateCache();
}

void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = QORTA_NEW(AnimationCurve, kMemAnimation)(kMemAnimation);
    SetCurveKeys(*curve, keys);
    ScriptFields::SetNativeValueOf(self, curve);
}

void AnimationCurve_Cleanup(MonoObject* self)
{
    QORTA_DELETE(NativeOf<AnimationCurve>(self), kMemAnimation);
    ScriptFields::SetNativeValueOf(self, nullptr);
}

float AnimationCurve_Evaluate(MonoObject* self, float time)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(curve, 0.0f);
    return curve->Evaluate(time);
}

MonoArray* AnimationCurve_GetKeys(MonoObject* self)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(curve, nullptr);
    const int count = curve->GetKeyCount();
    MonoArray* keys = mono_array_new(mono_domain_get(), EngineValueClass(self, "Keyframe"), (uintptr_t)count);
    if (count > 0)
        memcpy(mono_array_addr_with_size(keys, sizeof(Keyframe), 0), curve->GetKeys().data(), (size_t)count * sizeof(Keyframe));
    return keys;
}

void AnimationCurve_SetKeys(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(curve);
    SetCurveKeys(*curve, keys);
}

int AnimationCurve_get_length(MonoObject* self)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(curve, 0);
    return curve->GetKeyCount();
}

void Gradient_Init(MonoObject* self) { ScriptFields::SetNativeValueOf(self, QORTA_NEW(Gradient, kMemDefault)()); }

void Gradient_Cleanup(MonoObject* self)
{
    QORTA_DELETE(NativeOf<Gradient>(self), kMemDefault);
    ScriptFields::SetNativeValueOf(self, nullptr);
}

MonoArray* Gradient_get_colorKeys(MonoObject* self)
{
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient, nullptr);
    const int count = gradient->GetNumColorKeys();
    MonoArray* keys = mono_array_new(mono_domain_get(), EngineValueClass(self, "GradientColorKey"), (uintptr_t)count);
    for (int i = 0; i < count; ++i)
    {
        const PackedColor32& packed = gradient->GetKey(i);
        GradientColorKey key{ColorRGBAf{packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, 1.0f},
                             gradient->GetColorTime(i) / 65535.0f};
        memcpy(mono_array_addr_with_size(keys, sizeof(GradientColorKey), (uintptr_t)i), &key, sizeof(key));
    }
    return keys;
}

MonoArray* Gradient_get_alphaKeys(MonoObject* self)
{
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient, nullptr);
    const int count = gradient->GetNumAlphaKeys();
    MonoArray* keys = mono_array_new(mono_domain_get(), EngineValueClass(self, "GradientAlphaKey"), (uintptr_t)count);
    for (int i = 0; i < count; ++i)
    {
        GradientAlphaKey key{gradient->GetKey(i).a / 255.0f, gradient->GetAlphaTime(i) / 65535.0f};
        memcpy(mono_array_addr_with_size(keys, sizeof(GradientAlphaKey), (uintptr_t)i), &key, sizeof(key));
    }
    return keys;
}

// Up to eight keys copied out of a managed key array, checked before the
// gradient is looked at: a null array or more than eight keys is a logged
// error and the call changes nothing.
template<class Key>
struct ValidatedKeys
{
    Key keys[Gradient::kMaxKeys];
    int count = 0;
    bool valid = false;
};

template<class Key>
ValidatedKeys<Key> ValidateKeys(MonoArray* array, const char* nullMessage, const char* limitFormat)
{
    ValidatedKeys<Key> result;
    if (array == nullptr)
    {
        LogString(kLogModeError, nullMessage);
        return result;
    }
    const int length = (int)mono_array_length(array);
    if (length > Gradient::kMaxKeys)
    {
        LogStringFormat(kLogModeError, 0, limitFormat, Gradient::kMaxKeys, length);
        return result;
    }
    if (length > 0)
        memcpy(result.keys, mono_array_addr_with_size(array, sizeof(Key), 0), (size_t)length * sizeof(Key));
    result.count = length;
    result.valid = true;
    return result;
}

ValidatedKeys<GradientColorKey> ValidateColorKeys(MonoArray* array)
{
    return ValidateKeys<GradientColorKey>(array, "SetKeys: Invalid input ColorKey array",
                                          "Max number of color keys is %d (given %d)");
}

ValidatedKeys<GradientAlphaKey> ValidateAlphaKeys(MonoArray* array)
{
    return ValidateKeys<GradientAlphaKey>(array, "SetKeys: Invalid input AlphaKey array",
                                          "Max number of alpha keys is %d (given %d)");
}

void Gradient_set_colorKeys(MonoObject* self, MonoArray* keys)
{
    ValidatedKeys<GradientColorKey> colors = ValidateColorKeys(keys);
    if (!colors.valid)
        return;
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient);
    gradient->SetColorKeys(colors.keys, colors.count);
}

void Gradient_set_alphaKeys(MonoObject* self, MonoArray* keys)
{
    ValidatedKeys<GradientAlphaKey> alphas = ValidateAlphaKeys(keys);
    if (!alphas.valid)
        return;
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient);
    gradient->SetAlphaKeys(alphas.keys, alphas.count);
}

void Gradient_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    ValidatedKeys<GradientColorKey> colors = ValidateColorKeys(colorKeys);
    if (!colors.valid)
        return;
    ValidatedKeys<GradientAlphaKey> alphas = ValidateAlphaKeys(alphaKeys);
    if (!alphas.valid)
        return;
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient);
    gradient->SetKeys(colors.keys, colors.count, alphas.keys, alphas.count);
}

// The step between the two keys around h, as a weight 0..256 in fixed point;
// the times are 16-bit and at least two keys exist. The setters sort the
// times, but stored gradients may hold them in any order: a step that runs
// backwards weighs 0, so the result stays between the two keys' bytes.
int GradientStepWeight(const uint16_t* times, int count, uint32_t h, int& upper)
{
    uint32_t c = h;
    if (c < times[0])
        c = times[0];
    if (c > times[count - 1])
        c = times[count - 1];
    upper = 1;
    while (upper < count - 1 && times[upper] < c)
        ++upper;
    const uint32_t from = times[upper - 1];
    const uint32_t to = times[upper];
    if (c <= from || to <= from)
        return 0;
    const uint32_t f = ((c - from) * 65536u) / (to - from);
    return f < 65536u ? (int)(f / 256u) : 256;
}

int GradientLerpByte(int from, int to, int weight)
{
    // An arithmetic shift: the quotient rounds toward minus infinity.
    return from + (((to - from) * weight) >> 8);
}

ColorRGBAf Gradient_Evaluate(MonoObject* self, float time)
{
    // NaN fails both comparisons and is treated as 0.
    float t = time > 0.0f ? time : 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    const uint32_t h = (uint32_t)(t * 65535.0f + 0.5f);
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient, ColorRGBAf{0.0f, 0.0f, 0.0f, 0.0f});

    uint16_t colorTimes[Gradient::kMaxKeys];
    uint16_t alphaTimes[Gradient::kMaxKeys];
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        colorTimes[i] = gradient->GetColorTime(i);
        alphaTimes[i] = gradient->GetAlphaTime(i);
    }
    int upper = 1;
    const int w = GradientStepWeight(colorTimes, gradient->GetNumColorKeys(), h, upper);
    const PackedColor32& a = gradient->GetKey(upper - 1);
    const PackedColor32& b = gradient->GetKey(upper);
    const int r = GradientLerpByte(a.r, b.r, w);
    const int g = GradientLerpByte(a.g, b.g, w);
    const int bl = GradientLerpByte(a.b, b.b, w);
    int alphaUpper = 1;
    const int wa = GradientStepWeight(alphaTimes, gradient->GetNumAlphaKeys(), h, alphaUpper);
    const int al = GradientLerpByte(gradient->GetKey(alphaUpper - 1).a, gradient->GetKey(alphaUpper).a, wa);
    return ColorRGBAf{r / 255.0f, g / 255.0f, bl / 255.0f, al / 255.0f};
}

const InternalCallRow kCurveGradientRows[] = {
    {"QortaEngine.AnimationCurve::Init", (const void*)AnimationCurve_Init},
    {"QortaEngine.AnimationCurve::Cleanup", (const void*)AnimationCurve_Cleanup},
    {"QortaEngine.AnimationCurve::Evaluate", (const void*)AnimationCurve_Evaluate},
    {"QortaEngine.AnimationCurve::GetKeys", (const void*)AnimationCurve_GetKeys},
    {"QortaEngine.AnimationCurve::SetKeys", (const void*)AnimationCurve_SetKeys},
    {"QortaEngine.AnimationCurve::get_length", (const void*)AnimationCurve_get_length},
    {"QortaEngine.Gradient::Init", (const void*)Gradient_Init},
    {"QortaEngine.Gradient::Cleanup", (const void*)Gradient_Cleanup},
    {"QortaEngine.Gradient::get_colorKeys", (const void*)Gradient_get_colorKeys},
    {"QortaEngine.Gradient::set_colorKeys", (const void*)Gradient_set_colorKeys},
    {"QortaEngine.Gradient::get_alphaKeys", (const void*)Gradient_get_alphaKeys},
    {"QortaEngine.Gradient::set_alphaKeys", (const void*)Gradient_set_alphaKeys},
    {"QortaEngine.Gradient::SetKeys", (const void*)Gradient_SetKeys},
    {"QortaEngine.Gradient::Evaluate", (const void*)Gradient_Evaluate},
};
} // namespace

InternalCallGroup CurveGradientBindingRows() { return MakeInternalCallGroup(kCurveGradientRows); }
