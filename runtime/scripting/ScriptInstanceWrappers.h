// How script behaviours bind their managed instance and reach the wrappers of
// other engine objects (message payloads, lookup results).
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class Object;

// Writes the instance ID and native pointer into the managed object and makes
// it the object's wrapper, under the object-map lock (the loading thread
// looks wrappers up meanwhile).
void AttachScriptInstance(MonoObject* instance, Object& object);
// The object's wrapper, made of the managed class of its class ID (or of the
// nearest base class that has one) when it has none; null for null, and for
// a script behaviour without instance.
MonoObject* ScriptWrapperForObject(Object* object);
