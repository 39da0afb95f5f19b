// Engine value types held by script fields (AnimationCurve, Gradient,
// RectOffset, GUIStyle): the managed object wraps a native value, which moves
// through the native type's own stored form.
#pragma once

#include "runtime/scripting/serialize/ScriptFieldCommands.h"

#include <cstddef>
#include <cstdint>

class BinaryReadTransfer;
class BinaryWriteTransfer;
class LayoutTransfer;
class ReferenceRemapTransfer;

// The GUI style record as script fields need it, filled by the style's owner
// (a layer above): while empty, GUIStyle fields are not stored.
struct ScriptFieldStyleSlots
{
    void* (*create)(); // a style with the defaults of a new one
    void (*destroy)(void* style);
    void (*copy)(void* to, const void* from);
    void (*read)(BinaryReadTransfer& transfer, void* style);
    void (*write)(BinaryWriteTransfer& transfer, void* style);
    void (*describe)(LayoutTransfer& transfer, const char* name, const void* address, uint32_t flags);
    // The eight state backgrounds, then the font.
    void (*getReferences)(const void* style, int32_t ids[9]);
    void (*setReferences)(void* style, const int32_t ids[9]);
};

// Filled by the owner of the value records (a layer above): the record a
// managed value of the kind holds, when it is one the engine made and has not
// freed, else null (a pointer field a script wrote). While empty, the field's
// address is taken as it stands.
struct ScriptFieldRecordSlots
{
    void* (*liveRecord)(ScriptFields::FieldKind kind, MonoObject* object);
};

// The fewest bytes a stored style takes (an empty name).
constexpr size_t kLeastStoredStyleSize = 312;

namespace ScriptFields
{
// The native value behind a managed AnimationCurve or Gradient: the pointer
// field right after the object header (null when it has none).
void* NativeValueOf(MonoObject* object);
void SetNativeValueOf(MonoObject* object, void* native);
// False while the engine assembly lacks the managed classes.
bool EngineValueTypesAvailable();
// RectOffset: the managed class is there. GUIStyle: the class is there and
// the style slots are filled.
bool EngineValueKindAvailable(FieldKind kind);
// Reads into the object held at slot (created and constructed when null).
void ReadEngineValueField(BinaryReadTransfer& transfer, FieldKind kind, uint8_t* slot, MonoClass* klass);
// Writes the object's value; a null object writes the defaults of a new one.
void WriteEngineValueField(BinaryWriteTransfer& transfer, FieldKind kind, MonoObject* object, MonoClass* klass);
void DescribeEngineValue(LayoutTransfer& transfer, FieldKind kind, const char* name, const void* address, uint32_t flags);
// Passes the references of the style held at slot (made when null) through
// the remap, in the stored order, keeping the answers when the transfer
// stores back; the style object.
MonoObject* RemapStyleReferences(ReferenceRemapTransfer& transfer, uint8_t* slot, MonoClass* klass);
// Lets a managed style (or an offset that may lie inside one) rebuild or
// drop what is kept of its native record.
void InvokeAfterDeserialize(MonoObject* value);
EngineString MakeScriptPPtrTypeNameOf(MonoClass* klass);
} // namespace ScriptFields
