// Internal calls of the managed Object class: equality as scripts see it,
// names, destruction and the search for objects by type. Its lookup accepts
// any engine object.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ObjectSearch.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
MonoBoolean Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(ToScriptingObject(lhs), ToScriptingObject(rhs)) ? 1 : 0;
}

void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    ScheduleObjectDestroy(ScriptingObjectToInstanceID(object), delay);
}

void Object_CUSTOM_DestroyObject(MonoObject* object, float delay)
{
    ScheduleObjectDestroy(ScriptingObjectToInstanceID(object), delay);
}

// Assets are destroyed whatever the flag says.
void Object_CUSTOM_DestroyImmediate(MonoObject* object, MonoBoolean)
{
    if (Object* native = ScriptingObjectToObject(object))
        DestroyObjectImmediateFromScript(native);
}

MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* type) { return FindAllObjectsOfType(type, kFindSceneObjects); }
MonoArray* Object_CUSTOM_FindSceneObjectsOfType(MonoObject* type) { return FindAllObjectsOfType(type, kFindSceneObjects); }
MonoArray* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return FindAllObjectsOfType(type, kFindObjectsIncludingAssets);
}

MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    Object* object = ScriptingObjectToObjectChecked(self);
    if (object == nullptr)
        return nullptr;
    return ScriptStringNewUTF8(object->GetObjectName());
}

void Object_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    Object* object = ScriptingObjectToObjectChecked(self);
    if (object == nullptr)
        return;
    object->SetObjectName(ScriptingStringToStdString(value).c_str());
}

const InternalCallRow kRows[] = {
    {"QortaEngine.Object::CompareBaseObjectsInternal", (const void*)&Object_CUSTOM_CompareBaseObjectsInternal},
    {"QortaEngine.Object::Destroy", (const void*)&Object_CUSTOM_Destroy},
    {"QortaEngine.Object::DestroyObject", (const void*)&Object_CUSTOM_DestroyObject},
    {"QortaEngine.Object::DestroyImmediate", (const void*)&Object_CUSTOM_DestroyImmediate},
    {"QortaEngine.Object::FindObjectsOfType", (const void*)&Object_CUSTOM_FindObjectsOfType},
    {"QortaEngine.Object::FindSceneObjectsOfType", (const void*)&Object_CUSTOM_FindSceneObjectsOfType},
    {"QortaEngine.Object::FindObjectsOfTypeIncludingAssets", (const void*)&Object_CUSTOM_FindObjectsOfTypeIncludingAssets},
    {"QortaEngine.Object::get_name", (const void*)&Object_Get_Custom_PropName},
    {"QortaEngine.Object::set_name", (const void*)&Object_Set_Custom_PropName},
};
} // namespace

InternalCallGroup ObjectBindingRows() { return MakeInternalCallGroup(kRows); }
