// The animation binding of a script component's enabled flag.
#include "runtime/scripting/MonoBehaviourPropertyBinding.h"

#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scripting/MonoBehaviour.h"

#include <cstring>

namespace
{
// Lets animation curves read and switch a behaviour's enabled state. ParseAttribute accepts the
// property, Resolve stores the object in the target, and ReadFloat and WriteFloat cast it back for
// each access.
const char kEnabledProperty[] = "m_Enabled";
MonoBehaviourPropertyBinding* gBehaviourBinding = nullptr;

// A null or foreign target casts to null, so it reads as 0 and writes nothing.
Behaviour* BehaviourOf(const CurveTarget& target) { return dynamic_cast<Behaviour*>(target.targetObject); }
} // namespace

float MonoBehaviourPropertyBinding::ReadFloat(const CurveTarget& target) const
{
    const Behaviour* behaviour = BehaviourOf(target);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::WriteFloat(const CurveTarget& target, float value) const
{
    // A value of 0.0005 disables, while -0.5 enables.
    if (Behaviour* behaviour = BehaviourOf(target))
        behaviour->ChangeEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::ParseAttribute(const char* propertyName, bool isObjectReference, GenericBinding&) const
{
    return !isObjectReference && propertyName != nullptr && std::strcmp(propertyName, kEnabledProperty) == 0;
}

int MonoBehaviourPropertyBinding::Resolve(Object& targetObject, const GenericBinding&, CurveTarget& target) const
{
    target.targetObject = &targetObject;
    return kBoundValueBool;
}

void RegisterMonoBehaviourPropertyBinding()
{
    // A repeated registration reuses the existing instance.
    if (gBehaviourBinding == nullptr)
        gBehaviourBinding = new MonoBehaviourPropertyBinding();
    AnimationBindingRegistryInstance().Register(kClassMonoBehaviour, kBindingTypeBehaviourEnabled, gBehaviourBinding);
}

void UnregisterMonoBehaviourPropertyBinding()
{
    // Unregistered before the delete, so that the registry does not keep a pointer to a freed
    // binding.
    AnimationBindingRegistryInstance().Unregister(kBindingTypeBehaviourEnabled, gBehaviourBinding);
    delete gBehaviourBinding;
    gBehaviourBinding = nullptr;
}
