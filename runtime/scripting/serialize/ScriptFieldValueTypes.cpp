// Engine value types inside script fields.
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include "runtime/serialize/BinaryReadTransfer.h"
#include "runtime/serialize/BinaryWriteTransfer.h"
#include "runtime/serialize/LayoutTransfer.h"

#include <mono/metadata/class.h>

namespace ScriptFields
{
bool EngineValueTypesAvailable() { return false; }
void ReadEngineValueField(BinaryReadTransfer&, FieldKind, uint8_t*, MonoClass*) {}
void WriteEngineValueField(BinaryWriteTransfer&, FieldKind, MonoObject*, MonoClass*) {}
void DescribeEngineValue(LayoutTransfer&, FieldKind, const char*, const void*, uint32_t) {}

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
