// Managed arrays that several binding files build.
#include "runtime/bindings/BindingArrays.h"

#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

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

bool FindListFields(MonoObject* list, MonoClass* entryClass, ListFields& fields)
{
    MonoClass* klass = mono_object_get_class(list);
    fields.items = mono_class_get_field_from_name(klass, "_items");
    fields.size = mono_class_get_field_from_name(klass, "_size");
    fields.version = mono_class_get_field_from_name(klass, "_version");
    if (entryClass == nullptr || fields.items == nullptr || fields.size == nullptr || fields.version == nullptr)
        return false;
    MonoClass* owner = mono_field_get_parent(fields.items);
    if (mono_class_get_image(owner) != mono_get_corlib() || strcmp(mono_class_get_name(owner), "List`1") != 0 ||
        strcmp(mono_class_get_namespace(owner), "System.Collections.Generic") != 0)
        return false;
    MonoClass* itemsClass = mono_class_from_mono_type(mono_field_get_type(fields.items));
    return itemsClass != nullptr && mono_class_get_rank(itemsClass) == 1 && mono_class_get_element_class(itemsClass) == entryClass;
}
