// Name lookups of managed classes and methods, with the messages that the
// required entries of the builtin record report.
#include "runtime/scripting/ManagedLookup.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdio>

// Finds managed classes and methods by name, walks class hierarchies for methods, and creates
// objects from class IDs. The Lookup functions return a null method quietly, while the Require
// functions build on the same searches and log an error before returning null. Method searches go
// from the given class towards its base classes unless the filter limits them to the class itself.
MonoClass* GetEngineManagedClass(const char* className, bool optional)
{
    return GetEngineScriptClass(className, optional);
}

MonoClass* GetEngineManagedClassInNamespace(const char* className, const char* nameSpace, bool optional)
{
    return GetEngineScriptClassInNamespace(className, nameSpace, optional);
}

ScriptingMethod FindEngineStaticMethod(const char* className, const char* methodName)
{
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return kNullScriptingMethod;
    static const char* const kNamespaces[] = {"QortaEngine", "QortaEditor", "QortaEditorInternal"};
    for (const char* nameSpace : kNamespaces)
    {
        MonoClass* klass = manager->FindClassInLoadedImages(nameSpace, className);
        // The first namespace that has the class decides: if the method is missing there, later
        // namespaces are not tried.
        if (klass != nullptr)
            return ScriptClassFindMethodByName(klass, methodName, -1);
    }
    return kNullScriptingMethod;
}

// A null class skips the loop and gives the null method, so LookupManagedMethod can pass on a
// failed class lookup unchecked.
ScriptingMethod LookupManagedMethodInClass(MonoClass* klass, const char* methodName, int filter)
{
    for (MonoClass* walk = klass; walk != nullptr; walk = mono_class_get_parent(walk))
    {
        ScriptingMethod method = ScriptClassFindMethodByNameFiltered(walk, methodName, -1, filter & 7);
        // The most derived match wins. With the declared-only bit set, the first class's answer is
        // returned even when it is null.
        if (!method.IsNull() || (filter & kMethodFilterDeclaredOnly) != 0)
            return method;
    }
    return kNullScriptingMethod;
}

ScriptingMethod LookupManagedMethod(const char* assembly, const char* nameSpace, const char* className,
                                    const char* methodName, int filter)
{
    return LookupManagedMethodInClass(FindScriptClassByName(assembly, nameSpace, className), methodName, filter);
}

MonoClass* RequireScriptingClass(const char* assembly, const char* nameSpace, const char* className)
{
    MonoClass* klass = FindScriptClassByName(assembly, nameSpace, className);
    if (klass == nullptr)
        LogStringFormat(kLogModeError, 0, "Unable to find type [%s]%s.%s", assembly, nameSpace, className);
    return klass;
}

ScriptingMethod RequireScriptingMethod(const char* assembly, const char* nameSpace, const char* className,
                                       const char* methodName)
{
    // A missing class and a missing method end in the same message, since both come back as a null
    // method.
    ScriptingMethod method = LookupManagedMethod(assembly, nameSpace, className, methodName, 0);
    if (method.IsNull())
        LogStringFormat(kLogModeError, 0, "Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
    return method;
}

// Appends to the output without clearing it, derived class first; an override and the base method
// it replaces can both appear.
void CollectScriptingMethods(MonoClass* klass, std::vector<ScriptingMethod>& output, int filter)
{
    for (MonoClass* walk = klass; walk != nullptr; walk = mono_class_get_parent(walk))
    {
        // The iterator must start from null for each class, as the runtime keeps its position
        // within one class in it.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(walk, &iterator))
        {
            ScriptingMethod handle = MakeScriptMethodHandle(method);
            if (!handle.IsNull() && ScriptingMethodPassesFilter(filter, handle.isInstance, ScriptMethodGetParamCount(method)))
                output.push_back(handle);
        }
        if ((filter & kMethodFilterDeclaredOnly) != 0)
            return;
    }
}

MonoObject* ScriptingObjectNewForClassID(int classID)
{
    int count = 0;
    MonoVTable* const* vtables = PublishedScriptingClassVTables(&count);
    // The range test has to precede the indexing; an ID without a vtable gives null.
    if (vtables == nullptr || classID < 0 || classID >= count || vtables[classID] == nullptr)
        return nullptr;
    // Allocates the object without running a constructor; that is left to the caller.
    return mono_object_new_specific(vtables[classID]);
}
