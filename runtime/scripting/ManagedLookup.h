// Finding managed classes and methods by name: in the engine assembly, in a
// named assembly, in every loaded image, with the method search filter.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

#include <vector>

// Filter bit 3: search the given class only, not its base classes.
enum { kMethodFilterInstanceOnly = 1, kMethodFilterStaticOnly = 2, kMethodFilterNoParameters = 4, kMethodFilterDeclaredOnly = 8 };

MonoClass* GetEngineManagedClass(const char* className, bool optional = false);
MonoClass* GetEngineManagedClassInNamespace(const char* className, const char* nameSpace, bool optional = false);
ScriptingMethod FindEngineStaticMethod(const char* className, const char* methodName);
ScriptingMethod LookupManagedMethod(const char* assembly, const char* nameSpace, const char* className,
                                    const char* methodName, int filter);
ScriptingMethod LookupManagedMethodInClass(MonoClass* klass, const char* methodName, int filter);
MonoClass* RequireScriptingClass(const char* assembly, const char* nameSpace, const char* className);
ScriptingMethod RequireScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                       const char* methodName);
void CollectScriptingMethods(MonoClass* klass, std::vector<ScriptingMethod>& output, int filter);
// A new object of the class-ID table's class for the ID (fields zero, no
// constructor); null when the entry is null or no assemblies are loaded.
MonoObject* ScriptingObjectNewForClassID(int classID);
