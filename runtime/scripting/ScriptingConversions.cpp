// Conversions the binding files share.
#include "runtime/scripting/ScriptingConversions.h"

#include "runtime/scripting/ScriptingGlue.h"

MonoClass* ScriptingClassFromSystemType(MonoObject* systemType) { return ScriptTypeObjectGetClass(systemType); }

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
