// Component: the back reference, naming through the game object, and the
// repair of a component its game object does not list.
#include "runtime/scene/gameobject/Component.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

namespace Qorta
{
Component::Component(MemoryLabel label, int creationMode) : EditorExtension(label, creationMode) {}

Component::~Component() = default;

GameObject* Component::GetGameObjectPtr() const
{
    return static_cast<GameObject*>(m_GameObject.ResolveOfClass(kClassGameObject));
}

void Component::SetGameObjectInternal(GameObject* gameObject) { m_GameObject.SetObject(gameObject); }

void Component::AwakeAfterLoad(int)
{
    m_GameObject.ResolveOfClass(kClassGameObject);
    if (m_GameObjectUnchecked)
    {
        m_GameObjectUnchecked = 0;
        DropStoredGameObjectWhenUnlisted();
    }
}

// A stored component can name a game object that does not list it. Such a
// component would outlive its game object's destruction holding a pointer to
// it (and, for a transform, to a parent freed with the hierarchy): it is
// detached from the game object instead, the way an unattached component is
// held. Attaching it instead could list it twice, when another stored game
// object lists it too.
void Component::DropStoredGameObjectWhenUnlisted()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentIndex(this) != -1)
        return;
    LogStringFormat(kLogModeError, GetInstanceID(),
                    "Component %s is not listed by the game object it names; detached it from the game object",
                    Object::ClassName(this));
    m_GameObject.SetObject(nullptr);
}

void Component::CheckConsistency()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentIndex(this) != -1)
        return;
    LogStringFormat(kLogModeError, gameObject->GetInstanceID(),
                    "CheckConsistency: GameObject does not reference component %s. Fixing.", Object::ClassName(this));
    gameObject->AddComponentInternal(this);
}

const char* Component::GetObjectName() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetObjectName() : Object::ClassName(this);
}

void Component::SetObjectName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetObjectName(name);
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message, data);
}

void Component::RegisterClass()
{
    RegisterClassWithBase(kClassComponent, kClassEditorExtension, EditorExtension::RegisterClass, "Component",
                          sizeof(Component), ProduceObject<Component>, false);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Component)

Component* AsComponent(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassComponent) ? static_cast<Component*>(object) : nullptr;
}
} // namespace Qorta

void RegisterClass_Component()
{
    RegisterClassCallbacks(kClassComponent, Qorta::Component::RegisterClass, nullptr, nullptr, nullptr);
}
