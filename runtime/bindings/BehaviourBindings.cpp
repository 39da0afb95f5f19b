// Internal calls of the managed Behaviour class: the enabled flag.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scene/gameobject/Behaviour.h"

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

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::set_enabled", &Behaviour_Set_Custom_PropEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_Get_Custom_PropIsActiveAndEnabled),
};
} // namespace

InternalCallGroup BehaviourBindingRows() { return MakeInternalCallGroup(kRows); }
