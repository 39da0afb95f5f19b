// Scriptable objects made by scripts: a MonoBehaviour with no game object
// whose script class derives from ScriptableObject, created by class name,
// by type, or by a script's "new" (which works but warns).
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// The new object's managed instance, awake and enabled; null (with a logged
// error) when no script of that name derives from ScriptableObject.
MonoObject* CreateScriptableObjectByName(const char* className);
// Null for a type the runtime has no class for.
MonoObject* CreateScriptableObjectFromType(MonoObject* systemType);
// The managed constructor's call: an instance the engine is building already
// has its object; one made with "new" gets one now, with a warning.
void CreateScriptableObjectForManagedInstance(MonoObject* instance);
