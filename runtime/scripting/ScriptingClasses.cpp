// Managed classes, types and fields: one line over the runtime each, plus the
// custom-attribute tests and the core library's list class.
#include "runtime/scripting/ScriptingGlue.h"

#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"

#include <mono/metadata/metadata.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/attrdefs.h>

#include <cstdio>
#include <cstring>

namespace
{
// Takes over the attribute info: it is freed whether or not the attribute is found, so callers
// pass a freshly fetched pointer straight in and never touch it again. Null info means there are
// no attributes.
bool AttributesInclude(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    if (attributes == nullptr)
        return false;
    // The answer is kept in a local because the info has to be freed before returning. A null
    // attributeClass, such as an optional class that was not found, gives false but still reaches
    // the free.
    bool found = attributeClass != nullptr && mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

// Counts only the fields klass declares itself, static ones included, in the runtime's order:
// index 1 is the second field. A negative index or one past the end runs the loop out and gives
// null.
MonoClassField* DeclaredFieldAt(MonoClass* klass, int index)
{
    // The iterator must start null and go back to the runtime untouched, since it holds the
    // position of the walk.
    void* iterator = nullptr;
    for (int i = 0; MonoClassField* field = mono_class_get_fields(klass, &iterator); ++i)
        if (i == index)
            return field;
    return nullptr;
}
} // namespace

MonoClass* GetEngineScriptClass(const char* className, bool optional)
{
    return GetEngineScriptClassInNamespace(className, "QortaEngine", optional);
}

// Gives null, without any lookup, while there is no manager; otherwise optional is handed on for
// the manager to act on.
MonoClass* GetEngineScriptClassInNamespace(const char* className, const char* nameSpace, bool optional)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetEngineClass(className, nameSpace, optional) : nullptr;
}

MonoClass* FindScriptClassByName(const char* assemblyFileName, const char* nameSpace, const char* className)
{
    MonoManager* manager = MonoManagerPointer();
    // Once a manager exists its answer is final, even null. Before that only the core library can
    // be searched, and only under the exact file name "mscorlib.dll".
    if (manager != nullptr)
        return manager->FindClass(assemblyFileName, nameSpace, className);
    if (assemblyFileName != nullptr && strcmp(assemblyFileName, "mscorlib.dll") == 0)
        return ScriptClassFromName(mono_get_corlib(), nameSpace, className);
    return nullptr;
}

// Accepts a null image, so the result of an image lookup can be passed in unchecked.
MonoClass* ScriptClassFromName(MonoImage* image, const char* nameSpace, const char* name)
{
    return image != nullptr ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

MonoImage* ScriptCorlibImage() { return mono_get_corlib(); }
const char* ScriptClassGetName(MonoClass* klass) { return mono_class_get_name(klass); }
const char* ScriptClassGetNamespace(MonoClass* klass) { return mono_class_get_namespace(klass); }
MonoImage* ScriptClassGetImage(MonoClass* klass) { return mono_class_get_image(klass); }
const char* ScriptClassGetImageName(MonoClass* klass) { return mono_image_get_name(mono_class_get_image(klass)); }
MonoClass* ScriptClassGetParent(MonoClass* klass) { return mono_class_get_parent(klass); }
int ScriptClassGetFlags(MonoClass* klass) { return (int)mono_class_get_flags(klass); }
bool ScriptClassIsValueType(MonoClass* klass) { return mono_class_is_valuetype(klass); }
bool ScriptClassIsEnum(MonoClass* klass) { return mono_class_is_enum(klass); }
// Also true for interfaces and for static classes, whose metadata carries the abstract flag too.
bool ScriptClassIsAbstract(MonoClass* klass) { return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0; }

bool ScriptClassIsInterfaceOrTypeParameter(MonoClass* klass)
{
    if ((mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0)
        return true;
    // A type parameter has no flag of its own, so its type kind decides: VAR is a parameter of a
    // generic class, MVAR one of a generic method.
    int kind = mono_type_get_type(mono_class_get_type(klass));
    return kind == MONO_TYPE_VAR || kind == MONO_TYPE_MVAR;
}

bool ScriptClassGenericFlag(MonoClass* klass)
{
    // A generic instance shows in its type kind; this runtime has no public
    // test for a generic definition, whose metadata name carries the arity.
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
        return true;
    // The definition behind List<int> is named "List`1", so a backtick marks it.
    return strchr(mono_class_get_name(klass), '`') != nullptr;
}

// The size includes the object header, for value types as well, so it is not the size of an
// unboxed value or array element.
int ScriptClassGetInstanceSize(MonoClass* klass) { return mono_class_instance_size(klass); }

// A class counts as its own subclass here. The final 1 makes the runtime check interfaces too, so
// a class that implements other also passes. Null on either side is false.
bool ScriptClassIsSubclassOf(MonoClass* klass, MonoClass* other)
{
    return klass != nullptr && other != nullptr && (klass == other || mono_class_is_subclass_of(klass, other, 1));
}

bool ScriptClassHasAttribute(MonoClass* klass, MonoClass* attributeClass)
{
    return AttributesInclude(mono_custom_attrs_from_class(klass), attributeClass);
}

MonoType* ScriptClassGetType(MonoClass* klass) { return mono_class_get_type(klass); }
// Asks for the base type only after the enum test: an enum declared over byte gives the byte type,
// a class that is no enum gives null.
MonoType* ScriptClassEnumBaseType(MonoClass* klass) { return mono_class_is_enum(klass) ? mono_class_enum_basetype(klass) : nullptr; }

MonoObject* ScriptClassGetTypeObject(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}

// Only the runtime's own type objects name a class directly. Any other
// System.Type (a script's subclass, a TypeDelegator) makes the runtime call
// back into managed code for its underlying type and end the process when
// that fails, so it names none here.
MonoClass* ScriptTypeObjectGetClass(MonoObject* typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    // Looked up on the first call and kept for the rest of the process, so the core library must
    // be loaded by then. The class is compared for identity, not ancestry, which is what shuts out
    // derived type objects.
    static MonoClass* const runtimeType = mono_class_from_name(mono_get_corlib(), "System", "RuntimeType");
    if (runtimeType == nullptr || mono_object_get_class(typeObject) != runtimeType)
        return nullptr;
    return mono_class_from_mono_type(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject)));
}

MonoClass* ScriptClassFromType(MonoType* type) { return mono_class_from_mono_type(type); }
// Meant for plain class and value type kinds only; ScriptClassFromType also handles primitives,
// arrays and generic instances.
MonoClass* ScriptTypeGetClass(MonoType* type) { return mono_type_get_class(type); }
int ScriptTypeGetKind(MonoType* type) { return mono_type_get_type(type); }
char* ScriptTypeGetName(MonoType* type) { return mono_type_get_name(type); }

// Searches the parent classes too, unlike ScriptClassCollectFields, which sees declared fields
// only.
MonoClassField* ScriptClassGetFieldFromName(MonoClass* klass, const char* name)
{
    return mono_class_get_field_from_name(klass, name);
}

// Appends without clearing, so a caller can gather a whole hierarchy into one vector by calling
// this for each parent in turn.
void ScriptClassCollectFields(MonoClass* klass, std::vector<MonoClassField*>& fields)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

void ScriptClassCollectMethods(MonoClass* klass, std::vector<ScriptingMethod>& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        ScriptingMethod handle = MakeScriptMethodHandle(method);
        // Methods for which no usable handle could be made are left out, so the vector may be
        // shorter than the class's method list.
        if (!handle.IsNull())
            methods.push_back(handle);
    }
}

// The image test keeps out a script's own generic class named List. Instances such as List<int>
// pass as well, since they share their definition's name and image. klass must not be null.
bool ScriptClassIsCorlibList(MonoClass* klass)
{
    return strcmp(mono_class_get_name(klass), "List`1") == 0 && mono_class_get_image(klass) == mono_get_corlib();
}

// Picks the field by position, not by name: index 1 is the second field the list declares. This
// relies on the field order of the core library in use, so check it when that library changes.
MonoClassField* ScriptListSizeField(MonoClass* klass)
{
    return ScriptClassIsCorlibList(klass) ? DeclaredFieldAt(klass, 1) : nullptr;
}

const char* ScriptFieldGetName(MonoClassField* field) { return mono_field_get_name(field); }
MonoType* ScriptFieldGetType(MonoClassField* field) { return mono_field_get_type(field); }
MonoClass* ScriptFieldGetParent(MonoClassField* field) { return mono_field_get_parent(field); }
// Counted from the start of the object, header included; for a field of a value type, subtract the
// header before applying it to unboxed data.
int ScriptFieldGetOffset(MonoClassField* field) { return (int)mono_field_get_offset(field); }
int ScriptFieldGetAttributes(MonoClassField* field) { return (int)mono_field_get_flags(field); }
// Access is a number in the low bits, not a set of flags, so it is masked and compared whole. A
// public static field has 0x16, which masks to 6, public; protected internal is 5 and fails though
// it shares a bit with 6.
bool ScriptFieldIsPublic(int attributes) { return (attributes & 0xF) == MONO_FIELD_ATTR_PUBLIC; }
bool ScriptFieldIsPublicCall(int attributes) { return ScriptFieldIsPublic(attributes); }
MonoClass* ScriptFieldGetTypeClass(MonoClassField* field) { return mono_class_from_mono_type(mono_field_get_type(field)); }

// klass should be the class that declares the field, as ScriptFieldGetParent returns it, because
// the runtime finds the attributes through the field's place in that class.
bool ScriptFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass)
{
    return AttributesInclude(mono_custom_attrs_from_field(klass, field), attributeClass);
}

void FormatUnsupportedEnumMessage(EngineString& output, MonoClassField* field)
{
    char* typeName = mono_type_get_name(mono_field_get_type(field));
    char message[1024];
    // Long names are cut to fit: at most 1023 characters and the terminator.
    snprintf(message, sizeof(message), "Unsupported enum type '%s' used for field '%s' in class '%s'", typeName,
             mono_field_get_name(field), mono_class_get_name(mono_field_get_parent(field)));
    // The type name is a fresh allocation owned by this function, freed only after formatting. The
    // field and class names belong to the runtime and must not be freed.
    mono_free(typeName);
    output = message;
}
