// Conversions the binding files share.
#include "runtime/scripting/ScriptingConversions.h"

#include "runtime/scripting/ScriptingGlue.h"

// Only the runtime's own type objects name a class directly. Any other
// System.Type (a script's subclass, a TypeDelegator) makes the runtime call
// back into managed code for its underlying type and end the process when
// that fails, so it names none here.
MonoClass* ScriptingClassFromSystemType(MonoObject* systemType)
{
    if (systemType == nullptr)
        return nullptr;
    static MonoClass* const runtimeType = mono_class_from_name(mono_get_corlib(), "System", "RuntimeType");
    if (runtimeType == nullptr || mono_object_get_class(systemType) != runtimeType)
        return nullptr;
    return ScriptTypeObjectGetClass(systemType);
}

bool ScriptingObjectIsNull(MonoObject* const* reference) { return reference == nullptr || *reference == nullptr; }

MonoObject* ScriptingObjectRefGet(MonoObject* const* variable) { return variable != nullptr ? *variable : nullptr; }

void ScriptingObjectRefSet(MonoObject** variable, MonoObject* reference)
{
    if (variable != nullptr)
        *variable = reference;
}

EngineString ScriptingStringToStdString(MonoString* string)
{
    return string != nullptr ? ScriptStringToUTF8String(string) : EngineString();
}
