// The component walk of a message sent by name. A receiver may add, remove or
// destroy components, or destroy the game object itself: the component count
// is re-read for every step, and the object is looked up again by its
// instance ID after every call that reached a script.
#include "runtime/scripting/SendScriptMessage.h"

#include "runtime/core/gameobject/GameObject.h"
#include "runtime/scripting/MonoBehaviourSlots.h"

namespace
{
const MonoBehaviourSlots kEmptySlots = {};
const MonoBehaviourSlots* gSlots = &kEmptySlots;
} // namespace

void SetMonoBehaviourSlots(const MonoBehaviourSlots* slots) { gSlots = slots != nullptr ? slots : &kEmptySlots; }
const MonoBehaviourSlots& GetMonoBehaviourSlots() { return *gSlots; }

bool SendScriptMessageToGameObject(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    bool (*const call)(Qorta::Component&, const char*, MonoObject*) = gSlots->callMethodByName;
    if (call == nullptr)
        return false;
    const int instanceID = gameObject.GetInstanceID();
    bool received = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Qorta::Component* component = gameObject.ComponentAtIndex(i);
        if (component == nullptr || !call(*component, methodName, argument))
            continue;
        received = true;
        if (Object::InstanceIDToObjectNoLock(instanceID) == nullptr)
            break;
    }
    return received;
}
