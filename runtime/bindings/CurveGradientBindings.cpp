// The internal calls of the managed AnimationCurve and Gradient: each managed
// object owns one native value through the pointer field right after its
// header, made by Init and freed by Cleanup; a missing value, or an address
// that is no live value of the kind (a field a script wrote), raises
// NullReferenceException ("GetRef" for a curve). Curve keys stay sorted by time.
#include "runtime/bindings/CurveGradientBindings.h"

#include "runtime/bindings/GUIStyleBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"

#include "runtime/animation/CurveKeyEditing.h"
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// The values managed curves and gradients own (made by Init, not yet
// cleaned up). Kept to the end of the process: finalizers may clean up late.
OwnedRecordSet& OwnedRecords(const AnimationCurve*)
{
    // The parameter only picks the overload and is never read, so callers may pass a null pointer
    // of the type. With one set per type, a gradient's address written into a curve's field is not
    // found here and counts as missing.
    static OwnedRecordSet* curves = new OwnedRecordSet();
    return *curves;
}
OwnedRecordSet& OwnedRecords(const Gradient*)
{
    static OwnedRecordSet* gradients = new OwnedRecordSet();
    return *gradients;
}

// The address stays an untyped pointer until the set confirms it and is never dereferenced before
// that, so a field holding any value at all is harmless to look up. A null object, an empty field
// and an unknown address all come back as null.
template<class T>
T* NativeOf(MonoObject* self)
{
    void* address = self != nullptr ? ScriptFields::NativeValueOf(self) : nullptr;
    return OwnedRecords(static_cast<const T*>(nullptr)).Contains(address) ? static_cast<T*>(address) : nullptr;
}

// Frees only a value the object's field names and the engine made: a forged
// address, or one another object already freed, is left alone.
template<class T>
void CleanupValue(MonoObject* self, MemoryLabel label)
{
    if (self == nullptr)
        return;
    // The field is read first and cleared next, so a second cleanup of the same object finds null.
    // Release both tests for the address and takes it out of the set, and its result alone decides
    // whether the value is deleted. The label must be the one Init allocated with: kMemAnimation
    // for curves, kMemDefault for gradients.
    T* value = static_cast<T*>(ScriptFields::NativeValueOf(self));
    ScriptFields::SetNativeValueOf(self, nullptr);
    if (OwnedRecords(static_cast<const T*>(nullptr)).Release(value))
        QORTA_DELETE(value, label);
}

// Looks the class up in the image that holds self's own class, so no assembly has to be named.
// Self must not be null; the callers have already got a native value out of it by then.
MonoClass* EngineValueClass(MonoObject* self, const char* name)
{
    return mono_class_from_name(mono_class_get_image(mono_object_get_class(self)), "QortaEngine", name);
}

// The curve behind a managed curve; a missing one raises "GetRef".
#define CURVE_SELF_OR_RETURN(curve, ...)                                                                       \
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);                                                    \
    if (curve == nullptr)                                                                                      \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), ##__VA_ARGS__)

// The index checks of the calls that name a key: a negative index is refused
// before the curve is looked at, an index past the keys after.
#define CURVE_KEY_OR_RETURN(curve, index, name, ...)                                                           \
    if ((index) < 0)                                                                                           \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException(name), ##__VA_ARGS__);                     \
    CURVE_SELF_OR_RETURN(curve, ##__VA_ARGS__);                                                                \
    if ((index) >= curve->GetKeyCount())                                                                       \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException(name), ##__VA_ARGS__)

// Replaces the keys by a copy of the array's (null: none), then sorts them by
// time: scripts may hand keys in any order.
void SetCurveKeys(AnimationCurve& curve, MonoArray* keys)
{
    // The keys are copied as raw bytes, so the managed Keyframe must have exactly the layout and
    // size of the native one; a field added on one side only would garble every key after the
    // first. An empty or null array leaves the curve without keys and skips the copy.
    const int count = keys != nullptr ? (int)mono_array_length(keys) : 0;
    curve.GetKeys().resize((size_t)count);
    if (count > 0)
        memcpy(curve.GetKeys().data(), mono_array_addr_with_size(keys, sizeof(Keyframe), 0), (size_t)count * sizeof(Keyframe));
    curve.InvalidateCache();
    // Times 2, 0, 1 end up as 0, 1, 2. The sort is not stable, so keys with equal times may come
    // out in either order. It moves keys behind the curve's back, hence the cache is dropped once
    // more after it.
    std::sort(curve.GetKeys().begin(), curve.GetKeys().end(),
              [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = QORTA_NEW(AnimationCurve, kMemAnimation)(kMemAnimation);
    // The curve enters the owned set before its address reaches the field; without that entry each
    // later call would treat it as missing and Cleanup would not free it. A null key array leaves
    // the curve as constructed, while SetKeys with null empties it.
    ScriptFields::SetNativeValueOf(self, OwnedRecords(curve).Adopt(curve));
    if (keys != nullptr)
        SetCurveKeys(*curve, keys);
}

// Unlike the calls below, a missing curve raises nothing here: the finalizer may run after the
// value is already gone.
void AnimationCurve_Cleanup(MonoObject* self) { CleanupValue<AnimationCurve>(self, kMemAnimation); }

float AnimationCurve_Evaluate(MonoObject* self, float time)
{
    CURVE_SELF_OR_RETURN(curve, 0.0f);
    return curve->Evaluate(time);
}

// Only time and value come from the script, so this goes through AddSmoothedKey; the overload
// below passes on a complete Keyframe, tangents included, just as the script filled it. Both
// return -1 when the curve is missing.
int AnimationCurve_AddKey(MonoObject* self, float time, float value)
{
    CURVE_SELF_OR_RETURN(curve, -1);
    return AddSmoothedKey(*curve, time, value);
}

int AnimationCurve_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key)
{
    CURVE_SELF_OR_RETURN(curve, -1);
    return curve->AddKey(*key);
}

int AnimationCurve_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key)
{
    // After this check the index lies in 0..count-1, which the free MoveKey function called below
    // can rely on. A negative index raises the range error even when the curve is missing too.
    CURVE_KEY_OR_RETURN(curve, index, "MoveKey", -1);
    return MoveKey(*curve, index, *key);
}

void AnimationCurve_RemoveKey(MonoObject* self, int index)
{
    CURVE_KEY_OR_RETURN(curve, index, "RemoveKey");
    // The pair is a begin and an end past it: index 2 passes 2 and 3, which takes out key 2 alone.
    curve->RemoveKeys(index, index + 1);
    curve->InvalidateCache();
}

int AnimationCurve_get_length(MonoObject* self)
{
    CURVE_SELF_OR_RETURN(curve, 0);
    return curve->GetKeyCount();
}

// The array replaces all keys; a null one empties the curve instead of raising.
void AnimationCurve_SetKeys(MonoObject* self, MonoArray* keys)
{
    CURVE_SELF_OR_RETURN(curve);
    SetCurveKeys(*curve, keys);
}

Keyframe AnimationCurve_GetKey_Internal(MonoObject* self, int index)
{
    CURVE_KEY_OR_RETURN(curve, index, "GetKey", Keyframe());
    return curve->GetKey(index);
}

MonoArray* AnimationCurve_GetKeys(MonoObject* self)
{
    CURVE_SELF_OR_RETURN(curve, nullptr);
    const int count = curve->GetKeyCount();
    // The script gets a copy, so changing its elements does not touch the curve until the array is
    // handed back through SetKeys. A curve without keys yields an empty array, not null.
    MonoArray* keys = mono_array_new(mono_domain_get(), EngineValueClass(self, "Keyframe"), (uintptr_t)count);
    if (count > 0)
        memcpy(mono_array_addr_with_size(keys, sizeof(Keyframe), 0), curve->GetKeys().data(), (size_t)count * sizeof(Keyframe));
    return keys;
}

void AnimationCurve_SmoothTangents(MonoObject* self, int index, float weight)
{
    CURVE_KEY_OR_RETURN(curve, index, "SmoothTangents");
    SmoothTangents(*curve, index, weight);
}

int AnimationCurve_get_preWrapMode(MonoObject* self)
{
    CURVE_SELF_OR_RETURN(curve, 0);
    return curve->PreInfinityWrapValue();
}

void AnimationCurve_set_preWrapMode(MonoObject* self, int mode)
{
    CURVE_SELF_OR_RETURN(curve);
    // The mode goes to the curve as the script gave it, with no range check here. The cache is
    // dropped so that nothing worked out under the old mode is used again.
    curve->SetPreInfinity(mode);
    curve->InvalidateCache();
}

int AnimationCurve_get_postWrapMode(MonoObject* self)
{
    CURVE_SELF_OR_RETURN(curve, 0);
    return curve->PostInfinityWrapValue();
}

void AnimationCurve_set_postWrapMode(MonoObject* self, int mode)
{
    CURVE_SELF_OR_RETURN(curve);
    curve->SetPostInfinity(mode);
    curve->InvalidateCache();
}

#undef CURVE_KEY_OR_RETURN
#undef CURVE_SELF_OR_RETURN

void Gradient_Init(MonoObject* self)
{
    // Same order as for curves: registered as owned first, then stored in the field. The gradient
    // keeps the keys its constructor gives it until a setter runs.
    Gradient* gradient = QORTA_NEW(Gradient, kMemDefault)();
    ScriptFields::SetNativeValueOf(self, OwnedRecords(gradient).Adopt(gradient));
}

void Gradient_Cleanup(MonoObject* self) { CleanupValue<Gradient>(self, kMemDefault); }

MonoArray* Gradient_get_colorKeys(MonoObject* self)
{
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient, nullptr);
    const int count = gradient->GetNumColorKeys();
    MonoArray* keys = mono_array_new(mono_domain_get(), EngineValueClass(self, "GradientColorKey"), (uintptr_t)count);
    for (int i = 0; i < count; ++i)
    {
        // Colour key i and alpha key i share one packed slot but have separate times. The slot's
        // alpha byte belongs to alpha key i, so it is not reported here and the colour's alpha is
        // given as 1. A red byte of 51 becomes 0.2, and a stored time of 13107 becomes 0.2 as
        // well.
        const PackedColor32& packed = gradient->GetKey(i);
        GradientColorKey key{ColorRGBAf{packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, 1.0f},
                             gradient->GetColorTime(i) / 65535.0f};
        // Elements are plain floats without references, so a byte copy into the managed array is
        // enough. The native struct must match the managed one in layout.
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
        // Takes just the alpha byte of the shared slot, with the time from the alpha list: byte
        // 255 at time 65535 gives alpha 1 at time 1.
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
    // Only the first count entries are copied from the array; the rest must not be read.
    Key keys[Gradient::kMaxKeys];
    int count = 0;
    // Kept apart from count because an empty array is accepted: it gives count 0 with valid true.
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
    // Must come before the copy, which would otherwise run past the fixed array. The format
    // receives the limit first and the given length second, so both messages need two %d in that
    // order.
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
    // Since the array is checked first, a bad array on a gradient that is also missing logs an
    // error and raises no exception.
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
    // Both arrays are checked before the gradient is changed, so a bad alpha array leaves the
    // colours as they were too. A bad colour array returns at once, and the alpha array is then
    // not examined or logged.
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
    // Clamping to the first and last time holds the end keys' values outside their range: with
    // times 10000 and 50000, an h of 2000 counts as 10000 and gives weight 0.
    uint32_t c = h;
    if (c < times[0])
        c = times[0];
    if (c > times[count - 1])
        c = times[count - 1];
    // Starts at 1 so that upper - 1 is a valid index, and stops at the first key whose time is not
    // below c, or at the last key. With times 0, 32768, 65535 and c 32768 it stays at 1, and the
    // weight is then 256: all of key 1.
    upper = 1;
    while (upper < count - 1 && times[upper] < c)
        ++upper;
    const uint32_t from = times[upper - 1];
    const uint32_t to = times[upper];
    // Both tests guard the unsigned arithmetic below: c below from would wrap round, and equal
    // times would divide by zero.
    if (c <= from || to <= from)
        return 0;
    // The largest product, 65535 * 65536, still fits in 32 bits. From 0 to 65535 with c 32768 the
    // quotient is 32768, which becomes weight 128. It reaches 65536 only when c equals to, and
    // that is the case answered with 256.
    const uint32_t f = ((c - from) * 65536u) / (to - from);
    return f < 65536u ? (int)(f / 256u) : 256;
}

// Weight 0 gives from and weight 256 gives exactly to. From 5 to 10 at 128 the step is 2.5 and
// rounds to 2, giving 7; from 10 to 5 it is -2.5 and rounds to -3, also giving 7.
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
    // Brings the time to the keys' 16-bit scale, with the half added to round to nearest: 0.5
    // becomes 32768, and 1 becomes 65535 without going over.
    const uint32_t h = (uint32_t)(t * 65535.0f + 0.5f);
    Gradient* gradient = NativeOf<Gradient>(self);
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(gradient, ColorRGBAf{0.0f, 0.0f, 0.0f, 0.0f});

    uint16_t colorTimes[Gradient::kMaxKeys];
    uint16_t alphaTimes[Gradient::kMaxKeys];
    // Copies the times of all slots, used or not; the step search reads just the first count of
    // them.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        colorTimes[i] = gradient->GetColorTime(i);
        alphaTimes[i] = gradient->GetAlphaTime(i);
    }
    int upper = 1;
    // Colours and alphas are searched separately because their times are independent: one moment
    // may lie between colour keys 0 and 1 and alpha keys 2 and 3. So upper and alphaUpper must not
    // be mixed, even though both index the same packed slots.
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

// Each name must match the managed declaration. The INTERNAL_CALL_ names here belong to the
// functions that take a Keyframe by pointer.
const InternalCallRow kCurveGradientRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::Init", AnimationCurve_Init),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::Cleanup", AnimationCurve_Cleanup),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::Evaluate", AnimationCurve_Evaluate),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::GetKeys", AnimationCurve_GetKeys),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::SetKeys", AnimationCurve_SetKeys),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::get_length", AnimationCurve_get_length),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::AddKey", AnimationCurve_AddKey),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", AnimationCurve_INTERNAL_CALL_AddKey_Internal),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_INTERNAL_CALL_MoveKey),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::RemoveKey", AnimationCurve_RemoveKey),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::GetKey_Internal", AnimationCurve_GetKey_Internal),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::SmoothTangents", AnimationCurve_SmoothTangents),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::get_preWrapMode", AnimationCurve_get_preWrapMode),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::set_preWrapMode", AnimationCurve_set_preWrapMode),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::get_postWrapMode", AnimationCurve_get_postWrapMode),
    INTERNAL_CALL_ROW("QortaEngine.AnimationCurve::set_postWrapMode", AnimationCurve_set_postWrapMode),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::Init", Gradient_Init),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::Cleanup", Gradient_Cleanup),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::get_colorKeys", Gradient_get_colorKeys),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::set_colorKeys", Gradient_set_colorKeys),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::get_alphaKeys", Gradient_get_alphaKeys),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::set_alphaKeys", Gradient_set_alphaKeys),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::SetKeys", Gradient_SetKeys),
    INTERNAL_CALL_ROW("QortaEngine.Gradient::Evaluate", Gradient_Evaluate),
};
} // namespace

InternalCallGroup CurveGradientBindingRows() { return MakeInternalCallGroup(kCurveGradientRows); }

// The caller does not own the result; the pointer is good only until the managed curve's Cleanup
// frees it.
const AnimationCurve* LiveCurveRecord(MonoObject* curve) { return NativeOf<AnimationCurve>(curve); }

void InstallScriptFieldRecordCheck()
{
    ScriptFieldRecordSlots& slots = Registered<ScriptFieldRecordSlots>();
    // The first check installed wins, so calling this again changes nothing.
    if (slots.liveRecord != nullptr)
        return;
    // The lambda captures nothing and names void* as its return type because the cases yield
    // pointers of different types. Curves and gradients are looked up from the object, offsets and
    // styles from the address in its field.
    slots.liveRecord = [](ScriptFields::FieldKind kind, MonoObject* object) -> void* {
        void* address = ScriptFields::NativeValueOf(object);
        switch (kind)
        {
        case ScriptFields::kKindCurve: return NativeOf<AnimationCurve>(object);
        case ScriptFields::kKindGradient: return NativeOf<Gradient>(object);
        case ScriptFields::kKindRectOffset: return const_cast<RectOffset*>(LiveRectOffsetRecord(address));
        case ScriptFields::kKindGUIStyle: return LiveStyleRecord(address);
        // Any other kind counts as having no live record.
        default: return nullptr;
        }
    };
}
