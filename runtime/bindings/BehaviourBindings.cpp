// Internal calls of the managed Behaviour class: the enabled flag and the
// state queries built on it.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/GameObject.h"

namespace
{
MonoBoolean Behaviour_Get_Custom_PropEnabled(MonoObject* self)
{
    Behaviour* behaviour = ScriptingObjectToBehaviourChecked(self);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1 : 0;
}

void Behaviour_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value)
{
    if (Behaviour* behaviour = ScriptingObjectToBehaviourChecked(self))
        behaviour->ChangeEnabled(value != 0);
}

// Joined the update lists: enabled, on a game object active in its hierarchy.
MonoBoolean Behaviour_Get_Custom_PropIsActiveAndEnabled(MonoObject* self)
{
    Behaviour* behaviour = ScriptingObjectToBehaviourChecked(self);
    return behaviour != nullptr && behaviour->IsJoined() ? 1 : 0;
}

MonoBoolean Behaviour_Get_Custom_PropEnabledAndJoined(MonoObject* self)
{
    Behaviour* behaviour = ScriptingObjectToBehaviourChecked(self);
    return behaviour != nullptr && behaviour->GetEnabled() && behaviour->IsJoined() ? 1 : 0;
}

// While a game object is switched off its behaviours leave the update lists
// one by one, so a behaviour can still be joined on an object that is no
// longer active: the object's own state is asked as well.
MonoBoolean Behaviour_Get_Custom_PropEnabledJoinedAndActive(MonoObject* self)
{
    Behaviour* behaviour = ScriptingObjectToBehaviourChecked(self);
    if (behaviour == nullptr || !behaviour->GetEnabled() || !behaviour->IsJoined())
        return 0;
    Qorta::GameObject* gameObject = behaviour->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() ? 1 : 0;
}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::set_enabled", &Behaviour_Set_Custom_PropEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_Get_Custom_PropIsActiveAndEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::get_enabledAndJoined", &Behaviour_Get_Custom_PropEnabledAndJoined),
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::get_enabledJoinedAndActive", &Behaviour_Get_Custom_PropEnabledJoinedAndActive),
};
} // namespace

InternalCallGroup BehaviourBindingRows() { return MakeInternalCallGroup(kRows); }
