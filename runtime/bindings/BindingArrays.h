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

// The core library's List<T>: its items array, size and version, found by
// field name (their offsets differ between runtimes and word sizes).
struct ListFields
{
    MonoClassField* items;
    MonoClassField* size;
    MonoClassField* version;
};

// Entries are copied byte for byte into or out of the items array, so the list
// must be the core library's List of exactly the entry type: a list of another
// type, or another class with fields of those names, is refused.
bool FindListFields(MonoObject* list, MonoClass* entryClass, ListFields& fields);
