// Engine value types held by script fields (AnimationCurve, Gradient): the
// managed object wraps a native value, which moves through the native type's
// own stored form.
#pragma once

#include "runtime/scripting/serialize/ScriptFieldCommands.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class LayoutTransfer;

namespace ScriptFields
{
// The native value behind a managed AnimationCurve or Gradient: the pointer
// field right after the object header (null when it has none).
void* NativeValueOf(MonoObject* object);
void SetNativeValueOf(MonoObject* object, void* native);
// False while the engine assembly lacks the managed classes.
bool EngineValueTypesAvailable();
// Reads into the object held at slot (created and constructed when null).
void ReadEngineValueField(BinaryReadTransfer& transfer, FieldKind kind, uint8_t* slot, MonoClass* klass);
// Writes the object's value; a null object writes the defaults of a new one.
void WriteEngineValueField(BinaryWriteTransfer& transfer, FieldKind kind, MonoObject* object, MonoClass* klass);
void DescribeEngineValue(LayoutTransfer& transfer, FieldKind kind, const char* name, const void* address, uint32_t flags);
EngineString MakeScriptPPtrTypeNameOf(MonoClass* klass);
} // namespace ScriptFields
