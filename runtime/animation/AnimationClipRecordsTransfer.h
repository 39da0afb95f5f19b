// How a clip's records are stored: key curves ("AnimationCurve" of float,
// Vector3 or quaternion keys), the four curve records, object-reference keys,
// events and the bindings of the compiled constant. Include it only where a
// clip's transfer body runs.
#pragma once

#include "runtime/animation/AnimationCurveRecords.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/animation/AnimationBinding.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/transfer/MathTransfer.h"

// Engine arrays store as "vector" like the standard ones.
template<class T>
struct SerializeTraits<DynamicArray<T>> : ArraySerializeTraits<DynamicArray<T>, VectorTypeString> {};

// A key curve: the key count, the keys as held in memory, the two wrap modes.
// The read takes the keys as stored (unsorted, wrap codes unchecked).
template<class TransferFunction, class T>
void TransferKeyCurve(TransferFunction& transfer, AnimationCurveTpl<T>& curve, const char* name, uint32_t metaFlags = 0)
{
    // The pass is chosen at compile time, so exactly one branch, or none, is built for each
    // transfer type. The name and flags reach the curve only when the layout is described; they
    // play no part in reading or writing the keys.
    if constexpr (TransferFunction::kIsReading)
        curve.ReadBinary(transfer);
    else if constexpr (TransferFunction::kIsWriting)
        curve.WriteBinary(transfer);
    else if constexpr (TransferFunction::kIsDescribingLayout)
        curve.DescribeLayout(transfer, name, &curve, metaFlags, [](LayoutTransfer& layout) {
            // This key is only a sample that gives the layout its field names and types; its
            // values don't matter. Since keys are stored as held in memory, these four fields must
            // keep the order and sizes of the stored key. A float key takes 4 + 3 * 4 = 16 bytes,
            // a quaternion key 4 + 3 * 16 = 52.
            KeyframeTpl<T> key;
            layout.Transfer(key.time, "time");
            layout.Transfer(key.value, "value");
            layout.Transfer(key.inSlope, "inSlope");
            layout.Transfer(key.outSlope, "outSlope");
        });
    // Key curves hold no object reference for the remap pass.
}

template<>
struct SerializeTraits<PPtrKeyframe>
{
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    // 4 bytes of time and 8 for the object reference.
    static constexpr size_t kMinStoredSize = 12;
    template<class TransferFunction>
    static void Transfer(PPtrKeyframe& key, TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
    }
};

template<>
struct SerializeTraits<QuaternionCurve>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    // The size with no keys and an empty path: key count 4, two wrap modes 8, path length 4. A new
    // stored field must be added to this sum too.
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    static void Transfer(QuaternionCurve& record, TransferFunction& transfer)
    {
        TransferKeyCurve(transfer, record.curve, "curve");
        transfer.Transfer(record.path, "path");
        // The hash is not stored. A record that is read over would otherwise keep the hash of its
        // former path.
        if constexpr (TransferFunction::kIsReading)
            record.hash = 0;
    }
};

template<>
struct SerializeTraits<Vector3Curve>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    // The same sum as for a rotation curve, because an empty curve takes 12 bytes whatever its key
    // type. Each Vector3 key adds 4 + 3 * 12 = 40, so one key and an empty path make 56.
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    static void Transfer(Vector3Curve& record, TransferFunction& transfer)
    {
        TransferKeyCurve(transfer, record.curve, "curve");
        transfer.Transfer(record.path, "path");
        if constexpr (TransferFunction::kIsReading)
            record.hash = 0;
    }
};

template<>
struct SerializeTraits<FloatCurve>
{
    static const char* GetTypeString() { return "FloatCurve"; }
    static constexpr bool kIsBasicType = false;
    // True because of the script alone; the float keys hold no reference.
    static constexpr bool kMayHoldReferences = true;
    // Empty curve 12, two string lengths 8, classID 4, script reference 8.
    static constexpr size_t kMinStoredSize = 32;
    template<class TransferFunction>
    static void Transfer(FloatCurve& record, TransferFunction& transfer)
    {
        TransferKeyCurve(transfer, record.curve, "curve");
        transfer.Transfer(record.attribute, "attribute");
        transfer.Transfer(record.path, "path");
        transfer.Transfer(record.classID, "classID");
        transfer.Transfer(record.script, "script");
        // The binder's cached key hash belongs to the old strings.
        if constexpr (TransferFunction::kIsReading)
            record.hash = 0;
    }
};

template<>
struct SerializeTraits<PPtrCurve>
{
    static const char* GetTypeString() { return "PPtrCurve"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    // Key count 4, two string lengths 8, classID 4, script reference 8. There are no wrap modes
    // here, hence 8 less than a float curve.
    static constexpr size_t kMinStoredSize = 24;
    template<class TransferFunction>
    static void Transfer(PPtrCurve& record, TransferFunction& transfer)
    {
        // These keys take the ordinary transfer, not TransferKeyCurve, which does nothing in the
        // remap pass and would leave the objects named by the keys unmapped.
        transfer.Transfer(record.curve, "curve");
        transfer.Transfer(record.attribute, "attribute");
        transfer.Transfer(record.path, "path");
        transfer.Transfer(record.classID, "classID");
        transfer.Transfer(record.script, "script");
    }
};

template<>
struct SerializeTraits<AnimationEvent>
{
    static const char* GetTypeString() { return "AnimationEvent"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    // Seven fields: the object reference takes 8 bytes, the two strings 4 each for their lengths,
    // and the other four fields 4 each.
    static constexpr size_t kMinStoredSize = 32;
    template<class TransferFunction>
    static void Transfer(AnimationEvent& event, TransferFunction& transfer)
    {
        transfer.Transfer(event.time, "time");
        transfer.Transfer(event.functionName, "functionName");
        transfer.Transfer(event.data, "data");
        transfer.Transfer(event.objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(event.floatParameter, "floatParameter");
        transfer.Transfer(event.intParameter, "intParameter");
        transfer.Transfer(event.messageOptions, "messageOptions");
    }
};

// Values are kept as stored; the binding registry gives them their meaning.
template<>
struct SerializeTraits<GenericBinding>
{
    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    // Path 4, attribute 4, script reference 8, and 4 for the last three fields together.
    static constexpr size_t kMinStoredSize = 20;
    template<class TransferFunction>
    static void Transfer(GenericBinding& binding, TransferFunction& transfer)
    {
        transfer.Transfer(binding.path, "path");
        transfer.Transfer(binding.attribute, "attribute");
        // The binding holds the script as a bare instance ID. Wrapping it in a PPtr makes every
        // pass treat it as an object reference and not as a plain number, which would mean nothing
        // once loaded elsewhere.
        PPtr<Object> script(binding.script);
        transfer.Transfer(script, "script");
        // The transfer worked on the local PPtr, so an ID that was read or remapped has to be
        // copied back or it would be lost.
        binding.script = script.GetInstanceID();
        transfer.Transfer(binding.classID, "classID");
        transfer.Transfer(binding.customType, "customType");
        // The stored name differs from the member's; renaming the member must leave this string as
        // it is, or the described layout changes.
        transfer.Transfer(binding.isObjectReference, "isPPtrCurve");
    }
};
