// The internal calls of the managed AnimationCurve and Gradient: each managed
// object owns one native value through the pointer field right after its
// header, made by Init and freed by Cleanup; a missing value raises
// NullReferenceException.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <mono/metadata/object.h>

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

template<class Key>
const Key* KeysOf(MonoArray* keys, int& count)
{
    count = keys != nullptr ? (int)mono_array_length(keys) : 0;
    return count > 0 ? reinterpret_cast<const Key*>(mono_array_addr_with_size(keys, sizeof(Key), 0)) : nullptr;
}

void Gradient_set_colorKeys(MonoObject* self, MonoArray* keys)
{
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient);
    int count = 0;
    const GradientColorKey* first = KeysOf<GradientColorKey>(keys, count);
    gradient->SetColorKeys(first, count);
}

void Gradient_set_alphaKeys(MonoObject* self, MonoArray* keys)
{
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient);
    int count = 0;
    const GradientAlphaKey* first = KeysOf<GradientAlphaKey>(keys, count);
    gradient->SetAlphaKeys(first, count);
}

void Gradient_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient);
    int colorCount = 0;
    int alphaCount = 0;
    const GradientColorKey* colors = KeysOf<GradientColorKey>(colorKeys, colorCount);
    const GradientAlphaKey* alphas = KeysOf<GradientAlphaKey>(alphaKeys, alphaCount);
    gradient->SetKeys(colors, colorCount, alphas, alphaCount);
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
};
} // namespace

InternalCallGroup CurveGradientBindingRows() { return MakeInternalCallGroup(kCurveGradientRows); }
