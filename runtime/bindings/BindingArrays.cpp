// Managed arrays that several binding files build.
#include "runtime/bindings/BindingArrays.h"

#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

MonoClass* BindingBuiltinClass(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

MonoArray* StringVectorToScriptArray(const std::vector<EngineString>& texts)
{
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinString), (int)sizeof(void*), (int)texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptArraySetObject(array, (int)i, (MonoObject*)ScriptStringNewLen(texts[i].data(), (int)texts[i].size()));
    return array;
}

MonoArray* ObjectVectorToScriptArray(const std::vector<Object*>& objects)
{
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinObject), (int)sizeof(void*), (int)objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        ScriptArraySetObject(array, (int)i, GetOrCreateManagedWrapper(objects[i]));
    return array;
}
