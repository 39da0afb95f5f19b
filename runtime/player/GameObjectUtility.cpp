#include "runtime/player/GameObjectUtility.h"

#include "runtime/core/gameobject/GameObject.h"
#include "runtime/core/object/MessageHandlerTable.h"

#include <set>
#include <vector>

void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 0);
    std::set<int> receivers;
    for (Object* object : gameObjects)
        if (static_cast<Qorta::GameObject*>(object)->IsActiveInHierarchy())
            receivers.insert(object->GetInstanceID());
    for (int instanceID : receivers)
    {
        Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            gameObject->SendMessageToComponents(message, data);
    }
}
