// Internal calls of the managed Object class: equality as scripts see it,
// names, destruction and the search for objects by type. Its lookup accepts
// any engine object.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/clone/CloneObject.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ObjectSearch.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Resolves both handles with ToScriptingObject, not the checked lookup the name calls use, and
// leaves the verdict to CompareBaseObjects. The result is spelled out as 1 or 0 because
// MonoBoolean is an integer type, not a C++ bool.
MonoBoolean Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(ToScriptingObject(lhs), ToScriptingObject(rhs)) ? 1 : 0;
}

// Hands over an instance ID rather than a native pointer, so nothing is resolved or destroyed in
// this body; the delay goes on unchanged.
void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    ScheduleObjectDestroy(ScriptingObjectToInstanceID(object), delay);
}

// Takes the same path as Destroy under a second managed name, so a change to one has to be made to
// the other to keep them alike.
void Object_CUSTOM_DestroyObject(MonoObject* object, float delay)
{
    ScheduleObjectDestroy(ScriptingObjectToInstanceID(object), delay);
}

// Assets are destroyed whatever the flag says.
void Object_CUSTOM_DestroyImmediate(MonoObject* object, MonoBoolean)
{
    // A handle without a native object ends the call quietly. Otherwise the object goes within
    // this call instead of being scheduled, so native must not be touched afterwards.
    if (Object* native = ScriptingObjectToObject(object))
        DestroyObjectImmediateFromScript(native);
}

// This search and FindSceneObjectsOfType pass the same kFindSceneObjects and give the same answer;
// only the IncludingAssets form widens the search.
MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* type) { return FindAllObjectsOfType(type, kFindSceneObjects); }
MonoArray* Object_CUSTOM_FindSceneObjectsOfType(MonoObject* type) { return FindAllObjectsOfType(type, kFindSceneObjects); }
MonoArray* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return FindAllObjectsOfType(type, kFindObjectsIncludingAssets);
}

MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    Object* object = ScriptingObjectToObjectChecked(self);
    // The early return keeps GetObjectName from being called on a null object.
    if (object == nullptr)
        return nullptr;
    return ScriptStringNewUTF8(object->GetObjectName());
}

void Object_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    Object* object = ScriptingObjectToObjectChecked(self);
    if (object == nullptr)
        return;
    // The converted string is a temporary that lives until this statement ends, so the pointer
    // from c_str() is good only during the SetObjectName call.
    object->SetObjectName(ScriptingStringToStdString(value).c_str());
}

MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* data)
{
    Object* original = ScriptingObjectToObjectChecked(data);
    if (original == nullptr)
        return nullptr;
    // The script receives the wrapper of the new clone, not of the original.
    return GetOrCreateManagedWrapper(CloneObject(original));
}

MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const Vector3f* position,
                                                                   const Quaternionf* rotation)
{
    Object* original = ScriptingObjectToObjectChecked(data);
    if (original == nullptr)
        return nullptr;
    // Position and rotation are dereferenced only here, after the original has resolved; they must
    // be valid whenever it does.
    return GetOrCreateManagedWrapper(CloneObjectAt(original, *position, *rotation));
}

void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = ScriptingObjectToObject(target))
        KeepObjectOnLoad(*object);
}

int Object_Get_Custom_PropHideFlags(MonoObject* self)
{
    Object* object = ScriptingObjectToObjectChecked(self);
    // A handle that does not resolve reads as 0, the same value an object with no flags set gives.
    return object != nullptr ? object->GetHideFlags() : 0;
}

void Object_Set_Custom_PropHideFlags(MonoObject* self, int value)
{
    if (Object* object = ScriptingObjectToObjectChecked(self))
        object->ApplyHideFlags(value);
}

// The one instance call that a dead handle answers: "null".
MonoString* Object_CUSTOM_ToString(MonoObject* self)
{
    // The lookup's null is passed on instead of being tested here, because ObjectToDisplayString
    // turns it into text.
    return ScriptStringNewFromString(ObjectToDisplayString(ScriptingObjectToObject(self)));
}

// The strings are the names managed code binds by, with properties under their get_ and set_
// accessors; renaming a native function is free, but changing a string breaks the binding.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Object::CompareBaseObjectsInternal", &Object_CUSTOM_CompareBaseObjectsInternal),
    INTERNAL_CALL_ROW("QortaEngine.Object::Destroy", &Object_CUSTOM_Destroy),
    INTERNAL_CALL_ROW("QortaEngine.Object::DestroyObject", &Object_CUSTOM_DestroyObject),
    INTERNAL_CALL_ROW("QortaEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate),
    INTERNAL_CALL_ROW("QortaEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType),
    INTERNAL_CALL_ROW("QortaEngine.Object::FindSceneObjectsOfType", &Object_CUSTOM_FindSceneObjectsOfType),
    INTERNAL_CALL_ROW("QortaEngine.Object::FindObjectsOfTypeIncludingAssets", &Object_CUSTOM_FindObjectsOfTypeIncludingAssets),
    INTERNAL_CALL_ROW("QortaEngine.Object::get_name", &Object_Get_Custom_PropName),
    INTERNAL_CALL_ROW("QortaEngine.Object::set_name", &Object_Set_Custom_PropName),
    INTERNAL_CALL_ROW("QortaEngine.Object::Internal_CloneSingle", &Object_CUSTOM_Internal_CloneSingle),
    INTERNAL_CALL_ROW("QortaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    INTERNAL_CALL_ROW("QortaEngine.Object::DontDestroyOnLoad", &Object_CUSTOM_DontDestroyOnLoad),
    INTERNAL_CALL_ROW("QortaEngine.Object::get_hideFlags", &Object_Get_Custom_PropHideFlags),
    INTERNAL_CALL_ROW("QortaEngine.Object::set_hideFlags", &Object_Set_Custom_PropHideFlags),
    INTERNAL_CALL_ROW("QortaEngine.Object::ToString", &Object_CUSTOM_ToString),
};
} // namespace

InternalCallGroup ObjectBindingRows() { return MakeInternalCallGroup(kRows); }
