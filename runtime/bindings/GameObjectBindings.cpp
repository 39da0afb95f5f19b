// Internal calls of the managed GameObject class: creation, component queries
// and additions, activity, layer, tag, the searches by tag and path, and
// script messages. Instance calls take a checked game object.
#include "runtime/bindings/GameObjectScriptQueries.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ComponentLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptObjectCreation.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/SendScriptMessage.h"

#include <vector>

namespace
{
// Builds the native object first and then ties it to self, the managed object the script already
// holds. When creation answers null nothing is attached, and self is left without a native object.
void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    // A null name is passed on as a null pointer and not as an empty string, so creation can tell
    // the two apart. The converted text sits in a named local because the pointer from c_str()
    // must stay valid through the call.
    EngineString converted = name != nullptr ? ScriptingStringToStdString(name) : EngineString();
    Qorta::GameObject* gameObject = CreateGameObjectFromScript(name != nullptr ? converted.c_str() : nullptr);
    if (gameObject != nullptr)
        AttachManagedWrapper(self, gameObject);
}

// Answers null both when self fails the check and when the lookup finds nothing; GetByManagedType
// does the search and the wrapping.
MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr ? GetByManagedType(*gameObject, type, false) : nullptr;
}

// Same shape as GetComponent, but the search is handed to GetInChildrenByManagedType.
MonoObject* GameObject_CUSTOM_FindComponentInChildren(MonoObject* self, MonoObject* type)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr ? GetInChildrenByManagedType(*gameObject, type) : nullptr;
}

// Looks the component up by class name instead of by managed type object.
MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* type)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    // The temporary string lives until the end of the full expression, so its c_str() stays valid
    // for the whole call.
    return gameObject != nullptr ? GetComponentByClassName(*gameObject, ScriptingStringToStdString(type).c_str()) : nullptr;
}

// Flags arrive as MonoBoolean integers and are turned into bool with a test against 0. The upward
// flag becomes a search direction: 1 selects kSearchParents, 0 selects kSearchChildren.
MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoObject* type, MonoBoolean typedArray,
                                                   MonoBoolean recursive, MonoBoolean includeInactive, MonoBoolean upward)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    // A failed check gives a null array, not an empty one.
    if (gameObject == nullptr)
        return nullptr;
    return GetComponentsOfTypeArray(*gameObject, type, typedArray != 0, recursive != 0, includeInactive != 0,
                                    upward != 0 ? kSearchParents : kSearchChildren);
}

// Runs the query of GetComponentsInternal but delivers into a list the script supplies. The type
// searched for and the list's type are separate arguments, so keep their order. When self fails
// the check the list is not touched.
void GameObject_CUSTOM_GetComponentsForListInternal(MonoObject* self, MonoObject* searchType, MonoObject* listType,
                                                    MonoBoolean recursive, MonoBoolean includeInactive,
                                                    MonoBoolean upward, MonoObject* list)
{
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        GetComponentsOfTypeIntoList(*gameObject, searchType, listType, recursive != 0, includeInactive != 0,
                                    upward != 0 ? kSearchParents : kSearchChildren, list);
}

// The count of component-set changes of every game object, read in place.
void* GameObject_Internal_ComponentSetChangesAddress()
{
    // The getter yields a pointer to const, and the cast only fits it to the void* return type.
    // Managed code must treat the address as read-only, since it is the live counter and not a
    // copy.
    return const_cast<void*>(Qorta::GameObject::ComponentSetChangesAddress());
}

// The same count for one object alone; -1 once the object is gone.
int64_t GameObject_Internal_OwnComponentSetChanges(MonoObject* self)
{
    // Uses the unchecked lookup, unlike the other instance calls here, because a missing object is
    // an expected answer and is reported as -1.
    Qorta::GameObject* gameObject = ScriptingObjectToGameObject(self);
    // The count is widened to a signed 64-bit value so that -1 can be returned beside the counts.
    return gameObject != nullptr ? int64_t(gameObject->OwnComponentSetChanges()) : -1;
}

// The transform has its own helper and is not one of the ComponentShortcut entries.
MonoObject* GameObject_Get_Custom_PropTransform(MonoObject* self)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr ? TransformWrapperOf(*gameObject) : nullptr;
}

// One body serves every shortcut property. The shortcut is a template argument because a row holds
// a plain function pointer, and the managed getter passes nothing but self. Each
// QORTA_SHORTCUT_ROW below instantiates its own function.
template<ComponentShortcut shortcut>
MonoObject* GameObject_Get_Custom_PropShortcut(MonoObject* self)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr ? ComponentShortcutOf(*gameObject, shortcut) : nullptr;
}

// Static batching is decided when a scene is built; at run time nothing is static.
MonoBoolean GameObject_Get_Custom_PropIsStatic(MonoObject* self)
{
    (void)ScriptingObjectToGameObjectChecked(self);
    // A constant, whatever the object is; the row for get_isStaticBatchable points here too. The
    // lookup above it is made for its check alone.
    return 0;
}

// The value is dropped after self is checked, so setting true and reading back still gives 0.
void GameObject_Set_Custom_PropIsStatic(MonoObject* self, MonoBoolean) { (void)ScriptingObjectToGameObjectChecked(self); }

// A failed check reads as layer 0, which is also a layer number, so the result alone does not tell
// the two apart.
int GameObject_Get_Custom_PropLayer(MonoObject* self)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr ? (int)gameObject->GetLayer() : 0;
}

// The value is made unsigned before it reaches SetLayer: -1 arrives there as 4294967295, so any
// limit on the range has to be kept inside SetLayer.
void GameObject_Set_Custom_PropLayer(MonoObject* self, int value)
{
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        gameObject->SetLayer((uint32_t)value);
}

// Serves both get_activeInHierarchy and get_active. The set_active row writes through SetActive
// instead, so get_active need not read back what set_active was given.
MonoBoolean GameObject_Get_Custom_PropActiveInHierarchy(MonoObject* self)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    // The && binds tighter than the conditional, so a null object gives 0 without being
    // dereferenced.
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() ? 1 : 0;
}

// Shared by the SetActive and set_active rows; a change here alters both.
void GameObject_CUSTOM_SetActive(MonoObject* self, MonoBoolean value)
{
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        gameObject->SetActive(value != 0);
}

// Reads the object's own flag, where get_activeInHierarchy asks IsActiveInHierarchy.
MonoBoolean GameObject_Get_Custom_PropActiveSelf(MonoObject* self)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr && gameObject->IsSelfActive() ? 1 : 0;
}

// Passes the state to SetActiveRecursively on the native object, which does the walking; nothing
// is looped over here.
void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, MonoBoolean state)
{
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        gameObject->SetActiveRecursively(state != 0);
}

// Null comes back for a failed check and also for a tag without a name, where TagToScriptString
// raises its own exception.
MonoString* GameObject_Get_Custom_PropTag(MonoObject* self)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr ? TagToScriptString(*gameObject) : nullptr;
}

// An undefined tag name raises inside SetTagFromScriptString and leaves the old tag in place.
void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* tag)
{
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        SetTagFromScriptString(*gameObject, tag);
}

// A result of 0 can mean a different tag, an undefined tag name or a failed check; the undefined
// name also leaves an exception pending.
MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr && CompareTagWithScriptString(*gameObject, tag) ? 1 : 0;
}

// Takes no self, as the search runs over game objects in general. The tag name is turned into an
// ID once, and the search works with the ID.
MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    // A negative ID means TagFromScriptString has already raised the exception, so the null that
    // follows is only a filler value. The test also makes the cast to uint32_t below lossless.
    int tagID = TagFromScriptString(tag);
    if (tagID < 0)
        return nullptr;
    Qorta::GameObject* found = FindGameObjectWithTag((uint32_t)tagID);
    return found != nullptr ? GetOrCreateManagedWrapper(found) : nullptr;
}

// Has two kinds of empty answer: null when the tag name is undefined and an exception is pending,
// and an array built from zero wrappers when the tag is defined but nothing carries it.
MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    int tagID = TagFromScriptString(tag);
    if (tagID < 0)
        return nullptr;
    // Kept between calls so that a search allocates only when it finds more than before.
    static std::vector<Qorta::GameObject*> found;
    // The vector is static and still holds the pointers of the previous search. Clearing drops
    // them before the new search but keeps the capacity.
    found.clear();
    FindGameObjectsWithTag((uint32_t)tagID, found);
    // Wrappers are gathered in the order the search found the objects, one for each, so the script
    // array keeps that order.
    std::vector<MonoObject*> wrappers;
    wrappers.reserve(found.size());
    for (Qorta::GameObject* gameObject : found)
        wrappers.push_back(GetOrCreateManagedWrapper(gameObject));
    // The class passed here sets the element type, so scripts receive an array of GameObject and
    // not of a base type.
    return ScriptArrayFromObjectList(wrappers.data(), (int)wrappers.size(), ManagedClassForClassID(kClassGameObject));
}

// The path search answers a transform, from which the game object is then taken. Each step passes
// null along, so a path that matches nothing gives null and raises nothing here.
MonoObject* GameObject_CUSTOM_Find(MonoString* name)
{
    Transform* transform = FindSceneTransformByPath(ScriptingStringToStdString(name).c_str());
    Qorta::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? GetOrCreateManagedWrapper(gameObject) : nullptr;
}

// The options are taken and not acted on.
void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    // The method name is converted only after self has passed the check, and the temporary string
    // outlives the call that uses it.
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        SendMessageUpwardsToScripts(*gameObject, ScriptingStringToStdString(methodName).c_str(), value);
}

// Differs from SendMessageUpwards only in the helper it calls; the unnamed last argument is again
// the options.
void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        SendMessageToScripts(*gameObject, ScriptingStringToStdString(methodName).c_str(), value);
}

// The third of the message calls, with the same arguments and checks; BroadcastMessageToScripts
// decides who receives it.
void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    if (Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self))
        BroadcastMessageToScripts(*gameObject, ScriptingStringToStdString(methodName).c_str(), value);
}

// Adds by class name. Null means either that self failed the check or that the helper added
// nothing it could return.
MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    if (gameObject == nullptr)
        return nullptr;
    return AddComponentFromScriptByName(*gameObject, ScriptingStringToStdString(className).c_str());
}

// The counterpart of AddComponent for a managed type object; no name conversion is needed.
MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* componentType)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    return gameObject != nullptr ? AddComponentFromScriptByType(*gameObject, componentType) : nullptr;
}

// Only logs an error. Both arguments are unnamed and unread, so self is not checked and even a
// destroyed object gets just the log line.
void GameObject_CUSTOM_PlayAnimation(MonoObject*, MonoObject*)
{
    LogString(kLogModeError, "gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();");
}

// Like PlayAnimation, this logs and leaves the object alone.
void GameObject_CUSTOM_StopAnimation(MonoObject*)
{
    LogString(kLogModeError, "gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

// The type number goes to CreatePrimitive unchanged. The native object is created first and its
// wrapper made afterwards, the reverse of Internal_CreateGameObject, where the wrapper comes from
// the script.
MonoObject* GameObject_CUSTOM_CreatePrimitive(int type)
{
    Qorta::GameObject* gameObject = CreatePrimitive(type);
    return gameObject != nullptr ? GetOrCreateManagedWrapper(gameObject) : nullptr;
}

// Adjacent string literals are joined, so "camera" becomes "QortaEngine.GameObject::get_camera".
// The property must therefore be given as a literal. The macro is undefined again right after the
// table.
#define QORTA_SHORTCUT_ROW(property, shortcut)                                                                      \
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_" property, &GameObject_Get_Custom_PropShortcut<shortcut>)

// Binds each managed method name to its native function. The name must match the managed
// declaration exactly, and so must the parameter list, because the runtime calls through a bare
// pointer and cannot check it. Several names may share one function, as get_active and
// get_activeInHierarchy do.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.GameObject::Internal_CreateGameObject", &GameObject_CUSTOM_Internal_CreateGameObject),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::CreatePrimitive", &GameObject_CUSTOM_CreatePrimitive),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::GetComponent", &GameObject_CUSTOM_GetComponent),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::FindComponentInChildren", &GameObject_CUSTOM_FindComponentInChildren),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::GetComponentByName", &GameObject_CUSTOM_GetComponentByName),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::GetComponentsInternal", &GameObject_CUSTOM_GetComponentsInternal),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::GetComponentsForListInternal", &GameObject_CUSTOM_GetComponentsForListInternal),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::Internal_ComponentSetChangesAddress", &GameObject_Internal_ComponentSetChangesAddress),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::Internal_OwnComponentSetChanges", &GameObject_Internal_OwnComponentSetChanges),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_transform", &GameObject_Get_Custom_PropTransform),
    QORTA_SHORTCUT_ROW("rigidbody", kShortcutRigidbody),
    QORTA_SHORTCUT_ROW("rigidbody2D", kShortcutRigidbody2D),
    QORTA_SHORTCUT_ROW("camera", kShortcutCamera),
    QORTA_SHORTCUT_ROW("light", kShortcutLight),
    QORTA_SHORTCUT_ROW("animation", kShortcutAnimation),
    QORTA_SHORTCUT_ROW("constantForce", kShortcutConstantForce),
    QORTA_SHORTCUT_ROW("renderer", kShortcutRenderer),
    QORTA_SHORTCUT_ROW("audio", kShortcutAudio),
    QORTA_SHORTCUT_ROW("guiText", kShortcutGUIText),
    QORTA_SHORTCUT_ROW("networkView", kShortcutNetworkView),
    QORTA_SHORTCUT_ROW("guiElement", kShortcutGUIElement),
    QORTA_SHORTCUT_ROW("guiTexture", kShortcutGUITexture),
    QORTA_SHORTCUT_ROW("collider", kShortcutCollider),
    QORTA_SHORTCUT_ROW("collider2D", kShortcutCollider2D),
    QORTA_SHORTCUT_ROW("hingeJoint", kShortcutHingeJoint),
    QORTA_SHORTCUT_ROW("particleEmitter", kShortcutParticleEmitter),
    QORTA_SHORTCUT_ROW("particleSystem", kShortcutParticleSystem),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_isStatic", &GameObject_Get_Custom_PropIsStatic),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::set_isStatic", &GameObject_Set_Custom_PropIsStatic),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_isStaticBatchable", &GameObject_Get_Custom_PropIsStatic),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_layer", &GameObject_Get_Custom_PropLayer),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::set_layer", &GameObject_Set_Custom_PropLayer),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_active", &GameObject_Get_Custom_PropActiveInHierarchy),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::set_active", &GameObject_CUSTOM_SetActive),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::SetActive", &GameObject_CUSTOM_SetActive),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_activeSelf", &GameObject_Get_Custom_PropActiveSelf),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_activeInHierarchy", &GameObject_Get_Custom_PropActiveInHierarchy),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::SetActiveRecursively", &GameObject_CUSTOM_SetActiveRecursively),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::get_tag", &GameObject_Get_Custom_PropTag),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::set_tag", &GameObject_Set_Custom_PropTag),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::CompareTag", &GameObject_CUSTOM_CompareTag),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::FindGameObjectWithTag", &GameObject_CUSTOM_FindGameObjectWithTag),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::FindGameObjectsWithTag", &GameObject_CUSTOM_FindGameObjectsWithTag),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::Find", &GameObject_CUSTOM_Find),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::SendMessageUpwards", &GameObject_CUSTOM_SendMessageUpwards),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::SendMessage", &GameObject_CUSTOM_SendMessage),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::BroadcastMessage", &GameObject_CUSTOM_BroadcastMessage),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::AddComponent", &GameObject_CUSTOM_AddComponent),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::Internal_AddComponentWithType", &GameObject_CUSTOM_Internal_AddComponentWithType),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::PlayAnimation", &GameObject_CUSTOM_PlayAnimation),
    INTERNAL_CALL_ROW("QortaEngine.GameObject::StopAnimation", &GameObject_CUSTOM_StopAnimation),
};
#undef QORTA_SHORTCUT_ROW
} // namespace

// Sits outside the unnamed namespace, so it is the name through which other source files reach the
// table.
InternalCallGroup GameObjectBindingRows() { return MakeInternalCallGroup(kRows); }
