// Managed arrays that several binding files build.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <vector>

class Object;

// The entry of the loaded managed runtime's builtin record; null while it is not loaded.
MonoClass* BindingBuiltinClass(BuiltinClass entry);
// A string[] of the texts, in order, each made from its bytes and length.
MonoArray* StringVectorToScriptArray(const std::vector<EngineString>& texts);
// An Object[] of the objects' managed wrappers, in order.
MonoArray* ObjectVectorToScriptArray(const std::vector<Object*>& objects);
