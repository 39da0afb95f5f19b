// Small conversions the bindings share: the class behind a System.Type, managed
// references held in ref and out variables, and managed strings as engine strings.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/ScriptingTypes.h"

// Null for null and for a type object that is not the runtime's own.
MonoClass* ScriptingClassFromSystemType(MonoObject* systemType);
bool ScriptingObjectIsNull(MonoObject* const* reference);
// A plain load and store: the collector does not move objects on this host.
MonoObject* ScriptingObjectRefGet(MonoObject* const* variable);
void ScriptingObjectRefSet(MonoObject** variable, MonoObject* reference);
// Null gives the empty string.
EngineString ScriptingStringToStdString(MonoString* string);
