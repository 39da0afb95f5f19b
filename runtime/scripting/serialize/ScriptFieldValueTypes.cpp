// Engine value types inside script fields: the managed object's native value
// moves through a native temporary and the native type's own stored form.
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace ScriptFields
{
// Carries curves, gradients, offsets and styles between script objects and the transfers, by way
// of the native record whose pointer follows the object header. A read takes the whole value from
// the stream into a temporary, then finds or makes the managed object and copies the value into
// its record. A write goes the other way and falls back to defaults, while the layout description
// needs no object at all. Style work goes through registered slots, which must be filled before a
// style field gets here.
void* NativeValueOf(MonoObject* object)
{
    void* native = nullptr;
    memcpy(&native, reinterpret_cast<uint8_t*>(object) + kObjectHeaderSize, sizeof(native));
    return native;
}

void SetNativeValueOf(MonoObject* object, void* native)
{
    // Only the address is stored. A record the object held before is not freed here, and the
    // pointer is native, so it is no reference for the garbage collector to trace.
    memcpy(reinterpret_cast<uint8_t*>(object) + kObjectHeaderSize, &native, sizeof(native));
}

bool EngineValueTypesAvailable()
{
    MonoManager* manager = MonoManagerPointer();
    // Curve and gradient are answered together: if either class is missing, both count as
    // unavailable.
    return manager != nullptr && manager->GetBuiltins().Class(kBuiltinAnimationCurve) != nullptr &&
           manager->GetBuiltins().Class(kBuiltinGradient) != nullptr;
}

bool EngineValueKindAvailable(FieldKind kind)
{
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return false;
    if (kind == kKindRectOffset)
        return manager->GetBuiltins().Class(kBuiltinRectOffset) != nullptr;
    // Kinds other than offset and style give false here, curve and gradient included; those are
    // answered by EngineValueTypesAvailable. A filled create slot stands for the whole style
    // table.
    return kind == kKindGUIStyle && manager->GetBuiltins().Class(kBuiltinGUIStyle) != nullptr &&
           Registered<ScriptFieldStyleSlots>().create != nullptr;
}

namespace
{
// The managed RectOffset's native record: four 32-bit integers.
struct StoredRectOffset
{
    // The struct is laid over the native record by a pointer cast, so the member order is fixed:
    // left at byte 0, right at 4, top at 8, bottom at 12.
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

// A style record that frees itself, made with the defaults of a new style.
class TemporaryStyle
{
public:
    // The create slot is called without a null test, so a temporary may be made only once the
    // style slots are filled.
    TemporaryStyle() : m_Style(Registered<ScriptFieldStyleSlots>().create()) {}
    ~TemporaryStyle() { Registered<ScriptFieldStyleSlots>().destroy(m_Style); }
    // A copy would hold the same record, and both destructors would destroy it.
    TemporaryStyle(const TemporaryStyle&) = delete;
    TemporaryStyle& operator=(const TemporaryStyle&) = delete;
    void* Get() const { return m_Style; }

private:
    void* m_Style;
};

// The value's record as the field reads and writes it: null for a forged
// pointer field, which then reads as a missing record.
void* FieldRecordOf(FieldKind kind, MonoObject* object)
{
    // A null field and an object without a record both come out as null, so callers handle them on
    // one path.
    if (object == nullptr)
        return nullptr;
    if (void* (*live)(FieldKind, MonoObject*) = Registered<ScriptFieldRecordSlots>().liveRecord)
        return live(kind, object);
    return NativeValueOf(object);
}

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

// One curve key as four floats of 4 bytes, 16 bytes in all. It is handed to
// AnimationCurve::DescribeLayout as a callback.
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
    if (kind == kKindRectOffset)
    {
        // The four integers are consumed before the slot is looked at. Even when the object turns
        // out to have no record, the stream then stands at the next field.
        StoredRectOffset temporary;
        transfer.Transfer(temporary.left, "m_Left");
        transfer.Transfer(temporary.right, "m_Right");
        transfer.Transfer(temporary.top, "m_Top");
        transfer.Transfer(temporary.bottom, "m_Bottom");
        // A field may hold a style's own offset (a script set it to one),
        // and what the layout keeps of styles must hear of the write.
        const bool held = LoadObjectAt(slot) != nullptr;
        // This call fills an empty slot, so the test for a held object has to come before it;
        // afterwards it would find the new object.
        MonoObject* object = HeldOrNewObject(slot, klass);
        if (auto* native = static_cast<StoredRectOffset*>(FieldRecordOf(kind, object)))
            *native = temporary;
        // An object made just now cannot belong to a style yet, so only one that was already there
        // is told.
        if (held)
            InvokeAfterDeserialize(object);
        return;
    }
    if (kind == kKindGUIStyle)
    {
        const ScriptFieldStyleSlots& slots = Registered<ScriptFieldStyleSlots>();
        TemporaryStyle temporary;
        slots.read(transfer, temporary.Get());
        MonoObject* object = HeldOrNewObject(slot, klass);
        if (void* native = FieldRecordOf(kind, object))
            slots.copy(native, temporary.Get());
        // Runs after the copy, so that the callback sees the new values, and for new objects too,
        // unlike the offset case above.
        InvokeAfterDeserialize(object);
        return;
    }
    if (kind == kKindCurve)
    {
        AnimationCurve temporary(kMemTempAlloc);
        temporary.ReadBinary(transfer);
        MonoObject* object = HeldOrNewObject(slot, klass);
        if (auto* native = static_cast<AnimationCurve*>(FieldRecordOf(kind, object)))
        {
            // The keys are copied into the native curve's own array, because the temporary and its
            // storage end with this block. The infinity codes are not part of the keys and are set
            // separately.
            native->GetKeys().assign(temporary.GetKeys().begin(), temporary.GetKeys().end());
            native->SetInfinityCodes(temporary.GetPreInfinityCode(), temporary.GetPostInfinityCode());
        }
        return;
    }
    // Any kind not matched above is treated as a gradient, here and in the write and layout
    // functions. A new kind needs its own branch before this point in all three.
    Gradient temporary;
    temporary.Transfer(transfer);
    MonoObject* object = HeldOrNewObject(slot, klass);
    if (auto* native = static_cast<Gradient*>(FieldRecordOf(kind, object)))
        *native = temporary;
}

void WriteEngineValueField(BinaryWriteTransfer& transfer, FieldKind kind, MonoObject* object, MonoClass*)
{
    // A null field (or an object without its native value) is written as the
    // defaults that a new object would hold.
    void* native = FieldRecordOf(kind, object);
    if (kind == kKindRectOffset)
    {
        // Starts as zeros, so a null offset field is stored as 0, 0, 0, 0.
        StoredRectOffset temporary;
        if (native != nullptr)
            temporary = *static_cast<StoredRectOffset*>(native);
        transfer.Transfer(temporary.left, "m_Left");
        transfer.Transfer(temporary.right, "m_Right");
        transfer.Transfer(temporary.top, "m_Top");
        transfer.Transfer(temporary.bottom, "m_Bottom");
        return;
    }
    if (kind == kKindGUIStyle)
    {
        const ScriptFieldStyleSlots& slots = Registered<ScriptFieldStyleSlots>();
        TemporaryStyle temporary;
        // The write slot takes a non-const style, so it is given a copy and the live record stays
        // untouched.
        if (native != nullptr)
            slots.copy(temporary.Get(), native);
        slots.write(transfer, temporary.Get());
        return;
    }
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
    if (kind == kKindRectOffset)
    {
        // The parts must keep the names and order used by the read and write functions. They have
        // no address of their own; only the enclosing field carries one.
        transfer.BeginField(name, "RectOffset", address, flags);
        for (const char* part : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
        {
            transfer.BeginField(part, "int", nullptr, 0);
            transfer.SetActiveByteSize(4);
            transfer.EndField();
        }
        transfer.EndField();
        return;
    }
    if (kind == kKindGUIStyle)
    {
        Registered<ScriptFieldStyleSlots>().describe(transfer, name, address, flags);
        return;
    }
    if (kind == kKindCurve)
    {
        // An empty curve is enough, since the layout describes the type and not a particular
        // value.
        AnimationCurve(kMemTempAlloc).DescribeLayout(transfer, name, address, flags, DescribeFloatKey);
        return;
    }
    Gradient temporary;
    transfer.BeginField(name, Gradient::GetTypeString(), address, flags);
    temporary.Transfer(transfer);
    transfer.EndField();
}

// An empty slot gets a new style even when the transfer only collects references. A style without
// a record passes no ids to the transfer, but its object is still returned.
MonoObject* RemapStyleReferences(ReferenceRemapTransfer& transfer, uint8_t* slot, MonoClass* klass)
{
    const ScriptFieldStyleSlots& slots = Registered<ScriptFieldStyleSlots>();
    MonoObject* object = HeldOrNewObject(slot, klass);
    void* native = FieldRecordOf(kKindGUIStyle, object);
    if (native == nullptr)
        return object;
    int32_t ids[9];
    slots.getReferences(native, ids);
    for (int32_t& id : ids)
        transfer.TransferReferenceID(id);
    // The loop may have changed the ids in the local array. Unless the transfer stores back, those
    // answers are dropped and the style keeps its old references.
    if (transfer.StoresBack())
        slots.setReferences(native, ids);
    return object;
}

void InvokeAfterDeserialize(MonoObject* value)
{
    if (value == nullptr)
        return;
    // The method is looked up by name with no parameters, so a class that lacks it is passed over
    // silently.
    MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(value), "InternalOnAfterDeserialize", 0);
    if (method == nullptr)
        return;
    // With a place to put it, Mono hands a thrown exception back here instead of raising it, so a
    // throwing callback does not stop the transfer.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, value, nullptr, &exception);
}

EngineString MakeScriptPPtrTypeNameOf(MonoClass* klass)
{
    // Built in a growing string: a fixed buffer would cut long class names
    // into a different stored type name.
    EngineString name = "PPtr<$";
    // A class Enemy gives "PPtr<$Enemy>" and a null class gives "PPtr<$>". The namespace is not
    // part of the name, so classes that differ only in namespace share one type name.
    name += klass != nullptr ? mono_class_get_name(klass) : "";
    name += ">";
    return name;
}
} // namespace ScriptFields
