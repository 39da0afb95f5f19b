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
EngineString ScriptingStringToStdStringCall(MonoString* string);
MonoClass* ScriptingClassOfObject(MonoObject* object);
// The object's first field, read past the runtime's object header (16 bytes
// on this host): for engine wrappers whose first field is the native pointer,
// that pointer.
void* ScriptingObjectGetCachedPtr(MonoObject* object);
int ScriptMethodGetParamCountCall(MonoMethod* method);
MonoType* ScriptMethodGetParamTypeCall(MonoMethod* method, int index);
