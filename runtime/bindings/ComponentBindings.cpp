// Internal calls of the managed Component class: everything is asked of the
// component's game object. A component that has lost its game object raises
// QortaException, except where the row says otherwise.
#include "runtime/bindings/GameObjectScriptQueries.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/ComponentLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/SendScriptMessage.h"

namespace
{
MonoObject* Component_CUSTOM_InternalGetTransform(MonoObject* self)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    return gameObject != nullptr ? TransformWrapperOf(*gameObject) : nullptr;
}

// Null, not an exception, for a component without a game object.
MonoObject* Component_CUSTOM_InternalGetGameObject(MonoObject* self)
{
    Qorta::Component* component = ManagedObjectToNativeOrThrow(self);
    if (component == nullptr)
        return nullptr;
    Qorta::GameObject* gameObject = component->GetGameObjectPtr();
    return gameObject != nullptr ? GetOrCreateManagedWrapper(gameObject) : nullptr;
}

template<ComponentShortcut shortcut>
MonoObject* Component_Get_Custom_PropShortcut(MonoObject* self)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    return gameObject != nullptr ? ComponentShortcutOf(*gameObject, shortcut) : nullptr;
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    return gameObject != nullptr ? GetByManagedType(*gameObject, type, false) : nullptr;
}

MonoArray* Component_CUSTOM_GetComponents(MonoObject* self, MonoObject* type)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    return gameObject != nullptr ? GetComponentsOfTypeArray(*gameObject, type, false, false, true, kSearchChildren) : nullptr;
}

MonoArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    return gameObject != nullptr ? GetComponentsOfTypeArray(*gameObject, type, true, false, true, kSearchChildren) : nullptr;
}

void Component_CUSTOM_GetComponentsForListInternal(MonoObject* self, MonoObject* searchType, MonoObject* listType,
                                                   MonoBoolean recursive, MonoBoolean includeInactive, MonoObject* list)
{
    if (Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self))
        GetComponentsOfTypeIntoList(*gameObject, searchType, listType, recursive != 0, includeInactive != 0,
                                    kSearchChildren, list);
}

// False, not an exception, for a component without a game object.
MonoBoolean Component_Get_Custom_PropActive(MonoObject* self)
{
    Qorta::Component* component = ManagedObjectToNativeOrThrow(self);
    Qorta::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() ? 1 : 0;
}

void Component_Set_Custom_PropActive(MonoObject* self, MonoBoolean value)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    if (gameObject == nullptr)
        return;
    if (value != 0)
        gameObject->Activate();
    else
        gameObject->Deactivate(0);
}

MonoString* Component_Get_Custom_PropTag(MonoObject* self)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    return gameObject != nullptr ? TagToScriptString(*gameObject) : nullptr;
}

void Component_Set_Custom_PropTag(MonoObject* self, MonoString* tag)
{
    if (Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self))
        SetTagFromScriptString(*gameObject, tag);
}

MonoBoolean Component_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self);
    return gameObject != nullptr && CompareTagWithScriptString(*gameObject, tag) ? 1 : 0;
}

// The options are taken and not acted on.
void Component_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    if (Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self))
        SendMessageUpwardsToScripts(*gameObject, ScriptingStringToStdString(methodName).c_str(), value);
}

void Component_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    if (Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self))
        SendMessageToScripts(*gameObject, ScriptingStringToStdString(methodName).c_str(), value);
}

void Component_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    if (Qorta::GameObject* gameObject = AttachedGameObjectOrThrow(self))
        BroadcastMessageToScripts(*gameObject, ScriptingStringToStdString(methodName).c_str(), value);
}

#define QORTA_SHORTCUT_ROW(property, shortcut)                                                                      \
    INTERNAL_CALL_ROW("QortaEngine.Component::get_" property, &Component_Get_Custom_PropShortcut<shortcut>)

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Component::InternalGetTransform", &Component_CUSTOM_InternalGetTransform),
    INTERNAL_CALL_ROW("QortaEngine.Component::InternalGetGameObject", &Component_CUSTOM_InternalGetGameObject),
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
    INTERNAL_CALL_ROW("QortaEngine.Component::GetComponent", &Component_CUSTOM_GetComponent),
    INTERNAL_CALL_ROW("QortaEngine.Component::GetComponents", &Component_CUSTOM_GetComponents),
    INTERNAL_CALL_ROW("QortaEngine.Component::GetComponentsWithCorrectReturnType", &Component_CUSTOM_GetComponentsWithCorrectReturnType),
    INTERNAL_CALL_ROW("QortaEngine.Component::GetComponentsForListInternal", &Component_CUSTOM_GetComponentsForListInternal),
    INTERNAL_CALL_ROW("QortaEngine.Component::get_active", &Component_Get_Custom_PropActive),
    INTERNAL_CALL_ROW("QortaEngine.Component::set_active", &Component_Set_Custom_PropActive),
    INTERNAL_CALL_ROW("QortaEngine.Component::get_tag", &Component_Get_Custom_PropTag),
    INTERNAL_CALL_ROW("QortaEngine.Component::set_tag", &Component_Set_Custom_PropTag),
    INTERNAL_CALL_ROW("QortaEngine.Component::CompareTag", &Component_CUSTOM_CompareTag),
    INTERNAL_CALL_ROW("QortaEngine.Component::SendMessageUpwards", &Component_CUSTOM_SendMessageUpwards),
    INTERNAL_CALL_ROW("QortaEngine.Component::SendMessage", &Component_CUSTOM_SendMessage),
    INTERNAL_CALL_ROW("QortaEngine.Component::BroadcastMessage", &Component_CUSTOM_BroadcastMessage),
};
#undef QORTA_SHORTCUT_ROW
} // namespace

InternalCallGroup ComponentBindingRows() { return MakeInternalCallGroup(kRows); }
