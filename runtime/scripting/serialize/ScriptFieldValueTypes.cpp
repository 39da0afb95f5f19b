// Engine value types inside script fields: the managed object's native value
// moves through a native temporary and the native type's own stored form.
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"

#include <mono/metadata/class.h>

#include <cstring>

namespace ScriptFields
{
void* NativeValueOf(MonoObject* object)
{
    void* native = nullptr;
    memcpy(&native, reinterpret_cast<uint8_t*>(object) + kObjectHeaderSize, sizeof(native));
    return native;
}

void SetNativeValueOf(MonoObject* object, void* native)
{
    memcpy(reinterpret_cast<uint8_t*>(object) + kObjectHeaderSize, &native, sizeof(native));
}

bool EngineValueTypesAvailable()
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr && manager->GetBuiltins().Class(kBuiltinAnimationCurve) != nullptr &&
           manager->GetBuiltins().Class(kBuiltinGradient) != nullptr;
}

namespace
{
// The object held at the slot, made (and constructed, which makes its native
// value) when the slot holds null.
MonoObject* HeldOrNewObject(uint8_t* slot, MonoClass* klass)
{
    MonoObject* object = LoadObjectAt(slot);
    if (object == nullptr)
    {
        object = NewConstructedObject(klass);
        StoreObjectAt(slot, object);
    }
    return object;
}

void DescribeFloatKey(LayoutTransfer& transfer)
{
    for (const char* name : {"time", "value", "inSlope", "outSlope"})
    {
        transfer.BeginField(name, "float", nullptr, 0);
        transfer.SetActiveByteSize(4);
        transfer.EndField();
    }
}
} // namespace

void ReadEngineValueField(BinaryReadTransfer& transfer, FieldKind kind, uint8_t* slot, MonoClass* klass)
{
    if (kind == kKindCurve)
    {
        AnimationCurve temporary(kMemTempAlloc);
        temporary.ReadBinary(transfer);
        MonoObject* object = HeldOrNewObject(slot, klass);
        if (auto* native = static_cast<AnimationCurve*>(NativeValueOf(object)))
        {
            native->GetKeys().assign(temporary.GetKeys().begin(), temporary.GetKeys().end());
            native->SetInfinityCodes(temporary.GetPreInfinityCode(), temporary.GetPostInfinityCode());
        }
        return;
    }
    Gradient temporary;
    temporary.Transfer(transfer);
    MonoObject* object = HeldOrNewObject(slot, klass);
    if (auto* native = static_cast<Gradient*>(NativeValueOf(object)))
        *native = temporary;
}

void WriteEngineValueField(BinaryWriteTransfer& transfer, FieldKind kind, MonoObject* object, MonoClass*)
{
    // A null field (or an object without its native value) is written as the
    // defaults that a new object would hold.
    void* native = object != nullptr ? NativeValueOf(object) : nullptr;
    if (kind == kKindCurve)
    {
        if (native != nullptr)
            static_cast<AnimationCurve*>(native)->WriteBinary(transfer);
        else
            AnimationCurve(kMemTempAlloc).WriteBinary(transfer);
        return;
    }
    Gradient temporary;
    if (native != nullptr)
        temporary = *static_cast<Gradient*>(native);
    temporary.Transfer(transfer);
}

void DescribeEngineValue(LayoutTransfer& transfer, FieldKind kind, const char* name, const void* address, uint32_t flags)
{
    if (kind == kKindCurve)
    {
        AnimationCurve(kMemTempAlloc).DescribeLayout(transfer, name, address, flags, DescribeFloatKey);
        return;
    }
    Gradient temporary;
    transfer.BeginField(name, Gradient::GetTypeString(), address, flags);
    temporary.Transfer(transfer);
    transfer.EndField();
}

EngineString MakeScriptPPtrTypeNameOf(MonoClass* klass)
{
    // Built in a growing string: a fixed buffer would cut long class names
    // into a different stored type name.
    EngineString name = "PPtr<$";
    name += klass != nullptr ? mono_class_get_name(klass) : "";
    name += ">";
    return name;
}
} // namespace ScriptFields
